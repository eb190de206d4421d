#include "Editor/Components/View/viewbuffer/Filler.h"

#include "Interface/Editor/ICharSizeInfo.h"
#include "Lib/buffer/Failure.h"

#include <memory>

namespace QM::Editor
{

using QM::Base::CTextPoint;

namespace
{

constexpr const char* kFillerSource = "editor/components/view/viewbuffer/Filler";

// The line-end zone starts where the text of the view line stops.
void CloseLine(CViewLine& line, const CTextPoint& pt)
{
    line.m_zones.push_back(SDocZone{line.GetLength(), pt, CTextPoint(pt.x + 1, pt.y), kZoneLineEnd});
}

} // namespace

CLineFiller::CLineFiller(ICharSizeInfo* pCharSize, int nWrapWidth)
    : m_pCharSize(pCharSize), m_nWrapWidth(nWrapWidth)
{
}

CLineFiller::~CLineFiller() = default;

std::vector<CViewLine*>& CLineFiller::Fill(CLineIterator& line, CViewLine* /*pPrev*/, int /*nUnused*/)
{
    // The lines are measured, not built: their cells are the plain layout of
    // the text, which they build themselves when read.
    m_aResult.clear();
    CTextIterator it = line.GetLineBegin();
    const int nLine = it.GetPos().y;
    const auto& chars = (*line).m_Chars;
    const int nLength = static_cast<int>(chars.size());

    auto pLine = std::make_unique<CViewLine>(it, m_pCharSize);
    int x = 0;
    int nZoneStart = 0;
    for (int nCol = 0; nCol < nLength; ++nCol)
    {
        int nWidth = m_pCharSize->GetCharSizeAt(chars[nCol], x).cx;
        if (m_nWrapWidth > 0 && nCol > nZoneStart && x + 2 * nWidth > m_nWrapWidth)
        {
            pLine->SetLaidOutOnDemand(nCol - nZoneStart, x);
            pLine->m_zones.reserve(2);
            pLine->m_zones.push_back(
                SDocZone{0, CTextPoint(nZoneStart, nLine), CTextPoint(nCol, nLine), kZoneLinear});
            pLine->m_bWrapped = true;
            CloseLine(*pLine, CTextPoint(nCol, nLine));
            m_aResult.push_back(pLine.release());
            it.SetPos(nCol, nLine);
            pLine = std::make_unique<CViewLine>(it, m_pCharSize);
            pLine->m_bFirstViewLine = false;
            nZoneStart = nCol;
            // Measured again where it now stands (a tab's width depends on it).
            x = 0;
            nWidth = m_pCharSize->GetCharSizeAt(chars[nCol], x).cx;
        }
        x += nWidth;
    }
    if (nLength > nZoneStart)
    {
        pLine->SetLaidOutOnDemand(nLength - nZoneStart, x);
        pLine->m_zones.reserve(2);
        pLine->m_zones.push_back(
            SDocZone{0, CTextPoint(nZoneStart, nLine), CTextPoint(nLength, nLine), kZoneLinear});
    }
    CloseLine(*pLine, CTextPoint(nLength, nLine));
    pLine->m_eolAttr1 = nLength;
    pLine->m_eolAttr2 = nLine;
    m_aResult.push_back(pLine.release());
    return m_aResult;
}

int CWidestLine::WidthOf(const CViewLine& line)
{
    return line.GetTextRight();
}

int CWidestLine::Find(int nLine, int nCount) const
{
    QM_BUFFER_REQUIRE((nLine + nCount - 1) < (int)m_Buffer.size(),
                      "(nLine + nCount - 1) < (int)m_Buffer.size()", 23, kFillerSource);
    int nBest = nLine;
    int nBestWidth = -1;
    for (int i = nLine; i < nLine + nCount; ++i)
    {
        const int nWidth = WidthOf(*m_Buffer[i]);
        if (nWidth > nBestWidth)
        {
            nBest = i;
            nBestWidth = nWidth;
        }
    }
    return nBest;
}

void CWidestLine::Recompute()
{
    m_nMaxLineNum = m_Buffer.empty() ? -1 : Find(0, static_cast<int>(m_Buffer.size()));
}

void CWidestLine::OnInserted(int nIndex, int nCount)
{
    if (nCount <= 0)
        return;
    if (m_nMaxLineNum >= nIndex)
        m_nMaxLineNum += nCount;
    const int nLocalMax = Find(nIndex, nCount);
    QM_BUFFER_REQUIRE(nLocalMax < (int)m_Buffer.size(), "LocalMax < (int)m_Buffer.size()", 56, kFillerSource);
    if (m_nMaxLineNum < 0)
    {
        m_nMaxLineNum = nLocalMax;
        return;
    }
    QM_BUFFER_REQUIRE(m_nMaxLineNum < (int)m_Buffer.size(), "m_nMaxLineNum < (int)m_Buffer.size()", 57,
                      kFillerSource);
    const int nOld = WidthOf(*m_Buffer[m_nMaxLineNum]);
    const int nNew = WidthOf(*m_Buffer[nLocalMax]);
    if (nNew > nOld || (nNew == nOld && nLocalMax < m_nMaxLineNum))
        m_nMaxLineNum = nLocalMax;
}

int CWidestLine::Get() const
{
    QM_BUFFER_REQUIRE(0 <= m_nMaxLineNum && m_nMaxLineNum < (int)m_Buffer.size(),
                      "0 <= m_nMaxLineNum && m_nMaxLineNum < (int)m_Buffer.size()", 84, kFillerSource);
    return m_nMaxLineNum;
}

} // namespace QM::Editor
