#include "Lib/pluginkit/ProgressWindow.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IThread.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/ProgressCtrl.h"
#include "Win/Gui/Responder.h"
#include "Win/Gui/Wnd.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace QM::PluginKit
{

namespace
{

// The client area: the status line, the bar and the button under each other.
constexpr int kMargin = 8;
constexpr int kStatusHeight = 22;
constexpr int kBarHeight = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kHeight = kMargin + kStatusHeight + 6 + kBarHeight + kMargin + kButtonHeight + kMargin;

std::wstring Megabytes(std::uint64_t n)
{
    wchar_t sz[32];
    std::swprintf(sz, 32, L"%.1f MB", double(n) / (1024.0 * 1024.0));
    return sz;
}

} // namespace

bool CMyStatic::Create(Win::CWnd* pParent, const Win::RECT& rect, Win::UINT nID)
{
    return Win::CWnd::Create(pParent, nID, rect, Win::WS_CHILD | Win::WS_VISIBLE);
}

void CMyStatic::SetText(const std::wstring& sText)
{
    if (sText == m_sText)
        return;
    m_sText = sText;
    Invalidate();
}

void CMyStatic::OnPaint()
{
    Win::CPaintDC dc(this);
    Win::CFont font;
    font.CreatePointFont(120, L"Arial", &dc);
    Win::CFont* pOld = dc.SelectObject(&font);
    const int nOldMode = dc.SetBkMode(Win::TRANSPARENT);
    Win::RECT rc = GetClientRect();
    dc.DrawText(m_sText, &rc, Win::DT_CENTER | Win::DT_VCENTER | Win::DT_SINGLELINE);
    dc.SetBkMode(nOldMode);
    dc.SelectObject(pOld);
}

COperationProgressCtrl::COperationProgressCtrl(const std::wstring& sCaption, std::uint64_t nTotal,
                                               Win::CStopFlag stop, Win::CWnd* pParent)
    : Win::CDialog(sCaption, kWidth, kHeight, pParent), m_stop(std::move(stop)), m_nTotal(nTotal)
{
    // A caption without the system menu: no close box.
    SetDialogStyle(Win::WS_POPUP | Win::WS_CAPTION);
    SetCentredOnScreen(true);
}

bool COperationProgressCtrl::OnInitDialog()
{
    m_start = std::chrono::steady_clock::now();
    auto pStatus = std::make_unique<CMyStatic>();
    if (pStatus->Create(this, Win::RECT{kMargin, kMargin, kWidth - kMargin, kMargin + kStatusHeight}, kStatusId))
        m_pStatus = static_cast<CMyStatic*>(KeepControl(std::move(pStatus)));
    const int nBarTop = kMargin + kStatusHeight + 6;
    auto pBar = std::make_unique<Win::CProgressCtrl>();
    if (pBar->Create(Win::WS_CHILD | Win::WS_VISIBLE,
                     Win::RECT{kMargin, nBarTop, kWidth - kMargin, nBarTop + kBarHeight}, this, kBarId))
        m_pBar = static_cast<Win::CProgressCtrl*>(KeepControl(std::move(pBar)));
    const int nButtonTop = nBarTop + kBarHeight + kMargin;
    AddButton(Win::IDCANCEL, L"Cancel",
              Win::RECT{(kWidth - kButtonWidth) / 2, nButtonTop, (kWidth + kButtonWidth) / 2, nButtonTop + kButtonHeight});
    if (m_pBar)
        m_pBar->SetRange(0, m_nTotal > 0 ? 1000 : 0);
    SetProgress(m_nBytes);
    return true;
}

void COperationProgressCtrl::SetProgress(std::uint64_t nBytes, std::uint64_t nTotal)
{
    m_nBytes = nBytes;
    if (nTotal > 0 && nTotal != m_nTotal)
    {
        m_nTotal = nTotal;
        if (m_pBar)
            m_pBar->SetRange(0, 1000);
    }
    if (m_pBar && m_nTotal > 0)
        m_pBar->SetPos(int(std::min<std::uint64_t>(1000, nBytes * 1000 / m_nTotal)));
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    if (m_pStatus && !IsCancelled())
        m_pStatus->SetText(StatusText(nBytes, m_nTotal, dSeconds > 0.05 ? double(nBytes) / dSeconds : 0.0));
}

void COperationProgressCtrl::BeginStep(const std::wstring& sCaption, std::uint64_t nTotal)
{
    SetWindowText(sCaption);
    m_nTotal = nTotal;
    m_start = std::chrono::steady_clock::now();
    if (m_pBar)
        m_pBar->SetRange(0, m_nTotal > 0 ? 1000 : 0);
    SetProgress(0);
}

int COperationProgressCtrl::GetPerMille() const
{
    if (!m_pBar || m_pBar->IsBusy())
        return -1;
    return m_pBar->GetPos();
}

std::wstring COperationProgressCtrl::GetStatusText() const
{
    return m_pStatus ? m_pStatus->GetText() : std::wstring();
}

std::wstring COperationProgressCtrl::StatusText(std::uint64_t nBytes, std::uint64_t nTotal, double dBytesPerSecond)
{
    std::wstring s = Megabytes(nBytes);
    if (nTotal > 0)
        s += L" of " + Megabytes(nTotal);
    if (dBytesPerSecond > 0)
        s += L", " + Megabytes(std::uint64_t(dBytesPerSecond)) + L"/s";
    return s;
}

void COperationProgressCtrl::OnCancel()
{
    if (IsCancelled())
        return;
    m_stop.Set();
    if (Win::CWnd* pButton = GetDlgItem(Win::IDCANCEL))
        pButton->EnableWindow(false);
    if (m_pStatus)
        m_pStatus->SetText(L"Cancelling...");
}

void COperationProgressCtrl::TakeAnswer(const Win::SDialogAnswer& answer)
{
    // A responder that answers for the user pressed Cancel or let the work run to its end.
    if (answer.nResult == Win::IDCANCEL)
        m_stop.Set();
}

namespace
{

// What the worker and the window share: the window is reached only on the user-interface thread
// and only while it runs (pWindow is cleared before it goes).
struct SProgressRun
{
    Win::CStopFlag stop;
    COperationProgressCtrl* pWindow = nullptr;
    std::mutex mutex;
    bool bDone = false;
    std::chrono::steady_clock::time_point lastReport{};
};

class CProgressTask : public QM::SDK::IThread
{
public:
    CProgressTask(std::shared_ptr<SProgressRun> pRun, FSteppedWork fnWork)
        : m_pRun(std::move(pRun)), m_fnWork(std::move(fnWork))
    {
    }
    void Release() override { delete this; }
    int GetPriority() override { return 0; }
    std::wstring GetThreadName() override { return L"CProgressTask"; }

    void Run() override
    {
        std::shared_ptr<SProgressRun> pRun = m_pRun;
        const FProgress fnProgress = [pRun](std::uint64_t nBytes, std::uint64_t nTotal)
        {
            {
                // At most 20 reports a second, from however many threads the work runs on.
                std::lock_guard lock(pRun->mutex);
                const auto now = std::chrono::steady_clock::now();
                if (now - pRun->lastReport < std::chrono::milliseconds(50))
                    return;
                pRun->lastReport = now;
            }
            Win::PostToUIThread(
                [pRun, nBytes, nTotal]
                {
                    if (pRun->pWindow)
                        pRun->pWindow->SetProgress(nBytes, nTotal);
                });
        };
        const FStep fnStep = [pRun](const std::wstring& sCaption, std::uint64_t nTotal)
        {
            {
                // The step's first report is never held back.
                std::lock_guard lock(pRun->mutex);
                pRun->lastReport = {};
            }
            Win::PostToUIThread(
                [pRun, sCaption, nTotal]
                {
                    if (pRun->pWindow)
                        pRun->pWindow->BeginStep(sCaption, nTotal);
                });
        };
        m_fnWork(pRun->stop, SWorkReports{fnProgress, fnStep});
        {
            std::lock_guard lock(pRun->mutex);
            pRun->bDone = true;
        }
        Win::PostToUIThread(
            [pRun]
            {
                if (pRun->pWindow)
                    pRun->pWindow->Finish();
            });
    }

private:
    std::shared_ptr<SProgressRun> m_pRun;
    FSteppedWork m_fnWork;
};

} // namespace

bool RunWithProgressWindow(QM::SDK::IApplication* pApp, const std::wstring& sCaption, std::uint64_t nTotal,
                           Win::CWnd* pParent, FWork fnWork)
{
    return RunStepsWithProgressWindow(
        pApp, sCaption, nTotal, pParent,
        [fnWork = std::move(fnWork)](const Win::CStopFlag& stop, const SWorkReports& reports)
        { fnWork(stop, reports.fnProgress); });
}

bool RunStepsWithProgressWindow(QM::SDK::IApplication* pApp, const std::wstring& sCaption,
                                std::uint64_t nTotal, Win::CWnd* pParent, FSteppedWork fnWork)
{
    QM::SDK::IThreadManager* pThreads = pApp ? pApp->GetThreadManager() : nullptr;
    if (!pThreads)
        return false;
    auto pRun = std::make_shared<SProgressRun>();
    COperationProgressCtrl window(sCaption, nTotal, pRun->stop, pParent);
    pRun->pWindow = &window;
    std::shared_ptr<QM::SDK::IThreadCtrl> pThread = pThreads->StartThread(new CProgressTask(pRun, std::move(fnWork)), 1);
    if (!pThread || pThread->Resume() != 1)
    {
        pRun->pWindow = nullptr;
        return false;
    }
    window.DoModal();
    pRun->pWindow = nullptr;
    // The window ends when the worker reports its end; a responder that answered for the user
    // ended it first and stopped the work, which then ends within one of its steps.
    bool bDone = false;
    {
        std::lock_guard lock(pRun->mutex);
        bDone = pRun->bDone;
    }
    if (!bDone)
    {
        pRun->stop.Set();
        if (Win::CThread* pWorker = pThread->GetThread())
            pWorker->Join(0xFFFFFFFFu);
    }
    pThreads->OnThreadFinished(pThread->GetTask());
    return true;
}

} // namespace QM::PluginKit
