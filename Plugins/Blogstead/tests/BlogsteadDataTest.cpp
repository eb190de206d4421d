// The committed tables made from Debian's wordpress 6.1 by tools/data/gen_blogstead_tables.py, as
// the plug-in reads them: the argument table through the completion's loader, the help index
// through the help handler, the library through the XML reader the preparse manager uses; each
// must read whole and hold facts known of the CMS.

#include "Plugins/Blogstead/Components/BXACDataLoader.h"
#include "Plugins/Blogstead/Components/BlogsteadDynHelp.h"

#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;

std::wstring DataFile(const char* szName)
{
    return Win::FromUtf8(std::string(QM_BLOGSTEAD_DATA_FOLDER) + "/" + szName);
}

VS NamesOf(const std::vector<Blogstead::SBXFuncParam>& aParams)
{
    VS aNames;
    for (const Blogstead::SBXFuncParam& param : aParams)
        aNames.push_back(param.name);
    return aNames;
}

const Blogstead::SBXFuncParam* ParamOf(const std::vector<Blogstead::SBXFuncParam>& aParams, const std::wstring& sName)
{
    const auto it = std::find_if(aParams.begin(), aParams.end(), [&](const auto& p) { return p.name == sName; });
    return it == aParams.end() ? nullptr : &*it;
}

bool Holds(const VS& a, const std::wstring& s)
{
    return std::find(a.begin(), a.end(), s) != a.end();
}

TEST(BlogsteadData, TheArgumentTableHoldsTheTemplateFunctionsOptionsAndWords)
{
    // The loader's one log line for elements out of place goes to the test's own data folder.
    QM::Testing::CTempFolder data("qm_bxdata");
    QM::Testing::UseUserDataFolder(data.Path());
    Blogstead::CBXACDataLoader table;
    table.LoadFile(DataFile("wpac.xml"));
    const Blogstead::TBXFunctions& query = table.GetQueryFunctions();
    ASSERT_TRUE(query.count(L"wp_list_pages"));
    const auto& pages = query.at(L"wp_list_pages");
    ASSERT_NE(ParamOf(pages, L"depth"), nullptr);
    ASSERT_NE(ParamOf(pages, L"sort_column"), nullptr);
    // The default "menu_order, post_title" gives both words.
    EXPECT_EQ(ParamOf(pages, L"sort_column")->values, (VS{L"menu_order", L"post_title"}));
    EXPECT_EQ(ParamOf(pages, L"depth")->values, VS{L"0"});
    ASSERT_TRUE(query.count(L"wp_list_categories"));
    EXPECT_NE(ParamOf(query.at(L"wp_list_categories"), L"orderby"), nullptr);
    for (const wchar_t* szFunction : {L"wp_get_archives", L"wp_tag_cloud", L"wp_dropdown_pages", L"get_posts"})
        EXPECT_TRUE(query.count(szFunction)) << Win::ToUtf8(szFunction);
    // bloginfo hands its word to get_bloginfo: both take get_bloginfo's cases.
    const VS aWords = NamesOf(table.FindPlainFunction(L"bloginfo"));
    EXPECT_TRUE(Holds(aWords, L"name"));
    EXPECT_TRUE(Holds(aWords, L"description"));
    EXPECT_TRUE(Holds(aWords, L"template_url"));
    EXPECT_EQ(aWords, NamesOf(table.FindPlainFunction(L"get_bloginfo")));
    EXPECT_FALSE(query.count(L"bloginfo"));
    // Every name once, in lower case, each function of one kind.
    const VS& aNames = table.GetFunctionNames();
    EXPECT_EQ(std::set<std::wstring>(aNames.begin(), aNames.end()).size(), aNames.size());
    for (const std::wstring& sName : aNames)
        EXPECT_EQ(sName.find_first_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::wstring::npos) << Win::ToUtf8(sName);
    EXPECT_EQ(query.size() + table.GetPlainFunctions().size(), aNames.size());
}

// The members of the library's top level and of its classes, read as the preparse manager reads
// the file.
class CLibraryNames : public QM::XML::IXmlElementHandler
{
public:
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override
    {
        const std::wstring& sName = element.GetAttribute(L"name");
        if (element.m_sName == L"class" && element.m_nDepth == 2)
            m_sClass = sName;
        if ((element.m_sName == L"class" || element.m_sName == L"function") && element.m_nDepth == 2)
            m_top.insert(sName);
        if (element.m_sName == L"function" && element.m_nDepth == 3)
            m_members.insert(m_sClass + L"::" + sName);
        return this;
    }
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    void Release() override {}

    std::set<std::wstring> m_top, m_members;

private:
    std::wstring m_sClass;
};

TEST(BlogsteadData, TheLibraryAndTheHelpIndexHoldTheClassesAndFunctions)
{
    CLibraryNames library;
    ASSERT_NO_THROW(QM::XML::CXmlSaxParser::Parse(DataFile("blogstead_ac.xml"), false, &library));
    for (const wchar_t* szName : {L"WP_Query", L"WP_Post", L"get_header", L"wp_list_pages", L"bloginfo"})
        EXPECT_TRUE(library.m_top.count(szName)) << Win::ToUtf8(szName);
    for (const wchar_t* szName : {L"WP_Query::have_posts", L"WP_Query::the_post", L"WP_Post::get_instance"})
        EXPECT_TRUE(library.m_members.count(szName)) << Win::ToUtf8(szName);

    QM::Testing::CTempFolder folder("qm_bxdata");
    std::filesystem::create_directories(folder.Path() + "/Plugins");
    std::filesystem::copy(QM_BLOGSTEAD_DATA_FOLDER, folder.Path() + "/Plugins/BlogsteadData");
    QM::Testing::CFakeApplication app;
    app.m_sProgramFolder = Win::FromUtf8(folder.Path());
    Blogstead::CBlogsteadDynHelpHandler help(&app);
    help.Init(&app);
    const auto Titles = [&](const wchar_t* szWord, const wchar_t* szContext)
    {
        std::vector<QM::DynHelp::SHelpPage> pages;
        help.FindTopics(szWord, pages, szContext);
        VS aTitles;
        for (const auto& page : pages)
            aTitles.push_back(page.m_sCaption);
        return aTitles;
    };
    // The function first; the classes' methods of that name after it.
    const VS aHeader = Titles(L"get_header", L"");
    ASSERT_FALSE(aHeader.empty());
    EXPECT_EQ(aHeader.front(), L"get_header function : Blogstead");
    EXPECT_TRUE(Holds(aHeader, L"WP_REST_Request::get_header method : Blogstead"));
    // Words are looked up in lower case, as the pane hands them over.
    EXPECT_EQ(Titles(L"wp_query", L""), VS{L"WP_Query class : Blogstead"});
    EXPECT_EQ(Titles(L"have_posts", L"wp_query"), VS{L"WP_Query::have_posts method : Blogstead"});
}

} // namespace
