#include "Quillmere/StatusBar/QMStatusBar.h"

#include "Interface/SDK/ActiveView.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IView.h"
#include "Polyglot/Polyglot.h"
#include "Win/Color.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/DC.h"

using namespace Win;
using QM::Polyglot::CPolyglot;

// CQMStatusBarButton ------------------------------------------------------------------------

void CQMStatusBarButton::OnPaint()
{
    Win::CPaintDC dc(this);
    const RECT rc = GetClientRect();
    dc.FillSolidRect(0, 0, rc.right, rc.bottom, Win::RGB(240, 240, 240));
    // A stop square: red while a stop may be asked for, darker while pressed, grey when not.
    const int nSide = std::max(4, std::min(rc.right, rc.bottom) - 6);
    // Centred as a toolkit rectangle centres: on the middle pixel, rounding down.
    int nLeft = (rc.right - 1) / 2 - (nSide - 1) / 2;
    int nTop = (rc.bottom - 1) / 2 - (nSide - 1) / 2;
    if (m_bPressed)
    {
        ++nLeft;
        ++nTop;
    }
    const COLORREF color = !IsWindowEnabled() ? Win::RGB(160, 160, 160)
                           : m_bPressed       ? Win::RGB(160, 0, 0)
                                              : Win::RGB(220, 30, 30);
    dc.FillSolidRect(nLeft, nTop, nSide, nSide, color);
}

void CQMStatusBarButton::OnLButtonDown(UINT, POINT)
{
    if (!IsWindowEnabled())
        return;
    m_bPressed = true;
    Invalidate();
    m_pBar->OnStopClicked();
}

void CQMStatusBarButton::OnLButtonUp(UINT, POINT)
{
    m_bPressed = false;
    Invalidate();
}

void CQMStatusBarButton::OnLButtonDblClk(UINT nFlags, POINT point)
{
    OnLButtonDown(nFlags, point);
}

// CQMBCGPStatusBar ----------------------------------------------------------------------------

CQMBCGPStatusBar::CQMBCGPStatusBar(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}

CQMBCGPStatusBar::~CQMBCGPStatusBar()
{
    if (m_nIdleHandler >= 0 && Win::CApp::Get())
        Win::CApp::Get()->RemoveIdleHandler(m_nIdleHandler);
    if (m_pStopButton && m_pStopButton->IsWindow())
        m_pStopButton->DestroyWindow();
}

void CQMBCGPStatusBar::SetupPanes()
{
    struct SPane
    {
        UINT nStyle;
        int cx;
    };
    static constexpr SPane kPanes[kPaneCount] = {{Kit::SBPS_STRETCH, 200},  {Kit::SBPS_NOBORDERS, 100},
                                                 {Kit::SBPS_NOBORDERS, 18}, {Kit::SBPS_NORMAL, 100},
                                                 {Kit::SBPS_NORMAL, 75},    {Kit::SBPS_NORMAL, 75},
                                                 {Kit::SBPS_NORMAL, 75},    {Kit::SBPS_NORMAL, 75},
                                                 {Kit::SBPS_NORMAL, 25},    {Kit::SBPS_NORMAL, 200}};
    SetIndicators(kPaneCount);
    for (int i = 0; i < kPaneCount; ++i)
        SetPaneInfo(i, kFirstPaneId + UINT(i), kPanes[i].nStyle, kPanes[i].cx);
    SetPaneText(kMessagePane, CPolyglot::LoadStr(L"Ready"));
    // The progress field says "Done" once a progress has ended; before that it has nothing
    // to tell.
    if (m_pApp && m_nIdleHandler < 0 && Win::CApp::Get())
        m_nIdleHandler = Win::CApp::Get()->AddIdleHandler(
            [this](long)
            {
                UpdateViewPanes();
                return false;
            });
}

void CQMBCGPStatusBar::UpdateViewPanes()
{
    if (!IsWindow())
        return;
    Win::CWnd* pView = nullptr;
    try
    {
        if (QM::SDK::MayHaveActiveView(m_pApp))
            pView = dynamic_cast<Win::CWnd*>(m_pApp->GetActiveView());
    }
    catch (const std::exception&)
    {
        // No active view: the panes are empty.
    }
    for (Win::UINT nID = kFirstViewPane; nID <= kLastViewPane; ++nID)
    {
        const int nIndex = CommandToIndex(nID);
        if (nIndex < 0)
            continue;
        std::wstring sText;
        if (pView && pView->IsWindow())
        {
            Win::CCmdUI ui(nID);
            if (pView->SendMessage(Win::WM_UPDATECOMMANDUI, 0,
                                   Win::LPARAM(reinterpret_cast<std::intptr_t>(&ui))))
                sText = ui.m_bEnabled ? ui.m_sText : std::wstring();
            else
                sText = GetPaneText(nIndex); // the view keeps the text it gave last
        }
        if (sText != GetPaneText(nIndex))
            SetPaneText(nIndex, sText);
    }
}

