#include "Lib/pluginkit/WizardPages.h"

#include "Lib/helpers/HtmlText.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Win/Path.h"

namespace QM::PluginKit
{

namespace
{

using QM::Base::EscapeHtml;

std::wstring Attribute(const wchar_t* pszName, const std::wstring& sValue)
{
    std::wstring s = pszName;
    s += L"=\"";
    QM::XML::AppendEscapedXmlAttribute(s, sValue);
    return s + L"\"";
}

} // namespace

CWizardPages::CWizardPages(std::wstring sWizardFolder) : m_sFolder(std::move(sWizardFolder))
{
    if (!m_sFolder.empty() && m_sFolder.back() != L'/')
        m_sFolder += L'/';
    m_sHead = L"<html>\n<body bgcolor=\"#FFFFFF\">\n<basefont size=\"5\">\n<center>\n"
              L"<table width=\"480\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\">\n"
              L"<tr><td><img src=\"" +
              EscapeHtml(PictureUrl(L"menu_top2.gif")) +
              L"\" width=\"480\" height=\"9\"></td></tr>\n"
              L"<tr><td width=\"480\" align=\"center\" valign=\"middle\" background=\"" +
              EscapeHtml(PictureUrl(L"menu_bg_.gif")) + L"\">\n";
    m_sTail = L"</td></tr>\n<tr><td><img src=\"" + EscapeHtml(PictureUrl(L"menu_bottom2.gif")) +
              L"\" width=\"480\" height=\"17\"></td></tr>\n</table>\n</center>\n</body>\n</html>\n";
}

bool IsAsciiPhpIdentifier(const std::wstring& sName)
{
    if (sName.empty() || (sName[0] >= L'0' && sName[0] <= L'9'))
        return false;
    for (const wchar_t c : sName)
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_'))
            return false;
    return true;
}

std::wstring CWizardPages::PictureUrl(const std::wstring& sFile) const
{
    return Win::Path::FileUrlOfPath(m_sFolder + sFile);
}

std::wstring CWizardPages::FormTable(const std::vector<SWizardFormRow>& aRows)
{
    std::wstring s = L"<table align=\"left\" border=\"0\">\n";
    for (const SWizardFormRow& row : aRows)
    {
        s += L"\t<tr>\t<td><font size=\"4\">";
        if (row.bRequired)
            s += L"<font color=\"red\">*</font>";
        s += EscapeHtml(row.sLabel) + L"</font><br><input type=\"" + EscapeHtml(row.sInputType) + L"\" name=\"" +
             EscapeHtml(row.sControl) + L"\" id=\"" + EscapeHtml(row.sControl) + L"\"";
        if (row.nSize > 0)
            s += L" size=\"" + std::to_wstring(row.nSize) + L"\"";
        s += L"></td>\t<td><font size=\"4\"><br>" + EscapeHtml(row.sHelp) + L"</font></td>\t</tr>\n";
    }
    return s + L"</table>\n";
}

std::wstring CWizardPages::BuildPage(const SWizardPage& page)
{
    std::wstring s = L"<page " + Attribute(L"name", page.sName) + L" " + Attribute(L"header", page.sHeader) + L" " +
                     Attribute(L"headercolor", page.sHeaderColor) + L"  " +
                     Attribute(L"subheadercolor", page.sSubHeaderColor) + L" " +
                     Attribute(L"subheader", page.sSubHeader) + L" " + Attribute(L"img", page.sImg) + L" " +
                     Attribute(L"background", page.sBackground) + L">\n";
    for (const SWizardControl& control : page.aControls)
        s += L"<control " + Attribute(L"name", control.sName) + L" " + Attribute(L"type", control.sType) + L" " +
             Attribute(L"value", control.sValue) + L"/>\n";
    return s + L"<content>" + QM::XML::WrapInCData(page.sContent) + L"</content></page>\n";
}

std::wstring CWizardPages::BuildWizard(const std::wstring& sTitle, const std::vector<std::wstring>& aPages)
{
    std::wstring s = L"<root " + Attribute(L"name", sTitle) + L">\n";
    for (const std::wstring& sPage : aPages)
        s += sPage;
    return s + L"</root>\n";
}

std::vector<std::pair<std::wstring, std::wstring>> CWizardPages::ReadAnswers(const std::wstring& sResult)
{
    QM::XML::CXmlParser doc;
    doc.Load(sResult, false);
    std::vector<std::vector<std::wstring>> aRows;
    doc.GetNodeFields(aRows, L"/root/page/control", {L"@name", L"@value"});
    std::vector<std::pair<std::wstring, std::wstring>> aAnswers;
    aAnswers.reserve(aRows.size());
    for (auto& aRow : aRows)
        aAnswers.emplace_back(std::move(aRow[0]), std::move(aRow[1]));
    return aAnswers;
}

} // namespace QM::PluginKit
