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
    FillPlainLine(line.GetLineBegin(), m_pCharSize, m_nWrapWidth, m_aResult);
    return m_aResult;
}

int CWidestLine::Find(int nLine, int nCount) const
{
    QM_BUFFER_REQUIRE((nLine + nCount - 1) < (int)m_Buffer.size(),
                      "(nLine + nCount - 1) < (int)m_Buffer.size()", 23, kFillerSource);
    int nBest = nLine;
    int nBestWidth = -1;
    for (int i = nLine; i < nLine + nCount; ++i)
    {
        const int nWidth = WidthAt(i);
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
    const int nOld = WidthAt(m_nMaxLineNum);
    const int nNew = WidthAt(nLocalMax);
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
