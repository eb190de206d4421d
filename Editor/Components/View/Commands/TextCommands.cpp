#include "Editor/Components/View/Commands/TextCommands.h"

#include "Editor/Components/View/Commands/CommandHelpers.h"
#include "Editor/Components/View/Commands/Movers.h"
#include "Editor/Components/View/TextHelper.h"
#include "Editor/Undo/URRecords.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/CmdUI.h"

namespace QM::Editor
{

using CommandHelpers::IsBlank;
using CommandHelpers::IsEmpty;
using CommandHelpers::SelOf;

namespace
{

// The indentation a line break at the caret carries over: the blanks from
// the line start up to the caret, when the caret stands on a blank or at (or
// past) the end of its line. Breaking a line in front of other text leaves
// that text where the break puts it.
std::wstring AutoIndent(IViewEdit* pView, const SViewRange& range)
{
    QM::Base::CheckAlive(IsEmpty(range), __LINE__, "Components\\View\\Commands\\Edit\\AutoIndent");
    ISettings* pSettings = pView->GetSettings();
    if (!pSettings->GetAutoIndent())
        return {};
    const CViewTextIterator& caret = range.begin;
    const CTextIterator docCaret = caret.GetDocPos();
    // Past the end of the view line is virtual space; the end of the document line (not of a
    // wrapped row) is where Enter most often breaks an indented line.
    const bool bAtEnd =
        caret.GetPos().x > caret.GetCurLineLength() || docCaret.GetPos().x >= docCaret.GetCurLineLength();
    if (!bAtEnd && !(caret.GetPos().x < caret.GetCurLineLength() && IsBlank((*caret).ch)))
        return {};
    CTextIterator from = pView->GetDocBuffer()->Begin();
    from.SetPos(0, docCaret.GetPos().y);
    CTextIterator to = from;
    while (to.GetPos().x < docCaret.GetPos().x && to.GetPos().x < to.GetCurLineLength() && IsBlank((*to).ch))
        to.SetPos(to.GetPos().x + 1, to.GetPos().y);
    if (to.GetPos().x == 0)
        return {};
    std::wstring sIndent = pView->GetDocBuffer()->GetText(from, to, L"\n");
    if (pSettings->GetIndentWithSpaces())
    {
        std::wstring sSpaces;
        for (wchar_t ch : sIndent)
            sSpaces += ch == L'\t' ? std::wstring(static_cast<size_t>(pSettings->GetTabSize()), L' ')
                                   : std::wstring(1, ch);
        sIndent = sSpaces;
    }
    return sIndent;
}

// One character on from the caret, back or forward. Where a long line wraps, the end of one row
// and the start of the next are the same place in the text: a step between them passes no
// character (Backspace at a row's start and Delete at a row's end took nothing, however often
// pressed), so one more step is taken.
void StepOverCharacter(CViewTextIterator& it, bool bBack)
{
    const QM::Base::CTextPoint at = it.GetDocPos().GetPos();
    for (int nSteps = 0; nSteps < 2 && it.GetDocPos().GetPos() == at; ++nSteps)
    {
        if (bBack ? WordMove::AtTextStart(it) : WordMove::AtTextEnd(it))
            return;
        if (bBack)
            --it;
        else
            ++it;
    }
}

} // namespace

void SelectWordAround(SViewRange& range)
{
    WordMove::ToWordStart(range.begin);
    WordMove::ToWordEnd(range.end);
    if (!IsEmpty(range))
        return;
    if (WordMove::AtTextEnd(range.end))
    {
        if (!WordMove::AtTextStart(range.begin))
        {
            --range.begin;
            WordMove::ToWordStart(range.begin);
        }
    }
    else
    {
        ++range.end;
        WordMove::ToWordEnd(range.end);
    }
}

CCharBase::CCharBase(IViewEdit* pView) : CInternalCommand(pView)
{
    m_aConnections.emplace_back(m_pView->GetWnd()->sigChar.connect([this](wchar_t ch) { OnChar(ch); }));
}

int CCharBase::OnChar(wchar_t ch)
{
    if (!IsActive())
        return 0;
    Type(ch == 13 ? L'\n' : ch);
    return 1;
}

void CCharBase::PrepareInsert(CEditAction& action, SViewRange& range)
{
    if (!IsEmpty(range))
        action.Delete(range);
    range.begin = range.end;
    range.m_bBlock = false;
}

void CCharBase::Type(wchar_t ch)
{
    CEditAction action(m_pView);
    SViewRange range = SelOf(m_pView);
    if (!action.Begin(range))
        return;
    PrepareInsert(action, range);
    std::wstring sText(1, ch);
    if (ch == L'\n' && range.end.GetCurLineLength() == 0 && range.end.GetPos().x > 0)
    {
        // Enter with the caret in the virtual space of an empty line (after End) leaves that
        // line empty; the new line starts at the caret's column.
        if (m_pView->GetSettings()->GetAutoIndent())
            sText += VirtualSpaceFill(m_pView->GetSettings(), range.end.GetPos().x);
        range.end.m_pos.x = 0;
        range.begin = range.end;
    }
    else if (ch == L'\n')
        sText += AutoIndent(m_pView, range);
    action.Insert(range, sText);
    range.begin = range.end;
    action.End(range);
}

bool CChar::IsActive()
{
    return !m_pView->GetSettings()->GetOverwriteMode();
}

bool CCharIns::IsActive()
{
    return m_pView->GetSettings()->GetOverwriteMode();
}

void CCharIns::PrepareInsert(CEditAction& action, SViewRange& range)
{
    if (IsEmpty(range) && !WordMove::AtTextEnd(range.end) &&
        range.end.GetPos().x < range.end.GetCurLineLength())
    {
        const SViewCharData& cell = *range.end;
        if (cell.ch == L'\t')
        {
            const int nTab = m_pView->GetCharSizeInfo()->GetCharSize(L'\t', cell.rc.left).cx;
            range.end.SetPosByPoint(cell.rc.left + nTab, cell.rc.top, false, false);
            if (range.end.GetPos() == range.begin.GetPos())
                ++range.end;
        }
        else
            ++range.end;
    }
    CCharBase::PrepareInsert(action, range);
}

void RunDelete(IViewEdit* pView, IDeleteRange& rule)
{
    CEditAction action(pView);
    SViewRange range = SelOf(pView);
    if (!action.Begin(range))
        return;
    rule.AdjustRange(pView, range);
    if (!IsEmpty(range))
    {
        action.Delete(range);
        range.begin = range.end;
        pView->GetTextProcessor()->GetSelection()->SetSel(range, true);
        rule.AfterDelete(pView, range);
    }
    action.End(range);
}

void CDelete::AdjustRange(IViewEdit*, SViewRange& range)
{
    if (IsEmpty(range))
        StepOverCharacter(range.end, false);
}

void CDeleteWW::AdjustRange(IViewEdit*, SViewRange& range)
{
    if (IsEmpty(range))
        StepOverCharacter(range.end, false);
}

void CBackSp::AdjustRange(IViewEdit* pView, SViewRange& range)
{
    if (!IsEmpty(range))
        return;
    const CViewTextIterator caret = range.end;
    if (caret.GetPos().x > caret.GetCurLineLength())
    {
        // In virtual space the caret only jumps to the line start.
        range.begin.SetPos(0, caret.GetPos().y);
        range.end.SetPos(0, caret.GetPos().y);
        pView->GetTextProcessor()->GetSelection()->SetSel(range, true);
        return;
    }
    // Unindent: within the leading blanks, back to the previous tab stop.
    const int nTab = pView->GetSettings()->GetTabSize();
    const CTextIterator docCaret = caret.GetDocPos();
    CTextIterator walk = pView->GetDocBuffer()->Begin();
    walk.SetPos(0, docCaret.GetPos().y);
    int nWidth = 0;
    bool bBlanks = true;
    while (walk.GetPos().x < docCaret.GetPos().x)
    {
        const wchar_t ch = (*walk).ch;
        if (ch == L' ')
            nWidth += 1;
        else if (ch == L'\t')
            nWidth += nTab;
        else
        {
            bBlanks = false;
            break;
        }
        walk.SetPos(walk.GetPos().x + 1, walk.GetPos().y);
    }
    if (bBlanks && nTab > 0 && nWidth >= nTab)
    {
        int n = nWidth % nTab;
        if (n == 0)
            n = nTab;
        CTextIterator back = docCaret;
        while (n > 0 && back.GetPos().x > 0)
        {
            back.SetPos(back.GetPos().x - 1, back.GetPos().y);
            n -= (*back).ch == L'\t' ? nTab : 1;
        }
        if (n < 0)
            back.SetPos(back.GetPos().x + 1, back.GetPos().y);
        if (back.GetPos().x < docCaret.GetPos().x)
        {
            range.end.SetDocPos(back);
            return;
        }
    }
    StepOverCharacter(range.end, true);
}

void CBackSp::AfterDelete(IViewEdit* pView, SViewRange&)
{
    // Scroll back left when the caret comes close to the left edge.
    ICharSizeInfo* pSizes = pView->GetCharSizeInfo();
    const int nTab = pSizes->GetCharSize(L'\t', 0).cx;
    const int nA = pSizes->GetCharSize(L'a', 0).cx;
    IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
    const Win::POINT offset = pVisible->GetOffset();
    if (offset.x > nTab && pVisible->GetCaretClientPos().x - 48 < nA + 5)
        pVisible->SetOffset(offset.x - nTab < 0 ? 0 : offset.x - nTab, offset.y);
}

void CBackSpWW::AdjustRange(IViewEdit* pView, SViewRange& range)
{
    CBackSp::AdjustRange(pView, range);
    if (IsEmpty(range) && !WordMove::AtTextStart(range.end))
        --range.end;
}

void CDeleteLine::AdjustRange(IViewEdit*, SViewRange& range)
{
    if (!IsEmpty(range))
        return;
    range.begin.SetPos(0, range.begin.GetPos().y);
    range.end.SetPos(range.end.GetCurLineLength(), range.end.GetPos().y);
    if (!WordMove::AtTextEnd(range.end))
        ++range.end;
}

void CDeleteToLineEnd::AdjustRange(IViewEdit*, SViewRange& range)
{
    if (!IsEmpty(range))
        return;
    const int nLength = range.end.GetCurLineLength();
    if (range.end.GetPos().x < nLength)
        range.end.SetPos(nLength, range.end.GetPos().y);
    else if (!WordMove::AtTextEnd(range.end))
    {
        range.end.SetPos(nLength, range.end.GetPos().y);
        ++range.end;
    }
}

namespace
{

// "Use Shift+Backspace as single Backspace", read at every use: the option
// has no change handler.
bool MacBackspace(IViewEdit* pView)
{
    QM::SDK::IApplication* pApp = pView->GetApplication();
    QM::SDK::IASManager* pPrefs = pApp ? pApp->GetASManager() : nullptr;
    QM::SDK::IPreferenceVariable* pVar = pPrefs ? pPrefs->GetVariable(L"editor_macbackspace") : nullptr;
    return pVar && pVar->GetInt() != 0;
}

} // namespace

void CDeleteToLineStart::AdjustRange(IViewEdit* pView, SViewRange& range)
{
    if (!IsEmpty(range))
        return;
    if (!MacBackspace(pView))
        range.begin.SetPos(0, range.begin.GetPos().y);
    if (IsEmpty(range) && !WordMove::AtTextStart(range.begin))
        --range.begin;
}

void CDeleteWord::AdjustRange(IViewEdit*, SViewRange& range)
{
    if (IsEmpty(range))
        SelectWordAround(range);
}

void CDeleteToWordStart::AdjustRange(IViewEdit*, SViewRange& range)
{
    if (!IsEmpty(range))
        return;
    const CViewTextIterator caret = range.end;
    if (!WordMove::AtTextStart(range.begin))
        --range.begin;
    SelectWordAround(range);
    range.end = caret;
}

void CDeleteToWordEnd::AdjustRange(IViewEdit*, SViewRange& range)
{
    if (!IsEmpty(range))
        return;
    const CViewTextIterator caret = range.begin;
    if (!WordMove::AtTextEnd(range.end))
        ++range.end;
    SelectWordAround(range);
    range.begin = caret;
}

void DuplicateLine(IViewEdit* pView)
{
    CEditAction action(pView);
    SViewRange range = SelOf(pView);
    if (!action.Begin(range))
        return;
    const SViewRange saved = range;
    std::wstring sText;
    if (IsEmpty(range))
    {
        // The whole document line of the caret, however many rows it wraps to.
        CTextIterator lineEnd = range.end.GetDocPos();
        lineEnd.SetPos(lineEnd.GetCurLineLength(), lineEnd.GetPos().y);
        CTextIterator lineStart = lineEnd;
        lineStart.SetPos(0, lineEnd.GetPos().y);
        sText = L"\n" + pView->GetDocBuffer()->GetText(lineStart, lineEnd, L"\n");
        range.end.SetDocPos(lineEnd);
    }
    else
    {
        sText = TextHelper::GetText(pView, range, L"\n");
        range.Normalize();
    }
    range.begin = range.end;
    range.m_bBlock = false;
    // The selection stays on the first copy; the new copy follows it. The insertion may lay the
    // view out anew (a line count that gains a digit widens the line-number margin, and every
    // wrapped line breaks again): the selection goes back to its characters, not to the view
    // positions they had before. A block keeps its view positions, which may lie past line ends.
    const SDocRange savedDoc = saved.GetDocRange();
    action.Insert(range, sText);
    if (saved.m_bBlock)
        action.End(saved);
    else
        action.End(SViewRange(*pView->GetViewBuffer(), savedDoc));
}

void COnUndo::Execute()
{
    IUndoRedo* pStack = m_pView->GetUndoRedo();
    if (pStack->CanUndo())
        pStack->Undo(m_pView);
}

void COnUndo::UpdateUI(Win::CCmdUI* pItem)
{
    if (pItem)
        pItem->Enable(m_pView->GetUndoRedo()->CanUndo());
}

void COnRedo::Execute()
{
    IUndoRedo* pStack = m_pView->GetUndoRedo();
    if (pStack->CanRedo())
        pStack->Redo(m_pView);
}

void COnRedo::UpdateUI(Win::CCmdUI* pItem)
{
    if (pItem)
        pItem->Enable(m_pView->GetUndoRedo()->CanRedo());
}

} // namespace QM::Editor
