#pragma once
// Placing the selection of an edit view at document positions, for the commands that move the
// caret by the document's structure.

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/buffer/TextPoint.h"
#include "Lib/viewcells/ViewCells.h"

namespace QM::Editor
{

// A view position of the same view as `like`, at the document position pt.
inline CViewTextIterator AtDocPoint(CViewTextIterator like, const QM::Base::CTextPoint& pt)
{
    CTextIterator doc = like.GetDocPos();
    doc.SetPos(pt.x, pt.y);
    like.SetDocPos(doc);
    return like;
}

// Selects from..to (document positions; the caret at `to`) and tells the view's listeners.
inline SViewRange SelectDocRange(IViewEdit* pView, const QM::Base::CTextPoint& from,
                                 const QM::Base::CTextPoint& to)
{
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange sel = pSelection->GetSel();
    sel.begin = AtDocPoint(sel.begin, from);
    sel.end = AtDocPoint(sel.end, to);
    sel.m_bBlock = false;
    pSelection->SetSel(sel, true);
    return sel;
}

} // namespace QM::Editor
