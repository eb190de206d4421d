// The view's line store keeps plain lines as records and makes their objects when they are asked
// for: a seeded run of reads, turn-backs, lines made not plain, fake lines, moves, deletions and
// insertions against a model of every line's place, length, right edge and kind, and of which
// lines must be objects. Every read of the store, by record or by object, gives the model's line.

#include "Lib/viewcells/ViewCells.h"
#include "Lib/viewcells/tests/ViewLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace QM::Editor;
using QM::Base::CTextPoint;
using QM::Editor::Test::CFakeCharSize;

// A view line as the model keeps it.
struct SModelLine
{
    CTextPoint start;
    int nLength = 0;
    int nRight = 0;
    bool bWrapped = false;
    bool bFirst = true;
    // Kept as a record when turned back.
    bool bPlain = true;
    bool bPhantom = false;
    bool bFolded = false;
    // An object now.
    bool bObject = true;
    // Its zones were read as a reference (which makes and keeps them) since it last turned back.
    bool bZonesRead = false;
};

std::wstring SampleText()
{
    std::wstring sText;
    std::mt19937 rng(7);
    for (int y = 0; y < 60; ++y)
    {
        const int nLength = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                                ? 0
                                : std::uniform_int_distribution<int>(1, 90)(rng);
        for (int x = 0; x < nLength; ++x)
            sText += static_cast<wchar_t>(x % 7 == 3 ? L'\t' : L'a' + (x + y) % 26);
        sText += L'\n';
    }
    return sText;
}

class CStore
{
public:
    CStore() : m_doc(SampleText()) {}

    // The view lines of document lines nFirst to nLast, laid out plain, with their model.
    void Lay(int nFirst, int nLast, std::size_t nAt)
    {
        std::vector<CViewLine*> aLines;
        for (int y = nFirst; y <= nLast; ++y)
        {
            CTextIterator it(m_doc.m_Text, y, true);
            FillPlainLine(it, &m_sizes, kWrap, aLines);
        }
        std::vector<SModelLine> aModel;
        for (CViewLine* pLine : aLines)
        {
            pLine->FollowMoves(&m_moves);
            aModel.push_back(SModelLine{pLine->DocStartPos(), pLine->GetLength(), pLine->GetTextRight(),
                                        pLine->m_bWrapped, pLine->m_bFirstViewLine});
        }
        m_view.m_Text.insert(m_view.m_Text.begin() + static_cast<std::ptrdiff_t>(nAt), aLines.begin(), aLines.end());
        m_model.insert(m_model.begin() + static_cast<std::ptrdiff_t>(nAt), aModel.begin(), aModel.end());
    }

    // Every line as the store reads it without the object, and the objects the model expects.
    void ExpectModel(const std::string& sWhat)
    {
        const CViewLines& lines = m_view.m_Text;
        ASSERT_EQ(lines.size(), m_model.size()) << sWhat;
        for (std::size_t i = 0; i < m_model.size(); ++i)
        {
            const SModelLine& m = m_model[i];
            ASSERT_EQ(lines.DocStartAt(i), m.start) << sWhat << ", line " << i;
            ASSERT_EQ(lines.LengthAt(i), m.nLength) << sWhat << ", line " << i;
            ASSERT_EQ(lines.RightAt(i), m.nRight) << sWhat << ", line " << i;
            ASSERT_EQ(lines.IsWrappedAt(i), m.bWrapped) << sWhat << ", line " << i;
            ASSERT_EQ(lines.IsFirstViewLineAt(i), m.bFirst) << sWhat << ", line " << i;
            ASSERT_EQ(lines.IsPhantomAt(i), m.bPhantom) << sWhat << ", line " << i;
            ASSERT_EQ(lines.HasFoldsAt(i), m.bFolded) << sWhat << ", line " << i;
            ASSERT_EQ(lines.CharSizeAt(i), &m_sizes) << sWhat << ", line " << i;
            ASSERT_EQ(lines.FollowedMovesAt(i), &m_moves) << sWhat << ", line " << i;
            if (!m.bPhantom)
            {
                ASSERT_EQ(lines.IsLaidOutOnDemandAt(i), m.nLength > 0) << sWhat << ", line " << i;
            }
        }
        const auto nObjects = std::count_if(m_model.begin(), m_model.end(), [](const SModelLine& m) { return m.bObject; });
        ASSERT_EQ(lines.CountObjects(), static_cast<std::size_t>(nObjects)) << sWhat;
        // The reads above keep no zones: a plain object is still one that turns back.
        for (std::size_t i = 0; i < m_model.size(); ++i)
        {
            const SModelLine& m = m_model[i];
            if (m.bObject && m.bPlain && !m.bPhantom && !m.bZonesRead)
            {
                ASSERT_TRUE(lines[i]->HasPlainZonesOnly()) << sWhat << ", line " << i;
            }
        }
    }

