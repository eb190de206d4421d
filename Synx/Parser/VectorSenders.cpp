#include "Synx/Parser/VectorSenders.h"

#include "Interface/Base/Check.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/States.h"
#include "Win/Reaper.h"

#include <algorithm>
#include <utility>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

static_assert(sizeof(SStoreRecord) <= 48, "a store record grew past 48 bytes");
static_assert(sizeof(TArenaBucket<std::uint64_t>) == 12, "a line's bucket grew past 12 bytes");

bool SStoreRecord::IsSame(const SStoreRecord& other) const
{
    return m_pState == other.m_pState && m_region.m_ptStart == other.m_region.m_ptStart &&
           m_region.m_ptEnd == other.m_region.m_ptEnd && m_region.m_pRegion == other.m_region.m_pRegion &&
           m_region.m_nContext == other.m_region.m_nContext;
}

std::uint32_t CVectorSenders::CKinds::Find(const SKind& kind)
{
    if (kind == SKind())
        return 0;
    if (4 * (m_aItems.size() + 1) > m_aSlots.size())
    {
        // Room for one more at a quarter full: twice the slots, every number placed again.
        m_nShift = std::min(m_nShift - 1, 64 - 8);
        m_aSlots.assign(std::size_t(1) << (64 - m_nShift), 0);
        for (std::size_t nItem = 1; nItem < m_aItems.size(); ++nItem)
        {
            std::size_t n = Hash(m_aItems[nItem]);
            while (m_aSlots[n] != 0)
                n = (n + 1) & (m_aSlots.size() - 1);
            m_aSlots[n] = static_cast<std::uint32_t>(nItem);
        }
    }
    std::size_t n = Hash(kind);
    for (; m_aSlots[n] != 0; n = (n + 1) & (m_aSlots.size() - 1))
        if (m_aItems[m_aSlots[n]] == kind)
            return m_aSlots[n];
    QM_CHECK(m_aItems.size() < 0xffffffffu);
    m_aSlots[n] = static_cast<std::uint32_t>(m_aItems.size());
    m_aItems.push_back(kind);
    return m_aSlots[n];
}

void CVectorSenders::CKinds::Clear()
{
    m_aItems.resize(1);
    m_aSlots.clear();
    m_nShift = 64;
}

// Inline: every record a parse stores passes here.
inline CVectorSenders::SPacked CVectorSenders::Pack(CState* pState, const SStateRegion& region, bool bEncloses)
{
    static_assert(sizeof(SPacked) == 16, "a stored record grew past 16 bytes");
    SPacked packed;
    packed.m_nStartX = region.m_ptStart.x;
    packed.m_nEndX = region.m_ptEnd.x;
    packed.m_nSpan = (static_cast<std::uint32_t>(region.m_ptEnd.y - region.m_ptStart.y) & 0x7fffffffu) |
                     (bEncloses ? 0x80000000u : 0u);
    packed.m_nKind = m_kinds.NumberOf(SKind{pState, region.m_pRegion, region.m_nContext});
    return packed;
}

CVectorSenders::CVectorSenders()
{
    Clear();
}

CVectorSenders::~CVectorSenders()
{
    // Copies may outlive the store: the memory they read goes with the last of them.
    if (HasReaders())
        m_pReaders->m_memory = m_arena.TakeMemory();
    else
    {
        // A large file's records fill hundreds of megabytes of chunks, whose pages take the
        // kernel a while to give back: that is done on the reaper's thread, with the buckets.
        // Both are plain memory that nothing reads any more.
        Win::ReapValue(std::make_pair(m_arena.TakeMemory(), std::move(m_aLines)));
    }
}

void CVectorSenders::ReserveLines(int nLines)
{
    ++m_nChanges;
    if (nLines > 0)
        m_aLines.reserve(static_cast<std::size_t>(nLines));
}

