// View lines that keep no zones of their own: a plain line's zones follow from its document start
// and its length, are made when read, and are given up again once the line has left the list of
// built lines unchanged. Checked against zones written out as the line builder wrote them before,
// and through a seeded run of reads, writes, moves and cell builds against a model that keeps
// every line's zones in a vector.

#include "Lib/viewcells/ViewCells.h"
#include "Lib/viewcells/tests/ViewLayout.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <map>
#include <memory>
#include <thread>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace QM::Editor;
using QM::Base::CTextPoint;
using QM::Editor::Test::CFakeCharSize;

using TZones = std::vector<SDocZone>;

TZones ZonesOf(const CViewLine& line)
{
    return TZones(line.Zones().begin(), line.Zones().end());
}

bool SameZones(const TZones& a, const TZones& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].nViewX != b[i].nViewX || a[i].docStart != b[i].docStart || a[i].docEnd != b[i].docEnd ||
            a[i].nKind != b[i].nKind)
            return false;
    return true;
}

std::wstring TextOf(const CViewLine& line)
{
    std::wstring s;
    for (const SViewCharData& cell : line.Cells())
        s += cell.ch;
    return s;
}

std::string Describe(const TZones& zones)
{
    std::string s;
    for (const SDocZone& z : zones)
        s += "{" + std::to_string(z.nViewX) + " (" + std::to_string(z.docStart.x) + "," + std::to_string(z.docStart.y) +
             ")-(" + std::to_string(z.docEnd.x) + "," + std::to_string(z.docEnd.y) + ") k" + std::to_string(z.nKind) +
             "} ";
    return s;
}

// The zones a piece of a plain line had when the builder wrote them out: a linear zone over its
// nLength characters from column nFrom, when it has any, then the line-end zone.
TZones WrittenOut(int nFrom, int nLength, int nLine)
{
    TZones zones;
    if (nLength > 0)
        zones.push_back(SDocZone{0, CTextPoint(nFrom, nLine), CTextPoint(nFrom + nLength, nLine), kZoneLinear});
    zones.push_back(
        SDocZone{nLength, CTextPoint(nFrom + nLength, nLine), CTextPoint(nFrom + nLength + 1, nLine), kZoneLineEnd});
    return zones;
}

// Lines of a document laid out by FillPlainLine, owned here.
struct SPlainView
{
    SPlainView(const std::wstring& sText, int nWrapWidth) : doc(sText)
    {
        for (int y = 0; y < doc.GetLinesCount(); ++y)
        {
            std::vector<CViewLine*> aLines;
            CTextIterator it(doc.m_Text, y, true);
            FillPlainLine(it, &sizes, nWrapWidth, aLines);
            for (CViewLine* pLine : aLines)
                lines.emplace_back(pLine);
        }
    }
    CFakeCharSize sizes;
    CDocTextBuffer doc;
    std::vector<std::unique_ptr<CViewLine>> lines;
};

// Builds the cells of enough lines of another view that every line this library's list held
// leaves it.
void CycleTheBuiltList()
{
    std::wstring sText;
    for (int i = 0; i < 1100; ++i)
        sText += L"abc\n";
    SPlainView other(sText, 0);
    for (auto& pLine : other.lines)
        if (pLine->IsLaidOutOnDemand())
            pLine->Cells();
}

// A caret placed on a long wrapped line asks the view lines of it in turn for the zone covering
// the position: the view position is where the pieces put it, and the lines passed over on the way
// keep no zones (making and keeping them on each of a few hundred view lines cost a pair highlight
// milliseconds at every caret move).
TEST(PlainZones, ADocumentPositionFoundOnAWrappedLineLeavesItsLinesWithoutZones)
{
    SPlainView plain(L"first\n" + std::wstring(40, L'x'), 40);
    CViewTextBuffer view;
    for (auto& pLine : plain.lines)
        view.m_Text.push_back(pLine.release());
    // "first" wraps into two lines, the 40 characters into ten of four.
    ASSERT_EQ(view.m_Text.size(), 12u);
    CycleTheBuiltList();
    std::vector<bool> aLanded(view.m_Text.size());
    for (const auto& [docX, viewPos] : std::vector<std::pair<int, CTextPoint>>{
             {0, {0, 2}}, {3, {3, 2}}, {4, {0, 3}}, {21, {1, 7}}, {39, {3, 11}}, {40, {4, 11}}})
    {
        CTextIterator doc(plain.doc.m_Text, 1, true);
        doc.SetPos(docX, 1);
        CViewTextIterator it = view.Begin();
        it.SetDocPos(doc);
        EXPECT_EQ(it.GetPos(), viewPos) << "column " << docX;
        EXPECT_EQ(it.GetDocPos().GetPos(), CTextPoint(docX, 1)) << "column " << docX;
        aLanded[std::size_t(it.GetPos().y)] = true;
    }
    for (std::size_t i = 0; i < view.m_Text.size(); ++i)
    {
        if (!aLanded[i])
        {
            EXPECT_TRUE(view.m_Text[i]->HasPlainZonesOnly()) << "view line " << i;
        }
    }
}

