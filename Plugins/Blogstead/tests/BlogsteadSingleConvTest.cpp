// The template tags that print one value of the sample site, each found through the registry by
// the name a theme calls it with, and given the argument texts as the theme parser records them.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"
#include "Plugins/Blogstead/Components/Theme/BXSingleConvertors.h"

#include "Lib/testing/TempFolder.h"
#include "Plugins/Blogstead/tests/NamingRenderer.h"
#include "Win/CodePage.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using namespace Blogstead;

struct SCase
{
    std::wstring sName;
    std::vector<std::wstring> aArgs;
    std::wstring sOutput;
};

class BlogsteadSingleConv : public testing::Test
{
protected:
    void SetUp() override { RegisterAllConvertors(m_registry, {}); }

    // What the call prints, or "<none>" when no converter answers its name.
    std::wstring Print(const std::wstring& sName, const std::vector<std::wstring>& aArgs) const
    {
        const std::shared_ptr<CBXFuncConvertor> pConvertor = m_registry.Find(sName);
        if (!pConvertor)
            return L"<none>";
        SBXFuncCall call;
        call.m_sName = sName;
        call.m_args = aArgs;
        return pConvertor->Convert(call);
    }

    void Check(const std::vector<SCase>& aCases) const
    {
        for (const SCase& c : aCases)
        {
            std::wstring sCall = c.sName + L"(";
            for (std::size_t i = 0; i < c.aArgs.size(); ++i)
                sCall += (i ? L", " : L"") + c.aArgs[i];
            EXPECT_EQ(Win::ToUtf8(Print(c.sName, c.aArgs)), Win::ToUtf8(c.sOutput)) << Win::ToUtf8(sCall + L")");
        }
    }

    CBXConvertorsRegistry m_registry;
};

TEST_F(BlogsteadSingleConv, FixedTextsWhateverTheArguments)
{
    const std::vector<std::pair<std::wstring, std::wstring>> aFixed = {
        {L"category_description", L"TheCategory Description"},
        {L"comment_author", L"Comment Author Name"},
        {L"comment_author_email", kCommentAuthorEmail},
        {L"comment_author_IP", L"127.0.0.1"},
        {L"comment_author_rss", L"Comment Author Name(RSS)"},
        {L"comment_author_url", std::wstring(L"http://") + kCommentAuthorHost},
        {L"comment_excerpt", L"This is the excerpt of a comment's text"},
        {L"comment_ID", L"10"},
        {L"comment_link_rss", L"The URL to an entry's comments formatted for RSS"},
        {L"comment_reply_link", L"<a href=\"\">Reply</a>"},
        {L"comment_text", L"This is the text of a comment"},
        {L"comment_text_rss", L"The text of a comment formatted for RSS"},
        {L"comments_link", L"This is the URL to a post's comments"},
        {L"paginate_comments_links", L"<a href=\"\">1</a><a href=\"\">2</a><a href=\"\">3</a><a href=\"\">Next</a><a href=\"\">&raquo;</a>"},
        {L"permalink_comments_rss", L"The permalink to the post to which a comment belongs"},
        {L"permalink_single_rss", L"The permalink to the current post(RSS)"},
        {L"sticky_class", L"sticky_post_class"},
        {L"the_author_aim", L"Author's AIM"},
        {L"the_author", L"Author's 'Public' Name"},
        {L"the_author_description", L"Author Description"},
        {L"the_author_email", kAuthorEmail},
        {L"the_author_firstname", L"Author's Firstname"},
        {L"the_author_ID", L"Author's ID"},
        {L"the_author_lastname", L"Author's Lastname"},
        {L"the_author_link", L"<a href=\"\">Author's Website</a>"},
        {L"the_author_login", L"Author's Login"},
        {L"the_author_nickname", L"Author's Nickname"},
        {L"the_author_posts", L"20"},
        {L"the_author_posts_link", L"<a href=\"\">Author's Posts</a>"},
        {L"the_author_url", kAuthorUrl},
        {L"the_author_yim", L"Author's YIM"},
        {L"the_category", L"<a href=\"\" title=\"View all posts in Root_Category1\" rel=\"category\">Root_Category1</a>"},
        {L"the_category_rss", L"<category><![CDATA[TheCategoryRss]]></category>"},
        {L"the_content", L"This is the content of the current post"},
        {L"the_content_rss", L"This is the content of the current post formatted for RSS"},
        {L"the_date_xml", L"2009-01-05"},
        {L"the_excerpt", L"This is the excerpt of the current post"},
        {L"the_excerpt_rss", L"This is the excerpt of the current post formatted for RSS"},
        {L"the_ID", L"111"},
        {L"the_meta", L"<ul class='post-meta'><li><span class='post-meta-key'>meta_key1:</span> meta_value1</li><li><span class='post-meta-key'>meta_key2:</span> meta_value2</li></ul>"},
        {L"the_modified_author", L"Last Modified Author's 'Public' Name"},
        {L"the_permalink", L"The permalink to the current post"},
        {L"the_title_rss", L"RSS Title"},
    };
    std::vector<SCase> aCases;
    for (const auto& [sName, sText] : aFixed)
    {
        aCases.push_back({sName, {}, sText});
        aCases.push_back({sName, {L"'<b>'", L"false", L"'x'"}, sText});
    }
    Check(aCases);
    // The sample's e-mail address is one of the comment author's host.
    EXPECT_NE(std::wstring(kCommentAuthorEmail).find(kCommentAuthorHost), std::wstring::npos);
}

