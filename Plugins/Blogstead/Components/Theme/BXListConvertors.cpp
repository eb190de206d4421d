#include "Plugins/Blogstead/Components/Theme/BXListConvertors.h"

#include "Lib/helpers/HtmlText.h"

#include <cwchar>
#include <cwctype>

namespace Blogstead
{

namespace
{

std::wstring Lower(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(ch)));
    return s;
}

void ReadLevels(const CBXQueryArgs& args, SBXLevels& levels)
{
    args.ReadFlag(L"hierarchical", levels.m_bHierarchical);
    args.ReadNumber(L"depth", levels.m_nDepth);
}

} // namespace

std::wstring FeedLink(const std::wstring& sFeed, const std::wstring& sImage)
{
    // The feed's name and image stand in attribute values: escaped there, printed as given in
    // the link's text.
    const std::wstring sFeedAttr = QM::Base::EscapeHtml(sFeed), sImageAttr = QM::Base::EscapeHtml(sImage);
    if (!sFeed.empty() && !sImage.empty())
        return L"<a href=\"\" title=\"" + sFeedAttr + L"\"><img src=\"" + sImageAttr + L"\" alt=\"" + sFeedAttr + L"\" title=\"" + sFeedAttr +
               L"\" /></a>";
    if (!sFeed.empty())
        return L"(<a href=\"\" title=\"" + sFeedAttr + L"\">" + sFeed + L"</a>)";
    if (!sImage.empty())
        return L"<a href=\"\"><img src=\"" + sImageAttr + L"\" /></a>";
    return {};
}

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
    const CBXQueryArgs args(call);
    SOptions o;
    args.ReadText(L"link_before", o.m_sLinkBefore);
    args.ReadText(L"link_after", o.m_sLinkAfter);
    ReadLevels(args, o);
    args.ReadText(L"title_li", o.m_sTitleLi);
    args.ReadLower(L"show_date", o.m_sShowDate);
    args.ReadText(L"name", o.m_sName);
    args.ReadText(L"show_option_none", o.m_sShowOptionNone);
    args.ReadText(L"menu_class", o.m_sMenuClass);
    args.ReadFlag(L"show_home", o.m_bShowHome);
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
    const CBXQueryArgs args(call);
    SOptions o;
    args.ReadFlag(L"echo", o.m_bEcho);
    args.ReadLower(L"style", o.m_sStyle);
    args.ReadFlag(L"show_count", o.m_bShowCount);
    args.ReadText(L"feed", o.m_sFeed);
    args.ReadText(L"feed_image", o.m_sFeedImage);
    ReadLevels(args, o);
    args.ReadText(L"title_li", o.m_sTitleLi);
    args.ReadText(L"depth", o.m_sLeading);
    o.m_sFeedLink = FeedLink(o.m_sFeed, o.m_sFeedImage);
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
