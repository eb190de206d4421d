#pragma once
// The window of the "Call Stack" bar: one line per frame of the last stop report. A
// double-click opens the frame's file at its line and shows the frame's variables; the copy
// command puts the selected lines on the clipboard. It is also the user-interface thread's
// mailbox for stop reports: the debug session posts each report to it, and it hands them to
// the controls manager.

#include "Interface/SDK/IBarWnd.h"
#include "Interface/SDK/ICommand.h"
#include "Kit/ListCtrl.h"

#include <atomic>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IContextMenu;
class IContextMenuManager;
} // namespace QM::SDK

namespace QM::Stepper
{

class IStepperControlsManager;
struct SStopReport;

// The message that carries a heap SStopReport (wParam) to the window; lParam is 0. Without a
// report (wParam 0) it says that the request ended.
constexpr Win::UINT WM_STOP_REPORT = 1025;

struct SStackEntry
{
    std::wstring m_sFile;
    std::wstring m_sFunction;
    int m_nLine = 0;
    int m_nGlobals = 0;
};

class CStackCtrl : public Kit::CListCtrl, public QM::SDK::IBarWnd
{
public:
    CStackCtrl() = default;
    ~CStackCtrl() override;

    // The debugger component owns the window.
    void Release() override {}
    using Kit::CListCtrl::Create;
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    virtual void CreateContextMenu(QM::SDK::IContextMenuManager* pManager);

    void Initialize(IStepperControlsManager* pManager, QM::SDK::IApplication* pApp);

    // Session thread: hands a copy of the report to the user-interface thread. Without the
    // window the copy is freed at once.
    void PostStopReport(const SStopReport& report);
    // Session thread: the request shown ended (its script's end, or its connection went). Comes
    // after the reports posted before it, and empties the windows as ClearForStop does.
    void PostEndOfRequest();
    // User-interface thread, from here on.
    void Fill(const std::vector<SStackEntry>& aEntries);
    // The script runs on: the marker of the last double-click and the current line go.
    void ClearForRun();
    // The session ends: the same, and the debugger's windows are emptied.
    void ClearForStop();

    // "function    FILE: path    LINE: n".
    static std::wstring LineText(const SStackEntry& entry);
    // The selected lines, in list order, each ended by "\n"; nothing without a selection.
    void CopySelection();
    bool HasSelection() const { return GetSelectedItem() >= 0; }
    QM::SDK::IContextMenu* GetContextMenu() const { return m_pContextMenu; }
    const std::wstring& GetMarkedFile() const { return m_sMarkedFile; }

    bool PreTranslateMessage(Win::MSG* pMsg) override;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    void OnItemAreaDoubleClick(Win::POINT pt) override;
    void OnContextMenu(Win::CWnd* pWnd, Win::POINT pt) override;
    void OnDestroy() override;

private:
    void RemoveMarkedLine();
    void OpenFrame(const SStackEntry& entry);

    std::vector<SStackEntry> m_aEntries;
    IStepperControlsManager* m_pManager = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    std::wstring m_sMarkedFile;
    QM::SDK::IContextMenu* m_pContextMenu = nullptr;
    // The handle as the session thread reads it.
    std::atomic<Win::HWND> m_hPostTarget{nullptr};
};

class CStackCopyCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CStackCopyCmd(CStackCtrl* pStack, Win::HICON hIcon = nullptr) : CEmptyCmd(L"Copy", hIcon), m_pStack(pStack) {}
    void Execute(int) override { m_pStack->CopySelection(); }
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CStackCopyCmd"; }

private:
    CStackCtrl* m_pStack;
};

} // namespace QM::Stepper
