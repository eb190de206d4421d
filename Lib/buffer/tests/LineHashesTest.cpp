// The changed-lines margin's hashes kept beside the document lines: the table against a plain
// map through a seeded run of what the document buffer and the margin do to it, and what it costs
// when every line of a large text has an entry.

#include "Lib/buffer/LineHashes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using QM::Editor::CDocLine;
using QM::Editor::CLineHashes;

// Lines made, edited and forgotten in any order (the table grows and shrinks through several
// sizes and moves entries back over the holes forgetting leaves), lines made in batches, saves,
// new texts taken as at open and whole new texts: after each step the table holds exactly the
// model's entries with the model's hashes, and its size stays within its bounds of fullness.
TEST(LineHashes, EntriesFollowAPlainMapThroughGrowthHolesAndShrinking)
{
    std::mt19937 random(20270105);
    const auto Pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % (n + 1)); };
    std::vector<std::unique_ptr<CDocLine>> aLines;
    for (int i = 0; i < 4000; ++i)
        aLines.push_back(std::make_unique<CDocLine>(i % 5 == 0 ? std::wstring() : L"line " + std::to_wstring(i)));
    CLineHashes hashes;
    std::unordered_map<const CDocLine*, CLineHashes::SHashes> model;
    const auto Check = [&](const CDocLine& line)
    {
        const auto it = model.find(&line);
        const CLineHashes::SHashes* pKept = hashes.Kept(line);
        ASSERT_EQ(pKept != nullptr, it != model.end());
        if (pKept)
        {
            ASSERT_EQ(pKept->nAtOpen, it->second.nAtOpen);
            ASSERT_EQ(pKept->nAtSave, it->second.nAtSave);
        }
    };
    std::size_t nMostSlots = 0;
    bool bShrank = false;
    std::size_t nSweep = 0;
    for (int nStep = 0; nStep < 60000; ++nStep)
    {
        SCOPED_TRACE(nStep);
        // Phases of growth, of as many made as forgotten, and of a sweep that forgets every line
        // in turn, so that the table passes through every size both ways.
        const int nPhase = (nStep / 6000) % 3;
        if (nPhase == 2)
        {
            hashes.Forget(aLines[nSweep % aLines.size()].get());
            model.erase(aLines[nSweep++ % aLines.size()].get());
        }
        CDocLine& line = *aLines[Pick(aLines.size() - 1)];
        const std::size_t nOp = Pick(99);
        const std::size_t nChanged = nPhase == 0 ? 45 : nPhase == 1 ? 15 : 1;
        const std::size_t nMade = nPhase == 0 ? 55 : nPhase == 1 ? 18 : 1;
        if (nOp < nChanged)
        {
            const std::uint32_t nNow = line.TextHash();
            model.emplace(&line, CLineHashes::SHashes{nNow, nNow});
            hashes.BeforeChange(line);
            line.Cells().InsertText(0, std::wstring(1, wchar_t(L'a' + Pick(25))));
        }
        else if (nOp < nMade)
        {
            std::vector<CDocLine*> aMade;
            for (std::size_t i = 0, n = 1 + Pick(40); i < n; ++i)
                aMade.push_back(aLines[Pick(aLines.size() - 1)].get());
            hashes.Made(aMade);
            for (CDocLine* pMade : aMade)
                model.insert_or_assign(pMade, CLineHashes::SHashes{CLineHashes::kNoText, CLineHashes::kNoText});
        }
        else if (nOp < (nPhase == 0 ? nMade + 10 : 90))
        {
            hashes.Forget(&line);
            model.erase(&line);
        }
        else if (nOp < 94)
            line.Cells().erase(line.Cells().begin(), line.Cells().begin() + long(Pick(line.Cells().size())));
        else if (nOp < 96 && (nPhase != 0 || Pick(30) == 0))
        {
            hashes.TakeAsSaved();
            for (auto it = model.begin(); it != model.end();)
            {
                it->second.nAtSave = it->first->TextHash();
                it = it->second.nAtSave == it->second.nAtOpen ? model.erase(it) : std::next(it);
            }
        }
        else if (nOp >= 96 && nOp < 98 && (nPhase != 0 || Pick(30) == 0))
        {
            hashes.TakeNewTextsAsOpened();
            std::erase_if(model, [](const auto& entry)
                          { return entry.second.nAtOpen == CLineHashes::kNoText && entry.first->GetLength() > 0; });
        }
        else if (nOp >= 98 && Pick(40) == 0)
        {
            hashes.TakeAllAsOpened();
            model.clear();
        }
        ASSERT_EQ(hashes.size(), model.size());
        ASSERT_NO_FATAL_FAILURE(Check(line));
        for (int i = 0; i < 8; ++i)
            ASSERT_NO_FATAL_FAILURE(Check(*aLines[Pick(aLines.size() - 1)]));
        if (nStep % 997 == 0)
        {
            for (const auto& pLine : aLines)
                ASSERT_NO_FATAL_FAILURE(Check(*pLine));
        }
        // At most three quarters full; past its least size, at least an eighth.
        ASSERT_LE(hashes.size() * 4, hashes.SlotsHeld() * 3);
        if (hashes.SlotsHeld() > 16)
        {
            ASSERT_GE(hashes.size() * 8, hashes.SlotsHeld());
        }
        bShrank = bShrank || (nMostSlots > 4096 && hashes.SlotsHeld() <= 64);
        nMostSlots = std::max(nMostSlots, hashes.SlotsHeld());
    }
    EXPECT_GE(nMostSlots, 4096u);
    EXPECT_TRUE(bShrank);
}

// Every line of a 300,000-line text made by one edit (a whole file pasted over): each has an
// entry, found again, and the table costs at most 32 bytes a line (a node map and its buckets:
// some 40).
TEST(LineHashes, EveryLineOfALargeTextMadeAtOnceCostsAFewWordsALine)
{
    constexpr std::size_t kLines = 300000;
    std::vector<std::unique_ptr<CDocLine>> aOwned;
    std::vector<CDocLine*> aLines;
    for (std::size_t i = 0; i < kLines; ++i)
    {
        aOwned.push_back(std::make_unique<CDocLine>(L"x"));
        aLines.push_back(aOwned.back().get());
    }
    CLineHashes hashes;
    hashes.Made(aLines);
    ASSERT_EQ(hashes.size(), kLines);
    const double dPerLine = double(hashes.SlotsHeld() * 16) / kLines;
    RecordProperty("BytesPerLine", std::to_string(dPerLine));
    EXPECT_LE(dPerLine, 32.0);
    for (std::size_t i = 0; i < kLines; i += 7)
    {
        const CLineHashes::SHashes* pKept = hashes.Kept(*aLines[i]);
        ASSERT_NE(pKept, nullptr) << i;
        EXPECT_EQ(pKept->nAtOpen, CLineHashes::kNoText);
    }
    // Saved, then every line forgotten: the table gives its room back.
    hashes.TakeAsSaved();
    EXPECT_EQ(hashes.size(), kLines);
    for (CDocLine* pLine : aLines)
        hashes.Forget(pLine);
    EXPECT_EQ(hashes.size(), 0u);
    EXPECT_LE(hashes.SlotsHeld(), 32u);
}

} // namespace
