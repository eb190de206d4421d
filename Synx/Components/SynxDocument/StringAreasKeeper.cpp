#include "Synx/Components/SynxDocument/StringAreasKeeper.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/SpareRoom.h"

#include <algorithm>
#include <utility>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CStringAreasKeeper::CStringAreasKeeper(std::shared_ptr<IParser> pParser, CDefRegions* pRegions)
    : m_pRegions(pRegions), m_pParser(std::move(pParser))
{
    if (m_pParser)
        m_pParser->AddEndConsumer(this);
}

CStringAreasKeeper::~CStringAreasKeeper()
{
    // The parser outlives its consumers when others still share it: it must
    // not call a keeper that is gone.
    if (m_pParser)
        m_pParser->RemoveEndConsumer(this);
}

bool CStringAreasKeeper::IsInString(const CTextPoint& pt)
{
    return std::any_of(m_aAreas.begin(), m_aAreas.end(),
                       [&](const SAreaRange& a) { return a.start <= pt && pt < a.end; });
}

SAreaRange CStringAreasKeeper::GetStringArea(const CTextPoint& pt)
{
    for (const SAreaRange& a : m_aAreas)
        if (a.start <= pt && pt < a.end)
            return a;
    return SAreaRange{};
}

bool CStringAreasKeeper::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader>)
{
    m_nFirstLine = 0;
    m_bFullRun = change.m_nMode == SChangedRange::Full;
    if (m_bFullRun)
    {
        m_aAreas.clear();
        return true;
    }
    MoveAreas(change);
    // A quote typed or taken away (the re-lex made or dropped a string's bound) changes which
    // text is string from there on: the areas from the edit's line are found again from the
    // stored regions. Other edits only move them.
    if (std::none_of(change.m_aRelexedKinds.begin(), change.m_aRelexedKinds.end(),
                     [this](const ISynRegion* pKind) { return IsBound(pKind); }))
        return false;
    // From the first line on which no area runs in from an earlier one: the areas before it
    // stay, and the lines from it hold every region of the areas after.
    int nLine = change.m_ptFrom.y;
    for (;;)
    {
        const auto first = FirstEndingFrom(CTextPoint(0, nLine));
        if (first == m_aAreas.end() || first->start.y >= nLine)
        {
            m_aAreas.erase(first, m_aAreas.end());
            break;
        }
        nLine = first->start.y;
    }
    m_nFirstLine = std::max(nLine, 0);
    return true;
}

std::vector<SAreaRange>::iterator CStringAreasKeeper::FirstEndingFrom(const CTextPoint& pt)
{
    // The areas come in text order and apart from each other, and edits keep that order: their
    // starts and their ends each ascend.
    return std::partition_point(m_aAreas.begin(), m_aAreas.end(), [&](const SAreaRange& a) { return a.end < pt; });
}

void CStringAreasKeeper::MoveAreas(const SChangedRange& change)
{
    const bool bInsert = change.m_nMode == SChangedRange::Inserted;
    const CTextPoint b = change.m_ptFrom;
    const CTextPoint e = change.m_ptTo;
    // An edit reaches only the areas from the first that ends at or after it. A large file
    // holds tens of thousands of strings; a keystroke in its middle need not walk the half
    // before it.
    if (!bInsert)
    {
        // Below: areas that start before the deletion's end (the others lie wholly after it).
        const auto first = FirstEndingFrom(b);
        const auto last =
            std::partition_point(first, m_aAreas.end(), [&](const SAreaRange& a) { return a.start < e; });
        // A bound at the deletion's start keeps its quote (the start follows the opening quote,
        // the end the closing one): only a bound inside the deleted text lost it.
        const auto Deleted = [&](const CTextPoint& pt) { return b < pt && pt < e; };
        m_aAreas.erase(
            std::remove_if(first, last, [&](const SAreaRange& a) { return Deleted(a.start) || Deleted(a.end); }), last);
    }
    const CTextPoint q = bInsert ? b : e;
    const int nLineDelta = bInsert ? e.y - b.y : b.y - e.y;
    const int nColumnDelta = bInsert ? e.x - b.x : b.x - e.x;
    for (auto it = FirstEndingFrom(q); it != m_aAreas.end(); ++it)
    {
        for (CTextPoint* pt : {&it->start, &it->end})
        {
            // Text typed at an area's start (right after the opening quote) is inside the string,
            // and at its end (right after the closing quote) outside: neither bound moves.
            if (*pt < q || (bInsert && *pt == q))
                continue;
            if (nLineDelta == 0 && pt->y > q.y)
                return;
            if (pt->y == q.y)
                pt->x += nColumnDelta;
            pt->y += nLineDelta;
        }
    }
}

