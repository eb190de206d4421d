#include "Plugins/Vellum/Components/Theme/VellumPreviewConvertors.h"

#include "Lib/helpers/HtmlText.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePreviewBuilder.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <algorithm>
#include <cwctype>

namespace Vellum
{

namespace
{

std::wstring JoinedChain(const std::vector<std::wstring>& aNames)
{
    std::wstring sChain;
    for (std::size_t n = 0; n < aNames.size(); ++n)
        sChain += (n ? L":" : L"") + aNames[n];
    return sChain;
}

std::wstring Lowered(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t ch) { return static_cast<wchar_t>(std::towlower(ch)); });
    return s;
}

bool Holds(const std::wstring& s, const wchar_t* szPart)
{
    return s.find(szPart) != std::wstring::npos;
}

// The first argument without any quote; empty when there is none.
std::wstring FirstUnquoted(const std::vector<std::wstring>& aArgs)
{
    if (aArgs.empty())
        return {};
    std::wstring s = aArgs.front();
    s.erase(std::remove_if(s.begin(), s.end(), [](wchar_t ch) { return ch == L'"' || ch == L'\''; }), s.end());
    return s;
}

// A path of the site named by pieces of template text: "." and ".." resolved lexically.
std::wstring Composed(const std::wstring& sPath)
{
    return Win::Path::Normalize(sPath);
}

