// The region store's memory: blocks of every size, freed and handed out again,
// grown and shrunk in place, never overlap, also across chunks and after a
// reset, and start on a cache line.

#include "Synx/Parser/RecordArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace QM::SyntaxParser;

TEST(RecordArenaTest, LiveBlocksNeverOverlapThroughFreesChunksAndResets)
{
    struct SBlock
    {
        unsigned char* p;
        std::size_t n;
        unsigned char mark;
        bool bResized = false;
    };
    CRecordArena arena;
    std::mt19937 random(34);
    const auto Check = [](const std::vector<SBlock>& blocks)
    {
        for (const SBlock& b : blocks)
            for (std::size_t i = 0; i < b.n; ++i)
                ASSERT_EQ(b.p[i], b.mark) << "a block of " << b.n << " bytes was overwritten";
    };
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        std::vector<SBlock> blocks;
        unsigned char mark = 0;
        for (int i = 0; i < 4000; ++i)
        {
            if (!blocks.empty() && random() % 3 == 0)
            {
                const std::size_t k = random() % blocks.size();
                if (blocks[k].bResized)
                    arena.GiveBack(blocks[k].p, blocks[k].n);
                else
                    arena.Deallocate(blocks[k].p, blocks[k].n);
                blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            // The block given out last grows or shrinks where it lies, by any
            // number of bytes, as a store's bucket does while a parse fills it.
            if (!blocks.empty() && random() % 4 == 0)
            {
                SBlock& b = blocks.back();
                const std::size_t n = 1 + random() % 3000;
                if (arena.ResizeLast(b.p, b.n, n))
                {
                    if (n > b.n)
                        std::memset(b.p + b.n, b.mark, n - b.n);
                    b.n = n;
                    b.bResized = true;
                }
                continue;
            }
            // Mostly small, as a line's records; now and then one larger than a chunk's share.
            const std::size_t n = random() % 50 == 0 ? 70000 + random() % 300000 : 1 + random() % 2000;
            auto* p = static_cast<unsigned char*>(arena.Allocate(n));
            // Aligned for any record.
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
            std::memset(p, ++mark, n);
            blocks.push_back({p, n, mark});
        }
        Check(blocks);
        // Once with the blocks dropped as a store's clearing does.
        if (nRound == 1)
            arena.BeginReset();
        for (const SBlock& b : blocks)
            arena.GiveBack(b.p, b.n);
        arena.Reset();
    }
}

// A store of many megabytes (a large document) goes on in larger chunks whose
// pages are present from the start: their blocks hold what is written too,
// grow in place, and the chunks serve the next parse after a reset.
TEST(RecordArenaTest, LargeStoresGoOnInLargerChunks)
{
    CRecordArena arena;
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        std::vector<std::pair<unsigned char*, std::size_t>> blocks;
        std::size_t nTotal = 0;
        unsigned char mark = 0;
        while (nTotal < (std::size_t(24) << 20))
        {
            const std::size_t n = 200 + (blocks.size() * 37) % 1800;
            auto* p = static_cast<unsigned char*>(arena.Allocate(n));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
            std::size_t nSize = n;
            // The last block grows where it lies, as a line's bucket does.
            if (blocks.size() % 5 == 0 && arena.ResizeLast(p, n, n + 500))
                nSize = n + 500;
            std::memset(p, ++mark, nSize);
            blocks.emplace_back(p, nSize);
            nTotal += nSize;
        }
        mark = 0;
        for (const auto& [p, n] : blocks)
        {
            ++mark;
            for (std::size_t i = 0; i < n; i += 97)
                ASSERT_EQ(p[i], mark) << "a block of " << n << " bytes was overwritten";
            ASSERT_EQ(p[n - 1], mark);
        }
        arena.BeginReset();
        arena.Reset();
    }
}

