// The seven project settings of CProjectory, their page "Project Manager" in the properties
// bar, the library paths, and the upload of a saved project document.

#include "Interface/Base/Exception.h"
#include "Interface/Explorer/IExplorer.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Polyglot/Polyglot.h"
#include "Projectory/Components/ProjectTransfer.h"
#include "Projectory/Components/Projectory.h"
#include "Win/CharType.h"
#include "Win/Path.h"

#include <algorithm>

namespace QM::Projectory
{

namespace
{

enum class ESettingKind
{
    Text,
    Integer
};

struct SSettingInfo
{
    const wchar_t* pszKey;
    const wchar_t* pszCaption;
    ESettingKind eKind;
};

// In the order they are created and shown.
const SSettingInfo kSettings[] = {
    {L"PM_Path", L"Path", ESettingKind::Text},
    {L"PM_URL", L"URL for debug", ESettingKind::Text},
    {L"PM_HOME_URL", L"Project home URL", ESettingKind::Text},
    {L"PM_LIBS", L"Libraries", ESettingKind::Text},
    {L"PM_FTP_CONNECTION", L"FTP Connection", ESettingKind::Text},
    {L"PM_FTP_DIR", L"FTP Directory", ESettingKind::Text},
    {L"PM_FTP_UPLOAD_ON_SAVE", L"Upload files on save", ESettingKind::Integer},
};

const wchar_t* const kGroup = L"General";

std::wstring Trim(const std::wstring& sText)
{
    return CProjectory::TrimText(sText);
}

// The local web server's root address: the debugger's "Virtual host URL:" when it is declared.
std::wstring InitialUrl(QM::SDK::IASManager* pPrefs)
{
    const std::wstring sUrl = CProjectory::TextOf(pPrefs->GetVariable(L"stepper_url"));
    return sUrl.empty() ? std::wstring(L"http://localhost/") : sUrl;
}

} // namespace

std::wstring CProjectory::TrimText(const std::wstring& sText)
{
    const std::size_t nFirst = sText.find_first_not_of(L" \t\r\n\f\v");
    if (nFirst == std::wstring::npos)
        return {};
    const std::size_t nLast = sText.find_last_not_of(L" \t\r\n\f\v");
    return sText.substr(nFirst, nLast - nFirst + 1);
}

std::wstring CProjectory::Translate(const char* pszText)
{
    return QM::Polyglot::CPolyglot::LoadStr(std::string(pszText));
}

std::wstring CProjectory::TextOf(QM::SDK::IPreferenceVariable* pVariable)
{
    return pVariable && pVariable->GetType() == QM::SDK::QM_PV_STRING ? pVariable->GetString() : std::wstring();
}

QM::SDK::IPreferenceVariable* CProjectory::GetSetting(const std::wstring& sKey) const
{
    const auto it = m_settings.find(sKey);
    return it == m_settings.end() ? nullptr : it->second;
}

void CProjectory::CreateProjectSettings()
{
    QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!pPrefs)
        return;
    const std::wstring sUrl = InitialUrl(pPrefs);
    for (const SSettingInfo& info : kSettings)
    {
        QM::SDK::IPreferenceVariable* pVariable = pPrefs->RegisterVariable(info.pszKey);
        // The project file keeps them, not the settings store.
        pVariable->SetRuntimeOnly(true);
        const std::wstring sKey = info.pszKey;
        if (info.eKind == ESettingKind::Integer)
        {
            pVariable->SetInt(0, true);
            pVariable->SetInt(0);
        }
        else
        {
            // A setting the project file does not hold reads back empty, whatever it started as.
            pVariable->SetString(L"", true);
            pVariable->SetString(sKey == L"PM_URL" || sKey == L"PM_HOME_URL" ? sUrl : std::wstring());
        }
        if (QM::SDK::IPropInfo* pInfo = pVariable->GetPropInfo())
        {
            pInfo->SetName(info.pszCaption);
            pInfo->SetDescription(info.pszCaption);
            if (sKey == L"PM_Path")
                pInfo->SetReadOnly();
            else if (sKey == L"PM_LIBS")
                pInfo->SetBrowse(1);
            else if (sKey == L"PM_FTP_CONNECTION")
                pInfo->SetItems({std::wstring()}, 0);
            else if (sKey == L"PM_FTP_UPLOAD_ON_SAVE")
                pInfo->SetCheckBox();
        }
        m_settings[sKey] = pVariable;
    }
    if (QM::SDK::IPreferenceVariable* pLibs = GetSetting(L"PM_LIBS"))
        m_libsChanged = pLibs->m_sigChanged.connect([this](QM::SDK::IPreferenceVariable*) { sigLibrariesChanged(); });
    CreatePropertyPage();
}

void CProjectory::CreatePropertyPage()
{
    if (m_pPropertyPage || !m_pApp)
        return;
    QM::SDK::IPropertyBar* pBar = nullptr;
    try
    {
        pBar = m_pApp->GetPropertyBar();
    }
    catch (const QM::Base::CException&)
    {
        pBar = nullptr;
    }
    if (!pBar)
    {
        // The properties bar comes with the main frame's window.
        if (QM::SDK::IMainFrame* pFrame = FrameOf(m_pApp))
            if (!m_frameLoaded.connected())
                m_frameLoaded =
                    pFrame->sigMainFrameLoaded.connect([this](QM::SDK::IMainFrame*) { CreatePropertyPage(); });
        return;
    }
    m_pPropertyPage = pBar->CreatePage(L"Project Manager");
    if (!m_pPropertyPage)
        return;
    for (const SSettingInfo& info : kSettings)
        if (QM::SDK::IPreferenceVariable* pVariable = GetSetting(info.pszKey))
            m_pPropertyPage->AddVariable(pVariable, kGroup);
}

