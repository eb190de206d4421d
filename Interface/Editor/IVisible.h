#pragma once
// The visible area of an edit view: what part of the view the window shows,
// and the column the caret keeps when it moves up and down.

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

protected:
    virtual ~IVisible() = default;
};

} // namespace QM::Editor
