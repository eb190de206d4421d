#pragma once
// Window objects. A CWnd is the system's view of a window: it is created with
// a parent and an identifier, receives Windows-numbered messages through
// WindowProc and its overridable handlers, and is backed by a Qt widget that
// the layer translates events from.

#include "Win/Gui/Messages.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QPainter;

namespace Win
{

class CWnd;
class CDC;
class CStopFlag;

// Cursor handles: standard shapes and loaded cursors.
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
enum class EStdCursor
{
    Arrow,
    IBeam,
    Wait,
    Hand,
    Cross,
    SizeWE,
    SizeNS,
    SizeAll,
    No,
    DragCopy,
    DragMove,
    DragLink,
    AppStarting
};
HCURSOR LoadStandardCursor(EStdCursor eShape);
// Sets the cursor of the window under the mouse (as ::SetCursor in a WM_SETCURSOR handler); returns the
// previous.
HCURSOR SetCursor(HCURSOR hCursor);
POINT GetCursorPos();

// Keeps the wait cursor up while it lives; nests.
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Key state as ::GetKeyState (state as of the message being handled) and ::GetAsyncKeyState
// (live). The high bit (0x8000, a negative SHORT) is set while the key is down.
short GetKeyState(int nVirtKey);
short GetAsyncKeyState(int nVirtKey);

class CWnd
{
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A child window (WS_CHILD) inside pParent, or a top-level/pop-up window when pParent
    // is null or dwStyle has WS_POPUP (then pParent is the owner). Sends WM_CREATE; an
    // OnCreate that returns -1 fails the creation. False when the window cannot be made.
    virtual bool Create(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                        const std::wstring& sText = {}, DWORD dwExStyle = 0);
    // Sends WM_DESTROY (parent first, then children) and WM_NCDESTROY, then removes the window.
    bool DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hWnd); // null when no live window has the handle
    bool IsWindow() const { return m_hWnd != nullptr; }
    QWidget* GetWidget() const { return m_pWidget; }
    static CWnd* FromWidget(const QWidget* pWidget);

    // Placement and visibility. The rectangle of a top-level window (given to Create and
    // MoveWindow, answered by GetWindowRect) is its outer frame, as the window manager draws it;
    // a child window's is its own area in its parent.
    bool ShowWindow(int nCmdShow);
    bool IsWindowVisible() const;
    void MoveWindow(const RECT& rect, bool bRepaint = true);
    void MoveWindow(int x, int y, int cx, int cy, bool bRepaint = true);
    RECT GetClientRect() const;
    void GetClientRect(RECT* pRect) const { *pRect = GetClientRect(); }
    RECT GetWindowRect() const; // screen coordinates
    void GetWindowRect(RECT* pRect) const { *pRect = GetWindowRect(); }
    void ClientToScreen(POINT* pPoint) const;
    void ClientToScreen(RECT* pRect) const;
    void ScreenToClient(POINT* pPoint) const;
    void ScreenToClient(RECT* pRect) const;
    bool EnableWindow(bool bEnable = true); // returns whether it was disabled before
    bool IsWindowEnabled() const;
    void BringWindowToTop();

    // Focus and capture
    CWnd* SetFocus(); // returns the window that had the focus
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static bool ReleaseCapture();
    static CWnd* GetCapture();

    // Text, identity and relations. These go through WM_SETTEXT, WM_GETTEXTLENGTH and
    // WM_GETTEXT, so a control answers with its own text; the default is the window's title.
    void SetWindowText(const std::wstring& sText);
    std::wstring GetWindowText() const;
    UINT GetDlgCtrlID() const { return m_nID; }
    void SetDlgCtrlID(UINT nID) { m_nID = nID; }
    CWnd* GetParent() const;
    // Moves a child window into another parent at the same place in it, keeping whether it is
    // shown; returns the old parent. A null parent and a top-level window change nothing.
    CWnd* SetParent(CWnd* pNewParent);
    CWnd* GetOwner() const { return m_pOwner; }
    CWnd* GetTopLevelParent() const;
    std::vector<CWnd*> GetChildren() const; // in z-order, bottom first (creation order)
    CWnd* GetDlgItem(UINT nID) const;
    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetExStyle() const { return m_dwExStyle; }
    bool IsChild(const CWnd* pWnd) const;