TEST_F(BlogsteadSingleConv, TitlesWithTheirWrappersAndEcho)
{
    Check({
        {L"the_title", {}, L"Current Post Title"},
        {L"the_title", {L"'<h2>'", L"'</h2>'"}, L"<h2>Current Post Title</h2>"},
        {L"the_title", {L"'<h2>'", L"'</h2>'", L"false"}, L""},
        {L"the_title", {L"'<h2>'", L"'</h2>'", L"true"}, L"<h2>Current Post Title</h2>"},
        {L"the_title", {L"'<h2 class=\"entry-title\"><a href=\"' . esc_url( get_permalink() ) . '\">'", L"'</a></h2>'"},
         L"<h2 class=\"entry-title\"><a href=\"' . esc_url( get_permalink() ) . '\">Current Post Title</a></h2>"},
        {L"the_title_attribute", {}, L"Current Post Title"},
        {L"the_title_attribute", {L"'before=[&after=]'"}, L"[Current Post Title]"},
        {L"the_title_attribute", {L"'echo=0'"}, L""},
        {L"the_title_attribute", {L"'echo=1&before=<'"}, L"<Current Post Title"},
        {L"the_title_attribute", {L"array( 'echo' => false )"}, L"Current Post Title"},
        {L"single_post_title", {}, L"Single Post Title"},
        {L"single_post_title", {L"'Post: '", L"false"}, L""},
        {L"single_post_title", {L"'Post: '", L"1"}, L"Post: Single Post Title"},
        {L"single_cat_title", {}, L"TheCategory"},
        {L"single_cat_title", {L"'Category: '", L"false"}, L"Category: TheCategory"},
        {L"single_tag_title", {L"'Tag: '"}, L"Tag: Tag1"},
        {L"single_tag_title", {L"'Tag: '", L"FALSE"}, L""},
        {L"single_tag_title", {L"'Tag: '", L"0"}, L"Tag: Tag1"},
        {L"single_month_title", {L"' '"}, L" January 2009"},
        {L"single_month_title", {L"'-'", L"false"}, L""},
        {L"single_month_title", {}, L"January2009"},
        {L"trackback_url", {}, L"The trackback URL for the current post"},
        {L"trackback_url", {L"false"}, L""},
        {L"trackback_url", {L"true"}, L"The trackback URL for the current post"},
    });
}

TEST_F(BlogsteadSingleConv, DatesAndTimesInTheirFormats)
{
    Check({
        {L"the_time", {}, L"9:09"},
        {L"the_time", {L"'g:i a'"}, L"9:30 am"},
        {L"the_modified_time", {L"'H:i'"}, L"09:30"},
        {L"the_time", {L"'l, F jS, Y \\a\\t g:i a'"}, L"Monday, January 5th, 2009 at 9:30 am"},
        {L"the_date", {}, L"January 5, 2009"},
        {L"the_date", {L"'Y'", L"'<h3>'", L"'</h3>'"}, L"<h3>2009</h3>"},
        {L"the_date", {L"'Y'", L"''", L"''", L"false"}, L""},
        {L"the_date", {L"'Y'", L"''", L"''", L"0"}, L"2009"},
        {L"comment_date", {}, L"January 5, 2009"},
        {L"comment_date", {L"'d.m.y'"}, L"05.01.09"},
        {L"comment_time", {}, L"09:30:15"},
        {L"comment_time", {L"'g:i A'"}, L"9:30 AM"},
    });
    // The names listed twice by the time converter give one entry.
    EXPECT_EQ(m_registry.Find(L"the_time"), m_registry.Find(L"the_modified_time"));
}