void CVectorSenders::Clear()
{
    ++m_nChanges;
    m_tail = None();
    m_nEnclosing = 0;
    m_nEnclosingLines = 0;
    // (The blocks let go of lie in the arena's memory, and go with it.)
    m_aLetGo.clear();
    if (HasReaders())
    {
        // Copies still read records in the arena's memory: they keep it, and the store's
        // records begin in memory of their own.
        m_pReaders->m_memory = m_arena.TakeMemory();
        m_pReaders = std::make_shared<SReaders>();
        m_aLines.clear();
    }
    else
    {
        // The records' memory goes back to the arena whole (the line vector keeps
        // its room): the records of a full parse are then laid out afresh, line
        // after line, in memory the last one used.
        m_arena.BeginReset();
        m_aLines.clear();
        m_arena.Reset();
    }
    m_aLines.emplace_back();
    // The numbers are kept from parse to parse (a parser's states, regions and
    // contexts stay the same), unless kinds come and go so often that they pile up.
    if (m_kinds.GetCount() > 65536)
    {
        m_kinds.Clear();
        m_pCopiedKinds.reset();
    }
}

void CVectorSenders::ClearAndLetGoOfRoom()
{
    // The first clear hands memory that copies still read over to them; what is left is the
    // store's own and nothing reads it.
    Clear();
    Win::ReapValue(std::make_pair(m_arena.TakeMemory(), std::exchange(m_aLines, {})));
    Clear();
}

std::size_t CVectorSenders::GetHeldBytes() const
{
    return m_arena.GetHeldBytes() + m_aLines.capacity() * sizeof(Bucket);
}

void CVectorSenders::Drop(Bucket& bucket, int nFirst, int nLast)
{
    m_tail = None();
    for (int x = nFirst; x < nLast; ++x)
    {
        const SPacked record = At(bucket, x);
        if (record.Encloses())
            --m_nEnclosing;
        if (m_pDroppedKinds)
            if (const ISynRegion* pKind = m_kinds.At(record.m_nKind).m_pRegion;
                std::find(m_pDroppedKinds->begin(), m_pDroppedKinds->end(), pKind) == m_pDroppedKinds->end())
                m_pDroppedKinds->push_back(pKind);
    }
    EraseRecords(bucket, nFirst, nLast);
}

void CVectorSenders::EraseRecords(Bucket& bucket, int nFirst, int nLast)
{
    if (IsWide(bucket))
        bucket.Erase(2 * nFirst, 2 * nLast);
    else
        bucket.Erase(nFirst, nLast);
}

void CVectorSenders::Widen(Bucket& bucket)
{
    // (Every change goes through Own first: the bucket's block is its own, no copy reads it.)
    QM_CHECK(!bucket.IsShared());
    const int nCount = bucket.size();
    Bucket wide;
    wide.Reserve(m_arena, 2 * nCount + 2);
    for (int x = 0; x < nCount; ++x)
    {
        const SPacked record = At(bucket, x);
        wide.PushBack(m_arena, WideFirst(record));
        wide.PushBack(m_arena, WideSecond(record));
    }
    bucket.Release(m_arena);
    wide.SetTag(true);
    bucket = wide;
}

void CVectorSenders::Put(Bucket& bucket, int x, const SPacked& record)
{
    if (!IsWide(bucket) && !FitsNarrow(record)) [[unlikely]]
        Widen(bucket);
    if (IsWide(bucket))
    {
        bucket[2 * x] = WideFirst(record);
        bucket[2 * x + 1] = WideSecond(record);
    }
    else
        bucket[x] = NarrowWord(record);
}

void CVectorSenders::InsertAt(Bucket& bucket, int x, const SPacked& record)
{
    if (!IsWide(bucket) && !FitsNarrow(record)) [[unlikely]]
        Widen(bucket);
    if (IsWide(bucket))
    {
        bucket.Insert(m_arena, 2 * x, WideSecond(record));
        bucket.Insert(m_arena, 2 * x, WideFirst(record));
    }
    else
        bucket.Insert(m_arena, x, NarrowWord(record));
}