    // Painting
    void Invalidate(bool bErase = true);
    void InvalidateRect(const RECT* pRect, bool bErase = true);
    void UpdateWindow(); // paints what is invalid now
    // Off, the window takes no paint requests (its children neither); back on, it is painted
    // whole once. Returns whether it was on.
    bool SetRedraw(bool bRedraw);
    // Inside WM_PAINT: the painter of the paint pass and the area being painted (null/empty otherwise).
    QPainter* GetPaintPainter() const { return m_pPaintPainter; }
    RECT GetPaintRect() const { return m_rcPaint; }

    // Timers: setting an identifier again restarts it; WM_TIMER carries the identifier.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse);
    bool KillTimer(UINT_PTR nIDEvent);

    // Messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Scroll bars of the window (WS_VSCROLL / WS_HSCROLL or ShowScrollBar)
    void ShowScrollBar(int nBar, bool bShow = true);
    int SetScrollInfo(int nBar, const SCROLLINFO& info, bool bRedraw = true); // returns the position
    bool GetScrollInfo(int nBar, SCROLLINFO* pInfo, UINT nMask = SIF_ALL) const;
    int SetScrollPos(int nBar, int nPos, bool bRedraw = true); // returns the previous position
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMin, int nMax, bool bRedraw = true);
    int GetScrollLimit(int nBar) const;

    // The caret: one per application, owned by the window that made it, drawn by the layer.
    void CreateSolidCaret(int nWidth, int nHeight);
    static void SetCaretPos(POINT pt);
    static POINT GetCaretPos();
    void ShowCaret(); // undoes one HideCaret; the caret shows when every hide is undone
    void HideCaret();
    static void DestroyCaret();
    static UINT GetCaretBlinkTime();

    // The class cursor shown when WM_SETCURSOR is not handled.
    void SetClassCursor(HCURSOR hCursor) { m_hClassCursor = hCursor; }
    // Whether mouse moves are reported with no button down (on by default, as on Windows).
    void SetMouseTracking(bool bTrack);
    // Whether files dragged from the desktop may be dropped here (as ::DragAcceptFiles). A drop
    // sends WM_DROPFILES, whose wParam points to the dropped paths (a std::vector<std::wstring>,
    // valid while the message is handled), in the drop's order; OnDropFiles receives them.
    void DragAcceptFiles(bool bAccept = true);

    // Pre-translation of input before it is dispatched: the target window first, then each
    // parent, then the application's hooks. A handler that returns true consumes the message.
    virtual bool PreTranslateMessage(MSG* pMsg);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Called after WM_NCDESTROY, when the handle is gone; windows that own themselves delete here.
    virtual void PostNcDestroy() {}
    // Makes the backing widget; a subclass may supply a ready-made Qt control.
    virtual QWidget* CreateWidget(QWidget* pParent);

    // Handlers with Windows meaning. Points are in client coordinates unless noted. The input
    // handlers' own versions call Default(), which lets a window backed by a ready-made
    // control handle the input itself; an override that does not call it consumes the input.
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnPaint() {}
    virtual bool OnEraseBkgnd(CDC* pDC);
    virtual void OnSize(UINT nType, int cx, int cy) {}
    virtual void OnMove(int x, int y) {}
    virtual void OnShowWindow(bool bShow, UINT nStatus) {}
    virtual void OnActivate(UINT nState, CWnd* pWndOther, bool bMinimized) {}
    virtual void OnActivateApp(bool bActive) {}
    virtual void OnSetFocus(CWnd* pOldWnd) {}
    virtual void OnKillFocus(CWnd* pNewWnd) {}
    virtual void OnClose();
    virtual void OnTimer(UINT_PTR nIDEvent) {}
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnLButtonDown(UINT nFlags, POINT point);
    virtual void OnLButtonUp(UINT nFlags, POINT point);
    virtual void OnLButtonDblClk(UINT nFlags, POINT point);
    virtual void OnRButtonDown(UINT nFlags, POINT point);
    virtual void OnRButtonUp(UINT nFlags, POINT point);
    virtual void OnRButtonDblClk(UINT nFlags, POINT point);
    virtual void OnMButtonDown(UINT nFlags, POINT point);
    virtual void OnMButtonUp(UINT nFlags, POINT point);
    virtual void OnMButtonDblClk(UINT nFlags, POINT point);
    virtual void OnMouseMove(UINT nFlags, POINT point);
    virtual void OnMouseLeave() {}
    // zDelta in 120ths of a notch; pt in screen coordinates. Return true when handled.
    virtual bool OnMouseWheel(UINT nFlags, short zDelta, POINT pt) { return false; }
    virtual void OnMouseHWheel(UINT nFlags, short zDelta, POINT pt) {}
    virtual bool OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) { return false; }
    // pt in screen coordinates; (-1, -1) when the menu was asked for from the keyboard.
    virtual void OnContextMenu(CWnd* pWnd, POINT pt);
    virtual void OnCaptureChanged(CWnd* pWnd) {}
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {}
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {}
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam) { return false; }
    virtual void OnDropFiles(const std::vector<std::wstring>& aPaths) {}

    // The default handling of the message being handled now.
    LRESULT Default();

    HWND m_hWnd = nullptr;

