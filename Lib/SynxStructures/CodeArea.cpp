#include "Lib/SynxStructures/CodeArea.h"

#include "Interface/SyntaxParser/ISynRegion.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{
// The end the parsers give an area that runs on to the end of the text.
const CTextPoint kToTheEnd(0x3FFFFFFF, 0x3FFFFFFF);
} // namespace

bool CCodeArea::IsInArea(int x, int y)
{
    const CTextPoint pt(x, y);
    return std::any_of(m_aRanges.begin(), m_aRanges.end(),
                       [&](const SAreaRange& r) { return r.start <= pt && pt <= r.end; });
}

SAreaStyle CCodeArea::GetAreaStyle()
{
    if (!m_pRegion)
        return SAreaStyle();
    const QM::SDK::SPrefColor color = m_pRegion->GetColor();
    return SAreaStyle{static_cast<int>(color.m_dwFlags), color.m_crBack, color.m_crFore};
}

void CCodeArea::AddRange(int x1, int y1, int x2, int y2)
{
    m_aRanges.push_back(SAreaRange{CTextPoint(x1, y1), CTextPoint(x2, y2)});
}

void CCodeArea::ApplyTextChange(const SChangedRange& change)
{
    const CTextPoint b = change.m_ptFrom;
    const CTextPoint e = change.m_ptTo;
    if (change.m_nMode == SChangedRange::Full)
        return;
    const bool bInsert = change.m_nMode == SChangedRange::Inserted;
    if (!bInsert)
    {
        // A range that loses a boundary to the deletion is gone; so is one the
        // deletion covers exactly, which would otherwise live on with no text.
        const auto Inside = [&](const CTextPoint& pt) { return b < pt && pt < e; };
        std::erase_if(m_aRanges, [&](const SAreaRange& r)
                      { return Inside(r.start) || Inside(r.end) || (r.start == b && r.end == e && b != e); });
    }
    m_nLineShift = bInsert ? e.y - b.y : b.y - e.y;
    m_nColumnShift = bInsert ? e.x - b.x : b.x - e.x;
    const CTextPoint q = bInsert ? b : e;
    const auto Move = [&](CTextPoint& pt)
    {
        if (pt.y == q.y)
            pt.x += m_nColumnShift;
        pt.y += m_nLineShift;
    };
    for (SAreaRange& r : m_aRanges)
    {
        // Text typed at a range's start stays outside it; but a start at the
        // end of deleted text now stands where the deletion began.
        if (bInsert ? r.start > q : r.start >= q)
        {
            if (m_nLineShift == 0 && r.start.y > q.y)
                break;
            Move(r.start);
        }
        // An area open to the end of the text ends there whatever the edit.
        if (r.end >= q && r.end != kToTheEnd)
            Move(r.end);
    }
}

} // namespace QM::SyntaxParser