    // Where a view iterator puts document position (x, y), by the model: the piece of the line
    // that holds column x; at a wrap point the start of the view line after the piece.
    CTextPoint ViewPosOf(int x, int y) const
    {
        for (std::size_t i = 0; i < m_model.size(); ++i)
        {
            const SModelLine& m = m_model[i];
            if (m.bPhantom || m.start.y != y || x < m.start.x || x > m.start.x + m.nLength)
                continue;
            if (x == m.start.x + m.nLength && m.bWrapped)
                return CTextPoint(0, static_cast<int>(i + 1));
            return CTextPoint(x - m.start.x, static_cast<int>(i));
        }
        return CTextPoint(-1, -1);
    }

    // Line i as an object: the same line, its cells the document's text, its zones the plain ones.
    void ExpectObject(std::size_t i, bool bText, const std::string& sWhat)
    {
        CViewLine& line = *m_view.m_Text[i];
        SModelLine& m = m_model[i];
        m.bObject = true;
        ASSERT_EQ(line.DocStartPos(), m.start) << sWhat << ", line " << i;
        ASSERT_EQ(line.GetLength(), m.nLength) << sWhat << ", line " << i;
        ASSERT_EQ(line.GetTextRight(), m.nRight) << sWhat << ", line " << i;
        ASSERT_EQ(line.m_bWrapped, m.bWrapped) << sWhat << ", line " << i;
        ASSERT_EQ(line.m_bFirstViewLine, m.bFirst) << sWhat << ", line " << i;
        if (m.bPhantom || m.bFolded)
            return;
        ASSERT_EQ(line.m_eolAttr1, m.start.x + m.nLength) << sWhat << ", line " << i;
        ASSERT_EQ(line.GetEolAttr2(), m.start.y) << sWhat << ", line " << i;
        SDocZone zone;
        ASSERT_TRUE(line.FindZone(CTextPoint(m.start.x + m.nLength, m.start.y), zone)) << sWhat << ", line " << i;
        EXPECT_EQ(zone.nKind, kZoneLineEnd) << sWhat << ", line " << i;
        EXPECT_EQ(zone.nViewX, m.nLength) << sWhat << ", line " << i;
        if (!bText)
            return;
        std::wstring sCells;
        int nRight = 0;
        for (const SViewCharData& cell : line.Cells())
        {
            sCells += cell.ch;
            nRight = cell.rc.right;
        }
        const std::wstring sLine = m_doc.m_Text[static_cast<std::size_t>(m.start.y)]->GetText();
        EXPECT_EQ(sCells, sLine.substr(static_cast<std::size_t>(m.start.x), static_cast<std::size_t>(m.nLength)))
            << sWhat << ", line " << i;
        EXPECT_EQ(nRight, m.nRight) << sWhat << ", line " << i;
    }

    void TurnBack(std::size_t nFirst, std::size_t nEnd)
    {
        m_view.m_Text.TurnBack(nFirst, nEnd);
        for (std::size_t i = nFirst; i < nEnd; ++i)
        {
            m_model[i].bObject = m_model[i].bObject && !m_model[i].bPlain;
            m_model[i].bZonesRead = m_model[i].bZonesRead && m_model[i].bObject;
        }
    }

    static constexpr int kWrap = 160;

    CFakeCharSize m_sizes;
    CDocTextBuffer m_doc;
    CViewLineMoves m_moves;
    CViewTextBuffer m_view;
    std::vector<SModelLine> m_model;
};