void CProjectory::DeclareProjectPage()
{
    QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!pPrefs)
        return;
    QM::SDK::IPreferenceTab* pTab = pPrefs->AddPreferenceTab(L"IDE/Project");
    m_pScrollToActive = pPrefs->AddCheckBoxVariable(L"project_scrolltoactive", pTab, 1,
                                                    L"Scroll project view to active file", Win::RECT{10, 120, 400, 150});
}

std::vector<std::wstring> CProjectory::ConnectionChoices(QM::SDK::IApplication* pApp)
{
    std::vector<std::wstring> aChoices{std::wstring()};
    try
    {
        if (QM::Explorer::IExplorer* pExplorer = QM::Explorer::FindExplorer(pApp))
        {
            std::vector<std::wstring> aNames;
            pExplorer->GetConnectionNames(aNames);
            for (const std::wstring& sName : aNames)
                if (sName != kCreateNewConnection)
                    aChoices.push_back(sName);
        }
    }
    catch (const std::exception&)
    {
        aChoices.resize(1); // a failing component offers no connection, and says nothing
    }
    return aChoices;
}

void CProjectory::ShowProjectProperties()
{
    if (!IsOpened() || !m_pApp)
        return;
    const std::vector<std::wstring> aChoices = ConnectionChoices(m_pApp);
    if (QM::SDK::IPreferenceVariable* pConnection = GetSetting(L"PM_FTP_CONNECTION"))
        if (QM::SDK::IPropInfo* pInfo = pConnection->GetPropInfo())
            pInfo->SetItems(aChoices, 0);
    CreatePropertyPage();
    try
    {
        if (QM::SDK::IPropertyBar* pBar = m_pApp->GetPropertyBar())
            pBar->ShowPage(m_pPropertyPage);
    }
    catch (const QM::Base::CException&)
    {
    }
}

std::vector<std::wstring> CProjectory::GetLibraryPaths()
{
    return SplitList(TextOf(GetSetting(L"PM_LIBS")));
}

void CProjectory::AddLibraryPath(const std::wstring& sFolder)
{
    QM::SDK::IPreferenceVariable* pLibs = GetSetting(L"PM_LIBS");
    std::wstring sPath = Trim(sFolder);
    if (!pLibs || sPath.empty())
        return;
    if (Win::Path::IsSeparator(sPath.back()))
        sPath.pop_back();
    std::wstring sValue = Trim(TextOf(pLibs));
    if (!sValue.empty() && sValue.back() != L';')
        sValue += L';';
    pLibs->SetString(sValue + sPath + L";");
}

std::wstring CProjectory::GetFtpConnection()
{
    return TextOf(GetSetting(L"PM_FTP_CONNECTION"));
}

std::wstring CProjectory::GetFtpDir()
{
    return TextOf(GetSetting(L"PM_FTP_DIR"));
}

int CProjectory::IsScrollToActive()
{
    return m_pScrollToActive ? m_pScrollToActive->GetInt() : 0;
}

// Upload on save -------------------------------------------------------------------------------------------

void CProjectFilesUploader::Initialise(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    QM::SDK::IDocManager* pManager = pApp ? pApp->GetDocManager() : nullptr;
    if (!pManager)
        return;
    m_documentOpened = pManager->sigFileOpened.connect(
        [this](QM::SDK::IDocument* pDocument)
        {
            if (pDocument)
                m_aSaved.emplace_back(pDocument->sigSaved.connect([this](QM::SDK::IDocument* pSaved)
                                                                  { UploadSavedDocument(pSaved); }));
        });
}

void CProjectFilesUploader::UploadSavedDocument(QM::SDK::IDocument* pDocument)
{
    QM::SDK::IPreferenceVariable* pOnSave = m_pProject->GetSetting(L"PM_FTP_UPLOAD_ON_SAVE");
    if (!pDocument || !pOnSave || pOnSave->GetInt() == 0)
        return;
    const std::wstring sPath = pDocument->GetPathName();
    const std::optional<std::wstring> sRelative = RelativeToProject(sPath, m_pProject->GetProjectFolder());
    if (!sRelative)
        return;
    const std::optional<SProjectRemote> remote =
        ConnectProjectRemote(m_pApp, m_pProject->GetFtpConnection(), m_pProject->GetFtpDir());
    if (!remote)
        return;
    std::wstring sRemotePath = remote->sRemoteRoot + *sRelative;
    std::replace(sRemotePath.begin(), sRemotePath.end(), L'\\', L'/');
    try
    {
        remote->pSession->Upload({QM::Explorer::STransferEntry{sPath, sRemotePath, 0}});
    }
    catch (const std::exception&)
    {
        // The transfer's errors are the remote-folder component's to report.
    }
}

} // namespace QM::Projectory
