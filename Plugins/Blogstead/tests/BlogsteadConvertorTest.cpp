// What every theme preview converter reads of a call's arguments, and the registry that finds a
// converter by the name the theme parser found.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"
#include "Plugins/Blogstead/Components/Theme/BXListConvertors.h"
#include "Plugins/Blogstead/Components/Theme/BXSingleConvertors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Blogstead::CBXFuncConvertor;

std::string Narrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

TEST(BlogsteadConvertorArgs, ValueOfEachArgumentText)
{
    const std::vector<std::pair<std::wstring, std::wstring>> aCases = {
        {L"'<h2>'", L"<h2>"},
        {L"\"Read more\"", L"Read more"},
        {L"  'a'\t", L"a"},
        {L"\"it's\"", L"it's"},
        {L"'a\\'b'", L"a\\'b"},
        {L"''", L""},
        {L"' ", L""},
        {L"x", L""},
        {L"5", L""},
        {L"42", L"42"},
        {L"$before", L"$before"},
        {L"MY_CONSTANT", L"MY_CONSTANT"},
        {L"'a' . 'b'", L"a' . 'b"},
        {L"'a, b'", L"a, b"},
        {L"__( 'Edit', 'theme' )", L"Edit"},
        {L"__(\"Posted in\", 'd')", L"Posted in"},
        {L"__('It\\'s', 'd')", L"It\\'s"},
        {L"__(MY_TEXT, 'd')", L"MY_TEXT"},
        {L"__( $label , 'd' )", L"$label "},
        {L"__('a, b', 'd')", L"a, b"},
        {L"__()", L""},
        {L"__('open", L"open"},
    };
    for (const auto& [sArgument, sValue] : aCases)
        EXPECT_EQ(CBXFuncConvertor::GetArgValue(sArgument), sValue) << Narrow(sArgument);
}

TEST(BlogsteadConvertorArgs, TrueValues)
{
    for (const wchar_t* sz : {L"true", L"TRUE", L"True", L" 1 ", L"\ttrue\n"})
        EXPECT_TRUE(CBXFuncConvertor::IsTrueValue(sz)) << Narrow(sz);
    for (const wchar_t* sz : {L"false", L"FALSE", L"0", L"", L"yes", L"'1'", L"'true'", L"truer", L"10"})
        EXPECT_FALSE(CBXFuncConvertor::IsTrueValue(sz)) << Narrow(sz);
}

TEST(BlogsteadConvertorArgs, SplittingAnArgumentList)
{
    const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> aCases = {
        {L"", {}},
        {L"'<h2>', '</h2>'", {L"'<h2>'", L"'</h2>'"}},
        {L"'a, b', \"c, d\"", {L"'a, b'", L"\"c, d\""}},
        {L"'it\\', s', 2", {L"'it\\', s'", L"2"}},
        {L"my_format('df', 2), array(1, 2), [3, 4], TRUE", {L"my_format('df', 2)", L"array(1, 2)", L"[3, 4]", L"TRUE"}},
        {L", 'x' ,", {L"'x'"}},
        {L"'a' /* , */, 'b' // c, d\n", {L"'a'", L"'b'"}},
        {L"__( 'Edit', 'theme' ), '<span>'", {L"__( 'Edit', 'theme' )", L"'<span>'"}},
        // An unclosed string takes the rest.
        {L"'open, x", {L"'open, x"}},
    };
    for (const auto& [sList, aArgs] : aCases)
        EXPECT_EQ(CBXFuncConvertor::SplitArguments(sList), aArgs) << Narrow(sList);
}

// A converter of the test's, answering the given names with its tag.
class CTagConvertor : public CBXFuncConvertor
{
public:
    CTagConvertor(std::vector<std::wstring> aNames, std::wstring sTag) : m_aNames(std::move(aNames)), m_sTag(std::move(sTag)) {}
    std::vector<std::wstring> GetFunctionNames() const override { return m_aNames; }
    std::wstring Convert(const Blogstead::SBXFuncCall& call) const override
    {
        return m_sTag + (call.m_args.empty() ? L"" : GetArgValue(call.m_args[0]));
    }

private:
    std::vector<std::wstring> m_aNames;
    std::wstring m_sTag;
};