TEST_F(BlogsteadSingleConv, LinksWithTheirLabelsFormatsAndCounts)
{
    Check({
        {L"next_post_link", {}, L"<a href=\"\">Title of the Next Post</a> &raquo"},
        {L"next_post_link", {L"'%link'", L"'Next'"}, L"Next"},
        {L"next_post_link", {L"'%link | %link'"}, L"<a href=\"\">Title of the Next Post</a> | <a href=\"\">Title of the Next Post</a>"},
        {L"previous_post_link", {}, L"&laquo; <a href=\"\">Title of the Previous Post</a>"},
        {L"previous_post_link", {L"'%link'", L"'Back'"}, L"<a href=\"\">Back</a>"},
        // The inserted text is not searched again.
        {L"previous_post_link", {L"'%link'", L"'%link'"}, L"<a href=\"\">%link</a>"},
        {L"posts_nav_link", {}, L"<a href=\"\">\u00AB Previous Page</a> - <a href=\"\">Next Page \u00BB</a>"},
        {L"posts_nav_link", {L"' | '"}, L"<a href=\"\">\u00AB Previous Page</a> | <a href=\"\">Next Page \u00BB</a>"},
        {L"posts_nav_link", {L"''", L"'Newer'", L"'Older'"}, L"<a href=\"\">Newer</a><a href=\"\">Older</a>"},
        {L"next_posts_link", {}, L"<a href=\"\">Next Page \u00BB</a>"},
        {L"previous_posts_link", {L"__( 'Older posts', 'theme' )"}, L"<a href=\"\">Older posts</a>"},
        {L"next_comments_link", {}, L"<a href=\"\">Newer Comments \u00BB</a>"},
        {L"previous_comments_link", {}, L"<a href=\"\">\u00AB Older Comments</a>"},
        {L"comments_rss_link", {}, L"<a href=\"\">Comments RSS</a>"},
        {L"cancel_comment_reply_link", {}, L"<a href=\"\">Click here to cancel reply</a>"},
        {L"cancel_comment_reply_link", {L"'Cancel'"}, L"<a href=\"\">Cancel</a>"},
        {L"edit_post_link", {}, L"<a href=\"\">Edit This</a>"},
        {L"edit_post_link", {L"__( 'Edit', 'theme' )", L"'<span class=\"edit-link\">'", L"'</span>'"},
         L"<span class=\"edit-link\"><a href=\"\">Edit</a></span>"},
        // The blanks inside the quotes are the theme's own.
        {L"edit_comment_link", {L"'(Edit)'", L"'  '"}, L"  <a href=\"\">(Edit)</a>"},
        {L"comment_author_link", {}, L"<a href=\"\">Comment Author Name</a>"},
        {L"comment_author_email_link", {}, std::wstring(L"<a href=\"\">") + kCommentAuthorHost + L"</a>"},
        {L"comment_author_url_link", {L"'Site'", L"'['", L"']'"}, L"[<a href=\"\">Site</a>]"},
        {L"comment_author_url_link", {}, std::wstring(L"<a href=\"\">") + kCommentAuthorEmail + L"</a>"},
        {L"comments_number", {}, L"10 Comments"},
        {L"comments_number", {L"'No Comments'", L"'One Comment'"}, L"10 Comments"},
        {L"comments_number", {L"'No Comments'", L"'One Comment'", L"'% Comments'"}, L"10 Comments"},
        {L"comments_number", {L"'0'", L"'1'", L"'%/%'"}, L"10/10"},
        {L"comments_popup_link", {L"'0'", L"'1'", L"'Comments (%)'"}, L"<a href=\"\">Comments (10)</a>"},
        {L"comments_popup_link", {}, L"<a href=\"\">10 Comments</a>"},
        {L"the_tags", {}, L"Tags: <a href=\"\">Tag1</a>, <a href=\"\">Tag2</a>"},
        {L"the_tags", {L"''", L"''"}, L"<a href=\"\">Tag1</a><a href=\"\">Tag2</a>"},
        {L"the_tags", {L"'<ul><li>'", L"'</li><li>'", L"'</li></ul>'"}, L"<ul><li><a href=\"\">Tag1</a></li><li><a href=\"\">Tag2</a></li></ul>"},
        {L"comment_form_title", {}, L"Leave a Reply"},
        {L"comment_form_title", {L"X"}, L""},
        {L"comment_form_title", {L"'Reply'"}, L"Reply"},
        {L"comment_type", {}, L"Comment"},
        {L"comment_type", {L"'Trackback'"}, L"Trackback"},
    });
}