TEST(ViewLineStore, RecordsAndTheObjectsMadeOfThemReadAsTheModelsLinesThroughEveryChange)
{
    for (unsigned nSeed = 1; nSeed <= 4; ++nSeed)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        CStore store;
        store.Lay(0, store.m_doc.GetLinesCount() - 1, 0);
        ASSERT_GT(store.m_model.size(), 80u) << "the sample wraps";
        store.TurnBack(0, store.m_model.size());
        ASSERT_NO_FATAL_FAILURE(store.ExpectModel("laid out and turned back"));
        ASSERT_EQ(store.m_view.m_Text.CountObjects(), 0u) << "every line of plain text is a record";

        std::mt19937 rng(nSeed);
        const auto pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(rng); };
        const auto anyLine = [&] { return static_cast<std::size_t>(pick(0, static_cast<int>(store.m_model.size()) - 1)); };
        int nMade = 0;
        int nTurned = 0;
        for (int nStep = 0; nStep < 400; ++nStep)
        {
            std::string sWhat = "step " + std::to_string(nStep);
            const int nKind = pick(0, 10);
            if (nKind == 10)
            {
                // A document position found in the view, as a caret put there: the lines are
                // asked through the store, and only the line read back is made.
                const int y = pick(0, store.m_doc.GetLinesCount() - 1);
                const int x = pick(0, store.m_doc.m_Text[static_cast<std::size_t>(y)]->GetLength());
                const CTextPoint expected = store.ViewPosOf(x, y);
                ASSERT_GE(expected.y, 0) << sWhat << ": no view line holds (" << x << ", " << y << ")";
                CTextIterator doc(store.m_doc.m_Text, y, true);
                doc.SetPos(x, y);
                CViewTextIterator it = store.m_view.Begin();
                it.SetDocPos(doc);
                ASSERT_EQ(it.GetPos(), expected) << sWhat << " position (" << x << ", " << y << ")";
                ASSERT_NO_FATAL_FAILURE(store.ExpectModel(sWhat + " position found"));
                SModelLine& m = store.m_model[static_cast<std::size_t>(expected.y)];
                // (A fake line this run put between two pieces of the line reads as its anchor.)
                const CTextPoint back = it.GetDocPos().GetPos();
                if (!m.bPhantom)
                {
                    ASSERT_EQ(back, CTextPoint(x, y)) << sWhat;
                }
                m.bObject = true;
                m.bZonesRead = true;
                sWhat += " position (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
            else if (nKind < 3)
            {
                // A screenful read, cells and all, as a paint.
                const std::size_t nTop = anyLine();
                for (std::size_t i = nTop; i < std::min(nTop + 12, store.m_model.size()); ++i)
                    ASSERT_NO_FATAL_FAILURE(store.ExpectObject(i, true, sWhat + " read"));
                ++nMade;
            }
            else if (nKind < 5)
            {
                std::size_t a = anyLine();
                std::size_t b = anyLine();
                if (a > b)
                    std::swap(a, b);
                if (pick(0, 2) == 0)
                {
                    a = 0;
                    b = store.m_model.size() - 1;
                }
                store.TurnBack(a, b + 1);
                sWhat += " turned back " + std::to_string(a) + "-" + std::to_string(b);
                ++nTurned;
            }
            else if (nKind == 5)
            {
                // A line that is no longer plain stays an object through every turn-back.
                const std::size_t i = anyLine();
                SModelLine& m = store.m_model[i];
                CViewLine& line = *store.m_view.m_Text[i];
                m.bObject = true;
                if (m.bPhantom || !m.bPlain)
                    continue;
                if (pick(0, 1) == 0)
                {
                    line.Folds().push_back(SFoldRecord{m.nLength, 0, m.start, m.start});
                    m.bFolded = true;
                }
                else
                    line.m_bEolAttr = true;
                m.bPlain = false;
                sWhat += " line " + std::to_string(i) + " not plain";
            }
            else if (nKind == 6)
            {
                // A fake line after a random one, anchored at its start.
                const std::size_t i = anyLine();
                const CTextPoint at = store.m_model[i].start;
                CTextIterator it(store.m_doc.m_Text, at.y, true);
                it.SetPos(at);
                auto* pLine = new CViewLine(it, &store.m_sizes);
                pLine->m_bPhantom = true;
                pLine->FollowMoves(&store.m_moves);
                store.m_view.m_Text.insert(store.m_view.m_Text.begin() + static_cast<std::ptrdiff_t>(i + 1), pLine);
                SModelLine m{at, 0, 0, false, true, false, true};
                store.m_model.insert(store.m_model.begin() + static_cast<std::ptrdiff_t>(i + 1), m);
                sWhat += " fake line after " + std::to_string(i);
            }
            else if (nKind == 7)
            {
                // Lines after an edit move: part of them taken by reads and turn-backs in between,
                // part by index, part as a group; then they move back.
                const int nFrom = store.m_model[anyLine()].start.y;
                const int nDelta = pick(1, 5);
                store.m_moves.Add(nFrom, nDelta);
                for (SModelLine& m : store.m_model)
                    if (m.start.y >= nFrom)
                        m.start.y += nDelta;
                const std::size_t i = anyLine();
                ASSERT_NO_FATAL_FAILURE(store.ExpectObject(i, false, sWhat + " moved, read"));
                store.TurnBack(0, std::min(store.m_model.size(), i + 3));
                ASSERT_NO_FATAL_FAILURE(store.ExpectModel(sWhat + " moved by " + std::to_string(nDelta)));
                store.m_moves.Add(nFrom + nDelta, -nDelta);
                for (SModelLine& m : store.m_model)
                    if (m.start.y >= nFrom + nDelta)
                        m.start.y -= nDelta;
                for (std::size_t k = 0; k < store.m_model.size(); k += 3)
                    store.m_view.m_Text.TakeMovesAt(k);
                sWhat += " moved back from " + std::to_string(nFrom);
            }
            else
            {
                // The view lines of a few document lines deleted and laid out again.
                const std::size_t i = anyLine();
                const int nDoc = store.m_model[i].start.y;
                const int nLast = std::min(nDoc + pick(0, 3), store.m_doc.GetLinesCount() - 1);
                std::size_t nFirst = i;
                while (nFirst > 0 && store.m_model[nFirst - 1].start.y >= nDoc)
                    --nFirst;
                std::size_t nEnd = nFirst;
                while (nEnd < store.m_model.size() && store.m_model[nEnd].start.y <= nLast)
                    ++nEnd;
                store.m_view.DeleteLines(static_cast<int>(nFirst), static_cast<int>(nEnd));
                store.m_model.erase(store.m_model.begin() + static_cast<std::ptrdiff_t>(nFirst),
                                    store.m_model.begin() + static_cast<std::ptrdiff_t>(nEnd));
                store.Lay(nDoc, nLast, nFirst);
                if (pick(0, 1) == 0)
                    store.TurnBack(nFirst, std::min(store.m_model.size(), nFirst + 4));
                sWhat += " lines of " + std::to_string(nDoc) + "-" + std::to_string(nLast) + " laid out again";
            }
            ASSERT_NO_FATAL_FAILURE(store.ExpectModel(sWhat));
        }
        EXPECT_GT(nMade, 50);
        EXPECT_GT(nTurned, 50);
        // At the end every plain line goes back to a record, and each reads as before.
        store.TurnBack(0, store.m_model.size());
        ASSERT_NO_FATAL_FAILURE(store.ExpectModel("all turned back at the end"));
        for (std::size_t i = 0; i < store.m_model.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(store.ExpectObject(i, !store.m_model[i].bPhantom && store.m_model[i].bPlain, "read at the end"));
    }
}

