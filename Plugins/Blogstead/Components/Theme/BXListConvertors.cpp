#include "Plugins/Blogstead/Components/Theme/BXListConvertors.h"

#include "Lib/helpers/HtmlText.h"

#include <cwchar>
#include <cwctype>

namespace Blogstead
{

namespace
{

using TArgMap = CBXFuncConvertor::TArgMap;

TArgMap QueryOf(const SBXFuncCall& call)
{
    TArgMap map;
    if (!call.m_args.empty())
        CBXFuncConvertor::ParseArgString(call.m_args.front(), map);
    return map;
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(ch)));
    return s;
}

// Each reader overwrites its option only when the key is there.
void ReadText(const TArgMap& map, const wchar_t* szKey, std::wstring& sOption)
{
    if (const auto it = map.find(szKey); it != map.end())
        sOption = it->second;
}

void ReadLower(const TArgMap& map, const wchar_t* szKey, std::wstring& sOption)
{
    if (const auto it = map.find(szKey); it != map.end())
        sOption = Lower(it->second);
}

void ReadFlag(const TArgMap& map, const wchar_t* szKey, bool& bOption)
{
    if (const auto it = map.find(szKey); it != map.end())
        bOption = CBXFuncConvertor::IsTrueValue(it->second);
}

// As the C library reads a decimal: leading digits, anything else 0.
void ReadNumber(const TArgMap& map, const wchar_t* szKey, long& nOption)
{
    if (const auto it = map.find(szKey); it != map.end())
        nOption = std::wcstol(it->second.c_str(), nullptr, 10);
}

void ReadLevels(const TArgMap& map, SBXLevels& levels)
{
    ReadFlag(map, L"hierarchical", levels.m_bHierarchical);
    ReadNumber(map, L"depth", levels.m_nDepth);
}

} // namespace

std::wstring SBXLevels::Indent(int nLevel) const
{
    std::wstring s;
    if (Nests())
        for (int i = 1; i < nLevel; ++i)
            s += L"&nbsp;&nbsp;&nbsp;";
    return s;
}

CBXListPagesConvertor::SOptions CBXListPagesConvertor::ReadOptions(const SBXFuncCall& call)
{
    const TArgMap map = QueryOf(call);
    SOptions o;
    ReadText(map, L"link_before", o.m_sLinkBefore);
    ReadText(map, L"link_after", o.m_sLinkAfter);
    ReadLevels(map, o);
    ReadText(map, L"title_li", o.m_sTitleLi);
    ReadLower(map, L"show_date", o.m_sShowDate);
    ReadText(map, L"name", o.m_sName);
    ReadText(map, L"show_option_none", o.m_sShowOptionNone);
    ReadText(map, L"menu_class", o.m_sMenuClass);
    ReadFlag(map, L"show_home", o.m_bShowHome);
    return o;
}

std::wstring CBXListPagesConvertor::RenderPage(const SSamplePageTree& node, int nLevel, const SOptions& o) const
{
    if (o.Skips(nLevel))
        return {};
    std::wstring sChildren;
    for (const SSamplePageTree& child : node.m_children)
        sChildren += RenderPage(child, nLevel + 1, o);
    const SSamplePage& page = node.m_record;
    std::wstring s = L"<li><a href=\"\" title=\"" + page.m_sTitle + L"\">" + o.m_sLinkBefore + page.m_sTitle + o.m_sLinkAfter + L"</a>";
    if (o.m_sShowDate == L"modified")
        s += page.m_sModified;
    else if (!o.m_sShowDate.empty())
        s += page.m_sDate;
    if (o.Nests() && !sChildren.empty())
        return s + L"<ul>" + sChildren + L"</ul></li>";
    return s + L"</li>" + sChildren;
}

std::wstring CBXListPagesConvertor::RenderOption(const SSamplePageTree& node, int nLevel, const SOptions& o) const
{
    if (o.Skips(nLevel))
        return {};
    std::wstring s = L"<option >" + o.Indent(nLevel) + node.m_record.m_sTitle + L"</option>";
    for (const SSamplePageTree& child : node.m_children)
        s += RenderOption(child, nLevel + 1, o);
    return s;
}

std::wstring CBXListPagesConvertor::RenderItems(const SOptions& o) const
{
    std::wstring s;
    for (const SSamplePageTree& page : m_pages.m_children)
        s += RenderPage(page, 1, o);
    return s;
}

std::wstring CBXListPagesConvertor::RenderOptions(const SOptions& o) const
{
    std::wstring s;
    for (const SSamplePageTree& page : m_pages.m_children)
        s += RenderOption(page, 1, o);
    return s;
}

std::wstring CBXListPagesConvertor::Convert(const SBXFuncCall& call) const
{
    const SOptions o = ReadOptions(call);
    const std::wstring sItems = RenderItems(o);
    if (o.m_sTitleLi.empty() || Lower(o.m_sTitleLi) == L"null")
        return sItems;
    return L"<li>" + o.m_sTitleLi + L"<ul>" + sItems + L"</ul></li>";
}

std::wstring CBXListPagesMenuConvertor::Convert(const SBXFuncCall& call) const
{
    const SOptions o = ReadOptions(call);
    return L"<div class=\"" + QM::Base::EscapeHtml(o.m_sMenuClass) + L"\"><ul>" + (o.m_bShowHome ? L"<li><a href=\"\">Home</a></li>" : L"") +
           RenderItems(o) + L"</ul></div>";
}

