#include "Win/Gui/Wnd.h"

#include "Win/Gui/Gdi.h"
#include "Win/Gui/Screen.h"
#include "Win/Gui/WndPrivate.h"

namespace Win
{

// Our own drawing surface: paints nothing itself; everything comes from WM_PAINT.
class CWndSurface : public QWidget
{
public:
    explicit CWndSurface(QWidget* pParent) : QWidget(pParent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_InputMethodEnabled);
        setAutoFillBackground(false);
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }
};

// ------------------------------------------------------------------------------------------------

CWnd::CWnd() : m_p(std::make_unique<SPrivate>()) {}

CWnd::~CWnd()
{
    // A derived part is already gone: no more messages, just let go of the widget.
    if (m_hWnd)
    {
        const HWND h = m_hWnd;
        m_hWnd = nullptr;
        Unregister(h);
    }
    if (g_caret.pOwner == this)
        DestroyCaret();
    if (m_pWidget)
    {
        QWidget* pWidget = m_pWidget;
        if (m_p->pBridge)
            m_p->pBridge->Detach();
        m_pWidget = nullptr;
        delete pWidget;
    }
}

QWidget* CWnd::CreateWidget(QWidget* pParent)
{
    return new CWndSurface(pParent);
}

bool CWnd::Create(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle, const std::wstring& sText,
                  DWORD dwExStyle)
{
    if (m_hWnd || !QApplication::instance())
        return false;
    const bool bChild = (dwStyle & WS_CHILD) && pParent && pParent->GetWidget();
    QWidget* pParentWidget = bChild ? pParent->GetWidget() : nullptr;
    QWidget* pWidget = CreateWidget(pParentWidget);
    if (!pWidget)
        return false;
    if (!bChild)
    {
        Qt::WindowFlags flags = (dwStyle & WS_POPUP) ? Qt::Tool | Qt::FramelessWindowHint : Qt::Window;
        if (dwStyle & WS_POPUP && (dwStyle & WS_CAPTION))
            flags = Qt::Tool;
        if (dwExStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
        if (dwExStyle & WS_EX_NOACTIVATE)
        {
            // A pop-up that is never activated (a completion list, a tip) is the toolkit's
            // tip window: window managers leave it unmanaged and never give it the focus,
            // so the window that has the keyboard keeps it while the pop-up is shown.
            if ((dwStyle & WS_POPUP) && !(dwStyle & WS_CAPTION))
                flags = Qt::ToolTip | Qt::FramelessWindowHint;
            flags |= Qt::WindowDoesNotAcceptFocus;
            pWidget->setAttribute(Qt::WA_ShowWithoutActivating);
        }
        // A tool window (WS_EX_TOOLWINDOW: a splash, a palette) stays one when it is a dialog
        // too: the desktop gives it no taskbar entry.
        if (pWidget->windowType() == Qt::Dialog && !(dwExStyle & WS_EX_TOOLWINDOW))
            flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
        // A caption without the system menu has no close box (a progress window's).
        const bool bNoCloseBox = (dwStyle & WS_CAPTION) == WS_CAPTION && !(dwStyle & WS_SYSMENU) &&
                                 (flags & Qt::WindowType_Mask) != Qt::Tool;
        if (bNoCloseBox)
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        // The owner keeps a pop-up above itself; the toolkit expresses that as a parent.
        if (pParent && pParent->GetWidget())
            pWidget->setParent(pParent->GetWidget()->window(), flags);
        else
            pWidget->setWindowFlags(flags);
        m_pOwner = pParent;
    }
    m_pWidget = pWidget;
    m_nID = nID;
    m_dwStyle = dwStyle;
    m_dwExStyle = dwExStyle;
    m_p->bOwnSurface = dynamic_cast<CWndSurface*>(pWidget) != nullptr;
    m_hWnd = Register(this);
    if (bChild)
        pWidget->setGeometry(ToQRect(rect));
    else
        PlaceWindowFrame(pWidget, rect);
    if (!sText.empty())
        pWidget->setWindowTitle(ToQString(sText)); // before WM_CREATE, as the creation text
    pWidget->setEnabled(!(dwStyle & WS_DISABLED));
    m_p->pBridge = new CWndBridge(this, pWidget, m_p->bOwnSurface);
    if (dwStyle & WS_VSCROLL)
        ShowScrollBar(SB_VERT, true);
    if (dwStyle & WS_HSCROLL)
        ShowScrollBar(SB_HORZ, true);
    if (SendMessage(WM_CREATE, 0, 0) == LRESULT(-1))
    {
        DestroyWindow();
        return false;
    }
    if (m_hWnd && (dwStyle & WS_VISIBLE))
        ShowWindow((dwExStyle & WS_EX_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    return m_hWnd != nullptr;
}

void CWnd::DetachFromWidget(bool bSendDestroy)
{
    // The widget is going away underneath us (its parent or the toolkit deleted it).
    if (!m_pWidget)
        return;
    m_pWidget = nullptr;
    m_p->pBridge = nullptr;
    if (g_caret.pOwner == this)
        DestroyCaret();
    if (m_hWnd && bSendDestroy)
    {
        WindowProc(WM_DESTROY, 0, 0);
        const HWND h = m_hWnd;
        m_hWnd = nullptr;
        Unregister(h);
        Detail::TakeQueued(h, 0, 0);
        NoteWindowGone(this);
        PostNcDestroy(); // may delete this
    }
}

bool CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return false;
    // Parent first, then its children, as Windows sends WM_DESTROY.
    std::vector<CWnd*> tree;
    std::function<void(CWnd*)> collect = [&](CWnd* p)
    {
        tree.push_back(p);
        for (CWnd* c : p->GetChildren())
            collect(c);
    };
    collect(this);
    std::vector<HWND> handles;
    for (CWnd* p : tree)
        handles.push_back(p->m_hWnd);
    for (std::size_t i = 0; i < tree.size(); ++i)
        if (Lookup(handles[i]) == tree[i])
            tree[i]->SendMessage(WM_DESTROY, 0, 0);
    QWidget* pWidget = m_pWidget;
    // A window a WM_DESTROY handler destroyed on its own (its owner's end, say) had its last
    // notice then; it may be deleted by now.
    std::vector<bool> aOurs(tree.size(), false);
    for (std::size_t i = 0; i < tree.size(); ++i)
    {
        CWnd* p = tree[i];
        if (Lookup(handles[i]) != p)
            continue;
        aOurs[i] = true;
        if (g_caret.pOwner == p)
            DestroyCaret();
        if (CWnd::GetCapture() == p)
            ReleaseCapture();
        if (p->m_p->pBridge)
            p->m_p->pBridge->Detach();
        p->m_p->pBridge = nullptr;
        p->m_pWidget = nullptr;
        Unregister(handles[i]);
        p->m_hWnd = nullptr;
        Detail::TakeQueued(handles[i], 0, 0);
    }
    delete pWidget;
    // Children first for the last notice; a window may delete itself there.
    for (std::size_t i = tree.size(); i-- > 0;)
    {
        if (!aOurs[i])
            continue;
        NoteWindowGone(tree[i]);
        tree[i]->PostNcDestroy();
    }
    return true;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return hWnd ? Lookup(hWnd) : nullptr;
}

CWnd* CWnd::FromWidget(const QWidget* pWidget)
{
    if (!pWidget)
        return nullptr;
    CWndBridge* pBridge = CWndBridge::Of(pWidget);
    return pBridge ? pBridge->m_pWnd : nullptr;
}

bool CWnd::ShowWindow(int nCmdShow)
{
    if (!m_pWidget)
        return false;
    const bool bWasVisible = m_pWidget->isVisible();
    switch (nCmdShow)
    {
    case SW_HIDE:
        m_pWidget->hide();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE:
        m_pWidget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        if (nCmdShow == SW_SHOWMINNOACTIVE)
            m_pWidget->showMinimized();
        else
            m_pWidget->show();
        if (!(m_dwExStyle & WS_EX_NOACTIVATE))
            m_pWidget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    case SW_MAXIMIZE:
        m_pWidget->showMaximized();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        m_pWidget->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        m_pWidget->showNormal();
        if (m_pWidget->isWindow())
            m_pWidget->activateWindow();
        break;
    default:
        m_pWidget->show();
        if (m_pWidget->isWindow() && !(m_dwExStyle & WS_EX_NOACTIVATE))
        {
            m_pWidget->raise();
            m_pWidget->activateWindow();
        }
        break;
    }
    // The toolkit writes the window manager's hints as it shows the window: the frame without a
    // close box is asked for after it.
    if (!bWasVisible && m_pWidget->isVisible() && m_pWidget->isWindow() && (m_dwStyle & WS_CAPTION) == WS_CAPTION &&
        !(m_dwStyle & (WS_SYSMENU | WS_CHILD)))
        AskForFrameWithoutButtons(m_pWidget);
    return bWasVisible;
}

bool CWnd::IsWindowVisible() const
{
    return m_pWidget && m_pWidget->isVisible();
}

void CWnd::MoveWindow(const RECT& rect, bool bRepaint)
{
    if (!m_pWidget)
        return;
    if (m_pWidget->isWindow())
        PlaceWindowFrame(m_pWidget, rect);
    else
        m_pWidget->setGeometry(ToQRect(rect));
    if (bRepaint)
        m_pWidget->update();
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, bool bRepaint)
{
    MoveWindow(RECT{x, y, x + cx, y + cy}, bRepaint);
}

RECT CWnd::GetClientRect() const
{
    if (!m_pWidget)
        return RECT{};
    const QSize s = m_p->pBridge ? m_p->pBridge->ClientSize() : m_pWidget->size();
    return RECT{0, 0, s.width(), s.height()};
}

RECT CWnd::GetWindowRect() const
{
    if (!m_pWidget)
        return RECT{};
    if (m_pWidget->isWindow())
        return GetWindowFrame(m_pWidget);
    const QPoint tl = m_pWidget->mapToGlobal(QPoint(0, 0));
    return RECT{tl.x(), tl.y(), tl.x() + m_pWidget->width(), tl.y() + m_pWidget->height()};
}

void CWnd::ClientToScreen(POINT* pPoint) const
{
    if (m_pWidget)
        *pPoint = ToPOINT(m_pWidget->mapToGlobal(ToQPoint(*pPoint)));
}

void CWnd::ClientToScreen(RECT* pRect) const
{
    POINT tl{pRect->left, pRect->top}, br{pRect->right, pRect->bottom};
    ClientToScreen(&tl);
    ClientToScreen(&br);
    *pRect = RECT{tl.x, tl.y, br.x, br.y};
}

void CWnd::ScreenToClient(POINT* pPoint) const
{
    if (m_pWidget)
        *pPoint = ToPOINT(m_pWidget->mapFromGlobal(ToQPoint(*pPoint)));
}

void CWnd::ScreenToClient(RECT* pRect) const
{
    POINT tl{pRect->left, pRect->top}, br{pRect->right, pRect->bottom};
    ScreenToClient(&tl);
    ScreenToClient(&br);
    *pRect = RECT{tl.x, tl.y, br.x, br.y};
}

bool CWnd::EnableWindow(bool bEnable)
{
    if (!m_pWidget)
        return false;
    const bool bWasDisabled = !m_pWidget->isEnabled();
    m_pWidget->setEnabled(bEnable);
    if (bWasDisabled == bEnable)
        SendMessage(WM_ENABLE, bEnable ? 1 : 0, 0);
    return bWasDisabled;
}

bool CWnd::IsWindowEnabled() const
{
    return m_pWidget && m_pWidget->isEnabled();
}

void CWnd::BringWindowToTop()
{
    if (!m_pWidget)
        return;
    QWidget* pTop = m_pWidget->window();
    if (pTop->isMinimized())
        pTop->showNormal();
    pTop->raise();
    pTop->activateWindow();
}

CWnd* CWnd::SetFocus()
{
    CWnd* pOld = GetFocus();
    if (m_pWidget)
        m_pWidget->setFocus(Qt::OtherFocusReason);
    return pOld;
}

CWnd* CWnd::GetFocus()
{
    return FromWidget(QApplication::focusWidget());
}

CWnd* CWnd::SetCapture()
{
    CWnd* pOld = GetCapture();
    if (pOld == this || !m_pWidget)
        return pOld;
    if (pOld)
        ReleaseCapture();
    m_pWidget->grabMouse();
    return pOld;
}

bool CWnd::ReleaseCapture()
{
    CWnd* pOld = GetCapture();
    if (!pOld)
        return true;
    if (QWidget* pGrabber = QWidget::mouseGrabber())
        pGrabber->releaseMouse();
    pOld->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return true;
}

CWnd* CWnd::GetCapture()
{
    return FromWidget(QWidget::mouseGrabber());
}

void CWnd::SetWindowText(const std::wstring& sText)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sText.c_str()));
}

