#include "Plugins/Drupal/Components/DrupalSiteWizard.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/helpers/HtmlText.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalProjectCreator.h"
#include "Polyglot/Polyglot.h"
#include "Win/CharType.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"

#include <algorithm>
#include <cwchar>

namespace Drupal
{

namespace
{

using QM::Base::EscapeHtml;
using QM::Polyglot::CPolyglot;
using QM::PluginKit::CWizardPages;
using QM::PluginKit::SWizardFormRow;
using QM::PluginKit::SWizardPage;

constexpr wchar_t kNbsp[] = L"&nbsp;";

const wchar_t* const kDrupal8Modules[] = {L"Aggregator", L"Ban",      L"Block",   L"Book",       L"Breakpoint",
                                          L"CKEditor",   L"Color",    L"Comment", L"Contact",    L"Forum",
                                          L"Help",       L"History",  L"Path",    L"RDF",        L"Search",
                                          L"Shortcut",   L"Statistics", L"Syslog", L"Taxonomy", L"Toolbar",
                                          L"Tour",       L"Views"};
const wchar_t* const kDrupal7Modules[] = {
    L"aggregator", L"block",     L"blog",     L"book",      L"color",      L"comment",    L"contact",
    L"contextual", L"dashboard", L"dblog",    L"field_ui",  L"file",       L"forum",      L"help",
    L"image",      L"locale",    L"menu",     L"openid",    L"overlay",    L"path",       L"php",
    L"poll",       L"profile",   L"rdf",      L"search",    L"shortcut",   L"simpletest", L"statistics",
    L"syslog",     L"taxonomy",  L"toolbar",  L"tracker",   L"translation", L"trigger",   L"update"};

std::wstring Tr(const wchar_t* psz)
{
    return CPolyglot::LoadStr(std::wstring(psz));
}

// The text's integer value as the wizard's radios and checkboxes give it; 0 for no digits.
int IntValue(const std::wstring& s)
{
    return int(std::wcstol(s.c_str(), nullptr, 10));
}

// The number behind a control name's prefix ("module12" gives 12); -1 when the rest is not
// all digits.
int NumberAfter(const std::wstring& sName, std::wstring_view sPrefix)
{
    if (sName.size() <= sPrefix.size() || sName.compare(0, sPrefix.size(), sPrefix) != 0)
        return -1;
    long n = 0;
    for (std::size_t i = sPrefix.size(); i < sName.size(); ++i)
    {
        if (sName[i] < L'0' || sName[i] > L'9' || n > 100000000)
            return -1;
        n = n * 10 + (sName[i] - L'0');
    }
    return int(n);
}

std::wstring WithSlash(std::wstring s)
{
    if (!s.empty() && s.back() != L'/')
        s += L'/';
    return s;
}

std::vector<Win::SDirEntry> ListOrNone(const std::wstring& sFolder, const wchar_t* pszWildcard = nullptr)
{
    try
    {
        if (!Win::IsDirectory(sFolder))
            return {};
        return pszWildcard ? Win::ListDirectory(sFolder, pszWildcard) : Win::ListDirectory(sFolder);
    }
    catch (const std::exception&)
    {
        return {};
    }
}

} // namespace

// ---- The base ------------------------------------------------------------------------

CDrupalBaseProjectWizard::CDrupalBaseProjectWizard() = default;

CDrupalBaseProjectWizard::~CDrupalBaseProjectWizard()
{
    WipeText(m_sAdminPassword);
    WipeText(m_sConfirmPassword);
    WipeText(m_sDbPassword);
}

void CDrupalBaseProjectWizard::Init(QM::SDK::IApplication* pApp, CDrupalThemeFinder* pThemes,
                                    CDrupalModuleScanner* pModules)
{
    m_pApp = pApp;
    m_pThemeFinder = pThemes;
    m_pModuleScanner = pModules;
    m_pPages = std::make_unique<CWizardPages>(DataFolder() + L"Wizard/");
    m_sHeaderImage = m_pPages->PictureUrl(L"head.gif");
    m_sBackgroundImage = m_pPages->PictureUrl(L"hb.gif");
}

std::wstring CDrupalBaseProjectWizard::DataFolder() const
{
    return WithSlash(m_pApp ? m_pApp->GetProgramFolder() : std::wstring()) + L"Plugins/DrupalData/";
}

bool CDrupalBaseProjectWizard::HasDrupal6Template() const
{
    return Win::IsDirectory(DataFolder() + L"Drupal6/Src");
}

bool CDrupalBaseProjectWizard::IsValidMail(const std::wstring& sText)
{
    const std::size_t nAt = sText.find(L'@');
    return nAt != std::wstring::npos && nAt != 0 && nAt + 1 != sText.size() &&
           sText.find(L'@', nAt + 1) == std::wstring::npos;
}

void CDrupalBaseProjectWizard::ResetValues()
{
    m_sAdminLogin.clear();
    WipeText(m_sAdminPassword);
    WipeText(m_sConfirmPassword);
    m_sAdminMail.clear();
    m_sProjectUrl.clear();
    m_sTheme.clear();
    m_aSelectedModules.clear();
}

void CDrupalBaseProjectWizard::SetControlValue(const std::wstring& sName, const std::wstring& sValue)
{
    const std::pair<const wchar_t*, std::wstring CDrupalBaseProjectWizard::*> aTexts[] = {
        {L"adminlogin", &CDrupalBaseProjectWizard::m_sAdminLogin},
        {L"adminpass", &CDrupalBaseProjectWizard::m_sAdminPassword},
        {L"confirmpass", &CDrupalBaseProjectWizard::m_sConfirmPassword},
        {L"adminmail", &CDrupalBaseProjectWizard::m_sAdminMail},
        {L"projecturl", &CDrupalBaseProjectWizard::m_sProjectUrl},
        {L"dbname", &CDrupalBaseProjectWizard::m_sDbName},
        {L"dbhost", &CDrupalBaseProjectWizard::m_sDbHost},
        {L"dbusname", &CDrupalBaseProjectWizard::m_sDbUser},
        {L"dbpass", &CDrupalBaseProjectWizard::m_sDbPassword}};
    for (const auto& [pszName, pField] : aTexts)
        if (sName == pszName)
        {
            this->*pField = sValue;
            return;
        }
    if (sName == L"dbport")
    {
        m_sDbPort = sValue;
        m_nDbPort = sValue.empty() ? 0 : IntValue(sValue);
    }
    else if (sName == L"theme")
    {
        // With no theme offered the setting stays empty: the release keeps its own default.
        const int n = std::max(0, IntValue(sValue));
        m_sTheme = std::size_t(n) < m_aThemeList.size() ? Win::ToLowerCase(m_aThemeList[std::size_t(n)].sName)
                                                        : std::wstring();
    }
    else if (const int n = NumberAfter(sName, L"module"); n >= 0)
    {
        if (IntValue(sValue) != 0 && std::size_t(n) < m_aModuleList.size())
            m_aSelectedModules.push_back(Win::ToLowerCase(m_aModuleList[std::size_t(n)].sName));
    }
}

std::wstring CDrupalBaseProjectWizard::Validate(const std::wstring& sResult)
{
    ResetValues();
    for (const auto& [sName, sValue] : CWizardPages::ReadAnswers(sResult))
        SetControlValue(sName, sValue);

    std::wstring sErrors;
    const auto check = [&sErrors](bool bFailed, const wchar_t* pszMessage)
    {
        if (bFailed)
            sErrors += Tr(pszMessage) + L"\n";
    };
    check(m_sDbName.empty(), L"You must define database name");
    check(m_sDbHost.empty(), L"You must define database host");
    check(m_sDbUser.empty(), L"You must define user name");
    check(m_sAdminLogin.empty(), L"You must define administrator login");
    check(m_sAdminPassword.empty(), L"You must define administrator password");
    check(!IsValidMail(m_sAdminMail), L"Administrator e-mail is not valid");
    check(m_sConfirmPassword != m_sAdminPassword, L"Uncorrect admin password");
    if (!sErrors.empty())
        return sErrors;

    // An account anyone can sign in to is made only when the user says so.
    if (m_sDbPassword.empty() &&
        Win::MessageBox(nullptr, Tr(L"The database user has no password. Create it without one?"), std::wstring(),
                        Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
        return Tr(L"Enter the password of the database user") + L"\n";

    try
    {
        RunCreator(sResult);
    }
    catch (const CDrupalExeption& error)
    {
        return CreatorErrorText(error.GetMessage());
    }
    return {};
}

SWizardPage CDrupalBaseProjectWizard::PageFrame(const std::wstring& sName, const std::wstring& sHeader,
                                                const std::wstring& sSubHeader) const
{
    SWizardPage page;
    page.sName = sName;
    page.sHeader = Tr(sHeader.c_str());
    page.sHeaderColor = L"#FFFFFF";
    page.sSubHeaderColor = L"#CCF7FF";
    page.sSubHeader = Tr(sSubHeader.c_str());
    page.sImg = m_sHeaderImage;
    page.sBackground = m_sBackgroundImage;
    return page;
}

std::wstring CDrupalBaseProjectWizard::BuildFormPage(SWizardPage page, const std::vector<SWizardFormRow>& aRows) const
{
    std::vector<SWizardFormRow> aShown = aRows;
    for (SWizardFormRow& row : aShown)
    {
        row.sLabel = Tr(row.sLabel.c_str());
        row.sHelp = Tr(row.sHelp.c_str());
    }
    page.sContent = m_pPages->Framed(CWizardPages::FormTable(aShown));
    return CWizardPages::BuildPage(page);
}

std::wstring CDrupalBaseProjectWizard::BuildAdminPage(const std::wstring& sUrl) const
{
    SWizardPage page = PageFrame(L"Admin", L"Admin options", L"Enter information for administrator account");
    page.aControls = {{L"adminlogin", L""},
                      {L"adminmail", L""},
                      {L"adminpass", L"", L"password"},
                      {L"confirmpass", L"", L"password"},
                      {L"projecturl", sUrl}};
    const std::vector<SWizardFormRow> aRows = {
        {L"adminlogin", Tr(L"Administrator Login:"), true, Tr(L"Username for Administrator account ")},
        {L"adminpass", Tr(L"Administrator password:"), true, Tr(L"Administrator's password"), 0, L"password"},
        {L"confirmpass", Tr(L"Confirm password:"), true, Tr(L"Confirm password"), 0, L"password", L"confirmtext"},
        {L"adminmail", Tr(L"Administrator e-mail address:"), true, Tr(L"Administrator's email")},
        {L"projecturl", Tr(L"URL for project:"), false, Tr(L"Using to run install scipt")}};
    page.sContent = m_pPages->GetPageHead() + CWizardPages::FormTable(aRows) + m_pPages->GetOpenPageTail() +
                    CWizardPages::PasswordCheckScript({L"qmComparePasswords", L"adminpass", L"confirmpass",
                                                       L"confirmtext", Tr(L"Equal"), Tr(L"Not equal")}) +
                    L"</body>\n</html>\n";
    return CWizardPages::BuildPage(page);
}

std::wstring CDrupalBaseProjectWizard::LinkRow(const std::wstring& sText, const std::wstring& sPath,
                                               int nColumns) const
{
    std::wstring sSite;
    if (QM::SDK::IQMRegistryManager* pSettings = m_pApp ? m_pApp->GetRegistryManager() : nullptr)
        sSite = pSettings->ReadString(L"Drupal", L"CmsSite");
    if (sSite.empty())
        sSite = L"https://www.drupal.org";
    while (!sSite.empty() && sSite.back() == L'/')
        sSite.pop_back();
    return L"<tr><td colspan=\"" + std::to_wstring(nColumns) + L"\" align=\"center\"><a href=\"" +
           EscapeHtml(sSite + sPath) + L"\" target=\"_blank\"><font size=\"+2\" color=\"#0000ff\">" +
           EscapeHtml(Tr(sText.c_str())) + L"</font></a><hr></td></tr>\n";
}

std::wstring CDrupalBaseProjectWizard::BuildModulesPage(int nChoice)
{
    m_aModuleList.clear();
    if (nChoice == 2)
    {
        if (m_pModuleScanner)
            m_aModuleList = m_pModuleScanner->ScanSite(DataFolder() + L"Drupal6/Src");
    }
    else
        for (const wchar_t* psz : nChoice == 1 ? std::vector<const wchar_t*>(std::begin(kDrupal7Modules),
                                                                            std::end(kDrupal7Modules))
                                               : std::vector<const wchar_t*>(std::begin(kDrupal8Modules),
                                                                             std::end(kDrupal8Modules)))
            m_aModuleList.push_back({psz, {}, {}, {}});

    SWizardPage page = PageFrame(L"Modules", L"Drupal modules",
                                 nChoice == 2 ? L"Check drupal modules" : L"Check drupal modules.");
    std::wstring sTable = L"<table width=\"480\" cellpadding=\"0\" cellspacing=\"6\" border=\"0\">\n" +
                          LinkRow(L"Download modules", L"/project/project_module", 3);
    for (std::size_t n = 0; n < m_aModuleList.size(); ++n)
    {
        const std::wstring sControl = L"module" + std::to_wstring(n);
        page.aControls.push_back({sControl, L"0", L"checkbox"});
        sTable += L"<tr><td width=\"20%\"></td><td width=\"30%\" valign=\"middle\" align=\"left\">" +
                  std::wstring(kNbsp) + EscapeHtml(Win::ToUpperCase(m_aModuleList[n].sName)) + kNbsp +
                  L"</td><td width=\"50%\">&nbsp;&nbsp;&nbsp;<input type=\"checkbox\" name=\"" + sControl +
                  L"\"></td></tr>\n";
    }
    page.sContent = m_pPages->Framed(sTable + L"</table>\n");
    return CWizardPages::BuildPage(page);
}

std::wstring CDrupalBaseProjectWizard::BuildThemesPage(int nChoice)
{
    m_aThemeList.clear();
    std::vector<std::wstring> aPictures;
    if (nChoice == 2)
    {
        if (m_pThemeFinder)
            for (const SDrupalTheme& theme : m_pThemeFinder->Discover(DataFolder() + L"Drupal6/Src/"))
            {
                m_aThemeList.push_back(theme);
                aPictures.push_back(theme.sFolder + L"/screenshot.png");
            }
    }
    else
    {
        const std::wstring sFolder = DataFolder() + (nChoice == 1 ? L"Drupal7" : L"Drupal8") + L"/Src/themes";
        for (const Win::SDirEntry& entry : ListOrNone(sFolder, L"*.png"))
            if (entry.bIsFile && entry.sName.size() > 4)
            {
                m_aThemeList.push_back({entry.sName.substr(0, entry.sName.size() - 4), sFolder});
                aPictures.push_back(sFolder + L"/" + entry.sName);
            }
    }
    SWizardPage page = PageFrame(L"Themes", L"Default theme", L"Check default Drupal theme.");
    page.aControls = {{L"theme", L"0", L"radio"}};
    std::wstring sTable = L"<table width=\"480\" cellpadding=\"0\" cellspacing=\"6\" border=\"0\">\n" +
                          LinkRow(L"Download themes", L"/project/project_theme", 2);
    for (std::size_t n = 0; n < m_aThemeList.size(); ++n)
        sTable += L"<tr><td width=\"50%\" align=\"right\"><img src=\"" +
                  EscapeHtml(Win::Path::FileUrlOfPath(aPictures[n])) +
                  L"\"></td><td width=\"50%\" valign=\"middle\" align=\"left\">&nbsp;&nbsp;" +
                  EscapeHtml(Win::ToUpperCase(m_aThemeList[n].sName)) +
                  L"&nbsp;<input type=\"radio\" name=\"theme\"></td></tr>\n";
    page.sContent = m_pPages->Framed(sTable + L"</table>\n");
    return CWizardPages::BuildPage(page);
}

bool CDrupalBaseProjectWizard::RunPages(const std::wstring& sPages, std::wstring& sUrl)
{
    m_pApp->GetMainFrame()->RunHtmlWizard(sPages, this);
    const bool bDone = IsFinished();
    if (bDone)
        sUrl = m_sProjectUrl;
    // What the run typed is no longer needed once the site exists (or was not made).
    ResetValues();
    return bDone;
}

// ---- Empty site ------------------------------------------------------------------------

void CDrupalEmptySiteWizard::ResetValues()
{
    m_sDbHost.clear();
    m_sDbPort.clear();
    m_nDbPort = 0;
    m_sDbName.clear();
    m_sTablePrefix.clear();
    m_sDbUser.clear();
    WipeText(m_sDbPassword);
    m_sRootName.clear();
    WipeText(m_sRootPassword);
    m_sProfile.clear();
    m_nVersion = 8;
    m_bCreateUser = true;
    m_bUseSmarty = false;
    m_bFinished = false;
    CDrupalBaseProjectWizard::ResetValues();
}

void CDrupalEmptySiteWizard::SetControlValue(const std::wstring& sName, const std::wstring& sValue)
{
    if (sName == L"rootname")
        m_sRootName = sValue;
    else if (sName == L"rootpass")
        m_sRootPassword = sValue;
    else if (sName == L"tabprefix")
        m_sTablePrefix = sValue;
    else if (sName == L"drupalver")
    {
        const int n = IntValue(sValue);
        m_nVersion = n == 0 ? 8 : n == 1 ? 7 : 6;
    }
    else if (sName == L"smartyengine")
        m_bUseSmarty = IntValue(sValue) != 0;
    else if (sName == L"profile")
    {
        if (sValue.empty())
            return;
        const int n = IntValue(sValue);
        if (n == 0)
            m_sProfile = L"minimal";
        else if (n == 1)
            m_sProfile = L"standard";
    }
    else
        CDrupalBaseProjectWizard::SetControlValue(sName, sValue);
}

std::wstring CDrupalEmptySiteWizard::BuildVersionPage() const
{
    SWizardPage page = PageFrame(L"Version", L"Drupal vesrion", L"Select version of Drupal");
    page.aControls = {{L"drupalver", L"", L"radio"}};
    std::wstring sTable = L"<table align=\"left\" border=\"0\">\n<tr><td><font size=\"4\">" +
                          EscapeHtml(Tr(L"Drupal version:")) + L"</font></td></tr>\n";
    std::vector<std::wstring> aChoices = {EscapeHtml(Tr(L"Drupal 8.x")) + kNbsp, EscapeHtml(Tr(L"Drupal 7.x")) + kNbsp};
    // Drupal 6 is built from the template shipped beside the plug-in, so it is offered only
    // where that template is installed.
    if (HasDrupal6Template())
        aChoices.push_back(EscapeHtml(Tr(L"Drupal 6.35")));
    for (const std::wstring& sChoice : aChoices)
        sTable += L"<tr><td><label><font size=\"4\">" + sChoice +
                  L"</font><input type=\"radio\" name=\"drupalver\"></label></td></tr>\n";
    sTable += L"<tr><td>&nbsp;</td></tr>\n</table>\n";
    page.sContent = m_pPages->Framed(sTable);
    return CWizardPages::BuildPage(page);
}

std::wstring CDrupalEmptySiteWizard::BuildBasicPage(const std::wstring& sName) const
{
    SWizardPage page =
        PageFrame(L"Basic", L"Basic options", L"To set up your Drupal database, enter the following information");
    page.aControls = {{L"dbname", sName},
                      {L"dbusname", L""},
                      {L"dbpass", L"", L"password"},
                      {L"rootname", L""},
                      {L"rootpass", L"", L"password"}};
    return BuildFormPage(
        page, {{L"dbname", L"Database name:", true, L"The name of the mysql database your Drupal data will be stored in"},
               {L"dbusname", L"User name:", true, L"Used for connection with MySQL server"},
               {L"dbpass", L"User password:", false, L"Used for connection with MySQL server", 0, L"password"},
               {L"rootname", L"Root login:", false,
                L"Used to create a MySQL user (an account with a password; on Debian, MariaDB's root signs in by "
                L"socket)"},
               {L"rootpass", L"Root password:", false, L"Used to create a MySQL user", 0, L"password"}});
}

std::wstring CDrupalEmptySiteWizard::BuildAdvancedPage() const
{
    SWizardPage page = PageFrame(L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    page.aControls = {{L"dbhost", L"localhost"},
                      {L"dbport", L""},
                      {L"tabprefix", L""},
                      {L"smartyengine", L"0", L"checkbox"},
                      {L"profile", L"", L"radio"}};
    std::wstring sTable = CWizardPages::FormTable(
        {{L"dbhost", Tr(L"Database host:"), true,
          Tr(L"If your database is located on a different server, specify host name here")},
         {L"dbport", Tr(L"Database port:"), false,
          Tr(L"If database server runs on a non-standard port, specify its number")},
         {L"tabprefix", Tr(L"Table prefix:"), false,
          Tr(L"You can store multiple Drupla installations in one database if you provide a unique prefix for each "
             L"installation")}});
    const std::wstring sRows =
        L"\t<tr><td height=\"20\"></td></tr>\n\t<tr><td colspan=\"2\"><input type=\"checkbox\" name=\"smartyengine\">"
        L"<font size=\"4\">" +
        EscapeHtml(Tr(L"Use Smarty Engine")) +
        L"</font></td></tr>\n\t<tr><td height=\"20\"></td></tr>\n"
        L"\t<tr><td colspan=\"2\"><input type=\"radio\" name=\"profile\"><font size=\"4\">" +
        EscapeHtml(Tr(L"Minimal Profile")) +
        L"</font></td></tr>\n\t<tr><td colspan=\"2\"><input type=\"radio\" name=\"profile\"><font size=\"4\">" +
        EscapeHtml(Tr(L"Standard Profile")) + L"</font></td></tr>\n";
    sTable.insert(sTable.rfind(L"</table>"), sRows);
    page.sContent = m_pPages->Framed(sTable);
    return CWizardPages::BuildPage(page);
}

std::wstring CDrupalEmptySiteWizard::BuildWizard(const std::wstring& sName, const std::wstring& sUrl)
{
    return CWizardPages::BuildWizard(L"Drupal project", {BuildVersionPage(), BuildBasicPage(sName),
                                                         BuildAdvancedPage(), BuildAdminPage(sUrl),
                                                         BuildModulesPage(0), BuildThemesPage(0)});
}

bool CDrupalEmptySiteWizard::RunWizard(const std::wstring& sName, const std::wstring& sFolder, std::wstring& sUrl)
{
    BeginRun(sName, sFolder);
    return RunPages(BuildWizard(sName, sUrl), sUrl);
}

void CDrupalEmptySiteWizard::BeginRun(const std::wstring& sName, const std::wstring& sFolder)
{
    ResetValues();
    m_sProjectName = sName;
    m_sProjectFolder = sFolder;
}

void CDrupalEmptySiteWizard::Finish(const std::wstring&)
{
    // Only the mark: the pages text holds the passwords typed.
    m_bFinished = true;
}

void CDrupalEmptySiteWizard::OnControl(const std::wstring& sName, const std::wstring& sValue,
                                       QM::SDK::IHTMLWizard* pWizard)
{
    if (sName != L"drupalver")
        return;
    int n = IntValue(sValue);
    if (n < 0 || n > 2)
        n = 0;
    const std::wstring sModules = BuildModulesPage(n);
    const std::wstring sThemes = BuildThemesPage(n);
    if (pWizard)
    {
        pWizard->UpdatePage(sModules);
        pWizard->UpdatePage(sThemes);
    }
}

void CDrupalEmptySiteWizard::RunCreator(const std::wstring& sResult)
{
    if (!m_pCreator)
        throw CDrupalExeption(L"The wizard has no site creator", __LINE__, __FILE__);
    m_pCreator->CreateSite(WithSlash(m_sProjectFolder), sResult);
}

std::wstring CDrupalEmptySiteWizard::CreatorErrorText(const std::wstring& sMessage) const
{
    return Tr(L"Cannot create drupal project because error") + L":\n" + sMessage + L"\n";
}

// ---- Typical site ---------------------------------------------------------------------

void CDrupalNewSiteWizard::ResetValues()
{
    m_sDbHost.clear();
    m_sDbPort.clear();
    m_nDbPort = 0;
    m_sDbName.clear();
    m_sDbUser.clear();
    WipeText(m_sDbPassword);
    m_aSelectedPages.clear();
    m_bFinished = false;
    CDrupalBaseProjectWizard::ResetValues();
}

void CDrupalNewSiteWizard::SetControlValue(const std::wstring& sName, const std::wstring& sValue)
{
    if (const int n = NumberAfter(sName, L"predefmod"); n >= 0)
    {
        if (IntValue(sValue) != 0 && std::size_t(n) < m_aPredefinedPages.size())
            m_aSelectedPages.push_back(m_aPredefinedPages[std::size_t(n)]);
    }
    else if (sName != L"rootname" && sName != L"rootpass" && sName != L"tabprefix")
        CDrupalBaseProjectWizard::SetControlValue(sName, sValue);
}

std::wstring CDrupalNewSiteWizard::BuildBasicPage(const std::wstring& sName) const
{
    SWizardPage page = PageFrame(L"Basic", L"Basic options", L"Enter information about you database");
    page.aControls = {{L"dbname", sName},
                      {L"dbhost", L"localhost"},
                      {L"dbport", L""},
                      {L"dbusname", L""},
                      {L"dbpass", L"", L"password"}};
    return BuildFormPage(
        page,
        {{L"dbname", L"Database name:", true, L"The name of the MySQL database where your Drupal data will be stored"},
         {L"dbhost", L"Database host:", true,
          L"If your database is located on a different server, specify host name here"},
         {L"dbport", L"Database port:", false, L"If database server runs on a non-standard port, specify its number"},
         {L"dbusname", L"User name:", true, L"Used for connection with database"},
         {L"dbpass", L"User password:", false, L"Used for connection with database", 0, L"password"}});
}

std::wstring CDrupalNewSiteWizard::BuildContentPage()
{
    m_aPredefinedPages.clear();
    for (const Win::SDirEntry& entry : ListOrNone(DataFolder() + L"Drupal6/qmmods"))
        if (entry.bIsFolder)
            m_aPredefinedPages.push_back(entry.sName);
    SWizardPage page = PageFrame(L"Content", L"Content options", L"Check additional modules, you want to install");
    std::wstring sTable = L"<table align=\"left\" border=\"0\">\n<tr><td colspan=\"3\"><font size=\"4\">" +
                          EscapeHtml(Tr(L"Pages:")) + L"</font></td></tr>\n";
    for (std::size_t n = 0; n < m_aPredefinedPages.size(); ++n)
    {
        const std::wstring sControl = L"predefmod" + std::to_wstring(n);
        // The home page is part of every site: shown ticked, and not to be unticked.
        const bool bHome = Win::FoldCase(m_aPredefinedPages[n]) == L"home";
        page.aControls.push_back({sControl, bHome ? L"1" : L"0", L"checkbox"});
        sTable += L"<tr><td width=\"20%\"></td><td width=\"30%\" valign=\"middle\" align=\"left\"><font size=\"4\">"
                  L"&nbsp;" +
                  EscapeHtml(m_aPredefinedPages[n]) +
                  L"&nbsp;</font></td><td width=\"50%\">&nbsp;&nbsp;&nbsp;<input type=\"checkbox\" name=\"" +
                  sControl + L"\" id=\"Checkbox" + std::to_wstring(n) + L"\"" +
                  (bHome ? L" checked disabled" : L"") + L"></td></tr>\n";
    }
    page.sContent = m_pPages->Framed(sTable + L"</table>\n");
    return CWizardPages::BuildPage(page);
}

std::wstring CDrupalNewSiteWizard::BuildWizard(const std::wstring& sName, const std::wstring& sUrl)
{
    return CWizardPages::BuildWizard(L"Drupal project", {BuildBasicPage(sName), BuildAdminPage(sUrl),
                                                         BuildContentPage(), BuildThemesPage(2)});
}

bool CDrupalNewSiteWizard::RunWizard(const std::wstring& sName, const std::wstring& sFolder, std::wstring& sUrl)
{
    ResetValues();
    m_sProjectFolder = sFolder;
    return RunPages(BuildWizard(sName, sUrl), sUrl);
}

void CDrupalNewSiteWizard::Finish(const std::wstring&)
{
    // Only the mark: the pages text holds the passwords typed.
    m_bFinished = true;
}

void CDrupalNewSiteWizard::RunCreator(const std::wstring& sResult)
{
    if (!m_pCreator)
        throw CDrupalExeption(L"The wizard has no site creator", __LINE__, __FILE__);
    m_pCreator->CreateSite(WithSlash(m_sProjectFolder), sResult);
}

std::wstring CDrupalNewSiteWizard::CreatorErrorText(const std::wstring& sMessage) const
{
    // Not translated: the typical-site wizard's first line stands as it is.
    return L"Cannot create drupal project because error:\n" + sMessage + L"\n";
}

} // namespace Drupal
