#include "Quillmere/View/CodeColapsing/CodeColapsingFiller.h"

#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/SDK/ICodeColapsingManager.h"

#include <algorithm>

using QM::Base::CTextPoint;
using QM::Editor::CViewLine;
using QM::Editor::SDocZone;
using QM::Editor::SViewCharData;
using QM::SDK::CccBlock;

struct CCodeColapsingFiller::SLineState
{
    QM::Editor::CLineIterator* pLineIt = nullptr;
    const QM::Editor::CDocLine* pDocLine = nullptr;
    int nLine = 0;
    int nLength = 0;
    CViewLine* pCur = nullptr;
    int x = 0;
};

namespace
{

int CellCount(CViewLine& line)
{
    return static_cast<int>(line.Cells().size());
}

// Where the text of a view line ends: the largest right edge among its last cells.
bool HasRtl(const QM::Editor::CDocLine& line)
{
    return std::any_of(line.m_Chars.begin(), line.m_Chars.end(),
                       [](const QM::Editor::SDocCharData& cell) { return CCodeColapsingFiller::IsRtl(cell.ch); });
}

int RightEdge(CViewLine& line)
{
    const std::vector<SViewCharData>& cells = line.Cells();
    int nRight = 0;
    for (size_t i = cells.size() > 3 ? cells.size() - 3 : 0; i < cells.size(); ++i)
        nRight = std::max(nRight, static_cast<int>(cells[i].rc.right));
    return nRight;
}

} // namespace

CCodeColapsingFiller::CCodeColapsingFiller(QM::SDK::ICodeColapsingManager* pManager,
                                           QM::Editor::ICharSizeInfo* pCharSize)
    : m_pCharSize(pCharSize), m_pManager(pManager)
{
}

CCodeColapsingFiller::~CCodeColapsingFiller()
{
    m_nValid2 = 100;
}

CCodeColapsingWWFiller::CCodeColapsingWWFiller(QM::SDK::ICodeColapsingManager* pManager,
                                               QM::Editor::ICharSizeInfo* pCharSize, int nWrapWidth)
    : CCodeColapsingFiller(pManager, pCharSize)
{
    m_nWrapWidth = nWrapWidth;
}

CCodeColapsingWWFiller::~CCodeColapsingWWFiller()
{
    m_nValid3 = 100;
}

