// The bridge between a window's widget and its CWnd: the widget's events become the window's
// messages, its timers and scroll bars the window's.
#include "Win/Gui/WndPrivate.h"

#include <optional>

namespace Win
{

HWND CWndBridge::s_hLostFocus = nullptr;
std::unordered_map<const QWidget*, CWndBridge*> CWndBridge::s_bridges;
CWndBridge::SSwallowedKey CWndBridge::s_swallowedKey;

namespace
{

// Where the pointer was when the last mouse event reached one of our windows.
std::optional<POINT> g_lastPointer;

POINT PointerOf(const QPoint& global)
{
    g_lastPointer = ToPOINT(global);
    return *g_lastPointer;
}

// The pointer's place for a key's messages: where a mouse event last saw it. Asking the display
// server (QCursor::pos) is a round trip that each keystroke would wait for several times, and no
// handler reads a key message's point.
POINT PointerForKey()
{
    if (!g_lastPointer)
        g_lastPointer = ToPOINT(QCursor::pos());
    return *g_lastPointer;
}

} // namespace

CWndBridge::CWndBridge(CWnd* pWnd, QWidget* pWidget, bool bOwnSurface)
    : QObject(pWidget), m_pWnd(pWnd), m_pWidget(pWidget), m_bOwnSurface(bOwnSurface)
{
    pWidget->installEventFilter(this);
    s_bridges[pWidget] = this;
}

CWndBridge::~CWndBridge()
{
    s_bridges.erase(m_pWidget);
    if (m_pWnd)
        m_pWnd->DetachFromWidget(true);
}

CWndBridge* CWndBridge::Of(const QWidget* pWidget)
{
    const auto it = s_bridges.find(pWidget);
    return it == s_bridges.end() ? nullptr : it->second;
}

void CWndBridge::Detach()
{
    m_pWnd = nullptr;
}

UINT_PTR CWndBridge::SetTimer(UINT_PTR nID, UINT nElapse)
{
    KillTimer(nID);
    const int nQtId = startTimer(std::chrono::milliseconds(std::max<UINT>(nElapse, 1)), Qt::PreciseTimer);
    if (nQtId == 0)
        return 0;
    m_timers[nID] = nQtId;
    return nID;
}

bool CWndBridge::KillTimer(UINT_PTR nID)
{
    const auto it = m_timers.find(nID);
    if (it == m_timers.end())
        return false;
    killTimer(it->second);
    m_timers.erase(it);
    return true;
}

QScrollBar* CWndBridge::EnsureBar(int nBar)
{
    SBar& b = m_bars[nBar];
    if (!b.pBar)
    {
        b.pBar = new QScrollBar(nBar == SB_VERT ? Qt::Vertical : Qt::Horizontal, m_pWidget);
        b.pBar->setFocusPolicy(Qt::NoFocus);
        b.pBar->hide();
        QObject::connect(b.pBar, &QAbstractSlider::actionTriggered, this,
                         [this, nBar](int nAction) { OnBarAction(nBar, nAction); });
        QObject::connect(b.pBar, &QAbstractSlider::sliderReleased, this,
                         [this, nBar] { OnBarReleased(nBar); });
        b.info.fMask = 0;
    }
    return b.pBar;
}

int CWndBridge::ScrollLimit(int nBar) const
{
    const SCROLLINFO& i = m_bars[nBar].info;
    const int nPage = int(i.nPage);
    return std::max(i.nMin, i.nMax - std::max(nPage - 1, 0));
}

void CWndBridge::ApplyBar(int nBar)
{
    SBar& b = m_bars[nBar];
    if (!b.pBar)
        return;
    const SCROLLINFO& i = b.info;
    const QSignalBlocker block(b.pBar);
    b.pBar->setRange(i.nMin, ScrollLimit(nBar));
    b.pBar->setPageStep(std::max<int>(int(i.nPage), 1));
    if (!b.bTracking)
        b.pBar->setSliderPosition(i.nPos);
    // As on Windows: a bar whose page covers the range goes away, or is disabled when asked.
    const bool bNeeded = i.nMax > i.nMin && (i.nPage == 0 || int(i.nPage) <= i.nMax - i.nMin);
    bool bVisible = b.bShown && (bNeeded || b.bDisableNoScroll);
    b.pBar->setEnabled(bNeeded);
    if (bVisible != BarShown(nBar))
    {
        b.pBar->setVisible(bVisible);
        Layout();
    }
}

bool CWndBridge::BarShown(int nBar) const
{
    // isVisible() is false for every child of a window that is not on screen yet: a bar shown
    // then would be left out of the layout and keep the toolkit's default place (top left).
    const QScrollBar* pBar = m_bars[nBar].pBar;
    return pBar && !pBar->isHidden();
}

void CWndBridge::Layout()
{
    if (!m_pWidget)
        return;
    const QSize size = m_pWidget->size();
    QScrollBar* v = m_bars[SB_VERT].pBar;
    QScrollBar* h = m_bars[SB_HORZ].pBar;
    const bool bV = BarShown(SB_VERT);
    const bool bH = BarShown(SB_HORZ);
    const int nExtent = m_pWidget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pWidget);
    if (bV)
        v->setGeometry(size.width() - nExtent, 0, nExtent, size.height() - (bH ? nExtent : 0));
    if (bH)
        h->setGeometry(0, size.height() - nExtent, size.width() - (bV ? nExtent : 0), nExtent);
}