// The memory an arena hands over (the region store's, while copies on other threads still read
// it) keeps every block as it was, and the arena goes on in memory of its own: what it hands out
// next, freed and handed out again, never lies in a block of the memory handed over.
TEST(RecordArenaTest, MemoryHandedOverKeepsItsBlocksWhileTheArenaGoesOnAfresh)
{
    CRecordArena arena;
    std::mt19937 random(77);
    struct SBlock
    {
        unsigned char* p;
        std::size_t n;
        unsigned char mark;
    };
    const auto Fill = [&](std::vector<SBlock>& blocks, unsigned char& mark, int nCount)
    {
        for (int i = 0; i < nCount; ++i)
        {
            if (!blocks.empty() && random() % 4 == 0)
            {
                const std::size_t k = random() % blocks.size();
                arena.Deallocate(blocks[k].p, blocks[k].n);
                blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            const std::size_t n = random() % 60 == 0 ? 70000 + random() % 200000 : 1 + random() % 1500;
            auto* p = static_cast<unsigned char*>(arena.Allocate(n));
            std::memset(p, ++mark, n);
            blocks.push_back({p, n, mark});
        }
    };
    const auto Intact = [](const std::vector<SBlock>& blocks)
    {
        for (const SBlock& b : blocks)
            for (std::size_t i = 0; i < b.n; ++i)
                if (b.p[i] != b.mark)
                    return false;
        return true;
    };
    std::vector<SBlock> kept;
    unsigned char mark = 0;
    // Enough for the larger chunks that come after the first ones.
    Fill(kept, mark, 30000);
    {
        const CRecordArena::CMemory memory = arena.TakeMemory();
        std::vector<SBlock> later;
        unsigned char laterMark = 0;
        Fill(later, laterMark, 30000);
        EXPECT_TRUE(Intact(kept)) << "a block handed over was written again";
        EXPECT_TRUE(Intact(later));
        // (The blocks handed over never overlap: only the last one starting before a later
        // block's end may reach into it.)
        std::vector<SBlock> byAddress = kept;
        std::sort(byAddress.begin(), byAddress.end(), [](const SBlock& l, const SBlock& r) { return l.p < r.p; });
        for (const SBlock& b : later)
        {
            const auto it = std::lower_bound(byAddress.begin(), byAddress.end(), b.p + b.n,
                                             [](const SBlock& k, const unsigned char* p) { return k.p < p; });
            if (it != byAddress.begin())
            {
                ASSERT_LE(std::prev(it)->p + std::prev(it)->n, b.p) << "a block lies in memory handed over";
            }
        }
        arena.BeginReset();
        arena.Reset();
    }
    // The memory handed over is gone; the arena serves on.
    std::vector<SBlock> blocks;
    Fill(blocks, mark, 2000);
    EXPECT_TRUE(Intact(blocks));
}

namespace
{

using TWordBucket = TArenaBucket<std::uint64_t>;

// A bucket with its items as a plain vector keeps them, and copies that share its block.
struct SModelBucket
{
    TWordBucket bucket;
    std::vector<std::uint64_t> aItems;
    bool bTag = false;
    // The copy reading the shared block, with the items it read when it was made.
    bool bRead = false;
    TWordBucket reader;
    std::vector<std::uint64_t> aRead;
};

} // namespace

// Buckets in one arena through seeded runs of every operation a store makes (appends and inserts,
// erases, reserves, trims, the owner's bit, shares with copies that read the block while the
// bucket goes on in a block of its own, reclaims, releases), against plain vectors: every bucket
// reads its items and bit, a copy reads what it read when it was made, and no two live blocks
// overlap. A bucket is twelve bytes.
TEST(RecordArenaTest, BucketsReadAsPlainVectorsThroughRandomRuns)
{
    static_assert(sizeof(TWordBucket) == 12);
    for (unsigned nSeed : {5u, 6u, 7u})
    {
        SCOPED_TRACE(nSeed);
        std::mt19937 random(nSeed);
        CRecordArena arena;
        std::vector<SModelBucket> aBuckets(40);
        std::vector<TWordBucket::SSharedBlock> aGiveBack;
        std::uint64_t nNext = 1;
        std::string sLog;
        const auto Check = [&]
        {
            struct SSpan
            {
                const std::uint64_t* p;
                std::size_t n;
            };
            std::vector<SSpan> aSpans;
            for (const SModelBucket& m : aBuckets)
            {
                ASSERT_EQ(std::vector<std::uint64_t>(m.bucket.begin(), m.bucket.end()), m.aItems) << sLog;
                ASSERT_EQ(m.bucket.Tag(), m.bTag) << sLog;
                if (m.bRead)
                {
                    ASSERT_EQ(std::vector<std::uint64_t>(m.reader.begin(), m.reader.end()), m.aRead) << sLog;
                    aSpans.push_back({m.reader.begin(), m.aRead.size()});
                }
                if (!m.aItems.empty() && !(m.bRead && m.reader.begin() == m.bucket.begin()))
                    aSpans.push_back({m.bucket.begin(), m.aItems.size()});
            }
            std::sort(aSpans.begin(), aSpans.end(), [](const SSpan& a, const SSpan& b) { return a.p < b.p; });
            for (std::size_t i = 1; i < aSpans.size(); ++i)
                ASSERT_LE(aSpans[i - 1].p + aSpans[i - 1].n, aSpans[i].p) << "blocks overlap; " << sLog;
        };
        for (int nStep = 0; nStep < 6000; ++nStep)
        {
            SModelBucket& m = aBuckets[random() % aBuckets.size()];
            // A bucket whose block a copy reads is changed only through a block of its own.
            const auto Own = [&]
            {
                if (m.bucket.IsShared())
                    aGiveBack.push_back(m.bucket.Unshare(arena));
            };
            const unsigned nOp = random() % 12;
            sLog = "step " + std::to_string(nStep) + " op " + std::to_string(nOp);
            switch (nOp)
            {
            case 0:
            case 1:
            case 2:
                Own();
                for (int n = 1 + static_cast<int>(random() % (random() % 8 == 0 ? 300 : 4)); n > 0; --n)
                {
                    m.bucket.PushBack(arena, nNext);
                    m.aItems.push_back(nNext++);
                }
                break;
            case 3:
            {
                Own();
                const int nAt = static_cast<int>(random() % (m.aItems.size() + 1));
                m.bucket.Insert(arena, nAt, nNext);
                m.aItems.insert(m.aItems.begin() + nAt, nNext++);
                break;
            }
            case 4:
                if (!m.aItems.empty())
                {
                    Own();
                    const int nFirst = static_cast<int>(random() % m.aItems.size());
                    const int nLast = nFirst + static_cast<int>(random() % (m.aItems.size() - nFirst + 1));
                    m.bucket.Erase(nFirst, nLast);
                    m.aItems.erase(m.aItems.begin() + nFirst, m.aItems.begin() + nLast);
                }
                break;
            case 5:
                Own();
                m.bucket.Reserve(arena, static_cast<int>(m.aItems.size() + random() % 40));
                break;
            case 6:
                m.bucket.Trim(arena);
                break;
            case 7:
                m.bTag = !m.bTag;
                m.bucket.SetTag(m.bTag);
                break;
            case 8:
                // A copy begins to read the block (one at a time, as a run's copy).
                if (!m.bRead && !m.aItems.empty())
                {
                    m.bucket.Share();
                    m.reader = m.bucket;
                    m.aRead = m.aItems;
                    m.bRead = true;
                }
                break;
            case 9:
                // The copy ends: a block still shared is the bucket's own again.
                if (m.bRead)
                {
                    m.bRead = false;
                    m.reader = TWordBucket();
                    m.bucket.Reclaim();
                }
                break;
            case 10:
                if (m.bucket.IsShared())
                {
                    aGiveBack.push_back(m.bucket.LetGo());
                    m.aItems.clear();
                    m.bTag = false;
                }
                else if (!m.bRead)
                {
                    m.bucket.Release(arena);
                    m.aItems.clear();
                    m.bTag = false;
                }
                break;
            default:
                // The blocks no copy reads any more go back.
                if (std::none_of(aBuckets.begin(), aBuckets.end(), [](const SModelBucket& b) { return b.bRead; }))
                {
                    for (const TWordBucket::SSharedBlock& block : aGiveBack)
                        TWordBucket::GiveBackShared(arena, block);
                    aGiveBack.clear();
                }
                break;
            }
            Check();
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// A bucket keeps its room exactly: trimmed to its items, then emptied in part, it takes as many
// items again in the same block, whatever their count - also past what the room's exact count
// holds (32,767 items), where it keeps the power of two it grew to.
TEST(RecordArenaTest, ABucketTakesAsManyItemsAgainInTheBlockItWasTrimmedTo)
{
    for (const int nItems : {1, 2, 3, 7, 8, 9, 1000, 8191, 8192, 32767, 32768, 32769, 300000})
    {
        SCOPED_TRACE(nItems);
        CRecordArena arena;
        TWordBucket bucket;
        for (int i = 0; i < nItems; ++i)
            bucket.PushBack(arena, static_cast<std::uint64_t>(i));
        bucket.SetTag(true);
        bucket.Trim(arena);
        // The next block is carved right after the trimmed one (on 16 bytes), where both lie in the
        // chunk being filled (a block past a quarter of one is an allocation of its own).
        TWordBucket next;
        next.PushBack(arena, 99);
        const std::uint64_t* const pBlock = bucket.begin();
        if (nItems <= 1000)
        {
            EXPECT_EQ(static_cast<const void*>(next.begin()), static_cast<const void*>(pBlock + (nItems + 1) / 2 * 2))
                << "trimmed to its items";
        }
        const int nGone = (nItems + 1) / 2;
        bucket.Erase(nItems - nGone, nItems);
        for (int i = nItems - nGone; i < nItems; ++i)
            bucket.Insert(arena, i, static_cast<std::uint64_t>(i));
        EXPECT_EQ(bucket.begin(), pBlock) << "the block stays";
        ASSERT_EQ(bucket.size(), nItems);
        for (int i = 0; i < nItems; ++i)
            ASSERT_EQ(bucket[i], static_cast<std::uint64_t>(i));
        EXPECT_TRUE(bucket.Tag());
        EXPECT_EQ(next[0], 99u);
        // One more moves it, and its items with it.
        bucket.PushBack(arena, static_cast<std::uint64_t>(nItems));
        ASSERT_EQ(bucket.size(), nItems + 1);
        EXPECT_EQ(bucket[nItems], static_cast<std::uint64_t>(nItems));
        EXPECT_EQ(bucket[0], 0u);
        EXPECT_TRUE(bucket.Tag());
        bucket.Release(arena);
        EXPECT_FALSE(bucket.Tag());
        EXPECT_TRUE(bucket.empty());
    }
}
