#include "Quillmere/View/WndSignals.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Logger/Logger.h"
#include "Quillmere/View/ScrolBarImpl.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Wnd.h"

#include <algorithm>
#include <string>

using namespace Win;

CWndSignals::CWndSignals(CWnd& wnd, QM::Editor::IWnd& face, CVertScrollBar& vert, CHorzScrollBar& horz,
                         ErrorHandler fnError)
    : m_wnd(wnd), m_face(face), m_vert(vert), m_horz(horz), m_fnError(std::move(fnError))
{
}

CWndSignals::~CWndSignals() = default;

CDC* CWndSignals::GetDC()
{
    if (!m_pDC)
        m_pDC = std::make_unique<CPaintDC>(&m_wnd);
    return m_pDC.get();
}

void CWndSignals::CreateCaret(int x, int y, int nWidth, int nHeight)
{
    // Placed before it shows: it appears where it belongs and nowhere else.
    m_wnd.CreateSolidCaret(nWidth, nHeight);
    CWnd::SetCaretPos(POINT{x, y});
    m_wnd.ShowCaret();
}

POINT CWndSignals::ClientToScreen(POINT pt) const
{
    m_wnd.ClientToScreen(&pt);
    return pt;
}

POINT CWndSignals::ScreenToClient(POINT pt) const
{
    m_wnd.ScreenToClient(&pt);
    return pt;
}

int CWndSignals::Modifiers()
{
    // The state as of the event being handled: what the user held when the key or the button
    // went down, whatever happened since.
    return ((GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0) | ((GetKeyState(VK_CONTROL) & 0x8000) ? 2 : 0) |
           ((GetKeyState(VK_MENU) & 0x8000) ? 4 : 0);
}

bool CWndSignals::AcceptsChar(wchar_t ch)
{
    if (ch == 8 || ch == 9 || ch == 13)
        return true;
    // What would change the text of an edit control: printable characters, not the control
    // characters of either range (dead keys never arrive as characters here).
    if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0))
        return false;
    return true;
}

bool CWndSignals::PreTranslate(MSG* pMsg)
{
    try
    {
        if (m_face.sigPreTranslate(pMsg, &m_wnd))
            return true;
        if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)
            return m_face.sigKeyDown(QM::Base::VK{int(pMsg->wParam), Modifiers()});
        if (pMsg->message == WM_KEYUP || pMsg->message == WM_SYSKEYUP)
            return m_face.sigKeyUp(QM::Base::VK{int(pMsg->wParam), Modifiers()});
    }
    catch (const QM::Base::CException& e)
    {
        // Shown or recovered from; the message goes on to its normal processing.
        if (m_fnError)
            m_fnError(e);
    }
    return false;
}

bool CWndSignals::Char(UINT nChar)
{
    // Backspace is the edit view's key: it deletes on its key-down.
    if (nChar == 8)
        return false;
    const wchar_t ch = wchar_t(nChar);
    if (!AcceptsChar(ch))
        return false;
    const int nMods = Modifiers();
    // AltGr arrives as Ctrl+Alt, and its characters pass.
    if (!(nMods & 2) || (nMods & 4))
    {
        try
        {
            m_face.sigChar(ch);
        }
        catch (const QM::Base::CException& e)
        {
            if (m_fnError)
                m_fnError(e);
        }
    }
    return true;
}

template <class Fn> void CWndSignals::Quietly(Fn&& fn)
{
    try
    {
        fn();
    }
    catch (const std::exception&)
    {
        // Mouse handlers that fail leave the view as it was.
    }
}

void CWndSignals::LButtonDown(POINT pt)
{
    Quietly([&] { m_face.sigLButtonDown(pt.x, pt.y, Modifiers()); });
    m_wnd.SetCapture();
}

void CWndSignals::LButtonUp(POINT pt)
{
    Quietly([&] { m_face.sigLButtonUp(pt.x, pt.y, Modifiers()); });
    CWnd::ReleaseCapture();
    Quietly([&] { m_face.sigLButtonReleased(pt.x, pt.y, Modifiers()); });
}

void CWndSignals::LButtonDblClk(POINT pt)
{
    Quietly([&] { m_face.sigLButtonDblClk(pt.x, pt.y, Modifiers()); });
    m_wnd.SetCapture();
}

void CWndSignals::RButtonDown(POINT pt)
{
    Quietly([&] { m_face.sigRButtonDown(pt.x, pt.y); });
}

void CWndSignals::MouseMove(POINT pt)
{
    Quietly([&] { m_face.sigMouseMove(pt.x, pt.y, Modifiers()); });
}

bool CWndSignals::SetCursor(UINT nHitTest)
{
    if (nHitTest == HTCLIENT)
    {
        POINT pt = GetCursorPos();
        m_wnd.ScreenToClient(&pt);
        if (m_face.sigSetCursor(pt.x, pt.y))
            return true;
    }
    Win::SetCursor(LoadStandardCursor(EStdCursor::Arrow));
    return false;
}

