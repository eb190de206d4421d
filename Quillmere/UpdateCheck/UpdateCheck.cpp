#include "Quillmere/UpdateCheck/UpdateCheck.h"

#include "Common/TextParts.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/controls/Button.h"
#include "Logger/Logger.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Wnd.h"
#include "Win/Net/Http.h"

#include <memory>
#include <vector>

using QM::Polyglot::CPolyglot;

namespace
{

// Every request is bounded: the answer is three numbers.
constexpr unsigned kTimeoutMs = 10000;
constexpr std::uint64_t kMaxAnswer = 4096;

std::wstring SettingOr(QM::SDK::IApplication* pApp, const wchar_t* pszName, const wchar_t* pszDefault)
{
    QM::SDK::IQMRegistryManager* pRegistry = pApp ? pApp->GetRegistryManager() : nullptr;
    const std::wstring sValue = pRegistry ? pRegistry->ReadString(kUpdateKey, pszName) : std::wstring();
    return sValue.empty() ? pszDefault : sValue;
}

} // namespace

std::optional<SVersion> ParseVersion(const std::wstring& sText)
{
    const std::vector<std::wstring> aTokens = QM::Text::SplitSkippingEmpty(sText, L'.');
    if (aTokens.size() < 2)
        return std::nullopt;
    return SVersion{QM::Text::LeadingNumber(aTokens[0]), QM::Text::LeadingNumber(aTokens[1]),
                    aTokens.size() > 2 ? QM::Text::LeadingNumber(aTokens[2]) : 0};
}

bool IsNewer(const SVersion& server, const SVersion& own)
{
    if (server.nMajor != own.nMajor)
        return server.nMajor > own.nMajor;
    if (server.nMinor != own.nMinor)
        return server.nMinor > own.nMinor;
    return server.nBuild > own.nBuild;
}

CUpdateCheck::CUpdateCheck(QM::SDK::IApplication* pApp, QM::Base::ITimerController* pTimers) : m_pApp(pApp)
{
    QM::SDK::IASManager* pPrefs = pApp->GetASManager();
    if (!pPrefs)
        return;
    QM::SDK::IPreferenceTab* pTab = pPrefs->AddPreferenceTab(L"IDE/General");
    m_pVariable =
        pPrefs->AddCheckBoxVariable(L"qm_checkforupdates", pTab, 1, L"Check for updates", Win::RECT{10, 125, 400, 140});
    if (!m_pVariable || m_pVariable->GetInt(false, false) == 0)
        return;
    if (pTimers && pTimers->AddTimer(this) != 0)
        m_pTimers = pTimers;
    else
        Start();
}

CUpdateCheck::~CUpdateCheck()
{
    if (m_pTimers)
        m_pTimers->RemoveTimer(this);
    m_nValid = 100;
}

void CUpdateCheck::OnTimer()
{
    // Once per run.
    if (m_pTimers)
        m_pTimers->RemoveTimer(this);
    m_pTimers = nullptr;
    Start();
}

void CUpdateCheck::Start()
{
    QM::SDK::IThreadManager* pThreads = m_pApp->GetThreadManager();
    if (!pThreads)
        return;
    auto* pTask = new CUpdateThread(SettingOr(m_pApp, L"Server", kDefaultUpdateServer),
                                    SettingOr(m_pApp, L"DownloadPage", kDefaultDownloadPage));
    if (const std::shared_ptr<QM::SDK::IThreadCtrl> pThread = pThreads->StartThread(pTask, true))
        pThread->Resume();
}

CUpdateThread::CUpdateThread(std::wstring sServer, std::wstring sDownloadPage)
    : m_sServer(std::move(sServer)), m_sDownloadPage(std::move(sDownloadPage))
{
    while (!m_sServer.empty() && m_sServer.back() == L'/')
        m_sServer.pop_back();
}

void CUpdateThread::Release()
{
    m_nValid = 100;
    delete this;
}

void CUpdateThread::Run()
{
    try
    {
        Win::SHttpGet request;
        request.sUrl = m_sServer + kVersionObject;
        request.sAgent = L"Quillmere Update Session";
        request.bSystemProxy = true;
        request.bFollowRedirects = false;
        request.nConnectTimeoutMs = kTimeoutMs;
        request.nTotalTimeoutMs = kTimeoutMs;
        request.nMaxBytes = kMaxAnswer;
        const Win::SHttpResult result = Win::HttpGet(request);
        if (!result.Answered() || result.nStatus < 200 || result.nStatus > 299)
            return;
        const std::optional<SVersion> server =
            ParseVersion(Win::MultiByteToWide(Win::CP_ACP, Win::TextOfBlocks(result.body)));
        if (!server || !IsNewer(*server, *ParseVersion(kOwnVersion)))
            return;
        // Workers never touch windows: the user-interface thread shows the dialog.
        Win::PostToUIThread(
            [sPage = m_sDownloadPage]
            {
                Win::CWnd* pMain = Win::CApp::Get() ? Win::CApp::Get()->GetMainWnd() : nullptr;
                CNewVersionDlg dlg(pMain, sPage);
                dlg.DoModal();
            });
    }
    catch (const std::exception& e)
    {
        // Silent for the user; a line for whoever reads the log.
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Update check failed: ") + e.what());
    }
}

CNewVersionDlg::CNewVersionDlg(Win::CWnd* pParent, std::wstring sDownloadPage)
    : CDialog(CPolyglot::LoadStr(L"Quillmere Update"), Win::DluToPixelsX(198), Win::DluToPixelsY(71), pParent),
      m_sDownloadPage(std::move(sDownloadPage))
{
}

CNewVersionDlg::~CNewVersionDlg()
{
    if (m_pLink)
        m_pLink->Release();
}

bool CNewVersionDlg::OnInitDialog()
{
    using Win::DluToPixelsRect;
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"&OK"), DluToPixelsRect(71, 55, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddStatic(CPolyglot::LoadStr(L"A new version of Quillmere is available!"), DluToPixelsRect(7, 7, 184, 10),
              Win::SS_LEFT, 1047);
    AddStatic(CPolyglot::LoadStr(L"Please visit"), DluToPixelsRect(7, 18, 184, 8), Win::SS_LEFT, 1048);
    AddStatic(CPolyglot::LoadStr(L"and download new version"), DluToPixelsRect(6, 40, 190, 8), Win::SS_LEFT, 1049);
    // The link is a child window of the dialog, destroyed with it.
    auto* pLink = new Controls::CStaticLink();
    if (pLink->Create(this, DluToPixelsRect(6, 27, 147, 12), m_sDownloadPage, m_sDownloadPage))
    {
        pLink->SetDlgCtrlID(kLinkId);
        pLink->SizeToText();
        m_pLink = pLink;
    }
    else
        pLink->Release();
    return true;
}
