// The region store's memory: blocks of every size, freed and handed out again,
// grown and shrunk in place, never overlap, also across chunks and after a
// reset, and start on a cache line.

#include "Synx/Parser/RecordArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <unistd.h>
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

std::size_t PresentPagesBetween(const unsigned char* pBegin, const unsigned char* pEnd)
{
    const std::uintptr_t nPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t nFirst = (reinterpret_cast<std::uintptr_t>(pBegin) + nPage - 1) & ~(nPage - 1);
    const std::uintptr_t nLast = reinterpret_cast<std::uintptr_t>(pEnd) & ~(nPage - 1);
    if (nFirst >= nLast)
        return 0;
    std::vector<unsigned char> aPresent((nLast - nFirst) / nPage);
    if (::mincore(reinterpret_cast<void*>(nFirst), nLast - nFirst, aPresent.data()) != 0)
        return 0;
    return static_cast<std::size_t>(std::count_if(aPresent.begin(), aPresent.end(), [](unsigned char c) { return c & 1; }));
}

} // namespace

// After a pass that filled the arena from its start, what it did not use goes: the chunks kept from
// a larger pass and the pages of the last chunk past its last block (a large file's last chunk is
// made present whole when mapped). Every block keeps its bytes, and the arena goes on from where
// it was: the blocks carved and grown next lie where a fresh arena puts them, and hold what is
// written to them.
TEST(RecordArenaTest, ThePassesUnusedRoomGoesAndTheArenaGoesOnWhereItWas)
{
    // 64-byte blocks; the chunks are 16 KiB doubling to 256 KiB, sixteen of them (3,312 KiB),
    // then mapped ones of 4 MiB.
    constexpr std::size_t kBlock = 64;
    constexpr std::size_t kRegular = (16 + 32 + 64 + 128 + 12 * 256) << 10;
    constexpr std::size_t kMapped = std::size_t(4) << 20;
    const std::size_t aBytes[] = {kBlock,
                                  (16 << 10) - kBlock,
                                  16 << 10,
                                  (16 << 10) + kBlock,
                                  (48 << 10) + 5 * kBlock,
                                  kRegular - kBlock,
                                  kRegular,
                                  kRegular + kBlock,
                                  kRegular + (kMapped / 2) + 100 * kBlock,
                                  kRegular + kMapped - kBlock,
                                  kRegular + kMapped + 3 * kBlock};
    std::mt19937 random(91);
    for (const std::size_t nBytes : aBytes)
    {
        SCOPED_TRACE(nBytes);
        const std::size_t nBlocks = nBytes / kBlock;
        struct SBlock
        {
            unsigned char* p;
            std::size_t n;
            unsigned char mark;
        };
        // The model: a fresh arena given the same blocks holds the chunks the pass needs; where
        // its held bytes grow, a chunk of that many bytes starts with the block.
        CRecordArena fresh;
        std::size_t nLastChunkAt = 0;
        std::size_t nLastChunk = 0;
        for (std::size_t i = 0; i < nBlocks; ++i)
        {
            const std::size_t nHeld = fresh.GetHeldBytes();
            fresh.Allocate(kBlock);
            if (fresh.GetHeldBytes() != nHeld)
            {
                nLastChunkAt = i;
                nLastChunk = fresh.GetHeldBytes() - nHeld;
            }
        }

        CRecordArena arena;
        // A larger pass first: its chunks are kept by the reset.
        for (std::size_t i = 0; i < (kRegular + 2 * kMapped) / kBlock; ++i)
            std::memset(arena.Allocate(kBlock), 0xee, kBlock);
        arena.BeginReset();
        arena.Reset();
        std::vector<SBlock> blocks;
        for (std::size_t i = 0; i < nBlocks; ++i)
        {
            auto* p = static_cast<unsigned char*>(arena.Allocate(kBlock));
            const auto mark = static_cast<unsigned char>(1 + random() % 250);
            std::memset(p, mark, kBlock);
            blocks.push_back({p, kBlock, mark});
        }
        unsigned char* const pChunk = blocks[nLastChunkAt].p;
        unsigned char* const pChunkEnd = pChunk + nLastChunk;
        unsigned char* const pEnd = blocks.back().p + kBlock;
        ASSERT_LE(pEnd, pChunkEnd);
        const std::size_t nPresentBefore = PresentPagesBetween(pEnd, pChunkEnd);

        arena.LetGoOfUnused();
        EXPECT_EQ(arena.GetHeldBytes(), fresh.GetHeldBytes()) << "chunks of the larger pass are held";
        EXPECT_EQ(PresentPagesBetween(pEnd, pChunkEnd), 0u)
            << "pages past the last block stay (of " << nPresentBefore << ")";
        // (A mapped chunk is present whole before.)
        if (nLastChunk == kMapped && pChunkEnd - pEnd > 8192)
        {
            EXPECT_GT(nPresentBefore, 0u);
        }
        for (const SBlock& b : blocks)
            ASSERT_TRUE(std::all_of(b.p, b.p + b.n, [&](unsigned char c) { return c == b.mark; }));

        // The arena goes on: the last block grows where it lies into the pages given back, and
        // more blocks come after it, across the next chunk.
        SBlock& last = blocks.back();
        if (pEnd + kBlock <= pChunkEnd)
        {
            ASSERT_TRUE(arena.ResizeLast(last.p, last.n, 2 * kBlock)) << "the last block grows in place";
            std::memset(last.p + kBlock, last.mark, kBlock);
            last.n = 2 * kBlock;
        }
        for (std::size_t i = 0; i < (300 << 10) / kBlock; ++i)
        {
            const std::size_t n = kBlock << (random() % 4);
            auto* p = static_cast<unsigned char*>(arena.Allocate(n));
            const auto mark = static_cast<unsigned char>(1 + random() % 250);
            std::memset(p, mark, n);
            blocks.push_back({p, n, mark});
        }
        std::vector<SBlock> byAddress = blocks;
        std::sort(byAddress.begin(), byAddress.end(), [](const SBlock& l, const SBlock& r) { return l.p < r.p; });
        for (std::size_t i = 1; i < byAddress.size(); ++i)
            ASSERT_LE(byAddress[i - 1].p + byAddress[i - 1].n, byAddress[i].p) << "blocks overlap";
        for (const SBlock& b : blocks)
            ASSERT_TRUE(std::all_of(b.p, b.p + b.n, [&](unsigned char c) { return c == b.mark; }))
                << "a block of " << b.n << " bytes lost what was written to it";
    }
}
