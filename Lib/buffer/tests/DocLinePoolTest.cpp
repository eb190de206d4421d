// Document lines come from a pool of blocks of their own size rather than from malloc, which
// serves a 40-byte line from a 48-byte block: a 300,000-line file's lines take 2.4 MB less.

#include "Lib/buffer/BlockPool.h"
#include "Lib/buffer/DocText.h"
#include "Lib/buffer/tests/HeapInUse.h"
#include "Win/Reaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using QM::Editor::CDocLine;
using QM::Editor::CDocTextBuffer;
using QM::Base::Test::HeapInUse;

// A buffer of 300,000 empty lines holds its line records and the vector that names them, and
// nothing more per line than a record's own size; once the buffer is gone (its lines freed by the
// reaper) the heap is back within a chunk of where it was.
TEST(DocLinePool, AFileOfManyLinesCostsEachLineItsOwnSizeAndGivesItBack)
{
    constexpr std::size_t kLines = 300000;
    const std::wstring sText(kLines - 1, L'\n');
    {
        // The reaper's thread and its queue, made at its first work.
        CDocTextBuffer warm(std::wstring(20000, L'\n'));
    }
    Win::WaitForReaped();
    const std::size_t nBefore = HeapInUse();
    std::size_t nHeld = 0;
    {
        CDocTextBuffer buffer(sText);
        ASSERT_EQ(static_cast<std::size_t>(buffer.GetLinesCount()), kLines);
        nHeld = HeapInUse() - nBefore;
        const std::size_t nNamed = buffer.m_Text.capacity() * sizeof(CDocLine*);
        // The chunks' heads and the last chunk's unused blocks: a few hundred bytes a chunk.
        EXPECT_LE(nHeld, nNamed + kLines * sizeof(CDocLine) + kLines * sizeof(CDocLine) / 100)
            << "bytes a line beyond the vector: " << double(nHeld - nNamed) / kLines;
    }
    Win::WaitForReaped();
    constexpr std::size_t kChunk = QM::Base::CBlockPool<sizeof(CDocLine), alignof(CDocLine)>::kChunk;
    EXPECT_LE(HeapInUse(), nBefore + kChunk + 16384) << "held " << nHeld;
}

// Through a seeded run of lines made, edited and deleted in any order, some deleted on other
// threads as the reaper deletes a large file's lines, every live line keeps its text and stands
// apart from every other; blocks of another size share none with them.
TEST(DocLinePool, LinesMadeAndDeletedOnAnyThreadKeepTheirText)
{
    std::mt19937 random(20270103);
    std::map<int, CDocLine*> live;
    struct SOther
    {
        char a[24];
    };
    std::vector<SOther*> aOthers;
    int nNext = 0;
    const auto TextOf = [](int nId) { return std::to_wstring(nId) + L" line"; };
    // The byte beside the cells, which a block handed out twice or written over would lose.
    const auto BreakOf = [](int nId) { return static_cast<QM::Base::ELineBreak>(nId % QM::Base::kLineBreakKinds); };
    const auto Check = [&](int nStep)
    {
        std::vector<const char*> aStarts;
        for (const auto& [nId, pLine] : live)
        {
            ASSERT_EQ(pLine->GetText(), TextOf(nId)) << "step " << nStep;
            ASSERT_EQ(pLine->m_eLineBreak, BreakOf(nId)) << "step " << nStep;
            aStarts.push_back(reinterpret_cast<const char*>(pLine));
        }
        std::sort(aStarts.begin(), aStarts.end());
        for (std::size_t i = 1; i < aStarts.size(); ++i)
            ASSERT_GE(aStarts[i] - aStarts[i - 1], std::ptrdiff_t(sizeof(CDocLine))) << "step " << nStep;
        for (SOther* p : aOthers)
            for (const auto& [nId, pLine] : live)
                ASSERT_TRUE(reinterpret_cast<char*>(p) + sizeof(SOther) <= reinterpret_cast<char*>(pLine) ||
                            reinterpret_cast<char*>(pLine) + sizeof(CDocLine) <= reinterpret_cast<char*>(p))
                    << "step " << nStep;
    };
    for (int nStep = 0; nStep < 40000; ++nStep)
    {
        // Growing to some 8,000 lines (several chunks), then shrinking to none.
        const bool bMake = nStep < 20000 ? random() % 10 < 8 : random() % 10 < 2;
        if (bMake || live.empty())
        {
            live.emplace(nNext, new CDocLine(TextOf(nNext), BreakOf(nNext)));
            ++nNext;
            if (random() % 50 == 0)
                aOthers.push_back(static_cast<SOther*>(QM::Base::TakePooled<SOther>(sizeof(SOther))));
        }
        else
        {
            auto it = live.lower_bound(int(random() % unsigned(nNext)));
            if (it == live.end())
                it = live.begin();
            if (random() % 64 == 0)
            {
                std::vector<CDocLine*> aBatch;
                while (it != live.end() && aBatch.size() < 50)
                {
                    aBatch.push_back(it->second);
                    it = live.erase(it);
                }
                std::thread([&] {
                    for (CDocLine* p : aBatch)
                        delete p;
                }).join();
            }
            else
            {
                delete it->second;
                live.erase(it);
            }
        }
        if (nStep % 1000 == 0)
        {
            ASSERT_NO_FATAL_FAILURE(Check(nStep));
        }
    }
    ASSERT_NO_FATAL_FAILURE(Check(40000));
    for (auto& [nId, pLine] : live)
        delete pLine;
    for (SOther* p : aOthers)
        QM::Base::GivePooled<SOther>(p, sizeof(SOther));
}

} // namespace
