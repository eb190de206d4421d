#include "Editor/Components/View/PairHighlight.h"

#include "Editor/Components/View/TextProcessorState.h"

#include "Interface/Base/Exception.h"
#include "Lib/buffer/DocRange.h"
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
    m_aConnections.emplace_back(pDoc->sigTextReset.connect(
        [this]
        {
            m_aDocRanges.clear();
            m_aRanges.clear();
        }));
}

bool CPairHighlight::PlaceRanges()
{
    m_aRanges.clear();
    if (m_aDocRanges.empty() || !QM::Base::IsAlive(m_pView))
        return true;
    try
    {
        IDocBuffer* pDoc = m_pView->GetDocBuffer();
        IViewBuffer* pViewBuffer = m_pView->GetViewBuffer();
        for (const SDocPair& pair : m_aDocRanges)
        {
            CTextIterator begin = pDoc->Begin();
            begin.SetPos(pair.begin.x, pair.begin.y);
            CTextIterator end = pDoc->Begin();
            end.SetPos(pair.end.x, pair.end.y);
            m_aRanges.emplace_back(*pViewBuffer, SDocRange(begin, end));
        }
    }
    catch (const QM::Base::CException&)
    {
        // A pair inside a folded block has no place on the view: none is shown.
        m_aRanges.clear();
        return false;
    }
    return true;
}

// Painting asks for the pairs first (GetPairs), which places them on the lines as they are.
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
    std::vector<SDocPair> aPairs;
    aPairs.reserve(ranges.size());
    try
    {
        for (const SViewRange& range : ranges)
            aPairs.push_back({range.begin.GetDocPos().GetPos(), range.end.GetDocPos().GetPos()});
    }
    catch (const QM::Base::CException&)
    {
        aPairs.clear();
    }
    if (aPairs == m_aDocRanges)
        return;
    // The rows of the pairs that go and of those that come, and the guide between each pair.
    RepaintRanges();
    m_aDocRanges = std::move(aPairs);
    RepaintRanges();
}

void CPairHighlight::RepaintRanges()
{
    if (!PlaceRanges())
    {
        // Where the pairs were painted is not known any more (a fold or an edit took their
        // place away): the whole window is painted again rather than leaving them on screen.
        if (QM::Base::IsAlive(m_pView))
            m_pView->GetWnd()->Invalidate();
        return;
    }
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
    PlaceRanges();
    return m_aRanges;
}

void CPairHighlight::ClearPairs()
{
    RepaintRanges();
    m_aDocRanges.clear();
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
    if (m_aDocRanges.empty())
        return;
    const CTextPoint f = from.GetPos();
    const CTextPoint t = to.GetPos();
    // An edit that cuts through a range's boundary, or lies inside a range, leaves nothing
    // sensible to show.
    for (const SDocPair& pair : m_aDocRanges)
    {
        const CTextPoint& b = pair.begin;
        const CTextPoint& e = pair.end;
        if ((f < b && b < t) || (f < e && e < t) || (b < f && t < e))
        {
            ClearPairs();
            return;
        }
    }
    const CTextPoint pivot = bInsert ? f : t;
    const int dy = bInsert ? t.y - f.y : -(t.y - f.y);
    const int dx = bInsert ? t.x - f.x : f.x - t.x;
    for (SDocPair& pair : m_aDocRanges)
        for (CTextPoint* pPos : {&pair.begin, &pair.end})
        {
            // A change within one line moves nothing on the lines below.
            if (*pPos < pivot || (dy == 0 && pPos->y > pivot.y))
                continue;
            *pPos = CTextPoint(pPos->y == pivot.y ? pPos->x + dx : pPos->x, pPos->y + dy);
        }
}

} // namespace QM::Editor