// Inline: every record a parse stores passes here.
inline void CVectorSenders::Append(Bucket& bucket, const SPacked& record)
{
    if (!IsWide(bucket) && !FitsNarrow(record)) [[unlikely]]
        Widen(bucket);
    if (IsWide(bucket))
    {
        bucket.PushBack(m_arena, WideFirst(record));
        bucket.PushBack(m_arena, WideSecond(record));
    }
    else
        bucket.PushBack(m_arena, NarrowWord(record));
}

void CVectorSenders::DropLine(int nLine, bool bRelease)
{
    Bucket& bucket = m_aLines[static_cast<std::size_t>(nLine)];
    if (!bucket.IsShared())
    {
        Drop(bucket, 0, CountOf(bucket));
        if (bRelease)
            bucket.Release(m_arena);
        return;
    }
    m_tail = None();
    for (int x = 0, nCount = CountOf(bucket); x < nCount; ++x)
        if (At(bucket, x).Encloses())
            --m_nEnclosing;
    LetGo(bucket.LetGo());
}

void CVectorSenders::Unshare(Bucket& bucket)
{
    if (HasReaders())
    {
        LetGo(bucket.Unshare(m_arena));
        return;
    }
    // No copy reads it any more: the block is the bucket's again.
    bucket.Reclaim();
    GiveBackLetGo();
}

void CVectorSenders::LetGo(const Bucket::SSharedBlock& block)
{
    if (HasReaders())
        m_aLetGo.push_back(block);
    else
        Bucket::GiveBackShared(m_arena, block);
}

void CVectorSenders::GiveBackLetGo()
{
    if (m_aLetGo.empty() || HasReaders())
        return;
    for (const Bucket::SSharedBlock& block : m_aLetGo)
        Bucket::GiveBackShared(m_arena, block);
    m_aLetGo.clear();
}

void CVectorSenders::Adopt(const SPacked& record)
{
    if (!record.Encloses())
        return;
    ++m_nEnclosing;
    m_nEnclosingLines = std::max(m_nEnclosingLines, record.Lines());
}

SStoreRecord CVectorSenders::Unpack(const SPacked& packed, int nLine) const
{
    return Unpack(packed, m_kinds.At(packed.m_nKind), nLine);
}

SStoreRecord CVectorSenders::Unpack(const SPacked& packed, const SKind& kind, int nLine)
{
    SStoreRecord record;
    record.m_pState = kind.m_pState;
    record.m_region.m_pRegion = kind.m_pRegion;
    record.m_region.m_ptStart = CTextPoint(packed.m_nStartX, nLine);
    record.m_region.m_ptEnd = CTextPoint(packed.m_nEndX, nLine + packed.Lines());
    record.m_region.m_nContext = kind.m_nContext;
    record.m_bEncloses = packed.Encloses();
    return record;
}

CVectorSenders::CRegionCopy CVectorSenders::CopyRegions()
{
    CRegionCopy copy;
    BeginCopy(copy);
    CopyMore(copy, SIZE_MAX);
    return copy;
}

void CVectorSenders::BeginCopy(CRegionCopy& copy)
{
    // The copy this one replaces reads no more: the blocks let go of while it read may serve again.
    copy = CRegionCopy();
    GiveBackLetGo();
    copy.m_lease = CRegionCopy::CLease(m_pReaders);
    copy.m_aLines.reserve(m_aLines.size());
}

bool CVectorSenders::CopyMore(CRegionCopy& copy, std::size_t nRecords)
{
    // The buckets are marked shared in one pass and copied in one move: a large file's hundreds
    // of thousands of them, one at a time, cost a wait for memory each.
    const std::size_t nFirst = copy.m_aLines.size();
    std::size_t nCopied = 0;
    std::size_t nLine = nFirst;
    for (; nLine < m_aLines.size() && nCopied < nRecords; ++nLine)
    {
        Bucket& line = m_aLines[nLine];
        line.Share();
        nCopied += static_cast<std::size_t>(CountOf(line)) + 1;
    }
    copy.m_aLines.insert(copy.m_aLines.end(), m_aLines.begin() + static_cast<std::ptrdiff_t>(nFirst),
                         m_aLines.begin() + static_cast<std::ptrdiff_t>(nLine));
    if (nLine < m_aLines.size())
        return false;
    // The kinds only grow while the records that name them stay: those of now name every record
    // copied, and the last copy's are the same while no kind has come since.
    if (!m_pCopiedKinds || m_pCopiedKinds->size() != m_kinds.GetCount())
        m_pCopiedKinds = std::make_shared<const std::vector<SKind>>(m_kinds.Items());
    copy.m_pKinds = m_pCopiedKinds;
    return true;
}

