#include "Editor/Components/View/Commands/MoveLine.h"

#include "Editor/Components/View/Commands/Commands.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Lib/viewcells/ViewCells.h"

#include <algorithm>

namespace QM::Editor
{
namespace
{

// A collapsed block shows only its first line: moving that line would carry the hidden
// ones' neighbour across them.
bool StartsCollapsedBlock(IViewEdit* pView, int nLine)
{
    QM::SDK::ICodeColapsingManager* pFolds = pView->GetCodeColapsingManager();
    if (!pFolds)
        return false;
    for (const QM::SDK::SFoldRange& fold : pFolds->GetCollapsedRanges())
        if (fold.nStartY == nLine)
            return true;
    return false;
}

// The view position of a document position, through a copy of a view iterator.
CViewTextIterator ViewAt(CViewTextIterator at, int nColumn, int nLine)
{
    CTextIterator doc = at.GetDocPos();
    doc.SetPos(0, nLine);
    doc.SetPos(std::min(nColumn, doc.GetCurLineLength()), nLine);
    at.SetDocPos(doc);
    return at;
}

int LineLength(CViewTextIterator at, int nLine)
{
    CTextIterator doc = at.GetDocPos();
    doc.SetPos(0, nLine);
    return doc.GetCurLineLength();
}

} // namespace

bool MoveLine(IViewEdit* pView, bool bDown)
{
    SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
    if (StartsCollapsedBlock(pView, sel.begin.GetDocPos().GetPos().y))
        return false;
    if (!pView->GetReadOnlyManager()->CanEdit(sel))
        return false;
    const QM::Base::CTextPoint caret = sel.end.GetDocPos().GetPos();
    const int nX = caret.x;
    const int nY = caret.y;
    if (bDown ? nY >= pView->GetDocBuffer()->GetLinesCount() - 1 : nY <= 0)
        return false;

    const CViewTextIterator anchor = sel.end;
    const CTextIterator lineStart = ViewAt(anchor, 0, nY).GetDocPos();
    const CTextIterator lineEnd = ViewAt(anchor, LineLength(anchor, nY), nY).GetDocPos();
    const std::wstring sLine = pView->GetDocBuffer()->GetText(lineStart, lineEnd, L"\n");
    const int nNewLine = bDown ? nY + 1 : nY - 1;

    // Two equal lines (text and break) trade places without a character changing: the caret
    // goes along, and neither an undo step nor the modified flag comes of it. The last line has
    // no break of its own: an equal line above it trades places with it unchanged too (the
    // move would give the upper line the last one's want of a break).
    const int nFirst = std::min(nY, nNewLine);
    const CTextIterator otherStart = ViewAt(anchor, 0, nNewLine).GetDocPos();
    const CTextIterator otherEnd = ViewAt(anchor, LineLength(anchor, nNewLine), nNewLine).GetDocPos();
    const std::vector<QM::Base::ELineBreak> aBreaks = pView->GetDocBuffer()->GetLineBreaks(nFirst, 2);
    const bool bLowerIsLast = nFirst + 1 == pView->GetDocBuffer()->GetLinesCount() - 1;
    if (pView->GetDocBuffer()->GetText(otherStart, otherEnd, L"\n") == sLine && aBreaks.size() == 2 &&
        (aBreaks[0] == aBreaks[1] || bLowerIsLast))
    {
        SViewRange moved = sel;
        moved.m_bBlock = false;
        moved.begin = ViewAt(anchor, nX, nNewLine);
        moved.end = moved.begin;
        pView->GetTextProcessor()->GetSelection()->SetSel(moved, true);
        pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
        return true;
    }

    CEditAction action(pView);
    action.Open();
    SViewRange range = sel;
    range.m_bBlock = false;
    if (bDown)
    {
        range.begin = ViewAt(anchor, 0, nY);
        range.end = ViewAt(anchor, 0, nY + 1);
        action.Delete(range);
        // The next line now has the number nY; the taken line goes after it.
        range.begin = ViewAt(range.begin, LineLength(range.begin, nY), nY);
        range.end = range.begin;
        action.Insert(range, L"\n" + sLine);
    }
    else
    {
        range.begin = ViewAt(anchor, LineLength(anchor, nY - 1), nY - 1);
        range.end = ViewAt(anchor, LineLength(anchor, nY), nY);
        action.Delete(range);
        range.begin = ViewAt(range.begin, 0, nY - 1);
        range.end = range.begin;
        action.Insert(range, sLine + L"\n");
    }
    SViewRange moved = range;
    moved.begin = ViewAt(range.begin, nX, nNewLine);
    moved.end = moved.begin;
    action.End(moved);
    pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
    return true;
}

} // namespace QM::Editor
