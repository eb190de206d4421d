// A window's scroll bars and its caret, which the layer draws itself (there is no system caret).
#include "Win/Gui/Wnd.h"

#include "Win/Gui/WndPrivate.h"

#include <QGuiApplication>
#include <QWindow>

namespace Win
{

// Scroll bars ----------------------------------------------------------------------------------

void CWnd::ShowScrollBar(int nBar, bool bShow)
{
    if (!m_p->pBridge)
        return;
    for (int b : {SB_HORZ, SB_VERT})
    {
        if (nBar != b && nBar != SB_BOTH)
            continue;
        m_p->pBridge->EnsureBar(b);
        m_p->pBridge->m_bars[b].bShown = bShow;
        m_p->pBridge->ApplyBar(b);
        if (QScrollBar* pBar = m_p->pBridge->m_bars[b].pBar)
        {
            const bool bVisible = bShow && (pBar->isEnabled() || m_p->pBridge->m_bars[b].bDisableNoScroll);
            if (m_p->pBridge->BarShown(b) != bVisible)
            {
                pBar->setVisible(bVisible);
                m_p->pBridge->Layout();
            }
        }
    }
}

int CWnd::SetScrollInfo(int nBar, const SCROLLINFO& info, bool bRedraw)
{
    if (!m_p->pBridge || (nBar != SB_HORZ && nBar != SB_VERT))
        return 0;
    auto& bar = m_p->pBridge->m_bars[nBar];
    const bool bNew = !bar.pBar;
    if (bNew)
    {
        m_p->pBridge->EnsureBar(nBar);
        bar.bShown = true;
    }
    SCROLLINFO& cur = bar.info;
    const SCROLLINFO old = cur;
    const bool bOldDisableNoScroll = bar.bDisableNoScroll;
    if (info.fMask & SIF_RANGE)
    {
        cur.nMin = info.nMin;
        cur.nMax = info.nMax;
    }
    if (info.fMask & SIF_PAGE)
        cur.nPage = info.nPage;
    if (info.fMask & SIF_POS)
        cur.nPos = info.nPos;
    bar.bDisableNoScroll = info.fMask & SIF_DISABLENOSCROLL;
    // Windows keeps the page within the range and the position within what can be scrolled.
    cur.nPage = std::min<UINT>(cur.nPage, UINT(std::max(0, cur.nMax - cur.nMin + 1)));
    cur.nPos = std::clamp(cur.nPos, cur.nMin, m_p->pBridge->ScrollLimit(nBar));
    // A bar whose range, page and position stay as they were is not painted again: the view sets
    // them after every keystroke, and a bar's paint costs more than the line typed in.
    const bool bChanged = bNew || cur.nMin != old.nMin || cur.nMax != old.nMax || cur.nPage != old.nPage ||
                          cur.nPos != old.nPos || bar.bDisableNoScroll != bOldDisableNoScroll;
    if (!bChanged)
        return cur.nPos;
    m_p->pBridge->ApplyBar(nBar);
    if (bRedraw && bar.pBar)
        bar.pBar->update();
    return cur.nPos;
}

bool CWnd::GetScrollInfo(int nBar, SCROLLINFO* pInfo, UINT nMask) const
{
    if (!m_p->pBridge || (nBar != SB_HORZ && nBar != SB_VERT) || !pInfo)
        return false;
    const auto& bar = m_p->pBridge->m_bars[nBar];
    if (!bar.pBar)
        return false;
    const SCROLLINFO& cur = bar.info;
    pInfo->fMask = nMask;
    if (nMask & SIF_RANGE)
    {
        pInfo->nMin = cur.nMin;
        pInfo->nMax = cur.nMax;
    }
    if (nMask & SIF_PAGE)
        pInfo->nPage = cur.nPage;
    if (nMask & SIF_POS)
        pInfo->nPos = cur.nPos;
    if (nMask & SIF_TRACKPOS)
        pInfo->nTrackPos = bar.bTracking ? cur.nTrackPos : cur.nPos;
    return true;
}

int CWnd::SetScrollPos(int nBar, int nPos, bool bRedraw)
{
    const int nOld = GetScrollPos(nBar);
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = nPos;
    SetScrollInfo(nBar, si, bRedraw);
    return nOld;
}

int CWnd::GetScrollPos(int nBar) const
{
    SCROLLINFO si;
    return GetScrollInfo(nBar, &si, SIF_POS) ? si.nPos : 0;
}

void CWnd::SetScrollRange(int nBar, int nMin, int nMax, bool bRedraw)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = nMin;
    si.nMax = nMax;
    SetScrollInfo(nBar, si, bRedraw);
}