std::wstring CWnd::GetWindowText() const
{
    auto* pSelf = const_cast<CWnd*>(this);
    const LRESULT nLength = pSelf->SendMessage(WM_GETTEXTLENGTH, 0, 0);
    if (nLength <= 0)
        return {};
    std::wstring sText(std::size_t(nLength) + 1, L'\0');
    const LRESULT nCopied =
        pSelf->SendMessage(WM_GETTEXT, WPARAM(sText.size()), reinterpret_cast<LPARAM>(sText.data()));
    sText.resize(std::size_t(std::clamp<LRESULT>(nCopied, 0, nLength)));
    return sText;
}

CWnd* CWnd::GetParent() const
{
    if (!m_pWidget)
        return nullptr;
    if (m_pWidget->isWindow())
        return m_pOwner;
    for (QWidget* p = m_pWidget->parentWidget(); p; p = p->parentWidget())
        if (CWnd* pWnd = FromWidget(p))
            return pWnd;
    return nullptr;
}

CWnd* CWnd::SetParent(CWnd* pNewParent)
{
    if (!m_pWidget || m_pWidget->isWindow())
        return nullptr;
    CWnd* pOld = GetParent();
    QWidget* pTo = pNewParent ? pNewParent->GetWidget() : nullptr;
    if (!pTo || pTo == m_pWidget->parentWidget())
        return pOld;
    // Qt hides a widget it reparents; a window keeps its visibility across SetParent.
    const bool bShown = !m_pWidget->isHidden();
    const QRect rc = m_pWidget->geometry();
    m_pWidget->setParent(pTo);
    m_pWidget->setGeometry(rc);
    if (bShown)
        m_pWidget->show();
    return pOld;
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_pWidget)
        return nullptr;
    return FromWidget(m_pWidget->window());
}

