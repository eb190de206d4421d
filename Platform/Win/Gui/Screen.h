#pragma once
// Screens: where a top-level window may go, and what the display server shows in one.

#include "Win/Types.h"

class QWidget;

namespace Win
{

class CBitmap;
class CWnd;

// The work area (the screen less the desktop's panels and docks) of the screen that holds the
// point, or of the nearest screen when none does. Empty when there is no screen at all.
RECT GetWorkAreaAt(POINT pt);

// A window rectangle of the size, centred in the work area of the screen that holds the mouse
// pointer; a size larger than the work area is cut down to it.
RECT CenterOnPointerScreen(SIZE size);

// Layer code. A top-level window's rectangle is its outer frame, title bar and borders included,
// as the window manager draws them: the frame's corner goes where the rectangle says and the
// client area takes what is left inside (all of it until the window manager has framed the
// window and its borders are known).
void PlaceWindowFrame(QWidget* pWindow, const RECT& rect);
RECT GetWindowFrame(const QWidget* pWindow);

// Hands the picture to the display server as the top-level window's background, before the
// window is shown: the server then draws it the moment the window manager maps the window and
// whenever it is uncovered, before and without any paint of the program's, so a window shown
// while the user-interface thread is busy shows its picture at once, with no wait for the map
// and no pass of events (one round trip to the server checks the window's pixel format). The
// picture's top left corner lies at the client area's; it should be the client area's size, for
// the server repeats it across a larger window.
// False, with nothing handed over, when the display cannot take it so: no X11 display
// (offscreen, Wayland), pixels not in the picture's 24-bit layout, a child window, or no picture.
// The caller then paints the window as usual.
bool SetDisplayBackground(CWnd* pWnd, const CBitmap& picture);

// Asks the window manager for a frame with a title and no buttons (the window moves, nothing
// more; Motif's hints), once the window shows: the toolkit's "no close button" leaves the buttons
// to the window manager when no button at all is asked for, and the managers then show them all.
// Most managers honour it; openbox keeps its buttons whatever a window asks (its close box then
// acts as the window's Cancel). False where there is no X display (the offscreen platform).
bool AskForFrameWithoutButtons(QWidget* pWindow);

} // namespace Win
