#include "Editor/Components/View/Commands/Movers.h"

#include "Editor/Components/View/Commands/CommandHelpers.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Lib/viewcells/ViewCells.h"

namespace QM::Editor
{

using CommandHelpers::IsBlank;
using CommandHelpers::SelOf;
using CommandHelpers::VisibleOf;

namespace
{

const char kMoverSource[] = "editor\\components\\view\\commands\\move\\Movers/Mover";

int LastLine(const CViewTextIterator& it)
{
    return it.GetLinesCount() - 1;
}

} // namespace

namespace WordMove
{

bool AtTextEnd(const CViewTextIterator& it)
{
    return it.GetPos().y >= LastLine(it) && it.GetPos().x >= it.GetLineLength(LastLine(it));
}

bool AtTextStart(const CViewTextIterator& it)
{
    return it.GetPos().y == 0 && it.GetPos().x == 0;
}

void ToWordStart(CViewTextIterator& it)
{
    it.MoveToWordStart();
}

void ToWordEnd(CViewTextIterator& it)
{
    it.MoveToWordEnd();
}

void NextWord(CViewTextIterator& it)
{
    if (AtTextEnd(it))
        return;
    ++it;
    ToWordEnd(it);
    if (IsBlank((*it).ch))
    {
        if (!AtTextEnd(it))
            ++it;
        ToWordEnd(it);
    }
}

void PrevWord(CViewTextIterator& it)
{
    if (AtTextStart(it))
        return;
    if (it.GetPos().x == 0)
    {
        // Before the line break: onto the end of the line above, and into
        // its last run when it has one.
        --it;
        if (it.GetPos().x > 0)
        {
            --it;
            ToWordStart(it);
        }
        return;
    }
    ToWordStart(it);
    if (it.GetPos().x > 0 && IsBlank(it.GetPrevChar().ch))
    {
        --it;
        ToWordStart(it);
    }
    if (!AtTextStart(it) && it.GetPos().x > 0)
    {
        --it;
        ToWordStart(it);
    }
}

} // namespace WordMove

void CMove::SetViewEdit(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, kMoverSource);
    m_pView = pView;
}

IViewEdit* CMove::View()
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pView), __LINE__, kMoverSource);
    return m_pView;
}

int CMove::LineHeight()
{
    const int n = View()->GetCharSizeInfo()->GetDefaultCharSize().cy;
    return n > 0 ? n : 1;
}

int CMove::GetPageLines()
{
    const Win::RECT rc = VisibleOf(View())->GetTextRect();
    return (rc.bottom - rc.top) / LineHeight();
}

void CMove::AfterMove(CViewTextIterator& it)
{
    VisibleOf(View())->SetDesiredX(it);
}

void CMove::Apply(CViewTextIterator& it)
{
    Move(it);
    AfterMove(it);
}

void CMoveUpDown::AfterMove(CViewTextIterator& it)
{
    VisibleOf(View())->MoveToDesiredX(it);
}

void CMoveLeft::Move(CViewTextIterator& it)
{
    if (!WordMove::AtTextStart(it))
        --it;
}

void CBlockMoveLeft::Move(CViewTextIterator& it)
{
    if (!WordMove::AtTextStart(it))
        --it;
}

void CMoveRight::Move(CViewTextIterator& it)
{
    if (!WordMove::AtTextEnd(it))
        ++it;
}

void CMoveUp::Move(CViewTextIterator& it)
{
    if (it.GetPos().y <= 0)
        return;
    it.SetPos(0, it.GetPos().y - 1);
}

void CMoveDown::Move(CViewTextIterator& it)
{
    if (it.GetPos().y >= LastLine(it))
        return;
    it.SetPos(0, it.GetPos().y + 1);
}

void CMoveHome::Move(CViewTextIterator& it)
{
    const QM::Base::CTextPoint old = it.GetPos();
    it.SetPos(0, old.y);
    const int nLength = it.GetCurLineLength();
    while (it.GetPos().x < nLength && IsBlank((*it).ch))
        it.SetPos(it.GetPos().x + 1, old.y);
    if (it.GetPos() == old)
        it.SetPos(0, old.y);
}

void CMoveHomeCtrl::Move(CViewTextIterator& it)
{
    it.SetPos(0, 0);
}

void CMoveEnd::Move(CViewTextIterator& it)
{
    it.SetPos(it.GetCurLineLength(), it.GetPos().y);
}

