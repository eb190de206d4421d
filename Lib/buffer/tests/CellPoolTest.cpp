// A line's cells come from blocks of their own size rounded to 8 bytes rather than from malloc,
// whose header and rounding cost each line of text some 15 bytes: a 10 MB file's 265,000 lines
// with text take 4 MB less.

#include "Lib/buffer/CellPool.h"
#include "Lib/buffer/DocText.h"
#include "Lib/buffer/tests/HeapInUse.h"
#include "Win/Reaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using QM::Base::CCellPool;
using QM::Editor::CDocLine;
using QM::Editor::CDocTextBuffer;
using QM::Editor::SDocCharData;
using QM::Base::Test::HeapInUse;

// Line lengths as a PHP project's files have them: an eighth empty, most under 80 characters, a
// few long ones up to 400.
int LineLength(std::mt19937& random)
{
    const unsigned n = random() % 100;
    if (n < 12)
        return 0;
    if (n < 85)
        return 1 + static_cast<int>(random() % 60);
    if (n < 97)
        return 60 + static_cast<int>(random() % 60);
    return 120 + static_cast<int>(random() % 280);
}

// What the cells of a line of nLength characters cost from the pool: their bytes rounded to 8,
// malloc's block for those past what the pool keeps.
std::size_t PooledCost(int nLength)
{
    const std::size_t nBytes = static_cast<std::size_t>(nLength) * sizeof(SDocCharData);
    if (nBytes == 0)
        return 0;
    if (nBytes <= CCellPool::kLargest)
        return (nBytes + 7) / 8 * 8;
    return std::max<std::size_t>(32, (nBytes + 8 + 15) / 16 * 16);
}

// A buffer of 300,000 lines of real lengths holds their cells at their size rounded to 8 bytes
// beside the line records and the vector that names them, and nothing more a line; once the
// buffer is gone (its lines freed by the reaper) the heap is back within a group of pages.
TEST(CellPool, AFileOfManyLinesCostsItsCellsTheirSizeAndGivesThemBack)
{
    constexpr int kLines = 300000;
    std::mt19937 random(4096);
    std::wstring sText;
    std::size_t nCells = 0;
    std::size_t nPooled = 0;
    for (int y = 0; y < kLines; ++y)
    {
        const int nLength = LineLength(random);
        for (int x = 0; x < nLength; ++x)
            sText += static_cast<wchar_t>(x % 9 == 4 ? L' ' : L'a' + (x + y) % 26);
        if (y + 1 < kLines)
            sText += L'\n';
        nCells += static_cast<std::size_t>(nLength) * sizeof(SDocCharData);
        nPooled += PooledCost(nLength);
    }
    {
        // The reaper's thread and its queue, made at its first work.
        CDocTextBuffer warm(std::wstring(20000, L'\n'));
    }
    Win::WaitForReaped();
    const std::size_t nGroupsBefore = CCellPool::Get().GroupsHeld();
    const std::size_t nBefore = HeapInUse();
    std::size_t nHeld = 0;
    {
        CDocTextBuffer buffer(sText);
        ASSERT_EQ(buffer.GetLinesCount(), kLines);
        nHeld = HeapInUse() - nBefore;
        if (HeapInUse() < nBefore + nCells)
            GTEST_SKIP() << "malloc's statistics do not see this build's heap (a sanitizer's own allocator)";
        const std::size_t nNamed = buffer.m_Text.capacity() * sizeof(CDocLine*);
        const std::size_t nLineRecords = kLines * sizeof(CDocLine) * 101 / 100;
        const std::size_t nBeyond = nHeld - nNamed - nLineRecords;
        std::printf("cells %.1f MB, held for them %.1f MB: %.2f bytes a line beyond the cells\n", nCells / 1e6,
                    nBeyond / 1e6, (double(nBeyond) - double(nCells)) / kLines);
        // The pages' heads and each size's last page: a few per cent of what the pool holds.
        EXPECT_LE(nBeyond, nPooled + nPooled / 50) << "malloc would hold some 15 bytes a line more";
        EXPECT_LE(nBeyond, nCells + kLines * 8u);
    }
    Win::WaitForReaped();
    // The cells' last group, the line records' pool's last chunk, and what malloc's caches of
    // freed blocks keep for the reaper's thread and this one (up to seven blocks of each size to
    // 1 KiB each: the long lines' cells), which malloc counts as in use.
    constexpr std::size_t kLineChunk = QM::Base::CBlockPool<sizeof(CDocLine), alignof(CDocLine)>::kChunk;
    EXPECT_LE(HeapInUse(), nBefore + CCellPool::kGroup + kLineChunk + 320 * 1024)
        << "held " << nHeld << ", groups " << CCellPool::Get().GroupsHeld();
    EXPECT_LE(CCellPool::Get().GroupsHeld(), std::max<std::size_t>(1, nGroupsBefore));
}

