// The Blogstead completion table read from fixture files: the functions of each kind with their
// params and values in file order, repeated names, the elements that have nothing to belong to,
// a broken file; the site test of a folder; and the shipped table.

#include "Plugins/Blogstead/Components/BXACDataLoader.h"
#include "Plugins/Blogstead/Components/BXDocManager.h"

#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);

using Blogstead::SBXFuncParam;
using VS = std::vector<std::wstring>;
using Params = std::vector<SBXFuncParam>;

class CTable
{
public:
    explicit CTable(const std::string& sText)
    {
        std::ofstream(Path(), std::ios::binary) << sText;
        m_loader.LoadFile(Win::FromUtf8(Path()));
    }
    std::string Path() const { return m_folder.Path() + "/wpac.xml"; }
    Blogstead::CBXACDataLoader& Loader() { return m_loader; }
    Params Query(const std::wstring& sName) const
    {
        const auto it = m_loader.GetQueryFunctions().find(sName);
        return it == m_loader.GetQueryFunctions().end() ? Params{} : it->second;
    }

private:
    QM::Testing::CTempFolder m_folder{"qm_blogstead_table"};
    Blogstead::CBXACDataLoader m_loader;
};

TEST(BlogsteadTable, FunctionsOfBothKindsWithTheirParamsAndValuesInFileOrder)
{
    CTable table(R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <group>
    <func name="wp_list_pages">
      <param name="depth"/>
      <param name="sort_column"><value name="post_title"/><value name="menu_order"/></param>
    </func>
  </group>
  <func name="bloginfo" nonquery="true"><param name="name"/><param name="url"/></func>
  <func name="get_posts" nonquery="TRUE"/>
  <param name="orderby"/>
  <value name="date"/>
  <func name="wp_list_pages"><param name="exclude"/></func>
  <func name="bloginfo"><param name="charset"/></func>
  <other name="ignored"><param name="inside_other"/></other>
</root>
)");
    const Blogstead::CBXACDataLoader& loader = table.Loader();
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_EQ(loader.GetFunctionNames(), (VS{L"wp_list_pages", L"bloginfo", L"get_posts", L"wp_list_pages", L"bloginfo"}));
    // Nesting does not matter: a param after a func belongs to it wherever it stands, and the
    // params of a repeated name join the first entry's list.
    EXPECT_EQ(table.Query(L"wp_list_pages"),
              (Params{{L"depth", {}}, {L"sort_column", {L"post_title", L"menu_order"}}, {L"exclude", {}}}));
    // "TRUE" is no "true": a query-string function.
    EXPECT_EQ(table.Query(L"get_posts"), (Params{{L"orderby", {L"date"}}}));
    EXPECT_EQ(loader.FindPlainFunction(L"bloginfo"), (Params{{L"name", {}}, {L"url", {}}}));
    // The same name of the other kind is an entry of the other map, with its own params; the
    // element inside "other" is a param all the same: only the order counts.
    EXPECT_EQ(table.Query(L"bloginfo"), (Params{{L"charset", {}}, {L"inside_other", {}}}));
    EXPECT_EQ(loader.FindPlainFunction(L"get_posts"), Params{});
    EXPECT_EQ(loader.FindPlainFunction(L"BLOGINFO"), Params{}) << "names match exactly";
    EXPECT_EQ(loader.GetPlainFunctions().size(), 1u);
}

std::size_t Count(const std::string& sText, const std::string& sPart)
{
    std::size_t n = 0;
    for (std::size_t at = sText.find(sPart); at != std::string::npos; at = sText.find(sPart, at + 1))
        ++n;
    return n;
}

TEST(BlogsteadTable, ElementsWithNothingToBelongToAreSkippedWithOneLogLine)
{
    CTable table(R"(<root>
  <param name="before_any_func"/>
  <value name="before_any_param"/>
  <func name="the_title"/>
  <value name="before_its_param"/>
  <param name="before"/>
  <value name="after"/>
  <func name="bloginfo" nonquery="true"/>
  <value name="again_before_a_param"/>
</root>)");
    EXPECT_EQ(table.Query(L"the_title"), (Params{{L"before", {L"after"}}}));
    EXPECT_EQ(table.Loader().FindPlainFunction(L"bloginfo"), Params{});
    const std::string sLog = QM::Testing::CTempUserData::Log();
    EXPECT_EQ(Count(sLog, table.Path()), 1u) << sLog;
    EXPECT_NE(sLog.find("4 param or value element(s) before their func or param skipped in " + table.Path()), std::string::npos)
        << sLog;
    // A second reading of the same loader reads nothing and logs nothing.
    table.Loader().LoadFile(Win::FromUtf8(table.Path()));
    EXPECT_EQ(table.Query(L"the_title").size(), 1u);
    EXPECT_EQ(Count(QM::Testing::CTempUserData::Log(), table.Path()), 1u);
}

TEST(BlogsteadTable, ABrokenOrMissingFileKeepsWhatWasReadSilently)
{
    CTable broken("<root>\n<func name=\"wp_list_pages\"><param name=\"depth\"/></func>\n<func name=\"bloginfo\" nonquery=\"true\">"
                  "<param name=\"name\"/>\n<param name=");
    EXPECT_TRUE(broken.Loader().IsLoaded());
    EXPECT_EQ(broken.Query(L"wp_list_pages"), (Params{{L"depth", {}}}));
    EXPECT_EQ(broken.Loader().FindPlainFunction(L"bloginfo"), (Params{{L"name", {}}}));
    EXPECT_EQ(Count(QM::Testing::CTempUserData::Log(), broken.Path()), 0u) << "no orphans, no line";

    Blogstead::CBXACDataLoader missing;
    missing.LoadFile(L"/nonexistent/qm/wpac.xml");
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_TRUE(missing.GetFunctionNames().empty());
}

TEST(BlogsteadTable, TheShippedTableReadsWhole)
{
    Blogstead::CBXACDataLoader loader;
    loader.LoadFile(Win::FromUtf8(std::string(QM_BLOGSTEAD_DATA_FOLDER) + "/wpac.xml"));
    ASSERT_FALSE(loader.GetFunctionNames().empty());
    for (const std::wstring& sName : loader.GetFunctionNames())
    {
        EXPECT_FALSE(sName.empty());
        EXPECT_EQ(sName.find_first_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::wstring::npos) << "lower case: " << Win::ToUtf8(sName);
    }
    EXPECT_FALSE(loader.FindPlainFunction(L"bloginfo").empty());
}

TEST(BlogsteadSite, AFolderIsASiteWhenItHoldsWpContent)
{
    QM::Testing::CTempFolder folder("qm_blogstead_site");
    const std::string sRoot = folder.Path();
    std::filesystem::create_directories(sRoot + "/site/wp-content/themes");
    std::filesystem::create_directories(sRoot + "/file/x");
    std::ofstream(sRoot + "/file/wp-content") << "a file counts too";
    std::filesystem::create_directories(sRoot + "/deeper/inner/wp-content");
    std::filesystem::create_directories(sRoot + "/other/WP-CONTENT");
    const std::pair<std::string, bool> aCases[] = {
        {"/site", true}, {"/site/", true}, {"/file", true}, {"/deeper", false}, {"/other", false}, {"/none", false},
    };
    for (const auto& [sFolder, bSite] : aCases)
        EXPECT_EQ(Blogstead::IsBlogsteadSiteFolder(Win::FromUtf8(sRoot + sFolder)), bSite) << sFolder;
    EXPECT_FALSE(Blogstead::IsBlogsteadSiteFolder(L"")) << "no project folder is no site";
}

} // namespace
