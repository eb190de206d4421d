#pragma once
// The control service's buttons and link: the flat or system-look push button, the web link,
// and the hover notice both buttons ask for while the mouse moves over them.

#include "Interface/Controls/IControlService.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Wnd.h"

namespace Controls
{

// The hover and leave notices of a window: a hover notice once the mouse has rested over it
// for the delay, a leave notice when it goes. The window passes its mouse moves, timers and
// leave messages in; the answers say which notice is due.
class CHoverNotice
{
public:
    static constexpr Win::UINT_PTR kTimerId = 0x7E01;

    CHoverNotice(Win::CWnd* pWnd, Win::UINT nDelayMs) : m_pWnd(pWnd), m_nDelayMs(nDelayMs) {}
    // A move restarts the wait.
    void OnMouseMove();
    // True when the timer was the hover notice's (it fires once per rest).
    bool IsHoverTimer(Win::UINT_PTR nIDEvent);
    void OnMouseLeave();

private:
    Win::CWnd* m_pWnd;
    Win::UINT m_nDelayMs;
};

// The flat look's colours, shared with the pop-up controller.
constexpr Win::COLORREF kFlatHotFill = Win::RGB(166, 202, 240);
// Fills the client area in the flat look: hot black with the light blue 1 pixel inside, else
// white. Returns the fill colour the caption stands on.
Win::COLORREF PaintFlatFace(Win::CDC& dc, const Win::RECT& rcClient, bool bHot);

class CButton : public IButton, public Win::CWnd
{
public:
    static constexpr Win::UINT kControlId = 50;

    CButton();
    using Win::CWnd::Create;
    void Release() override;
    bool Create(Win::CWnd* pParent, const std::wstring& sCaption, const Win::RECT& rect, Win::DWORD dwStyle,
                bool bSystemLook) override;

    bool IsHot() const { return m_bHot; }

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC*) override { return true; }
    void OnMouseMove(Win::UINT nFlags, Win::POINT point) override;
    void OnMouseLeave() override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;
    void OnKeyUp(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;

private:
    ~CButton() override;
    void SetHot(bool bHot);

    std::wstring m_sCaption;
    bool m_bSystemLook = true;
    bool m_bHot = false;
    bool m_bLayoutDone = false;
    Win::POINT m_ptText;
    Win::CFont m_font;
    CHoverNotice m_hover;
};

class CStaticLink : public IStaticLink, public Win::CWnd
{
public:
    CStaticLink();
    using Win::CWnd::Create;
    void Release() override;
    bool Create(Win::CWnd* pParent, const Win::RECT& rect, const std::wstring& sTarget,
                const std::wstring& sCaption) override;

    const std::wstring& GetTarget() const { return m_sTarget; }
    // Makes the window as large as its caption in its font, keeping its top-left corner.
    void SizeToText();

protected:
    void OnPaint() override;
    // OnPaint fills the whole window.
    bool OnEraseBkgnd(Win::CDC*) override { return true; }
    void OnMouseMove(Win::UINT nFlags, Win::POINT point) override;
    void OnMouseLeave() override;
    bool OnSetCursor(Win::CWnd* pWnd, Win::UINT nHitTest, Win::UINT message) override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;

private:
    ~CStaticLink() override;

    std::wstring m_sTarget;
    Win::CFont m_font;
};

} // namespace Controls
