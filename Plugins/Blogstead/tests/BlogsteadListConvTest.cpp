// The menu and drop-down forms of the page and category lists, found through the registry.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"
#include "Plugins/Blogstead/Components/Theme/BXListConvertors.h"
#include "Plugins/Blogstead/Components/Theme/BXSiteConvertors.h"

#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Blogstead;

std::wstring PrintList(const CBXConvertorsRegistry& registry, const std::wstring& sName, std::vector<std::wstring> aArgs)
{
    SBXFuncCall call;
    call.m_sName = sName;
    call.m_args = std::move(aArgs);
    return registry.Find(sName)->Convert(call);
}

std::wstring Options(const std::vector<std::pair<int, std::wstring>>& aEntries)
{
    std::wstring s;
    for (const auto& [nIndent, sText] : aEntries)
    {
        s += L"<option >";
        for (int i = 0; i < nIndent; ++i)
            s += L"&nbsp;&nbsp;&nbsp;";
        s += sText + L"</option>";
    }
    return s;
}

TEST(BlogsteadListConv, MenusAndDropDownsByTheirOptions)
{
    CBXConvertorsRegistry registry;
    RegisterAllConvertors(registry, {});
    using E = std::vector<std::pair<int, std::wstring>>;
    const E aPages = {{0, L"Root_Page1"},  {1, L"Child_Page1"}, {2, L"Child_Page11"}, {3, L"Child_Page111"},
                      {1, L"Child_Page2"}, {1, L"Child_Page3"}, {0, L"Root_Page2"},   {0, L"Root_Page3"}};
    const E aCategories = {{0, L"Root_Category1"},  {1, L"Child_Category1"}, {2, L"Child_Category11"}, {3, L"Child_Category111"},
                           {1, L"Child_Category2"}, {1, L"Child_Category3"}, {0, L"Root_Category2"},   {0, L"Root_Category3"}};
    E aFlatCounts;
    const wchar_t* const aCounts[] = {L"5", L"2", L"1", L"1", L"3", L"0", L"7", L"2"};
    for (std::size_t i = 0; i < aCategories.size(); ++i)
        aFlatCounts.emplace_back(0, aCategories[i].second + L"&nbsp;&nbsp;(" + aCounts[i] + L")");
    const std::wstring sTopPages = L"<li><a href=\"\" title=\"Root_Page1\">Root_Page1</a></li><li><a href=\"\" title=\"Root_Page2\">Root_Page2</a></li>"
                                   L"<li><a href=\"\" title=\"Root_Page3\">Root_Page3</a></li>";
    struct SCase
    {
        const wchar_t* szName;
        std::vector<std::wstring> aArgs;
        std::wstring sOutput;
    };
    const std::vector<SCase> aCases = {
        {L"wp_page_menu", {L"'show_home=1&depth=1&menu_class=nav'"},
         L"<div class=\"nav\"><ul><li><a href=\"\">Home</a></li>" + sTopPages + L"</ul></div>"},
        {L"wp_page_menu", {L"'depth=1&title_li=Ignored'"}, L"<div class=\"menu\"><ul>" + sTopPages + L"</ul></div>"},
        {L"wp_page_menu", {L"'depth=1&menu_class=a\" onclick=\"x'"}, L"<div class=\"a&quot; onclick=&quot;x\"><ul>" + sTopPages + L"</ul></div>"},
        {L"wp_dropdown_pages", {}, L"<select name=\"page_id\" id=\"page_id\">" + Options(aPages) + L"</select>"},
        {L"wp_dropdown_pages", {L"'depth=2&name=p&show_option_none=None'"},
         L"<select name=\"p\" id=\"p\"><option >None</option>" +
             Options({{0, L"Root_Page1"}, {1, L"Child_Page1"}, {1, L"Child_Page2"}, {1, L"Child_Page3"}, {0, L"Root_Page2"}, {0, L"Root_Page3"}}) +
             L"</select>"},
        {L"wp_dropdown_pages", {L"'depth=-1'"},
         L"<select name=\"page_id\" id=\"page_id\">" +
             Options({{0, L"Root_Page1"}, {0, L"Child_Page1"}, {0, L"Child_Page11"}, {0, L"Child_Page111"}, {0, L"Child_Page2"},
                      {0, L"Child_Page3"}, {0, L"Root_Page2"}, {0, L"Root_Page3"}}) +
             L"</select>"},
        {L"wp_dropdown_categories", {}, L"<select name='cat' id='cat'>" + Options(aCategories) + L"</select>"},
        {L"wp_dropdown_categories", {L"'show_count=1&hierarchical=0'"}, L"<select name='cat' id='cat'>" + Options(aFlatCounts) + L"</select>"},
        {L"wp_dropdown_categories", {L"'echo=0'"}, L""},
        {L"wp_dropdown_categories", {L"'depth=1'"},
         L"<select name='cat' id='cat'><option>1</option>" + Options({{0, L"Root_Category1"}, {0, L"Root_Category2"}, {0, L"Root_Category3"}}) +
             L"</select>"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Win::ToUtf8(PrintList(registry, c.szName, c.aArgs)), Win::ToUtf8(c.sOutput))
            << Win::ToUtf8(c.szName) << " " << (c.aArgs.empty() ? "()" : Win::ToUtf8(c.aArgs.front()));
}

// The converters live as long as the preview and answer call after call: a random run of calls
// with random options prints, at every step, what a converter made for that one call prints.
TEST(BlogsteadListConv, ARandomRunOfCallsPrintsWhatEachCallAlonePrints)
{
    using Make = std::shared_ptr<CBXFuncConvertor> (*)();
    const std::vector<Make> aMakers = {
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBXListPagesConvertor>()); },
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBXListPagesMenuConvertor>()); },
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBXListDropdownPagesConvertor>()); },
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBXListCategoriesConvertor>()); },
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBXDropdownCategoriesConvertor>()); },
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBXListAuthorsConvertor>()); },
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBXListBookmarksConvertor>()); },
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBXLinkPagesConvertor>()); },
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBXGetArchivesConvertor>()); },
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBxTagCloudConvertor>()); },
        [] { return std::shared_ptr<CBXFuncConvertor>(std::make_shared<CBxListCommentsConvertor>()); },
    };
    std::vector<std::shared_ptr<CBXFuncConvertor>> aLiving;
    for (Make fnMake : aMakers)
        aLiving.push_back(fnMake());
    const std::vector<std::wstring> aPairs = {
        L"depth=1", L"depth=2", L"depth=-1", L"hierarchical=0", L"title_li=", L"title_li=Menu", L"show_date=modified", L"show_date=1",
        L"link_before=<b>", L"name=p", L"show_option_none=None", L"menu_class=nav", L"show_home=1", L"echo=0", L"style=none",
        L"show_count=1", L"feed=RSS", L"feed_image=f.png", L"DEPTH=3", L"x=y", L"optioncount=1", L"exclude_admin=0",
        L"show_fullname=1", L"hide_empty=0", L"categorize=0", L"before=<p>", L"after=</p>", L"next_or_number=next",
        L"pagelink=P%", L"type=yearly", L"type=pings", L"limit=2", L"format=option", L"format=list", L"show_post_count=1",
        L"smallest=10", L"largest=30", L"unit=em", L"number=2", L"orderby=count", L"order=desc", L"order=rand"};
    std::mt19937 random(20090105);
    for (int nStep = 0; nStep < 2000; ++nStep)
    {
        const std::size_t nConvertor = random() % aLiving.size();
        std::wstring sQuery;
        for (std::size_t n = random() % 4; n > 0; --n)
            sQuery += (sQuery.empty() ? L"" : L"&") + aPairs[random() % aPairs.size()];
        SBXFuncCall call;
        call.m_sName = aLiving[nConvertor]->GetFunctionNames().front();
        if (random() % 5)
            call.m_args = {L"'" + sQuery + L"'"};
        const std::wstring sAlone = aMakers[nConvertor]()->Convert(call);
        ASSERT_EQ(aLiving[nConvertor]->Convert(call), sAlone)
            << "step " << nStep << ": " << Win::ToUtf8(call.m_sName) << " '" << Win::ToUtf8(sQuery) << "'";
    }
}

} // namespace
