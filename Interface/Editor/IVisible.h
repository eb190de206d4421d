#pragma once
// The visible area of an edit view: what part of the laid-out text the window
// shows, the conversions between text pixels (0, 0 at the top-left of view
// line 0) and client pixels, how far to scroll to bring a position into
// view, and the column the caret keeps when it moves up and down.

#include "Lib/viewcells/ViewCells.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

namespace QM::Editor
{

class IVisible
{
public:
    // After SetOffset changed the offset.
    boost::signals2::signal<void()> sigOffsetChanged;
    int m_nValid = QM::Base::kValidAlive;

    // The remembered column: the left x of the cell at it.
    virtual void SetDesiredX(const CViewTextIterator& it) = 0;
    virtual void SetDesiredXValue(int x) = 0;
    // The remembered column becomes the caret's.
    virtual void UpdateDesiredX() = 0;
    // Onto the last cell of its view line whose left x is not beyond the
    // remembered column, or onto the line end.
    virtual void MoveToDesiredX(CViewTextIterator& it) = 0;
    // The text point at the top-left of the text area.
    virtual Win::POINT GetOffset() = 0;
    // Clamped to 0 ... GetMaxOffset.
    virtual void SetOffset(int x, int y) = 0;
    // The text area cut to whole cells, client coordinates.
    virtual Win::RECT GetTextRect() = 0;
    // Mode 0: just enough; 1: the line at the top; 2: the line in the middle.
    virtual void ScrollTo(const CViewTextIterator& it, int nMode) = 0;
    // As ScrollTo, but only when the cell is not in sight.
    virtual void EnsureVisible(const CViewTextIterator& it, int nMode) = 0;
    // When the caret is out of sight, scrolls so that the selection's start and
    // then its end show.
    virtual void EnsureSelectionVisible(int nMode) = 0;
    // An x of INT_MAX stays as it is.
    virtual Win::POINT TextToClient(int x, int y) = 0;
    virtual Win::RECT TextRectToClient(const Win::RECT& rc) = 0;
    virtual Win::POINT ClientToText(int x, int y) = 0;
    virtual Win::RECT ClientRectToText(const Win::RECT& rc) = 0;
    // The client point of the caret's top-left.
    virtual Win::POINT GetCaretClientPos() = 0;
    virtual CViewTextIterator GetFirstVisiblePos() = 0;
    virtual CViewTextIterator GetLastVisiblePos() = 0;
    // The first and the last view line that the text area shows (the last
    // never beyond the view's last line).
    virtual CViewLineIterator GetFirstVisibleLine() = 0;
    virtual CViewLineIterator GetLastVisibleLine() = 0;
    virtual Win::POINT GetMaxOffset() = 0;

protected:
    virtual ~IVisible() { m_nValid = QM::Base::kValidDestroyed; }
};

} // namespace QM::Editor