void CWndSignals::Scroll(bool bVertical, UINT nCode, QM::Editor::IViewEdit* pView)
{
    if (nCode == SB_ENDSCROLL || !QM::Base::IsAlive(pView))
        return;
    CBaseScrollBar& bar =
        bVertical ? static_cast<CBaseScrollBar&>(m_vert) : static_cast<CBaseScrollBar&>(m_horz);
    SCROLLINFO info{};
    info.fMask = SIF_ALL;
    m_wnd.GetScrollInfo(bVertical ? SB_VERT : SB_HORZ, &info);
    const int nLine = bar.GetLineSize();
    const int nPage = int(info.nPage);
    int nPos = info.nPos;
    switch (nCode)
    {
    case SB_LINEUP:
        nPos -= nLine;
        break;
    case SB_LINEDOWN:
        nPos += nLine;
        break;
    case SB_PAGEUP:
        nPos += nLine - nPage;
        break;
    case SB_PAGEDOWN:
        nPos += nPage - nLine;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        nPos = info.nTrackPos;
        break;
    case SB_TOP:
        nPos = 0;
        break;
    case SB_BOTTOM:
        nPos = info.nMax - nPage + nLine;
        break;
    default:
        break;
    }
    if (nCode <= SB_BOTTOM)
        nPos = std::clamp(nPos, 0, std::max(0, info.nMax - nPage + nLine));
    if (nPos < 0 || nPos > bar.GetMax())
        return;
    bar.SetPos(nPos);
    bar.sigScrolled();
    UpdateScrollBars(bVertical ? 1 : 0);
}

bool CWndSignals::Wheel(UINT nFlags, short zDelta, QM::Editor::IViewEdit* pView)
{
    if (!QM::Base::IsAlive(pView))
        return true;
    if (nFlags & MK_CONTROL)
    {
        pView->GetSettings()->ChangeFontSize(zDelta / 120);
        return true;
    }
    const int nStep = 5 * pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
    const int nPos = m_vert.GetPos() + (zDelta > 0 ? -nStep : nStep);
    if (nPos > m_vert.GetMax() - m_vert.GetPageSize() + nStep)
        return true;
    m_vert.SetPos(std::max(0, nPos));
    m_vert.sigScrolled();
    return false;
}

void CWndSignals::UpdateScrollBars(int nWhich)
{
    if (nWhich == 1 || nWhich == 3)
        m_vert.Update();
    if (nWhich == 0 || nWhich == 3)
        m_horz.Update();
}

namespace
{

// The off-screen bitmap every window paints through, made again only when a window larger than
// it paints: a keystroke's paint need not allocate and clear a whole window's worth, and ten
// open documents (each a view, hidden but one) hold one window's worth, not ten. It only ever
// holds what the paint under way drew (each paint clears the part it copies out first), so any
// window may use it; a paint that comes while another is under way (one started from inside a
// painter) takes a bitmap of its own. Never destroyed: windows may paint while the program ends.
struct SSharedPaintBitmap
{
    CBitmap bitmap;
    bool bInUse = false;
};

SSharedPaintBitmap& SharedPaintBitmap()
{
    static auto* s_pShared = new SSharedPaintBitmap;
    return *s_pShared;
}

} // namespace

void CWndSignals::Paint(CDC* pDC, COLORREF crBackground, const SPaintSource& source)
{
    const RECT rcClient = m_wnd.GetClientRect();
    const int nWidth = std::max(1, int(rcClient.right - rcClient.left));
    const int nHeight = std::max(1, int(rcClient.bottom - rcClient.top));
    SSharedPaintBitmap& shared = SharedPaintBitmap();
    CBitmap own;
    CBitmap& bitmap = shared.bInUse ? own : shared.bitmap;
    if (const SIZE size = bitmap.GetSize(); size.cx < nWidth || size.cy < nHeight)
        if (!bitmap.CreateCompatibleBitmap(pDC, std::max<int>(nWidth, size.cx), std::max<int>(nHeight, size.cy)))
            throw QM::Base::CCriticalError(
                std::string(
                    "m_pCacheBitmap->CreateCompatibleBitmap(pDC, rcClient.Width(), rcClient.Height())"),
                source.nBitmapLine, source.szSource);
    struct SInUse
    {
        bool& bInUse;
        const bool bWas;
        ~SInUse() { bInUse = bWas; }
    } inUse{shared.bInUse, shared.bInUse};
    shared.bInUse = true;
    CDC cacheDC;
    if (!cacheDC.CreateCompatibleDC(pDC))
        throw QM::Base::CCriticalError(std::string("cacheDC.CreateCompatibleDC(pDC)"), source.nContextLine,
                                       source.szSource);
    CBitmap* pOld = cacheDC.SelectObject(&bitmap);
    // Only the part of the window asked for is painted (a keystroke asks for the rows it
    // changed); the painters leave out what lies outside the clip.
    RECT rcPaint = m_wnd.GetPaintRect();
    const RECT rcBitmap{0, 0, nWidth, nHeight};
    if (rcPaint.IsEmpty())
        rcPaint = rcBitmap;
    rcPaint.left = std::max(rcPaint.left, rcBitmap.left);
    rcPaint.top = std::max(rcPaint.top, rcBitmap.top);
    rcPaint.right = std::min(rcPaint.right, rcBitmap.right);
    rcPaint.bottom = std::min(rcPaint.bottom, rcBitmap.bottom);
    // The bitmap holds what an earlier paint left there: the part painted now is cleared to
    // the text's background first, so a strip the painters miss never shows old pixels.
    cacheDC.FillSolidRect(&rcPaint, crBackground);
    cacheDC.IntersectClipRect(&rcPaint);
    try
    {
        m_face.sigPaint(&cacheDC);
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                std::string("Painting the text view failed: ") + e.what());
    }
    pDC->BitBlt(rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top,
                &cacheDC, rcPaint.left, rcPaint.top, SRCCOPY);
    cacheDC.SelectObject(pOld);
    cacheDC.DeleteDC();
}
