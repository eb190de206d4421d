#pragma once
// The visible area of an edit view: what part of the view the window shows,
// and the column the caret keeps when it moves up and down.

#include "Lib/viewcells/ViewCells.h"
#include "Win/Types.h"

namespace QM::Editor
{

class IVisible
{
public:
    // The remembered column becomes the caret's.
    virtual void UpdateDesiredX() = 0;
    // When the caret is out of sight, scrolls so that the selection's start and
    // then its end show (mode 0: just enough; mode 2: the line centred).
    virtual void EnsureSelectionVisible(int nMode) = 0;
    // The client point of a point in text coordinates; (0, 0) gives the text
    // origin of the current scroll position. An x of INT_MAX stays as it is.
    virtual Win::POINT TextToClient(int x, int y) = 0;
    // The first and the last view line that the text area shows (the last
    // never beyond the view's last line).
    virtual CViewLineIterator GetFirstVisibleLine() = 0;
    virtual CViewLineIterator GetLastVisibleLine() = 0;

protected:
    virtual ~IVisible() = default;
};

} // namespace QM::Editor
