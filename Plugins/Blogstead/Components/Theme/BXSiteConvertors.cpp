#include "Plugins/Blogstead/Components/Theme/BXSiteConvertors.h"

#include "Lib/helpers/HtmlText.h"
#include "Plugins/Blogstead/Components/Theme/BXListConvertors.h"

#include <algorithm>

namespace Blogstead
{

namespace
{

const wchar_t* const kPostTitle = L"Hello world!";

// An option's text inside a single-quoted attribute value.
std::wstring EscapeSingleQuotedAttr(const std::wstring& s)
{
    std::wstring sOut = QM::Base::EscapeHtml(s);
    QM::Base::ReplaceAll(sOut, L"'", L"&#39;");
    return sOut;
}

} // namespace

std::wstring CBXBloginfoConvertor::Convert(const SBXFuncCall& call) const
{
    if (call.m_args.empty())
        return {};
    const std::wstring sWord = GetArgValue(call.m_args.front());
    const std::wstring sThemeUrl = m_pBuilder ? m_pBuilder->GetThemeUrl() : std::wstring();
    if (sWord == L"stylesheet_url")
        return sThemeUrl + L"/style.css";
    if (sWord == L"name")
        return L"Weblog Name";
    if (sWord == L"description")
        return L"Weblog Description";
    if (sWord == L"stylesheet_directory" || sWord == L"template_url" || sWord == L"template_directory")
        return sThemeUrl;
    if (sWord == L"text_direction")
        return L"ltr";
    return {};
}

std::wstring CBXTitleConvertor::Convert(const SBXFuncCall& call) const
{
    std::wstring sSeparator = L"\u00BB";
    if (!call.m_args.empty())
        if (std::wstring s = GetArgValue(call.m_args[0]); !s.empty())
            sSeparator = std::move(s);
    // The display flag is read as written: a quoted 'true' is a string, and not true.
    if (call.m_args.size() >= 2 && !IsTrueValue(call.m_args[1]))
        return {};
    if (call.m_args.size() >= 3 && GetArgValue(call.m_args[2]).find(L"right") != std::wstring::npos)
        return kPostTitle + sSeparator;
    return sSeparator + kPostTitle;
}

std::wstring CBXRegisterConvertor::Convert(const SBXFuncCall& call) const
{
    return ArgValueOr(call, 0, L"<li>") + L"<a href=\"\">Register</a>" + ArgValueOr(call, 1, L"</li>");
}

std::wstring CBXLinkPagesConvertor::Convert(const SBXFuncCall& call) const
{
    const CBXQueryArgs args(call);
    bool bEcho = true;
    std::wstring sBefore = L"<p>Pages:", sAfter = L"</p>", sLinkBefore, sLinkAfter, sNextOrNumber = L"number";
    std::wstring sNext = L"Next page", sPrevious = L"Previous page", sPageLink = L"%";
    args.ReadFlag(L"echo", bEcho);
    args.ReadText(L"before", sBefore);
    args.ReadText(L"after", sAfter);
    args.ReadText(L"link_before", sLinkBefore);
    args.ReadText(L"link_after", sLinkAfter);
    args.ReadLower(L"next_or_number", sNextOrNumber);
    args.ReadText(L"nextpagelink", sNext);
    args.ReadText(L"previouspagelink", sPrevious);
    args.ReadText(L"pagelink", sPageLink);
    if (!bEcho)
        return {};
    const auto Link = [&](const std::wstring& sText) { return L"<a href=\"\">" + sLinkBefore + sText + sLinkAfter + L"</a>"; };
    if (sNextOrNumber == L"next")
        return sBefore + Link(sPrevious) + Link(sNext) + sAfter;
    std::wstring s = sBefore;
    for (const std::wstring& sPage : m_aPages)
    {
        std::wstring sText = sPageLink;
        QM::Base::ReplaceAll(sText, L"%", sPage);
        s += Link(sText);
    }
    return s + sAfter;
}

std::wstring CBXListAuthorsConvertor::Convert(const SBXFuncCall& call) const
{
    const CBXQueryArgs args(call);
    bool bEcho = true, bOptionCount = false, bExcludeAdmin = true, bFullName = false, bHideEmpty = true;
    std::wstring sFeed, sFeedImage;
    args.ReadFlag(L"echo", bEcho);
    args.ReadFlag(L"optioncount", bOptionCount);
    args.ReadFlag(L"exclude_admin", bExcludeAdmin);
    args.ReadFlag(L"show_fullname", bFullName);
    args.ReadFlag(L"hide_empty", bHideEmpty);
    args.ReadText(L"feed", sFeed);
    args.ReadText(L"feed_image", sFeedImage);
    if (!bEcho)
        return {};
    const std::wstring sFeedLink = FeedLink(sFeed, sFeedImage);
    std::wstring s;
    // The administrator's entry keeps the tag's own markup, a link closed as it is opened.
    if (!bExcludeAdmin)
        s = L"<li><a href=\"\" title=\"Posts by Admin\"/>" + std::wstring(bFullName ? L"FAdmin SAdmin" : L"Admin") + L"</a>" + sFeedLink +
            (bOptionCount ? L"(3)" : L"") + L"</li>";
    for (const SSampleAuthor& author : m_aAuthors)
    {
        const std::wstring sDisplay = bFullName ? author.m_sFirstName + L" " + author.m_sSecondName : author.m_sName;
        if (author.m_sPosts == L"0")
        {
            if (!bHideEmpty)
                s += L"<li>" + sDisplay + L"</li>";
            continue;
        }
        s += L"<li><a href=\"\" title=\"Posts by" + author.m_sName + L"\" >" + sDisplay + L"</a>" + sFeedLink;
        if (bOptionCount)
            s += L"(" + author.m_sPosts + L")";
        s += L"</li>";
    }
    return s;
}

std::wstring CBXListBookmarksConvertor::Convert(const SBXFuncCall& call) const
{
    const CBXQueryArgs args(call);
    bool bEcho = true, bCategorize = true;
    std::wstring sCategoryBefore = L"<li class=\"linkcat\">", sCategoryAfter = L"</li>", sTitleLi = L"Bookmarks";
    std::wstring sTitleBefore = L"<h2>", sTitleAfter = L"</h2>", sBefore = L"<li>", sAfter = L"</li>", sLinkBefore, sLinkAfter;
    args.ReadFlag(L"echo", bEcho);
    args.ReadFlag(L"categorize", bCategorize);
    args.ReadText(L"category_before", sCategoryBefore);
    args.ReadText(L"category_after", sCategoryAfter);
    args.ReadText(L"title_li", sTitleLi);
    args.ReadText(L"title_before", sTitleBefore);
    args.ReadText(L"title_after", sTitleAfter);
    args.ReadText(L"before", sBefore);
    args.ReadText(L"after", sAfter);
    args.ReadText(L"link_before", sLinkBefore);
    args.ReadText(L"link_after", sLinkAfter);
    if (!bEcho)
        return {};
    const auto Links = [&](const std::vector<std::wstring>& aNames)
    {
        std::wstring s;
        for (const std::wstring& sName : aNames)
            s += sBefore + L"<a href=\"\">" + sLinkBefore + sName + sLinkAfter + L"</a>" + sAfter;
        return s;
    };
    if (!bCategorize)
    {
        const std::wstring sList = Links(m_bookmarks.m_all);
        return sTitleLi.empty() ? sList : sCategoryBefore + sTitleLi + L"<ul>" + sList + L"</ul>" + sCategoryAfter;
    }
    std::wstring s;
    for (std::size_t n = 0; n < m_bookmarks.m_categories.size(); ++n)
        s += sCategoryBefore + sTitleBefore + L"Category" + std::to_wstring(n + 1) + sTitleAfter + L"<ul>" + Links(m_bookmarks.m_categories[n]) +
             L"</ul>" + sCategoryAfter;
    return s;
}

std::wstring CBXGetArchivesConvertor::Convert(const SBXFuncCall& call) const
{
    const CBXQueryArgs args(call);
    std::wstring sType = L"monthly", sFormat = L"html", sBefore, sAfter;
    long nLimit = 0;
    bool bCount = false;
    args.ReadLower(L"type", sType);
    args.ReadNumber(L"limit", nLimit);
    args.ReadLower(L"format", sFormat);
    args.ReadText(L"before", sBefore);
    args.ReadText(L"after", sAfter);
    args.ReadFlag(L"show_post_count", bCount);
    std::vector<std::wstring> aEntries;
    if (sType == L"yearly")
        aEntries = {L"2006", L"2007", L"2008", L"2009"};
    else if (sType == L"daily")
        aEntries = {L"January 1, 2009", L"January 2, 2009", L"January 3, 2009", L"January 4, 2009"};
    else if (sType == L"weekly")
        aEntries = {L"January 2, 2009&#8211;January 8, 2009", L"January 9, 2009&#8211;January 15, 2009",
                    L"January 16, 2009&#8211;January 22, 2009", L"January 23, 2009&#8211;January 29, 2009"};
    else if (sType == L"postbypost")
    {
        aEntries = {L"Post 1", L"Post 2", L"Post 3", L"Post 4"};
        bCount = false;
    }
    else
        aEntries = {L"January 2009", L"February 2009", L"March 2009", L"April 2009"};
    const std::wstring sCount = bCount ? L"&nbsp;(10)" : L"";
    const std::size_t nShown = nLimit > 0 ? std::min(aEntries.size(), static_cast<std::size_t>(nLimit)) : aEntries.size();
    std::wstring s;
    for (std::size_t i = 0; i < nShown; ++i)
    {
        const std::wstring& sEntry = aEntries[i];
        if (sFormat == L"link")
            s += L"<link rel='archives' title='" + sEntry + sCount + L"' href='' /> ";
        else if (sFormat == L"option")
            s += L"<option value=''>" + sBefore + L" " + sEntry + sCount + L" " + sAfter + L"</option>";
        else if (sFormat == L"custom")
            s += sBefore + L"<a href='' name='" + sEntry + L"'>" + sEntry + sCount + L"</a>" + sAfter;
        else
            s += L"<li>" + sBefore + L"<a href='' name='" + sEntry + L"'>" + sEntry + sCount + L"</a>" + sAfter + L"</li>";
    }
    return s;
}

std::wstring CBxTagCloudConvertor::Convert(const SBXFuncCall& call) const
{
    const CBXQueryArgs args(call);
    long nSmallest = 8, nLargest = 22, nNumber = 0;
    std::wstring sUnit = L"pt", sFormat = L"flat", sOrderBy = L"name", sOrder = L"asc";
    args.ReadNumber(L"smallest", nSmallest);
    args.ReadNumber(L"largest", nLargest);
    args.ReadText(L"unit", sUnit);
    args.ReadNumber(L"number", nNumber);
    args.ReadLower(L"format", sFormat);
    args.ReadLower(L"orderby", sOrderBy);
    args.ReadLower(L"order", sOrder);
    if (sFormat == L"array")
        return {};
    // The sample counts differ, so the divisor is never 0.
    const long nStep = (nLargest - nSmallest) / (m_tags.LargestCount() - m_tags.SmallestCount());
    const std::vector<SSampleTag>& aSource = sOrderBy == L"count" ? m_tags.m_byCount : m_tags.m_byName;
    std::vector<const SSampleTag*> aOrder;
    if (sOrder == L"rand")
        for (int n : m_tags.m_random)
            aOrder.push_back(&aSource[static_cast<std::size_t>(n)]);
    else
        for (const SSampleTag& tag : aSource)
            aOrder.push_back(&tag);
    if (sOrder == L"desc")
        std::reverse(aOrder.begin(), aOrder.end());
    const long nMost = nNumber >= 1 ? nNumber : 1000 + nNumber;
    const bool bList = sFormat == L"list";
    const std::wstring sUnitAttr = EscapeSingleQuotedAttr(sUnit);
    std::wstring sTags;
    for (long i = 0; i < nMost && i < static_cast<long>(aOrder.size()); ++i)
    {
        const SSampleTag& tag = *aOrder[static_cast<std::size_t>(i)];
        const long nSize = std::min(nLargest, nSmallest + nStep * (tag.m_nCount - 1));
        const std::wstring sTag = L"<a href=\"\" style='font-size: " + std::to_wstring(nSize) + sUnitAttr + L"'>" + tag.m_sName + L"</a>";
        sTags += bList ? L"<li>" + sTag + L"</li>" : sTag;
    }
    return bList ? L"<ul>" + sTags + L"</ul>" : sTags;
}

std::wstring CBxListCommentsConvertor::Convert(const SBXFuncCall& call) const
{
    const CBXQueryArgs args(call);
    std::wstring sType = L"all";
    args.ReadLower(L"type", sType);
    std::vector<const std::vector<std::wstring>*> aLists;
    if (sType == L"comment")
        aLists = {&m_comments.m_comments};
    else if (sType == L"trackback")
        aLists = {&m_comments.m_trackbacks};
    else if (sType == L"pingback")
        aLists = {&m_comments.m_pingbacks};
    else if (sType == L"pings")
        aLists = {&m_comments.m_trackbacks, &m_comments.m_pingbacks};
    else
        aLists = {&m_comments.m_comments, &m_comments.m_trackbacks, &m_comments.m_pingbacks};
    std::wstring s = L"<h2> Comments:</h2><ol>";
    for (const std::vector<std::wstring>* pList : aLists)
        for (const std::wstring& sText : *pList)
            s += L"<li><img alt='' src='' height='32' width='32'/><p>" + sText +
                 L"</p><p><cite>Comment by <a href=''>CommentAuthor</a>January 01, 2009 @ <a href=''>1:43 pm</a></cite></p></li>";
    return s + L"</ol>";
}

} // namespace Blogstead
