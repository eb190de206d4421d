#pragma once
// A child window that draws nothing itself: every paint, mouse, scroll, key
// and focus event becomes a signal, so that its owner (the shared tree
// control) draws the items and handles the input.

#include "Win/Gui/Wnd.h"

#include <boost/signals2/signal.hpp>

namespace Win
{
class CDC;
}

class COFCtrl : public Win::CWnd
{
public:
    // Handlers are called in connection order.
    boost::signals2::signal<void(Win::CDC* pDC, Win::RECT rcClient)> sigPaint;
    boost::signals2::signal<void(int x, int y)> sigLButtonDown;
    boost::signals2::signal<void(int x, int y)> sigRButtonDown;
    boost::signals2::signal<void(int x, int y)> sigLButtonUp;
    boost::signals2::signal<void(int x, int y)> sigLButtonDblClk;
    boost::signals2::signal<void(int nPosition)> sigScrolled;
    boost::signals2::signal<void(int nKey)> sigKeyDown;
    boost::signals2::signal<void(int nFlags, int x, int y)> sigMouseMove;
    boost::signals2::signal<void()> sigKillFocus;

    bool PreTranslateMessage(Win::MSG* pMsg) override;

    // The position a scroll request (SB_*) leads to from the bar's current state.
    static int ScrollRequestPosition(const Win::SCROLLINFO& info, Win::UINT nSBCode, Win::UINT nThumbPos);

protected:
    void OnPaint() override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnRButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonUp(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;
    void OnMouseMove(Win::UINT nFlags, Win::POINT point) override;
    void OnHScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;
    void OnVScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;
    bool OnMouseWheel(Win::UINT nFlags, short zDelta, Win::POINT pt) override;
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnKillFocus(Win::CWnd* pNewWnd) override;

private:
    // Invalidate, erase and update at once.
    void Redraw();
};
