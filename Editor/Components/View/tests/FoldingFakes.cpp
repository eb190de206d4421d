#include "Editor/Components/View/tests/FoldingFakes.h"

#include <memory>

namespace QM::Editor::Test
{

namespace
{

class CFoldFiller : public IFiller
{
public:
    CFoldFiller(CFakeFolding& folding, bool bWrap) : m_folding(folding), m_bWrap(bWrap) {}

    std::vector<CViewLine*>& Fill(CLineIterator& lineIt, CViewLine* pPrev, int) override
    {
        m_aResult.clear();
        const int nLine = lineIt.GetPos();
        const CDocLine& line = *lineIt;
        const int nLength = line.GetLength();
        const CTextPoint lineStart(0, nLine);
        CViewLine* pLine = nullptr;
        m_nX = 0;
        if (m_folding.HiddenBy(lineStart))
        {
            const SFoldBlock* pFold = m_folding.HiddenBy(lineStart);
            if (pFold->end.y > nLine || !pPrev)
                return m_aResult;
            // The visible rest of the block's last line joins the line it began on.
            pLine = pPrev;
            if (!pLine->Zones().empty() && pLine->Zones().back().nKind == kZoneLineEnd)
                pLine->Zones().pop_back();
            m_nX = pLine->Cells().empty() ? 0 : pLine->Cells().back().rc.right;
        }
        else
            pLine = NewLine(lineIt.GetLineBegin(), true);

        CTextPoint pt = lineStart;
        for (;;)
        {
            if (const SFoldBlock* pFold = m_folding.StartingAt(pt))
            {
                const int nWidth = 24;
                if (m_bWrap && !pLine->Cells().empty() && m_nX + nWidth > m_folding.m_settings.m_nWidth)
                    pLine = Wrap(pLine, lineIt, pt);
                pLine->Folds().push_back(SFoldRecord{pLine->GetLength(), 0, pFold->start, pFold->end});
                pLine->Zones().push_back(
                    SDocZone{pLine->GetLength(), pFold->start, pFold->end, kZoneCollapsed});
                Append(*pLine, L'\x01', nWidth);
                if (pFold->end.y > nLine)
                {
                    Close(*pLine, pFold->end);
                    return m_aResult;
                }
                pt = pFold->end;
                continue;
            }
            if (pt.x >= nLength)
                break;
            if (m_folding.HiddenBy(pt))
            {
                ++pt.x;
                continue;
            }
            const wchar_t ch = line.m_Chars[pt.x].ch;
            const int nWidth = m_folding.m_settings.m_charSize.GetCharSize(ch, m_nX).cx;
            if (m_bWrap && !pLine->Cells().empty() && m_nX + 2 * nWidth > m_folding.m_settings.m_nWidth)
                pLine = Wrap(pLine, lineIt, pt);
            SDocZone* pZone = pLine->Zones().empty() ? nullptr : &pLine->Zones().back();
            if (pZone && pZone->nKind == kZoneLinear && pZone->docEnd == pt)
                ++pZone->docEnd.x;
            else
                pLine->Zones().push_back(
                    SDocZone{pLine->GetLength(), pt, CTextPoint(pt.x + 1, pt.y), kZoneLinear});
            Append(*pLine, ch, nWidth);
            ++pt.x;
        }
        Close(*pLine, pt);
        return m_aResult;
    }

private:
    CViewLine* NewLine(const CTextIterator& start, bool bFirst)
    {
        auto* pLine = new CViewLine(start, &m_folding.m_settings.m_charSize);
        pLine->m_bFirstViewLine = bFirst;
        m_aResult.push_back(pLine);
        m_nX = 0;
        return pLine;
    }

    CViewLine* Wrap(CViewLine* pLine, CLineIterator& lineIt, const CTextPoint& pt)
    {
        pLine->m_bWrapped = true;
        Close(*pLine, pt);
        CTextIterator start = lineIt.GetLineBegin();
        start.SetPos(pt);
        return NewLine(start, false);
    }

    static void Close(CViewLine& line, const CTextPoint& pt)
    {
        line.Zones().push_back(SDocZone{line.GetLength(), pt, CTextPoint(pt.x + 1, pt.y), kZoneLineEnd});
    }

    void Append(CViewLine& line, wchar_t ch, int nWidth)
    {
        SViewCharData cell = QM::Base::STextCellTraits<SViewCharData>::FromChar(ch);
        cell.rc.left = m_nX;
        cell.rc.right = m_nX + nWidth;
        line.Cells().push_back(cell);
        m_nX += nWidth;
    }

    CFakeFolding& m_folding;
    bool m_bWrap;
    int m_nX = 0;
    std::vector<CViewLine*> m_aResult;
};

// Where a position goes when text from f to t is inserted.
void ShiftInsert(CTextPoint& pt, const CTextPoint& f, const CTextPoint& t)
{
    if (pt < f)
        return;
    if (pt.y == f.y)
        pt.x += t.x - f.x;
    pt.y += t.y - f.y;
}

} // namespace

IFiller* CFakeFolding::CreateFiller(bool bWordWrap)
{
    return new CFoldFiller(*this, bWordWrap);
}

void CFakeFolding::OnTextInserted(CTextIterator start, CTextIterator end, std::wstring)
{
    for (SFoldBlock& fold : m_folds)
    {
        ShiftInsert(fold.start, start.GetPos(), end.GetPos());
        ShiftInsert(fold.end, start.GetPos(), end.GetPos());
    }
}

void CFakeFolding::OnTextDeleted(const CTextIterator& from, const CTextIterator& to)
{
    const CTextPoint f = from.GetPos();
    const CTextPoint t = to.GetPos();
    for (SFoldBlock& fold : m_folds)
        for (CTextPoint* p : {&fold.start, &fold.end})
            if (*p >= t)
            {
                if (p->y == t.y)
                    p->x -= t.x - f.x;
                p->y -= t.y - f.y;
            }
}

void CFakeFolding::Collapse(CTextPoint start, CTextPoint end)
{
    m_folds.push_back(SFoldBlock{start, end});
    QM::SDK::CccBlock block;
    block.nStartX = block.nFoldStartX = start.x;
    block.nStartY = block.nFoldStartY = start.y;
    block.nEndX = block.nFoldEndX = end.x;
    block.nEndY = block.nFoldEndY = end.y;
    block.nCollapsed = 1;
    sigBlockChanged(block);
}

void CFakeFolding::Expand(int nIndex)
{
    const SFoldBlock fold = m_folds[nIndex];
    m_folds.erase(m_folds.begin() + nIndex);
    QM::SDK::CccBlock block;
    block.nStartX = fold.start.x;
    block.nStartY = fold.start.y;
    block.nEndX = fold.end.x;
    block.nEndY = fold.end.y;
    block.nCollapsed = 0;
    sigBlockChanged(block);
}

const SFoldBlock* CFakeFolding::HiddenBy(const CTextPoint& pt) const
{
    for (const SFoldBlock& fold : m_folds)
        if (fold.start < pt && pt < fold.end)
            return &fold;
    return nullptr;
}

const SFoldBlock* CFakeFolding::StartingAt(const CTextPoint& pt) const
{
    for (const SFoldBlock& fold : m_folds)
        if (fold.start == pt)
            return &fold;
    return nullptr;
}

} // namespace QM::Editor::Test
