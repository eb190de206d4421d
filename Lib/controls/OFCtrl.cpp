#include "OFCtrl.h"

#include "Win/Gui/DC.h"

#include <algorithm>

using namespace Win;

int COFCtrl::ScrollRequestPosition(const SCROLLINFO& info, UINT nSBCode, UINT nThumbPos)
{
    const int nPage = int(info.nPage);
    switch (nSBCode)
    {
    case SB_LINEUP:
        return info.nPos > info.nMin ? info.nPos - 1 : info.nPos;
    case SB_LINEDOWN:
        return info.nPos < info.nMax ? info.nPos + 1 : info.nPos;
    case SB_PAGEUP:
        return std::max(info.nMin, info.nPos - nPage);
    case SB_PAGEDOWN:
        return std::min(info.nMax, info.nPos + nPage);
    case SB_TOP:
        return info.nMin;
    case SB_BOTTOM:
        return info.nMax;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return int(nThumbPos);
    default: // SB_ENDSCROLL
        return info.nPos;
    }
}

bool COFCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Only keys typed into the surface itself: a window sees its children's keys on their way
    // to them too, and those (an in-place label editor's, say) are theirs to handle.
    if (pMsg->message != WM_KEYDOWN || pMsg->hwnd != GetSafeHwnd())
        return CWnd::PreTranslateMessage(pMsg);
    const UINT nKey = UINT(pMsg->wParam);
    // Tab moves between the dialog's controls, and the function keys are commands.
    if (nKey == VK_TAB || (nKey >= VK_F1 && nKey <= VK_F12))
        return CWnd::PreTranslateMessage(pMsg);
    sigKeyDown(int(nKey & 0xFF));
    return true;
}

void COFCtrl::OnPaint()
{
    CPaintDC dc(this);
    // The owner draws the whole client area on every paint, not only the invalid part.
    sigPaint(&dc, GetClientRect());
}

void COFCtrl::OnLButtonDown(UINT nFlags, POINT point)
{
    // The owner (the tree) keeps the keyboard focus, so its keys keep working after a click.
    if (CWnd* pParent = GetParent())
        pParent->SetFocus();
    sigLButtonDown(point.x, point.y);
    Default();
}

void COFCtrl::OnRButtonDown(UINT nFlags, POINT point)
{
    sigRButtonDown(point.x, point.y);
    Default();
}

void COFCtrl::OnLButtonUp(UINT nFlags, POINT point)
{
    sigLButtonUp(point.x, point.y);
    Default();
}

void COFCtrl::OnLButtonDblClk(UINT nFlags, POINT point)
{
    sigLButtonDblClk(point.x, point.y);
    Default();
}

void COFCtrl::OnMouseMove(UINT nFlags, POINT point)
{
    sigMouseMove(int(nFlags), point.x, point.y);
    Default();
}

void COFCtrl::OnHScroll(UINT nSBCode, UINT nPos, CWnd*)
{
    SCROLLINFO info;
    if (!GetScrollInfo(SB_HORZ, &info))
        return;
    const int nNew = ScrollRequestPosition(info, nSBCode, nPos);
    Redraw();
    SetScrollPos(SB_HORZ, nNew);
}

void COFCtrl::OnVScroll(UINT nSBCode, UINT nPos, CWnd*)
{
    SCROLLINFO info;
    if (!GetScrollInfo(SB_VERT, &info))
        return;
    const int nNew = ScrollRequestPosition(info, nSBCode, nPos);
    SetScrollPos(SB_VERT, nNew);
    sigScrolled(nNew);
    Redraw();
}

bool COFCtrl::OnMouseWheel(UINT nFlags, short zDelta, POINT pt)
{
    SCROLLINFO info;
    if (GetScrollInfo(SB_VERT, &info) && info.nMax > 0)
    {
        // Whole notches; a turn away from the user moves towards the top.
        SetScrollPos(SB_VERT, info.nPos - zDelta / WHEEL_DELTA);
        // The bar keeps the position inside its range: report what it holds.
        sigScrolled(GetScrollPos(SB_VERT));
        Redraw();
    }
    Default();
    return true;
}

void COFCtrl::OnSize(UINT nType, int cx, int cy)
{
    Default();
    Redraw();
}

void COFCtrl::OnKillFocus(CWnd* pNewWnd)
{
    Default();
    sigKillFocus();
}

void COFCtrl::Redraw()
{
    Invalidate(true);
    UpdateWindow();
}