std::size_t CVectorSenders::GetCount() const
{
    std::size_t n = 0;
    for (const Bucket& line : m_aLines)
        n += static_cast<std::size_t>(CountOf(line));
    return n;
}

void CVectorSenders::CheckPos(const Pos& pos, bool bAllowNone) const
{
    if (bAllowNone && pos == None())
        return;
    QM_CHECK(pos.y >= 0 && pos.y < (int)m_aLines.size());
    QM_CHECK(pos.x >= 0 && pos.x < GetLineSize(pos.y));
}

void CVectorSenders::MoveColumns(SPacked& record, int nShift)
{
    if (record.Lines() == 0)
        record.m_nEndX += nShift;
    record.m_nStartX += nShift;
}

SStoreRecord CVectorSenders::Get(const Pos& pos) const
{
    CheckPos(pos, false);
    return Unpack(At(m_aLines[static_cast<std::size_t>(pos.y)], pos.x), pos.y);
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
    ++m_nChanges;
    CheckPos(pos, false);
    Drop(Own(pos.y), pos.x, pos.x + 1);
    const int nLast = GetLineCount() - 1;
    while (pos.y < nLast && pos.x >= GetLineSize(pos.y))
        pos = Pos(0, pos.y + 1);
    return !IsAtEnd(pos);
}

void CVectorSenders::EnsureLine(int nLine)
{
    while (GetLineCount() <= nLine)
        m_aLines.emplace_back();
}

void CVectorSenders::Insert(Pos& pos, const SStoreRecord& record)
{
    ++m_nChanges;
    QM_CHECK(pos.y >= 0 && pos.y < (int)m_aLines.size());
    QM_CHECK(pos.x >= 0 && pos.x <= GetLineSize(pos.y));
    m_tail = None();
    const int nLine = record.m_region.m_ptStart.y;
    EnsureLine(std::max(nLine, record.m_region.m_ptEnd.y));
    Bucket& bucket = Own(nLine);
    if (pos.y != nLine || record.m_bEncloses)
    {
        // By its start, so that a bucket stays in the order of starts; after the
        // records of the same start: a copy of a range follows its original.
        int nLow = 0;
        for (int nHigh = CountOf(bucket); nLow < nHigh;)
        {
            const int nMid = nLow + (nHigh - nLow) / 2;
            if (record.m_region.m_ptStart.x < At(bucket, nMid).m_nStartX)
                nHigh = nMid;
            else
                nLow = nMid + 1;
        }
        pos = Pos(nLow, nLine);
    }
    const SPacked packed = Pack(record.m_pState, record.m_region, record.m_bEncloses);
    InsertAt(bucket, pos.x, packed);
    Adopt(packed);
}

bool CVectorSenders::IsLastStored(const Pos& pos) const
{
    const int nLines = GetLineCount();
    if (pos.y < 0 || pos.y >= nLines || pos.x < 0 || pos.x != GetLineSize(pos.y) - 1)
        return false;
    for (int y = pos.y + 1; y < nLines; ++y)
        if (!m_aLines[y].empty())
            return false;
    return true;
}

void CVectorSenders::StartBucket(int nLine)
{
    // A parse running on to a new line: the last line's bucket gives back the
    // room it did not use (in a full parse, where the arena's last block lies,
    // its records then lie back to back with the next line's), and the new one
    // gets room for a line's usual number of regions at once.
    if (m_tail != None() && m_tail.y != nLine)
        m_aLines[m_tail.y].Trim(m_arena);
    Own(nLine).Reserve(m_arena, 10);
}

