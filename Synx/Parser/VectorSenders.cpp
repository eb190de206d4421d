#include "Synx/Parser/VectorSenders.h"

#include "Interface/Base/Check.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/States.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

bool SStoreRecord::IsSame(const SStoreRecord& other) const
{
    return m_pState == other.m_pState && m_region.m_ptStart == other.m_region.m_ptStart &&
           m_region.m_ptEnd == other.m_region.m_ptEnd && m_region.m_pRegion == other.m_region.m_pRegion &&
           m_region.m_nContext == other.m_region.m_nContext;
}

CVectorSenders::CVectorSenders()
{
    Clear();
}

void CVectorSenders::Clear()
{
    m_aLines.clear();
    m_aLines.push_back(std::make_unique<Bucket>());
}

std::size_t CVectorSenders::GetCount() const
{
    std::size_t n = 0;
    for (const auto& pLine : m_aLines)
        n += pLine->size();
    return n;
}

void CVectorSenders::CheckPos(const Pos& pos, bool bAllowNone) const
{
    if (bAllowNone && pos == None())
        return;
    QM_CHECK(pos.y >= 0 && pos.y < (int)m_aLines.size());
    QM_CHECK(pos.x >= 0 && pos.x < (int)m_aLines[pos.y]->size());
}

void CVectorSenders::Correct(SStoreRecord& record, int nLine)
{
    const int nDelta = nLine - record.m_region.m_ptStart.y;
    record.m_region.m_ptStart.y = nLine;
    record.m_region.m_ptEnd.y += nDelta;
}

void CVectorSenders::MoveColumns(SStoreRecord& record, int nShift)
{
    if (record.m_region.m_ptEnd.y == record.m_region.m_ptStart.y)
        record.m_region.m_ptEnd.x += nShift;
    record.m_region.m_ptStart.x += nShift;
}

