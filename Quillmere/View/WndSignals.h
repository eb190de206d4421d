#pragma once
// What turns a window's messages into the signals of QM::Editor::IWnd, for every window an
// edit view is built on (the text view of a document, the control service's plain window):
// keys before they are dispatched, typed characters through the character probe, the mouse
// with its capture, the cursor, scrolling by bar and wheel, and the double-buffered paint.
// The window calls it from its own handlers and keeps its default handling around it.

#include "Win/Types.h"

#include <functional>
#include <memory>

namespace Win
{
class CBitmap;
class CDC;
class CPaintDC;
class CWnd;
struct MSG;
} // namespace Win
namespace QM::Base
{
class CException;
}
namespace QM::Editor
{
class IViewEdit;
class IWnd;
} // namespace QM::Editor

class CBaseScrollBar;
class CVertScrollBar;
class CHorzScrollBar;

class CWndSignals
{
public:
    // What a key or character handler raised: the window shows it or recovers from it.
    using ErrorHandler = std::function<void(const QM::Base::CException&)>;
    // Where a failed paint check is reported from.
    struct SPaintSource
    {
        const char* szSource;
        int nBitmapLine;
        int nContextLine;
    };

    CWndSignals(Win::CWnd& wnd, QM::Editor::IWnd& face, CVertScrollBar& vert, CHorzScrollBar& horz,
                ErrorHandler fnError);

    ~CWndSignals();

    // The window services of the face that every such window answers alike: the device
    // context (made at the first call and kept while the window lives), the caret, and
    // coordinates.
    Win::CDC* GetDC();
    void CreateCaret(int x, int y, int nWidth, int nHeight);
    Win::POINT ClientToScreen(Win::POINT pt) const;
    Win::POINT ScreenToClient(Win::POINT pt) const;

    // Shift 1, Ctrl 2, Alt 4, as of the message being handled.
    static int Modifiers();
    // Whether a typed character makes text: printable characters, Tab and Return (Backspace is
    // a key the edit view handles on its own).
    static bool AcceptsChar(wchar_t ch);

    // sigPreTranslate, then sigKeyDown or sigKeyUp; true when a handler consumed the message.
    bool PreTranslate(Win::MSG* pMsg);
    // sigChar for a character that passes the probe, when Ctrl is up or Alt is down (AltGr).
    // True when the character passed.
    bool Char(Win::UINT nChar);

    // The mouse; what the handlers raise is dropped.
    void LButtonDown(Win::POINT pt);
    // sigLButtonUp, the capture released, sigLButtonReleased.
    void LButtonUp(Win::POINT pt);
    void LButtonDblClk(Win::POINT pt);
    void RButtonDown(Win::POINT pt);
    void MouseMove(Win::POINT pt);
    // sigSetCursor over the client area; the arrow when no handler set a cursor. True when one did.
    bool SetCursor(Win::UINT nHitTest);

    // A scroll code of the window's bar, and a wheel notch: the bar moves and tells the view.
    void Scroll(bool bVertical, Win::UINT nCode, QM::Editor::IViewEdit* pView);
    // False when the wheel scrolled the view (the window's default handling follows); true when
    // it was used otherwise or not at all.
    bool Wheel(Win::UINT nFlags, short zDelta, QM::Editor::IViewEdit* pView);
    // Both bars take their range and position again (nWhich: 0 horizontal, 1 vertical, 3 both).
    void UpdateScrollBars(int nWhich);

    // Paints the part of the window being painted through an off-screen bitmap (one that every
    // window shares, see WndSignals.cpp): cleared to
    // crBackground, sigPaint into it, then copied to pDC. A bitmap or context that cannot be
    // made raises QM::Base::CCriticalError from the given source.
    void Paint(Win::CDC* pDC, Win::COLORREF crBackground, const SPaintSource& source);

private:
    template <class Fn> void Quietly(Fn&& fn);

    Win::CWnd& m_wnd;
    QM::Editor::IWnd& m_face;
    CVertScrollBar& m_vert;
    CHorzScrollBar& m_horz;
    ErrorHandler m_fnError;
    std::unique_ptr<Win::CPaintDC> m_pDC;
};