bool CVectorSenders::AppendAfter(Pos& pos, CState* pState, const SStateRegion& region)
{
    ++m_nChanges;
    // (The rarer paths are calls of their own: the path every record of a
    // full parse takes then needs few registers saved.)
    // Where the last append left the store, nothing has been stored after it
    // since; anywhere else the buckets after pos are searched once.
    if ((pos != m_tail || m_tail == None()) && !IsLastStored(pos))
        return false;
    // Same test as the keeper's: a record that starts before the last one
    // encloses it. (The last one's start line is its bucket's.)
    const QM::Base::CTextPoint lastStart(At(m_aLines[static_cast<std::size_t>(pos.y)], pos.x).m_nStartX, pos.y);
    if (region.m_ptStart < lastStart)
        return false;
    const int nLine = region.m_ptStart.y;
    const int nEndLine = std::max(nLine, region.m_ptEnd.y);
    if (nEndLine >= GetLineCount())
        EnsureLine(nEndLine);
    // Every bucket from the last record's on holds nothing after it: the record
    // goes last in its bucket, where Insert would put it by its start.
    if (m_aLines[nLine].empty())
        StartBucket(nLine);
    Bucket& bucket = Own(nLine);
    Append(bucket, Pack(pState, region, false));
    pos = Pos(CountOf(bucket) - 1, nLine);
    m_tail = pos;
    return true;
}

void CVectorSenders::EraseRange(int nLine, int nStart, int nEnd, int nShift)
{
    ++m_nChanges;
    m_tail = None();
    QM_CHECK(nLine >= 0 && nLine < (int)m_aLines.size());
    Bucket& bucket = Own(nLine);
    QM_CHECK(nStart >= 0 && nStart <= nEnd);
    QM_CHECK(nEnd <= CountOf(bucket));
    Drop(bucket, nStart, nEnd);
    if (nShift == 0)
        return;
    for (int x = nStart; x < CountOf(bucket); ++x)
    {
        SPacked record = At(bucket, x);
        MoveColumns(record, nShift);
        Put(bucket, x, record);
    }
}

void CVectorSenders::InsertLines(int nLine, int nCount)
{
    ++m_nChanges;
    m_tail = None();
    QM_CHECK(nLine >= 0 && nLine < (int)m_aLines.size());
    m_aLines.insert(m_aLines.begin() + nLine + 1, static_cast<std::size_t>(nCount), Bucket());
}

void CVectorSenders::RemoveLines(int nFirst, int nLast)
{
    ++m_nChanges;
    m_tail = None();
    nLast = std::min(nLast, GetLineCount() - 1);
    if (nLast <= nFirst)
        return;
    for (int y = nFirst + 1; y <= nLast; ++y)
        DropLine(y, true);
    m_aLines.erase(m_aLines.begin() + nFirst + 1, m_aLines.begin() + nLast + 1);
}

void CVectorSenders::EraseFrom(const Pos& pos)
{
    ++m_nChanges;
    if (pos.y >= GetLineCount())
        return;
    Drop(Own(pos.y), std::min(pos.x, GetLineSize(pos.y)), GetLineSize(pos.y));
    for (int y = pos.y + 1; y < GetLineCount(); ++y)
        DropLine(y, false);
}

inline SStateRegion CVectorSenders::RegionOf(const SPacked& packed, int nLine) const
{
    const SKind& kind = m_kinds.At(packed.m_nKind);
    SStateRegion region;
    region.m_pRegion = kind.m_pRegion;
    region.m_nContext = kind.m_nContext;
    region.m_ptStart = CTextPoint(packed.m_nStartX, nLine);
    region.m_ptEnd = CTextPoint(packed.m_nEndX, nLine + packed.Lines());
    return region;
}

bool CVectorSenders::Replay(int nLine, IStateRegionHandler& consumer)
{
    // No kind named: every one is handed over.
    return Replay(nLine, {}, consumer);
}

