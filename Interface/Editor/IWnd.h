#pragma once
// The host window an edit view draws into and takes its input from. The host
// view implements it: window services (client rectangle, device context,
// caret, invalidation, coordinate conversion, scroll bars, timers) and the
// seventeen signals through which every window event reaches the edit view.

#include "Interface/Base/IBase.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

namespace Win
{
class CDC;
class CWnd;
struct MSG;
} // namespace Win

namespace QM::Base
{
class ITimerController;

// A key event: virtual-key code and modifier bits 1 Shift, 2 Ctrl, 4 Alt.
struct VK
{
    int vk = 0;
    int mods = 0;
};

// Combines bool answers: every slot runs, the result is true when any
// answered true, false when nothing is connected.
struct AnyTrue
{
    using result_type = bool;
    template <class It> bool operator()(It first, It last) const
    {
        bool bAny = false;
        for (; first != last; ++first)
            if (*first)
                bAny = true;
        return bAny;
    }
};

} // namespace QM::Base

namespace QM::Editor
{

class IScrollBar;

class IWnd
{
public:
    IWnd() { Win::MarkAlive(this); }
    IWnd(const IWnd&) = delete;
    IWnd& operator=(const IWnd&) = delete;

    boost::signals2::signal<void(Win::CDC*)> sigPaint;
    boost::signals2::signal<bool(QM::Base::VK), QM::Base::AnyTrue> sigKeyDown;
    boost::signals2::signal<bool(QM::Base::VK), QM::Base::AnyTrue> sigKeyUp;
    boost::signals2::signal<void(wchar_t)> sigChar;
    // Client x, y and modifier bits.
    boost::signals2::signal<void(int, int, int)> sigLButtonDown;
    boost::signals2::signal<void(int, int)> sigRButtonDown;
    boost::signals2::signal<void(int, int, int)> sigLButtonUp;
    // After the mouse capture is released, modifiers read again.
    boost::signals2::signal<void(int, int, int)> sigLButtonReleased;
    boost::signals2::signal<void(int, int, int)> sigLButtonDblClk;
    boost::signals2::signal<void(int, int, int)> sigMouseMove;
    // Client x, y; true when a slot set the cursor.
    boost::signals2::signal<bool(int, int), QM::Base::AnyTrue> sigSetCursor;
    // The window losing, then getting the focus.
    boost::signals2::signal<void(Win::CWnd*)> sigSetFocus;
    boost::signals2::signal<void(Win::CWnd*)> sigKillFocus;
    boost::signals2::signal<void()> sigSize;
    boost::signals2::signal<bool(Win::MSG*, Win::CWnd*), QM::Base::AnyTrue> sigPreTranslate;
    // Screen x, y.
    boost::signals2::signal<void(int, int)> sigContextMenu;
    boost::signals2::signal<void(int, int)> sigContextMenuAtMouse;
    int m_nValid = QM::Base::kValidAlive;

    virtual void GetClientRect(Win::RECT* pRect) = 0;
    virtual QM::Base::ITimerController* GetTimerController() = 0;
    // The window's device context, kept by the window.
    virtual Win::CDC* GetDC() = 0;
    virtual Win::CWnd* GetCWnd() = 0;
    virtual void CreateCaret(int x, int y, int nWidth, int nHeight) = 0;
    virtual void HideCaret() = 0;
    virtual void Invalidate() = 0;
    virtual IScrollBar* GetVertScrollBar() = 0;
    virtual IScrollBar* GetHorzScrollBar() = 0;
    virtual Win::POINT ClientToScreen(Win::POINT pt) = 0;
    virtual Win::POINT ScreenToClient(Win::POINT pt) = 0;
    virtual void Reserved(int nUnused) = 0;
    // Ends a window its caller owns (one the control service made): the window goes, and the
    // object with it. A document's text view ends the same way.
    virtual void Release() = 0;

protected:
    virtual ~IWnd()
    {
        m_nValid = QM::Base::kValidDestroyed;
        Win::MarkDead(this);
    }
};

} // namespace QM::Editor

namespace QM::Base
{

inline bool IsAlive(const QM::Editor::IWnd* p)
{
    return p && Win::IsMarkedAlive(p) && p->m_nValid == kValidAlive;
}

} // namespace QM::Base
