#include "Lib/viewcells/ViewWord.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Lib/viewcells/ViewCells.h"

#include <algorithm>

namespace QM::Editor
{

SViewWord WordAtClientPoint(IViewEdit* pView, int x, int y)
{
    const Win::POINT pt = pView->GetTextProcessor()->GetVisible()->ClientToText(x, y);
    CViewTextIterator at = pView->GetViewBuffer()->Begin();
    at.SetPosByPoint(std::max(0, int(pt.x)), std::max(0, int(pt.y)), false, false);
    IDocBuffer* pDocument = pView->GetDocBuffer();
    const CTextIterator pos = at.GetDocPos();
    CTextIterator start = pos;
    CTextIterator end = pos;
    start.MoveToWordStart();
    end.MoveToWordEnd();
    // Before the first letter of a name the end move looks at the character before it (a "$",
    // a blank): one step into the name, and the move again.
    if (end == pos && start == end && pos < pDocument->End())
    {
        end = end + 1;
        end.MoveToWordEnd();
    }
    return {pDocument->GetText(start, end, L"\n"), start.GetPos()};
}

} // namespace QM::Editor
