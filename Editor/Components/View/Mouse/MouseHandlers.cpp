#include "Editor/Components/View/Mouse/MouseHandlers.h"

#include "Editor/Components/View/Commands/CommandHelpers.h"
#include "Editor/Components/View/Commands/Commands.h"
#include "Editor/Components/View/Mouse/CtrlMouseHandlers.h"
#include "Editor/Components/View/TextHelper.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ILinkManager.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Win/Gui/Wnd.h"

namespace QM::Editor
{

using CommandHelpers::IsEmpty;

namespace
{

// The classes of the run bounds: word characters, delimiters and blanks.
int ClassOf(wchar_t ch)
{
    if (ch == L' ' || ch == L'\t')
        return 2;
    return TextHelper::IsDelimiter(ch) ? 1 : 0;
}

wchar_t CharAt(const CViewTextIterator& it)
{
    return (*it).ch;
}

bool AtLineEdge(const CViewTextIterator& it)
{
    return it.GetPos().x == 0 || it.GetPos().x >= it.GetCurLineLength();
}

// Back over the characters of the class of the one at the position.
void RunStart(CViewTextIterator& it)
{
    if (AtLineEdge(it))
        return;
    const int nClass = ClassOf(CharAt(it));
    while (it.GetPos().x > 0)
    {
        CViewTextIterator before = it;
        before.SetPos(it.GetPos().x - 1, it.GetPos().y);
        if (ClassOf(CharAt(before)) != nClass)
            break;
        it = before;
    }
}

// Forward over the characters of the class of the one before the position.
void RunEnd(CViewTextIterator& it)
{
    if (AtLineEdge(it))
        return;
    CViewTextIterator before = it;
    before.SetPos(it.GetPos().x - 1, it.GetPos().y);
    const int nClass = ClassOf(CharAt(before));
    while (it.GetPos().x < it.GetCurLineLength() && ClassOf(CharAt(it)) == nClass)
        it.SetPos(it.GetPos().x + 1, it.GetPos().y);
}

void SetCursor(Win::EStdCursor eShape)
{
    Win::SetCursor(Win::LoadStandardCursor(eShape));
}

} // namespace

// ---------------------------------------------------------------------------
// Plain, Alt, Ctrl and Alt+Ctrl selection

bool CSimpleMouseSelection::OnLButtonDown(Win::POINT pt)
{
    if (!m_pController->m_nCtrl && !m_pController->m_nAlt)
        Press(pt);
    return false;
}

void CSimpleMouseSelection::AdjustSelection(SViewRange& range, int, int)
{
    if (IsEmpty(range))
        range.m_bBlock = false;
}

bool CAltMouseSelection::OnLButtonDown(Win::POINT pt)
{
    if (m_pController->m_nAlt && !m_pController->m_nCtrl)
        Press(pt);
    return false;
}

bool CAltMouseSelection::OnMouseMove(Win::POINT pt)
{
    if (!m_bDrag)
        return false;
    IViewEdit* pView = View();
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange range = pSelection->GetSel();
    range.end = NearestAt(pt, true);
    range.m_bBlock = true;
    pView->GetTextProcessor()->GetVisible()->SetDesiredX(range.end);
    pSelection->SetSel(range, true);
    CheckAutoScroll(pt);
    return false;
}

CCtrlMouseSelection::CCtrlMouseSelection(CMouseControllerNew* pController)
    : CMouseSelection(pController), m_anchor(pController->GetViewEdit()->GetViewBuffer()->Begin())
{
}

bool CCtrlMouseSelection::OnLButtonDown(Win::POINT pt)
{
    if (m_pController->m_nCtrl && !m_pController->m_nAlt)
        Press(pt);
    return false;
}

void CCtrlMouseSelection::AdjustSelection(SViewRange& range, int x, int)
{
    if (IsEmpty(range))
    {
        // One character, towards the side of the point.
        if (x > (*range.begin).rc.left && range.end.GetPos().x < range.end.GetCurLineLength())
            range.end.SetPos(range.end.GetPos().x + 1, range.end.GetPos().y);
        else if (range.begin.GetPos().x > 0)
            range.begin.SetPos(range.begin.GetPos().x - 1, range.begin.GetPos().y);
        else if (range.end.GetPos().x < range.end.GetCurLineLength())
            range.end.SetPos(range.end.GetPos().x + 1, range.end.GetPos().y);
    }
    m_anchor = range.begin;
    RunStart(range.begin);
    RunEnd(range.end);
    range.m_bBlock = false;
}

bool CCtrlMouseSelection::OnMouseMove(Win::POINT pt)
{
    if (!m_bDrag)
        return false;
    IViewEdit* pView = View();
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange range = pSelection->GetSel();
    CViewTextIterator at = NearestAt(pt, false);
    CViewTextIterator anchorStart = m_anchor;
    CViewTextIterator anchorEnd = m_anchor;
    if (anchorEnd.GetPos().x < anchorEnd.GetCurLineLength())
        anchorEnd.SetPos(anchorEnd.GetPos().x + 1, anchorEnd.GetPos().y);
    RunStart(anchorStart);
    RunEnd(anchorEnd);
    if (m_anchor.GetPos() < at.GetPos())
    {
        RunEnd(at);
        range.begin = anchorStart;
    }
    else
    {
        RunStart(at);
        range.begin = anchorEnd;
    }
    range.end = at;
    range.m_bBlock = false;
    pView->GetTextProcessor()->GetVisible()->SetDesiredX(range.end);
    pSelection->SetSel(range, true);
    return false;
}

bool CAltCtrlMouseSelection::OnLButtonDown(Win::POINT pt)
{
    if (m_pController->m_nCtrl && m_pController->m_nAlt)
        Press(pt);
    return false;
}

bool CAltCtrlMouseSelection::OnMouseMove(Win::POINT pt)
{
    return CCtrlMouseSelection::OnMouseMove(pt);
}

// ---------------------------------------------------------------------------
// Word selection

void CWordMouseSelection::OnLButtonDblClk(Win::POINT pt)
{
    IViewEdit* pView = View();
    CViewTextIterator at = NearestAt(pt, false);
    SViewRange range = MouseWordAt(pView, pt, IsPhpAt(pView, at));
    pView->GetTextProcessor()->GetSelection()->SetSel(range, true);
    range.Normalize();
    m_wordStart = range.begin.GetPos();
    m_wordEnd = range.end.GetPos();
    CheckAutoScroll(pt);
    m_bDrag = true;
}

bool CWordMouseSelection::OnMouseMove(Win::POINT pt)
{
    if (!m_bDrag)
        return false;
    IViewEdit* pView = View();
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange word = MouseWordAt(pView, pt, IsPhpAt(pView, NearestAt(pt, false)));
    SViewRange range = pSelection->GetSel();
    if (word.begin.GetPos() != range.begin.GetPos() || word.end.GetPos() != range.end.GetPos())
    {
        word.Normalize();
        if (!(word.end.GetPos() < m_wordEnd))
        {
            range.begin.SetPos(m_wordStart.x, m_wordStart.y);
            range.end = word.end;
        }
        else
        {
            range.begin.SetPos(m_wordEnd.x, m_wordEnd.y);
            range.end = word.begin;
        }
        pSelection->SetSel(range, true);
    }
    CheckAutoScroll(pt);
    return false;
}

// ---------------------------------------------------------------------------
// Drag and drop of text

namespace
{

// The point lies in the selection: its nearest boundary from the start up to
// (not including) the end; for a block, the cell's centre in the block.
bool SelectionContains(IViewEdit* pView, SViewRange range, const CViewTextIterator& at, Win::POINT ptText)
{
    range.Normalize();
    if (IsEmpty(range))
        return false;
    if (!range.m_bBlock)
        return !(at.GetPos() < range.begin.GetPos()) && at.GetPos() < range.end.GetPos();
    CViewTextIterator cell = pView->GetViewBuffer()->Begin();
    cell.SetPosByPoint(ptText.x, ptText.y, true, false);
    const SViewCharData& data = *cell;
    const Win::POINT centre{(data.rc.left + data.rc.right) / 2, (data.rc.top + data.rc.bottom) / 2};
    return range.GetSelectionRect(true).Contains(centre);
}

} // namespace

bool CDragNDropTextMouseHandler::OnLButtonDown(Win::POINT pt)
{
    IViewEdit* pView = View();
    const SViewRange range = pView->GetTextProcessor()->GetSelection()->GetSel();
    const Win::POINT ptText = pView->GetTextProcessor()->GetVisible()->ClientToText(pt.x, pt.y);
    if (!SelectionContains(pView, range, NearestAt(pt, false), ptText))
        return false;
    m_bDrag = true;
    m_bMoved = false;
    return true;
}

void CDragNDropTextMouseHandler::ShowDragCursor()
{
    SetCursor(m_pController->m_nCtrl ? Win::EStdCursor::DragCopy : Win::EStdCursor::DragMove);
}

bool CDragNDropTextMouseHandler::OnMouseMove(Win::POINT pt)
{
    if (!m_bDrag)
        return false;
    m_bMoved = true;
    ShowDragCursor();
    DragTo(pt, false);
    if (CheckAutoScroll(pt))
        StartTimer();
    else
        StopTimer();
    // The drop mark: a thin caret at the boundary under the pointer.
    IViewEdit* pView = View();
    const CViewTextIterator at = NearestAt(pt, false);
    const SViewCharData& cell = *at;
    const Win::POINT ptMark =
        pView->GetTextProcessor()->GetVisible()->TextToClient(cell.rc.left, cell.rc.top);
    pView->GetWnd()->CreateCaret(ptMark.x, ptMark.y, 2, cell.rc.bottom - cell.rc.top);
    return true;
}

bool CDragNDropTextMouseHandler::OnKeyStateChanged(int, int, int)
{
    if (!m_bDrag || !m_bMoved)
        return false;
    ShowDragCursor();
    return true;
}

bool CDragNDropTextMouseHandler::OnLButtonUp(Win::POINT pt)
{
    if (!m_bDrag)
        return false;
    m_bDrag = false;
    m_bAutoScroll = false;
    StopTimer();
    SetCursor(Win::EStdCursor::IBeam);
    IViewEdit* pView = View();
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    const CViewTextIterator at = NearestAt(pt, false);
    if (m_bMoved)
    {
        SViewRange range = pSelection->GetSel();
        range.Normalize();
        const bool bInside = !(at.GetPos() < range.begin.GetPos()) && !(range.end.GetPos() < at.GetPos());
        if (!bInside)
            Drop(at, m_pController->m_nCtrl != 0);
        else
            pSelection->SetSel(pSelection->GetSel(), true); // the caret comes back where it was
        return true;
    }
    SViewRange range = pSelection->GetSel();
    range.begin = range.end = at;
    range.m_bBlock = false;
    pSelection->SetSel(range, true);
    pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
    return true;
}

void CDragNDropTextMouseHandler::Drop(const CViewTextIterator& at, bool bCopy)
{
    IViewEdit* pView = View();
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange source = pSelection->GetSel();
    source.Normalize();
    // Read-only text is neither taken away nor dropped into.
    IReadOnlyManager* pReadOnly = pView->GetReadOnlyManager();
    if ((!bCopy && !pReadOnly->CanEdit(source)) || !pReadOnly->CanEdit(SViewRange(at, at, false)))
    {
        pSelection->SetSel(pSelection->GetSel(), true);
        return;
    }
    const std::wstring sText = TextHelper::GetText(pView, source, L"\n");
    const CTextIterator docAt = at.GetDocPos();
    const CTextIterator srcBegin = source.begin.GetDocPos();
    const CTextIterator srcEnd = source.end.GetDocPos();

    CEditAction action(pView);
    action.Open();
    SViewRange range(at, at, false);
    if (bCopy)
        action.Insert(range, sText);
    else if (!(docAt < srcBegin))
    {
        // Forward: insert first, so the source keeps its place, then remove
        // it and find the moved text at its distance from the source's end.
        action.Insert(range, sText);
        const int nBegin = range.begin.GetDocPos().Distance(srcEnd);
        const int nEnd = range.end.GetDocPos().Distance(srcEnd);
        SViewRange src(source);
        const std::vector<SViewRange::TBlock>& rows = src.GetBlockRanges();
        CTextIterator collapsed = source.m_bBlock && !rows.empty() ? rows.back().first.GetDocPos() : srcBegin;
        const QM::Base::CTextPoint ptCollapsed = collapsed.GetPos();
        SViewRange del(source);
        action.Delete(del);
        CTextIterator base = pView->GetDocBuffer()->Begin();
        base.SetPos(ptCollapsed.x, ptCollapsed.y);
        range.begin.SetDocPos(base + nBegin);
        range.end.SetDocPos(base + nEnd);
    }
    else
    {
        SViewRange del(source);
        action.Delete(del);
        range = SViewRange(at, at, false);
        action.Insert(range, sText);
    }
    action.End(range);
    pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}

// ---------------------------------------------------------------------------
// Links

bool CLinkManagerMouseHandler::OnMouseMove(Win::POINT pt)
{
    IViewEdit* pView = m_pController->GetViewEdit();
    ILinkManager* pLinks = pView->GetLinkManager();
    if (!pLinks)
        return false;
    IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
    const Win::POINT ptText = pVisible->ClientToText(pt.x, pt.y);
    CViewTextIterator line = pView->GetViewBuffer()->Begin();
    line.SetPosByPoint(0, ptText.y, false, true);
    line.SetPos(0, line.GetPos().y);
    const int nDocLine = line.GetDocPos().GetPos().y;
    const bool bOver = pLinks->HasLink(nDocLine) && pLinks->GetLinkRect(nDocLine).left <= pt.x &&
                       pt.x < pLinks->GetLinkRect(nDocLine).right;
    if (bOver)
    {
        pLinks->SetActive(nDocLine);
        SetCursor(Win::EStdCursor::Hand);
    }
    else if (m_bHover || pLinks->GetActive() != -1)
    {
        pLinks->SetActive(-1);
        SetCursor(Win::EStdCursor::IBeam);
    }
    if (bOver || m_bHover)
        pView->GetWnd()->Invalidate();
    m_bHover = bOver;
    return false;
}

bool CLinkManagerMouseHandler::OnLButtonDown(Win::POINT)
{
    return m_bHover;
}

bool CLinkManagerMouseHandler::OnLButtonUp(Win::POINT)
{
    if (!m_bHover)
        return false;
    m_pController->GetViewEdit()->GetLinkManager()->OpenActive();
    return true;
}

// ---------------------------------------------------------------------------
// Ctrl+click

CCtrlMouseClick::CCtrlMouseClick(CMouseControllerNew* pController) : CMouseHandler(pController)
{
    // Asked in this order; the first that recognises the position wins.
    m_aHandlers.push_back(std::make_unique<CSymbolCMHandler>(pController->GetViewEdit()));
    m_aHandlers.push_back(std::make_unique<CPathCMHandler>(pController->GetViewEdit()));
    m_aHandlers.push_back(std::make_unique<CClassCMHandler>(pController->GetViewEdit()));
}

CCtrlMouseClick::~CCtrlMouseClick() = default;

bool CCtrlMouseClick::OnMouseMove(Win::POINT pt)
{
    if (!m_nEnabled || !m_pController->m_nCtrl)
        return false;
    IViewEdit* pView = m_pController->GetViewEdit();
    try
    {
        CCtrlMouseHandler* pFound = nullptr;
        for (const auto& pHandler : m_aHandlers)
            if (pHandler->CheckPosition(pt.x, pt.y))
            {
                pFound = pHandler.get();
                break;
            }
        if (!pFound)
        {
            if (m_pTarget)
                ClearTarget();
            return false;
        }
        m_pTarget = pFound;
        const SDocRange found = pFound->GetRange();
        ISelection* pLink = pView->GetTextProcessor()->GetLinkSelection();
        SViewRange range = pView->GetTextProcessor()->GetSelection()->GetSel();
        range.begin.SetDocPos(found.begin);
        range.end.SetDocPos(found.end);
        range.m_bBlock = false;
        pLink->m_nShown = 1;
        pLink->SetSel(range, true);
        SetCursor(Win::EStdCursor::Hand);
        pView->GetWnd()->Invalidate();
    }
    catch (const std::exception&)
    {
        if (m_pTarget)
            ClearTarget();
    }
    return false;
}

bool CCtrlMouseClick::OnLButtonUp(Win::POINT)
{
    m_nEnabled = 0;
    if (m_pController->m_nCtrl)
    {
        SetCursor(Win::EStdCursor::Arrow);
        if (CCtrlMouseHandler* pTarget = m_pTarget)
        {
            try
            {
                pTarget->Execute();
                ISelection* pSelection = m_pController->GetViewEdit()->GetTextProcessor()->GetSelection();
                SViewRange sel = pSelection->GetSel();
                sel.begin = sel.end;
                pSelection->SetSel(sel, true);
            }
            catch (const std::exception&)
            {
                // Where the navigation failed is the navigator's to report.
            }
            ClearTarget();
        }
    }
    m_nEnabled = 1;
    return false;
}

bool CCtrlMouseClick::OnKeyStateChanged(int nCtrl, int, int)
{
    if (!nCtrl && m_pTarget)
        ClearTarget();
    return false;
}

void CCtrlMouseClick::Reset()
{
    for (const auto& pHandler : m_aHandlers)
        pHandler->Reset();
}

void CCtrlMouseClick::ClearTarget()
{
    m_pTarget = nullptr;
    IViewEdit* pView = m_pController->GetViewEdit();
    pView->GetTextProcessor()->GetLinkSelection()->m_nShown = 0;
    pView->GetWnd()->Invalidate();
}

} // namespace QM::Editor
