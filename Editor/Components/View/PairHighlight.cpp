#include "Editor/Components/View/PairHighlight.h"

#include "Editor/Components/View/TextProcessorState.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"

#include <algorithm>

namespace QM::Editor
{

using QM::Base::CTextPoint;

CPairHighlight::CPairHighlight(IViewEdit* pView) : m_pView(pView)
{
    m_color.m_dwFlags = QM::SDK::PrefColorBackTransparent;
    m_color.m_crBack = 0xFFFFFFFF;
    m_color.m_crFore = 0xFFFFFFFF;
}

CPairHighlight::~CPairHighlight()
{
    m_aConnections.clear();
    m_nValid = QM::Base::kValidDestroyed;
}

void CPairHighlight::Connect()
{
    IDocBuffer* pDoc = m_pView->GetDocBuffer();
    m_aConnections.emplace_back(pDoc->sigBeforeTextDelete.connect(
        [this](const CTextIterator& from, const CTextIterator& to) { OnTextDeleting(from, to); }));
    m_aConnections.emplace_back(pDoc->sigAfterTextInsert.connect(
        [this](const CTextIterator& from, const CTextIterator& to) { OnTextInserted(from, to); }));
    // A whole new text leaves nothing the ranges could point at.
    m_aConnections.emplace_back(pDoc->sigTextReset.connect([this] { m_aRanges.clear(); }));
}

bool CPairHighlight::IsInPair(const CViewTextIterator& pos)
{
    const CTextPoint& pt = pos.GetPos();
    for (const SViewRange& range : m_aRanges)
        if (range.begin.GetPos() <= pt && pt < range.end.GetPos())
            return true;
    return false;
}

void CPairHighlight::SetPairs(const TRanges& ranges)
{
    const auto same = [](const SViewRange& a, const SViewRange& b)
    { return a.begin.GetPos() == b.begin.GetPos() && a.end.GetPos() == b.end.GetPos(); };
    if (std::equal(ranges.begin(), ranges.end(), m_aRanges.begin(), m_aRanges.end(), same))
        return;
    // The rows of the pairs that go and of those that come, and the guide between each pair.
    RepaintRanges();
    m_aRanges = ranges;
    RepaintRanges();
}

void CPairHighlight::RepaintRanges()
{
    if (m_aRanges.empty() || !QM::Base::IsAlive(m_pView))
        return;
    int nFirst = m_aRanges.front().begin.GetPos().y;
    int nLast = nFirst;
    for (const SViewRange& range : m_aRanges)
        for (const CViewTextIterator* pEnd : {&range.begin, &range.end})
        {
            nFirst = std::min(nFirst, pEnd->GetPos().y);
            nLast = std::max(nLast, pEnd->GetPos().y);
        }
    try
    {
        CTextProcessorState::InvalidateRows(m_pView, nFirst, nLast);
    }
    catch (const QM::Base::CException&)
    {
        m_pView->GetWnd()->Invalidate();
    }
}

const IPairHighlight::TRanges& CPairHighlight::GetPairs()
{
    return m_aRanges;
}

void CPairHighlight::ClearPairs()
{
    RepaintRanges();
    m_aRanges.clear();
    m_nFontStyle = 0;
    m_color.m_dwFlags = QM::SDK::PrefColorForeTransparent | QM::SDK::PrefColorBackTransparent;
}

void CPairHighlight::SetFontStyle(int nStyle)
{
    if (nStyle != m_nFontStyle)
        RepaintRanges();
    m_nFontStyle = nStyle;
}

int CPairHighlight::GetFontStyle()
{
    return m_nFontStyle;
}

QM::SDK::SPrefColor CPairHighlight::GetPairColor()
{
    return m_color;
}

void CPairHighlight::SetPairColor(const QM::SDK::SPrefColor& color)
{
    if (color.m_dwFlags != m_color.m_dwFlags || color.m_crBack != m_color.m_crBack ||
        color.m_crFore != m_color.m_crFore)
        RepaintRanges();
    m_color = color;
}

void CPairHighlight::OnTextDeleting(const CTextIterator& from, const CTextIterator& to)
{
    Follow(from, to, false);
}

void CPairHighlight::OnTextInserted(const CTextIterator& from, const CTextIterator& to)
{
    Follow(from, to, true);
}

void CPairHighlight::Follow(const CTextIterator& from, const CTextIterator& to, bool bInsert)
{
    if (m_aRanges.empty())
        return;
    try
    {
        CViewTextIterator viewFrom = m_pView->GetViewBuffer()->Begin();
        CViewTextIterator viewTo = viewFrom;
        viewFrom.SetDocPos(from);
        viewTo.SetDocPos(to);
        const CTextPoint f = viewFrom.GetPos();
        const CTextPoint t = viewTo.GetPos();
        // An edit that cuts through a range's boundary, or lies inside a
        // range, leaves nothing sensible to show.
        for (const SViewRange& range : m_aRanges)
        {
            const CTextPoint b = range.begin.GetPos();
            const CTextPoint e = range.end.GetPos();
            if ((f < b && b < t) || (f < e && e < t) || (b < f && t < e))
            {
                ClearPairs();
                return;
            }
        }
        const CTextPoint pivot = bInsert ? f : t;
        const int dy = bInsert ? t.y - f.y : -(t.y - f.y);
        const int dx = bInsert ? t.x - f.x : f.x - t.x;
        for (SViewRange& range : m_aRanges)
            for (CViewTextIterator* pPos : {&range.begin, &range.end})
            {
                const CTextPoint pt = pPos->GetPos();
                if (pt < pivot)
                    continue;
                // A change within one line moves nothing on the lines below.
                if (dy == 0 && pt.y > pivot.y)
                    return;
                pPos->SetPos(pt.y == pivot.y ? pt.x + dx : pt.x, pt.y + dy);
            }
    }
    catch (const QM::Base::CException&)
    {
        ClearPairs();
    }
}

} // namespace QM::Editor
