#include "Plugins/Brisk/Components/Project/BriskProjectWizard.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/helpers/HtmlText.h"
#include "Lib/pluginkit/ConfigDbConnector.h"
#include "Lib/pluginkit/Texts.h"
#include "Plugins/Brisk/Components/Project/BriskProjectCreator.h"
#include "Win/CodePage.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"

#include <exception>

namespace Brisk
{

namespace
{

using QM::Base::EscapeHtml;
using QM::PluginKit::CWizardPages;
using QM::PluginKit::SWizardFormRow;
using QM::PluginKit::SWizardPage;
using QM::PluginKit::Tr;
using QM::PluginKit::WipeString;

constexpr wchar_t kKeyLetters[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kKeyLength = 16;

std::wstring WithSlash(std::wstring s)
{
    if (!s.empty() && s.back() != L'/')
        s += L'/';
    return s;
}

// One row of the Version page: a radio button of the version group that runs the page's key
// check when clicked, and its label after it.
std::wstring VersionRow(const wchar_t* pszValue, const char* pszLabel)
{
    return L"\t<tr>\t<td><label><input type=\"radio\" name=\"briskver\" value=\"" + std::wstring(pszValue) +
           L"\" onclick=\"confKey()\"><font size=\"4\">" + EscapeHtml(L" " + Tr(pszLabel)) +
           L"</font></label></td>\t</tr>\n";
}

// The Version page's script: the key field is enabled while a Brisk 2.0 button is checked, greyed
// out otherwise. It runs when a button is clicked and once the page has loaded; the wizard checks
// the kept button only after the load, without an event, so the check also runs whenever the
// buttons' state is found changed.
constexpr wchar_t kKeyScript[] = L"<script type=\"text/javascript\">\n"
                                 L"function confKey() {\n"
                                 L"  var a = document.getElementsByName(\"briskver\");\n"
                                 L"  var key = document.getElementById(\"secret\");\n"
                                 L"  if (!key) return;\n"
                                 L"  for (var i = 0; i < a.length; i++)\n"
                                 L"    if (a[i].checked) {\n"
                                 L"      key.disabled = a[i].value != '2';\n"
                                 L"      return;\n"
                                 L"    }\n"
                                 L"  key.disabled = true;\n"
                                 L"}\n"
                                 L"document.body.onload = confKey;\n"
                                 L"(function () {\n"
                                 L"  var last = null;\n"
                                 L"  setInterval(function () {\n"
                                 L"    var a = document.getElementsByName(\"briskver\"), s = \"\";\n"
                                 L"    for (var i = 0; i < a.length; i++) s += a[i].checked ? \"1\" : \"0\";\n"
                                 L"    if (s !== last) { last = s; confKey(); }\n"
                                 L"  }, 200);\n"
                                 L"})();\n"
                                 L"</script>\n";

} // namespace

std::wstring GenerateSecretKey(const QM::PluginKit::RandomBytesSource& source)
{
    return source ? QM::PluginKit::RandomToken(kKeyLetters, kKeyLength, source)
                  : QM::PluginKit::RandomToken(kKeyLetters, kKeyLength);
}

CBriskProjectWizard::~CBriskProjectWizard()
{
    ResetValues();
    WipeString(m_sPages);
}

void CBriskProjectWizard::Init(QM::SDK::IApplication* pApp, CBriskProjectCreator* pCreator)
{
    m_pApp = pApp;
    m_pCreator = pCreator;
    const std::wstring sProgram = WithSlash(pApp ? pApp->GetProgramFolder() : std::wstring());
    m_pPages = std::make_unique<CWizardPages>(sProgram + L"Data/Wizard/");
    const CWizardPages data(sProgram + L"Plugins/BriskData/");
    m_sHeaderImage = data.PictureUrl(L"brisk_head.jpg");
    m_sBackgroundImage = data.PictureUrl(L"brisk_b.jpg");
}

void CBriskProjectWizard::ResetValues()
{
    for (std::wstring* p : {&m_sDbPassword, &m_sRootPassword, &m_sSecretKey})
        WipeString(*p);
    for (std::wstring* p : {&m_sDbHost, &m_sDbPort, &m_sDbName, &m_sDbUser, &m_sRootName, &m_sVersion})
        p->clear();
    m_nDbPort = 0;
    m_bUseDb = false;
}

std::wstring CBriskProjectWizard::GenerateSecretKey() const
{
    // Without a random source no key is proposed: Finish then asks for one rather than making a
    // site with a key someone could guess.
    try
    {
        return Brisk::GenerateSecretKey(m_source);
    }
    catch (const QM::Base::CException&)
    {
        return {};
    }
}

SWizardPage CBriskProjectWizard::Page(const char* pszName, const char* pszHeader, const char* pszSubHeader) const
{
    SWizardPage page;
    page.sName = Win::FromUtf8(pszName);
    page.sHeader = Tr(pszHeader);
    page.sHeaderColor = L"#000000";
    page.sSubHeaderColor = L"#000000";
    page.sSubHeader = Tr(pszSubHeader);
    page.sImg = m_sHeaderImage;
    page.sBackground = m_sBackgroundImage;
    return page;
}

std::wstring CBriskProjectWizard::BuildVersionPage(const std::wstring& sKey) const
{
    SWizardPage page = Page("Version", "Brisk version", "Select version of Brisk");
    page.aControls = {{L"briskver", L"", L"radio"}, {L"secret", sKey}};
    const std::wstring sTable =
        L"<table align=\"left\" border=\"0\">\n\t<tr>\t<td><font size=\"4\">" + EscapeHtml(Tr("Brisk version:")) +
        L"</font></td>\t</tr>\n" + VersionRow(L"2", "Brisk 2.0 with basic application template") +
        VersionRow(L"2", "Brisk 2.0 with advanced application template") +
        L"\t<tr>\t<td><input type=\"text\" name=\"secret\" id=\"secret\" size=\"30\"><font color=\"red\">*</font>"
        L"<font size=\"4\">" +
        EscapeHtml(L" " + Tr("Secret key is required in Brisk 2.0 by cookie validation")) + L"</font></td>\t</tr>\n" +
        VersionRow(L"1", "Brisk 1.1") + L"</table>\n";
    // The page's own script closes the document: the frame's tail without its end.
    page.sContent = m_pPages->GetPageHead() + sTable + m_pPages->GetOpenPageTail() + kKeyScript + L"</body>\n</html>\n";
    return CWizardPages::BuildPage(page);
}

std::wstring CBriskProjectWizard::BuildBasicPage(const std::wstring& sName) const
{
    SWizardPage page = Page("Basic", "Basic options", "To set up your Brisk database, enter the following information.");
    page.aControls = {{L"usedb", L"1", L"checkbox"},
                      {L"dbname", sName},
                      {L"dbusname", L""},
                      {L"dbpass", L"", L"password"},
                      {L"rootname", L""},
                      {L"rootpass", L"", L"password"}};
    page.sContent = m_pPages->Framed(
        CWizardPages::DatabaseFormTable(Tr("The name of the MySQL database where your Brisk data will be stored")));
    return CWizardPages::BuildPage(page);
}

std::wstring CBriskProjectWizard::BuildAdvancedPage() const
{
    SWizardPage page = Page("Advanced", "Advanced options", "These options are necessary only for some sites");
    page.aControls = {{L"dbhost", L"localhost"}, {L"dbport", L""}};
    page.sContent = m_pPages->Framed(CWizardPages::DatabaseHostFormTable());
    return CWizardPages::BuildPage(page);
}

void CBriskProjectWizard::ParsePages(const std::wstring& sPages)
{
    for (const auto& [sName, sValue] : CWizardPages::ReadAnswers(sPages))
        SetValue(sName, sValue);
}

void CBriskProjectWizard::SetValue(const std::wstring& sName, const std::wstring& sValue)
{
    if (sName == L"dbname")
        m_sDbName = sValue;
    else if (sName == L"dbhost")
        m_sDbHost = sValue;
    else if (sName == L"dbport")
    {
        m_sDbPort = sValue;
        m_nDbPort = sValue.empty() ? 0 : QM::PluginKit::ControlNumber(sValue);
    }
    else if (sName == L"dbusname")
        m_sDbUser = sValue;
    else if (sName == L"dbpass")
        m_sDbPassword = sValue;
    else if (sName == L"rootname")
        m_sRootName = sValue;
    else if (sName == L"rootpass")
        m_sRootPassword = sValue;
    else if (sName == L"usedb")
        m_bUseDb = QM::PluginKit::ControlNumber(sValue) != 0;
    else if (sName == L"briskver")
    {
        // The index of the checked button; -1 (none checked) or another index keeps the code.
        switch (QM::PluginKit::ControlNumber(sValue))
        {
        case 0: m_sVersion = kBrisk2Basic; break;
        case 1: m_sVersion = kBrisk2Advanced; break;
        case 2: m_sVersion = kBrisk1; break;
        default: break;
        }
    }
    else if (sName == L"secret")
        m_sSecretKey = sValue;
}

std::wstring CBriskProjectWizard::BeginRun(const std::wstring& sName, const std::wstring& sFolder,
                                           const std::wstring& sUrl)
{
    ResetValues();
    // A run reports only its own finish: a cancelled run after a finished one is a cancelled run.
    WipeString(m_sPages);
    m_bNoPasswordAgreed = false;
    m_sFolder = sFolder;
    m_sUrl = sUrl;
    std::wstring sKey = GenerateSecretKey();
    std::wstring sPages =
        CWizardPages::BuildWizard(L"Brisk project", {BuildVersionPage(sKey), BuildBasicPage(sName), BuildAdvancedPage()});
    WipeString(sKey);
    return sPages;
}

bool CBriskProjectWizard::EndRun()
{
    const bool bFinished = IsFinished();
    ResetValues();
    WipeString(m_sPages);
    return bFinished;
}

bool CBriskProjectWizard::Run(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    std::wstring sPages = BeginRun(sName, sFolder, sUrl);
    if (QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        pFrame->RunHtmlWizard(sPages, this);
    WipeString(sPages);
    return EndRun();
}

std::wstring CBriskProjectWizard::Validate(const std::wstring& sPages)
{
    ResetValues();
    try
    {
        ParsePages(sPages);
    }
    catch (const std::exception&)
    {
        ResetValues();
        return Tr("Cannot create Brisk project") + L"\n";
    }

    std::wstring sErrors;
    const auto check = [&sErrors](bool bFailed, const char* pszMessage)
    {
        if (bFailed)
            sErrors += Tr(pszMessage) + L"\n";
    };
    check((m_sVersion == kBrisk2Basic || m_sVersion == kBrisk2Advanced) && m_sSecretKey.empty(), "Secret key is empty");
    if (m_bUseDb)
    {
        check(m_sDbName.empty(), "You must define database name");
        check(m_sDbHost.empty(), "You must define database host");
        check(m_sDbUser.empty(), "You must define user name");
        // A ";" would add fields to the data source the configuration names the database by.
        check(m_sDbHost.find(L';') != std::wstring::npos || m_sDbName.find(L';') != std::wstring::npos,
              "The database host and name may not contain ';'");
    }
    if (!sErrors.empty())
        return sErrors;

    if (m_bUseDb && !m_sRootName.empty() && m_sDbPassword.empty() && !m_bNoPasswordAgreed)
    {
        if (Win::MessageBox(nullptr, Tr("The database user has no password. Create it anyway?"), L"Brisk",
                            Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
            return Tr("Enter a password for the database user") + L"\n";
        m_bNoPasswordAgreed = true;
    }

    try
    {
        Win::CWaitCursor wait;
        if (!m_pCreator)
            throw CBriskProjectExeption(L"Cannot create Brisk project", __LINE__, __FILE__);
        m_pCreator->Create(m_sFolder);
    }
    catch (const QM::PluginKit::CPluginException& error)
    {
        return Tr("Cannot create Brisk project because error") + L":\n" + error.GetMessage() + L"\n";
    }
    catch (...)
    {
        return Tr("Cannot create Brisk project") + L"\n";
    }
    return {};
}

void CBriskProjectWizard::Finish(const std::wstring& sPages)
{
    m_sPages = sPages;
}

} // namespace Brisk
