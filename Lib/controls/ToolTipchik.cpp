#include "ToolTipchik.h"

#include "Win/Gui/DC.h"

#include <algorithm>

using namespace Win;

// The font is made when the pop-up is first painted: controls that own a pop-up are built long
// before one shows (a preference page at start-up), and matching a font costs.
CToolTipchik::CToolTipchik() = default;

RECT CToolTipchik::MeasureText(RECT rect, const std::wstring& sText)
{
    // Rough character-count estimates: the pop-up only has to be about right.
    LONG nWidest = -1;
    std::size_t nStart = 0;
    for (std::size_t nBreak = sText.find(L'\n'); nBreak != std::wstring::npos;
         nBreak = sText.find(L'\n', nStart))
    {
        nWidest = std::max(nWidest, LONG(nBreak - nStart) * 11);
        rect.bottom += 16;
        nStart = nBreak + 1;
    }
    if (nWidest >= 0)
        rect.right = rect.left + nWidest;
    return rect;
}

void CToolTipchik::ShowText(RECT rect, const std::wstring& sText, CWnd* pParent)
{
    if (IsWindow())
        DestroyWindow();
    m_sText = sText;
    // A bordered pop-up that is not shown until the timer says so.
    if (Create(pParent, 0, MeasureText(rect, sText), WS_POPUP | WS_BORDER, {}, WS_EX_NOACTIVATE))
        SetTimer(SHOW_TIMER, SHOW_DELAY_MS);
}

void CToolTipchik::OnTimer(UINT_PTR nIDEvent)
{
    // The timer keeps running: the pop-up comes back every second until it is clicked.
    if (nIDEvent == SHOW_TIMER)
        ShowWindow(SW_SHOWNOACTIVATE);
}

void CToolTipchik::HideOnClick()
{
    ShowWindow(SW_HIDE);
    KillTimer(SHOW_TIMER);
}

LRESULT CToolTipchik::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_MOUSEACTIVATE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // A click on the pop-up: no activation reaches it here, the button press is the click.
        HideOnClick();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CToolTipchik::OnPaint()
{
    CPaintDC dc(this);
    // The whole pop-up gets the tool-tip colour (the window is sized by estimate, so the
    // text's own estimate could leave part of it unpainted).
    RECT rcText = GetClientRect();
    dc.FillSolidRect(&rcText, GetSysColor(COLOR_INFOBK));
    if (!m_font.GetSafeHandle())
        m_font.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    CFont* pOldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
    dc.DrawText(m_sText, &rcText, DT_NOCLIP | DT_NOPREFIX);
    dc.SelectObject(pOldFont);
}
