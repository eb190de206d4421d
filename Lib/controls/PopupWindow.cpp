#include "Lib/controls/PopupWindow.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IToolTipManager.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/ZOrder.h"

#include <algorithm>

namespace Controls
{

using namespace Win;

// Pop-up window ------------------------------------------------------------------------------

CPopupWindow::CPopupWindow(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}

CPopupWindow::~CPopupWindow()
{
    m_parentClosed.disconnect();
    if (m_pParent)
        std::erase(m_pParent->m_aChildren, this);
    for (CPopupWindow* pChild : m_aChildren)
        pChild->m_pParent = nullptr;
}

void CPopupWindow::Release()
{
    if (IsWindow())
        DestroyWindow();
    delete this;
}

bool CPopupWindow::Create(CWnd* pParent, const RECT& rect, bool bTakeFocus)
{
    m_bTakeFocus = bTakeFocus;
    if (!CWnd::Create(pParent, 0, rect, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS))
        return false;
    if (bTakeFocus)
        SetFocus();
    RaiseAboveSiblings(this);
    return true;
}

void CPopupWindow::Hide()
{
    if (IsWindow())
        ShowWindow(SW_HIDE);
}

void CPopupWindow::ShowAt(int x, int y)
{
    if (!IsWindow())
        return;
    const RECT rect = GetWindowRect();
    MoveWindow(x, y + kShowOffset, rect.right - rect.left, rect.bottom - rect.top);
    ShowWindow(SW_SHOWNOACTIVATE);
    RaiseAboveSiblings(this);
}

void CPopupWindow::SetParentPopup(IPopupWindow* pParent)
{
    m_parentClosed.disconnect();
    if (m_pParent)
        std::erase(m_pParent->m_aChildren, this);
    m_pParent = dynamic_cast<CPopupWindow*>(pParent);
    if (!m_pParent)
        return;
    m_pParent->m_aChildren.push_back(this);
    m_parentClosed = m_pParent->sigClosed.connect([this](IPopupWindow* p) { OnParentClosed(p); });
}

void CPopupWindow::OnPaint()
{
    CPaintDC dc(this);
    const RECT client = GetClientRect();
    const RECT panel{client.left, client.top, client.right - kShadow, client.bottom - kShadow};
    // The shadow at the right and the bottom, from the panel's edge outwards: darkest (65% of
    // white) next to the panel, lightening towards the window's own edge.
    for (int i = 0; i < kShadow; ++i)
    {
        const BYTE level = BYTE(255 * (65 + (100 - 65) * i / kShadow) / 100);
        const COLORREF cr = RGB(level, level, level);
        dc.FillSolidRect(
            RECT{panel.right + i, client.top + kShadow + i, panel.right + i + 1, client.bottom - i}, cr);
        dc.FillSolidRect(
            RECT{client.left + kShadow + i, panel.bottom + i, client.right - i, panel.bottom + i + 1}, cr);
    }
    dc.FillSolidRect(panel, RGB(0, 0, 0));
    dc.FillSolidRect(RECT{panel.left + 1, panel.top + 1, panel.right - 1, panel.bottom - 1},
                     RGB(255, 255, 255));
}

void CPopupWindow::OnLButtonDown(UINT, POINT)
{
    sigAction();
}

LRESULT CPopupWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN)
    {
        MSG msg;
        msg.hwnd = GetSafeHwnd();
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        sigKeyDown(msg);
        if (!IsWindow())
            return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CPopupWindow* CPopupWindow::FocusOwner()
{
    CPopupWindow* pOwner = this;
    while (pOwner->m_pParent && pOwner->m_pParent->m_bTakeFocus && pOwner->m_pParent->IsWindow())
        pOwner = pOwner->m_pParent;
    return pOwner;
}

bool CPopupWindow::HoldsWindow(const CWnd* pWnd) const
{
    if (!pWnd || !IsWindow())
        return false;
    if (pWnd == this || IsChild(pWnd))
        return true;
    return std::any_of(m_aChildren.begin(), m_aChildren.end(),
                       [pWnd](const CPopupWindow* p) { return p->HoldsWindow(pWnd); });
}

void CPopupWindow::Close()
{
    if (!IsWindow())
        return;
    sigClosed(this);
    if (IsWindow())
        DestroyWindow();
}

void CPopupWindow::OnParentClosed(IPopupWindow*)
{
    // Pop-ups close as a chain, whoever has the focus.
    if (m_bTakeFocus)
        Close();
}

void CPopupWindow::HideMainToolTip()
{
    if (!m_pApp)
        return;
    try
    {
        if (QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame())
            if (QM::SDK::IToolTipManager* pTips = pFrame->GetToolTipManager())
                pTips->Hide();
    }
    catch (const std::exception&)
    {
        // No frame yet, or one being torn down: there is no tip to hide.
    }
}

void CPopupWindow::OnKillFocus(CWnd* pNewWnd)
{
    HideMainToolTip();
    if (!m_bTakeFocus || !IsWindow())
        return;
    CPopupWindow* pOwner = FocusOwner();
    // A pop-up that names a parent which keeps no focus of its own closes only with that parent.
    if (pOwner == this && m_pParent)
        return;
    if (pOwner->HoldsWindow(pNewWnd))
        return;
    // Decided from the message queue, once the focus has settled: the toolkit is still moving it
    // now (a window must not go in the middle of that), and a pop-up that took it may name its
    // parent only once it is made.
    std::weak_ptr<bool> life = pOwner->m_pLife;
    PostToUIThread(
        [life, pOwner]
        {
            if (life.expired() || !pOwner->IsWindow() || pOwner->HoldsWindow(CWnd::GetFocus()))
                return;
            pOwner->Close();
        });
}

// Pop-up controller --------------------------------------------------------------------------

CPopupWndCtrl::CPopupWndCtrl() : m_hover(this, 1)
{
    m_font.CreatePointFont(90, L"Arial");
}

CPopupWndCtrl::~CPopupWndCtrl() = default;

void CPopupWndCtrl::Release()
{
    if (IsWindow())
        DestroyWindow();
    delete this;
}

bool CPopupWndCtrl::Create(CWnd* pParent, const RECT& rect, const std::wstring& sCaption,
                           IPopupWindow* pPopup, CWnd* pPopupParent, const RECT& rcPopup)
{
    m_sCaption = sCaption;
    m_pPopup = pPopup;
    m_pPopupParent = pPopupParent;
    m_rcPopup = rcPopup;
    if (!CWnd::Create(pParent, kControlId, rect, WS_CHILD | WS_VISIBLE, sCaption))
        return false;
    SendMessage(WM_SETFONT, WPARAM(reinterpret_cast<std::uintptr_t>(m_font.GetSafeHandle())), 0);
    return true;
}

void CPopupWndCtrl::HidePopup()
{
    if (m_pPopup)
        m_pPopup->Hide();
}

void CPopupWndCtrl::OnPaint()
{
    CPaintDC dc(this);
    const RECT rc = GetClientRect();
    const COLORREF crFill = PaintFlatFace(dc, rc, m_bHot);
    CFont* pOldFont = dc.SelectObject(&m_font);
    if (!m_bLayoutDone)
    {
        m_nTextTop = (rc.bottom - rc.top - dc.GetTextExtent(m_sCaption).cy) / 2;
        m_bLayoutDone = true;
    }
    dc.SetBkColor(crFill);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(10, m_nTextTop, m_sCaption);
    dc.SelectObject(pOldFont);
    // The small black arrow that marks the pop-up.
    const int nMiddle = (rc.top + rc.bottom) / 2;
    const POINT aArrow[3] = {
        {rc.right - 7, nMiddle - 3}, {rc.right - 7, nMiddle + 3}, {rc.right - 4, nMiddle}};
    CBrush black(RGB(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush* pOldBrush = dc.SelectObject(&black);
    CPen* pOldPen = dc.SelectObject(&pen);
    dc.Polygon(aArrow, 3);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
}

void CPopupWndCtrl::OnMouseMove(UINT, POINT)
{
    m_hover.OnMouseMove();
}

void CPopupWndCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (m_hover.IsHoverTimer(nIDEvent))
        OnHover();
}

void CPopupWndCtrl::OnHover()
{
    if (!m_bHot)
    {
        m_bHot = true;
        Invalidate(false);
    }
    if (!m_pPopup || (m_pPopup->GetWnd() && m_pPopup->GetWnd()->IsWindow()))
        return;
    sigBeforePopup();
    m_pPopup->Create(m_pPopupParent, m_rcPopup, true);
    sigPopupShown();
}

void CPopupWndCtrl::OnMouseLeave()
{
    m_hover.OnMouseLeave();
    if (!m_bHot)
        return;
    m_bHot = false;
    Invalidate(false);
}

} // namespace Controls