private:
    friend class CWndBridge;
    void DetachFromWidget(bool bSendDestroy);

    QWidget* m_pWidget = nullptr;
    CWnd* m_pOwner = nullptr;
    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    HCURSOR m_hClassCursor = nullptr;
    QPainter* m_pPaintPainter = nullptr;
    RECT m_rcPaint;
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
};

// Messages by handle, from any thread.
// SendMessage on the user-interface thread calls the window at once; from another thread it
// waits until the user-interface thread has handled it (0 when the window is gone or the
// application is shutting down).
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// As SendMessage, but gives up after the time or once pStop is set; false then.
bool SendMessageTimeout(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned nTimeoutMs,
                        LRESULT* pResult = nullptr, const CStopFlag* pStop = nullptr);
// Queues the message for the user-interface thread; messages arrive in the order posted.
// False when no live window has the handle.
bool PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Takes the pending posted messages for the window (all windows when hWnd is null) whose
// number lies in [nFirst, nLast] (both 0: any) out of the queue and hands them back, so the
// caller can free what their parameters point to.
std::vector<MSG> RemovePendingMessages(HWND hWnd, UINT nFirst = 0, UINT nLast = 0);
bool IsWindow(HWND hWnd);

// Runs a call on the user-interface thread: at once when already there, else queued behind
// the posted messages.
void RunOnUIThread(std::function<void()> fn);
// Queues a call for the user-interface thread behind the posted messages, even when called
// there. False when no application runs or it is shutting down (the call is dropped).
bool PostToUIThread(std::function<void()> fn);
// While one lives on a thread other than the user-interface thread, the calls that thread hands
// PostToUIThreadGathered reach the user-interface thread a batch at a time, as one queued call
// that runs them in the order given: a thread that posts a notice for each of hundreds of small
// jobs (a file parsed for the code model) no longer wakes the user-interface thread for each.
// A batch is queued once it holds kGatheredMost calls, once its first call has waited
// kGatheredLongest (by a timer, with no further call needed), and when the scope ends; the
// batches of one thread run in the order they were gathered.
class CGatherPosts
{
public:
    static constexpr std::size_t kGatheredMost = 32;
    static constexpr std::chrono::milliseconds kGatheredLongest{5};

    CGatherPosts() noexcept;
    // Queues what is gathered (dropped, as PostToUIThread drops it, when no application runs).
    ~CGatherPosts();
    CGatherPosts(const CGatherPosts&) = delete;
    CGatherPosts& operator=(const CGatherPosts&) = delete;
};
// PostToUIThread, gathered while a CGatherPosts lives on this thread. False when the call was
// dropped (no application runs or it is shutting down); a gathered call counts as queued.
bool PostToUIThreadGathered(std::function<void()> fn);
// Runs a call on the user-interface thread and waits for it; false when the time ran out,
// the stop flag was set or the application is shutting down first (the call is then dropped
// if it has not started).
bool CallOnUIThread(std::function<void()> fn, unsigned nTimeoutMs = 0xFFFFFFFFu,
                    const CStopFlag* pStop = nullptr);
bool IsUIThread();

} // namespace Win
