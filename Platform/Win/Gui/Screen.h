#pragma once
// Screens: where a top-level window may go.

#include "Win/Types.h"

class QWidget;

namespace Win
{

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

} // namespace Win