void CStringAreasKeeper::OnParseEnd()
{
    // Only after a full run: an edit's run changes a few areas in place, and a keystroke that
    // adds one need not copy a large file's areas twice.
    if (std::exchange(m_bFullRun, false))
        LetGoOfSpareRoom(m_aAreas);
}

void CStringAreasKeeper::OpenArea(const SStateRegion& region)
{
    m_aAreas.push_back(SAreaRange{region.m_ptEnd, region.m_ptEnd});
}

bool CStringAreasKeeper::ExtendArea(const SStateRegion& region)
{
    if (m_aAreas.empty())
        return false;
    m_aAreas.back().end = region.m_ptEnd;
    return true;
}

void CStringAreasKeeper::AddWholeArea(const SStateRegion& region)
{
    m_aAreas.push_back(SAreaRange{region.m_ptStart, region.m_ptEnd});
}

bool CPhpStringAreasKeeper::IsBound(const ISynRegion* pKind) const
{
    if (!m_pRegions || !m_pRegions->m_pPhp || !pKind)
        return false;
    const SPhpBaseSet& set = *m_pRegions->m_pPhp->m_pBase;
    return pKind == set.m_pStringBegin || pKind == set.m_pStringEnd || pKind == set.m_pStream;
}

bool CPhpStringAreasKeeper::ReadsRegion(const ISynRegion* pKind)
{
    if (!m_pRegions || !m_pRegions->m_pPhp || !pKind)
        return false;
    const SPhpBaseSet& set = *m_pRegions->m_pPhp->m_pBase;
    return IsBound(pKind) || pKind == set.m_pString;
}

bool CPhpStringAreasKeeper::OnRegion(const SStateRegion& region)
{
    if (!m_pRegions || !m_pRegions->m_pPhp)
        return false;
    const SPhpBaseSet& set = *m_pRegions->m_pPhp->m_pBase;
    if (region.m_pRegion == set.m_pStringBegin)
        OpenArea(region);
    else if (region.m_pRegion == set.m_pString || region.m_pRegion == set.m_pStringEnd)
        ExtendArea(region); // ignored while no string is open
    else if (region.m_pRegion == set.m_pStream)
        AddWholeArea(region);
    return false;
}

bool CJSStringAreasKeeper::IsBound(const ISynRegion* pKind) const
{
    if (!m_pRegions || !m_pRegions->m_pJs || !pKind)
        return false;
    ISynRegion* const* aString = &m_pRegions->m_pJs->m_pBase->m_a[4];
    return pKind == aString[0] || pKind == aString[2];
}

bool CJSStringAreasKeeper::ReadsRegion(const ISynRegion* pKind)
{
    if (!m_pRegions || !m_pRegions->m_pJs || !pKind)
        return false;
    ISynRegion* const* aString = &m_pRegions->m_pJs->m_pBase->m_a[4];
    return pKind == aString[0] || pKind == aString[1] || pKind == aString[2];
}

bool CJSStringAreasKeeper::OnRegion(const SStateRegion& region)
{
    if (!m_pRegions || !m_pRegions->m_pJs)
        return false;
    ISynRegion* const* aString = &m_pRegions->m_pJs->m_pBase->m_a[4];
    if (region.m_pRegion == aString[0])
        OpenArea(region);
    else if (region.m_pRegion == aString[1] || region.m_pRegion == aString[2])
        ExtendArea(region);
    return false;
}

} // namespace QM::SyntaxParser
