#pragma once
// The pop-up window of the control service (a shadowed, bordered panel that closes itself
// when the focus leaves it) and the pop-up controller (a flat button with an arrow that opens
// its pop-up when the mouse rests on it).

#include "Interface/Controls/IControlService.h"
#include "Lib/controls/Button.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Wnd.h"

#include <memory>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Controls
{

class CPopupWindow : public IPopupWindow, public Win::CWnd
{
public:
    explicit CPopupWindow(QM::SDK::IApplication* pApp = nullptr);
    using Win::CWnd::Create;
    void Release() override;
    bool Create(Win::CWnd* pParent, const Win::RECT& rect, bool bTakeFocus) override;
    Win::CWnd* GetWnd() override { return this; }
    void Hide() override;
    void ShowAt(int x, int y) override;
    void SetParentPopup(IPopupWindow* pParent) override;

    CPopupWindow* GetParentPopup() const { return m_pParent; }

    // Below the marker point: the distance ShowAt keeps.
    static constexpr int kShowOffset = 13;
    // The shadow at the right and the bottom.
    static constexpr int kShadow = 3;

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    void OnPaint() override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnKillFocus(Win::CWnd* pNewWnd) override;

private:
    ~CPopupWindow() override;

    // The pop-up the focus rule answers for: the topmost of the chain of parents that took the
    // focus, starting here.
    CPopupWindow* FocusOwner();
    // Whether the window is this pop-up, one of its child pop-ups (at any depth) or a window
    // inside one of them.
    bool HoldsWindow(const Win::CWnd* pWnd) const;
    // sigClosed, then the window goes; the child pop-ups follow through their connection.
    void Close();
    void OnParentClosed(IPopupWindow* pParent);
    void HideMainToolTip();

    QM::SDK::IApplication* m_pApp;
    bool m_bTakeFocus = false;
    CPopupWindow* m_pParent = nullptr;
    std::vector<CPopupWindow*> m_aChildren;
    boost::signals2::scoped_connection m_parentClosed;
    // Dropped with the object: a focus check queued for later sees that it is gone.
    std::shared_ptr<bool> m_pLife = std::make_shared<bool>(true);
};

class CPopupWndCtrl : public IPopupWndController, public Win::CWnd
{
public:
    static constexpr Win::UINT kControlId = 50;

    CPopupWndCtrl();
    using Win::CWnd::Create;
    void Release() override;
    bool Create(Win::CWnd* pParent, const Win::RECT& rect, const std::wstring& sCaption, IPopupWindow* pPopup,
                Win::CWnd* pPopupParent, const Win::RECT& rcPopup) override;
    void HidePopup() override;

    bool IsHot() const { return m_bHot; }

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC*) override { return true; }
    void OnMouseMove(Win::UINT nFlags, Win::POINT point) override;
    void OnMouseLeave() override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;
    // Presses do nothing: the pop-up opens by resting on the button.
    void OnLButtonDown(Win::UINT, Win::POINT) override {}
    void OnLButtonUp(Win::UINT, Win::POINT) override {}
    void OnLButtonDblClk(Win::UINT, Win::POINT) override {}

private:
    ~CPopupWndCtrl() override;
    void OnHover();

    std::wstring m_sCaption;
    bool m_bHot = false;
    bool m_bLayoutDone = false;
    int m_nTextTop = 0;
    Win::CFont m_font;
    IPopupWindow* m_pPopup = nullptr;
    Win::CWnd* m_pPopupParent = nullptr;
    Win::RECT m_rcPopup;
    CHoverNotice m_hover;
};

} // namespace Controls
