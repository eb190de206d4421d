#pragma once
// The view screen of an edit view: the margins on the left of the host window
// and the text area that takes the rest of its width.

#include "Win/Types.h"

namespace QM::Editor
{

// The text area of the view screen.
class ITextScreenArea
{
public:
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
