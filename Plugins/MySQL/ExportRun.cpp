#include "Plugins/MySQL/ExportRun.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Thread.h"

#include <chrono>

namespace DbDesk
{

namespace
{

const wchar_t kPleaseWait[] = L"Please wait...";
const wchar_t kCompleted[] = L"Process completed successfully!";
// How long "&Close" waits, painting, for a worker that is stopping.
constexpr auto kStopWait = std::chrono::seconds(10);

} // namespace

// The window -------------------------------------------------------------------------------------

CProgressDlg::CProgressDlg(IProgressHandler* pHandler, Win::CWnd* pParent)
    : Win::CDialog(L"Progress", 460, 120, pParent), m_pHandler(pHandler), m_sStatus(kPleaseWait)
{
}

std::wstring CProgressDlg::GetStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_sStatus;
}

void CProgressDlg::Reset()
{
    {
        std::lock_guard lock(m_mutex);
        m_sStatus = kPleaseWait;
        m_bCompleted = 0;
    }
    m_nLastPos = 0;
}

void CProgressDlg::SetPos(int nPos)
{
    if (Win::HWND hWnd = GetSafeHwnd())
        Win::PostMessage(hWnd, kPosMessage, Win::WPARAM(nPos), 0);
}

void CProgressDlg::SetMessage(const std::wstring& sText)
{
    {
        std::lock_guard lock(m_mutex);
        m_sStatus = sText;
        m_bCompleted = 1;
    }
    if (Win::HWND hWnd = GetSafeHwnd())
        Win::PostMessage(hWnd, kEndMessage, 0, 0);
}

void CProgressDlg::SetCompleted()
{
    SetMessage(kCompleted);
}

bool CProgressDlg::OnInitDialog()
{
    AddStatic(GetStatus(), Win::RECT{12, 12, 448, 32}, Win::SS_LEFT, kStatus);
    auto pBar = std::make_unique<Win::CProgressCtrl>();
    if (pBar->Create(Win::WS_CHILD | Win::WS_VISIBLE, Win::RECT{12, 38, 448, 56}, this, kBar))
    {
        pBar->SetRange(0, 100);
        pBar->SetPos(m_bCompleted ? 100 : 0);
        m_pBar = static_cast<Win::CProgressCtrl*>(KeepControl(std::move(pBar)));
    }
    AddButton(kCloseWizard, L"Close &Wizard", Win::RECT{12, 76, 200, 100}, Win::BS_AUTOCHECKBOX);
    CheckDlgButton(kCloseWizard, m_bCloseWizard ? 1 : 0);
    AddButton(Win::IDOK, L"&Close", Win::RECT{366, 74, 448, 102}, Win::BS_DEFPUSHBUTTON);
    return true;
}

void CProgressDlg::ShowStatus()
{
    SetDlgItemText(kStatus, GetStatus());
}

Win::LRESULT CProgressDlg::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == kPosMessage)
    {
        const int nPos = int(wParam);
        if (nPos != m_nLastPos && m_pBar)
            m_pBar->SetPos(nPos);
        m_nLastPos = nPos;
        return 0;
    }
    if (message == kEndMessage)
    {
        ShowStatus();
        return 0;
    }
    return Win::CDialog::WindowProc(message, wParam, lParam);
}

void CProgressDlg::OnOK()
{
    m_bCloseWizard = IsDlgButtonChecked(kCloseWizard) ? 1 : 0;
    // The worker stops between rows; the window paints meanwhile.
    if (m_pHandler)
        m_pHandler->StopAndWait();
    ShowStatus();
    EndDialog(Win::IDOK);
}

// The run -----------------------------------------------------------------------------------------

CExportMng::CExportMng() : m_progress(this) {}

CExportMng::~CExportMng()
{
    StopAndWait();
}

void CExportMng::StopAndWait()
{
    if (!m_pThread)
        return;
    Cancel();
    const auto until = std::chrono::steady_clock::now() + kStopWait;
    while (m_pThread->IsRunning() && std::chrono::steady_clock::now() < until)
        Win::CApp::PumpMessages(20);
    if (m_pThread->IsRunning())
    {
        // It ends by itself; what it holds it keeps (the object outlives no window of it).
        m_progress.SetMessage(L"The export is still stopping; it ends by itself.");
        m_pThread->Detach();
        m_pThread.release();
        return;
    }
    m_pThread.reset();
}

void CExportMng::Start(bool& bCloseWizard)
{
    StopAndWait();
    m_progress.Reset();
    m_nExportResult = 0;
    m_fnProgress = [this](int nPercent) { m_progress.SetPos(nPercent); };
    m_pThread = std::make_unique<Win::CThread>(
        [this](const Win::CStopFlag&) -> unsigned
        {
            m_nExportResult = RunExport() ? 1 : 0;
            if (m_nExportResult)
            {
                m_progress.SetPos(100);
                m_progress.SetCompleted();
            }
            else
                m_progress.SetMessage(GetMessage());
            return 0;
        },
        Win::EThreadPriority::Normal, "qm-export");
    m_pThread->Resume();
    m_progress.DoModal();
    StopAndWait();
    m_fnProgress = nullptr;
    bCloseWizard = m_progress.m_bCloseWizard != 0;
}

bool CExportMng::SaveToFile()
{
    if (m_nOutput == 1)
        return m_nExportResult != 0;
    try
    {
        Win::WriteFileAtomic(m_sFileName, Win::ToUtf8(GetText()));
        return true;
    }
    catch (const std::exception& e)
    {
        Win::MessageBox(nullptr, L"The file " + m_sFileName + L" cannot be written: " + Win::FromUtf8(e.what()),
                        L"Export", Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }
}

} // namespace DbDesk
