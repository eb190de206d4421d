#include "Editor/Components/View/ReadOnlyManager.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"

#include <boost/bind/bind.hpp>

#include <utility>

namespace QM::Editor
{

using QM::Base::CTextPoint;
using namespace boost::placeholders;

namespace
{

CTextPoint Start(const SReadOnlyRange& r)
{
    return CTextPoint(r.x1, r.y1);
}

CTextPoint End(const SReadOnlyRange& r)
{
    return CTextPoint(r.x2, r.y2);
}

} // namespace

CReadOnlyManager::CReadOnlyManager(IViewEdit* pView) : m_pView(pView)
{
    IDocBuffer* pDoc = pView->GetDocBuffer();
    pDoc->sigBeforeTextDelete.connect(boost::bind(&CReadOnlyManager::OnBeforeTextDelete, this, _1, _2));
    pDoc->sigAfterTextInsert.connect(boost::bind(&CReadOnlyManager::OnAfterTextInsert, this, _1, _2));
}

int CReadOnlyManager::CanEdit(const SViewRange& range)
{
    if (m_aRanges.empty())
        return 1;
    const SDocRange doc = range.GetDocRange();
    CTextPoint b = doc.begin.GetPos();
    CTextPoint e = doc.end.GetPos();
    if (e < b)
        std::swap(b, e);
    for (const SReadOnlyRange& r : m_aRanges)
    {
        const CTextPoint s = Start(r);
        const CTextPoint t = End(r);
        if ((s < b && b <= t) || (s < e && e <= t) || (b <= s && s <= e) || (b <= t && t <= e))
            return 0;
    }
    return 1;
}

int CReadOnlyManager::IsReadOnly(const CViewTextIterator& pos)
{
    if (m_aRanges.empty())
        return 0;
    // A view position, read in document positions: wrapped and folded lines
    // put the two apart.
    const CTextPoint pt = pos.GetDocPos().GetPos();
    for (const SReadOnlyRange& r : m_aRanges)
        if (Start(r) <= pt && pt <= End(r))
            return 1;
    return 0;
}

void CReadOnlyManager::AddRange(const SDocRange& range)
{
    const CTextPoint b = range.begin.GetPos();
    const CTextPoint e = range.end.GetPos();
    m_aRanges.push_back(SReadOnlyRange{b.x, b.y, e.x, e.y});
}

void CReadOnlyManager::AddRange(const SViewRange& range)
{
    AddRange(range.GetDocRange());
}

// Every end at or after the deleted text moves back with it, an end inside
// it moves to where it started, ends before it stay.
void CReadOnlyManager::OnBeforeTextDelete(const CTextIterator& from, const CTextIterator& to)
{
    const CTextPoint f = from.GetPos();
    const CTextPoint t = to.GetPos();
    const auto shift = [&](int& x, int& y)
    {
        const CTextPoint pt(x, y);
        if (pt >= t)
        {
            if (y == t.y)
                x -= t.x - f.x;
            y -= t.y - f.y;
        }
        else if (pt > f)
        {
            x = f.x;
            y = f.y;
        }
    };
    for (SReadOnlyRange& r : m_aRanges)
    {
        shift(r.x1, r.y1);
        shift(r.x2, r.y2);
    }
}

// Only the ends at or after the insertion point move: a range that ends
// before it on the same line stays where it is.
void CReadOnlyManager::OnAfterTextInsert(const CTextIterator& from, const CTextIterator& to)
{
    const CTextPoint f = from.GetPos();
    const CTextPoint t = to.GetPos();
    const int nLines = t.y - f.y;
    const auto shift = [&](int& x, int& y)
    {
        if (CTextPoint(x, y) < f)
            return;
        if (y == f.y)
            x += t.x - f.x;
        y += nLines;
    };
    for (SReadOnlyRange& r : m_aRanges)
    {
        shift(r.x1, r.y1);
        shift(r.x2, r.y2);
    }
}

} // namespace QM::Editor
