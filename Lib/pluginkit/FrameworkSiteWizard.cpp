#include "Lib/pluginkit/FrameworkSiteWizard.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/pluginkit/ConfigDbConnector.h"
#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/Texts.h"
#include "Win/Gui/MessageBox.h"

#include <cwchar>

namespace QM::PluginKit
{

void CFrameworkSiteWizard::Init(QM::SDK::IApplication* pApp, SFrameworkWizardTexts texts, FCreate fnCreate)
{
    m_pApp = pApp;
    m_texts = std::move(texts);
    m_fnCreate = std::move(fnCreate);
    const std::wstring sProgram = pApp ? pApp->GetProgramFolder() : std::wstring();
    m_pPages = std::make_unique<CWizardPages>(sProgram + L"Data/Wizard/");
    const CWizardPages data(sProgram + L"Plugins/" + m_texts.sDataFolder + L"/");
    m_sHeaderUrl = data.PictureUrl(m_texts.sHeaderImage);
    m_sBackgroundUrl = data.PictureUrl(m_texts.sBackgroundImage);
}

bool CFrameworkSiteWizard::Run(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    Reset();
    m_sFinishText.clear();
    m_sFolder = sFolder;
    m_answers.sProjectUrl = sUrl;
    m_bNoPasswordAgreed = false;
    QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (pFrame && OnOpening())
        pFrame->RunHtmlWizard(BuildWizard(sName, sUrl), this);
    const bool bFinished = !m_sFinishText.empty();
    // The answers' passwords are wanted no longer than the run.
    m_answers.ClearPasswords();
    WipeString(m_sFinishText);
    return bFinished;
}

SWizardPage CFrameworkSiteWizard::Page(const wchar_t* pszName, const wchar_t* pszHeader,
                                       const std::wstring& sSubHeader) const
{
    SWizardPage page;
    page.sName = pszName;
    page.sHeader = pszHeader;
    page.sHeaderColor = L"#FFFFFF";
    page.sSubHeaderColor = L"#CCF7FF";
    page.sSubHeader = sSubHeader;
    page.sImg = m_sHeaderUrl;
    page.sBackground = m_sBackgroundUrl;
    return page;
}

std::wstring CFrameworkSiteWizard::BuildBasicPage(const std::wstring& sName) const
{
    SWizardPage page = Page(L"Basic", L"Basic options", m_texts.sBasicSubHeader);
    page.aControls = {{L"usedb", L"1", L"checkbox"}, {L"dbname", sName}, {L"dbusname", L""},
                      {L"dbpass", L""},                {L"rootname", L""}, {L"rootpass", L""}};
    const std::wstring sUseDb =
        L"<table border=\"0\"><tr><td><input type=\"checkbox\" name=\"usedb\" id=\"usedb\" value=\"1\"> Use Database</td></tr>"
        L"</table>\n";
    const std::wstring sMysql = L"Used for connection with MySQL server";
    const std::wstring sRoot = L"Used to create a MySQL user";
    page.sContent = m_pPages->Framed(sUseDb + CWizardPages::FormTable({
                                                  {L"dbname", L"Database name:", m_texts.bDbNameMarked,
                                                   m_texts.sDbNameHelp},
                                                  {L"dbusname", L"User name:", false, sMysql},
                                                  {L"dbpass", L"User password:", false, sMysql, 0, L"password"},
                                                  {L"rootname", L"Root login", false, sRoot},
                                                  {L"rootpass", L"Root password", false, sRoot, 0, L"password"},
                                              }));
    return CWizardPages::BuildPage(page);
}

std::wstring CFrameworkSiteWizard::BuildAdvancedPage(const std::wstring& sUrl) const
{
    SWizardPage page = Page(L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    page.aControls = {{L"dbhost", m_texts.sDefaultHost}, {L"dbport", L""}, {L"tabprefix", L""}};
    std::vector<SWizardFormRow> aRows = {
        {L"dbhost", L"Database host:", false,
         L"If your database is located on a different server, specify host name here"},
        {L"dbport", L"Database port:", false, L"If database server runs on a non-standard port, specify its number"},
        {L"tabprefix", L"Table prefix:", false, m_texts.sPrefixHelp},
    };
    if (m_texts.bAskBaseUrl)
    {
        page.aControls.push_back({L"projecturl", sUrl});
        aRows.push_back({L"projecturl", L"Base URL:", false, L"Base URL"});
    }
    page.sContent = m_pPages->Framed(CWizardPages::FormTable(aRows));
    return CWizardPages::BuildPage(page);
}

std::wstring CFrameworkSiteWizard::BuildWizard(const std::wstring& sName, const std::wstring& sUrl) const
{
    std::vector<std::wstring> aPages = {BuildBasicPage(sName), BuildAdvancedPage(sUrl)};
    for (std::wstring& sPage : BuildExtraPages())
        aPages.push_back(std::move(sPage));
    return CWizardPages::BuildWizard(m_texts.sTitle, aPages);
}

std::wstring CFrameworkSiteWizard::Validate(const std::wstring& sResult)
{
    Reset();
    ReadAnswers(sResult);
    std::wstring sMissing;
    if (m_answers.bUseDb)
    {
        if (m_answers.sDbName.empty())
            sMissing += Tr("You must define database name") + L"\n";
        if (m_answers.sDbHost.empty())
            sMissing += Tr("You must define database host") + L"\n";
        if (m_answers.sDbUser.empty())
            sMissing += Tr("You must define user name") + L"\n";
    }
    sMissing += CheckExtraAnswers();
    if (!sMissing.empty())
        return sMissing;
    if (const std::wstring sAnswer = ConfirmExtraAnswers(); !sAnswer.empty())
        return sAnswer;
    if (m_answers.bUseDb)
    {
        if (m_answers.sDbPassword.empty() && !m_bNoPasswordAgreed)
        {
            if (Win::MessageBox(nullptr, Tr("The database user has no password. Continue?"), m_texts.sPluginName,
                                Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
                return Tr("Enter a password for the database user") + L"\n";
            m_bNoPasswordAgreed = true;
        }
    }
    try
    {
        if (m_fnCreate)
            m_fnCreate(m_sFolder);
    }
    catch (const CPluginException& e)
    {
        return m_texts.sCannotCreateBecause + L"\n" + e.GetMessage() + L"\n";
    }
    catch (...)
    {
        return m_texts.sCannotCreate + L"\n";
    }
    return {};
}

void CFrameworkSiteWizard::Finish(const std::wstring& sResult)
{
    m_sFinishText = sResult;
}

void CFrameworkSiteWizard::Reset()
{
    m_answers.ClearPasswords();
    m_answers = {};
}

void CFrameworkSiteWizard::ReadAnswers(const std::wstring& sResult)
{
    for (const auto& [sName, sValue] : CWizardPages::ReadAnswers(sResult))
        SetAnswer(sName, sValue);
}

void CFrameworkSiteWizard::SetAnswer(const std::wstring& sName, const std::wstring& sValue)
{
    if (sName == L"dbname")
        m_answers.sDbName = sValue;
    else if (sName == L"dbhost")
        m_answers.sDbHost = sValue;
    else if (sName == L"dbport")
        m_answers.sDbPort = sValue;
    else if (sName == L"dbusname")
        m_answers.sDbUser = sValue;
    else if (sName == L"dbpass")
        m_answers.sDbPassword = sValue;
    else if (sName == L"rootname")
        m_answers.sRootName = sValue;
    else if (sName == L"rootpass")
        m_answers.sRootPassword = sValue;
    else if (sName == L"tabprefix")
        m_answers.sTablePrefix = sValue;
    else if (sName == L"usedb")
        // A ticked box comes back as -1.
        m_answers.bUseDb = std::wcstol(sValue.c_str(), nullptr, 10) != 0;
    else if (sName == L"projecturl")
        m_answers.sProjectUrl = sValue;
    else
        for (const std::wstring& sExtra : m_texts.aExtraAnswers)
            if (sName == sExtra)
                m_answers.mExtra[sName] = sValue;
}

} // namespace QM::PluginKit
