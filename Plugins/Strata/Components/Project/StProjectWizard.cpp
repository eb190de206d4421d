#include "Plugins/Strata/Components/Project/StProjectWizard.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/helpers/HtmlText.h"
#include "Lib/pluginkit/Texts.h"
#include "Plugins/Strata/Components/Project/StrataProjectCreator.h"
#include "Win/CodePage.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"

#include <exception>

namespace Strata
{

namespace
{

using QM::Base::EscapeHtml;
using QM::PluginKit::CWizardPages;
using QM::PluginKit::SWizardPage;
using QM::PluginKit::Tr;
using QM::PluginKit::WipeString;

std::wstring WithSlash(std::wstring s)
{
    if (!s.empty() && s.back() != L'/')
        s += L'/';
    return s;
}

// A row of the Version page: the version's name, then its button of the "stver" group.
std::wstring VersionRow(const char* pszLabel)
{
    return L"\t<tr>\t<td><label><font size=\"4\">" + EscapeHtml(Tr(pszLabel)) +
           L" </font><input type=\"radio\" name=\"stver\"></label></td>\t</tr>\n";
}

} // namespace

CStProjectWizard::~CStProjectWizard()
{
    ResetValues();
    WipeString(m_sPages);
}

void CStProjectWizard::Init(QM::SDK::IApplication* pApp, CStrataProjectCreator* pCreator)
{
    m_pApp = pApp;
    m_pCreator = pCreator;
    const std::wstring sProgram = WithSlash(pApp ? pApp->GetProgramFolder() : std::wstring());
    m_pPages = std::make_unique<CWizardPages>(sProgram + L"Data/Wizard/");
    const CWizardPages data(sProgram + L"Plugins/StrataData/");
    m_sHeaderImage = data.PictureUrl(L"strata_head.jpg");
    m_sBackgroundImage = data.PictureUrl(L"strata_b.jpg");
}

void CStProjectWizard::ResetValues()
{
    for (std::wstring* p : {&m_sDbPassword, &m_sRootPassword})
        WipeString(*p);
    for (std::wstring* p : {&m_sDbHost, &m_sDbPort, &m_sDbName, &m_sDbUser, &m_sRootName})
        p->clear();
    m_nDbPort = 0;
    m_bUseDb = false;
}

SWizardPage CStProjectWizard::Page(const char* pszName, const char* pszHeader, const char* pszSubHeader) const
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

std::wstring CStProjectWizard::BuildVersionPage() const
{
    SWizardPage page = Page("Version", "Strata version", "Select version of Strata");
    page.aControls = {{L"stver", L"", L"radio"}};
    const std::wstring sTable = L"<table align=\"left\" border=\"0\">\n\t<tr>\t<td><font size=\"4\">" +
                                EscapeHtml(Tr("Strata version:")) + L"</font></td>\t</tr>\n" +
                                VersionRow("Strata 3.x") + VersionRow("Strata 2.8") + L"</table>\n";
    page.sContent = m_pPages->Framed(sTable);
    return CWizardPages::BuildPage(page);
}

std::wstring CStProjectWizard::BuildDatabasePage(const std::wstring& sName) const
{
    SWizardPage page =
        Page("Database", "Database options", "To set up your project database, enter the following information");
    // The password inputs are masked on the page; their controls stay plain text values.
    page.aControls = {{L"usedb", L"1", L"checkbox"}, {L"dbname", sName},  {L"dbusname", L""},
                      {L"dbpass", L""},              {L"rootname", L""}, {L"rootpass", L""}};
    page.sContent = m_pPages->Framed(
        CWizardPages::DatabaseFormTable(Tr("The name of the MySQL database where your proect data will be stored")));
    return CWizardPages::BuildPage(page);
}

std::wstring CStProjectWizard::BuildAdvancedPage() const
{
    SWizardPage page = Page("Advanced", "Advanced options", "These options are necessary only for some sites");
    page.aControls = {{L"dbhost", L"localhost"}, {L"dbport", L""}};
    page.sContent = m_pPages->Framed(CWizardPages::DatabaseHostFormTable());
    return CWizardPages::BuildPage(page);
}

void CStProjectWizard::ParsePages(const std::wstring& sPages)
{
    for (const auto& [sName, sValue] : CWizardPages::ReadAnswers(sPages))
        SetValue(sName, sValue);
}

void CStProjectWizard::SetValue(const std::wstring& sName, const std::wstring& sValue)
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
    else if (sName == L"stver")
        // The index of the checked button: the first is Strata 3; the second, or none, Strata 2.
        m_nVersion = QM::PluginKit::ControlNumber(sValue) == 0 ? 3 : 2;
}

std::wstring CStProjectWizard::BeginRun(const std::wstring& sName, const std::wstring& sFolder,
                                        const std::wstring& sUrl)
{
    ResetValues();
    // A run reports only its own finish: a cancelled run after a finished one is a cancelled run.
    WipeString(m_sPages);
    m_bNoPasswordAgreed = false;
    m_sFolder = sFolder;
    m_sUrl = sUrl;
    m_sName = sName;
    return CWizardPages::BuildWizard(L"Strata project",
                                     {BuildVersionPage(), BuildDatabasePage(sName), BuildAdvancedPage()});
}

bool CStProjectWizard::EndRun()
{
    const bool bFinished = IsFinished();
    ResetValues();
    WipeString(m_sPages);
    return bFinished;
}

bool CStProjectWizard::Run(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    const std::wstring sPages = BeginRun(sName, sFolder, sUrl);
    if (QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        pFrame->RunHtmlWizard(sPages, this);
    return EndRun();
}

std::wstring CStProjectWizard::Validate(const std::wstring& sPages)
{
    ResetValues();
    try
    {
        ParsePages(sPages);
    }
    catch (const std::exception&)
    {
        ResetValues();
        return Tr("Cannot create Strata project") + L"\n";
    }

    if (m_bUseDb)
    {
        std::wstring sErrors;
        const auto check = [&sErrors](bool bFailed, const char* pszMessage)
        {
            if (bFailed)
                sErrors += Tr(pszMessage) + L"\n";
        };
        check(m_sDbName.empty(), "You must define database name");
        check(m_sDbHost.empty(), "You must define database host");
        check(m_sDbUser.empty(), "You must define user name");
        if (!sErrors.empty())
            return sErrors;
    }

    if (m_bUseDb && !m_sRootName.empty() && m_sDbPassword.empty() && !m_bNoPasswordAgreed)
    {
        if (Win::MessageBox(nullptr, Tr("The database user has no password. Create it anyway?"), L"Strata",
                            Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
            return Tr("Enter a password for the database user") + L"\n";
        m_bNoPasswordAgreed = true;
    }

    try
    {
        Win::CWaitCursor wait;
        if (!m_pCreator)
            throw CStProjectExeption(L"Cannot create Strata project", __LINE__, __FILE__);
        m_pCreator->Create(m_sFolder);
    }
    catch (const QM::PluginKit::CPluginException& error)
    {
        return Tr("Cannot create Strata project because error") + L":\n" + error.GetMessage() + L"\n";
    }
    catch (...)
    {
        return Tr("Cannot create Strata project") + L"\n";
    }
    return {};
}

void CStProjectWizard::Finish(const std::wstring& sPages)
{
    m_sPages = sPages;
}

} // namespace Strata
