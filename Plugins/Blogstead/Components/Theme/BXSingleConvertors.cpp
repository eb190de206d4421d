#include "Plugins/Blogstead/Components/Theme/BXSingleConvertors.h"

#include "Lib/helpers/HtmlText.h"
#include "Lib/pluginkit/SiteFileUrl.h"

#include <cwctype>

namespace Blogstead
{

namespace
{

const wchar_t* const kCurrentTitle = L"Current Post Title";

std::wstring Anchor(const std::wstring& sText)
{
    return L"<a href=\"\">" + sText + L"</a>";
}

// An echo argument written as false anywhere in its source text ("false", "FALSE", "(bool) false").
bool SaysFalse(const SBXFuncCall& call, std::size_t n)
{
    if (n >= call.m_args.size())
        return false;
    std::wstring s = call.m_args[n];
    for (wchar_t& ch : s)
        ch = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(ch)));
    return s.find(L"false") != std::wstring::npos;
}

// An echo argument that is given and not a true value.
bool NotTrue(const SBXFuncCall& call, std::size_t n)
{
    return n < call.m_args.size() && !CBXFuncConvertor::IsTrueValue(call.m_args[n]);
}

std::wstring Replaced(std::wstring s, const std::wstring& sFrom, const std::wstring& sTo)
{
    QM::Base::ReplaceAll(s, sFrom, sTo);
    return s;
}

} // namespace

std::wstring CBXArgTextConvertor::Convert(const SBXFuncCall& call) const
{
    const std::wstring sText = ArgValueOr(call, 0, m_sDefault);
    return m_bAnchor ? Anchor(sText) : sText;
}

std::wstring CBXWrappedLinkConvertor::Convert(const SBXFuncCall& call) const
{
    return ArgValueOr(call, 1, {}) + Anchor(ArgValueOr(call, 0, m_sDefault)) + ArgValueOr(call, 2, {});
}

std::wstring CBXCommentsCountConvertor::Convert(const SBXFuncCall& call) const
{
    const std::wstring sText = Replaced(ArgValueOr(call, 2, L"% Comments"), L"%", L"10");
    return m_bAnchor ? Anchor(sText) : sText;
}

std::wstring CBXPrefixedTitleConvertor::Convert(const SBXFuncCall& call) const
{
    if ((m_eDisplay == UnlessFalseText && SaysFalse(call, 1)) || (m_eDisplay == UnlessNotTrue && NotTrue(call, 1)))
        return {};
    const std::wstring sPrefix = ArgValueOr(call, 0, {});
    std::wstring s;
    for (const std::wstring& sWord : m_aWords)
        s += sPrefix + sWord;
    return s;
}

std::wstring CPostsNavLinkConvertor::Convert(const SBXFuncCall& call) const
{
    return Anchor(ArgValueOr(call, 1, L"\u00AB Previous Page")) + ArgValueOr(call, 0, L" - ") + Anchor(ArgValueOr(call, 2, L"Next Page \u00BB"));
}

std::wstring CNextPostLinkConvertor::Convert(const SBXFuncCall& call) const
{
    return Replaced(ArgValueOr(call, 0, L"%link &raquo"), L"%link", ArgValueOr(call, 1, Anchor(L"Title of the Next Post")));
}

std::wstring CPreviousPostLinkConvertor::Convert(const SBXFuncCall& call) const
{
    return Replaced(ArgValueOr(call, 0, L"&laquo; %link"), L"%link", Anchor(ArgValueOr(call, 1, L"Title of the Previous Post")));
}

std::wstring CTheTitleConvertor::Convert(const SBXFuncCall& call) const
{
    if (NotTrue(call, 2))
        return {};
    return ArgValueOr(call, 0, {}) + kCurrentTitle + ArgValueOr(call, 1, {});
}

std::wstring CTheTitleAttributeConvertor::Convert(const SBXFuncCall& call) const
{
    TArgMap map;
    if (!call.m_args.empty())
        ParseArgString(call.m_args.front(), map);
    if (const auto it = map.find(L"echo"); it != map.end() && !IsTrueValue(it->second))
        return {};
    const auto Value = [&map](const wchar_t* szKey)
    {
        const auto it = map.find(szKey);
        return it == map.end() ? std::wstring() : it->second;
    };
    return Value(L"before") + kCurrentTitle + Value(L"after");
}

std::wstring CTheTagsConvertor::Convert(const SBXFuncCall& call) const
{
    return ArgValueOr(call, 0, L"Tags: ") + Anchor(L"Tag1") + ArgValueOr(call, 1, L", ") + Anchor(L"Tag2") + ArgValueOr(call, 2, {});
}

std::wstring CTrackbackUrlConvertor::Convert(const SBXFuncCall& call) const
{
    return NotTrue(call, 0) ? std::wstring() : L"The trackback URL for the current post";
}

std::wstring CTheTimeConvertor::Formatted(const SBXFuncCall& call, const std::wstring& sDefaultFormat) const
{
    return FormatDate(ArgValueOr(call, 0, sDefaultFormat));
}

std::wstring CTheTimeConvertor::Convert(const SBXFuncCall& call) const
{
    return Formatted(call, L"G:H");
}

std::wstring CTheDateConvertor::Convert(const SBXFuncCall& call) const
{
    if (SaysFalse(call, 3))
        return {};
    return ArgValueOr(call, 1, {}) + Formatted(call, L"F j, Y") + ArgValueOr(call, 2, {});
}

std::wstring FindIncludeFile(const std::wstring& sFolder, const std::wstring& sRelative, const std::wstring& sSiteFolder)
{
    return QM::PluginKit::SiteFileUpFrom(sFolder, sSiteFolder, sRelative);
}

std::wstring CPhpIncludesConvertor::Convert(const SBXFuncCall& call) const
{
    // The parser records an include's file as the text of its last string, quotes taken off.
    if (!m_pBuilder || call.m_args.empty())
        return {};
    const std::wstring sPath = FindIncludeFile(m_pBuilder->GetThemeFolder(), call.m_args.front(), m_pBuilder->GetSiteFolder());
    std::wstring sHtml;
    if (!sPath.empty())
        m_pBuilder->RenderInclude(sHtml, sPath);
    return sHtml;
}

} // namespace Blogstead
