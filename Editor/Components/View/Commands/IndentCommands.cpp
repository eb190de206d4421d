#include "Editor/Components/View/Commands/IndentCommands.h"

#include "Editor/Components/View/Commands/CommandHelpers.h"
#include "Editor/Components/View/TextHelper.h"

#include "Editor/Components/View/Commands/Movers.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/viewcells/ViewCells.h"

#include <algorithm>

namespace QM::Editor
{

using CommandHelpers::IsBlank;

namespace
{

using QM::Base::CTextPoint;

std::wstring IndentUnit(IViewEdit* pView)
{
    return TextHelper::IndentUnit(pView->GetSettings());
}

CTextIterator DocAt(IViewEdit* pView, const CTextPoint& pt)
{
    CTextIterator it = pView->GetDocBuffer()->Begin();
    it.SetPos(pt);
    return it;
}

CViewTextIterator ViewAt(IViewEdit* pView, const CTextPoint& pt)
{
    CViewTextIterator it = pView->GetViewBuffer()->Begin();
    it.SetDocPos(DocAt(pView, pt));
    return it;
}

int DocLineLength(IViewEdit* pView, int nLine)
{
    return DocAt(pView, CTextPoint(0, nLine)).GetCurLineLength();
}

// The selection in document coordinates, begin before end.
struct SDocSel
{
    CTextPoint begin, end;
    bool bBlock = false;
};

SDocSel ToDoc(const SViewRange& range)
{
    SDocSel sel;
    sel.begin = range.begin.GetDocPos().GetPos();
    sel.end = range.end.GetDocPos().GetPos();
    sel.bBlock = range.m_bBlock;
    return sel;
}

SViewRange ToView(IViewEdit* pView, const SDocSel& sel)
{
    return SViewRange(ViewAt(pView, sel.begin), ViewAt(pView, sel.end), sel.bBlock);
}

// The line starts of a stream selection, or the left edges of a block's rows
// (a wrapped line once).
std::vector<CTextPoint> CollectPositions(IViewEdit* pView, SViewRange range)
{
    std::vector<CTextPoint> aPositions;
    if (range.m_bBlock)
    {
        for (const SViewRange::TBlock& row : range.GetBlockRanges())
        {
            const CViewTextIterator& left = row.first < row.second ? row.first : row.second;
            const CTextPoint pt = left.GetDocPos().GetPos();
            if (aPositions.empty() || aPositions.back().y != pt.y)
                aPositions.push_back(pt);
        }
        return aPositions;
    }
    range.Normalize();
    const CTextPoint begin = range.begin.GetDocPos().GetPos();
    const CTextPoint end = range.end.GetDocPos().GetPos();
    int nLast = end.y;
    // A selection that ends at a line's start leaves that line out; an empty one at the very
    // start of the text still stands on its line.
    if (end.x == 0 && nLast > begin.y)
        --nLast;
    for (int y = begin.y; y <= nLast; ++y)
        aPositions.emplace_back(0, y);
    return aPositions;
}

// The indentation one decrease removes at a position: a leading tab, up to a
// tab stop of spaces, or such spaces followed directly by a tab. Lines walk
// right from their start; block rows walk left from the block's edge.
// Returns the columns [from, to) on the position's line.
std::pair<int, int> IndentToRemove(IViewEdit* pView, const CTextPoint& start, bool bBlock)
{
    ICharSizeInfo* pSizes = pView->GetCharSizeInfo();
    const int nLength = DocLineLength(pView, start.y);
    const auto charAt = [&](int x)
    { return x >= 0 && x < nLength ? (*DocAt(pView, CTextPoint(x, start.y))).ch : L'\n'; };
    int x = start.x;
    // The character a step would cross.
    const auto crossed = [&](int nx) { return bBlock ? charAt(nx == 0 ? 0 : nx - 1) : charAt(nx); };
    const auto step = [&](int nx)
    {
        if (bBlock)
            return nx == 0 ? std::min(1, nLength) : nx - 1;
        return nx < nLength ? nx + 1 : nx;
    };
    const int nWidth = pSizes->GetCharSize(crossed(x), 0).cx;
    if (nWidth <= 0)
        return {start.x, start.x};
    const int nPerTab = pSizes->GetCharSize(L'\t', 0).cx / nWidth;
    int nSteps = 0;
    for (int i = 0; i < nPerTab; ++i)
    {
        if (!IsBlank(crossed(x)))
            break;
        x = step(x);
        ++nSteps;
        if (nSteps > 1 && crossed(x) == L'\t')
        {
            x = step(x);
            break;
        }
    }
    return {std::min(start.x, x), std::max(start.x, x)};
}

void Increase(IViewEdit* pView, CEditAction& action, const std::vector<CTextPoint>& aPositions, SDocSel& sel)
{
    const std::wstring sUnit = IndentUnit(pView);
    bool bAny = false;
    for (const CTextPoint& pt : aPositions)
    {
        if (pt.x >= DocLineLength(pView, pt.y))
            continue;
        action.InsertAt(ViewAt(pView, pt), sUnit);
        bAny = true;
    }
    const int n = bAny ? static_cast<int>(sUnit.size()) : 0;
    if (sel.begin.x != 0)
        sel.begin.x += n;
    if (sel.end.x != 0)
        sel.end.x += n;
}

// Where a column of a line stands once the columns [from, to) of that line are removed: one
// inside them goes to their start, one after them moves back with the text.
int ColumnAfterRemoval(int x, std::pair<int, int> cols)
{
    if (x >= cols.second)
        return x - (cols.second - cols.first);
    return std::min(x, cols.first);
}

void DeleteColumns(IViewEdit* pView, CEditAction& action, int nLine, std::pair<int, int> cols)
{
    if (cols.first == cols.second)
        return;
    SViewRange range =
        ToView(pView, SDocSel{CTextPoint(cols.first, nLine), CTextPoint(cols.second, nLine), false});
    action.Delete(range);
}

} // namespace

void RunIndent(IViewEdit* pView, EIndent eKind)
{
    CEditAction action(pView);
    SViewRange range = pView->GetTextProcessor()->GetSelection()->GetSel();
    if (!action.Begin(range))
        return;
    SDocSel sel = ToDoc(range);
    const bool bReversed = sel.end < sel.begin;
    if (bReversed && !sel.bBlock)
        std::swap(sel.begin, sel.end);
    switch (eKind)
    {
    case EIndent::IncreaseML:
    case EIndent::IncreaseBlockML:
        Increase(pView, action, CollectPositions(pView, range), sel);
        break;
    case EIndent::IncreaseSL:
    {
        const std::wstring sUnit = IndentUnit(pView);
        action.InsertAt(ViewAt(pView, CTextPoint(0, sel.begin.y)), sUnit);
        sel.begin.x += static_cast<int>(sUnit.size());
        if (sel.end.y == sel.begin.y)
            sel.end.x += static_cast<int>(sUnit.size());
        break;
    }
    case EIndent::DecreaseML:
    case EIndent::DecreaseBlockML:
    {
        const std::vector<CTextPoint> aPositions = CollectPositions(pView, range);
        const bool bBlock = eKind == EIndent::DecreaseBlockML;
        try
        {
            // Each end of the selection follows the characters it stood at on its own line.
            SDocSel moved = sel;
            for (const CTextPoint& pt : aPositions)
            {
                const std::pair<int, int> cols = IndentToRemove(pView, pt, bBlock);
                if (pt.y == sel.begin.y)
                    moved.begin.x = ColumnAfterRemoval(sel.begin.x, cols);
                if (pt.y == sel.end.y)
                    moved.end.x = ColumnAfterRemoval(sel.end.x, cols);
                DeleteColumns(pView, action, pt.y, cols);
            }
            sel = moved;
        }
        catch (const QM::Base::CException&)
        {
            // What was removed so far stays one step; the selection is left
            // as the records left it.
            action.Close();
            return;
        }
        break;
    }
    case EIndent::DecreaseSL:
    {
        const std::pair<int, int> cols = IndentToRemove(pView, CTextPoint(0, sel.begin.y), false);
        DeleteColumns(pView, action, sel.begin.y, cols);
        if (sel.end.y == sel.begin.y)
            sel.end.x = ColumnAfterRemoval(sel.end.x, cols);
        sel.begin.x = ColumnAfterRemoval(sel.begin.x, cols);
        sel.bBlock = false;
        break;
    }
    case EIndent::TabDecreaseSL:
        if (sel.begin.x > 0 && (*DocAt(pView, CTextPoint(sel.begin.x - 1, sel.begin.y))).ch == L'\t')
        {
            DeleteColumns(pView, action, sel.begin.y, {sel.begin.x - 1, sel.begin.x});
            sel.begin.x -= 1;
            sel.end = sel.begin;
        }
        else
        {
            action.Close();
            return;
        }
        break;
    }
    if (bReversed && !sel.bBlock)
        std::swap(sel.begin, sel.end);
    action.End(ToView(pView, sel));
}

} // namespace QM::Editor