std::wstring CBXListDropdownPagesConvertor::Convert(const SBXFuncCall& call) const
{
    const SOptions o = ReadOptions(call);
    const std::wstring sName = QM::Base::EscapeHtml(o.m_sName);
    std::wstring s = L"<select name=\"" + sName + L"\" id=\"" + sName + L"\">";
    if (!o.m_sShowOptionNone.empty())
        s += L"<option >" + o.m_sShowOptionNone + L"</option>";
    return s + RenderOptions(o) + L"</select>";
}

CBXListCategoriesConvertor::SOptions CBXListCategoriesConvertor::ReadOptions(const SBXFuncCall& call)
{
    const TArgMap map = QueryOf(call);
    SOptions o;
    ReadFlag(map, L"echo", o.m_bEcho);
    ReadLower(map, L"style", o.m_sStyle);
    ReadFlag(map, L"show_count", o.m_bShowCount);
    ReadText(map, L"feed", o.m_sFeed);
    ReadText(map, L"feed_image", o.m_sFeedImage);
    ReadLevels(map, o);
    ReadText(map, L"title_li", o.m_sTitleLi);
    ReadText(map, L"depth", o.m_sLeading);
    // The feed's name and image stand in attribute values: escaped there, printed as given in
    // the link's text.
    const std::wstring sFeed = QM::Base::EscapeHtml(o.m_sFeed), sImage = QM::Base::EscapeHtml(o.m_sFeedImage);
    if (!o.m_sFeed.empty() && !o.m_sFeedImage.empty())
        o.m_sFeedLink = L"<a href=\"\" title=\"" + sFeed + L"\"><img src=\"" + sImage + L"\" alt=\"" + sFeed + L"\" title=\"" + sFeed + L"\" /></a>";
    else if (!o.m_sFeed.empty())
        o.m_sFeedLink = L"(<a href=\"\" title=\"" + sFeed + L"\">" + o.m_sFeed + L"</a>)";
    else if (!o.m_sFeedImage.empty())
        o.m_sFeedLink = L"<a href=\"\"><img src=\"" + sImage + L"\" /></a>";
    return o;
}

std::wstring CBXListCategoriesConvertor::RenderCategory(const SSampleCategoryTree& node, int nLevel, const SOptions& o) const
{
    if (o.Skips(nLevel))
        return {};
    std::wstring sChildren;
    for (const SSampleCategoryTree& child : node.m_children)
        sChildren += RenderCategory(child, nLevel + 1, o);
    const SSampleCategory& category = node.m_record;
    std::wstring sItem = L"<a href=\"\" title=\"iew all posts filed under " + category.m_sName + L"\">" + category.m_sName + L"</a>" + o.m_sFeedLink;
    if (o.m_bShowCount)
        sItem += L"(" + category.m_sPosts + L")";
    if (o.m_sStyle == L"none")
        return sItem + L"<br />" + sChildren;
    if (o.Nests() && !sChildren.empty())
        return L"<li>" + sItem + L"<ul>" + sChildren + L"</ul></li>";
    return L"<li>" + sItem + L"</li>" + sChildren;
}

std::wstring CBXListCategoriesConvertor::RenderOption(const SSampleCategoryTree& node, int nLevel, const SOptions& o) const
{
    if (o.Skips(nLevel))
        return {};
    std::wstring s = L"<option >" + o.Indent(nLevel) + node.m_record.m_sName;
    if (o.m_bShowCount)
        s += L"&nbsp;&nbsp;(" + node.m_record.m_sPosts + L")";
    s += L"</option>";
    for (const SSampleCategoryTree& child : node.m_children)
        s += RenderOption(child, nLevel + 1, o);
    return s;
}

std::wstring CBXListCategoriesConvertor::RenderItems(const SOptions& o) const
{
    std::wstring s;
    if (!o.m_sLeading.empty())
        s = o.m_sStyle == L"none" ? L"<a href=\"\">" + o.m_sLeading + L"</a>" : L"<li><a href=\"\">" + o.m_sLeading + L"</a></li>";
    for (const SSampleCategoryTree& category : m_categories.m_children)
        s += RenderCategory(category, 1, o);
    return s;
}

std::wstring CBXListCategoriesConvertor::RenderOptions(const SOptions& o) const
{
    std::wstring s;
    if (!o.m_sLeading.empty())
        s = L"<option>" + o.m_sLeading + L"</option>";
    for (const SSampleCategoryTree& category : m_categories.m_children)
        s += RenderOption(category, 1, o);
    return s;
}

std::wstring CBXListCategoriesConvertor::Convert(const SBXFuncCall& call) const
{
    const SOptions o = ReadOptions(call);
    if (!o.m_bEcho)
        return {};
    const std::wstring sItems = RenderItems(o);
    if (o.m_sStyle == L"none")
        return sItems;
    return o.m_sTitleLi + L"<ul>" + sItems + L"</ul>";
}

std::wstring CBXDropdownCategoriesConvertor::Convert(const SBXFuncCall& call) const
{
    const SOptions o = ReadOptions(call);
    if (!o.m_bEcho)
        return {};
    return L"<select name='cat' id='cat'>" + RenderOptions(o) + L"</select>";
}

} // namespace Blogstead
