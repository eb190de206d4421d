#pragma once
// The view screen of an edit view: the margins on the left of the host window
// and the text area that takes the rest of its width.

#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

namespace QM::Editor
{

// The text area of the view screen.
class ITextScreenArea
{
public:
    // Mouse events over the text area (client x, y, modifier bits 1 Shift,
    // 2 Ctrl, 4 Alt), for the mouse controller.
    boost::signals2::signal<void(int, int, int)> sigTextLButtonDown;
    boost::signals2::signal<void(int, int, int)> sigTextReserved1;
    boost::signals2::signal<void(int, int, int)> sigTextLButtonUp;
    // Client x, y and 0.
    boost::signals2::signal<void(int, int, int)> sigTextContextMenu;
    boost::signals2::signal<void(int, int, int)> sigTextReserved2;
    boost::signals2::signal<void(int, int, int)> sigTextMouseMove;
    // The text area's rectangle changed (the wrap width may have).
    boost::signals2::signal<void()> sigTextRectChanged;
    int m_nValid = 10;

    // The text area's rectangle, client coordinates.
    virtual Win::RECT GetRect() = 0;

protected:
    virtual ~ITextScreenArea() = default;
};

class IViewScreen
{
public:
    virtual ITextScreenArea* GetTextScreen() = 0;

protected:
    virtual ~IViewScreen() = default;
};

} // namespace QM::Editor