// Through a seeded run of lines made, typed into (their cells grown block size by block size),
// cut, copied, swapped and deleted in any order, some deleted on other threads as the reaper
// deletes a large file's lines, every live line keeps its model's text and its cells stand apart
// from every other line's; once every line is gone the pool holds no more groups than before.
TEST(CellPool, CellsGrownCutCopiedAndFreedOnAnyThreadKeepTheirText)
{
    Win::WaitForReaped();
    const std::size_t nGroupsBefore = CCellPool::Get().GroupsHeld();
    std::mt19937 random(20270103);
    struct SLive
    {
        CDocLine* pLine;
        std::wstring sText;
    };
    std::map<int, SLive> live;
    int nNext = 0;
    const auto Text = [&](int nLength)
    {
        std::wstring s;
        for (int i = 0; i < nLength; ++i)
            s += static_cast<wchar_t>(L'a' + random() % 26);
        return s;
    };
    const auto Check = [&](int nStep)
    {
        std::vector<std::pair<const char*, const char*>> aBlocks;
        for (const auto& [nId, item] : live)
        {
            ASSERT_EQ(item.pLine->GetText(), item.sText) << "step " << nStep << ", line " << nId;
            const auto& cells = item.pLine->Cells();
            if (cells.capacity() > 0)
            {
                const char* p = static_cast<const char*>(cells.BlockData());
                aBlocks.emplace_back(p, p + cells.BlockBytes());
            }
        }
        std::sort(aBlocks.begin(), aBlocks.end());
        for (std::size_t i = 1; i < aBlocks.size(); ++i)
            ASSERT_LE(aBlocks[i - 1].second, aBlocks[i].first) << "step " << nStep << ": two lines' cells overlap";
    };
    const auto Any = [&]() -> std::pair<const int, SLive>&
    {
        auto it = live.lower_bound(static_cast<int>(random() % static_cast<unsigned>(nNext)));
        return it == live.end() ? *live.begin() : *it;
    };
    for (int nStep = 0; nStep < 30000; ++nStep)
    {
        // Growing to some 3,000 lines (many pages of every size), then shrinking to none.
        const unsigned nKind = random() % 10;
        const bool bMake = nStep < 15000 ? nKind < 4 : nKind < 1;
        if (bMake || live.empty())
        {
            std::wstring s = Text(LineLength(random));
            live.emplace(nNext++, SLive{new CDocLine(s), s});
            continue;
        }
        auto& [nId, item] = Any();
        auto& cells = item.pLine->Cells();
        const unsigned nWhat = random() % 8;
        if (nWhat == 0)
        {
            // Typing: one character at a time, the block growing as the vector doubles it.
            const std::wstring s = Text(1 + static_cast<int>(random() % 40));
            std::size_t nAt = random() % (item.sText.size() + 1);
            for (const wchar_t ch : s)
            {
                cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(nAt),
                             QM::Base::STextCellTraits<SDocCharData>::FromChar(ch));
                item.sText.insert(nAt++, 1, ch);
            }
        }
        else if (nWhat == 1 && !item.sText.empty())
        {
            const std::size_t nFrom = random() % item.sText.size();
            const std::size_t nCount = 1 + random() % (item.sText.size() - nFrom);
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(nFrom),
                        cells.begin() + static_cast<std::ptrdiff_t>(nFrom + nCount));
            item.sText.erase(nFrom, nCount);
            if (random() % 2 == 0)
                cells.shrink_to_fit();
        }
        else if (nWhat == 2)
        {
            // A copy of the line, made by the line's own copy.
            live.emplace(nNext++, SLive{new CDocLine(*item.pLine), item.sText});
        }
        else if (nWhat == 3)
        {
            auto& [nOther, other] = Any();
            cells.swap(other.pLine->Cells());
            std::swap(item.sText, other.sText);
        }
        else if (nWhat == 4 && random() % 16 == 0)
        {
            // A batch freed on another thread.
            std::vector<CDocLine*> aBatch;
            auto it = live.find(nId);
            while (it != live.end() && aBatch.size() < 60)
            {
                aBatch.push_back(it->second.pLine);
                it = live.erase(it);
            }
            std::thread([&] {
                for (CDocLine* p : aBatch)
                    delete p;
            }).join();
        }
        else
        {
            delete item.pLine;
            live.erase(nId);
        }
        if (nStep % 1000 == 0)
        {
            ASSERT_NO_FATAL_FAILURE(Check(nStep));
        }
    }
    ASSERT_NO_FATAL_FAILURE(Check(30000));
    for (auto& [nId, item] : live)
        delete item.pLine;
    EXPECT_LE(CCellPool::Get().GroupsHeld(), std::max<std::size_t>(1, nGroupsBefore));
}

