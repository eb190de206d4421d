#pragma once
// A child frame of the tabbed MDI frame. It lives as one document tab of a tab group: its
// window text is the tab's text, the tab's close button sends it WM_CLOSE (an OnClose that does
// not call the base keeps it open), and a hidden child has no tab and is not listed.
//
// Create it with the frame as parent: Create(pFrame, nID, rect, WS_CHILD | WS_VISIBLE, title).
// Without WS_VISIBLE it starts hidden. A shown child becomes a tab of the frame's active group
// and the active child.

#include "Win/Gui/Wnd.h"

namespace Kit
{

class CMDIFrameWnd;

class CMDIChildWnd : public Win::CWnd
{
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // pParent must be a CMDIFrameWnd; false otherwise or when the window cannot be made, or
    // when OnCreateClient fails.
    bool Create(CWnd* pParent, Win::UINT nID, const Win::RECT& rect,
                Win::DWORD dwStyle = Win::WS_CHILD | Win::WS_VISIBLE, const std::wstring& sText = {},
                Win::DWORD dwExStyle = 0) override;

    CMDIFrameWnd* GetMDIFrame() const { return m_pFrame; }
    void MDIActivate();
    bool IsHidden() const { return m_bHidden; }
    void SetHidden(bool bHidden);

    // The window that fills the child's client area (the view); kept sized to it.
    void SetClientWnd(CWnd* pClient);
    CWnd* GetClientWnd() const { return CWnd::FromHandle(m_hClient); }
    // The window the keyboard goes to when the child becomes active and none of its windows had
    // it last: the client window by default. The child's own window takes no keys.
    virtual CWnd* GetFocusWnd() { return GetClientWnd(); }

    // Frames made with new may delete themselves once their window is destroyed, as frames do.
    // Off by default, so a frame on the stack or in a smart pointer is never deleted twice.
    void SetAutoDelete(bool bAutoDelete) { m_bAutoDelete = bAutoDelete; }

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    // Activation notice: bActivate tells whether this child gains or loses activation. A child
    // that loses activation because it is being destroyed hears it with pActivate possibly null
    // and itself as pDeactivate; a child gaining it after the active one died gets a null
    // pDeactivate.
    virtual void OnMDIActivate(bool bActivate, CWnd* pActivate, CWnd* pDeactivate) {}
    // The client-creation hook: runs right after the window is made, before it becomes a tab.
    // Returning false fails Create (the window is destroyed).
    virtual bool OnCreateClient() { return true; }
    void PostNcDestroy() override;

private:
    friend class CMDIFrameWnd;
    void LayoutClient();

    CMDIFrameWnd* m_pFrame = nullptr;
    Win::HWND m_hClient = nullptr; // by handle: the view may go first
    bool m_bHidden = false;
    bool m_bAutoDelete = false;
    bool m_bCreating = false; // a failed Create leaves the object to its owner
};

} // namespace Kit