std::vector<CWnd*> CWnd::GetChildren() const
{
    std::vector<CWnd*> children;
    if (!m_pWidget)
        return children;
    // Child windows may sit inside plain widgets of a control; look through those.
    std::function<void(const QWidget*)> scan = [&](const QWidget* w)
    {
        for (QObject* o : w->children())
        {
            auto* cw = qobject_cast<QWidget*>(o);
            if (!cw || cw->isWindow())
                continue;
            if (CWnd* p = FromWidget(cw))
                children.push_back(p);
            else
                scan(cw);
        }
    };
    scan(m_pWidget);
    return children;
}

CWnd* CWnd::GetDlgItem(UINT nID) const
{
    for (CWnd* p : GetChildren())
        if (p->m_nID == nID)
            return p;
    return nullptr;
}

bool CWnd::IsChild(const CWnd* pWnd) const
{
    for (const CWnd* p = pWnd ? pWnd->GetParent() : nullptr; p; p = p->GetParent())
        if (p == this)
            return true;
    return false;
}

void CWnd::Invalidate(bool)
{
    if (m_pWidget)
        m_pWidget->update();
}

bool CWnd::SetRedraw(bool bRedraw)
{
    if (!m_pWidget)
        return false;
    const bool bWas = m_pWidget->updatesEnabled();
    if (bWas != bRedraw)
        m_pWidget->setUpdatesEnabled(bRedraw);
    return bWas;
}