// One document line wrapped into hundreds of view lines, all records: a position found anywhere
// on it makes none of them an object, and the layout's check of a line for collapsed blocks keeps
// an object's zones the plain ones, so every line turns back (a recolour of such a line asked both
// of each of its view lines, and kept thousands of objects and zones a shown view did not need).
TEST(ViewLineStore, ALongWrappedLinesPositionsAndFoldChecksLeaveItsLinesPlainRecords)
{
    std::vector<CFakeCharSize> aSizes(1);
    CViewLineMoves moves;
    std::wstring sLong;
    for (int x = 0; x < 6000; ++x)
        sLong += static_cast<wchar_t>(x % 11 == 5 ? L' ' : L'a' + x % 26);
    CDocTextBuffer doc(L"<?php\n" + sLong + L"\n$x = 1;\n");
    std::vector<CViewLine*> aLines;
    for (int y = 0; y < doc.GetLinesCount(); ++y)
    {
        CTextIterator it(doc.m_Text, y, true);
        FillPlainLine(it, &aSizes[0], 160, aLines);
    }
    CViewTextBuffer view;
    for (CViewLine* pLine : aLines)
        pLine->FollowMoves(&moves);
    view.m_Text.insert(view.m_Text.begin(), aLines.begin(), aLines.end());
    CViewLines& lines = view.m_Text;
    lines.TurnBack();
    ASSERT_EQ(lines.CountObjects(), 0u);
    // 160 pixels of 8-pixel characters wrap before the twentieth: 19 a view line.
    ASSERT_EQ(lines.size(), 1u + 6000u / 19u + 1u + 1u + 1u);
    const std::size_t nLast = lines.size() - 3;
    for (const auto& [docX, viewPos] : std::vector<std::pair<int, CTextPoint>>{
             {0, {0, 1}}, {18, {18, 1}}, {19, {0, 2}}, {3000, {3000 % 19, 1 + 3000 / 19}},
             {5999, {5999 % 19, static_cast<int>(nLast)}}, {6000, {6000 % 19, static_cast<int>(nLast)}}})
    {
        SCOPED_TRACE("column " + std::to_string(docX));
        CTextIterator pos(doc.m_Text, 1, true);
        pos.SetPos(docX, 1);
        CViewTextIterator it = view.Begin();
        it.SetDocPos(pos);
        EXPECT_EQ(it.GetPos(), viewPos);
        EXPECT_EQ(lines.CountObjects(), 0u) << "the search made view lines objects";
        EXPECT_EQ(it.GetDocPos().GetPos(), CTextPoint(docX, 1));
        lines.TurnBack();
    }
    // Every line made an object, as a paint over the line makes them, then checked for collapsed
    // blocks as a recolour checks whether its layout stays.
    for (std::size_t i = 0; i < lines.size(); ++i)
        (void)lines[i];
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_FALSE(lines.HasFoldsAt(i)) << "line " << i;
        EXPECT_TRUE(lines[i]->HasPlainZonesOnly()) << "line " << i;
        EXPECT_FALSE(lines[i]->HoldsBlock()) << "line " << i;
    }
    EXPECT_EQ(lines.TurnBack(), lines.size());
    EXPECT_EQ(lines.CountObjects(), 0u);
}