TEST(PlainZones, LaidOutLinesKeepNoZonesAndReadAsTheBuilderWroteThem)
{
    struct SCase
    {
        const char* pszName;
        std::wstring sLine;
        int nWrapWidth;
        // Where each view line of the document line starts and how long it is.
        std::vector<std::pair<int, int>> aPieces;
    };
    // 8 pixels a character: a wrap width of 40 puts a new line before a character at x + 16 > 40,
    // so every four characters.
    const std::vector<SCase> aCases = {
        {"empty line", L"", 0, {{0, 0}}},
        {"one piece", L"$a = 1;", 0, {{0, 7}}},
        {"wrapped in three", L"abcdefghij", 40, {{0, 4}, {4, 4}, {8, 2}}},
        {"wrapped at its end", L"abcdefgh", 40, {{0, 4}, {4, 4}}},
        {"one character", L"x", 40, {{0, 1}}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // A line before, so that the document line is not 0.
        SPlainView view(L"first\n" + c.sLine, c.nWrapWidth);
        // "first" wraps into two lines at 40.
        const std::size_t nFirst = c.nWrapWidth ? 2 : 1;
        ASSERT_EQ(view.lines.size(), nFirst + c.aPieces.size());
        for (std::size_t i = 0; i < c.aPieces.size(); ++i)
        {
            CViewLine& line = *view.lines[nFirst + i];
            EXPECT_TRUE(line.HasPlainZonesOnly()) << "piece " << i;
            EXPECT_TRUE(std::as_const(line).Folds().empty());
            EXPECT_TRUE(line.HasPlainZonesOnly()) << "reading no collapsed blocks made zones";
            const TZones expected = WrittenOut(c.aPieces[i].first, c.aPieces[i].second, 1);
            EXPECT_TRUE(SameZones(ZonesOf(line), expected))
                << "piece " << i << ": " << Describe(ZonesOf(line)) << "against " << Describe(expected);
            EXPECT_EQ(line.m_eolAttr1, c.aPieces[i].first + c.aPieces[i].second);
            EXPECT_EQ(line.GetEolAttr2(), 1);
        }
    }
    // What a large file's view gains: each of its hundreds of thousands of lines is this block.
    EXPECT_LE(sizeof(CViewLine), 48u);
}

TEST(PlainZones, ZonesMadeByAReadGoAgainOnlyWhileTheyAreStillThePlainOnes)
{
    SPlainView view(L"read only\nwritten into\nmoved\n", 0);
    CViewLine& read = *view.lines[0];
    CViewLine& written = *view.lines[1];
    CViewLine& moved = *view.lines[2];
    const TZones readZones = ZonesOf(read);
    EXPECT_FALSE(read.HasPlainZonesOnly()) << "a read makes them";
    written.Zones().back().nViewX += 5;
    const TZones writtenZones = ZonesOf(written);
    moved.Zones();
    moved.MoveBy(2);
    CycleTheBuiltList();
    EXPECT_TRUE(read.HasPlainZonesOnly());
    EXPECT_TRUE(SameZones(ZonesOf(read), readZones));
    EXPECT_FALSE(written.HasPlainZonesOnly()) << "changed zones are the line's own";
    EXPECT_TRUE(SameZones(ZonesOf(written), writtenZones)) << Describe(ZonesOf(written));
    EXPECT_TRUE(moved.HasPlainZonesOnly()) << "moved with its start, they are still the plain ones";
    EXPECT_TRUE(SameZones(ZonesOf(moved), WrittenOut(0, 5, 4))) << Describe(ZonesOf(moved));
}

// A seeded run over plain lines against a model holding each line's zones: reads, writes into
// the zones, moves, cell builds and releases, lengths laid out anew, a line that stops being laid
// out on demand, copies, and rounds of other lines built, which take lines off the built list.
TEST(PlainZones, LinesFollowAModelOfWrittenOutZonesThroughSeededWork)
{
    for (const unsigned nSeed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(nSeed);
        std::mt19937 rng(nSeed);
        const auto Pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::wstring sText;
        for (int y = 0; y < 60; ++y)
            sText += std::wstring(static_cast<std::size_t>(Pick(4) == 0 ? 0 : Pick(30)), L'a' + y % 26) + L"\n";
        SPlainView view(sText, Pick(2) ? 0 : 40 + 8 * Pick(10));
        const int nLines = static_cast<int>(view.lines.size());
        std::vector<TZones> model;
        std::vector<bool> aOwn(nLines, false);
        // The text of the lines whose cells became their own, as written.
        std::vector<std::wstring> aOwnText(nLines);
        for (const auto& pLine : view.lines)
            model.push_back(WrittenOut(pLine->DocStartPos().x, pLine->GetLength(), pLine->DocStartPos().y));
        for (int nStep = 0; nStep < 400; ++nStep)
        {
            const int i = Pick(nLines);
            CViewLine& line = *view.lines[i];
            const int nOp = Pick(9);
            switch (nOp)
            {
            case 0: // read
                break;
            case 1: // a write into the zones
                line.Zones().back().nViewX += 1;
                model[i].back().nViewX += 1;
                aOwn[i] = true;
                break;
            case 2: // a move
            {
                const int nDelta = Pick(7) - 3;
                line.MoveBy(nDelta);
                for (SDocZone& z : model[i])
                {
                    z.docStart.y += nDelta;
                    z.docEnd.y += nDelta;
                }
                break;
            }
            case 3:
                if (line.IsLaidOutOnDemand())
                    line.Cells();
                break;
            case 4:
                line.ReleaseCells();
                break;
            case 5: // laid out anew with another length: the zones stay
                if (line.IsLaidOutOnDemand() && line.GetLength() > 1)
                {
                    line.SetLaidOutOnDemand(line.GetLength() - 1, line.GetTextRight() - 8);
                    aOwn[i] = true;
                }
                break;
            case 6: // a cell written, so that the line keeps its cells as its own
                if (line.IsLaidOutOnDemand() && line.GetLength() > 0)
                {
                    line.Cells()[0].ch = L'#';
                    line.KeepCellsIfChanged();
                    EXPECT_FALSE(line.IsLaidOutOnDemand());
                    aOwn[i] = true;
                    aOwnText[i] = TextOf(line);
                }
                break;
            case 7:
            {
                const CViewLine copy(line);
                EXPECT_TRUE(SameZones(ZonesOf(copy), model[i])) << "copy of line " << i << " at step " << nStep;
                if (!aOwnText[i].empty())
                {
                    EXPECT_EQ(TextOf(copy), aOwnText[i]) << "copy of line " << i << " at step " << nStep;
                }
                break;
            }
            case 8:
                CycleTheBuiltList();
                break;
            }
            ASSERT_TRUE(SameZones(ZonesOf(line), model[i]))
                << "line " << i << " after operation " << nOp << " at step " << nStep << ": "
                << Describe(ZonesOf(line)) << "against " << Describe(model[i]);
        }
        CycleTheBuiltList();
        for (int i = 0; i < nLines; ++i)
        {
            // Unchanged lines give up what reads made; a line whose zones are its own keeps them.
            if (!aOwn[i])
            {
                EXPECT_TRUE(view.lines[i]->HasPlainZonesOnly()) << "line " << i;
                // Nothing of what reads built stays beside the line.
                EXPECT_FALSE(view.lines[i]->HoldsBlock()) << "line " << i;
            }
            if (!aOwnText[i].empty())
            {
                EXPECT_EQ(TextOf(*view.lines[i]), aOwnText[i]) << "own cells of line " << i;
            }
            EXPECT_TRUE(std::as_const(*view.lines[i]).Folds().empty());
            EXPECT_TRUE(SameZones(ZonesOf(*view.lines[i]), model[i]))
                << "line " << i << ": " << Describe(ZonesOf(*view.lines[i])) << "against " << Describe(model[i]);
        }
    }
}

// View lines come from pools of blocks of their size. Through a seeded run of lines made and
// deleted in any order, by this library's code and by another library's (each with a pool of its
// own), some deleted on other threads as the reaper deletes a large file's lines, every live line
// keeps what it holds and stands apart from every other; once all are gone the pools hold at most
// one chunk each, and making them again costs no more than the first time.
TEST(ViewLinePool, LinesMadeAndDeletedByAnyLibraryOrThreadKeepWhatTheyHoldAndGiveTheirChunksBack)
{
    void* pLibrary = dlopen(QM_VIEWCELLS_OTHER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pLibrary, nullptr) << dlerror();
    auto* pfnMake = reinterpret_cast<CViewLine* (*)(const CViewLine*)>(dlsym(pLibrary, "QmViewCellsMakeInOtherLibrary"));
    auto* pfnDelete = reinterpret_cast<void (*)(CViewLine*)>(dlsym(pLibrary, "QmViewCellsDeleteInOtherLibrary"));
    ASSERT_TRUE(pfnMake && pfnDelete);
    SPlainView view(L"model line\n", 0);
    const CViewLine& model = *view.lines[0];
    const auto HeapInUse = []
    {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    std::mt19937 random(20270102);
    // The live lines by the number each holds in its line-end column.
    std::map<int, CViewLine*> live;
    int nNext = 0;
    const auto Check = [&](int nStep)
    {
        std::vector<const char*> aStarts;
        for (const auto& [nId, pLine] : live)
        {
            ASSERT_EQ(pLine->m_eolAttr1, nId) << "step " << nStep;
            ASSERT_EQ(pLine->GetEolAttr2(), -nId) << "step " << nStep;
            ASSERT_EQ(pLine->m_nValid, QM::Base::kValidAlive) << "step " << nStep;
            ASSERT_EQ(pLine->GetLength(), model.GetLength()) << "step " << nStep;
            aStarts.push_back(reinterpret_cast<const char*>(pLine));
        }
        std::sort(aStarts.begin(), aStarts.end());
        for (std::size_t i = 1; i < aStarts.size(); ++i)
            ASSERT_GE(aStarts[i] - aStarts[i - 1], std::ptrdiff_t(sizeof(CViewLine))) << "step " << nStep;
    };
    std::size_t nFirstRound = 0;
    std::size_t nMost = 0;
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        const std::size_t nBefore = HeapInUse();
        for (int nStep = 0; nStep < 30000; ++nStep)
        {
            // Growing to some 6,000 lines (several chunks), then shrinking to none.
            const bool bMake = nStep < 15000 ? random() % 10 < 8 : random() % 10 < 2;
            if (bMake || live.empty())
            {
                CViewLine* pLine = random() % 3 == 0 ? pfnMake(&model) : new CViewLine(model);
                pLine->m_eolAttr1 = nNext;
                pLine->SetEolAttr2(-nNext);
                live.emplace(nNext++, pLine);
            }
            else
            {
                auto it = live.lower_bound(int(random() % unsigned(nNext)));
                if (it == live.end())
                    it = live.begin();
                const unsigned nHow = random() % 64;
                if (nHow == 0)
                {
                    // A batch deleted on another thread.
                    std::vector<CViewLine*> aBatch;
                    while (it != live.end() && aBatch.size() < 50)
                    {
                        aBatch.push_back(it->second);
                        it = live.erase(it);
                    }
                    std::thread([&] {
                        for (CViewLine* p : aBatch)
                            delete p;
                    }).join();
                }
                else
                {
                    if (nHow < 3)
                        pfnDelete(it->second);
                    else
                        delete it->second;
                    live.erase(it);
                }
            }
            nMost = std::max(nMost, live.size());
            if (nStep % 500 == 0)
            {
                ASSERT_NO_FATAL_FAILURE(Check(nStep));
            }
        }
        for (auto& [nId, pLine] : live)
            delete pLine;
        live.clear();
        const std::size_t nAfter = HeapInUse();
        // One chunk of 64 KiB kept by each pool, and room for what the run itself left.
        EXPECT_LE(nAfter, nBefore + 2 * 65536 + 16384) << "round " << nRound;
        if (nRound == 0)
        {
            nFirstRound = nAfter;
        }
        else
        {
            EXPECT_LE(nAfter, nFirstRound + 16384) << "a second round grew the pools";
        }
    }
    EXPECT_GT(nMost, 4000u) << "the lines took several chunks";
    dlclose(pLibrary);
}

} // namespace