bool CVectorSenders::Replay(int nLine, const std::vector<char>& aKinds, IStateRegionHandler& consumer)
{
    QM_CHECK(nLine >= 0 && nLine < GetLineCount());
    return ReplayLine(nLine, aKinds.size(), aKinds.data(), consumer);
}

inline bool CVectorSenders::ReplayLine(int nLine, std::size_t nKinds, const char* pKinds, IStateRegionHandler& consumer)
{
    // Every stored record passes here once for each consumer of a parse: the records are read
    // in place, not through a checked position each. The records of kinds the consumer does not
    // read (most of them, for a consumer of one language) pass by in a tight run over the bucket,
    // which no call changes meanwhile; after each call the bucket is looked up again, as the
    // consumer might have changed the store.
    for (int x = 0;; ++x)
    {
        const Bucket& bucket = m_aLines[static_cast<std::size_t>(nLine)];
        const int nSize = CountOf(bucket);
        // (The bucket's form is asked once, not for each record passed by.)
        const std::uint64_t* const pWords = bucket.begin();
        if (IsWide(bucket))
            for (std::uint32_t nKind; x < nSize && (nKind = static_cast<std::uint32_t>(pWords[2 * x + 1] >> 32)) < nKinds &&
                                      !pKinds[nKind];)
                ++x;
        else
            for (std::uint32_t nKind; x < nSize && (nKind = static_cast<std::uint32_t>(pWords[x] >> 48)) < nKinds &&
                                      !pKinds[nKind];)
                ++x;
        if (x >= nSize)
            return false;
        if (consumer.OnRegion(RegionOf(At(bucket, x), nLine)))
            return true;
    }
}

bool CVectorSenders::ReplayLines(int nFirst, const std::vector<char>& aKinds, IStateRegionHandler& consumer,
                                 const std::atomic<bool>* pStop, bool bLineOnly)
{
    // One run over the lines, not a call for each: a large file's lines hold a few regions of
    // the kinds a consumer reads each.
    const std::size_t nKinds = aKinds.size();
    const char* pKinds = aKinds.data();
    for (int y = std::max(0, nFirst); y < GetLineCount(); ++y)
    {
        if (pStop && pStop->load(std::memory_order_acquire))
            return false;
        if (ReplayLine(y, nKinds, pKinds, consumer) && !bLineOnly)
            return true;
    }
    return false;
}

bool CVectorSenders::ReplayFrom(int nFirst, IStateRegionHandler& consumer)
{
    return ReplayFrom(nFirst, {}, consumer, nullptr);
}