// The owner hears once when many objects have been made since the last turn-back of every line,
// and again only after the next one.
TEST(ViewLineStore, TheOwnerHearsOnceWhenManyObjectsWereMade)
{
    CStore store;
    store.Lay(0, store.m_doc.GetLinesCount() - 1, 0);
    store.TurnBack(0, store.m_model.size());
    int nHeard = 0;
    store.m_view.m_Text.CallWhenManyMade(10, [&] { ++nHeard; });
    for (std::size_t i = 0; i < 9; ++i)
        (void)store.m_view.m_Text[i];
    EXPECT_EQ(nHeard, 0);
    EXPECT_EQ(store.m_view.m_Text.ObjectsMade(), 9u);
    // A line that is an object already is not made again.
    (void)store.m_view.m_Text[3];
    EXPECT_EQ(nHeard, 0);
    for (std::size_t i = 9; i < 40; ++i)
        (void)store.m_view.m_Text[i];
    EXPECT_EQ(nHeard, 1);
    store.m_view.m_Text.TurnBack(0, 20);
    for (std::size_t i = 0; i < 20; ++i)
        (void)store.m_view.m_Text[i];
    EXPECT_EQ(nHeard, 1) << "a turn-back of some lines only starts no new count";
    store.m_view.m_Text.TurnBack();
    EXPECT_EQ(store.m_view.m_Text.ObjectsMade(), 0u);
    for (std::size_t i = 0; i < 10; ++i)
        (void)store.m_view.m_Text[i];
    EXPECT_EQ(nHeard, 2);
}

