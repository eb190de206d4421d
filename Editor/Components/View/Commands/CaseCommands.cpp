#include "Editor/Components/View/Commands/CaseCommands.h"

#include "Editor/Components/View/Commands/CommandHelpers.h"
#include "Editor/Components/View/Commands/Movers.h"
#include "Editor/Components/View/Commands/TextCommands.h"
#include "Editor/Components/View/TextHelper.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/CharType.h"

#include <algorithm>

namespace QM::Editor
{

using CommandHelpers::IsEmpty;

namespace
{

// One row of a block, cut to the row's text; false when nothing of the row's
// text lies in it.
bool ClipRow(SViewRange& row)
{
    const int nLength = row.begin.GetCurLineLength();
    if (row.begin.GetPos().x >= nLength)
        return false;
    if (row.end.GetPos().x > nLength)
        row.end.SetPos(nLength, row.end.GetPos().y);
    return !IsEmpty(row);
}

} // namespace

void CBaseChangeCaseCommand::Execute()
{
    CEditAction action(m_pView);
    SViewRange range(m_pView->GetTextProcessor()->GetSelection()->GetSel());
    if (IsEmpty(range))
        return;
    if (!range.m_bBlock)
    {
        // Text already in the case asked for stays untouched: no undo step, no modified flag,
        // and its line breaks stay as they were.
        const std::wstring sText = TextHelper::GetSelectedText(m_pView, L"\n");
        const std::wstring sNew = Convert(sText);
        if (sNew == sText || !action.Begin(range))
            return;
        range.Normalize();
        action.Delete(range);
        range.begin = range.end;
        action.Insert(range, sNew);
        action.End(range);
        return;
    }
    if (!action.Begin(range))
        return;
    // A block changes row by row, the bottom row first; case mappings keep
    // the length, so the block's ends stay where they were.
    const SViewRange sel(range);
    std::vector<SViewRange::TBlock> aRows = range.GetBlockRanges();
    for (size_t i = aRows.size(); i > 0; --i)
    {
        SViewRange row(aRows[i - 1].first, aRows[i - 1].second, false);
        if (!ClipRow(row))
            continue;
        const std::wstring sText = TextHelper::GetText(m_pView, row, L"\n");
        const std::wstring sNew = Convert(sText);
        if (sNew == sText)
            continue;
        action.Delete(row);
        row.begin = row.end;
        action.Insert(row, sNew);
    }
    action.End(sel);
}

std::wstring CUpperCaseCommand::Convert(const std::wstring& sText)
{
    return Win::ToUpperCase(sText);
}

std::wstring CLowerCaseCommand::Convert(const std::wstring& sText)
{
    return Win::ToLowerCase(sText);
}

std::wstring CInvertCaseCommand::Convert(const std::wstring& sText)
{
    std::wstring s(sText);
    for (wchar_t& ch : s)
    {
        if (TextHelper::IsDelimiter(ch))
            continue;
        const wchar_t lower = Win::ToLowerChar(ch);
        ch = lower != ch ? lower : Win::ToUpperChar(ch);
    }
    return s;
}

std::wstring CCapitalizeCommand::Convert(const std::wstring& sText)
{
    std::wstring s(sText);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const bool bStart = i == 0 || TextHelper::IsDelimiter(sText[i - 1]);
        s[i] = bStart && !TextHelper::IsDelimiter(s[i]) ? Win::ToUpperChar(s[i]) : Win::ToLowerChar(s[i]);
    }
    return s;
}

void CSelect::Execute()
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pView), __LINE__, "Components\\View\\Commands\\EditCommand");
    SViewRange range(m_pView->GetTextProcessor()->GetSelection()->GetSel());
    ExpandRange(range);
    SetSelection(range);
}

void CSelect::SetSelection(const SViewRange& range)
{
    m_pView->GetTextProcessor()->GetSelection()->SetSel(range, true);
}

void CSelectAllCommand::ExpandRange(SViewRange& range)
{
    range.begin.SetPos(0, 0);
    const int nLast = std::max(0, m_pView->GetViewBuffer()->GetLinesCount() - 1);
    range.end.SetPos(0, nLast);
    range.end.SetPos(range.end.GetCurLineLength(), nLast);
}

void CSelectLineCommand::ExpandRange(SViewRange& range)
{
    range.begin.SetPos(0, range.begin.GetPos().y);
    range.end.SetPos(range.end.GetCurLineLength(), range.end.GetPos().y);
    if (!WordMove::AtTextEnd(range.end))
        ++range.end;
}

void CSelectWordCommand::ExpandRange(SViewRange& range)
{
    SelectWordAround(range);
}

} // namespace QM::Editor
