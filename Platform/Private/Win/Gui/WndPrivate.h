#pragma once
// Inside the window layer: the table of live windows, the input and caret state every window
// shares, and the bridge that turns a widget's events into a window's messages (WndBridge.cpp).
// Layer code only.

#include "Win/Gui/Wnd.h"

#include "Win/Gui/App.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Internal.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Sync.h"
#include "Win/Thread.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace Win
{

namespace WndDetail
{

// Live windows by handle. Handles are serial numbers that are never reused, so a stale handle
// held by a worker thread can never reach another window.
inline std::mutex g_tableMutex;
inline std::unordered_map<std::uintptr_t, CWnd*> g_windows;
inline std::uintptr_t g_nNextHandle = 1;

inline HWND Register(CWnd* pWnd)
{
    std::lock_guard lock(g_tableMutex);
    const std::uintptr_t n = g_nNextHandle++;
    g_windows.emplace(n, pWnd);
    return reinterpret_cast<HWND>(n);
}

inline void Unregister(HWND hWnd)
{
    std::lock_guard lock(g_tableMutex);
    g_windows.erase(reinterpret_cast<std::uintptr_t>(hWnd));
}

inline CWnd* Lookup(HWND hWnd)
{
    std::lock_guard lock(g_tableMutex);
    const auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(hWnd));
    return it == g_windows.end() ? nullptr : it->second;
}

// The modifier state of the input being handled, for GetKeyState.
inline Qt::KeyboardModifiers g_inputModifiers;
// The modifier whose own key was released by the key event handled last. The application's
// record of the modifiers (QGuiApplication::keyboardModifiers) catches up with a key event only
// after it, so while a released Ctrl's key-up is handled that record still holds Ctrl down.
inline Qt::KeyboardModifiers g_releasedModifier;

inline void NoteInputModifiers(Qt::KeyboardModifiers mods, Qt::KeyboardModifiers released = Qt::NoModifier)
{
    g_inputModifiers = mods;
    g_releasedModifier = released;
}
inline Qt::MouseButtons g_inputButtons;
inline std::set<UINT> g_keysDown;

inline WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM w = 0;
    if (buttons & Qt::LeftButton)
        w |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        w |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        w |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        w |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        w |= MK_CONTROL;
    return w;
}

