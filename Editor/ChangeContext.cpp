#include "Editor/ChangeContext.h"

#include "Lib/buffer/Buffer.h"

namespace QM::Editor
{

using QM::Base::CTextPoint;

void CContextBase::AdjustRange(SDocRange* pRange, bool bBegin, bool bEnd)
{
    if (bBegin)
    {
        CTextPoint pt = pRange->begin.m_pos;
        AdjustPoint(&pt);
        pRange->begin.SetPos(pt.x, pt.y);
    }
    if (bEnd)
    {
        CTextPoint pt = pRange->end.m_pos;
        AdjustPoint(&pt);
        pRange->end.SetPos(pt.x, pt.y);
    }
}

CInsertContext::CInsertContext(const CTextPoint& insertPos, const std::wstring& sText)
    : m_insertPos(insertPos)
{
    m_nLines = QM::Base::CountLineBreaks(sText, &m_nLast);
}

void CInsertContext::AdjustPoint(CTextPoint* pPoint)
{
    CTextPoint& pt = *pPoint;
    if (pt <= m_insertPos)
        return;
    if (pt.y == m_insertPos.y)
    {
        if (m_nLines == 0)
            pt.x += m_nLast;
        else
            pt = CTextPoint(pt.x - m_insertPos.x + m_nLast, m_insertPos.y + m_nLines);
        return;
    }
    pt.y += m_nLines;
}

CDeleteContext::CDeleteContext(const CTextPoint& a, const CTextPoint& b)
    : m_start(b < a ? b : a), m_end(b < a ? a : b)
{
}

void CDeleteContext::AdjustPoint(CTextPoint* pPoint)
{
    CTextPoint& pt = *pPoint;
    if (pt <= m_start)
        return;
    if (pt < m_end)
    {
        pt = m_start;
        return;
    }
    if (pt.y == m_end.y)
    {
        // The rest of the end line now follows the start of the deletion.
        pt = CTextPoint(m_start.x + (pt.x - m_end.x), m_start.y);
        return;
    }
    pt.y -= m_end.y - m_start.y;
}

} // namespace QM::Editor