TEST(BlogsteadConvertorRegistry, FindsEachRegisteredNameExactly)
{
    Blogstead::CBXConvertorsRegistry registry;
    auto pTime = std::make_shared<CTagConvertor>(std::vector<std::wstring>{L"the_time", L"the_modified_time", L"the_modified_time"}, L"T");
    auto pTitle = std::make_shared<CTagConvertor>(std::vector<std::wstring>{L"the_title"}, L"H");
    // A later converter naming a taken name does not take it over.
    auto pLate = std::make_shared<CTagConvertor>(std::vector<std::wstring>{L"the_title", L"the_date"}, L"L");
    registry.Register(pTime);
    registry.Register(pTitle);
    registry.Register(pLate);
    registry.Register(nullptr);
    EXPECT_EQ(registry.Size(), 4u) << "one entry per distinct name";
    EXPECT_EQ(registry.Find(L"the_time"), pTime);
    EXPECT_EQ(registry.Find(L"the_modified_time"), pTime);
    EXPECT_EQ(registry.Find(L"the_title"), pTitle);
    EXPECT_EQ(registry.Find(L"the_date"), pLate);
    for (const wchar_t* sz : {L"The_Title", L" the_title", L"the_title ", L"", L"the_content"})
        EXPECT_EQ(registry.Find(sz), nullptr) << Narrow(sz);
    Blogstead::SBXFuncCall call;
    call.m_sName = L"the_title";
    call.m_args = {L"'<h2>'"};
    EXPECT_EQ(registry.Find(call.m_sName)->Convert(call), L"H<h2>");
}

TEST(BlogsteadConvertorRegistry, TheListRegistersEveryConvertorItMakes)
{
    Blogstead::CBXConvertorsRegistry registry;
    Blogstead::RegisterAllConvertors(registry, {});
    std::size_t nNames = 0;
    for (const Blogstead::FMakeConvertor& fnMake : Blogstead::ConvertorMakers())
        for (const std::wstring& sName : fnMake({})->GetFunctionNames())
        {
            ++nNames;
            EXPECT_NE(registry.Find(sName), nullptr) << Narrow(sName);
        }
    EXPECT_LE(registry.Size(), nNames);
}

TEST(BlogsteadConvertorArgs, QueryStringArguments)
{
    using M = CBXFuncConvertor::TArgMap;
    const std::vector<std::pair<std::wstring, M>> aCases = {
        {L"'a=1&A=2&b'", {{L"a", L"1"}, {L"b", L""}}},
        {L"'x = y & z='", {{L"x", L"y"}, {L"z", L""}}},
        {L"\"depth=1&title_li=\"", {{L"depth", L"1"}, {L"title_li", L""}}},
        {L"'flag&depth=1'", {{L"flag&depth", L"1"}}},
        {L"'before=<b class=x>&after=</b>'", {{L"before", L"<b class=x>"}, {L"after", L"</b>"}}},
        {L"'Title_LI=Our Pages'", {{L"title_li", L"Our Pages"}}},
        // A key runs from the last "&" to its "=", another "&" and all.
        {L"'a=1&&b=2'", {{L"a", L"1"}, {L"&b", L"2"}}},
        {L"  'open=1", {{L"open", L"1"}}},
        {L"''", {}},
        {L"", {}},
        {L"depth=1", {}},
        {L"array( 'depth' => 1 )", {}},
        {L"$args", {}},
    };
    for (const auto& [sArgument, expected] : aCases)
    {
        M map;
        CBXFuncConvertor::ParseArgString(sArgument, map);
        EXPECT_EQ(map, expected) << Narrow(sArgument);
    }
    // Pairs already in the map stay: the first occurrence of a key wins.
    M map{{L"depth", L"2"}};
    CBXFuncConvertor::ParseArgString(L"'depth=1&x=2'", map);
    EXPECT_EQ(map, (M{{L"depth", L"2"}, {L"x", L"2"}}));
}

// A call of the list converters' names with its first argument.
std::wstring ListOf(const CBXFuncConvertor& convertor, std::vector<std::wstring> aArgs)
{
    Blogstead::SBXFuncCall call;
    call.m_sName = convertor.GetFunctionNames().front();
    call.m_args = std::move(aArgs);
    return convertor.Convert(call);
}

std::wstring PageLink(const std::wstring& sTitle)
{
    return L"<a href=\"\" title=\"" + sTitle + L"\">" + sTitle + L"</a>";
}

