#include "Lib/pluginkit/WizardPages.h"

#include "Lib/helpers/HtmlText.h"
#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/Texts.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"

#include <cerrno>
#include <climits>
#include <cwchar>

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
    m_sOpenTail = L"</td></tr>\n<tr><td><img src=\"" + EscapeHtml(PictureUrl(L"menu_bottom2.gif")) +
                  L"\" width=\"480\" height=\"17\"></td></tr>\n</table>\n</center>\n";
    m_sTail = m_sOpenTail + L"</body>\n</html>\n";
}

int ControlNumber(const std::wstring& sValue)
{
    errno = 0;
    const long n = std::wcstol(sValue.c_str(), nullptr, 10);
    if (errno == ERANGE || n < INT_MIN || n > INT_MAX)
        return 0;
    return int(n);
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

std::wstring RunWizardCreation(const std::function<void()>& fnCreate, const char* pszBecause, const char* pszFailed)
{
    try
    {
        Win::CWaitCursor wait;
        fnCreate();
    }
    catch (const CPluginException& error)
    {
        return Tr(pszBecause) + L":\n" + error.GetMessage() + L"\n";
    }
    catch (...)
    {
        return Tr(pszFailed) + L"\n";
    }
    return {};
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
        s += L"></td>\t<td><font size=\"4\"><br>";
        if (row.sHelpId.empty())
            s += EscapeHtml(row.sHelp);
        else
            s += L"<p id=\"" + EscapeHtml(row.sHelpId) + L"\">" + EscapeHtml(row.sHelp) + L"</p>";
        s += L"</font></td>\t</tr>\n";
    }
    return s + L"</table>\n";
}

std::wstring CWizardPages::DatabaseFormTable(const std::wstring& sNameHelp)
{
    const std::wstring sMysql = Tr("Used for connection with MySQL server");
    const std::wstring sRoot = Tr("Used to create a MySQL user");
    std::wstring sTable = FormTable({{L"dbname", Tr("Database name:"), true, sNameHelp},
                                     {L"dbusname", Tr("User name:"), true, sMysql},
                                     {L"dbpass", Tr("User password:"), false, sMysql, 0, L"password"},
                                     {L"rootname", Tr("Root login:"), false, sRoot},
                                     {L"rootpass", Tr("Root password:"), false, sRoot, 0, L"password"}});
    sTable.insert(sTable.find(L'\n') + 1, L"\t<tr>\t<td colspan=\"2\"><label><input type=\"checkbox\" name=\"usedb\" "
                                          L"id=\"usedb\"><font size=\"4\">" +
                                              EscapeHtml(Tr("Use Database")) + L"</font></label></td>\t</tr>\n");
    return sTable;
}

std::wstring CWizardPages::DatabaseHostFormTable()
{
    return FormTable({{L"dbhost", Tr("Database host:"), true,
                       Tr("If your database is located on a different server, specify host name here")},
                      {L"dbport", Tr("Database port:"), false,
                       Tr("If database server runs on a non-standard port, specify its number")}});
}

std::wstring CWizardPages::PasswordCheckScript(const SPasswordCheck& check)
{
    // A JavaScript string of the text that no markup of the page can end or change.
    const auto js = [](const std::wstring& sText)
    {
        std::wstring r = L"\"";
        for (const wchar_t c : sText)
            if (c == L'\\' || c == L'"' || c == L'\'' || c == L'<' || c == L'>' || c == L'&' || c < 0x20 ||
                c == 0x2028 || c == 0x2029)
            {
                wchar_t buf[8];
                std::swprintf(buf, 8, L"\\u%04x", unsigned(c));
                r += buf;
            }
            else
                r += c;
        return r + L"\"";
    };
    const std::wstring sFirst = js(check.sFirstId), sSecond = js(check.sSecondId), sAnswer = js(check.sAnswerId);
    const std::wstring sFind = L"  var a = document.getElementById(" + sFirst + L"), b = document.getElementById(" +
                               sSecond + L");\n";
    return L"<script type=\"text/javascript\">\n"
           L"function " +
           check.sFunction + L"() {\n" + sFind + L"  var t = document.getElementById(" + sAnswer +
           L");\n"
           L"  if (!a || !b || !t) return;\n"
           L"  var f = document.createElement(\"font\");\n"
           L"  f.setAttribute(\"color\", a.value == b.value ? \"green\" : \"red\");\n"
           L"  f.textContent = a.value == b.value ? " +
           js(check.sEqual) + L" : " + js(check.sNotEqual) +
           L";\n"
           L"  t.textContent = \"\";\n"
           L"  t.appendChild(f);\n"
           L"}\n"
           L"document.getElementById(" +
           sFirst + L").addEventListener(\"keyup\", " + check.sFunction +
           L");\n"
           L"document.getElementById(" +
           sSecond + L").addEventListener(\"keyup\", " + check.sFunction +
           L");\n"
           L"window.addEventListener(\"load\", function() {\n" +
           sFind + L"  if ((a && a.value != \"\") || (b && b.value != \"\")) " + check.sFunction +
           L"();\n"
           L"});\n"
           L"</script>\n";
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