// The editing and arrow keys: keys of the extended block that make no character.
inline bool IsNavigationKey(UINT vk)
{
    switch (vk)
    {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

inline bool IsExtendedKey(UINT vk)
{
    return IsNavigationKey(vk) || vk == VK_DIVIDE || vk == VK_APPS || vk == VK_LWIN || vk == VK_RWIN;
}

// The key-message lParam: repeat count, scan code, extended flag, Alt context, previous state
// and transition, as Windows packs them.
inline LPARAM KeyLParam(const QKeyEvent* ke, UINT vk, bool bUp)
{
    DWORD l = 1;
    l |= (DWORD(ke->nativeScanCode()) & 0xFF) << 16;
    if (IsExtendedKey(vk))
        l |= 1u << 24;
    if (ke->modifiers() & Qt::AltModifier)
        l |= 1u << 29;
    if (bUp || ke->isAutoRepeat())
        l |= 1u << 30;
    if (bUp)
        l |= 1u << 31;
    return LPARAM(l);
}

// The modifier a key is itself (Ctrl for the Ctrl key), none for other keys.
inline Qt::KeyboardModifiers ModifierOfKey(int nKey)
{
    switch (nKey)
    {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

inline UINT VkOf(const QKeyEvent* ke)
{
    UINT vk = VkFromQtKey(ke->key(), ke->modifiers() & Qt::KeypadModifier);
    if (vk == 0 && !ke->text().isEmpty())
    {
        // A letter of another alphabet: Windows reports the key's Latin letter; without a
        // key map we fall back to the upper-case character itself.
        const QString up = ke->text().toUpper();
        vk = up.at(0).unicode();
    }
    return vk;
}

// The characters a key makes, as Windows' TranslateMessage would post them.
inline std::vector<UINT> CharsOf(const QKeyEvent* ke, UINT vk)
{
    const auto mods = ke->modifiers();
    const bool bCtrl = mods & Qt::ControlModifier;
    const bool bAlt = mods & Qt::AltModifier;
    switch (vk)
    {
    case VK_RETURN:
        return {bCtrl ? 10u : 13u};
    case VK_TAB:
        return {9u};
    case VK_BACK:
        return {bCtrl ? 127u : 8u};
    case VK_ESCAPE:
        return {27u};
    default:
        break;
    }
    if (IsNavigationKey(vk))
        return {};
    if (bCtrl && !bAlt)
    {
        if (vk >= 'A' && vk <= 'Z')
            return {vk - 'A' + 1};
        switch (vk)
        {
        case VK_OEM_4:
            return {27u};
        case VK_OEM_5:
            return {28u};
        case VK_OEM_6:
            return {29u};
        case VK_SPACE:
            return {32u};
        default:
            return {};
        }
    }
    std::vector<UINT> chars;
    const std::wstring text = FromQString(ke->text());
    for (const wchar_t c : text)
        if (c >= 32 && c != 127)
            chars.push_back(UINT(c));
    return chars;
}

// The local files of a drop, in the drop's order; addresses that are not files are left out.
inline std::vector<std::wstring> DroppedFiles(const QMimeData* pData)
{
    std::vector<std::wstring> aPaths;
    if (!pData || !pData->hasUrls())
        return aPaths;
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            aPaths.push_back(FromQString(url.toLocalFile()));
    return aPaths;
}

inline HCURSOR g_hCurrentCursor = nullptr;
inline QWidget* g_pSetCursorTarget = nullptr; // the window answering WM_SETCURSOR

// Caret: one for the application, as on Windows.
struct SCaret
{
    QPointer<QWidget> pWidget;
    CWnd* pOwner = nullptr;
    QSize size;
    QPoint pos;
    int nHideCount = 1; // a new caret starts hidden
    bool bBlinkOn = true;
    QTimer* pTimer = nullptr;

    QRect Rect() const { return QRect(pos, size); }
    bool Visible() const { return pOwner && nHideCount == 0; }
    // A blink changes the screen only for a shown caret in a shown window that has the keyboard:
    // elsewhere the caret stands still and its timer sleeps, until one of these changes.
    bool Blinks() const
    {
        return Visible() && pWidget && pWidget->isVisible() && pWidget->window()->isActiveWindow();
    }
    void Repaint() const
    {
        if (pWidget)
            pWidget->update(Rect());
    }
};
inline SCaret g_caret;

inline int g_nWaitCursorLevel = 0;

// When the main window goes, the application's message loop ends, as it does on Windows.
inline void NoteWindowGone(CWnd* pWnd)
{
    CApp* pApp = CApp::Get();
    if (pApp && pApp->GetMainWnd() == pWnd)
    {
        pApp->SetMainWnd(nullptr);
        PostQuitMessage(0);
    }
}

} // namespace WndDetail

using namespace WndDetail;

// Translates the events of a window's widget into messages for its CWnd.
class CWndBridge : public QObject
{
public:
    CWndBridge(CWnd* pWnd, QWidget* pWidget, bool bOwnSurface);
    ~CWndBridge() override;

    static CWndBridge* Of(const QWidget* pWidget);

    void Detach();

    // Timers ----------------------------------------------------------------------------
    UINT_PTR SetTimer(UINT_PTR nID, UINT nElapse);
    bool KillTimer(UINT_PTR nID);

    // Scroll bars -------------------------------------------------------------------------
    struct SBar
    {
        QScrollBar* pBar = nullptr;
        SCROLLINFO info;
        bool bShown = false;
        bool bDisableNoScroll = false;
        bool bTracking = false;
    };
    SBar m_bars[2]; // SB_HORZ, SB_VERT

    QScrollBar* EnsureBar(int nBar);

    int ScrollLimit(int nBar) const;

    void ApplyBar(int nBar);

    // Whether the bar is shown, also while the window itself is not (yet) on screen.
    bool BarShown(int nBar) const;

    void Layout();

    QSize ClientSize() const;

    // The square between two shown bars; empty unless both are shown.
    QRect BarCorner() const;

    void OnBarAction(int nBar, int nAction);

    void OnBarReleased(int nBar);

    void SendScroll(int nBar, UINT nCode, int nPos);

    // Events --------------------------------------------------------------------------------
    bool eventFilter(QObject* pObj, QEvent* e) override;

    void timerEvent(QTimerEvent* e) override;

    // Sends the message to the window and says whether the widget's own handling is to be
    // skipped: for our own surfaces always; for ready-made controls only when the window
    // did not ask for the default handling.
    bool Dispatch(UINT message, WPARAM w, LPARAM l);

    // pt: the pointer's place on the screen that the message carries (a Windows message has it).
    bool PreTranslateAndDispatch(UINT message, WPARAM w, LPARAM l, POINT pt);

    bool RunPreTranslate(MSG* pMsg);

    bool OnShortcutOverride(QKeyEvent* ke);

    bool OnKey(QKeyEvent* ke, bool bUp);

    bool OnInputMethod(QInputMethodEvent* ie);

    bool OnInputMethodQuery(QInputMethodQueryEvent* qe);

    bool OnMouse(QMouseEvent* me);

    bool OnWheel(QWheelEvent* we);

    void Paint(QPaintEvent* pe);

    CWnd* m_pWnd;
    QWidget* m_pWidget;
    const bool m_bOwnSurface;
    bool m_bDefaultRequested = false;
    // How deep the window's message stack is while it handles the dispatched message: only that
    // message's default handling counts, not that of messages its handlers send the window (a
    // control telling itself of its own change).
    std::size_t m_nDispatchDepth = 0;
    int m_nPreTranslatedKey = 0;
    // A key press consumed on its way (its shortcut-override step). The toolkit delivers the press
    // itself to the focus widget of that moment, which the consuming handler may have changed (a
    // Ctrl+Tab that activates another document): the press is known by key and time, whichever
    // window it reaches.
    struct SSwallowedKey
    {
        int nKey = 0;
        unsigned long long nTimestamp = 0;
        bool bSet = false;
        Qt::KeyboardModifiers modifiers;
    };
    static SSwallowedKey s_swallowedKey;
    std::map<UINT_PTR, int> m_timers;
    static HWND s_hLostFocus;
    // Widgets of windows, for finding the window of a widget (user-interface thread only).
    static std::unordered_map<const QWidget*, CWndBridge*> s_bridges;
};

// A window's own state behind its public face (Wnd.cpp and WndScroll.cpp share it).
struct CWnd::SPrivate
{
    CWndBridge* pBridge = nullptr;
    bool bOwnSurface = true;
    std::vector<MSG> current; // messages being handled, innermost last
};

} // namespace Win