int CWnd::GetScrollLimit(int nBar) const
{
    return m_p->pBridge && (nBar == SB_HORZ || nBar == SB_VERT) ? m_p->pBridge->ScrollLimit(nBar) : 0;
}

// Caret ------------------------------------------------------------------------------------------

namespace
{

// The caret shows at once, and blinks from now on where a blink is seen.
void RestartCaretBlink()
{
    if (!g_caret.pTimer)
        return;
    g_caret.bBlinkOn = true;
    if (g_caret.Blinks())
        g_caret.pTimer->start();
    else
        g_caret.pTimer->stop();
}

} // namespace

void CWnd::CreateSolidCaret(int nWidth, int nHeight)
{
    DestroyCaret();
    if (!m_pWidget)
        return;
    g_caret.pWidget = m_pWidget;
    g_caret.pOwner = this;
    g_caret.size = QSize(std::max(nWidth, 1), std::max(nHeight, 1));
    g_caret.pos = QPoint();
    g_caret.nHideCount = 1;
    g_caret.bBlinkOn = true;
    g_caret.pTimer = new QTimer(m_pWidget);
    g_caret.pTimer->setInterval(int(GetCaretBlinkTime()));
    QObject::connect(g_caret.pTimer, &QTimer::timeout,
                     []
                     {
                         if (!g_caret.Blinks())
                         {
                             // Nothing to blink for: the caret stands shown, and the timer
                             // waits for the caret or its window to come back.
                             g_caret.pTimer->stop();
                             if (!g_caret.bBlinkOn)
                             {
                                 g_caret.bBlinkOn = true;
                                 g_caret.Repaint();
                             }
                             return;
                         }
                         g_caret.bBlinkOn = !g_caret.bBlinkOn;
                         g_caret.Repaint();
                     });
    // The keyboard going to another window, or coming back.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, g_caret.pTimer, [] { RestartCaretBlink(); });
    RestartCaretBlink();
}

void CWnd::SetCaretPos(POINT pt)
{
    if (!g_caret.pOwner)
        return;
    // A hidden caret is not on the screen: moving it repaints nothing (a view that places its
    // caret after every keystroke would otherwise repaint the corner where a new one starts).
    if (g_caret.Visible())
        g_caret.Repaint();
    g_caret.pos = ToQPoint(pt);
    RestartCaretBlink(); // a moved caret shows at once
    if (g_caret.Visible())
        g_caret.Repaint();
    if (g_caret.pWidget && g_caret.pWidget->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

POINT CWnd::GetCaretPos()
{
    return ToPOINT(g_caret.pos);
}

void CWnd::ShowCaret()
{
    if (g_caret.pOwner != this || g_caret.nHideCount == 0)
        return;
    if (--g_caret.nHideCount == 0)
    {
        RestartCaretBlink();
        g_caret.Repaint();
    }
}

void CWnd::HideCaret()
{
    if (g_caret.pOwner != this)
        return;
    if (g_caret.nHideCount++ == 0)
        g_caret.Repaint();
}

void CWnd::DestroyCaret()
{
    if (!g_caret.pOwner)
        return;
    if (g_caret.Visible())
        g_caret.Repaint();
    delete g_caret.pTimer;
    g_caret = SCaret{};
}

UINT CWnd::GetCaretBlinkTime()
{
    const int n = QApplication::cursorFlashTime();
    return n > 0 ? UINT(n / 2) : 530u;
}

void CWnd::SetMouseTracking(bool bTrack)
{
    if (m_pWidget)
        m_pWidget->setMouseTracking(bTrack);
}

void CWnd::DragAcceptFiles(bool bAccept)
{
    if (m_pWidget)
        m_pWidget->setAcceptDrops(bAccept);
}

} // namespace Win