TEST(BlogsteadListBases, PageListByItsOptions)
{
    const Blogstead::CBXListPagesConvertor pages;
    const std::wstring sFull =
        L"<li>Pages<ul><li>" + PageLink(L"Root_Page1") + L"<ul><li>" + PageLink(L"Child_Page1") + L"<ul><li>" + PageLink(L"Child_Page11") +
        L"<ul><li>" + PageLink(L"Child_Page111") + L"</li></ul></li></ul></li><li>" + PageLink(L"Child_Page2") + L"</li><li>" +
        PageLink(L"Child_Page3") + L"</li></ul></li><li>" + PageLink(L"Root_Page2") + L"</li><li>" + PageLink(L"Root_Page3") + L"</li></ul></li>";
    const std::wstring sTop = L"<li>" + PageLink(L"Root_Page1") + L"</li><li>" + PageLink(L"Root_Page2") + L"</li><li>" + PageLink(L"Root_Page3") + L"</li>";
    std::wstring sFlat;
    for (const wchar_t* sz : {L"Root_Page1", L"Child_Page1", L"Child_Page11", L"Child_Page111", L"Child_Page2", L"Child_Page3", L"Root_Page2", L"Root_Page3"})
        sFlat += L"<li>" + PageLink(sz) + L"</li>";
    const std::vector<std::pair<std::vector<std::wstring>, std::wstring>> aCases = {
        {{}, sFull},
        // Only a quoted query string is read: an array, a variable or bare text give the defaults.
        {{L"array('depth' => 1)"}, sFull},
        {{L"depth=1"}, sFull},
        {{L"$args"}, sFull},
        {{L"'depth=1'"}, L"<li>Pages<ul>" + sTop + L"</ul></li>"},
        {{L"'hierarchical=0&title_li=null'"}, sFlat},
        {{L"'depth=-1&title_li=NULL'"}, sFlat},
        {{L"'depth=1&title_li=&show_date=modified'"},
         L"<li>" + PageLink(L"Root_Page1") + L"April 1, 2009</li><li>" + PageLink(L"Root_Page2") + L"April 8, 2009</li><li>" +
             PageLink(L"Root_Page3") + L"April 10, 2009</li>"},
        {{L"'depth=1&title_li=&show_date=Y'"},
         L"<li>" + PageLink(L"Root_Page1") + L"January 1, 2009</li><li>" + PageLink(L"Root_Page2") + L"January 8, 2009</li><li>" +
             PageLink(L"Root_Page3") + L"January 10, 2009</li>"},
        {{L"'depth=1&title_li=Site&link_before=<b>&link_after=</b>'"},
         L"<li>Site<ul><li><a href=\"\" title=\"Root_Page1\"><b>Root_Page1</b></a></li><li><a href=\"\" title=\"Root_Page2\"><b>Root_Page2</b></a></li>"
         L"<li><a href=\"\" title=\"Root_Page3\"><b>Root_Page3</b></a></li></ul></li>"},
        // A depth that is no number reads as 0: every level.
        {{L"'depth=all'"}, sFull},
    };
    for (const auto& [aArgs, sList] : aCases)
        EXPECT_EQ(Narrow(ListOf(pages, aArgs)), Narrow(sList)) << Narrow(aArgs.empty() ? L"()" : aArgs.front());
    // Options never carry over: the call after a depth-limited one prints every level.
    EXPECT_EQ(ListOf(pages, {L"'depth=1'"}), L"<li>Pages<ul>" + sTop + L"</ul></li>");
    EXPECT_EQ(ListOf(pages, {}), sFull);
}

std::wstring CategoryLink(const std::wstring& sName)
{
    return L"<a href=\"\" title=\"iew all posts filed under " + sName + L"\">" + sName + L"</a>";
}