void CWnd::InvalidateRect(const RECT* pRect, bool bErase)
{
    if (!m_pWidget)
        return;
    if (!pRect)
        Invalidate(bErase);
    else
        m_pWidget->update(ToQRect(*pRect));
}

void CWnd::UpdateWindow()
{
    if (m_pWidget && m_pWidget->isVisible())
        m_pWidget->repaint(); // a pending invalid area is painted now
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse)
{
    return m_p->pBridge ? m_p->pBridge->SetTimer(nIDEvent, nElapse) : 0;
}

bool CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return m_p->pBridge && m_p->pBridge->KillTimer(nIDEvent);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    if (!IsUIThread())
        return Win::SendMessage(m_hWnd, message, wParam, lParam);
    m_p->current.push_back(MSG{m_hWnd, message, wParam, lParam, DWORD(GetTickCount()), POINT{}});
    struct SPop
    {
        std::vector<MSG>* p;
        CWnd* pWnd;
        HWND h;
        ~SPop()
        {
            // The window may have deleted itself while handling its message.
            if (Lookup(h) == pWnd && !p->empty())
                p->pop_back();
        }
    } pop{&m_p->current, this, m_hWnd};
    return WindowProc(message, wParam, lParam);
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Win::PostMessage(m_hWnd, message, wParam, lParam);
}