// Every block size the pool keeps, at the edge of a page and of what it keeps: blocks of a size
// lie apart, within their pages, and are given back; sizes past the largest come from malloc.
TEST(CellPool, EverySizeKeepsItsBlocksApartUpToTheLargest)
{
    // Four bytes a cell whatever they hold, so that every size below is asked of the pool.
    using TCells = QM::Base::CCellVector<SDocCharData>;
    const std::size_t nGroupsBefore = CCellPool::Get().GroupsHeld();
    for (const std::size_t nCells : {1u, 2u, 3u, 15u, 16u, 17u, 63u, 64u, 65u, 200u})
    {
        SCOPED_TRACE(nCells);
        const std::size_t nBytes = nCells * sizeof(SDocCharData);
        // More blocks than one page holds.
        const std::size_t nMany = CCellPool::kPage / std::max<std::size_t>(8, nBytes) * 3 + 5;
        std::vector<TCells> aLines(nMany);
        for (std::size_t i = 0; i < nMany; ++i)
        {
            aLines[i].assign(nCells, QM::Base::STextCellTraits<SDocCharData>::FromChar(static_cast<wchar_t>(L'A' + i % 50)));
            ASSERT_EQ(aLines[i].capacity(), nCells);
        }
        std::vector<const char*> aStarts;
        for (std::size_t i = 0; i < nMany; ++i)
        {
            for (const SDocCharData& cell : aLines[i])
                ASSERT_EQ(static_cast<wchar_t>(cell.ch), static_cast<wchar_t>(L'A' + i % 50));
            const char* p = reinterpret_cast<const char*>(aLines[i].data());
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
            if (nBytes <= CCellPool::kLargest)
            {
                // Within its page, past the page's head.
                const std::uintptr_t nInPage = reinterpret_cast<std::uintptr_t>(p) % CCellPool::kPage;
                ASSERT_GE(nInPage, 8u);
                ASSERT_LE(nInPage + nBytes, CCellPool::kPage);
            }
            aStarts.push_back(p);
        }
        std::sort(aStarts.begin(), aStarts.end());
        for (std::size_t i = 1; i < aStarts.size(); ++i)
            ASSERT_GE(static_cast<std::size_t>(aStarts[i] - aStarts[i - 1]), nBytes);
    }
    EXPECT_LE(CCellPool::Get().GroupsHeld(), std::max<std::size_t>(1, nGroupsBefore));
}

} // namespace