// A store that grows from one line a document line to many more, lines inserted here and there
// as the layout's slices insert them and a few deleted, holds at most an eighth more slots than
// its lines and the gap's room at every step, not the doubling of a vector; trimmed once laid
// out, it holds its lines and the room alone, and every line reads as it did.
TEST(ViewLineStore, SlotsGrowByAShareOfTheLinesAndAreGivenUpOnceLaidOut)
{
    CStore store;
    CViewLines& lines = store.m_view.m_Text;
    const int nLast = store.m_doc.GetLinesCount() - 1;
    store.Lay(0, nLast, 0);
    store.TurnBack(0, store.m_model.size());
    constexpr std::size_t kRoom = 1024;
    std::mt19937 rng(11);
    const auto pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(rng); };
    std::size_t nMost = 0;
    for (int nRound = 0; nRound < 400; ++nRound)
    {
        SCOPED_TRACE("round " + std::to_string(nRound));
        const std::size_t nAt = static_cast<std::size_t>(pick(0, static_cast<int>(store.m_model.size())));
        const int nFirst = pick(0, nLast);
        store.Lay(nFirst, std::min(nLast, nFirst + pick(0, 30)), nAt);
        if (pick(0, 4) == 0)
        {
            const std::size_t nFrom = static_cast<std::size_t>(pick(0, static_cast<int>(store.m_model.size()) - 1));
            const std::size_t nEnd = std::min(store.m_model.size(), nFrom + static_cast<std::size_t>(pick(1, 40)));
            store.m_view.DeleteLines(static_cast<int>(nFrom), static_cast<int>(nEnd));
            store.m_model.erase(store.m_model.begin() + static_cast<std::ptrdiff_t>(nFrom),
                                store.m_model.begin() + static_cast<std::ptrdiff_t>(nEnd));
        }
        nMost = std::max(nMost, lines.size());
        // The slots count a gap of up to four times the room that deletions leave.
        ASSERT_LE(lines.capacity(), nMost + nMost / 8 + 6 * kRoom) << lines.size() << " lines";
    }
    ASSERT_GT(lines.size(), 20 * static_cast<std::size_t>(nLast)) << "the store grew well past its first lines";
    store.TurnBack(0, store.m_model.size());
    ASSERT_NO_FATAL_FAILURE(store.ExpectModel("grown"));

    lines.Trim();
    EXPECT_LE(lines.capacity(), lines.size() + kRoom);
    ASSERT_NO_FATAL_FAILURE(store.ExpectModel("trimmed"));
    // The gap's room is still there: lines laid out after it move nothing and take no new slots.
    const std::size_t nHeld = lines.capacity();
    store.Lay(3, 5, store.m_model.size() / 2);
    EXPECT_EQ(lines.capacity(), nHeld);
    for (std::size_t i = 0; i < store.m_model.size(); i += 7)
        ASSERT_NO_FATAL_FAILURE(store.ExpectObject(i, true, "read after the trim"));
    ASSERT_NO_FATAL_FAILURE(store.ExpectModel("laid out after the trim"));
    // Growth past the room takes an eighth more, not twice the lines.
    for (int n = 0; n < 20; ++n)
        store.Lay(0, nLast, store.m_model.size() / 3);
    EXPECT_LE(lines.capacity(), lines.size() + lines.size() / 8 + 6 * kRoom);
    ASSERT_NO_FATAL_FAILURE(store.ExpectModel("grown after the trim"));
}

// The view lines of a document's lines, each laid out with the character sizes given for it, not
// wrapped, following moves; the store then turns every line back.
struct SLaidStore
{
    SLaidStore(const std::wstring& sText, std::vector<CFakeCharSize>& aSizes, CViewLineMoves* pMoves,
               int nWrapWidth = 0)
        : doc(sText)
    {
        std::vector<CViewLine*> aLines;
        for (int y = 0; y < doc.GetLinesCount(); ++y)
        {
            CTextIterator it(doc.m_Text, y, true);
            FillPlainLine(it, &aSizes[static_cast<std::size_t>(y) % aSizes.size()], nWrapWidth, aLines);
        }
        for (CViewLine* pLine : aLines)
            pLine->FollowMoves(pMoves);
        view.m_Text.insert(view.m_Text.begin(), aLines.begin(), aLines.end());
        view.m_Text.TurnBack();
    }

    CDocTextBuffer doc;
    CViewTextBuffer view;
};

