#pragma once
// Moving the caret's line past its neighbour, as one undo step.

namespace QM::Editor
{

class IViewEdit;

// Swaps the caret's document line with the one below (bDown) or above it; the caret stays on
// the moved line at its column with an empty selection. Nothing happens on the last (first)
// line, when the selection starts on the first line of a collapsed fold, or when the
// selection touches read-only text. False when nothing moved.
bool MoveLine(IViewEdit* pView, bool bDown);

} // namespace QM::Editor