TEST_F(BlogsteadSingleConv, EveryConvertorOfTheListIsFoundByEachOfItsNamesOnly)
{
    std::set<std::wstring> names;
    for (const FMakeConvertor& fnMake : ConvertorMakers())
    {
        const std::shared_ptr<CBXFuncConvertor> pMade = fnMake({});
        for (const std::wstring& sName : pMade->GetFunctionNames())
        {
            names.insert(sName);
            const std::shared_ptr<CBXFuncConvertor> pFound = m_registry.Find(sName);
            ASSERT_NE(pFound, nullptr) << Win::ToUtf8(sName);
            // Each name belongs to one converter: the one found is of the same class.
            EXPECT_EQ(typeid(*pFound), typeid(*pMade)) << Win::ToUtf8(sName);
            EXPECT_EQ(pFound->GetFunctionNames(), pMade->GetFunctionNames()) << Win::ToUtf8(sName);
        }
    }
    EXPECT_EQ(m_registry.Size(), names.size());
    EXPECT_EQ(Print(L"The_Title", {}), L"<none>");
    EXPECT_EQ(Print(L"the_title ", {}), L"<none>");
    EXPECT_EQ(Print(L"get_the_title", {}), L"<none>");
}

TEST_F(BlogsteadSingleConv, IncludesRenderTheThemeFileTheyNameInsideTheSite)
{
    const QM::Testing::CTempFolder root("qm_bxinc");
    root.Write("site/wp-content/themes/t/functions.php", "<?php get_header(); ?>");
    root.Write("site/wp-content/themes/t/parts/a b.php", "a");
    root.Write("site/wp-content/themes/inc/shared.php", "s");
    root.Write("secret.php", "<?php echo 'outside'; ?>");
    std::filesystem::create_symlink(root.Path() + "/secret.php", root.Path() + "/site/wp-content/themes/t/linked.php");
    BlogsteadTest::CNamingRenderer renderer;
    renderer.m_sSite = root.W() + L"/site";
    renderer.m_sTheme = renderer.m_sSite + L"/wp-content/themes/t";

    CBXConvertorsRegistry registry;
    RegisterAllConvertors(registry, {&renderer, nullptr});
    const auto Include = [&](const std::wstring& sName, std::vector<std::wstring> aArgs)
    {
        SBXFuncCall call;
        call.m_sName = sName;
        call.m_args = std::move(aArgs);
        return registry.Find(sName)->Convert(call);
    };
    const std::wstring sTheme = renderer.m_sTheme;
    const std::vector<std::pair<std::pair<std::wstring, std::wstring>, std::wstring>> aCases = {
        {{L"require_once", L"functions.php"}, L"[" + sTheme + L"/functions.php]"},
        // get_template_directory() . '/functions.php' leaves the slash.
        {{L"include", L"/functions.php"}, L"[" + sTheme + L"/functions.php]"},
        {{L"include_once", L"parts/a b.php"}, L"[" + sTheme + L"/parts/a b.php]"},
        {{L"require", L"parts/../functions.php"}, L"[" + sTheme + L"/functions.php]"},
        // Not in the theme's folder: the first folder up from it that has the file.
        {{L"include", L"inc/shared.php"}, L"[" + renderer.m_sSite + L"/wp-content/themes/inc/shared.php]"},
        {{L"include", L"missing.php"}, L""},
        {{L"include", L"../../../../secret.php"}, L""},
        {{L"include", L"linked.php"}, L""},
        {{L"include", L"parts"}, L""},
    };
    for (const auto& [call, sOutput] : aCases)
        EXPECT_EQ(Win::ToUtf8(Include(call.first, {call.second})), Win::ToUtf8(sOutput)) << Win::ToUtf8(call.first + L" " + call.second);
    EXPECT_EQ(Include(L"include", {}), L"");
    // Without a site nothing is found; without a builder nothing is rendered.
    renderer.m_sSite.clear();
    EXPECT_EQ(Include(L"require_once", {L"functions.php"}), L"");
    EXPECT_EQ(m_registry.Find(L"require_once")->GetFunctionNames(), (std::vector<std::wstring>{L"include", L"include_once", L"require", L"require_once"}));
    SBXFuncCall call;
    call.m_sName = L"include";
    call.m_args = {L"functions.php"};
    EXPECT_EQ(m_registry.Find(L"include")->Convert(call), L"");
}

} // namespace
