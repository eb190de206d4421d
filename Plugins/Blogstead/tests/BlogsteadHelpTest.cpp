// The Blogstead help provider over a fixture index in a program folder of the test's own: the
// captions of class, member and function topics, the class context, the addresses joined to the
// help site, the elements it does not read, and the language test without a view; and a few
// rows of the shipped index.

#include "Plugins/Blogstead/Components/BlogsteadDynHelp.h"

#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using Pages = std::vector<QM::DynHelp::SHelpPage>;
using VS = std::vector<std::wstring>;

const char* const kIndex = R"(<?xml version="1.0" encoding="utf-8"?>
<index>
  <topic name="orphan" dispname="method" location="/reference/orphan/"/>
  <topic name="get_posts" dispname="function" location="/reference/functions/get_posts/"/>
  <group>
    <class name="Post_List" location="/reference/classes/post_list/"/>
    <topic name="get_items" dispname="method" location="/reference/classes/post_list/get_items/"/>
    <topic name="items" dispname="property" location="/reference/classes/post_list/#items"/>
    <topic name="the_title" dispname="function" location="/reference/functions/the_title/"/>
  </group>
  <topic name="count" dispname="method" location="/reference/classes/post_list/count/"/>
  <method name="get_items" dispname="ignored" location="/method/"/>
  <var name="get_items" dispname="ignored" location="/var/"/>
  <function name="get_items" dispname="ignored" location="/function/"/>
  <link name="get_items" location="/link/"/>
  <interface name="Get_Items" location="/interface/"/>
  <class name="Page_List" location="reference/classes/page_list/"/>
  <topic name="Get_Items" dispname="method" location="reference/classes/page_list/get_items/"/>
</index>
)";

class CHelpFixture
{
public:
    explicit CHelpFixture(const std::string& sIndex)
    {
        std::filesystem::create_directories(m_folder.Path() + "/Plugins/BlogsteadData");
        std::ofstream(m_folder.Path() + "/Plugins/BlogsteadData/blogsteadhlp.xml", std::ios::binary) << sIndex;
        m_app.m_sProgramFolder = Win::FromUtf8(m_folder.Path());
    }
    QM::Testing::CFakeApplication& App() { return m_app; }

private:
    QM::Testing::CTempFolder m_folder{"qm_blogstead_help"};
    QM::Testing::CFakeApplication m_app;
};

VS Captions(const Pages& pages)
{
    VS a;
    for (const auto& page : pages)
        a.push_back(page.m_sCaption + L" -> " + page.m_sAddress);
    return a;
}

TEST(BlogsteadHelp, TopicsOfAWordInAndOutOfAClassWithTheirAddresses)
{
    CHelpFixture fixture(kIndex);
    Blogstead::CBlogsteadDynHelpHandler help(&fixture.App());
    EXPECT_EQ(help.GetTitle(), L" : Blogstead");
    help.Init(&fixture.App());
    const std::wstring kSite = L"https://developer.blogstead.example";
    struct SCase
    {
        const wchar_t* szWord;
        const wchar_t* szContext;
        VS aTopics;
    };
    const SCase aCases[] = {
        {L"get_items", L"post_list",
         {L"Post_List::get_items method : Blogstead -> " + kSite + L"/reference/classes/post_list/get_items/"}},
        {L"get_items", L"POST_LIST",
         {L"Post_List::get_items method : Blogstead -> " + kSite + L"/reference/classes/post_list/get_items/"}},
        {L"get_items", L"page_list",
         {L"Page_List::Get_Items method : Blogstead -> " + kSite + L"/reference/classes/page_list/get_items/"}},
        {L"get_items", L"blog_list", {}},
        // Without a context every topic of the word; the ignored elements give none.
        {L"get_items", L"",
         {L"Post_List::get_items method : Blogstead -> " + kSite + L"/reference/classes/post_list/get_items/",
          L"Page_List::Get_Items method : Blogstead -> " + kSite + L"/reference/classes/page_list/get_items/"}},
        {L"get_posts", L"", {L"get_posts function : Blogstead -> " + kSite + L"/reference/functions/get_posts/"}},
        // A function topic is no member, whatever class came before it.
        {L"the_title", L"", {L"the_title function : Blogstead -> " + kSite + L"/reference/functions/the_title/"}},
        {L"the_title", L"post_list", {}},
        {L"items", L"post_list", {L"Post_List::items property : Blogstead -> " + kSite + L"/reference/classes/post_list/#items"}},
        // The class is not reset by its end tag: the members after it stay its own.
        {L"count", L"post_list", {L"Post_List::count method : Blogstead -> " + kSite + L"/reference/classes/post_list/count/"}},
        {L"orphan", L"", {L"::orphan method : Blogstead -> " + kSite + L"/reference/orphan/"}},
        {L"post_list", L"", {L"Post_List class : Blogstead -> " + kSite + L"/reference/classes/post_list/"}},
        {L"nothing", L"", {}},
    };
    for (const SCase& c : aCases)
    {
        Pages pages;
        help.FindTopics(c.szWord, pages, c.szContext);
        EXPECT_EQ(Captions(pages), c.aTopics) << Win::ToUtf8(c.szWord) << " in " << Win::ToUtf8(c.szContext);
    }
    EXPECT_EQ(help.GetTopicUrl(L"get_items", L"Page_List::Get_Items method : Blogstead"),
              kSite + L"/reference/classes/page_list/get_items/");
    // Once read, a second Init keeps the index as it is.
    const std::size_t nTopics = help.GetIndex()->size();
    help.Init(&fixture.App());
    EXPECT_EQ(help.GetIndex()->size(), nTopics);
}

