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