bool CCodeColapsingFiller::IsRtl(wchar_t ch)
{
    const unsigned c = static_cast<unsigned>(ch);
    return (c >= 0x0590 && c <= 0x05FF) || (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

std::vector<CViewLine*>& CCodeColapsingFiller::Fill(QM::Editor::CLineIterator& line, CViewLine* pPrev, int)
{
    m_aResult.clear();
    m_bTail = 0;
    SLineState st;
    st.pLineIt = &line;
    st.nLine = line.GetPos();
    if (!m_pManager->IsLineShown(st.nLine))
        return m_aResult;
    st.pDocLine = &*line;
    st.nLength = st.pDocLine->GetLength();
    // A line that no collapsed block touches and that has no right-to-left text is the plain
    // layout of its text: measured only, its cells built when read, so a large file costs its
    // line records and no more.
    if (m_pManager->IsLineWhole(st.nLine) && !HasRtl(*st.pDocLine))
    {
        QM::Editor::FillPlainLine(line.GetLineBegin(), m_pCharSize, m_nWrapWidth, m_aResult);
        m_nLinesMade += static_cast<int>(m_aResult.size());
        return m_aResult;
    }

    CccBlock block;
    const bool bStartsHidden =
        !m_pManager->IsPositionVisible(0, st.nLine) && !m_pManager->FindCollapsedBlockAt(0, st.nLine, block);
    if (bStartsHidden && pPrev)
    {
        // The last line of a collapsed block: its visible rest goes after the placeholder.
        m_bTail = 1;
        st.pCur = pPrev;
        if (!pPrev->Zones().empty() && pPrev->Zones().back().nKind == QM::Editor::kZoneLineEnd)
            pPrev->Zones().pop_back();
        st.x = RightEdge(*pPrev);
    }
    else
    {
        st.pCur = new CViewLine(line.GetLineBegin(), m_pCharSize);
        m_aResult.push_back(st.pCur);
        ++m_nLinesMade;
    }
    if (m_nWrapWidth > 0)
    {
        const int nBlank = std::max(1, static_cast<int>(m_pCharSize->GetCharSize(L' ', 0).cx));
        st.pCur->Cells().reserve(std::min(st.nLength, m_nWrapWidth / nBlank + 2));
    }
    else if (!m_bTail)
        st.pCur->Cells().reserve(st.nLength);

    // After a placeholder everything up to the block's end is its hidden text.
    bool bSkipping = false;
    CTextPoint skipUntil;
    int nCol = 0;
    while (nCol < st.nLength)
    {
        const CTextPoint pt(nCol, st.nLine);
        if (bSkipping && pt < skipUntil)
        {
            ++nCol;
            continue;
        }
        bSkipping = false;
        if (m_pManager->FindCollapsedBlockAt(nCol, st.nLine, block))
        {
            AppendPlaceholder(st, block);
            bSkipping = true;
            skipUntil = CTextPoint(block.nFoldEndX, block.nFoldEndY);
            ++nCol;
            continue;
        }
        if (!m_pManager->IsPositionVisible(nCol, st.nLine))
        {
            ++nCol;
            continue;
        }
        const QM::Editor::SDocCharData& cell = st.pDocLine->m_Chars[nCol];
        if (IsRtl(cell.ch))
        {
            nCol = LayOutRtlRun(st, nCol);
            continue;
        }
        int nWidth = m_pCharSize->GetCharSizeAt(cell, st.x).cx;
        if (NeedsWrap(st, nWidth))
        {
            Wrap(st, nCol);
            nWidth = m_pCharSize->GetCharSizeAt(cell, st.x).cx;
        }
        AppendChar(st, nCol, nWidth, false);
        ++nCol;
    }
    // A block that goes on past this line: the line's end is where its visible rest will
    // join (the tail of its last line removes this end again).
    if (bSkipping && CTextPoint(st.nLength, st.nLine) < skipUntil)
        CloseLine(*st.pCur, skipUntil.x, skipUntil.y);
    else
        CloseLine(*st.pCur, st.nLength, st.nLine);
    return m_aResult;
}

bool CCodeColapsingFiller::NeedsWrap(const SLineState& st, int nWidth) const
{
    return m_nWrapWidth > 0 && !st.pCur->Cells().empty() && st.x + 2 * nWidth > m_nWrapWidth;
}

void CCodeColapsingFiller::Wrap(SLineState& st, int nCol)
{
    CloseZone(*st.pCur);
    st.pCur->m_bWrapped = true;
    CloseLine(*st.pCur, nCol, st.nLine);
    QM::Editor::CTextIterator start = st.pLineIt->GetLineBegin();
    start.SetPos(nCol, st.nLine);
    st.pCur = new CViewLine(start, m_pCharSize);
    st.pCur->m_bFirstViewLine = false;
    m_aResult.push_back(st.pCur);
    ++m_nLinesMade;
    st.x = 0;
    // What follows no longer joins the previous line.
    m_bTail = 0;
}

void CCodeColapsingFiller::AppendChar(SLineState& st, int nCol, int nWidth, bool bReversed)
{
    CViewLine& line = *st.pCur;
    const int nIndex = CellCount(line);
    SViewCharData cell = QM::Base::STextCellTraits<SViewCharData>::FromChar(st.pDocLine->m_Chars[nCol].ch);
    cell.rc.left = st.x;
    cell.rc.right = st.x + nWidth;
    if (bReversed)
        cell.nRtlDocX = nCol;
    line.Cells().push_back(cell);
    st.x += nWidth;
    m_nCharWidth = nWidth;

    const CTextPoint pt(nCol, st.nLine);
    SDocZone* pLast = line.Zones().empty() ? nullptr : &line.Zones().back();
    if (!bReversed && pLast && pLast->nKind == QM::Editor::kZoneLinear && pLast->docEnd == pt)
    {
        ++pLast->docEnd.x;
        return;
    }
    // A reversed run grows towards its first column; its end stays one past its last.
    if (bReversed && pLast && pLast->nKind == QM::Editor::kZoneReversed && pLast->docStart == CTextPoint(nCol + 1, st.nLine))
    {
        pLast->docStart.x = nCol;
        return;
    }
    CloseZone(line);
    line.Zones().push_back(SDocZone{nIndex, pt, CTextPoint(nCol + 1, st.nLine),
                                    bReversed ? QM::Editor::kZoneReversed : QM::Editor::kZoneLinear});
}

void CCodeColapsingFiller::AppendPlaceholder(SLineState& st, const CccBlock& block)
{
    int nWidth = 0;
    for (wchar_t ch : block.sPlaceholder)
        nWidth += m_pCharSize->GetCharSize(ch, st.x + nWidth).cx;
    if (m_nWrapWidth > 0 && !st.pCur->Cells().empty() && st.x + nWidth > m_nWrapWidth)
    {
        Wrap(st, block.nFoldStartX);
        nWidth = 0;
        for (wchar_t ch : block.sPlaceholder)
            nWidth += m_pCharSize->GetCharSize(ch, st.x + nWidth).cx;
    }
    CViewLine& line = *st.pCur;
    const int nIndex = CellCount(line);
    SViewCharData cell = QM::Base::STextCellTraits<SViewCharData>::FromChar(1);
    cell.rc.left = st.x;
    cell.rc.right = st.x + nWidth;
    line.Cells().push_back(cell);
    st.x += nWidth;
    const CTextPoint start(block.nFoldStartX, block.nFoldStartY);
    const CTextPoint end(block.nFoldEndX, block.nFoldEndY);
    line.Folds().push_back(QM::Editor::SFoldRecord{nIndex, 0, start, end});
    CloseZone(line);
    line.Zones().push_back(SDocZone{nIndex, start, end, QM::Editor::kZoneCollapsed});
}

int CCodeColapsingFiller::LayOutRtlRun(SLineState& st, int nCol)
{
    // The run: right-to-left letters and the blanks between them; blanks at its end are laid
    // out after it, left to right. A hidden position or a fold ends it.
    int nLast = nCol;
    CccBlock block;
    for (int j = nCol + 1; j < st.nLength; ++j)
    {
        const wchar_t ch = st.pDocLine->m_Chars[j].ch;
        if (!(IsRtl(ch) || ch == L' ') || !m_pManager->IsPositionVisible(j, st.nLine) ||
            m_pManager->FindCollapsedBlockAt(j, st.nLine, block))
            break;
        if (IsRtl(ch))
            nLast = j;
    }
    for (int k = nLast; k >= nCol; --k)
    {
        const QM::Editor::SDocCharData& cell = st.pDocLine->m_Chars[k];
        int nWidth = m_pCharSize->GetCharSizeAt(cell, st.x).cx;
        if (NeedsWrap(st, nWidth))
        {
            Wrap(st, k);
            nWidth = m_pCharSize->GetCharSizeAt(cell, st.x).cx;
        }
        AppendChar(st, k, nWidth, true);
    }
    return nLast + 1;
}

void CCodeColapsingFiller::CloseZone(CViewLine& line)
{
    if (line.Zones().empty())
        return;
    SDocZone& zone = line.Zones().back();
    if (zone.nKind == QM::Editor::kZoneReversed && zone.docEnd < zone.docStart)
        std::swap(zone.docStart, zone.docEnd);
}

void CCodeColapsingFiller::CloseLine(CViewLine& line, int nCol, int nLine)
{
    CloseZone(line);
    line.Zones().push_back(
        SDocZone{CellCount(line), CTextPoint(nCol, nLine), CTextPoint(nCol + 1, nLine), QM::Editor::kZoneLineEnd});
    line.m_eolAttr1 = nCol;
    line.SetEolAttr2(nLine);
}
