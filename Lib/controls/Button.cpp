#include "Lib/controls/Button.h"

#include "Win/Gui/DC.h"
#include "Win/Shell.h"
#include "Lib/navigator/DesktopOpener.h"

namespace Controls
{

using namespace Win;

// Hover notices --------------------------------------------------------------------------------

void CHoverNotice::OnMouseMove()
{
    if (m_pWnd->IsWindow())
        m_pWnd->SetTimer(kTimerId, m_nDelayMs);
}

bool CHoverNotice::IsHoverTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId)
        return false;
    m_pWnd->KillTimer(kTimerId);
    return true;
}

void CHoverNotice::OnMouseLeave()
{
    if (m_pWnd->IsWindow())
        m_pWnd->KillTimer(kTimerId);
}

COLORREF PaintFlatFace(CDC& dc, const RECT& rcClient, bool bHot)
{
    if (!bHot)
    {
        dc.FillSolidRect(rcClient, RGB(255, 255, 255));
        return RGB(255, 255, 255);
    }
    dc.FillSolidRect(rcClient, RGB(0, 0, 0));
    dc.FillSolidRect(RECT{rcClient.left + 1, rcClient.top + 1, rcClient.right - 1, rcClient.bottom - 1},
                     kFlatHotFill);
    return kFlatHotFill;
}

// Button ------------------------------------------------------------------------------------

CButton::CButton() : m_hover(this, 1)
{
    m_font.CreatePointFont(100, L"Arial");
}

CButton::~CButton() = default;

void CButton::Release()
{
    if (IsWindow())
        DestroyWindow();
    delete this;
}

bool CButton::Create(CWnd* pParent, const std::wstring& sCaption, const RECT& rect, DWORD dwStyle,
                     bool bSystemLook)
{
    m_sCaption = sCaption;
    m_bSystemLook = bSystemLook;
    if (!CWnd::Create(pParent, kControlId, rect, dwStyle, sCaption))
        return false;
    SendMessage(WM_SETFONT, WPARAM(reinterpret_cast<std::uintptr_t>(m_font.GetSafeHandle())), 0);
    return true;
}

void CButton::OnPaint()
{
    CPaintDC dc(this);
    const RECT rc = GetClientRect();
    CFont* pOldFont = dc.SelectObject(&m_font);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    if (m_bSystemLook)
    {
        // The system's push button: its face and raised edge, the caption centred in the
        // button text colour.
        dc.FillSolidRect(rc, GetSysColor(COLOR_BTNFACE));
        dc.Draw3dRect(&rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        RECT rcText = rc;
        dc.DrawText(m_sCaption, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    else
    {
        const COLORREF crFill = PaintFlatFace(dc, rc, m_bHot);
        if (!m_bLayoutDone)
        {
            // Measured once: the caption keeps its place whatever happens to the button later.
            const SIZE size = dc.GetTextExtent(m_sCaption);
            m_ptText = POINT{(rc.right - rc.left - size.cx) / 2, (rc.bottom - rc.top - size.cy) / 2};
            m_bLayoutDone = true;
        }
        dc.SetBkColor(crFill);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.TextOut(m_ptText.x, m_ptText.y, m_sCaption);
    }
    dc.SetBkMode(nOldMode);
    dc.SelectObject(pOldFont);
}

void CButton::SetHot(bool bHot)
{
    if (m_bHot == bHot)
        return;
    m_bHot = bHot;
    Invalidate(false);
}

void CButton::OnMouseMove(UINT, POINT)
{
    m_hover.OnMouseMove();
}

void CButton::OnTimer(UINT_PTR nIDEvent)
{
    if (m_hover.IsHoverTimer(nIDEvent))
        SetHot(true);
}

void CButton::OnMouseLeave()
{
    m_hover.OnMouseLeave();
    SetHot(false);
}

void CButton::OnLButtonDown(UINT, POINT)
{
    // The press is the action; the button never shows itself pressed.
    sigAction();
}

void CButton::OnLButtonDblClk(UINT, POINT)
{
    // The second press of a quick pair is a press too.
    sigAction();
}

void CButton::OnKeyUp(UINT nChar, UINT, UINT)
{
    // The button's own click from the keyboard.
    if (nChar == VK_SPACE)
        sigAction();
}

// Static link ---------------------------------------------------------------------------------

CStaticLink::CStaticLink()
{
    LOGFONTW lf{};
    lf.lfHeight = 90;
    lf.lfUnderline = 1;
    wcsncpy(lf.lfFaceName, L"MS Shell Dlg", LF_FACESIZE - 1);
    m_font.CreatePointFontIndirect(&lf);
}

CStaticLink::~CStaticLink() = default;

void CStaticLink::Release()
{
    if (IsWindow())
        DestroyWindow();
    delete this;
}

bool CStaticLink::Create(CWnd* pParent, const RECT& rect, const std::wstring& sTarget,
                         const std::wstring& sCaption)
{
    m_sTarget = sTarget;
    return CWnd::Create(pParent, 0, rect, WS_CHILD | WS_VISIBLE, sCaption);
}

void CStaticLink::SizeToText()
{
    SIZE size{};
    {
        CClientDC dc(this);
        CFont* pOldFont = dc.SelectObject(&m_font);
        size = dc.GetTextExtent(GetWindowText());
        dc.SelectObject(pOldFont);
    }
    RECT rect = GetWindowRect();
    if (CWnd* pParent = GetParent())
        pParent->ScreenToClient(&rect);
    MoveWindow(rect.left, rect.top, size.cx, size.cy);
}

void CStaticLink::OnPaint()
{
    CPaintDC dc(this);
    // The window promises to paint every pixel (the toolkit leaves the rest undefined): the
    // face colour of dialogs, which the link's parents have, fills around the text.
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
    CFont* pOldFont = dc.SelectObject(&m_font);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 255));
    dc.TextOut(0, 0, GetWindowText());
    dc.SetBkMode(nOldMode);
    dc.SelectObject(pOldFont);
}

void CStaticLink::OnMouseMove(UINT, POINT)
{
    SetCursor(LoadStandardCursor(EStdCursor::Hand));
}

bool CStaticLink::OnSetCursor(CWnd*, UINT nHitTest, UINT)
{
    if (nHitTest != HTCLIENT)
        return false;
    // The hand for as long as the mouse is over the link.
    SetCursor(LoadStandardCursor(EStdCursor::Hand));
    return true;
}

void CStaticLink::OnMouseLeave()
{
    SetCursor(LoadStandardCursor(EStdCursor::Arrow));
}

void CStaticLink::OnLButtonDown(UINT, POINT)
{
    QM::SDK::OpenWithDesktop(m_sTarget, this);
}

} // namespace Controls