const SStoreRecord& CVectorSenders::Get(const Pos& pos)
{
    CheckPos(pos, false);
    SStoreRecord& record = (*m_aLines[pos.y])[pos.x];
    if (record.m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    Correct(record, pos.y);
    return record;
}

CVectorSenders::Pos CVectorSenders::Next(const Pos& pos) const
{
    CheckPos(pos, true);
    Pos next(pos == None() ? 0 : pos.x + 1, pos.y);
    const int nLast = GetLineCount() - 1;
    while (next.y < nLast && next.x >= GetLineSize(next.y))
        next = Pos(0, next.y + 1);
    return next;
}

CVectorSenders::Pos CVectorSenders::Prev(const Pos& pos) const
{
    if (pos == None() || pos == Pos(0, 0))
        return None();
    if (pos.x > 0)
        return Pos(pos.x - 1, pos.y);
    for (int y = std::min(pos.y, GetLineCount()) - 1; y >= 0; --y)
        if (GetLineSize(y) > 0)
            return Pos(GetLineSize(y) - 1, y);
    return None();
}

bool CVectorSenders::EraseAndAdvance(Pos& pos)
{
    CheckPos(pos, false);
    Bucket& bucket = *m_aLines[pos.y];
    bucket.erase(bucket.begin() + pos.x);
    const int nLast = GetLineCount() - 1;
    while (pos.y < nLast && pos.x >= GetLineSize(pos.y))
        pos = Pos(0, pos.y + 1);
    return !IsAtEnd(pos);
}

void CVectorSenders::EnsureLine(int nLine)
{
    while (GetLineCount() <= nLine)
        m_aLines.push_back(std::make_unique<Bucket>());
}

void CVectorSenders::Insert(Pos& pos, const SStoreRecord& record)
{
    QM_CHECK(pos.y >= 0 && pos.y < (int)m_aLines.size());
    QM_CHECK(pos.x >= 0 && pos.x <= (int)m_aLines[pos.y]->size());
    const int nLine = record.m_region.m_ptStart.y;
    EnsureLine(std::max(nLine, record.m_region.m_ptEnd.y));
    Bucket& bucket = *m_aLines[nLine];
    if (pos.y != nLine)
    {
        const auto it = std::lower_bound(bucket.begin(), bucket.end(), record.m_region.m_ptStart.x,
                                         [](const SStoreRecord& r, int x) { return r.m_region.m_ptStart.x < x; });
        pos = Pos(static_cast<int>(it - bucket.begin()), nLine);
    }
    bucket.insert(bucket.begin() + pos.x, record);
}

void CVectorSenders::EraseRange(int nLine, int nStart, int nEnd, int nShift)
{
    QM_CHECK(nLine >= 0 && nLine < (int)m_aLines.size());
    Bucket& bucket = *m_aLines[nLine];
    QM_CHECK(nStart >= 0 && nStart <= nEnd);
    QM_CHECK(nEnd <= (int)bucket.size());
    bucket.erase(bucket.begin() + nStart, bucket.begin() + nEnd);
    for (auto it = bucket.begin() + nStart; it != bucket.end(); ++it)
    {
        Correct(*it, nLine);
        MoveColumns(*it, nShift);
    }
}

void CVectorSenders::InsertLines(int nLine, int nCount)
{
    QM_CHECK(nLine >= 0 && nLine < (int)m_aLines.size());
    std::vector<std::unique_ptr<Bucket>> aNew;
    for (int n = 0; n < nCount; ++n)
        aNew.push_back(std::make_unique<Bucket>());
    m_aLines.insert(m_aLines.begin() + nLine + 1, std::make_move_iterator(aNew.begin()),
                    std::make_move_iterator(aNew.end()));
}

void CVectorSenders::RemoveLines(int nFirst, int nLast)
{
    nLast = std::min(nLast, GetLineCount() - 1);
    if (nLast <= nFirst)
        return;
    m_aLines.erase(m_aLines.begin() + nFirst + 1, m_aLines.begin() + nLast + 1);
}

void CVectorSenders::EraseFrom(const Pos& pos)
{
    if (pos.y >= GetLineCount())
        return;
    Bucket& bucket = *m_aLines[pos.y];
    bucket.erase(bucket.begin() + std::min<std::size_t>(pos.x, bucket.size()), bucket.end());
    for (int y = pos.y + 1; y < GetLineCount(); ++y)
        m_aLines[y]->clear();
}

bool CVectorSenders::Replay(int nLine, IStateRegionHandler& consumer)
{
    for (int x = 0; x < GetLineSize(nLine); ++x)
        if (consumer.OnRegion(Get(Pos(x, nLine)).m_region))
            return true;
    return false;
}

CVectorSenders::Pos CVectorSenders::FirstEndingAfter(const CTextPoint& pt)
{
    // Regions never overlap, so only the last record before pt's line can run across it.
    const Pos before = Prev(Pos(0, std::min(pt.y, GetLineCount())));
    if (before != None() && Get(before).m_region.m_ptEnd > pt)
        return before;
    if (pt.y >= GetLineCount())
        return GetEnd();
    for (int x = 0; x < GetLineSize(pt.y); ++x)
        if (Get(Pos(x, pt.y)).m_region.m_ptEnd > pt)
            return Pos(x, pt.y);
    return Pos(GetLineSize(pt.y), pt.y);
}

CVectorSenders::Pos CVectorSenders::ApplyEdit(const CTextPoint& from, const CTextPoint& to, bool bInserted)
{
    EnsureLine(bInserted ? from.y : to.y);
    const Pos a = FirstEndingAfter(from);
    const Pos answer = Prev(a);
    const bool bFound = a.y < GetLineCount() && a.x < GetLineSize(a.y);
    const int nShift = bInserted ? to.x - from.x : from.x - to.x;
    Bucket& line = *m_aLines[from.y];

    // The first record the edit touches goes (it is lexed again); on the edited
    // line the records after the edit point follow the text.
    int nFirstKept = static_cast<int>(line.size());
    if (bFound && a.y < from.y)
    {
        m_aLines[a.y]->erase(m_aLines[a.y]->begin() + a.x);
        nFirstKept = 0;
    }
    else if (bFound)
    {
        line.erase(line.begin() + a.x);
        nFirstKept = a.x;
    }
    // Records that start before the edit's end are lexed again too: those inside a
    // deletion, and a region handed over after the ones inside it (a rule's
    // pending region), which is stored after them and encloses the edit point.
    const CTextPoint end = bInserted ? from : (to.y == from.y ? to : CTextPoint(INT_MAX, from.y));
    for (int x = nFirstKept; x < (int)line.size();)
        if (Get(Pos(x, from.y)).m_region.m_ptStart < end)
            line.erase(line.begin() + x);
        else
            ++x;

    if (bInserted)
    {
        if (to.y == from.y)
            EraseRange(from.y, nFirstKept, nFirstKept, nShift);
        else
        {
            Bucket tail;
            for (int x = nFirstKept; x < (int)line.size(); ++x)
            {
                SStoreRecord record = Get(Pos(x, from.y));
                MoveColumns(record, nShift);
                record.m_region.m_ptStart.y = to.y;
                record.m_region.m_ptEnd.y += to.y - from.y;
                tail.push_back(record);
            }
            line.erase(line.begin() + nFirstKept, line.end());
            InsertLines(from.y, to.y - from.y);
            *m_aLines[to.y] = std::move(tail);
        }
        return answer;
    }

    if (to.y == from.y)
    {
        EraseRange(from.y, nFirstKept, nFirstKept, nShift);
        return answer;
    }
    // Lines after from's up to to's disappear; what followed the deleted text on
    // to's line joins from's line.
    if (to.y < GetLineCount())
    {
        Bucket& last = *m_aLines[to.y];
        for (int x = 0; x < (int)last.size(); ++x)
        {
            SStoreRecord record = Get(Pos(x, to.y));
            if (record.m_region.m_ptStart < to)
                continue;
            MoveColumns(record, nShift);
            record.m_region.m_ptStart.y = from.y;
            record.m_region.m_ptEnd.y -= to.y - from.y;
            m_aLines[from.y]->push_back(record);
        }
    }
    RemoveLines(from.y, to.y);
    return answer;
}

bool CVectorSenders::FindRestart(const CTextPoint& from, const CTextPoint& to, bool bInserted, SRestart& restart)
{
    if (GetCount() == 0)
        return false;
    Pos pos = ApplyEdit(from, to, bInserted);
    for (;;)
    {
        pos = Prev(pos);
        if (pos == None())
            return false;
        const SStoreRecord& record = Get(pos);
        if (!record.m_pState || !record.m_pState->m_bRestart || record.m_region.m_ptEnd == from)
            continue;
        const Pos before = Prev(pos);
        if (before == None())
            return false;
        restart.m_region = record.m_region;
        restart.m_pState = record.m_pState;
        restart.m_ptKeeper = before;
        return true;
    }
}

} // namespace QM::SyntaxParser
