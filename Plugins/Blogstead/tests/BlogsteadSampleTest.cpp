// The invented site the theme preview prints, and the sample date formatted as PHP's own date()
// formats the same moment.

#include "Plugins/Blogstead/Components/Theme/SampleData.h"

#include "Lib/testing/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace Blogstead;

std::string SampleText(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

// Depth-first from the top node's children: (level, name) of each entry.
template <class TNode, class FName>
void Walk(const TNode& node, int nLevel, FName fnName, std::vector<std::pair<int, std::wstring>>& aOut)
{
    for (const TNode& child : node.m_children)
    {
        aOut.emplace_back(nLevel, fnName(child.m_record));
        Walk(child, nLevel + 1, fnName, aOut);
    }
}

TEST(BlogsteadSampleSite, AuthorsBookmarksCommentsAndPostPages)
{
    const std::vector<SSampleAuthor> aAuthors = SampleAuthors();
    ASSERT_EQ(aAuthors.size(), 4u);
    const wchar_t* const aPosts[] = {L"5", L"8", L"0", L"1"};
    for (std::size_t i = 0; i < aAuthors.size(); ++i)
    {
        const std::wstring sN = std::to_wstring(i + 1);
        EXPECT_EQ(aAuthors[i], (SSampleAuthor{L"Author" + sN, L"FirstName" + sN, L"SecondName" + sN, aPosts[i]}));
    }

    const SSampleBookmarks bookmarks = SampleBookmarks();
    using V = std::vector<std::wstring>;
    EXPECT_EQ(bookmarks.m_categories,
              (std::vector<V>{{L"Bookmark1", L"Bookmark2", L"Bookmark3"}, {L"Bookmark4", L"Bookmark5"}, {L"Bookmark1", L"Bookmark4", L"Bookmark6"}}));
    EXPECT_EQ(bookmarks.m_all, (V{L"Bookmark1", L"Bookmark2", L"Bookmark3", L"Bookmark4", L"Bookmark5", L"Bookmark6"}));

    const SSampleComments comments = SampleComments();
    EXPECT_EQ(comments.m_comments, (V{L"Comment 1(comment)", L"Comment 2(comment)", L"Comment 3(comment)"}));
    EXPECT_EQ(comments.m_trackbacks, (V{L"Comment 4(trackback)", L"Comment 5(trackback)"}));
    EXPECT_EQ(comments.m_pingbacks, (V{L"Comment 6(pingback)", L"Comment 7(pingback)"}));

    EXPECT_EQ(SamplePostPages(), (V{L"1", L"2", L"3", L"4"}));
}

TEST(BlogsteadSampleSite, CategoryAndPageTreesWithTheirLevels)
{
    using L = std::vector<std::pair<int, std::wstring>>;
    L aCategories;
    const SSampleCategoryTree categories = SampleCategories();
    EXPECT_EQ(categories.m_record, SSampleCategory{}) << "the top node is never printed and holds nothing";
    Walk(categories, 1, [](const SSampleCategory& c) { return c.m_sName + L"/" + c.m_sPosts; }, aCategories);
    EXPECT_EQ(aCategories, (L{{1, L"Root_Category1/5"}, {2, L"Child_Category1/2"}, {3, L"Child_Category11/1"},
                              {4, L"Child_Category111/1"}, {2, L"Child_Category2/3"}, {2, L"Child_Category3/0"},
                              {1, L"Root_Category2/7"}, {1, L"Root_Category3/2"}}));

    L aPages;
    const SSamplePageTree pages = SamplePages();
    Walk(pages, 1, [](const SSamplePage& p) { return p.m_sTitle + L"/" + p.m_sDate + L"/" + p.m_sModified; }, aPages);
    EXPECT_EQ(aPages, (L{{1, L"Root_Page1/January 1, 2009/April 1, 2009"},
                         {2, L"Child_Page1/January 1, 2009/April 1, 2009"},
                         {3, L"Child_Page11/January 5, 2009/April 5, 2009"},
                         {4, L"Child_Page111/January 6, 2009/April 6, 2009"},
                         {2, L"Child_Page2/January 2, 2009/April 2, 2009"},
                         {2, L"Child_Page3/January 2, 2009/April 2, 2009"},
                         {1, L"Root_Page2/January 8, 2009/April 8, 2009"},
                         {1, L"Root_Page3/January 10, 2009/April 10, 2009"}}));

    // Each holder makes its own copy: changing one leaves the next as it was.
    SSamplePageTree copy = SamplePages();
    copy.m_children.front().m_record.m_sTitle = L"changed";
    EXPECT_EQ(SamplePages(), pages);
}

TEST(BlogsteadSampleSite, TagsInTheirThreeOrders)
{
    const SSampleTags tags = SampleTags();
    EXPECT_EQ(tags.m_byName, (std::vector<SSampleTag>{{L"Tag1", 3}, {L"Tag2", 1}, {L"Tag3", 5}, {L"Tag4", 6}, {L"Tag5", 2}}));
    EXPECT_EQ(tags.m_byCount, (std::vector<SSampleTag>{{L"Tag2", 1}, {L"Tag5", 2}, {L"Tag1", 3}, {L"Tag3", 5}, {L"Tag4", 6}}));
    EXPECT_EQ(tags.m_random, (std::vector<int>{2, 4, 1, 3, 0}));
    EXPECT_EQ(tags.SmallestCount(), 1);
    EXPECT_EQ(tags.LargestCount(), 6);
    // The by-count list is the by-name list sorted, and the shuffle visits every position once.
    std::vector<SSampleTag> aSorted = tags.m_byName;
    std::stable_sort(aSorted.begin(), aSorted.end(), [](const SSampleTag& a, const SSampleTag& b) { return a.m_nCount < b.m_nCount; });
    EXPECT_EQ(aSorted, tags.m_byCount);
    std::vector<int> aPositions = tags.m_random;
    std::sort(aPositions.begin(), aPositions.end());
    EXPECT_EQ(aPositions, (std::vector<int>{0, 1, 2, 3, 4}));
}

// What php-cli's date() prints for the sample moment in UTC, one text per format.
std::vector<std::string> PhpDates(const std::vector<std::wstring>& aFormats)
{
    std::vector<std::wstring> aArgs = {L"php", L"-n", L"-r",
                                       L"date_default_timezone_set('UTC');"
                                       L"foreach (array_slice($argv, 1) as $f) echo date($f, 1231147815), \"\\x1e\";",
                                       L"--"};
    aArgs.insert(aArgs.end(), aFormats.begin(), aFormats.end());
    const std::string sOut = QM::Testing::RunTool(aArgs, L"/");
    std::vector<std::string> aDates;
    std::size_t nStart = 0;
    for (std::size_t nEnd; (nEnd = sOut.find('\x1e', nStart)) != std::string::npos; nStart = nEnd + 1)
        aDates.push_back(sOut.substr(nStart, nEnd - nStart));
    return aDates;
}

TEST(BlogsteadSampleDate, FormatsAsPhpDateFormatsTheSameMoment)
{
    const std::vector<std::wstring> aFormats = {
        L"F j, Y", L"l, F jS, Y", L"D M j G:i:s T Y", L"g:i a", L"g:i A", L"G:H", L"H:i:s", L"d/m/Y", L"n-j", L"",
        L"y w", L"\\Y", L"l, F jS, Y \\a\\t g:i a", L"\\\\Y", L"Posted: \\F \\o\\n F",
        // Every letter PHP knows, and some it does not.
        L"d D j l N S w z W F m M n t L o X x Y y a A B g G h H i s u v e I O P p T Z c r U",
        L"b f k q E J K Q R V %",
    };
    const std::vector<std::string> aPhp = PhpDates(aFormats);
    ASSERT_EQ(aPhp.size(), aFormats.size()) << "php printed one date per format";
    const SSampleDate date;
    for (std::size_t i = 0; i < aFormats.size(); ++i)
        EXPECT_EQ(SampleText(FormatDate(date, aFormats[i])), aPhp[i]) << "format \"" << SampleText(aFormats[i]) << "\"";
}

TEST(BlogsteadSampleDate, FixedTextsAndTheEdgesOfTheFormat)
{
    const SSampleDate date;
    const std::vector<std::pair<std::wstring, std::wstring>> aCases = {
        {L"F j, Y", L"January 5, 2009"},
        {L"l, F jS, Y", L"Monday, January 5th, 2009"},
        {L"G:H", L"9:09"},
        {L"Y-m-d", L"2009-01-05"},
        // A backslash at the very end has nothing to print.
        {L"Y\\", L"2009"},
        {L"\u00e9 \u00e0 Y", L"\u00e9 \u00e0 2009"},
    };
    for (const auto& [sFormat, sText] : aCases)
        EXPECT_EQ(FormatDate(date, sFormat), sText) << SampleText(sFormat);
}

} // namespace