TEST(BlogsteadHelp, APathOffTheHelpSiteGivesNoPage)
{
    CHelpFixture fixture(R"(<index>
  <topic name="away" dispname="function" location="https://elsewhere.example/x"/>
  <topic name="up" dispname="function" location="/reference/../../x"/>
  <topic name="fine" dispname="function" location="/reference/functions/fine/"/>
</index>)");
    Blogstead::CBlogsteadDynHelpHandler help(&fixture.App());
    help.Init(&fixture.App());
    for (const wchar_t* szWord : {L"away", L"up"})
    {
        Pages pages;
        help.FindTopics(szWord, pages, L"");
        EXPECT_EQ(Captions(pages), VS{}) << Win::ToUtf8(szWord);
    }
    Pages pages;
    help.FindTopics(L"fine", pages, L"");
    EXPECT_EQ(pages.size(), 1u);
}

TEST(BlogsteadHelp, ABrokenIndexRaisesOnceAndKeepsWhatWasRead)
{
    CHelpFixture fixture("<index>\n<topic name=\"first\" dispname=\"function\" location=\"/first/\"/>\n<topic name=");
    Blogstead::CBlogsteadDynHelpHandler help(&fixture.App());
    EXPECT_THROW(help.Init(&fixture.App()), QM::XML::CXmlError);
    EXPECT_NO_THROW(help.Init(&fixture.App()));
    Pages pages;
    help.FindTopics(L"first", pages, L"");
    EXPECT_EQ(pages.size(), 1u);
}

TEST(BlogsteadHelp, NoActiveViewIsNotPhp)
{
    CHelpFixture fixture(kIndex);
    Blogstead::CBlogsteadDynHelpHandler help(&fixture.App());
    bool bPhp = true;
    EXPECT_NO_THROW(bPhp = help.IsCurrentLanguage());
    EXPECT_FALSE(bPhp);
}

TEST(BlogsteadHelp, ShippedIndexRows)
{
    QM::Testing::CTempFolder folder("qm_blogstead_help");
    std::filesystem::create_directories(folder.Path() + "/Plugins");
    std::filesystem::copy(QM_BLOGSTEAD_DATA_FOLDER, folder.Path() + "/Plugins/BlogsteadData");
    QM::Testing::CFakeApplication app;
    app.m_sProgramFolder = Win::FromUtf8(folder.Path());
    Blogstead::CBlogsteadDynHelpHandler help(&app);
    help.Init(&app);
    Pages pages;
    help.FindTopics(L"have_posts", pages, L"wp_query");
    EXPECT_EQ(Captions(pages), VS{L"WP_Query::have_posts method : Blogstead -> "
                                  L"https://developer.blogstead.example/reference/classes/wp_query/have_posts/"});
    pages.clear();
    help.FindTopics(L"get_posts", pages, L"");
    const VS aCaptions = Captions(pages);
    ASSERT_FALSE(aCaptions.empty());
    EXPECT_EQ(aCaptions.front(),
              L"get_posts function : Blogstead -> https://developer.blogstead.example/reference/functions/get_posts/");
}

} // namespace
