#pragma once
// The word under the mouse in an edit view, as the tooltips that explain a name find it: the
// run of one character class around the text cell under a client point.

#include "Lib/buffer/TextPoint.h"

#include <string>

namespace QM::Editor
{

class IViewEdit;

struct SViewWord
{
    std::wstring sWord;
    // Where the word starts in the document (column, line).
    QM::Base::CTextPoint ptStart;
};

// The word around the cell under (x, y), client coordinates of the view. A point left of or above
// the text counts as its first column or line. Standing before the first letter of a name (after
// a "$" or a blank) the word is the name that follows.
SViewWord WordAtClientPoint(IViewEdit* pView, int x, int y);

} // namespace QM::Editor