QSize CWndBridge::ClientSize() const
{
    QSize s = m_pWidget ? m_pWidget->size() : QSize();
    const int nExtent =
        m_pWidget ? m_pWidget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pWidget) : 0;
    if (BarShown(SB_VERT))
        s.setWidth(std::max(0, s.width() - nExtent));
    if (BarShown(SB_HORZ))
        s.setHeight(std::max(0, s.height() - nExtent));
    return s;
}

QRect CWndBridge::BarCorner() const
{
    if (!m_pWidget || !BarShown(SB_VERT) || !BarShown(SB_HORZ))
        return QRect();
    const QSize client = ClientSize();
    return QRect(QPoint(client.width(), client.height()), m_pWidget->size() - client);
}

void CWndBridge::OnBarAction(int nBar, int nAction)
{
    SBar& b = m_bars[nBar];
    UINT nCode = SB_ENDSCROLL;
    switch (nAction)
    {
    case QAbstractSlider::SliderSingleStepAdd:
        nCode = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        nCode = SB_LINEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        nCode = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        nCode = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderToMinimum:
        nCode = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        nCode = SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove:
        nCode = SB_THUMBTRACK;
        break;
    default:
        return;
    }
    int nPos = b.info.nPos;
    if (nCode == SB_THUMBTRACK)
    {
        b.bTracking = true;
        nPos = b.pBar->sliderPosition();
        b.info.nTrackPos = nPos;
    }
    SendScroll(nBar, nCode, nPos);
    // The window moves its own bar (SetScrollPos); the toolkit must not move it on its own.
    if (nCode != SB_THUMBTRACK && b.pBar)
        b.pBar->setSliderPosition(b.info.nPos);
}

void CWndBridge::OnBarReleased(int nBar)
{
    SBar& b = m_bars[nBar];
    if (!b.bTracking)
        return;
    const int nPos = b.info.nTrackPos;
    SendScroll(nBar, SB_THUMBPOSITION, nPos);
    b.bTracking = false;
    SendScroll(nBar, SB_ENDSCROLL, b.info.nPos);
    if (b.pBar)
    {
        const QSignalBlocker block(b.pBar);
        b.pBar->setSliderPosition(b.info.nPos);
    }
}

void CWndBridge::SendScroll(int nBar, UINT nCode, int nPos)
{
    if (m_pWnd)
        m_pWnd->SendMessage(nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(int(nCode), nPos & 0xFFFF),
                            0);
}