// A record keeps a line's length in 14 bits, its right edge in 18, its document column and line
// in 24 each and its shared triple as one of four the store names: a line whose values do not fit
// stays an object, and reads the same.
TEST(ViewLineStore, ALineWhoseValuesARecordCannotHoldStaysAnObjectAndReadsTheSame)
{
    struct SCase
    {
        const char* sWhat;
        int nChars;
        int nWidth;
        bool bRecord;
    };
    const SCase aCases[] = {
        {"plain", 1000, 8, true},
        {"right edge the largest a record keeps", 1, (1 << 18) - 1, true},
        {"right edge one past it", 1, 1 << 18, false},
        {"a long line of wide characters", 1000, 20000, false},
        {"a line of 16,383 characters, the longest a record keeps", 16383, 8, true},
        {"a line of 16,384 characters", 16384, 8, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.sWhat);
        std::vector<CFakeCharSize> aSizes(1);
        aSizes[0].m_nWidth = c.nWidth;
        aSizes[0].m_widths[L'x'] = 8;
        CViewLineMoves moves;
        SLaidStore store(std::wstring(static_cast<std::size_t>(c.nChars), L'w') + L"\nx\n", aSizes, &moves);
        const CViewLines& lines = store.view.m_Text;
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines.CountObjects(), c.bRecord ? 0u : 1u);
        const long long nRight = static_cast<long long>(c.nChars) * c.nWidth;
        ASSERT_LE(nRight, INT_MAX);
        EXPECT_EQ(lines.RightAt(0), nRight);
        EXPECT_EQ(lines.LengthAt(0), c.nChars);
        EXPECT_EQ(lines.DocStartAt(1), CTextPoint(0, 1));
        EXPECT_EQ(lines.RightAt(1), 8);
        moves.Add(1, 4);
        EXPECT_EQ(lines.DocStartAt(0), CTextPoint(0, 0));
        EXPECT_EQ(lines.DocStartAt(1), CTextPoint(0, 5));
        EXPECT_EQ(lines[0]->GetTextRight(), nRight);
        EXPECT_EQ(lines[0]->GetLength(), c.nChars);
        EXPECT_EQ(lines[1]->DocStartPos(), CTextPoint(0, 5));
    }

    // A line of 70,000 characters wrapped into lines of a thousand or so: those that start past
    // column 65,535 are records too, and every one reads where it starts.
    {
        std::vector<CFakeCharSize> aWide(1);
        aWide[0].m_nWidth = 8;
        CViewLineMoves wrapMoves;
        SLaidStore wrapped(std::wstring(70000, L'w') + L"\n", aWide, &wrapMoves, 8000);
        const CViewLines& lines = wrapped.view.m_Text;
        ASSERT_GT(lines.size(), 60u);
        std::size_t nPastColumns = 0;
        int nExpected = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        {
            const CTextPoint start = lines.DocStartAt(i);
            EXPECT_EQ(start, CTextPoint(nExpected, 0)) << "view line " << i;
            nExpected += lines.LengthAt(i);
            nPastColumns += start.x > 65535 ? 1 : 0;
        }
        EXPECT_EQ(nExpected, 70000);
        EXPECT_GT(nPastColumns, 0u);
        EXPECT_EQ(lines.CountObjects(), 0u);
        wrapMoves.Add(0, 2);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i]->DocStartPos().y, 2) << "view line " << i;
    }

    // Moves that take records past the 16,777,215th document line, the last a record names: the
    // lines taken beyond it become objects, read where the moves put them, and are records again
    // once moved back.
    {
        std::vector<CFakeCharSize> aOne(1);
        CViewLineMoves farMoves;
        SLaidStore far(L"a\nbb\nccc\n", aOne, &farMoves);
        CViewLines& lines = far.view.m_Text;
        ASSERT_EQ(lines.size(), 4u);
        ASSERT_EQ(lines.CountObjects(), 0u);
        const int nFar = (1 << 24) - 3;
        farMoves.Add(0, nFar);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(lines.DocStartAt(i), CTextPoint(0, nFar + static_cast<int>(i))) << "line " << i;
        EXPECT_EQ(lines.CountObjects(), 1u) << "only the line past the last a record names";
        EXPECT_EQ(lines.LengthAt(3), 0);
        EXPECT_EQ(lines.LengthAt(2), 3);
        lines.MoveByAt(2, 1);
        EXPECT_EQ(lines.DocStartAt(2), CTextPoint(0, nFar + 3));
        EXPECT_EQ(lines.CountObjects(), 2u);
        lines.MoveByAt(2, -1);
        farMoves.Add(0, -nFar);
        lines.TurnBack();
        EXPECT_EQ(lines.CountObjects(), 0u);
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(lines.DocStartAt(i), CTextPoint(0, static_cast<int>(i))) << "line " << i;
            EXPECT_EQ(lines[i]->DocStartPos(), CTextPoint(0, static_cast<int>(i))) << "line " << i;
        }
    }

    // Twenty character sizes, one for each line: the store names four, the lines of the other
    // sixteen stay objects, and every line reads its own sizes.
    std::vector<CFakeCharSize> aSizes(20);
    CViewLineMoves moves;
    std::wstring sText;
    for (int y = 0; y < 20; ++y)
        sText += L"abc\n";
    SLaidStore store(sText, aSizes, &moves);
    CViewLines& lines = store.view.m_Text;
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines.CountObjects(), 16u) << "the lines of the sizes the store cannot name";
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(lines.CharSizeAt(i), &aSizes[i]) << "line " << i;
    // Lines that follow other moves name another triple: with the table full they stay objects.
    CViewLineMoves other;
    lines.FollowMovesAt(2, &other);
    EXPECT_EQ(lines.FollowedMovesAt(2), &other);
    EXPECT_EQ(lines.CharSizeAt(2), &aSizes[2]);
    other.Add(0, 3);
    EXPECT_EQ(lines.DocStartAt(2), CTextPoint(0, 5));
    EXPECT_EQ(lines.DocStartAt(3), CTextPoint(0, 3));
    lines.TurnBack();
    for (std::size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ(lines[i]->CharSize(), &aSizes[i]) << "line " << i;
        EXPECT_EQ(lines[i]->DocStartPos(), CTextPoint(0, i == 2 ? 5 : static_cast<int>(i))) << "line " << i;
    }
    // Once the store holds no line it names none: the lines laid out next are records again.
    store.view.DeleteLines(0, static_cast<int>(lines.size()));
    std::vector<CViewLine*> aLines;
    for (int y = 0; y < 20; ++y)
    {
        CTextIterator it(store.doc.m_Text, y, true);
        FillPlainLine(it, &aSizes[static_cast<std::size_t>(16 + y % 4)], 0, aLines);
    }
    lines.insert(lines.begin(), aLines.begin(), aLines.end());
    lines.TurnBack();
    EXPECT_EQ(lines.CountObjects(), 0u);
    EXPECT_EQ(lines.CharSizeAt(7), &aSizes[19]);
}

