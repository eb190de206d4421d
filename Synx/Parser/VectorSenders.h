#pragma once
// The region store of the re-parse cache: the regions of the last parse, each
// with the lexer state that made it, in one bucket per line (the line the
// region starts on). An edit is applied to the stored regions without lexing;
// a re-parse then restarts a little before the edit and stops as soon as its
// new regions meet the stored ones again.
//
// A stored record keeps no line number: the bucket it sits in is its start
// line, and its end is kept as a count of lines from there. So an inserted
// line costs a bucket move, never a renumbering of every later record.

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/buffer/TextPoint.h"
#include "Synx/Parser/RecordArena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace QM::SyntaxParser
{

class CState;
class IStateRegionHandler;

// A record as the store hands it out and takes it in (it keeps a smaller form).
struct SStoreRecord
{
    // The state recorded with the region; not owned.
    CState* m_pState = nullptr;
    SStateRegion m_region;
    int m_nValid = 10;
    // Handed over after regions inside it (a rule kept it open meanwhile), so
    // it is stored before records it arrived after. Set by the keeper.
    bool m_bEncloses = false;

    // Same state, range, region and context.
    bool IsSame(const SStoreRecord& other) const;
};

// Where a restart of lexing begins: a stored record and the store position before it.
struct SRestart
{
    SStateRegion m_region;
    CState* m_pState = nullptr;
    QM::Base::CTextPoint m_ptKeeper;
};

class CVectorSenders
{
public:
    using Pos = QM::Base::CTextPoint; // (index in the bucket, line)
    static Pos None() { return Pos(-1, 0); }

    CVectorSenders();
    ~CVectorSenders();
    CVectorSenders(const CVectorSenders&) = delete;
    CVectorSenders& operator=(const CVectorSenders&) = delete;

    // One empty bucket.
    void Clear();
    // One empty bucket, and the memory the records and the buckets had is given back (a store
    // kept for other texts need not hold the room a large one took).
    void ClearAndLetGoOfRoom();
    // The bytes the store holds for records and buckets, in use or not.
    std::size_t GetHeldBytes() const;
    // While set, the kinds of the records an edit or a re-lex takes out of the store are added
    // to the list (each once): a range re-parse notes what it replaced.
    void NoteDroppedKinds(std::vector<const ISynRegion*>* pKinds) { m_pDroppedKinds = pKinds; }
    // Room for the buckets of nLines lines (a full parse knows how many the
    // text has: the bucket vector then never moves while it grows).
    void ReserveLines(int nLines);
    int GetLineCount() const { return static_cast<int>(m_aLines.size()); }
    int GetLineSize(int nLine) const { return CountOf(m_aLines[static_cast<std::size_t>(nLine)]); }
    std::size_t GetCount() const;

    // The record at the position.
    SStoreRecord Get(const Pos& pos) const;
    Pos Next(const Pos& pos) const;
    Pos Prev(const Pos& pos) const;
    Pos GetEnd() const { return Pos(GetLineSize(GetLineCount() - 1), GetLineCount() - 1); }
    bool IsAtEnd(const Pos& pos) const { return pos == GetEnd(); }
    // Deletes the record; pos then designates the following one (index 0 of the
    // next non-empty bucket at a bucket's end). False at the end of the store.
    bool EraseAndAdvance(Pos& pos);
    // Inserts at pos when pos is on the record's start line and the record does
    // not enclose others; otherwise at its place by start in the bucket of that
    // line, and pos is moved there.
    void Insert(Pos& pos, const SStoreRecord& record);
    // The common case of Insert while a parse runs on at the end of the store,
    // for a record (the state and its region) that encloses no others: when the
    // record at pos is the last one stored and the region starts at or after
    // it, appends the record and moves pos to it. False (nothing done) in every
    // other case.
    bool AppendAfter(Pos& pos, CState* pState, const SStateRegion& region);
    // Deletes the records of a bucket from nStart up to nEnd and moves its later
    // records nShift columns.
    void EraseRange(int nLine, int nStart, int nEnd, int nShift);
    // nCount empty buckets after nLine.
    void InsertLines(int nLine, int nCount);
    // Deletes the buckets after nFirst up to and including nLast, with their records.
    void RemoveLines(int nFirst, int nLast);
    // Drops every record from pos to the end of the store.
    void EraseFrom(const Pos& pos);
    // Gives the consumer each record of the line; true at the first OnRegion that answers true.
    bool Replay(int nLine, IStateRegionHandler& consumer);
    // Replay for the records of the kinds aKinds (from KindsWhere) accepts alone (a kind numbered
    // since is handed over): the others pass by without a call each.
    bool Replay(int nLine, const std::vector<char>& aKinds, IStateRegionHandler& consumer);
    // Gives the consumer each record from line nFirst (0 when before) to the end of the store;
    // true at the first OnRegion that answers true, which ends it.
    bool ReplayFrom(int nFirst, IStateRegionHandler& consumer);
    // Whether fn accepts the region kind of each number the stored records name (fn(nullptr)
    // for records without a region), for the replays that filter by kind.
    template <class F> std::vector<char> KindsWhere(F&& fn) const { return KindsWhere(m_kinds.Items(), fn); }
    // ReplayFrom for the records of the kinds aKinds accepts alone (as Replay), with a look at
    // *pStop (when given) before each line.
    bool ReplayFrom(int nFirst, const std::vector<char>& aKinds, IStateRegionHandler& consumer,
                    const std::atomic<bool>* pStop);
    // The same with bLineOnly false; with it true, an OnRegion that answers true skips the rest
    // of its line only (as Replay line after line), and the answer is false.
    bool ReplayLines(int nFirst, const std::vector<char>& aKinds, IStateRegionHandler& consumer,
                     const std::atomic<bool>* pStop, bool bLineOnly);

    class CRegionCopy;
    // The stored regions as they stand, for a worker that reads them while the store goes on
    // changing (a background run copies them at every start, and a large file holds millions).
    // A copy takes each line's bucket as it is, and shares its records with the store: the
    // store leaves a shared line's records where they lie for as long as any copy lives, and
    // moves them to a block of its own when it first changes the line (an edit changes a line
    // or two). So a copy costs a bucket a line, not the records again, and the records are held
    // once.
    CRegionCopy CopyRegions();
    // The same copy in steps, for a start that must not hold the thread for long: BeginCopy
    // empties it, each CopyMore adds the next lines, about nRecords records of them (a line
    // counting as one), and answers true once every line is in. The store must not change
    // between the steps (see GetChangeCount).
    void BeginCopy(CRegionCopy& copy);
    bool CopyMore(CRegionCopy& copy, std::size_t nRecords);
    // Grows with every change to the store: a copy made in steps tells by it that it must begin again.
    std::uint64_t GetChangeCount() const { return m_nChanges; }

    // Moves the stored regions to the text after an edit: an insertion of the
    // text from..to, or the deletion of the text that spanned from..to. Answers the
    // position just before the first record the edit touched.
    Pos ApplyEdit(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to, bool bInserted);
    // Applies the edit and finds where lexing may restart: the nearest record
    // before the edit (never the one right before it) whose state may resume, and
    // that is not the first record. False: lex again from the top.
    bool FindRestart(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to, bool bInserted,
                     SRestart& restart);

private:
    // A record as the store works with it: the start line its bucket's, the end line counted
    // from there, its state, region and context by the number of that combination (see CKinds).
    // A bucket keeps its records in one of two forms (see Bucket): a full parse writes millions,
    // and a document of many megabytes pays for every byte of a record in fresh pages.
    struct SPacked
    {
        int m_nStartX;
        int m_nEndX;
        // The lines from start to end (the low 31 bits) and whether the record
        // encloses others (the top bit): one plain word, written whole.
        std::uint32_t m_nSpan;
        std::uint32_t m_nKind;

        int Lines() const { return static_cast<std::int32_t>(m_nSpan << 1) >> 1; }
        bool Encloses() const { return (m_nSpan >> 31) != 0; }
    };
    // What a record says besides its span: few combinations recur (under a
    // thousand in all of WordPress), so a record keeps the number of its own.
    struct SKind
    {
        CState* m_pState = nullptr;
        ISynRegion* m_pRegion = nullptr;
        std::uint32_t m_nContext = 0;
        bool operator==(const SKind&) const = default;
    };
    // Numbers the kinds: 0 is the empty kind (no state, no region, context 0),
    // the rest in order of first use. A number stays its kind's while the
    // numbers are kept (a state freed and another made at its address makes
    // the same kind again, as it should).
    class CKinds
    {
    public:
        std::uint32_t NumberOf(const SKind& kind)
        {
            // Most kinds are found in the first slot looked at (the table is
            // never more than a quarter full). An empty slot answers the empty kind.
            if (!m_aSlots.empty())
                if (const std::uint32_t n = m_aSlots[Hash(kind)]; m_aItems[n] == kind)
                    return n;
            return Find(kind);
        }
        const SKind& At(std::uint32_t n) const { return m_aItems[n]; }
        const std::vector<SKind>& Items() const { return m_aItems; }
        std::size_t GetCount() const { return m_aItems.size(); }
        // Forgets every number (no record may hold one any more).
        void Clear();

    private:
        [[gnu::noinline]] std::uint32_t Find(const SKind& kind);
        std::size_t Hash(const SKind& kind) const
        {
            const std::uint64_t h = (reinterpret_cast<std::uintptr_t>(kind.m_pState) >> 3) * 0x9E3779B97F4A7C15ull ^
                                    (reinterpret_cast<std::uintptr_t>(kind.m_pRegion) >> 3) * 0xC2B2AE3D27D4EB4Full ^
                                    kind.m_nContext * 0x165667B19E3779F9ull;
            return static_cast<std::size_t>(h >> m_nShift);
        }

        std::vector<SKind> m_aItems = {SKind()};
        // Open addressing over the numbers (0 an empty slot); m_nShift leaves
        // as many bits of the hash as index the slots.
        std::vector<std::uint32_t> m_aSlots;
        int m_nShift = 64;
    };
    // A line's records. Narrow (the bucket's tag clear), a record is one 8-byte word: its start
    // and end columns, its line count and its kind's number in 16 bits each (the top bit of the
    // line count says it encloses others); nearly every record of a source file fits. A bucket
    // one record of which does not (a column past 65,535 in a long line, a comment of more than
    // 32,767 lines, a kind numbered past 65,535) turns wide, its tag set: every record two words,
    // the record's four fields in 32 bits each, as it was given.
    using Bucket = TArenaBucket<std::uint64_t>;
    static bool IsWide(const Bucket& bucket) { return bucket.Tag(); }
    static int CountOf(const Bucket& bucket) { return IsWide(bucket) ? bucket.size() / 2 : bucket.size(); }
    static bool FitsNarrow(const SPacked& record)
    {
        return static_cast<std::uint32_t>(record.m_nStartX) <= 0xffffu &&
               static_cast<std::uint32_t>(record.m_nEndX) <= 0xffffu && (record.m_nSpan & 0x7fffffffu) <= 0x7fffu &&
               record.m_nKind <= 0xffffu;
    }
    static std::uint64_t NarrowWord(const SPacked& record)
    {
        return std::uint64_t(std::uint32_t(record.m_nStartX)) | std::uint64_t(std::uint32_t(record.m_nEndX)) << 16 |
               std::uint64_t(record.m_nSpan & 0x7fffu) << 32 | std::uint64_t(record.m_nSpan >> 31) << 47 |
               std::uint64_t(record.m_nKind) << 48;
    }
    static std::uint64_t WideFirst(const SPacked& record)
    {
        return std::uint64_t(std::uint32_t(record.m_nStartX)) | std::uint64_t(std::uint32_t(record.m_nEndX)) << 32;
    }
    static std::uint64_t WideSecond(const SPacked& record)
    {
        return std::uint64_t(record.m_nSpan) | std::uint64_t(record.m_nKind) << 32;
    }
    // The record at index x of the bucket (a record's index, not a word's).
    [[gnu::always_inline]] static SPacked At(const Bucket& bucket, int x)
    {
        SPacked record;
        if (IsWide(bucket))
        {
            const std::uint64_t nFirst = bucket[2 * x], nSecond = bucket[2 * x + 1];
            record.m_nStartX = static_cast<int>(static_cast<std::uint32_t>(nFirst));
            record.m_nEndX = static_cast<int>(static_cast<std::uint32_t>(nFirst >> 32));
            record.m_nSpan = static_cast<std::uint32_t>(nSecond);
            record.m_nKind = static_cast<std::uint32_t>(nSecond >> 32);
            return record;
        }
        const std::uint64_t n = bucket[x];
        record.m_nStartX = static_cast<int>(n & 0xffffu);
        record.m_nEndX = static_cast<int>((n >> 16) & 0xffffu);
        record.m_nSpan = static_cast<std::uint32_t>((n >> 32) & 0x7fffu) | static_cast<std::uint32_t>((n >> 47) & 1u) << 31;
        record.m_nKind = static_cast<std::uint32_t>(n >> 48);
        return record;
    }
    // The kind's number alone, which the replays filter by.
    static std::uint32_t KindAt(const Bucket& bucket, int x)
    {
        return IsWide(bucket) ? static_cast<std::uint32_t>(bucket[2 * x + 1] >> 32)
                              : static_cast<std::uint32_t>(bucket[x] >> 48);
    }
    // Writes the record over the one at x / inserts it at x / appends it, in a bucket of the
    // store's own (see Own): a narrow bucket turns wide first when the record does not fit.
    void Put(Bucket& bucket, int x, const SPacked& record);
    void InsertAt(Bucket& bucket, int x, const SPacked& record);
    void Append(Bucket& bucket, const SPacked& record);
    // Deletes the records [nFirst, nLast) of a bucket of the store's own.
    static void EraseRecords(Bucket& bucket, int nFirst, int nLast);
    // Every record of the bucket in two words from now on.
    [[gnu::noinline]] void Widen(Bucket& bucket);

    SPacked Pack(CState* pState, const SStateRegion& region, bool bEncloses);
    SStoreRecord Unpack(const SPacked& packed, int nLine) const;
    // The region alone of a record of the line (what replays hand to consumers).
    SStateRegion RegionOf(const SPacked& packed, int nLine) const;
    // Replay of a line that exists, for kinds pKinds[0..nKinds) (none: every kind).
    bool ReplayLine(int nLine, std::size_t nKinds, const char* pKinds, IStateRegionHandler& consumer);
    static SStoreRecord Unpack(const SPacked& packed, const SKind& kind, int nLine);
    template <class F> static std::vector<char> KindsWhere(const std::vector<SKind>& aKinds, F& fn)
    {
        std::vector<char> aAccepted;
        aAccepted.reserve(aKinds.size());
        for (const SKind& kind : aKinds)
            aAccepted.push_back(fn(static_cast<const ISynRegion*>(kind.m_pRegion)) ? 1 : 0);
        return aAccepted;
    }
    void CheckPos(const Pos& pos, bool bAllowNone) const;
    static void MoveColumns(SPacked& record, int nShift);
    // The first record (in text order) that ends after pt; the end position when none.
    Pos FirstEndingAfter(const QM::Base::CTextPoint& pt);
    void EnsureLine(int nLine);
    // Whether pos is the last record stored (AppendAfter away from its last append).
    [[gnu::noinline]] bool IsLastStored(const Pos& pos) const;
    // AppendAfter's first record on a line.
    [[gnu::noinline]] void StartBucket(int nLine);
    // Whether lexing may begin afresh at the record: nothing stored around it is still open there.
    bool IsCleanStart(const Pos& pos);
    // Whether an enclosing record other than the one at pos runs across its start.
    bool IsEnclosed(const Pos& pos);
    // Deletes the enclosing records that run across the text from..to.
    void DropEnclosing(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to);
    // Deletes records [nFirst, nLast) of a bucket (one of the store's own: see Own), keeping
    // the count of enclosing ones.
    void Drop(Bucket& bucket, int nFirst, int nLast);
    // Deletes every record of the line; a shared block is let go of, another one kept
    // (bRelease: given back).
    void DropLine(int nLine, bool bRelease);
    void Adopt(const SPacked& record);

    // The copies that read shared blocks: how many live, and the arena's memory the store let go
    // of while they read it (a refill while a run goes on).
    struct SReaders
    {
        std::atomic<int> m_nCopies{0};
        CRecordArena::CMemory m_memory;
    };
    bool HasReaders() const { return m_pReaders->m_nCopies.load(std::memory_order_acquire) > 0; }
    // The line's bucket, to change: one whose block copies read moves its records to a block
    // of its own first. Every change to a bucket's records goes through here.
    Bucket& Own(int nLine)
    {
        Bucket& bucket = m_aLines[static_cast<std::size_t>(nLine)];
        if (bucket.IsShared()) [[unlikely]]
            Unshare(bucket);
        return bucket;
    }
    [[gnu::noinline]] void Unshare(Bucket& bucket);
    // A shared block no bucket holds any more: given back now when no copy reads it, else kept
    // for later.
    void LetGo(const Bucket::SSharedBlock& block);
    // Gives back the blocks let go of, when no copy reads them any more.
    void GiveBackLetGo();

    // The records' memory; declared first, so it outlives the buckets.
    CRecordArena m_arena;
    // The kinds the records name by number.
    CKinds m_kinds;
    // One bucket a line, side by side: a parse running down the lines reads
    // them in order. (Their records lie in the arena; a full parse lays them
    // out back to back.)
    std::vector<Bucket> m_aLines;
    // How many stored records are enclosing ones: only then do edits and
    // restarts look beyond the nearest records for one.
    int m_nEnclosing = 0;
    // No enclosing record spans more lines than this, so the search for one
    // running across a line looks back no further. An edit inside one drops
    // it, so the spans of those that stay do not change.
    int m_nEnclosingLines = 0;
    // The record AppendAfter stored last, while nothing else has changed the
    // store: appending after it needs no look at the buckets that follow.
    Pos m_tail = None();
    std::vector<const ISynRegion*>* m_pDroppedKinds = nullptr;
    std::uint64_t m_nChanges = 0;
    // The readers of the blocks shared now, and the shared blocks no bucket holds any more
    // (the arena gets them back once no copy reads them).
    std::shared_ptr<SReaders> m_pReaders = std::make_shared<SReaders>();
    std::vector<Bucket::SSharedBlock> m_aLetGo;
    // The kinds as the last copy took them, shared with the next copy while none has come.
    std::shared_ptr<const std::vector<SKind>> m_pCopiedKinds;
};

class CVectorSenders::CRegionCopy
{
public:
    int GetLineCount() const { return static_cast<int>(m_aLines.size()); }
    // Calls fn with each region of the line, in the store's order.
    template <class F> void ForEachRegion(int nLine, F&& fn) const
    {
        const std::vector<SKind>& aKinds = *m_pKinds;
        const Bucket& bucket = m_aLines[static_cast<std::size_t>(nLine)];
        for (int x = 0, nCount = CountOf(bucket); x < nCount; ++x)
        {
            const SPacked packed = At(bucket, x);
            fn(Unpack(packed, aKinds[packed.m_nKind], nLine).m_region);
        }
    }

    // Whether fn accepts the region kind of each number the records name (fn(nullptr) for
    // records without a region), for ForEachRegionOf.
    template <class F> std::vector<char> KindsWhere(F&& fn) const
    {
        return m_pKinds ? CVectorSenders::KindsWhere(*m_pKinds, fn) : std::vector<char>();
    }
    // Calls fn with each region, in the store's order, whose kind aKinds (from KindsWhere)
    // accepts, line after line from nFirst on as long as fnGoOn() answers true before a line.
    template <class FGoOn, class F>
    void ForEachRegionOf(const std::vector<char>& aKinds, int nFirst, FGoOn&& fnGoOn, F&& fn) const
    {
        for (int nLine = std::max(nFirst, 0); nLine < GetLineCount(); ++nLine)
        {
            if (!fnGoOn())
                return;
            const Bucket& bucket = m_aLines[static_cast<std::size_t>(nLine)];
            for (int x = 0, nCount = CountOf(bucket); x < nCount; ++x)
                if (aKinds[KindAt(bucket, x)])
                {
                    const SPacked packed = At(bucket, x);
                    fn(Unpack(packed, (*m_pKinds)[packed.m_nKind], nLine).m_region);
                }
        }
    }

private:
    friend class CVectorSenders;

    // Counts the copy among its store's readers while it holds shared buckets; a copy moves,
    // and lets its store know when it goes (on whichever thread).
    class CLease
    {
    public:
        CLease() = default;
        explicit CLease(std::shared_ptr<SReaders> pReaders) : m_pReaders(std::move(pReaders))
        {
            m_pReaders->m_nCopies.fetch_add(1, std::memory_order_relaxed);
        }
        CLease(CLease&& other) noexcept : m_pReaders(std::move(other.m_pReaders)) {}
        CLease& operator=(CLease&& other) noexcept
        {
            if (this != &other)
            {
                End();
                m_pReaders = std::move(other.m_pReaders);
            }
            return *this;
        }
        ~CLease() { End(); }

    private:
        // (Every read of the shared records comes before: the store may reuse them after.)
        void End() noexcept
        {
            if (m_pReaders)
                m_pReaders->m_nCopies.fetch_sub(1, std::memory_order_release);
            m_pReaders.reset();
        }
        std::shared_ptr<SReaders> m_pReaders;
    };

    // The store's buckets as they were, their blocks shared (read only).
    std::vector<Bucket> m_aLines;
    std::shared_ptr<const std::vector<SKind>> m_pKinds;
    // Declared last: it ends before the buckets go.
    CLease m_lease;
};

} // namespace QM::SyntaxParser