bool CWndBridge::eventFilter(QObject* pObj, QEvent* e)
{
    if (pObj != m_pWidget || !m_pWnd)
        return false;
    CWnd* pWnd = m_pWnd;
    switch (e->type())
    {
    case QEvent::Paint:
        if (!m_bOwnSurface)
            return false;
        Paint(static_cast<QPaintEvent*>(e));
        return true;
    case QEvent::ShortcutOverride:
        return OnShortcutOverride(static_cast<QKeyEvent*>(e));
    case QEvent::KeyPress:
        return OnKey(static_cast<QKeyEvent*>(e), false);
    case QEvent::KeyRelease:
        return OnKey(static_cast<QKeyEvent*>(e), true);
    case QEvent::InputMethod:
        return OnInputMethod(static_cast<QInputMethodEvent*>(e));
    case QEvent::InputMethodQuery:
        return OnInputMethodQuery(static_cast<QInputMethodQueryEvent*>(e));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return OnMouse(static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
        return OnWheel(static_cast<QWheelEvent*>(e));
    case QEvent::Leave:
        Dispatch(WM_MOUSELEAVE, 0, 0);
        return false;
    case QEvent::ContextMenu:
    {
        auto* ce = static_cast<QContextMenuEvent*>(e);
        const LPARAM l = ce->reason() == QContextMenuEvent::Keyboard
                             ? MAKELPARAM(-1, -1)
                             : MAKELPARAM(ce->globalPos().x(), ce->globalPos().y());
        return Dispatch(WM_CONTEXTMENU, WPARAM(reinterpret_cast<std::uintptr_t>(pWnd->GetSafeHwnd())), l);
    }
    case QEvent::FocusIn:
    {
        // The toolkit sends the loss before the gain, so the window that lost the focus
        // is known here.
        const HWND hOld = s_hLostFocus == pWnd->GetSafeHwnd() ? nullptr : s_hLostFocus;
        s_hLostFocus = nullptr;
        Dispatch(WM_SETFOCUS, WPARAM(reinterpret_cast<std::uintptr_t>(hOld)), 0);
        return false;
    }
    case QEvent::FocusOut:
    {
        CWnd* pNew = CWnd::FromWidget(QApplication::focusWidget());
        s_hLostFocus = pWnd->GetSafeHwnd();
        Dispatch(WM_KILLFOCUS, WPARAM(reinterpret_cast<std::uintptr_t>(pNew ? pNew->GetSafeHwnd() : nullptr)),
                 0);
        return false;
    }
    case QEvent::Resize:
    {
        Layout();
        const QSize s = ClientSize();
        UINT nType = SIZE_RESTORED;
        if (m_pWidget->isMinimized())
            nType = SIZE_MINIMIZED;
        else if (m_pWidget->isMaximized())
            nType = SIZE_MAXIMIZED;
        Dispatch(WM_SIZE, nType, MAKELPARAM(s.width(), s.height()));
        return false;
    }
    case QEvent::Move:
    {
        const QPoint p = m_pWidget->isWindow() ? m_pWidget->mapToGlobal(QPoint(0, 0)) : m_pWidget->pos();
        Dispatch(WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
        return false;
    }
    case QEvent::Show:
    case QEvent::Hide:
        if (!e->spontaneous())
            Dispatch(WM_SHOWWINDOW, e->type() == QEvent::Show ? 1 : 0, 0);
        return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (m_pWidget->isWindow())
            Dispatch(WM_ACTIVATE, e->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    {
        // Only files: a drag of text or of anything else is not ours to take.
        auto* pDrag = static_cast<QDropEvent*>(e);
        if (!m_pWidget->acceptDrops() || DroppedFiles(pDrag->mimeData()).empty())
            return false;
        pDrag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop:
    {
        auto* pDrop = static_cast<QDropEvent*>(e);
        if (!m_pWidget->acceptDrops())
            return false;
        std::vector<std::wstring> aPaths = DroppedFiles(pDrop->mimeData());
        if (aPaths.empty())
            return false;
        pDrop->acceptProposedAction();
        pWnd->SendMessage(WM_DROPFILES, WPARAM(reinterpret_cast<std::uintptr_t>(&aPaths)), 0);
        return true;
    }
    case QEvent::Close:
        // Closing is the window's decision: WM_CLOSE, whose default destroys it.
        e->ignore();
        pWnd->SendMessage(WM_CLOSE, 0, 0);
        return true;
    default:
        return false;
    }
}

void CWndBridge::timerEvent(QTimerEvent* e)
{
    for (const auto& [nID, nQtId] : m_timers)
        if (nQtId == e->timerId())
        {
            if (m_pWnd)
                m_pWnd->SendMessage(WM_TIMER, nID, 0);
            return;
        }
}

bool CWndBridge::Dispatch(UINT message, WPARAM w, LPARAM l)
{
    if (!m_pWnd)
        return false;
    m_bDefaultRequested = false;
    const std::size_t nOuterDepth = m_nDispatchDepth;
    m_nDispatchDepth = m_pWnd->m_p->current.size() + 1;
    m_pWnd->SendMessage(message, w, l);
    m_nDispatchDepth = nOuterDepth;
    return m_bOwnSurface || !m_bDefaultRequested;
}

bool CWndBridge::PreTranslateAndDispatch(UINT message, WPARAM w, LPARAM l, POINT pt)
{
    MSG msg{m_pWnd->GetSafeHwnd(), message, w, l, DWORD(GetTickCount()), pt};
    if (RunPreTranslate(&msg))
        return true;
    if (!m_pWnd)
        return true;
    return Dispatch(msg.message, msg.wParam, msg.lParam);
}

bool CWndBridge::RunPreTranslate(MSG* pMsg)
{
    QPointer<QWidget> guard(m_pWidget);
    CWnd* pMain = CApp::Get() ? CApp::Get()->GetMainWnd() : nullptr;
    bool bMainSeen = false;
    for (CWnd* p = m_pWnd; p; p = p->GetParent())
    {
        if (p == pMain)
            bMainSeen = true;
        if (p->PreTranslateMessage(pMsg))
            return true;
        if (!guard)
            return true; // the window went away while its message was handled
    }
    if (pMain && !bMainSeen && pMain->PreTranslateMessage(pMsg))
        return true;
    return CApp::Get() && CApp::Get()->RunPreTranslateHooks(pMsg);
}

bool CWndBridge::OnShortcutOverride(QKeyEvent* ke)
{
    // The window and its parents see the key before the application's shortcuts, as a
    // Windows window's PreTranslateMessage does before accelerators are looked up.
    NoteInputModifiers(ke->modifiers());
    // A child the toolkit does not own (the page engine's view) may hand a press it did not use
    // back to its parent after a trip to its own process, and the toolkit then asks for the
    // shortcut step of that same press again. Its first shortcut step was consumed and the press
    // has reached none of our windows since (that would have ended the record): running its
    // command twice would, say, switch a view and at once switch it back.
    if (s_swallowedKey.bSet && ke->timestamp() != 0 && s_swallowedKey.nKey == ke->key() &&
        s_swallowedKey.nTimestamp == ke->timestamp() && s_swallowedKey.modifiers == ke->modifiers())
    {
        ke->accept();
        return true;
    }
    const UINT vk = VkOf(ke);
    const bool bAlt = (ke->modifiers() & Qt::AltModifier) && !(ke->modifiers() & Qt::ControlModifier);
    MSG msg{m_pWnd->GetSafeHwnd(),
            bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN,
            vk,
            KeyLParam(ke, vk, false),
            DWORD(GetTickCount()),
            PointerForKey()};
    m_nPreTranslatedKey = ke->key();
    QWidget* pFocusBefore = QApplication::focusWidget();
    const bool bHadFocus = pFocusBefore && (pFocusBefore == m_pWidget || m_pWidget->isAncestorOf(pFocusBefore));
    QPointer<QWidget> guard(m_pWidget);
    const bool bHandled = RunPreTranslate(&msg);
    // The press was this window's: one that moved the keyboard elsewhere on the way (Enter in a
    // list opening a document) must not arrive as a key in the window that has it now, as a
    // Windows message goes only to the window it was posted to.
    QWidget* pFocusAfter = QApplication::focusWidget();
    const bool bFocusLeft = bHadFocus && guard && pFocusAfter != pFocusBefore &&
                            !(pFocusAfter && (pFocusAfter == m_pWidget || m_pWidget->isAncestorOf(pFocusAfter)));
    if (bHandled || bFocusLeft)
    {
        s_swallowedKey = {ke->key(), ke->timestamp(), true, ke->modifiers()};
        ke->accept();
        return true;
    }
    return false;
}

bool CWndBridge::OnKey(QKeyEvent* ke, bool bUp)
{
    NoteInputModifiers(ke->modifiers(), bUp ? ModifierOfKey(ke->key()) : Qt::NoModifier);
    const UINT vk = VkOf(ke);
    if (bUp)
        g_keysDown.erase(vk);
    else
        g_keysDown.insert(vk);
    if (!bUp && s_swallowedKey.bSet)
    {
        const bool bSwallow = s_swallowedKey.nKey == ke->key() && s_swallowedKey.nTimestamp == ke->timestamp();
        s_swallowedKey.bSet = false;
        if (bSwallow)
        {
            m_nPreTranslatedKey = 0;
            return true;
        }
    }
    const bool bAlt = (ke->modifiers() & Qt::AltModifier) && !(ke->modifiers() & Qt::ControlModifier);
    const UINT message = bUp ? (bAlt ? WM_SYSKEYUP : WM_KEYUP) : (bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN);
    const LPARAM l = KeyLParam(ke, vk, bUp);
    QPointer<QWidget> guard(m_pWidget);
    bool bSkip;
    if (!bUp && m_nPreTranslatedKey == ke->key())
    {
        m_nPreTranslatedKey = 0;
        bSkip = Dispatch(message, vk, l);
    }
    else
        bSkip = PreTranslateAndDispatch(message, vk, l, PointerForKey());
    if (bUp || !guard || !m_pWnd)
        return bSkip;
    // A ready-made control gets the key only when neither the key nor its characters
    // were consumed on the way.
    for (const UINT c : CharsOf(ke, vk))
    {
        bSkip = PreTranslateAndDispatch(bAlt ? WM_SYSCHAR : WM_CHAR, c, l, PointerForKey()) || bSkip;
        if (!guard || !m_pWnd)
            return true;
    }
    return bSkip;
}

bool CWndBridge::OnInputMethod(QInputMethodEvent* ie)
{
    if (!m_bOwnSurface)
        return false;
    QPointer<QWidget> guard(m_pWidget);
    for (const wchar_t c : FromQString(ie->commitString()))
    {
        PreTranslateAndDispatch(WM_CHAR, UINT(c), 1, PointerForKey());
        if (!guard || !m_pWnd)
            break;
    }
    ie->accept();
    return true;
}

bool CWndBridge::OnInputMethodQuery(QInputMethodQueryEvent* qe)
{
    if (!m_bOwnSurface)
        return false;
    if (qe->queries() & Qt::ImEnabled)
        qe->setValue(Qt::ImEnabled, true);
    if (qe->queries() & Qt::ImCursorRectangle)
        qe->setValue(Qt::ImCursorRectangle,
                     g_caret.pWidget == m_pWidget ? g_caret.Rect() : QRect(0, 0, 1, 1));
    qe->accept();
    return true;
}

bool CWndBridge::OnMouse(QMouseEvent* me)
{
    NoteInputModifiers(me->modifiers());
    g_inputButtons = me->buttons();
    const QPoint p = me->position().toPoint();
    const WPARAM w = MouseKeyFlags(me->buttons(), me->modifiers());
    const LPARAM l = MAKELPARAM(p.x(), p.y());
    UINT message = 0;
    const auto button = me->button();
    switch (me->type())
    {
    case QEvent::MouseMove:
        if (!CWnd::GetCapture())
        {
            // Windows asks the window under the mouse for its cursor before every move.
            g_pSetCursorTarget = m_pWidget;
            m_pWnd->SendMessage(WM_SETCURSOR, WPARAM(reinterpret_cast<std::uintptr_t>(m_pWnd->GetSafeHwnd())),
                                MAKELPARAM(int(HTCLIENT), int(WM_MOUSEMOVE)));
            g_pSetCursorTarget = nullptr;
            if (!m_pWnd)
                return true;
        }
        message = WM_MOUSEMOVE;
        break;
    case QEvent::MouseButtonPress:
        message = button == Qt::LeftButton    ? WM_LBUTTONDOWN
                  : button == Qt::RightButton ? WM_RBUTTONDOWN
                                              : WM_MBUTTONDOWN;
        break;
    case QEvent::MouseButtonRelease:
        message = button == Qt::LeftButton    ? WM_LBUTTONUP
                  : button == Qt::RightButton ? WM_RBUTTONUP
                                              : WM_MBUTTONUP;
        break;
    case QEvent::MouseButtonDblClick:
        message = button == Qt::LeftButton    ? WM_LBUTTONDBLCLK
                  : button == Qt::RightButton ? WM_RBUTTONDBLCLK
                                              : WM_MBUTTONDBLCLK;
        break;
    default:
        return false;
    }
    return PreTranslateAndDispatch(message, w, l, PointerOf(me->globalPosition().toPoint()));
}

bool CWndBridge::OnWheel(QWheelEvent* we)
{
    NoteInputModifiers(we->modifiers());
    const QPoint global = we->globalPosition().toPoint();
    const POINT pt = PointerOf(global);
    const LPARAM l = MAKELPARAM(global.x(), global.y());
    const WPARAM keys = MouseKeyFlags(we->buttons(), we->modifiers());
    bool bSkip = false;
    if (const int dy = we->angleDelta().y())
        bSkip = PreTranslateAndDispatch(WM_MOUSEWHEEL, MAKEWPARAM(int(keys), dy), l, pt);
    if (const int dx = we->angleDelta().x())
        // Windows counts a tilt to the right as positive; the toolkit the other way round.
        bSkip = PreTranslateAndDispatch(WM_MOUSEHWHEEL, MAKEWPARAM(int(keys), -dx), l, pt) || bSkip;
    return bSkip;
}

void CWndBridge::Paint(QPaintEvent* pe)
{
    QPainter painter(m_pWidget);
    const QRect rc = pe->rect();
    painter.setClipRect(rc);
    m_pWnd->m_pPaintPainter = &painter;
    m_pWnd->m_rcPaint = ToRECT(rc);
    QPointer<QWidget> guard(m_pWidget);
    {
        CPaintDC dc(m_pWnd);
        m_pWnd->SendMessage(WM_ERASEBKGND, WPARAM(reinterpret_cast<std::uintptr_t>(static_cast<CDC*>(&dc))),
                            0);
    }
    if (guard && m_pWnd)
        m_pWnd->SendMessage(WM_PAINT, 0, 0);
    if (guard && m_pWnd)
    {
        m_pWnd->m_pPaintPainter = nullptr;
        m_pWnd->m_rcPaint = RECT{};
    }
    // The square between the two bars belongs to no bar and to no client area; our surface
    // paints nothing by itself, so it takes the window colour here as a scroll area's does.
    if (guard)
        if (const QRect rcCorner = BarCorner(); rcCorner.intersects(rc))
            painter.fillRect(rcCorner, m_pWidget->palette().color(QPalette::Window));
    // The caret goes on top of whatever the window drew, inverting what is under it.
    if (guard && g_caret.pWidget == m_pWidget && g_caret.Visible() && g_caret.bBlinkOn)
    {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(g_caret.Rect(), Qt::white);
    }
}

} // namespace Win