bool CQMBCGPStatusBar::CreateStopButton()
{
    auto pButton = std::make_unique<CQMStatusBarButton>(this);
    if (!pButton->Create(this, 0, GetItemRect(kStopPane), WS_CHILD | WS_VISIBLE))
        return false;
    pButton->EnableWindow(false);
    m_pStopButton = std::move(pButton);
    return true;
}

bool CQMBCGPStatusBar::IsStopButtonEnabled() const
{
    return m_pStopButton && m_pStopButton->IsWindowEnabled();
}

void CQMBCGPStatusBar::EnableStopButton(bool bEnable)
{
    if (m_pStopButton && m_pStopButton->IsWindow())
    {
        m_pStopButton->EnableWindow(bEnable);
        m_pStopButton->Invalidate();
    }
}

void CQMBCGPStatusBar::StartProgress(int nRange, int nStep, const std::wstring& sCaption)
{
    {
        CSingleLock lock(m_cs);
        m_sCaption = sCaption;
        m_nStopRequested = 0;
        m_nInProgress = 1;
    }
    // The stop button is enabled by the start message, on the user-interface thread.
    PostMessage(kMsgStart, WPARAM(nRange), LPARAM(nStep));
}

void CQMBCGPStatusBar::ClearStopRequest()
{
    {
        CSingleLock lock(m_cs);
        m_nStopRequested = 0;
    }
    PostMessage(kMsgDisableStop);
}

void CQMBCGPStatusBar::SetProgress(int nPosition)
{
    PostMessage(kMsgPosition, WPARAM(nPosition));
}

void CQMBCGPStatusBar::SetProgressPercent(int nPercent)
{
    PostMessage(kMsgPercent, WPARAM(nPercent));
}

void CQMBCGPStatusBar::StepProgress()
{
    PostMessage(kMsgStep);
}

void CQMBCGPStatusBar::StopProgress()
{
    {
        // At once, as StartProgress sets it: a start right after a stop must not find its flag
        // cleared later by the stop's message.
        CSingleLock lock(m_cs);
        m_nInProgress = 0;
    }
    PostMessage(kMsgStop);
}

int CQMBCGPStatusBar::IsStopRequested()
{
    CSingleLock lock(m_cs);
    return m_nStopRequested;
}

int CQMBCGPStatusBar::IsInProgress()
{
    CSingleLock lock(m_cs);
    return m_nInProgress;
}

void CQMBCGPStatusBar::OnStopClicked()
{
    {
        CSingleLock lock(m_cs);
        m_nStopRequested = 1;
        m_nInProgress = 0;
    }
    EnableStopButton(false);
}

LRESULT CQMBCGPStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kMsgStart:
    {
        std::wstring sCaption;
        {
            CSingleLock lock(m_cs);
            sCaption = m_sCaption;
        }
        SetPaneText(kProgressPane, sCaption.empty() ? std::wstring(L"Progress") : sCaption);
        const int nRange = int(wParam);
        {
            CSingleLock lock(m_cs);
            m_nStep = int(lParam);
            m_nRange = nRange;
            m_nStopRequested = 0;
        }
        EnablePaneProgressBar(kProgressPane, nRange, true);
        EnableStopButton(true);
        return 0;
    }
    case kMsgPosition:
        SetPaneProgress(kProgressPane, long(int(wParam)));
        EnableStopButton(true);
        return 0;
    case kMsgStop:
        EnablePaneProgressBar(kProgressPane, -1);
        {
            CSingleLock lock(m_cs);
            m_nRange = -1;
            m_nStep = 1;
        }
        EnableStopButton(false);
        SetPaneText(kProgressPane, CPolyglot::LoadStr(L"Done"));
        return 0;
    case kMsgPercent:
    {
        int nRange = 0;
        {
            CSingleLock lock(m_cs);
            nRange = m_nRange;
        }
        SetPaneProgress(kProgressPane, long(int(wParam)) * nRange / 100);
        return 0;
    }
    case kMsgStep:
    {
        const long nCurrent = GetPaneProgress(kProgressPane);
        long nNew = 0;
        {
            CSingleLock lock(m_cs);
            if (m_nRange < 0)
                return 0;
            nNew = std::min<long>(nCurrent + m_nStep, m_nRange - 1);
        }
        if (nNew > 0)
            SetPaneProgress(kProgressPane, nNew);
        if (!IsStopButtonEnabled())
            EnableStopButton(true);
        return 0;
    }
    case kMsgDisableStop:
        EnableStopButton(false);
        return 0;
    default:
        return Kit::CStatusBar::WindowProc(message, wParam, lParam);
    }
}

void CQMBCGPStatusBar::OnSize(UINT nType, int cx, int cy)
{
    Kit::CStatusBar::OnSize(nType, cx, cy);
    if (m_pStopButton && m_pStopButton->IsWindow())
        m_pStopButton->MoveWindow(GetItemRect(kStopPane));
}