// A record keeps the low bits of the count of moves it has taken: past 65,536 moves, lines that
// lag a few hundred of them, records and objects, still take exactly the moves they have not.
TEST(ViewLineStore, RecordsTakeTheirMovesAsTheCountPassesWhatTheyKeepOfIt)
{
    std::vector<CFakeCharSize> aSizes(1);
    CViewLineMoves moves;
    std::wstring sText;
    for (int y = 0; y < 40; ++y)
        sText += std::wstring(static_cast<std::size_t>(y % 5), L'q') + L"\n";
    SLaidStore store(sText, aSizes, &moves);
    CViewLines& lines = store.view.m_Text;
    std::vector<int> aModel;
    for (std::size_t i = 0; i < lines.size(); ++i)
        aModel.push_back(lines.DocStartAt(i).y);
    std::mt19937 rng(11);
    const auto pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(rng); };
    const auto anyLine = [&] { return static_cast<std::size_t>(pick(0, static_cast<int>(aModel.size()) - 1)); };
    while (moves.Count() < 70000)
    {
        const int nFrom = aModel[anyLine()];
        const int nDelta = nFrom > 0 && pick(0, 2) == 0 ? -1 : pick(1, 3);
        moves.Add(nFrom, nDelta);
        for (int& y : aModel)
            if (y >= nFrom)
                y += nDelta;
        const int nWhat = pick(0, 19);
        if (nWhat == 0)
        {
            const std::size_t i = anyLine();
            ASSERT_EQ(lines.DocStartAt(i).y, aModel[i]) << "line " << i << " at move " << moves.Count();
        }
        else if (nWhat == 1)
        {
            const std::size_t i = anyLine();
            ASSERT_EQ(lines[i]->DocStartPos().y, aModel[i]) << "line " << i << " at move " << moves.Count();
        }
        else if (nWhat == 2)
            lines.TurnBack(anyLine(), lines.size());
        if (moves.Waiting() > 300)
        {
            for (std::size_t i = 0; i < lines.size(); ++i)
            {
                lines.TakeMovesAt(i);
                ASSERT_EQ(lines.MovesTakenAt(i), moves.Count()) << "line " << i;
                ASSERT_EQ(lines.DocStartAt(i).y, aModel[i]) << "line " << i << " at move " << moves.Count();
            }
            moves.Forget();
        }
    }
    lines.TurnBack();
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines.DocStartAt(i).y, aModel[i]) << "line " << i;
}

} // namespace
