#include "Plugins/Blogstead/Components/Project/BXProjectWizard.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/pluginkit/ConfigDbConnector.h"
#include "Lib/pluginkit/Texts.h"
#include "Win/CodePage.h"
#include "Win/Gui/Wnd.h"

#include <exception>
#include <utility>

namespace Blogstead
{

namespace
{

using QM::PluginKit::CWizardPages;
using QM::PluginKit::SWizardFormRow;
using QM::PluginKit::SWizardPage;
using QM::PluginKit::Tr;

constexpr Win::UINT kTypeIcon = 19000;
constexpr Win::UINT kTypePicture = 19001;

std::wstring WithSlash(std::wstring s)
{
    if (!s.empty() && s.back() != L'/')
        s += L'/';
    return s;
}

} // namespace

// ---- The values -------------------------------------------------------------------------

void SBXSiteValues::Clear()
{
    for (std::wstring* p : {&sDbPassword, &sRootPassword, &sAdminPassword, &sConfirmPassword})
        QM::PluginKit::WipeString(*p);
    *this = SBXSiteValues();
}

void SBXSiteValues::Set(const std::wstring& sName, const std::wstring& sValue)
{
    static const std::pair<const wchar_t*, std::wstring SBXSiteValues::*> kTexts[] = {
        {L"dbhost", &SBXSiteValues::sDbHost},
        {L"dbname", &SBXSiteValues::sDbName},
        {L"tabprefix", &SBXSiteValues::sTablePrefix},
        {L"dbusname", &SBXSiteValues::sDbUser},
        {L"dbpass", &SBXSiteValues::sDbPassword},
        {L"rootname", &SBXSiteValues::sRootName},
        {L"rootpass", &SBXSiteValues::sRootPassword},
        {L"projecturl", &SBXSiteValues::sProjectUrl},
        {L"blogtitle", &SBXSiteValues::sBlogTitle},
        {L"adminlogin", &SBXSiteValues::sAdminLogin},
        {L"adminpass", &SBXSiteValues::sAdminPassword},
        {L"confirmpass", &SBXSiteValues::sConfirmPassword},
        {L"adminmail", &SBXSiteValues::sAdminMail}};
    if (sName == L"dbport")
    {
        sDbPort = sValue;
        nDbPort = sValue.empty() ? 0 : QM::PluginKit::ControlNumber(sValue);
    }
    else if (sName == L"public")
        // A ticked box comes back as -1, an unticked one as 0.
        bPublic = QM::PluginKit::ControlNumber(sValue) != 0;
    else
        for (const auto& [pszName, pMember] : kTexts)
            if (sName == pszName)
            {
                this->*pMember = sValue;
                return;
            }
}

// ---- The wizard -------------------------------------------------------------------------

CBXProjectWizard::~CBXProjectWizard()
{
    m_values.Clear();
    QM::PluginKit::WipeString(m_sFinished);
}

void CBXProjectWizard::Init(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    const std::wstring sProgram = WithSlash(pApp ? pApp->GetProgramFolder() : std::wstring());
    m_pPages = std::make_unique<CWizardPages>(sProgram + L"Data/Wizard/");
    const CWizardPages data(sProgram + L"Plugins/BlogsteadData/");
    m_sHeaderImage = data.PictureUrl(L"blogstead_head.gif");
    m_sBackgroundImage = data.PictureUrl(L"blogstead_b.gif");
}

SWizardPage CBXProjectWizard::Page(const char* pszName, const char* pszHeader, const char* pszSubHeader) const
{
    SWizardPage page;
    page.sName = Win::FromUtf8(pszName);
    page.sHeader = Tr(pszHeader);
    page.sHeaderColor = L"#FFFFFF";
    page.sSubHeaderColor = L"#CCF7FF";
    page.sSubHeader = Tr(pszSubHeader);
    page.sImg = m_sHeaderImage;
    page.sBackground = m_sBackgroundImage;
    return page;
}

std::vector<SWizardFormRow> CBXProjectWizard::Translated(std::vector<SWizardFormRow> aRows)
{
    for (SWizardFormRow& row : aRows)
    {
        row.sLabel = Tr(Win::ToUtf8(row.sLabel).c_str());
        row.sHelp = Tr(Win::ToUtf8(row.sHelp).c_str());
    }
    return aRows;
}

std::wstring CBXProjectWizard::BuildBasicPage(const std::wstring& sName) const
{
    SWizardPage page =
        Page("Basic", "Basic options", "To set up your Blogstead database, enter the following information");
    page.aControls = {{L"dbname", sName},
                      {L"dbusname", L""},
                      {L"dbpass", L"", L"password"},
                      {L"rootname", L""},
                      {L"rootpass", L"", L"password"}};
    const std::wstring sMysql = L"Used for connection with MySQL server";
    const std::wstring sRoot = L"Used to create a MySQL user";
    page.sContent = m_pPages->Framed(CWizardPages::FormTable(Translated(
        {{L"dbname", L"Database name:", true, L"The name of the MySQL database where your Blogstead data will be stored"},
         {L"dbusname", L"User name:", true, sMysql},
         {L"dbpass", L"User password:", false, sMysql, 0, L"password"},
         {L"rootname", L"Root login", false, sRoot},
         {L"rootpass", L"Root password", false, sRoot, 0, L"password"}})));
    return CWizardPages::BuildPage(page);
}

std::wstring CBXProjectWizard::BuildAdvancedPage(const std::wstring& sUrl) const
{
    SWizardPage page = Page("Advanced", "Advanced options", "These options are necessary only for some sites");
    page.aControls = {{L"dbhost", L"localhost"}, {L"dbport", L""}, {L"tabprefix", L"wp_"}, {L"projecturl", sUrl}};
    page.sContent = m_pPages->Framed(CWizardPages::FormTable(Translated(
        {{L"dbhost", L"Database host:", true, L"If your database is located on a different server, specify host name here"},
         {L"dbport", L"Database port:", false, L"If database server runs on a non-standard port, specify its number"},
         {L"tabprefix", L"Table prefix:", false,
          L"You can store multiple Blogstead installations in one database if you provide an unique prefix for each "
          L"installation"},
         {L"projecturl", L"URL for project:", false, L"Using to run install scipt"}})));
    return CWizardPages::BuildPage(page);
}

std::wstring CBXProjectWizard::BuildAdminPage() const
{
    SWizardPage page = Page("Admin", "Admin options", "Enter information for administrator account");
    page.aControls = {{L"blogtitle", L""},
                      {L"adminlogin", L""},
                      {L"adminmail", L""},
                      {L"adminpass", L"", L"password"},
                      {L"confirmpass", L"", L"password"},
                      {L"public", L"1", L"checkbox"}};
    const std::vector<SWizardFormRow> aRows = Translated(
        {{L"blogtitle", L"Site Title:", false, L"Title for you site"},
         {L"adminlogin", L"Administrator login:", true, L"Username for Administrator account"},
         {L"adminpass", L"Administrator's password:", true, L"Administrator's password", 0, L"password"},
         {L"confirmpass", L"Confirm password:", true, L"Confirm password", 0, L"password", L"confirmtext"},
         {L"adminmail", L"Administrator's email", false, L"Administrator's email"},
         {L"public", L"Public", false, L"Allow my site to appear in search engines like Google and Technorati", 0,
          L"checkbox"}});
    // The page's own script closes the document: the frame's tail without its end.
    page.sContent = m_pPages->GetPageHead() + CWizardPages::FormTable(aRows) + m_pPages->GetOpenPageTail() +
                    CWizardPages::PasswordCheckScript(
                        {L"confPwd", L"adminpass", L"confirmpass", L"confirmtext", Tr("Equal"), Tr("Not equal")}) +
                    L"</body>\n</html>\n";
    return CWizardPages::BuildPage(page);
}

std::wstring CBXProjectWizard::BeginRun(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    m_values.Clear();
    QM::PluginKit::WipeString(m_sFinished);
    m_sFolder = sFolder;
    m_values.sProjectUrl = sUrl;
    return CWizardPages::BuildWizard(L"Blogstead project",
                                     {BuildBasicPage(sName), BuildAdvancedPage(sUrl), BuildAdminPage()});
}

bool CBXProjectWizard::EndRun()
{
    const bool bFinished = IsFinished();
    m_values.Clear();
    QM::PluginKit::WipeString(m_sFinished);
    return bFinished;
}

bool CBXProjectWizard::Run(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    std::wstring sPages = BeginRun(sName, sFolder, sUrl);
    if (QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        pFrame->RunHtmlWizard(sPages, this);
    QM::PluginKit::WipeString(sPages);
    return EndRun();
}

std::wstring CBXProjectWizard::Validate(const std::wstring& sResult)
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
        return Tr("Cannot create Blogstead project") + L"\n";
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
    if (!sErrors.empty())
        return sErrors;

    return QM::PluginKit::RunWizardCreation(
        [this]
        {
            if (!m_pCreator)
                throw CBXProjectExeption(L"No Blogstead site creator is installed", __LINE__, __FILE__);
            m_pCreator->Run(m_sFolder, m_values);
        },
        "Cannot create Blogstead project because error", "Cannot create Blogstead project");
}

void CBXProjectWizard::Finish(const std::wstring& sResult)
{
    m_sFinished = sResult;
}

// ---- The project type ---------------------------------------------------------------------

void CBXProjectType::Init(QM::SDK::IApplication* pApp)
{
    m_picture.Name(kTypePicture, L"Blogstead");
    m_hIcon = Win::LoadIcon(kTypeIcon, L"Blogstead");
    m_wizard.Init(pApp);
}

int CBXProjectType::CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    return m_wizard.Run(sName, sFolder, sUrl) ? 1 : 0;
}

} // namespace Blogstead
