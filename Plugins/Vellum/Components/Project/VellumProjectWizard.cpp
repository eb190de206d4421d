#include "Plugins/Vellum/Components/Project/VellumProjectWizard.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/helpers/HtmlText.h"
#include "Lib/pluginkit/ConfigDbConnector.h"
#include "Lib/pluginkit/Texts.h"
#include "Win/CodePage.h"
#include "Win/Gui/Wnd.h"

#include <cwchar>
#include <exception>
#include <utility>

namespace Vellum
{

namespace
{

using QM::Base::EscapeHtml;
using QM::PluginKit::CWizardPages;
using QM::PluginKit::SWizardFormRow;
using QM::PluginKit::SWizardPage;
using QM::PluginKit::Tr;

constexpr wchar_t kSecretLetters[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kSecretLength = 16;
constexpr Win::UINT kIconBitmap = 21001;
constexpr Win::UINT kTypePicture = 21003;

std::wstring WithSlash(std::wstring s)
{
    if (!s.empty() && s.back() != L'/')
        s += L'/';
    return s;
}

// One row of the page table that holds a check box or a radio button labelled after it.
std::wstring ChoiceRow(const wchar_t* pszType, const std::wstring& sName, bool bWithId, const char* pszLabel)
{
    return L"\t<tr>\t<td colspan=\"2\"><label><input type=\"" + std::wstring(pszType) + L"\" name=\"" + sName + L"\"" +
           (bWithId ? L" id=\"" + sName + L"\"" : std::wstring()) + L"><font size=\"4\">" + EscapeHtml(Tr(pszLabel)) +
           L"</font></label></td>\t</tr>\n";
}

} // namespace

std::wstring GenerateSiteSecret(const QM::PluginKit::RandomBytesSource& source)
{
    return source ? QM::PluginKit::RandomToken(kSecretLetters, kSecretLength, source)
                  : QM::PluginKit::RandomToken(kSecretLetters, kSecretLength);
}

// ---- The values -------------------------------------------------------------------------

void SVellumSiteValues::Clear()
{
    for (std::wstring* p : {&sDbPassword, &sRootPassword, &sAdminPassword, &sConfirmPassword, &sFtpPassword, &sSecret})
        QM::PluginKit::WipeString(*p);
    *this = SVellumSiteValues();
}

void SVellumSiteValues::Set(const std::wstring& sName, const std::wstring& sValue)
{
    static const std::pair<const wchar_t*, std::wstring SVellumSiteValues::*> kTexts[] = {
        {L"dbhost", &SVellumSiteValues::sDbHost},
        {L"dbname", &SVellumSiteValues::sDbName},
        {L"tabprefix", &SVellumSiteValues::sTablePrefix},
        {L"dbusname", &SVellumSiteValues::sDbUser},
        {L"dbpass", &SVellumSiteValues::sDbPassword},
        {L"rootname", &SVellumSiteValues::sRootName},
        {L"rootpass", &SVellumSiteValues::sRootPassword},
        {L"adminlogin", &SVellumSiteValues::sAdminLogin},
        {L"adminpass", &SVellumSiteValues::sAdminPassword},
        {L"confirmpass", &SVellumSiteValues::sConfirmPassword},
        {L"adminmail", &SVellumSiteValues::sAdminMail},
        {L"sitename", &SVellumSiteValues::sSiteName},
        {L"secret", &SVellumSiteValues::sSecret},
        {L"ftphost", &SVellumSiteValues::sFtpHost},
        {L"ftpport", &SVellumSiteValues::sFtpPort},
        {L"ftpuser", &SVellumSiteValues::sFtpUser},
        {L"ftppass", &SVellumSiteValues::sFtpPassword},
        {L"ftproot", &SVellumSiteValues::sFtpRoot},
        {L"tmppath", &SVellumSiteValues::sTmpPath},
        {L"logpath", &SVellumSiteValues::sLogPath},
        {L"mailfrom", &SVellumSiteValues::sMailFrom},
        {L"fromname", &SVellumSiteValues::sFromName}};
    if (sName == L"dbport")
    {
        sDbPort = sValue;
        nDbPort = sValue.empty() ? 0 : QM::PluginKit::ControlNumber(sValue);
    }
    else if (sName == L"ftenable")
        // A ticked box comes back as -1, an unticked one as 0.
        bFtpEnable = QM::PluginKit::ControlNumber(sValue) != 0;
    else if (sName == L"vellumver")
        // The index of the radio button checked, -1 for none: the first ("CMS 3.x") is the default.
        sVellumVersion = QM::PluginKit::ControlNumber(sValue) == 1 ? L"2.5" : L"3.x";
    else
        for (const auto& [pszName, pMember] : kTexts)
            if (sName == pszName)
            {
                this->*pMember = sValue;
                return;
            }
}

// ---- The wizard -------------------------------------------------------------------------

CVellumProjectWizard::~CVellumProjectWizard()
{
    m_values.Clear();
    QM::PluginKit::WipeString(m_sFinished);
}

void CVellumProjectWizard::Init(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    const std::wstring sProgram = WithSlash(pApp ? pApp->GetProgramFolder() : std::wstring());
    m_pPages = std::make_unique<CWizardPages>(sProgram + L"Data/Wizard/");
    const CWizardPages data(sProgram + L"Plugins/VellumData/");
    m_sHeaderImage = data.PictureUrl(L"vellum_head.gif");
    m_sBackgroundImage = data.PictureUrl(L"vellum_b.gif");
}

SWizardPage CVellumProjectWizard::Page(const char* pszName, const char* pszHeader, const char* pszSubHeader) const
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

std::wstring CVellumProjectWizard::FormPage(SWizardPage page, const std::wstring& sBefore,
                                            std::vector<SWizardFormRow> aRows) const
{
    for (SWizardFormRow& row : aRows)
    {
        row.sLabel = Tr(Win::ToUtf8(row.sLabel).c_str());
        row.sHelp = Tr(Win::ToUtf8(row.sHelp).c_str());
    }
    std::wstring sTable = CWizardPages::FormTable(aRows);
    sTable.insert(sTable.find(L'\n') + 1, sBefore);
    page.sContent = m_pPages->Framed(sTable);
    return CWizardPages::BuildPage(page);
}

std::wstring CVellumProjectWizard::BuildVersionPage() const
{
    SWizardPage page = Page("Version", "Vellum! version", "Select version of Vellum!");
    page.aControls = {{L"vellumver", L"", L"radio"}};
    page.sContent = m_pPages->Framed(L"<table align=\"left\" border=\"0\">\n\t<tr>\t<td><font size=\"4\">" +
                                     EscapeHtml(Tr("Vellum! version:")) + L"</font></td>\t</tr>\n" +
                                     ChoiceRow(L"radio", L"vellumver", false, "CMS 3.x") +
                                     ChoiceRow(L"radio", L"vellumver", false, "CMS 2.5") + L"</table>\n");
    return CWizardPages::BuildPage(page);
}

std::wstring CVellumProjectWizard::BuildBasicPage(const std::wstring& sName) const
{
    SWizardPage page = Page("Basic", "Basic options", "To set up your Vellum! database, enter the following information");
    page.aControls = {{L"dbname", sName},
                      {L"dbusname", L""},
                      {L"dbpass", L"", L"password"},
                      {L"rootname", L""},
                      {L"rootpass", L"", L"password"}};
    const std::wstring sMysql = L"Used for connection with MySQL server";
    const std::wstring sRoot = L"Used to create a MySQL user";
    return FormPage(page, {},
                    {{L"dbname", L"Database name:", true,
                      L"The name of the MySQL database where your Vellum! data will be stored"},
                     {L"dbusname", L"User name:", true, sMysql},
                     {L"dbpass", L"User password:", false, sMysql, 0, L"password"},
                     {L"rootname", L"Root login", false, sRoot},
                     {L"rootpass", L"Root password", false, sRoot, 0, L"password"}});
}

std::wstring CVellumProjectWizard::BuildAdvancedPage() const
{
    SWizardPage page = Page("Advanced", "Advanced options", "These options are necessary only for some sites");
    page.aControls = {{L"dbhost", L"localhost"}, {L"dbport", L""}, {L"tabprefix", L"jos_"}};
    return FormPage(page, {},
                    {{L"dbhost", L"Database host:", true,
                      L"If your database is located on a different server, specify host name here"},
                     {L"dbport", L"Database port:", false,
                      L"If database server runs on a non-standard port, specify its number"},
                     {L"tabprefix", L"Table prefix:", false,
                      L"You can store multiple Vellum! installations in one database if you provide an unique prefix "
                      L"for each installation"}});
}

std::wstring CVellumProjectWizard::BuildAdminPage() const
{
    SWizardPage page = Page("Admin", "Admin options", "Enter information for administrator account");
    page.aControls = {{L"adminlogin", L"Admin"},
                      {L"adminmail", L""},
                      {L"adminpass", L"", L"password"},
                      {L"confirmpass", L"", L"password"}};
    const std::vector<SWizardFormRow> aRows = {
        {L"adminlogin", Tr("Administrator login:"), true, Tr("Username for Administrator account")},
        {L"adminpass", Tr("Administrator's password:"), true, Tr("Administrator's password"), 0, L"password"},
        {L"confirmpass", Tr("Confirm password:"), false, Tr("Confirm password"), 0, L"password", L"confirmtext"},
        {L"adminmail", Tr("Administrator's email:"), false, Tr("Administrator's email")}};
    // The page's own script closes the document: the frame's tail without its end.
    page.sContent = m_pPages->GetPageHead() + CWizardPages::FormTable(aRows) + m_pPages->GetOpenPageTail() +
                    CWizardPages::PasswordCheckScript(
                        {L"confPwd", L"adminpass", L"confirmpass", L"confirmtext", Tr("Equal"), Tr("Not equal")}) +
                    L"</body>\n</html>\n";
    return CWizardPages::BuildPage(page);
}

std::wstring CVellumProjectWizard::BuildFtpPage() const
{
    SWizardPage page = Page("FTP", "FTP settings", "Enter FTP settings");
    page.aControls = {{L"ftenable", L"0", L"checkbox"},
                      {L"ftphost", L""},
                      {L"ftpport", L"21"},
                      {L"ftpuser", L""},
                      {L"ftppass", L"", L"password"},
                      {L"ftproot", L""}};
    return FormPage(page, ChoiceRow(L"checkbox", L"ftenable", true, "Enable FTP"),
                    {{L"ftphost", L"FTP host:", false, L"FTP host"},
                     {L"ftpport", L"FTP port:", false, L"FTP port"},
                     {L"ftpuser", L"FTP user:", false, L"FTP user"},
                     {L"ftppass", L"FTP password:", false, L"FTP password", 0, L"password"},
                     {L"ftproot", L"FTP root:", false, L"Path to root folder"}});
}

std::wstring CVellumProjectWizard::BuildSitePage(const std::wstring& sSecret) const
{
    SWizardPage page = Page("Site", "Site settings", "Vellum! settings");
    page.aControls = {{L"sitename", L""},      {L"secret", sSecret},  {L"tmppath", L"/tmp"},
                      {L"logpath", L"/var/logs"}, {L"mailfrom", L""}, {L"fromname", L""}};
    return FormPage(
        page, {},
        {{L"sitename", L"Site name:", false, L"Website name"},
         {L"secret", L"Secret:", false, L"Random sequence of alphanumeric characters in upper and lower case"},
         {L"tmppath", L"Tmp path:", false,
          L"Absolute path to the tmp directory within the root directory of Vellum! installation"},
         {L"logpath", L"Log path:", false, L"Absolute path to web server log directory"},
         {L"mailfrom", L"Mail from:", false, L"Website email address"},
         {L"fromname", L"From name:", false, L"Website name"}});
}

std::wstring CVellumProjectWizard::BeginRun(const std::wstring& sName, const std::wstring& sFolder,
                                            const std::wstring& sUrl)
{
    m_values.Clear();
    QM::PluginKit::WipeString(m_sFinished);
    m_sFolder = sFolder;
    m_sUrl = sUrl;
    // Without a random source no secret is proposed: Finish then asks for one rather than making
    // a site with a secret someone could guess.
    std::wstring sSecret;
    try
    {
        sSecret = GenerateSiteSecret(m_source);
    }
    catch (const QM::Base::CException&)
    {
    }
    std::wstring sPages = CWizardPages::BuildWizard(L"Vellum project", {BuildVersionPage(), BuildBasicPage(sName),
                                                                        BuildAdvancedPage(), BuildAdminPage(),
                                                                        BuildFtpPage(), BuildSitePage(sSecret)});
    QM::PluginKit::WipeString(sSecret);
    return sPages;
}

bool CVellumProjectWizard::EndRun()
{
    const bool bFinished = IsFinished();
    m_values.Clear();
    QM::PluginKit::WipeString(m_sFinished);
    return bFinished;
}

bool CVellumProjectWizard::Run(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    std::wstring sPages = BeginRun(sName, sFolder, sUrl);
    if (QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        pFrame->RunHtmlWizard(sPages, this);
    QM::PluginKit::WipeString(sPages);
    return EndRun();
}

std::wstring CVellumProjectWizard::Validate(const std::wstring& sResult)
{
    m_values.Clear();
    try
    {
        for (const auto& [sName, sValue] : CWizardPages::ReadAnswers(sResult))
            m_values.Set(sName, sValue);
    }
    catch (const std::exception&)
    {
        m_values.Clear();
        return Tr("Cannot create Vellum project") + L"\n";
    }

    std::wstring sErrors;
    const auto check = [&sErrors](bool bFailed, const char* pszMessage)
    {
        if (bFailed)
            sErrors += Tr(pszMessage) + L"\n";
    };
    check(m_values.sDbName.empty(), "You must define database name");
    check(m_values.sDbHost.empty(), "You must define database host");
    check(m_values.sDbUser.empty(), "You must define user name");
    check(m_values.sAdminLogin.empty(), "You must define Admin Login");
    check(m_values.sAdminPassword.empty(), "You must define Admin password");
    check(m_values.sAdminPassword != m_values.sConfirmPassword, "Admin passwords are not equal");
    check(m_values.sSecret.empty(), "Cannot generate the site secret");
    if (!sErrors.empty())
        return sErrors;

    return QM::PluginKit::RunWizardCreation(
        [this]
        {
            if (!m_pCreator)
                throw CVellumProjectExeption(L"No Vellum site creator is installed", __LINE__, __FILE__);
            m_pCreator->Run(m_sFolder, m_values);
        },
        "Cannot create Vellum project because error", "Cannot create Vellum project");
}

void CVellumProjectWizard::Finish(const std::wstring& sResult)
{
    m_sFinished = sResult;
}

// ---- The project type ---------------------------------------------------------------------

void CVellumProjectType::Init(QM::SDK::IApplication* pApp)
{
    m_picture.Name(kTypePicture, L"Vellum");
    // The icon is drawn on grey (192, 192, 192), the colour that stands for transparent.
    Win::CBitmap icon;
    if (m_icons.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 1) && icon.LoadBitmap(kIconBitmap, L"Vellum") &&
        m_icons.Add(&icon, Win::RGB(192, 192, 192)) >= 0)
        m_hIcon = m_icons.ExtractIcon(0);
    m_wizard.Init(pApp);
}

int CVellumProjectType::CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    return m_wizard.Run(sName, sFolder, sUrl) ? 1 : 0;
}

} // namespace Vellum
