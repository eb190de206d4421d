#pragma once
// The main frame's status bar: pane 0 the current status message (set by CStatusBarHandler),
// pane 1 the progress of a long operation, pane 2 the stop button. Progress is driven through
// IStatusBar from any thread: the flags live under the bar's lock and every change of a window
// is posted to the bar and carried out on the user-interface thread, in posting order.

#include "Interface/SDK/IStatusBar.h"
#include "Kit/StatusBar.h"
#include "Win/Sync.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}
class CQMBCGPStatusBar;

// The small stop button over pane 2. A click records a stop request that the running
// operation polls.
class CQMStatusBarButton : public Win::CWnd
{
public:
    explicit CQMStatusBarButton(CQMBCGPStatusBar* pBar) : m_pBar(pBar) {}

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC*) override { return true; }
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonUp(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;

private:
    CQMBCGPStatusBar* m_pBar;
    bool m_bPressed = false;
};

class CQMBCGPStatusBar : public Kit::CStatusBar, public QM::SDK::IStatusBar
{
public:
    // Messages posted by the progress operations.
    static constexpr Win::UINT kMsgStart = 1255;
    static constexpr Win::UINT kMsgPosition = 1256;
    static constexpr Win::UINT kMsgStop = 1257;
    static constexpr Win::UINT kMsgPercent = 1258;
    static constexpr Win::UINT kMsgStep = 1259;
    // Posted by ClearStopRequest: the stop button is disabled on the user-interface thread.
    static constexpr Win::UINT kMsgDisableStop = 1260;

    // Panes set up by the frame.
    static constexpr Win::UINT kFirstPaneId = 12099;
    static constexpr int kPaneCount = 10;
    static constexpr int kMessagePane = 0;
    static constexpr int kProgressPane = 1;
    static constexpr int kStopPane = 2;

    // The application is not owned; it may be null.
    explicit CQMBCGPStatusBar(QM::SDK::IApplication* pApp = nullptr);
    ~CQMBCGPStatusBar() override;

    // The frame's panes 12099-12108 with their styles and widths; pane 0 reads "Ready".
    void SetupPanes();
    // The panes whose texts the active text view gives (encoding, line break, line, column,
    // character, overwrite mode); asked whenever the program is idle.
    static constexpr Win::UINT kFirstViewPane = 12102;
    static constexpr Win::UINT kLastViewPane = 12107;
    void UpdateViewPanes();
    // The stop button over pane 2, disabled; false when it cannot be made.
    bool CreateStopButton();
    CQMStatusBarButton* GetStopButton() const { return m_pStopButton.get(); }
    bool IsStopButtonEnabled() const;

    // IStatusBar (any thread)
    void StartProgress(int nRange, int nStep, const std::wstring& sCaption) override;
    void ClearStopRequest() override;
    void SetProgress(int nPosition) override;
    void SetProgressPercent(int nPercent) override;
    void StepProgress() override;
    void StopProgress() override;
    int IsStopRequested() override;
    int IsInProgress() override;

    // A click on the stop button (user-interface thread).
    void OnStopClicked();

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    void OnSize(Win::UINT nType, int cx, int cy) override;

private:
    void EnableStopButton(bool bEnable);

    QM::SDK::IApplication* m_pApp;
    Win::CCriticalSection m_cs;
    int m_nStopRequested = 0;
    int m_nInProgress = 0;
    int m_nStep = 1;
    int m_nRange = -1;
    std::wstring m_sCaption;
    std::unique_ptr<CQMStatusBarButton> m_pStopButton;
    int m_nIdleHandler = -1;
};