TEST(BlogsteadListBases, CategoryListByItsOptions)
{
    const Blogstead::CBXListCategoriesConvertor categories;
    const std::wstring sItems =
        L"<li>" + CategoryLink(L"Root_Category1") + L"<ul><li>" + CategoryLink(L"Child_Category1") + L"<ul><li>" +
        CategoryLink(L"Child_Category11") + L"<ul><li>" + CategoryLink(L"Child_Category111") + L"</li></ul></li></ul></li><li>" +
        CategoryLink(L"Child_Category2") + L"</li><li>" + CategoryLink(L"Child_Category3") + L"</li></ul></li><li>" +
        CategoryLink(L"Root_Category2") + L"</li><li>" + CategoryLink(L"Root_Category3") + L"</li>";
    const std::wstring sFull = L"Categories<ul>" + sItems + L"</ul>";
    std::wstring sNone;
    for (const auto& [sName, sCount] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"Root_Category1", L"5"}, {L"Child_Category1", L"2"}, {L"Child_Category11", L"1"}, {L"Child_Category111", L"1"},
             {L"Child_Category2", L"3"}, {L"Child_Category3", L"0"}, {L"Root_Category2", L"7"}, {L"Root_Category3", L"2"}})
        sNone += CategoryLink(sName) + L"(" + sCount + L")<br />";
    const std::wstring sFeed = L"(<a href=\"\" title=\"RSS\">RSS</a>)";
    const std::vector<std::pair<std::vector<std::wstring>, std::wstring>> aCases = {
        {{}, sFull},
        {{L"array( 'echo' => 0 )"}, sFull},
        {{L"'style=none&show_count=1'"}, sNone},
        {{L"'STYLE=None&Show_Count=TRUE'"}, sNone},
        {{L"'echo=0'"}, L""},
        {{L"'ECHO=false'"}, L""},
        {{L"'echo=yes'"}, L""},
        {{L"'echo=TRUE'"}, sFull},
        {{L"'title_li='"}, L"<ul>" + sItems + L"</ul>"},
        // The depth's text also stands as a first entry.
        {{L"'depth=1&title_li='"},
         L"<ul><li><a href=\"\">1</a></li><li>" + CategoryLink(L"Root_Category1") + L"</li><li>" + CategoryLink(L"Root_Category2") +
             L"</li><li>" + CategoryLink(L"Root_Category3") + L"</li></ul>"},
        {{L"'depth=1&style=none'"},
         L"<a href=\"\">1</a>" + CategoryLink(L"Root_Category1") + L"<br />" + CategoryLink(L"Root_Category2") + L"<br />" +
             CategoryLink(L"Root_Category3") + L"<br />"},
        {{L"'depth=1&title_li=&feed=RSS'"},
         L"<ul><li><a href=\"\">1</a></li><li>" + CategoryLink(L"Root_Category1") + sFeed + L"</li><li>" + CategoryLink(L"Root_Category2") +
             sFeed + L"</li><li>" + CategoryLink(L"Root_Category3") + sFeed + L"</li></ul>"},
    };
    for (const auto& [aArgs, sList] : aCases)
        EXPECT_EQ(Narrow(ListOf(categories, aArgs)), Narrow(sList)) << Narrow(aArgs.empty() ? L"()" : aArgs.front());
}

TEST(BlogsteadListBases, FeedLinkFormsWithTheFeedNameEscapedInAttributes)
{
    const Blogstead::CBXListCategoriesConvertor categories;
    const auto FirstItem = [&](const std::wstring& sQuery)
    {
        const std::wstring s = ListOf(categories, {L"'style=none&" + sQuery + L"'"});
        return s.substr(0, s.find(L"<br />"));
    };
    const std::wstring sRoot = CategoryLink(L"Root_Category1");
    EXPECT_EQ(FirstItem(L"feed=RSS"), sRoot + L"(<a href=\"\" title=\"RSS\">RSS</a>)");
    EXPECT_EQ(FirstItem(L"feed=RSS&feed_image=rss.png"),
              sRoot + L"<a href=\"\" title=\"RSS\"><img src=\"rss.png\" alt=\"RSS\" title=\"RSS\" /></a>");
    EXPECT_EQ(FirstItem(L"feed_image=rss.png"), sRoot + L"<a href=\"\"><img src=\"rss.png\" /></a>");
    EXPECT_EQ(FirstItem(L"feed=\"><script>x</script>"),
              sRoot + L"(<a href=\"\" title=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;\">\"><script>x</script></a>)");
    EXPECT_EQ(FirstItem(L"feed_image=a\" onerror=\"x"), sRoot + L"<a href=\"\"><img src=\"a&quot; onerror=&quot;x\" /></a>");
}

TEST(BlogsteadListBases, TheBasesHoldTheirOwnCopyOfTheSampleTrees)
{
    const Blogstead::CBXListPagesConvertor a, b;
    EXPECT_EQ(a.Pages(), b.Pages());
    EXPECT_NE(&a.Pages(), &b.Pages());
    EXPECT_EQ(a.Pages(), Blogstead::SamplePages());
    const Blogstead::CBXListCategoriesConvertor c;
    EXPECT_EQ(c.Categories(), Blogstead::SampleCategories());
    // The time converter holds the sample date: its derived converters print the same moment.
    const Blogstead::CTheTimeConvertor time;
    const Blogstead::CTheDateConvertor date;
    EXPECT_EQ(time.FormatDate(L"c"), L"2009-01-05T09:30:15+00:00");
    EXPECT_EQ(date.FormatDate(L"U"), L"1231147815");
}

} // namespace