// Messages -----------------------------------------------------------------------------------------

bool CWnd::PreTranslateMessage(MSG*)
{
    return false;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const UINT nFlags = UINT(wParam);
    const UINT nRep = UINT(lParam & 0xFFFF);
    const UINT nKeyFlags = UINT((lParam >> 16) & 0xFFFF);
    switch (message)
    {
    case WM_CREATE:
        return OnCreate();
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam)) ? 1 : 0;
    case WM_SIZE:
        OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MOVE:
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_SHOWWINDOW:
        OnShowWindow(wParam != 0, UINT(lParam));
        return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) != 0);
        return 0;
    case WM_ACTIVATEAPP:
        OnActivateApp(wParam != 0);
        return 0;
    case WM_DROPFILES:
        if (wParam)
            OnDropFiles(*reinterpret_cast<const std::vector<std::wstring>*>(wParam));
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_TIMER:
        OnTimer(UINT_PTR(wParam));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(UINT(wParam), nRep, nKeyFlags);
        return 0;
    case WM_KEYUP:
        OnKeyUp(UINT(wParam), nRep, nKeyFlags);
        return 0;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(UINT(wParam), nRep, nKeyFlags);
        return 0;
    case WM_SYSKEYUP:
        OnSysKeyUp(UINT(wParam), nRep, nKeyFlags);
        return 0;
    case WM_CHAR:
        OnChar(UINT(wParam), nRep, nKeyFlags);
        return 0;
    case WM_SYSCHAR:
        OnSysChar(UINT(wParam), nRep, nKeyFlags);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(nFlags, pt);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(nFlags, pt);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(nFlags, pt);
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(nFlags, pt);
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(nFlags, pt);
        return 0;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(nFlags, pt);
        return 0;
    case WM_MBUTTONDOWN:
        OnMButtonDown(nFlags, pt);
        return 0;
    case WM_MBUTTONUP:
        OnMButtonUp(nFlags, pt);
        return 0;
    case WM_MBUTTONDBLCLK:
        OnMButtonDblClk(nFlags, pt);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(nFlags, pt);
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_MOUSEWHEEL:
        if (OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt))
            return 1;
        return DefWindowProc(message, wParam, lParam);
    case WM_MOUSEHWHEEL:
        OnMouseHWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt);
        return 0;
    case WM_SETCURSOR:
        if (OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam)))
            return 1;
        return DefWindowProc(message, wParam, lParam);
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), pt);
        return 0;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_HSCROLL:
        OnHScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        return DefWindowProc(message, wParam, lParam);
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_p->pBridge && m_p->current.size() == m_p->pBridge->m_nDispatchDepth)
        m_p->pBridge->m_bDefaultRequested = true;
    switch (message)
    {
    case WM_ERASEBKGND:
        if (m_pPaintPainter && m_pWidget)
        {
            m_pPaintPainter->fillRect(QRect(0, 0, m_pWidget->width(), m_pWidget->height()),
                                      m_pWidget->palette().color(QPalette::Base));
            return 1;
        }
        return 0;
    case WM_SETFONT:
        // wParam: the font's handle (null: the default UI font); lParam non-zero: redraw now.
        if (m_pWidget)
        {
            const CFont font = CFont::FromHandle(reinterpret_cast<HFONT>(wParam));
            m_pWidget->setFont(wParam != 0 && font.GetSafeHandle() ? font.GetQFont() : QFont());
            if (lParam != 0)
                m_pWidget->update();
        }
        return 0;
    case WM_SETCURSOR:
        // The parent may decide first; otherwise the class cursor.
        if (CWnd* pParent = (m_pWidget && !m_pWidget->isWindow()) ? GetParent() : nullptr)
            if (pParent->SendMessage(WM_SETCURSOR, wParam, lParam))
                return 1;
        if (LOWORD(lParam) == HTCLIENT)
            Win::SetCursor(m_hClassCursor ? m_hClassCursor : LoadStandardCursor(EStdCursor::Arrow));
        return 0;
    case WM_MOUSEWHEEL:
        if (CWnd* pParent = (m_pWidget && !m_pWidget->isWindow()) ? GetParent() : nullptr)
            return pParent->SendMessage(message, wParam, lParam);
        return 0;
    case WM_CONTEXTMENU:
        // A ready-made control shows its own menu; our own windows ask their parent.
        if (!m_p->bOwnSurface)
            return 0;
        if (CWnd* pParent = (m_pWidget && !m_pWidget->isWindow()) ? GetParent() : nullptr)
            return pParent->SendMessage(message, wParam, lParam);
        return 0;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SETTEXT:
        if (m_pWidget)
            m_pWidget->setWindowTitle(lParam ? ToQString(reinterpret_cast<const wchar_t*>(lParam))
                                             : QString());
        return 1;
    case WM_GETTEXTLENGTH:
        return m_pWidget ? LRESULT(FromQString(m_pWidget->windowTitle()).size()) : 0;
    case WM_GETTEXT:
    {
        auto* pBuffer = reinterpret_cast<wchar_t*>(lParam);
        if (!pBuffer || wParam == 0)
            return 0;
        const std::wstring sText = m_pWidget ? FromQString(m_pWidget->windowTitle()) : std::wstring();
        const std::size_t n = std::min<std::size_t>(sText.size(), std::size_t(wParam) - 1);
        std::copy_n(sText.data(), n, pBuffer);
        pBuffer[n] = L'\0';
        return LRESULT(n);
    }
    default:
        return 0;
    }
}