bool CVectorSenders::ReplayFrom(int nFirst, const std::vector<char>& aKinds, IStateRegionHandler& consumer,
                                const std::atomic<bool>* pStop)
{
    return ReplayLines(nFirst, aKinds, consumer, pStop, false);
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
    ++m_nChanges;
    m_tail = None();
    EnsureLine(bInserted ? from.y : to.y);
    // A region handed over after the ones inside it may sit anywhere on an
    // earlier line: whichever runs across the edit is lexed again.
    DropEnclosing(from, bInserted ? from : to);
    const Pos a = FirstEndingAfter(from);
    const Pos answer = Prev(a);
    const bool bFound = a.y < GetLineCount() && a.x < GetLineSize(a.y);
    const int nShift = bInserted ? to.x - from.x : from.x - to.x;
    Bucket& line = Own(from.y);

    // The first record the edit touches goes (it is lexed again); on the edited
    // line the records after the edit point follow the text.
    int nFirstKept = CountOf(line);
    if (bFound && a.y < from.y)
    {
        Drop(Own(a.y), a.x, a.x + 1);
        nFirstKept = 0;
    }
    else if (bFound)
    {
        Drop(line, a.x, a.x + 1);
        nFirstKept = a.x;
    }
    // Records that start before the edit's end are lexed again too: those inside
    // a deletion, and a copy of the touched record's range.
    const CTextPoint end = bInserted ? from : (to.y == from.y ? to : CTextPoint(INT_MAX, from.y));
    for (int x = nFirstKept; x < CountOf(line);)
        if (Get(Pos(x, from.y)).m_region.m_ptStart < end)
            Drop(line, x, x + 1);
        else
            ++x;

    if (bInserted)
    {
        if (to.y == from.y)
            EraseRange(from.y, nFirstKept, nFirstKept, nShift);
        else
        {
            Bucket tail;
            // (A record keeps its line count: one that runs on to later lines
            // ends as many lines further down.)
            for (int x = nFirstKept; x < CountOf(line); ++x)
            {
                SPacked record = At(line, x);
                MoveColumns(record, nShift);
                Append(tail, record);
            }
            EraseRecords(line, nFirstKept, CountOf(line));
            InsertLines(from.y, to.y - from.y);
            m_aLines[to.y] = tail;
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
        const Bucket& last = m_aLines[to.y];
        for (int x = 0; x < CountOf(last); ++x)
        {
            SPacked record = At(last, x);
            if (record.m_nStartX < to.x)
                continue;
            MoveColumns(record, nShift);
            Append(Own(from.y), record);
            Adopt(record); // its original goes with its line
        }
    }
    RemoveLines(from.y, to.y);
    return answer;
}

void CVectorSenders::DropEnclosing(const CTextPoint& from, const CTextPoint& to)
{
    const int nFirst = std::max(0, from.y - m_nEnclosingLines);
    for (int y = std::min(to.y, GetLineCount() - 1); y >= nFirst && m_nEnclosing > 0; --y)
        for (int x = GetLineSize(y) - 1; x >= 0; --x)
        {
            const SStoreRecord& record = Get(Pos(x, y));
            if (record.m_bEncloses && record.m_region.m_ptStart <= to && record.m_region.m_ptEnd > from)
                Drop(Own(y), x, x + 1);
        }
}

bool CVectorSenders::IsEnclosed(const Pos& pos)
{
    const SStateRegion& region = Get(pos).m_region;
    for (int y = pos.y; y >= std::max(0, pos.y - m_nEnclosingLines) && m_nEnclosing > 0; --y)
        for (int x = 0; x < GetLineSize(y); ++x)
        {
            const SStoreRecord& other = Get(Pos(x, y));
            if (other.m_bEncloses && Pos(x, y) != pos && other.m_region.m_ptStart <= region.m_ptStart &&
                other.m_region.m_ptEnd > region.m_ptStart)
                return true;
        }
    return false;
}

bool CVectorSenders::IsCleanStart(const Pos& pos)
{
    const CTextPoint start = Get(pos).m_region.m_ptStart;
    // A record stored before it still runs at its start (a copy of the same
    // range, or a region that encloses it): lexing from there would make that
    // one again, or miss how it continues.
    const Pos before = Prev(pos);
    if (before != None() && Get(before).m_region.m_ptEnd > start)
        return false;
    // A region handed over after the ones inside it is stored after them.
    for (int x = pos.x + 1; x < GetLineSize(pos.y); ++x)
        if (Get(Pos(x, pos.y)).m_region.m_ptStart < start)
            return false;
    return !IsEnclosed(pos);
}

bool CVectorSenders::FindRestart(const CTextPoint& from, const CTextPoint& to, bool bInserted,
                                 SRestart& restart)
{
    // Asked with every keystroke: the first record found answers, not a count of every line's.
    if (std::all_of(m_aLines.begin(), m_aLines.end(), [](const Bucket& line) { return line.size() == 0; }))
        return false;
    Pos pos = ApplyEdit(from, to, bInserted);
    for (;;)
    {
        pos = Prev(pos);
        if (pos == None())
            return false;
        const SStoreRecord& record = Get(pos);
        if (!record.m_pState || !record.m_pState->CanRestartAt(record.m_region) ||
            record.m_region.m_ptEnd == from)
            continue;
        const Pos before = Prev(pos);
        if (before == None())
            return false;
        if (!IsCleanStart(pos))
            continue;
        restart.m_region = record.m_region;
        restart.m_pState = record.m_pState;
        restart.m_ptKeeper = before;
        return true;
    }
}

} // namespace QM::SyntaxParser