// A file the preview may render: a regular file that opens for reading, so that a folder or an
// unreadable file named like a candidate lets the next candidate be tried.
bool IsRenderable(const std::wstring& sPath)
{
    if (!Win::IsFile(sPath))
        return false;
    try
    {
        Win::CFile file(sPath, Win::CFile::EMode::Read);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// The text after the prefix split at its separators: the first two pieces.
void ComponentAndView(const std::wstring& sRest, std::wstring& sComponent, std::wstring& sView)
{
    const std::size_t nFirst = sRest.find(L'/');
    sComponent = sRest.substr(0, nFirst);
    if (nFirst == std::wstring::npos)
        return;
    const std::size_t nSecond = sRest.find(L'/', nFirst + 1);
    sView = sRest.substr(nFirst + 1, nSecond == std::wstring::npos ? std::wstring::npos : nSecond - nFirst - 1);
}

std::wstring IconLink(const std::wstring& sImages, const wchar_t* szTitle, const wchar_t* szImage)
{
    return std::wstring(L"<a href=\"\" title=\"") + szTitle + L"\"><img src=\"" + sImages + szImage + L"\" alt=\"" +
           szTitle + L"\"/></a>";
}

} // namespace

std::wstring CVellumEchoMemberConvertor::Convert(const std::vector<std::wstring>& aMembers)
{
    if (aMembers.empty())
        return {};
    const std::wstring sChain = JoinedChain(aMembers);
    if (sChain == L"this:baseurl")
        return m_pBuilder->GetBaseUrl();
    if (sChain == L"this:template")
        return m_pBuilder->GetTemplateName();
    struct SSample
    {
        const wchar_t* szChain;
        const wchar_t* szText;
    };
    static const SSample kSamples[] = {
        {L"this:item:title", L"ITEM TITLE"},
        {L"this:item:text", L"ITEM TEXT"},
        {L"this:item:readmore_link", L"ITEM READMORE LINK"},
        {L"this:item:event:afterDisplayTitle", L"EVENT AfterDispalyTitle"},
        {L"this:item:section", L"ITEM SECTION"},
        {L"this:item:category", L"ITEM CATEGORY"},
        {L"this:item:urls", L"ITEM URLS"},
        {L"this:item:toc", L"ITEM TOC"},
        {L"this:item:event:afterDisplayContent", L"EVENT AfterDispalyContent"},
        {L"link:title", L"LINK TITLE"},
    };
    for (const SSample& sample : kSamples)
        if (sChain == sample.szChain)
            return sample.szText;
    const std::wstring sLast = Lowered(aMembers.back());
    if (Holds(sLast, L"baseurl"))
        return m_pBuilder->GetBaseUrl();
    if (Holds(sLast, L"templateurl"))
        return m_pBuilder->GetTemplateUrl();
    return {};
}

std::wstring CVellumEchoMethodConvertor::Convert(const std::vector<std::wstring>& aPath,
                                                 const std::vector<std::wstring>& aArgs)
{
    if (aPath.empty())
        return {};
    const std::wstring sChain = JoinedChain(aPath);
    const bool bListed = sChain == L"this:loadTemplate" || sChain == L"this:params:get" || sChain == L"JHTML:_";
    if (bListed && aArgs.empty())
        return {};
    if (sChain == L"this:loadTemplate")
        return RenderLoadTemplate(FirstUnquoted(aArgs));
    if (sChain == L"this:params:get")
        return FirstUnquoted(aArgs) == L"page_title" ? L"PAGE TITLE" : L"";
    if (sChain == L"this:pagination:getPagesCounter")
        return L"$this-&gt;pagination-&gt;getPagesCounter()";
    if (sChain == L"this:pagination:getPagesLinks")
        return L"$this-&gt;pagination-&gt;getPagesLinks()";
    if (sChain == L"mainframe:getTemplate")
    {
        std::wstring sFolder = m_pBuilder->GetTemplateFolder();
        if (!sFolder.empty() && Win::Path::IsSeparator(sFolder.back()))
            sFolder.pop_back();
        const std::size_t nLast = sFolder.find_last_of(L"/\\");
        return nLast == std::wstring::npos ? std::wstring() : sFolder.substr(nLast + 1);
    }
    if (sChain == L"JHTML:_")
        return RenderJHtml(FirstUnquoted(aArgs));
    const std::wstring sLast = Lowered(aPath.back());
    if (Holds(sLast, L"baseurl"))
        return m_pBuilder->GetBaseUrl() + L"/";
    if (Holds(sLast, L"templateurl"))
        return m_pBuilder->GetTemplateUrl() + L"/";
    return {};
}

std::wstring CVellumEchoMethodConvertor::RenderJHtml(const std::wstring& sName) const
{
    if (sName == L"date")
        return L"01&nbsp;January&nbsp;2000&nbsp;01:00";
    struct SIcon
    {
        const wchar_t* szName;
        const wchar_t* szTitle;
        const wchar_t* szImage;
    };
    static const SIcon kIcons[] = {
        {L"icon.pdf", L"PDF", L"pdf_button.png"},
        {L"icon.print_popup", L"Print", L"printButton.png"},
        {L"icon.email", L"E-mail", L"emailButton.png"},
        {L"icon.edit", L"Edit", L"edit.png"},
    };
    for (const SIcon& icon : kIcons)
        if (sName == icon.szName)
        {
            // The site's own images folder, two levels up from the template's.
            const std::wstring sFolder = m_pBuilder->GetTemplateFolder();
            const std::wstring sImages = sFolder.empty()
                                             ? std::wstring(L"file:///images/M_images/")
                                             : Win::Path::FileUrlOfPath(Composed(sFolder + L"/../../images/M_images")) + L"/";
            return IconLink(sImages, icon.szTitle, icon.szImage);
        }
    return L"JHTML::" + QM::Base::EscapeHtml(sName);
}

std::wstring CVellumEchoMethodConvertor::RenderLoadTemplate(const std::wstring& sName) const
{
    const std::wstring sCurrent = m_pBuilder->GetCurrentFile();
    const std::size_t nPhp = sCurrent.rfind(L".php");
    if (nPhp == std::wstring::npos)
        return {};
    const std::wstring sBase = sCurrent.substr(0, nPhp);
    const std::wstring sSuffix = L"_" + sName + L".php";
    const std::wstring sFolder = m_pBuilder->GetTemplateFolder();
    std::wstring sComponent, sView;
    const std::wstring sOverrides = sFolder + L"/html/";
    if (!sFolder.empty() && sBase.compare(0, sOverrides.size(), sOverrides) == 0)
        ComponentAndView(sBase.substr(sOverrides.size()), sComponent, sView);
    else if (const std::size_t nComponents = sBase.find(L"/components/"); nComponents != std::wstring::npos)
    {
        std::wstring sRest = sBase.substr(nComponents + 12);
        if (const std::size_t nViews = sRest.find(L"views/"); nViews != std::wstring::npos)
        {
            sRest.erase(nViews, 6);
            ComponentAndView(sRest, sComponent, sView);
        }
    }
    std::wstring sOut;
    if (!sComponent.empty() && !sView.empty())
    {
        const std::wstring sFile = Win::Path::FileName(sBase);
        const std::wstring aCandidates[] = {
            Composed(sFolder + L"/html/" + sComponent + L"/" + sView + L"/" + sFile + sSuffix),
            Composed(m_pBuilder->GetProjectFolder() + L"/components/" + sComponent + L"/views/" + sView + L"/tmpl/" +
                     sFile + sSuffix),
        };
        for (const std::wstring& sCandidate : aCandidates)
            if (IsRenderable(sCandidate))
            {
                m_pBuilder->RenderFile(sOut, sCandidate);
                return sOut;
            }
    }
    const std::wstring sBeside = Composed(sBase + sSuffix);
    if (IsRenderable(sBeside))
        m_pBuilder->RenderFile(sOut, sBeside);
    return sOut;
}

std::wstring JDocStatementAsText(const SJDocStatement& statement)
{
    std::wstring sText = L"<jdoc:include";
    for (const auto& [sKey, attribute] : statement.m_attributes)
        sText += L" " + attribute.m_name + L"=\"" + attribute.m_value + L"\"";
    sText += L">";
    return QM::Base::EscapeHtml(sText);
}

std::wstring CVellumJDocConvertor::Convert(const SJDocStatement& statement)
{
    const auto itType = statement.m_attributes.find(L"type");
    const std::wstring sType = itType == statement.m_attributes.end() ? std::wstring() : itType->second.m_value;
    if (sType == L"modules")
    {
        const auto itName = statement.m_attributes.find(L"name");
        if (itName != statement.m_attributes.end())
            return L"<div><h3>Module at Pos " + QM::Base::EscapeHtml(itName->second.m_value) +
                   L"</h3> Module Content</div>";
    }
    else if (sType == L"component")
        return RenderComponent();
    else if (sType == L"head")
        return L" ";
    return JDocStatementAsText(statement);
}

std::wstring CVellumJDocConvertor::RenderComponent() const
{
    const std::wstring sFolder = m_pBuilder->GetTemplateFolder();
    const std::wstring sLayout = m_pBuilder->GetLayout();
    if (!sFolder.empty() && !sLayout.empty())
    {
        const std::wstring aCandidates[] = {
            Composed(sFolder + L"/html/com_content/" + sLayout + L"/default.php"),
            Composed(sFolder + L"/../../components/com_content/views/" + sLayout + L"/tmpl/default.php"),
        };
        for (const std::wstring& sCandidate : aCandidates)
            if (IsRenderable(sCandidate))
            {
                std::wstring sOut;
                m_pBuilder->RenderFile(sOut, sCandidate);
                return sOut;
            }
    }
    return L"<h1 class=\"componentheading\">JDoc Component</h1><div class=\"blog\"></div>";
}

} // namespace Vellum