void CMoveEnd::Apply(CViewTextIterator& it)
{
    Move(it);
    const CViewLine& line = *it.m_buffer.at(static_cast<size_t>(it.GetPos().y));
    if (m_bVirtualIndent && it.GetCurLineLength() == 0 && !line.m_bWrapped)
    {
        // The caret goes where the indentation of the document line above ends, in the virtual
        // space of the empty line: only shown there, the text stays as it is until something is
        // typed (the insertion fills the space then).
        const int nDocLine = it.GetDocPos().GetPos().y;
        if (nDocLine > 0)
        {
            IViewEdit* pView = View();
            int nTab = pView->GetSettings()->GetTabSize();
            if (nTab < 1)
                nTab = 4;
            CTextIterator to = pView->GetDocBuffer()->Begin();
            to.SetPos(0, nDocLine - 1);
            const int nLength = to.GetCurLineLength();
            int nColumns = 0;
            while (to.GetPos().x < nLength && IsBlank((*to).ch))
            {
                nColumns = (*to).ch == L'\t' ? (nColumns / nTab + 1) * nTab : nColumns + 1;
                to.SetPos(to.GetPos().x + 1, nDocLine - 1);
            }
            it.m_pos.x = nColumns;
        }
    }
    AfterMove(it);
}

void CMoveEndCtrl::Move(CViewTextIterator& it)
{
    const int nLast = LastLine(it);
    it.SetPos(it.GetLineLength(nLast), nLast);
}

void CMovePageUp::Move(CViewTextIterator& it)
{
    if (it.GetPos().y <= 0)
        return;
    const int nPage = GetPageLines();
    for (int i = 0; i < nPage; ++i)
    {
        it.SetPos(0, it.GetPos().y);
        if (WordMove::AtTextStart(it))
            break;
        --it;
    }
    it.SetPos(0, it.GetPos().y);
}

Win::POINT CMovePageUp::ScrollOffset(Win::POINT offset)
{
    offset.y -= GetPageLines() * LineHeight();
    if (offset.y < 0)
        offset.y = 0;
    return offset;
}

void CMovePageDown::Move(CViewTextIterator& it)
{
    if (it.GetPos().y >= LastLine(it))
        return;
    const int nPage = GetPageLines();
    for (int i = 0; i < nPage; ++i)
    {
        it.SetPos(it.GetCurLineLength(), it.GetPos().y);
        if (WordMove::AtTextEnd(it))
        {
            it.SetPos(0, it.GetPos().y);
            break;
        }
        ++it;
    }
}

Win::POINT CMovePageDown::ScrollOffset(Win::POINT offset)
{
    const Win::RECT rc = VisibleOf(View())->GetTextRect();
    const int nLine = LineHeight();
    offset.y += (rc.bottom - rc.top) / nLine * nLine;
    return offset;
}

void CMovePageUpCtrl::Move(CViewTextIterator& it)
{
    it = VisibleOf(View())->GetFirstVisiblePos();
    it.SetPos(0, it.GetPos().y);
}

void CMovePageDownCtrl::Move(CViewTextIterator& it)
{
    it = VisibleOf(View())->GetLastVisiblePos();
    it.SetPos(0, it.GetPos().y);
}

void CMoveLeftSel::Move(CViewTextIterator& it)
{
    const SViewRange sel = SelOf(View());
    it = sel.begin < sel.end ? sel.begin : sel.end;
}

void CMoveRightSel::Move(CViewTextIterator& it)
{
    const SViewRange sel = SelOf(View());
    it = sel.begin < sel.end ? sel.end : sel.begin;
}

void CMoveUpSel::Move(CViewTextIterator& it)
{
    const SViewRange sel = SelOf(View());
    it = sel.begin < sel.end ? sel.begin : sel.end;
    it.SetPos(0, it.GetPos().y > 0 ? it.GetPos().y - 1 : 0);
}

void CMoveDownSel::Move(CViewTextIterator& it)
{
    const SViewRange sel = SelOf(View());
    it = sel.begin < sel.end ? sel.end : sel.begin;
    it.SetPos(0, it.GetPos().y < LastLine(it) ? it.GetPos().y + 1 : it.GetPos().y);
}

void CMoveRightCtrl::Move(CViewTextIterator& it)
{
    const QM::Base::CTextPoint old = it.GetPos();
    WordMove::ToWordEnd(it);
    if (it.GetPos() == old)
        WordMove::NextWord(it);
}

void CMoveLeftCtrl::Move(CViewTextIterator& it)
{
    const QM::Base::CTextPoint old = it.GetPos();
    WordMove::ToWordStart(it);
    if (it.GetPos() == old)
        WordMove::PrevWord(it);
}

void CBlockMoveRight::Move(CViewTextIterator& it)
{
    if ((*it).rc.left < View()->GetViewBuffer()->GetTextSize().cx)
        it.m_pos.x += 1;
}

void CBaseBlockMove::Move(CViewTextIterator& it)
{
    const Win::RECT rc = (*it).rc;
    Win::POINT pt{rc.left, rc.top};
    AdjustPoint(pt);
    // The point is the left edge of a cell: take the boundary there.
    it.SetPosByPoint(pt.x, pt.y, true, true);
}

void CBlockMoveUp::AdjustPoint(Win::POINT& pt)
{
    if (pt.y - LineHeight() >= 0)
        pt.y -= LineHeight();
}

void CBlockMoveDown::AdjustPoint(Win::POINT& pt)
{
    if (pt.y + LineHeight() < View()->GetViewBuffer()->GetTextSize().cy)
        pt.y += LineHeight();
}

} // namespace QM::Editor
