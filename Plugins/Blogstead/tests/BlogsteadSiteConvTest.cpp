// The site-information, login and register converters and the lists of archives, tags, comments,
// authors, link lists and post pages, each found through the registry by its name.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"

#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BlogsteadSiteConvTest
{

using namespace Blogstead;

struct SCase
{
    const wchar_t* szName;
    std::vector<std::wstring> aArgs;
    std::wstring sOutput;
};

class BlogsteadSiteConv : public ::testing::Test
{
protected:
    BlogsteadSiteConv() { RegisterAllConvertors(m_registry, {}); }

    std::wstring Print(const std::wstring& sName, std::vector<std::wstring> aArgs) const
    {
        SBXFuncCall call;
        call.m_sName = sName;
        call.m_args = std::move(aArgs);
        const auto pConvertor = m_registry.Find(sName);
        return pConvertor ? pConvertor->Convert(call) : L"<none>";
    }
    void Check(const std::vector<SCase>& aCases) const
    {
        for (const SCase& c : aCases)
        {
            std::string sCall = Win::ToUtf8(c.szName) + "(";
            for (const std::wstring& sArg : c.aArgs)
                sCall += Win::ToUtf8(sArg) + (&sArg == &c.aArgs.back() ? "" : ", ");
            EXPECT_EQ(Win::ToUtf8(Print(c.szName, c.aArgs)), Win::ToUtf8(c.sOutput)) << sCall << ")";
        }
    }

    CBXConvertorsRegistry m_registry;
};

std::wstring Archive(const std::wstring& sEntry, const std::wstring& sCount = L"")
{
    return L"<li><a href='' name='" + sEntry + L"'>" + sEntry + sCount + L"</a></li>";
}

TEST_F(BlogsteadSiteConv, ArchivesByTypeFormatAndLimit)
{
    const std::wstring sMonths = Archive(L"January 2009") + Archive(L"February 2009") + Archive(L"March 2009") + Archive(L"April 2009");
    const std::wstring sPosts = Archive(L"Post 1") + Archive(L"Post 2") + Archive(L"Post 3") + Archive(L"Post 4");
    Check({
        {L"wp_get_archives", {}, sMonths},
        // Only the query string is read: the array form gives the defaults.
        {L"wp_get_archives", {L"array( 'type' => 'yearly' )"}, sMonths},
        {L"wp_get_archives", {L"'type=Monthly&show_post_count=true'"},
         Archive(L"January 2009", L"&nbsp;(10)") + Archive(L"February 2009", L"&nbsp;(10)") + Archive(L"March 2009", L"&nbsp;(10)") +
             Archive(L"April 2009", L"&nbsp;(10)")},
        {L"wp_get_archives", {L"'type=unknown&limit=1'"}, Archive(L"January 2009")},
        {L"wp_get_archives", {L"'type=yearly&format=option&before=[&after=]&show_post_count=1'"},
         L"<option value=''>[ 2006&nbsp;(10) ]</option><option value=''>[ 2007&nbsp;(10) ]</option>"
         L"<option value=''>[ 2008&nbsp;(10) ]</option><option value=''>[ 2009&nbsp;(10) ]</option>"},
        // Post by post never counts.
        {L"wp_get_archives", {L"'type=postbypost&show_post_count=1&limit=2'"}, Archive(L"Post 1") + Archive(L"Post 2")},
        {L"wp_get_archives", {L"'type=postbypost&limit=0'"}, sPosts},
        {L"wp_get_archives", {L"'type=postbypost&limit=-3'"}, sPosts},
        {L"wp_get_archives", {L"'type=postbypost&limit=9'"}, sPosts},
        {L"wp_get_archives", {L"'type=postbypost&limit=two'"}, sPosts},
        {L"wp_get_archives", {L"'type=daily&format=link&limit=2'"},
         L"<link rel='archives' title='January 1, 2009' href='' /> <link rel='archives' title='January 2, 2009' href='' /> "},
        {L"wp_get_archives", {L"'type=WEEKLY&format=custom&limit=1&before=<p>&after=</p>'"},
         L"<p><a href='' name='January 2, 2009&#8211;January 8, 2009'>January 2, 2009&#8211;January 8, 2009</a></p>"},
        {L"wp_get_archives", {L"'format=html&before=<b>&after=</b>&limit=1'"},
         L"<li><b><a href='' name='January 2009'>January 2009</a></b></li>"},
    });
}

std::wstring Tag(const std::wstring& sName, int nSize, const std::wstring& sUnit = L"pt")
{
    return L"<a href=\"\" style='font-size: " + std::to_wstring(nSize) + sUnit + L"'>" + sName + L"</a>";
}

TEST_F(BlogsteadSiteConv, TheTagCloudSizesItsTagsByTheSampleCounts)
{
    const std::wstring sByName = Tag(L"Tag1", 12) + Tag(L"Tag2", 8) + Tag(L"Tag3", 16) + Tag(L"Tag4", 18) + Tag(L"Tag5", 10);
    Check({
        {L"wp_tag_cloud", {}, sByName},
        {L"wp_tag_cloud", {L"'format=list&orderby=count&order=DESC&number=2'"},
         L"<ul><li>" + Tag(L"Tag4", 18) + L"</li><li>" + Tag(L"Tag3", 16) + L"</li></ul>"},
        {L"wp_tag_cloud", {L"'orderby=count'"}, Tag(L"Tag2", 8) + Tag(L"Tag5", 10) + Tag(L"Tag1", 12) + Tag(L"Tag3", 16) + Tag(L"Tag4", 18)},
        {L"wp_tag_cloud", {L"'order=rand'"}, Tag(L"Tag3", 16) + Tag(L"Tag5", 10) + Tag(L"Tag2", 8) + Tag(L"Tag4", 18) + Tag(L"Tag1", 12)},
        {L"wp_tag_cloud", {L"'order=rand&orderby=count'"},
         Tag(L"Tag1", 12) + Tag(L"Tag4", 18) + Tag(L"Tag5", 10) + Tag(L"Tag3", 16) + Tag(L"Tag2", 8)},
        {L"wp_tag_cloud", {L"'format=array'"}, L""},
        {L"wp_tag_cloud", {L"'smallest=10&largest=10'"}, Tag(L"Tag1", 10) + Tag(L"Tag2", 10) + Tag(L"Tag3", 10) + Tag(L"Tag4", 10) + Tag(L"Tag5", 10)},
        // The step truncates: (20 - 8) / 5 is 2; a size never passes the largest.
        {L"wp_tag_cloud", {L"'largest=20&number=1'"}, Tag(L"Tag1", 12)},
        {L"wp_tag_cloud", {L"'smallest=1&largest=5&unit=em'"},
         Tag(L"Tag1", 1, L"em") + Tag(L"Tag2", 1, L"em") + Tag(L"Tag3", 1, L"em") + Tag(L"Tag4", 1, L"em") + Tag(L"Tag5", 1, L"em")},
        {L"wp_tag_cloud", {L"'smallest=20&largest=10'"}, Tag(L"Tag1", 10) + Tag(L"Tag2", 10) + Tag(L"Tag3", 10) + Tag(L"Tag4", 10) + Tag(L"Tag5", 10)},
        {L"wp_tag_cloud", {L"'number=-998'"}, Tag(L"Tag1", 12) + Tag(L"Tag2", 8)},
        {L"wp_tag_cloud", {L"'number=-1000'"}, L""},
        // The unit stands in a single-quoted attribute value.
        {L"wp_tag_cloud", {L"\"number=1&unit=px' onmouseover='x\""}, Tag(L"Tag1", 12, L"px&#39; onmouseover=&#39;x")},
        {L"wp_tag_cloud", {L"'number=1&unit=\"><b>'"}, Tag(L"Tag1", 12, L"&quot;&gt;&lt;b&gt;")},
    });
}

std::wstring Comment(const std::wstring& sText)
{
    return L"<li><img alt='' src='' height='32' width='32'/><p>" + sText +
           L"</p><p><cite>Comment by <a href=''>CommentAuthor</a>January 01, 2009 @ <a href=''>1:43 pm</a></cite></p></li>";
}

TEST_F(BlogsteadSiteConv, CommentsOfEachType)
{
    const std::wstring sComments = Comment(L"Comment 1(comment)") + Comment(L"Comment 2(comment)") + Comment(L"Comment 3(comment)");
    const std::wstring sTrackbacks = Comment(L"Comment 4(trackback)") + Comment(L"Comment 5(trackback)");
    const std::wstring sPingbacks = Comment(L"Comment 6(pingback)") + Comment(L"Comment 7(pingback)");
    const std::wstring sHead = L"<h2> Comments:</h2><ol>";
    Check({
        {L"wp_list_comments", {}, sHead + sComments + sTrackbacks + sPingbacks + L"</ol>"},
        {L"wp_list_comments", {L"'type=all'"}, sHead + sComments + sTrackbacks + sPingbacks + L"</ol>"},
        {L"wp_list_comments", {L"'type=pings'"}, sHead + sTrackbacks + sPingbacks + L"</ol>"},
        {L"wp_list_comments", {L"'type=Comment'"}, sHead + sComments + L"</ol>"},
        {L"wp_list_comments", {L"'type=trackback'"}, sHead + sTrackbacks + L"</ol>"},
        {L"wp_list_comments", {L"'type=pingback'"}, sHead + sPingbacks + L"</ol>"},
        {L"wp_list_comments", {L"array( 'type' => 'comment' )"}, sHead + sComments + sTrackbacks + sPingbacks + L"</ol>"},
    });
}

std::wstring Author(const std::wstring& sName, const std::wstring& sDisplay, const std::wstring& sAfter = L"")
{
    return L"<li><a href=\"\" title=\"Posts by" + sName + L"\" >" + sDisplay + L"</a>" + sAfter + L"</li>";
}

TEST_F(BlogsteadSiteConv, AuthorsWithTheirCountsFeedsAndNames)
{
    const std::wstring sRss = L"(<a href=\"\" title=\"RSS\">RSS</a>)";
    Check({
        {L"wp_list_authors", {}, Author(L"Author1", L"Author1") + Author(L"Author2", L"Author2") + Author(L"Author4", L"Author4")},
        {L"wp_list_authors", {L"'exclude_admin=0&optioncount=1&hide_empty=0&feed=RSS'"},
         L"<li><a href=\"\" title=\"Posts by Admin\"/>Admin</a>" + sRss + L"(3)</li>" + Author(L"Author1", L"Author1", sRss + L"(5)") +
             Author(L"Author2", L"Author2", sRss + L"(8)") + L"<li>Author3</li>" + Author(L"Author4", L"Author4", sRss + L"(1)")},
        // The title keeps the display name when the full names are shown.
        {L"wp_list_authors", {L"'show_fullname=1&exclude_admin=false&hide_empty=0'"},
         L"<li><a href=\"\" title=\"Posts by Admin\"/>FAdmin SAdmin</a></li>" + Author(L"Author1", L"FirstName1 SecondName1") +
             Author(L"Author2", L"FirstName2 SecondName2") + L"<li>FirstName3 SecondName3</li>" + Author(L"Author4", L"FirstName4 SecondName4")},
        {L"wp_list_authors", {L"'optioncount=1&feed_image=f.png'"},
         Author(L"Author1", L"Author1", L"<a href=\"\"><img src=\"f.png\" /></a>(5)") +
             Author(L"Author2", L"Author2", L"<a href=\"\"><img src=\"f.png\" /></a>(8)") +
             Author(L"Author4", L"Author4", L"<a href=\"\"><img src=\"f.png\" /></a>(1)")},
        {L"wp_list_authors", {L"'echo=0'"}, L""},
        {L"wp_list_authors", {L"'echo=no&exclude_admin=0'"}, L""},
        // The feed's name is escaped where it stands in an attribute.
        {L"wp_list_authors", {L"'feed=a\"b'"},
         Author(L"Author1", L"Author1", L"(<a href=\"\" title=\"a&quot;b\">a\"b</a>)") +
             Author(L"Author2", L"Author2", L"(<a href=\"\" title=\"a&quot;b\">a\"b</a>)") +
             Author(L"Author4", L"Author4", L"(<a href=\"\" title=\"a&quot;b\">a\"b</a>)")},
    });
}

std::wstring Links(const std::vector<int>& aNumbers, const std::wstring& sBefore = L"<li>", const std::wstring& sAfter = L"</li>")
{
    std::wstring s;
    for (int n : aNumbers)
        s += sBefore + L"<a href=\"\">Bookmark" + std::to_wstring(n) + L"</a>" + sAfter;
    return s;
}

TEST_F(BlogsteadSiteConv, BookmarksByCategoryOrInOneList)
{
    const std::wstring sAll = Links({1, 2, 3, 4, 5, 6});
    Check({
        {L"wp_list_bookmarks", {},
         L"<li class=\"linkcat\"><h2>Category1</h2><ul>" + Links({1, 2, 3}) + L"</ul></li><li class=\"linkcat\"><h2>Category2</h2><ul>" +
             Links({4, 5}) + L"</ul></li><li class=\"linkcat\"><h2>Category3</h2><ul>" + Links({1, 4, 6}) + L"</ul></li>"},
        {L"wp_list_bookmarks", {L"'categorize=0'"}, L"<li class=\"linkcat\">Bookmarks<ul>" + sAll + L"</ul></li>"},
        {L"wp_list_bookmarks", {L"'categorize=0&title_li='"}, sAll},
        {L"wp_list_bookmarks", {L"'categorize=0&title_li=Links&category_before=<div>&category_after=</div>&before=<p>&after=</p>'"},
         L"<div>Links<ul>" + Links({1, 2, 3, 4, 5, 6}, L"<p>", L"</p>") + L"</ul></div>"},
        {L"wp_list_bookmarks", {L"'title_before=<h3>&title_after=</h3>&category_before=&category_after=&link_before=[&link_after=]'"},
         L"<h3>Category1</h3><ul><li><a href=\"\">[Bookmark1]</a></li><li><a href=\"\">[Bookmark2]</a></li><li><a href=\"\">[Bookmark3]</a></li></ul>"
         L"<h3>Category2</h3><ul><li><a href=\"\">[Bookmark4]</a></li><li><a href=\"\">[Bookmark5]</a></li></ul>"
         L"<h3>Category3</h3><ul><li><a href=\"\">[Bookmark1]</a></li><li><a href=\"\">[Bookmark4]</a></li><li><a href=\"\">[Bookmark6]</a></li></ul>"},
        {L"wp_list_bookmarks", {L"'echo=0'"}, L""},
    });
}

TEST_F(BlogsteadSiteConv, PageLinksOfTheMultiPagePost)
{
    Check({
        {L"wp_link_pages", {}, L"<p>Pages:<a href=\"\">1</a><a href=\"\">2</a><a href=\"\">3</a><a href=\"\">4</a></p>"},
        {L"wp_link_pages", {L"'next_or_number=next'"}, L"<p>Pages:<a href=\"\">Previous page</a><a href=\"\">Next page</a></p>"},
        {L"wp_link_pages", {L"'next_or_number=NEXT&nextpagelink=On&previouspagelink=Back&link_before=<b>&link_after=</b>'"},
         L"<p>Pages:<a href=\"\"><b>Back</b></a><a href=\"\"><b>On</b></a></p>"},
        {L"wp_link_pages", {L"'pagelink=Page %&before=&after='"},
         L"<a href=\"\">Page 1</a><a href=\"\">Page 2</a><a href=\"\">Page 3</a><a href=\"\">Page 4</a>"},
        {L"wp_link_pages", {L"'pagelink=%/%&before=<div>&after=</div>'"},
         L"<div><a href=\"\">1/1</a><a href=\"\">2/2</a><a href=\"\">3/3</a><a href=\"\">4/4</a></div>"},
        {L"wp_link_pages", {L"'echo=0'"}, L""},
    });
}

TEST_F(BlogsteadSiteConv, SiteWordsTitleLoginAndRegister)
{
    Check({
        {L"bloginfo", {L"'name'"}, L"Weblog Name"},
        {L"bloginfo", {L"\"text_direction\""}, L"ltr"},
        {L"bloginfo", {L"'description'"}, L"Weblog Description"},
        {L"bloginfo", {L"'url'"}, L""},
        {L"bloginfo", {L"'Name'"}, L""},
        {L"bloginfo", {}, L""},
        {L"bloginfo", {L"'x'"}, L""},
        {L"wp_title", {}, L"\u00BBHello world!"},
        {L"wp_title", {L"'-'"}, L"-Hello world!"},
        {L"wp_title", {L"'-'", L"true", L"'right'"}, L"Hello world!-"},
        {L"wp_title", {L"'|'", L"TRUE", L"'Right'"}, L"|Hello world!"},
        {L"wp_title", {L"'-'", L"false"}, L""},
        {L"wp_title", {L"'-'", L"'true'"}, L""},
        {L"wp_title", {L"''"}, L"\u00BBHello world!"},
        {L"wp_title", {L"''", L"1", L"'right'"}, L"Hello world!\u00BB"},
        {L"wp_loginout", {}, L"<a href=\"\">Log out</a>"},
        {L"wp_loginout", {L"'/'", L"false"}, L"<a href=\"\">Log out</a>"},
        {L"wp_register", {L"''", L"''"}, L"<a href=\"\">Register</a>"},
        {L"wp_register", {}, L"<li><a href=\"\">Register</a></li>"},
        {L"wp_register", {L"'<p>'"}, L"<p><a href=\"\">Register</a></li>"},
        {L"wp_register", {L"'<p>'", L"\"</p>\""}, L"<p><a href=\"\">Register</a></p>"},
    });
}

} // namespace BlogsteadSiteConvTest