LRESULT CWnd::Default()
{
    if (m_p->current.empty())
        return 0;
    const MSG cur = m_p->current.back();
    return DefWindowProc(cur.message, cur.wParam, cur.lParam);
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, POINT)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, POINT)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, POINT)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, POINT)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, POINT)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, POINT)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, POINT)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, POINT)
{
    Default();
}
void CWnd::OnMButtonDblClk(UINT, POINT)
{
    Default();
}
void CWnd::OnMouseMove(UINT, POINT)
{
    Default();
}
void CWnd::OnContextMenu(CWnd*, POINT)
{
    Default();
}

bool CWnd::OnEraseBkgnd(CDC*)
{
    return Default() != 0;
}

void CWnd::OnClose()
{
    DefWindowProc(WM_CLOSE, 0, 0);
}

// Free functions --------------------------------------------------------------------------------

bool IsWindow(HWND hWnd)
{
    return hWnd && Lookup(hWnd) != nullptr;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    SendMessageTimeout(hWnd, message, wParam, lParam, INFINITE, &result, nullptr);
    return result;
}

bool SendMessageTimeout(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned nTimeoutMs,
                        LRESULT* pResult, const CStopFlag* pStop)
{
    if (pResult)
        *pResult = 0;
    if (IsUIThread())
    {
        CWnd* pWnd = Lookup(hWnd);
        if (!pWnd)
            return false;
        const LRESULT r = pWnd->SendMessage(message, wParam, lParam);
        if (pResult)
            *pResult = r;
        return true;
    }
    if (!IsWindow(hWnd))
        return false;
    LRESULT r = 0;
    bool bDelivered = false;
    const bool bDone = CallOnUIThread(
        [&]
        {
            if (CWnd* pWnd = Lookup(hWnd))
            {
                r = pWnd->SendMessage(message, wParam, lParam);
                bDelivered = true;
            }
        },
        nTimeoutMs, pStop);
    if (pResult)
        *pResult = r;
    return bDone && bDelivered;
}

bool PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hWnd))
        return false;
    return Detail::EnqueueMessage(MSG{hWnd, message, wParam, lParam, DWORD(GetTickCount()), POINT{}});
}

std::vector<MSG> RemovePendingMessages(HWND hWnd, UINT nFirst, UINT nLast)
{
    return Detail::TakeQueued(hWnd, nFirst, nLast);
}

void Detail::DeliverPosted(const MSG& msg)
{
    if (CWnd* pWnd = Lookup(msg.hwnd))
        pWnd->SendMessage(msg.message, msg.wParam, msg.lParam);
}

void Detail::ForEachTopLevel(const std::function<void(CWnd*)>& fn)
{
    std::vector<HWND> handles;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (CWnd* p = CWnd::FromWidget(w))
            handles.push_back(p->GetSafeHwnd());
    for (HWND h : handles)
        if (CWnd* p = Lookup(h))
            fn(p);
}

} // namespace Win
