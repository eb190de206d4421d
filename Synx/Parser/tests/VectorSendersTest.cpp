// The region store: edits applied to stored regions, the restart search, and
// the keeper that merges a re-parse's regions into the store.

#include "Synx/Parser/VectorSenders.h"
#include "Synx/Parser/Cacher.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/tests/LexTestKit.h"
#include "Lib/testing/ThreadChecker.h"
#include "Synx/Parser/SendersKeeper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <random>
#include <memory>
#include <thread>
#include <vector>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;
using QM::Base::CTextPoint;
using Pos = CVectorSenders::Pos;

namespace
{

class VectorSendersTest : public ::testing::Test
{
protected:
    CTestRegion m_region{L"T:Word"};
    CState m_state{nullptr};
    CState m_noRestart{nullptr};
    CVectorSenders m_store;

    void SetUp() override { m_noRestart.m_bRestart = false; }

    SStoreRecord R(int x1, int y1, int x2, int y2, CState* pState = nullptr)
    {
        SStoreRecord record;
        record.m_pState = pState ? pState : &m_state;
        record.m_region.m_pRegion = &m_region;
        record.m_region.m_ptStart = CTextPoint(x1, y1);
        record.m_region.m_ptEnd = CTextPoint(x2, y2);
        return record;
    }
    void Fill(const std::vector<SStoreRecord>& records)
    {
        CSendersKeeper keeper(m_store);
        keeper.Reset();
        for (const SStoreRecord& r : records)
            keeper.Add(r);
    }
    // Every record as "x1,y1-x2,y2", read through the store (lines corrected).
    std::vector<std::string> Dump()
    {
        std::vector<std::string> a;
        for (int y = 0; y < m_store.GetLineCount(); ++y)
            for (int x = 0; x < m_store.GetLineSize(y); ++x)
            {
                const SStateRegion r = m_store.Get(Pos(x, y)).m_region;
                a.push_back(std::to_string(r.m_ptStart.x) + "," + std::to_string(r.m_ptStart.y) + "-" +
                            std::to_string(r.m_ptEnd.x) + "," + std::to_string(r.m_ptEnd.y));
            }
        return a;
    }
};

} // namespace

TEST_F(VectorSendersTest, TypingInsideAWordDropsItAndMovesTheRestOfTheLine)
{
    // Line 10: three words; line 11 one.
    Fill({R(0, 9, 4, 9), R(0, 10, 4, 10), R(4, 10, 8, 10), R(8, 10, 12, 10), R(0, 11, 3, 11)});
    const Pos before = m_store.ApplyEdit(CTextPoint(6, 10), CTextPoint(7, 10), true);
    EXPECT_EQ(Dump(), (std::vector<std::string>{"0,9-4,9", "0,10-4,10", "9,10-13,10", "0,11-3,11"}));
    EXPECT_EQ(before, Pos(0, 10)); // the record just before the dropped word
}

TEST_F(VectorSendersTest, ALineBreakInsertsALineAndLaterLinesAreCorrectedWhenRead)
{
    Fill({R(0, 3, 5, 3), R(0, 4, 2, 4), R(2, 4, 0, 6), R(0, 6, 1, 6)});
    m_store.ApplyEdit(CTextPoint(5, 3), CTextPoint(0, 4), true);
    EXPECT_EQ(m_store.GetLineSize(4), 0);
    EXPECT_EQ(Dump(), (std::vector<std::string>{"0,3-5,3", "0,5-2,5", "2,5-0,7", "0,7-1,7"}));

    // Several lines typed in the middle of a line: the rest of the line moves to the last one.
    m_store.ApplyEdit(CTextPoint(1, 5), CTextPoint(3, 7), true);
    EXPECT_EQ(Dump(), (std::vector<std::string>{"0,3-5,3", "4,7-0,9", "0,9-1,9"}));
}

TEST_F(VectorSendersTest, DeletingAcrossLinesJoinsWhatFollowedToTheFirstLine)
{
    // Delete (5,2)-(7,4): records around those columns on lines 2, 3 and 4.
    Fill({R(0, 2, 3, 2), R(3, 2, 6, 2), R(6, 2, 9, 2), R(0, 3, 4, 3), R(0, 4, 4, 4), R(4, 4, 7, 4),
          R(7, 4, 9, 4), R(9, 4, 2, 5), R(2, 5, 4, 5)});
    m_store.ApplyEdit(CTextPoint(5, 2), CTextPoint(7, 4), false);
    EXPECT_EQ(Dump(), (std::vector<std::string>{"0,2-3,2", "5,2-7,2", "7,2-2,3", "2,3-4,3"}));
    EXPECT_EQ(m_store.GetCount(), 4u);

    // Within one line.
    m_store.ApplyEdit(CTextPoint(1, 2), CTextPoint(4, 2), false);
    EXPECT_EQ(Dump(), (std::vector<std::string>{"2,2-4,2", "4,2-2,3", "2,3-4,3"}));
}

TEST_F(VectorSendersTest, RecordsStayTheirLinesAcrossRefillsAndEditsOfALargeStore)
{
    // Thousands of lines whose buckets grow record by record, the store cleared
    // and filled again in another shape (its memory reused), then a line break
    // in a long line: every record reads back as stored.
    const auto Text = [](int x1, int y1, int x2, int y2)
    {
        return std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
               std::to_string(y2);
    };
    std::vector<std::string> expected;
    for (const int nRound : {0, 1, 2})
    {
        SCOPED_TRACE(nRound);
        m_store.Clear();
        std::vector<SStoreRecord> records;
        expected.clear();
        for (int y = 0; y < (nRound == 1 ? 500 : 4000); ++y)
            for (int x = 0; x < (y * 7 + nRound) % 13; ++x)
            {
                records.push_back(R(2 * x, y, 2 * x + 2, y));
                expected.push_back(Text(2 * x, y, 2 * x + 2, y));
            }
        Fill(records);
        ASSERT_EQ(Dump(), expected);
    }
    // Line 7 holds twelve words; a break at column 7 drops the one across it,
    // the rest go to the new line 8 and every later line moves down one.
    m_store.ApplyEdit(CTextPoint(7, 7), CTextPoint(0, 8), true);
    std::vector<std::string> edited;
    for (int y = 0; y < 4000; ++y)
        for (int x = 0; x < (y * 7 + 2) % 13; ++x)
            if (y < 7 || (y == 7 && x < 3))
                edited.push_back(Text(2 * x, y, 2 * x + 2, y));
            else if (y == 7 && x > 3)
                edited.push_back(Text(2 * x - 7, 8, 2 * x - 5, 8));
            else if (y > 7)
                edited.push_back(Text(2 * x, y + 1, 2 * x + 2, y + 1));
    EXPECT_EQ(Dump(), edited);
}

// A record keeps its state, region and context as the number of that
// combination: thousands of combinations (far more than a lexer makes), the
// store cleared and filled again with others, come back as they were stored.
TEST_F(VectorSendersTest, StatesRegionsAndContextsReadBackAsStoredWhateverTheirNumber)
{
    std::vector<std::unique_ptr<CState>> states;
    for (int n = 0; n < 40; ++n)
        states.push_back(std::make_unique<CState>(nullptr));
    std::vector<std::unique_ptr<CTestRegion>> regions;
    for (int n = 0; n < 30; ++n)
        regions.push_back(std::make_unique<CTestRegion>(L"T:R" + std::to_wstring(n)));
    for (const int nRound : {0, 1})
    {
        SCOPED_TRACE(nRound);
        m_store.Clear();
        std::vector<SStoreRecord> records;
        for (int n = 0; n < 6000; ++n)
        {
            SStoreRecord record = R(2 * (n % 50), n / 50, 2 * (n % 50) + 2, n / 50);
            // Null states and regions and context 0 too, now and then.
            record.m_pState = n % 97 == 0 ? nullptr : states[std::size_t(n * 7 + nRound) % states.size()].get();
            record.m_region.m_pRegion = n % 89 == 0 ? nullptr : regions[std::size_t(n * 3) % regions.size()].get();
            record.m_region.m_nContext = n % 5 == 0 ? 0u : std::uint32_t(0x9400 + (n * 13 + nRound) % 211);
            records.push_back(record);
        }
        Fill(records);
        std::size_t n = 0;
        for (int y = 0; y < m_store.GetLineCount(); ++y)
            for (int x = 0; x < m_store.GetLineSize(y); ++x, ++n)
            {
                ASSERT_LT(n, records.size());
                EXPECT_TRUE(m_store.Get(Pos(x, y)).IsSame(records[n])) << "record " << n;
            }
        EXPECT_EQ(n, records.size());
    }
}

TEST_F(VectorSendersTest, RestartSkipsTheRecordBeforeTheEditAndStatesThatCannotResume)
{
    Fill({R(0, 0, 2, 0), R(2, 0, 4, 0, &m_noRestart), R(4, 0, 6, 0), R(6, 0, 8, 0), R(8, 0, 10, 0)});
    SRestart restart;
    // Typing inside the 5th word: the 4th is the one just before, the 3rd is taken.
    ASSERT_TRUE(m_store.FindRestart(CTextPoint(9, 0), CTextPoint(10, 0), true, restart));
    EXPECT_EQ(restart.m_region.m_ptStart, CTextPoint(4, 0));
    EXPECT_EQ(restart.m_ptKeeper, Pos(1, 0));

    // Inside the 4th: the 3rd is skipped as the one before, the 2nd cannot resume,
    // and the 1st has nothing before it: lex again from the top.
    EXPECT_FALSE(m_store.FindRestart(CTextPoint(7, 0), CTextPoint(8, 0), true, restart));

    CVectorSenders empty;
    EXPECT_FALSE(empty.FindRestart(CTextPoint(0, 0), CTextPoint(1, 0), true, restart));
}

TEST_F(VectorSendersTest, AnEnclosingRecordIsStoredByItsStartAndNeverRestartedInside)
{
    // A region handed over after the marks inside it, across two lines: stored
    // at its start, so it is not the last record of its line.
    const std::vector<SStoreRecord> records{R(0, 0, 2, 0), R(4, 0, 5, 0), R(1, 1, 2, 1),
                                            R(2, 0, 3, 2), R(3, 2, 4, 2), R(4, 2, 6, 2)};
    Fill(records);
    EXPECT_EQ(Dump(),
              (std::vector<std::string>{"0,0-2,0", "2,0-3,2", "4,0-5,0", "1,1-2,1", "3,2-4,2", "4,2-6,2"}));

    // Typing in its last record: the mark on line 1 lies inside it and the one on
    // line 0 right after its start, so lexing restarts at the enclosing record.
    SRestart restart;
    ASSERT_TRUE(m_store.FindRestart(CTextPoint(5, 2), CTextPoint(6, 2), true, restart));
    EXPECT_EQ(restart.m_region.m_ptStart, CTextPoint(2, 0));
    EXPECT_EQ(restart.m_ptKeeper, Pos(0, 0));

    // Typing inside it, on a later line: it goes with the record there.
    m_store.Clear();
    Fill(records);
    m_store.ApplyEdit(CTextPoint(0, 1), CTextPoint(1, 1), true);
    EXPECT_EQ(Dump(), (std::vector<std::string>{"0,0-2,0", "4,0-5,0", "3,2-4,2", "4,2-6,2"}));
}

TEST_F(VectorSendersTest, KeeperReplacesOverlappedRecordsAndStopsWhereTheStoreIsRightAgain)
{
    Fill({R(0, 0, 2, 0), R(2, 0, 4, 0), R(4, 0, 6, 0), R(6, 0, 8, 0), R(8, 0, 10, 0)});
    CSendersKeeper keeper(m_store);
    keeper.Init(CTextPoint(5, 0), Pos(0, 0));
    // Before the edit point an equal record does not stop the parse.
    EXPECT_TRUE(keeper.Add(R(2, 0, 4, 0)));
    // A different record takes the place of those it overlaps.
    EXPECT_TRUE(keeper.Add(R(4, 0, 7, 0)));
    EXPECT_EQ(Dump(), (std::vector<std::string>{"0,0-2,0", "2,0-4,0", "4,0-7,0", "8,0-10,0"}));
    EXPECT_TRUE(keeper.Add(R(7, 0, 8, 0)));
    // Equal beyond the edit: stop; the new record is not stored twice.
    EXPECT_FALSE(keeper.Add(R(8, 0, 10, 0)));
    EXPECT_EQ(m_store.GetCount(), 5u);

    // A full parse leaves exactly its own records.
    Fill({R(0, 1, 1, 1)});
    m_store.Clear();
    Fill({R(0, 1, 1, 1)});
    EXPECT_EQ(Dump(), (std::vector<std::string>{"0,1-1,1"}));
}

TEST_F(VectorSendersTest, PositionsOutsideTheStoreAreErrors)
{
    Fill({R(0, 0, 2, 0)});
    EXPECT_THROW(m_store.Get(Pos(1, 0)), QM::Base::CCriticalError);
    EXPECT_THROW(m_store.Get(Pos(0, 3)), QM::Base::CCriticalError);
    EXPECT_THROW(m_store.Next(Pos(5, 0)), QM::Base::CCriticalError);
    Pos pos(2, 0);
    EXPECT_THROW(m_store.Insert(pos, R(3, 0, 4, 0)), QM::Base::CCriticalError);
    EXPECT_THROW(m_store.EraseRange(0, 1, 0, 0), QM::Base::CCriticalError);
    EXPECT_EQ(m_store.Prev(Pos(0, 0)), CVectorSenders::None());
    EXPECT_EQ(m_store.Next(CVectorSenders::None()), Pos(0, 0));
}

// A background run reads the regions from a copy while the user goes on typing: the copy holds
// every region as the store read it at the time (states, regions, contexts, regions over several
// lines, lines without any), and later edits and refills of the store leave it as it was.
TEST_F(VectorSendersTest, ACopyOfTheRegionsReadsAsTheStoreDidAndOutlivesItsChanges)
{
    std::vector<std::unique_ptr<CTestRegion>> regions;
    for (int n = 0; n < 7; ++n)
        regions.push_back(std::make_unique<CTestRegion>(L"T:R" + std::to_wstring(n)));
    std::vector<SStoreRecord> records;
    for (int y = 0; y < 3000; ++y)
        for (int x = 0; x < (y * 5) % 9; ++x)
        {
            // Every eleventh region runs on to the next line's start.
            SStoreRecord record = (y * 9 + x) % 11 == 0 ? R(3 * x, y, 1, y + 1) : R(3 * x, y, 3 * x + 2, y);
            record.m_region.m_pRegion = regions[std::size_t(y + x) % regions.size()].get();
            record.m_region.m_nContext = std::uint32_t((y * 3 + x) % 4);
            records.push_back(record);
        }
    Fill(records);
    m_store.ApplyEdit(CTextPoint(4, 10), CTextPoint(0, 12), true);
    std::vector<std::vector<SStateRegion>> expected(std::size_t(m_store.GetLineCount()));
    for (int y = 0; y < m_store.GetLineCount(); ++y)
        for (int x = 0; x < m_store.GetLineSize(y); ++x)
            expected[std::size_t(y)].push_back(m_store.Get(Pos(x, y)).m_region);

    const CVectorSenders::CRegionCopy copy = m_store.CopyRegions();
    m_store.ApplyEdit(CTextPoint(0, 20), CTextPoint(5, 40), false);
    Fill({R(0, 0, 4, 0)});

    ASSERT_EQ(copy.GetLineCount(), int(expected.size()));
    for (int y = 0; y < copy.GetLineCount(); ++y)
    {
        std::size_t n = 0;
        copy.ForEachRegion(y,
                           [&](const SStateRegion& region)
                           {
                               ASSERT_LT(n, expected[std::size_t(y)].size()) << "line " << y;
                               const SStateRegion& want = expected[std::size_t(y)][n++];
                               EXPECT_EQ(region.m_ptStart, want.m_ptStart) << "line " << y;
                               EXPECT_EQ(region.m_ptEnd, want.m_ptEnd) << "line " << y;
                               EXPECT_EQ(region.m_pRegion, want.m_pRegion) << "line " << y;
                               EXPECT_EQ(region.m_nContext, want.m_nContext) << "line " << y;
                           });
        EXPECT_EQ(n, expected[std::size_t(y)].size()) << "line " << y;
    }
}

namespace
{

// Keeps every region it is handed and asks to stop at the one given (by its start).
class CStopAt : public IStateRegionHandler
{
public:
    explicit CStopAt(CTextPoint stop = CTextPoint(-1, -1)) : m_stop(stop) {}
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override
    {
        m_aSeen.push_back(region);
        return region.m_ptStart == m_stop;
    }
    std::wstring GetHandlerName() override { return L"CStopAt"; }

    CTextPoint m_stop;
    std::vector<SStateRegion> m_aSeen;
};

std::vector<CTextPoint> StartsOf(const std::vector<SStateRegion>& aRegions)
{
    std::vector<CTextPoint> a;
    for (const SStateRegion& r : aRegions)
        a.push_back(r.m_ptStart);
    return a;
}

} // namespace

// The replays hand the consumers the records as the store reads them back (states aside): a
// line's replay stops at the region that asks to stop, a replay from a line on ends there.
TEST_F(VectorSendersTest, ReplaysHandOverEveryRecordAsStoredAndStopWhereTheConsumerAsks)
{
    CTestRegion other(L"T:Other");
    std::vector<SStoreRecord> records = {R(0, 0, 2, 0), R(3, 0, 1, 2), R(1, 2, 4, 2),
                                         R(5, 2, 6, 2), R(0, 4, 3, 4), R(4, 4, 0, 5)};
    records[2].m_region.m_pRegion = &other;
    records[3].m_region.m_nContext = 7;
    Fill(records);

    CStopAt all;
    for (int y = 0; y < m_store.GetLineCount(); ++y)
        EXPECT_FALSE(m_store.Replay(y, all));
    ASSERT_EQ(all.m_aSeen.size(), records.size());
    for (std::size_t n = 0; n < records.size(); ++n)
    {
        const SStateRegion& seen = all.m_aSeen[n];
        EXPECT_EQ(seen.m_ptStart, records[n].m_region.m_ptStart) << n;
        EXPECT_EQ(seen.m_ptEnd, records[n].m_region.m_ptEnd) << n;
        EXPECT_EQ(seen.m_pRegion, records[n].m_region.m_pRegion) << n;
        EXPECT_EQ(seen.m_nContext, records[n].m_region.m_nContext) << n;
        EXPECT_EQ(seen.m_nValid, 10) << n;
    }

    struct SCase
    {
        const char* szName;
        int nFrom; // the first line of ReplayFrom; INT_MIN: Replay of line 2 alone
        CTextPoint stop;
        bool bStopped;
        std::vector<CTextPoint> aSeen;
    };
    const SCase cases[] = {
        {"one line, to its end", INT_MIN, CTextPoint(-1, -1), false, {CTextPoint(1, 2), CTextPoint(5, 2)}},
        {"one line, stopped at its first", INT_MIN, CTextPoint(1, 2), true, {CTextPoint(1, 2)}},
        {"from before the first line", -1, CTextPoint(-1, -1), false, StartsOf(all.m_aSeen)},
        {"from a line in the middle",
         2,
         CTextPoint(-1, -1),
         false,
         {CTextPoint(1, 2), CTextPoint(5, 2), CTextPoint(0, 4), CTextPoint(4, 4)}},
        {"from an empty line", 3, CTextPoint(-1, -1), false, {CTextPoint(0, 4), CTextPoint(4, 4)}},
        {"stopped for good, not for the line",
         0,
         CTextPoint(1, 2),
         true,
         {CTextPoint(0, 0), CTextPoint(3, 0), CTextPoint(1, 2)}},
        {"from past the last line", 9, CTextPoint(-1, -1), false, {}},
    };
    for (const SCase& c : cases)
    {
        CStopAt consumer(c.stop);
        const bool bStopped =
            c.nFrom == INT_MIN ? m_store.Replay(2, consumer) : m_store.ReplayFrom(c.nFrom, consumer);
        EXPECT_EQ(bStopped, c.bStopped) << c.szName;
        EXPECT_EQ(StartsOf(consumer.m_aSeen), c.aSeen) << c.szName;
    }
}

namespace
{

// Keeps what it is handed and answers true at random (seeded), the same answers in the same
// order whichever replay hands the regions over.
// With a store, at its call nGrowAt it adds a record of a kind not numbered before at the end
// of the line it is on.
class CRandomStop : public IStateRegionHandler
{
public:
    CRandomStop(unsigned nSeed, int nPercent, CVectorSenders* pStore = nullptr, int nGrowAt = -1)
        : m_random(nSeed), m_nPercent(nPercent), m_pStore(pStore), m_nGrowAt(nGrowAt)
    {
    }
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override
    {
        m_aSeen.push_back(region.m_ptStart);
        if (m_pStore && static_cast<int>(m_aSeen.size()) == m_nGrowAt + 1)
        {
            const int y = region.m_ptStart.y;
            Pos end(m_pStore->GetLineSize(y), y);
            const int x = m_pStore->Get(Pos(end.x - 1, y)).m_region.m_ptEnd.x + 1;
            SStoreRecord record = m_pStore->Get(Pos(end.x - 1, y));
            record.m_region.m_ptStart = CTextPoint(x, y);
            record.m_region.m_ptEnd = CTextPoint(x + 1, y);
            record.m_region.m_nContext = 99;
            m_pStore->Insert(end, record);
        }
        return std::uniform_int_distribution<int>(0, 99)(m_random) < m_nPercent;
    }
    std::wstring GetHandlerName() override { return L"CRandomStop"; }

    std::mt19937 m_random;
    int m_nPercent;
    CVectorSenders* m_pStore;
    int m_nGrowAt;
    std::vector<CTextPoint> m_aSeen;
};

} // namespace

// The run over the lines hands over what a replay line after line hands over: the kinds the
// filter takes (all when it names none, and those numbered since, by a consumer that changed the
// store while it was told), a true answer ending its line only or the run, from the first line
// asked for, and nothing once the stop is asked for.
TEST_F(VectorSendersTest, ARunOverTheLinesHandsOverWhatReplaysLineAfterLineDo)
{
    CTestRegion other(L"T:Other");
    CTestRegion third(L"T:Third");
    ISynRegion* aKinds[] = {&m_region, &other, &third};
    std::mt19937 random(212);
    for (int nRound = 0; nRound < 200; ++nRound)
    {
        // Up to 40 lines, some empty, of one-line regions of three kinds.
        std::vector<SStoreRecord> records;
        const int nLines = std::uniform_int_distribution<int>(1, 40)(random);
        for (int y = 0; y < nLines; ++y)
            for (int x = 0, n = std::uniform_int_distribution<int>(0, 5)(random); n > 0; --n, x += 2)
            {
                records.push_back(R(x, y, x + 1, y));
                records.back().m_region.m_pRegion = aKinds[std::uniform_int_distribution<int>(0, 2)(random)];
            }
        // Two stores of the records, their kinds numbered alike: one for each replay.
        CVectorSenders stores[2];
        for (CVectorSenders& store : stores)
        {
            CSendersKeeper keeper(store);
            keeper.Reset();
            for (const SStoreRecord& r : records)
                keeper.Add(r);
        }
        const int nGrowAt = random() % 3 == 0 ? std::uniform_int_distribution<int>(0, 20)(random) : -1;
        // A filter over the kinds numbered now, or none.
        std::vector<char> aFilter;
        if (random() % 4 != 0)
        {
            const ISynRegion* pTaken = aKinds[random() % 3];
            aFilter = stores[0].KindsWhere([&](const ISynRegion* pKind) { return pKind == pTaken || random() % 3 == 0; });
        }
        const int nFirst = std::uniform_int_distribution<int>(-2, nLines + 1)(random);
        const bool bLineOnly = random() % 2 == 0;
        const int nPercent = std::uniform_int_distribution<int>(0, 30)(random);
        const unsigned nSeed = random();

        CRandomStop model(nSeed, nPercent, &stores[0], nGrowAt);
        bool bModelEnded = false;
        for (int y = std::max(nFirst, 0); y < stores[0].GetLineCount() && !bModelEnded; ++y)
            bModelEnded = stores[0].Replay(y, aFilter, model) && !bLineOnly;
        CRandomStop run(nSeed, nPercent, &stores[1], nGrowAt);
        const bool bEnded = stores[1].ReplayLines(nFirst, aFilter, run, nullptr, bLineOnly);
        ASSERT_EQ(bEnded, bModelEnded) << "round " << nRound;
        ASSERT_EQ(run.m_aSeen, model.m_aSeen) << "round " << nRound;
    }

    // A stop asked for before the run: nothing is handed over.
    m_store.Clear();
    Fill({R(0, 0, 1, 0), R(0, 1, 1, 1)});
    const std::atomic<bool> stop{true};
    CRandomStop stopped(1, 0);
    EXPECT_FALSE(m_store.ReplayLines(0, {}, stopped, &stop, true));
    EXPECT_TRUE(stopped.m_aSeen.empty());
}

namespace
{

// A region as a copy or the store reads it back, comparable.
struct SReadRegion
{
    CTextPoint start, end;
    ISynRegion* pRegion;
    std::uint32_t nContext;
    bool operator==(const SReadRegion&) const = default;
};

std::vector<std::vector<SReadRegion>> ReadStore(const CVectorSenders& store)
{
    std::vector<std::vector<SReadRegion>> a(std::size_t(store.GetLineCount()));
    for (int y = 0; y < store.GetLineCount(); ++y)
        for (int x = 0; x < store.GetLineSize(y); ++x)
        {
            const SStateRegion r = store.Get(Pos(x, y)).m_region;
            a[std::size_t(y)].push_back({r.m_ptStart, r.m_ptEnd, r.m_pRegion, r.m_nContext});
        }
    return a;
}

std::vector<std::vector<SReadRegion>> ReadCopy(const CVectorSenders::CRegionCopy& copy)
{
    std::vector<std::vector<SReadRegion>> a(std::size_t(copy.GetLineCount()));
    for (int y = 0; y < copy.GetLineCount(); ++y)
        copy.ForEachRegion(y,
                           [&](const SStateRegion& r)
                           { a[std::size_t(y)].push_back({r.m_ptStart, r.m_ptEnd, r.m_pRegion, r.m_nContext}); });
    return a;
}

} // namespace

// Whatever sequence of edits, line breaks and joins, inserted and erased records, refills and
// copies made whole or in steps, each copy reads as the store read when it was made, and goes on
// reading so while later edits change the store; and the store itself reads as a twin that goes
// through the same changes and is never copied (a line's records moved out of the block its
// copies share, or a shared block handed out again, would show in one or the other). Copies go
// one by one, and now and then all at once, so that the store's blocks are theirs again.
TEST_F(VectorSendersTest, CopiesWholeOrInStepsReadAsTheStoreDidWhenEachWasMade)
{
    std::vector<std::unique_ptr<CTestRegion>> regions;
    for (int n = 0; n < 5; ++n)
        regions.push_back(std::make_unique<CTestRegion>(L"T:R" + std::to_wstring(n)));
    std::mt19937 random(4711);
    const auto Pick = [&](int nFrom, int nTo) { return std::uniform_int_distribution<int>(nFrom, nTo)(random); };
    // A record of the line from column x on, of a random region and context.
    const auto Word = [&](int x, int y)
    {
        SStoreRecord record = Pick(0, 19) == 0 ? R(x, y, 1, y + 1) : R(x, y, x + 2, y);
        record.m_region.m_pRegion = regions[std::size_t(Pick(0, 4))].get();
        record.m_region.m_nContext = std::uint32_t(Pick(0, 2));
        return record;
    };
    CVectorSenders twin;
    const auto Refill = [&](int nLines)
    {
        std::vector<SStoreRecord> records;
        for (int y = 0; y < nLines; ++y)
            for (int x = 0, n = Pick(0, 8); x < n; ++x)
                records.push_back(Word(3 * x, y));
        for (CVectorSenders* pStore : {&m_store, &twin})
        {
            pStore->Clear();
            CSendersKeeper keeper(*pStore);
            keeper.Reset();
            for (const SStoreRecord& r : records)
                keeper.Add(r);
        }
    };
    struct SHeld
    {
        CVectorSenders::CRegionCopy copy;
        std::vector<std::vector<SReadRegion>> expected;
    };
    std::vector<SHeld> held;
    Refill(2000);
    // The one other thread the run meets is the reaper's, which takes each freed block the same way
    // whatever the step: under the thread checker the run takes a share of its steps.
    for (int nStep = 0; nStep < 1500 / QM::Testing::kThreadCheckerShare; ++nStep)
    {
        SCOPED_TRACE("step " + std::to_string(nStep));
        const int nLines = m_store.GetLineCount();
        const int y = Pick(0, nLines - 1);
        const int x = Pick(0, 30);
        // The change, made to both stores.
        std::function<void(CVectorSenders&)> fnChange;
        switch (Pick(0, 11))
        {
        case 0:
        case 1: // typing on a line
        {
            const int n = Pick(1, 3);
            fnChange = [=](CVectorSenders& store) { store.ApplyEdit(CTextPoint(x, y), CTextPoint(x + n, y), true); };
            break;
        }
        case 2: // a line break, or lines pasted
        {
            const CTextPoint to(Pick(0, 5), y + Pick(1, 40));
            fnChange = [=](CVectorSenders& store) { store.ApplyEdit(CTextPoint(x, y), to, true); };
            break;
        }
        case 3: // deleting on a line
        {
            const int n = Pick(1, 6);
            fnChange = [=](CVectorSenders& store) { store.ApplyEdit(CTextPoint(x, y), CTextPoint(x + n, y), false); };
            break;
        }
        case 4: // deleting across lines
        {
            const CTextPoint to(Pick(0, 10), std::min(nLines - 1, y + Pick(1, 30)));
            fnChange = [=](CVectorSenders& store) { store.ApplyEdit(CTextPoint(x, y), to, false); };
            break;
        }
        case 5:
        { // a record inserted at its place
            const Pos at(0, y == 0 ? nLines - 1 : 0);
            if (at.y != y)
            {
                const SStoreRecord record = Word(x, y);
                fnChange = [=](CVectorSenders& store)
                {
                    Pos pos = at;
                    store.Insert(pos, record);
                };
            }
            break;
        }
        case 6:
            if (m_store.GetLineSize(y) > 0)
            {
                const Pos at(Pick(0, m_store.GetLineSize(y) - 1), y);
                fnChange = [=](CVectorSenders& store)
                {
                    Pos pos = at;
                    store.EraseAndAdvance(pos);
                };
            }
            break;
        case 7:
        {
            const int nShift = Pick(-2, 2);
            fnChange = [=](CVectorSenders& store) { store.EraseRange(y, 0, store.GetLineSize(y) / 2, nShift); };
            break;
        }
        case 8:
            if (Pick(0, 1) == 0 && nLines < 4000)
            {
                const int n = Pick(1, 700);
                fnChange = [=](CVectorSenders& store) { store.InsertLines(y, n); };
            }
            else
            {
                const int n = Pick(1, 700);
                fnChange = [=](CVectorSenders& store) { store.RemoveLines(y, y + n); };
            }
            break;
        case 9:
        { // appended after the last record
            const Pos last = m_store.Prev(m_store.GetEnd());
            if (last != CVectorSenders::None())
            {
                const SStateRegion at = m_store.Get(last).m_region;
                const SStateRegion region =
                    Word(at.m_ptEnd.x + 1, std::max(at.m_ptEnd.y, at.m_ptStart.y) + Pick(0, 3)).m_region;
                fnChange = [=, this](CVectorSenders& store)
                {
                    Pos pos = last;
                    store.AppendAfter(pos, &m_state, region);
                };
            }
            break;
        }
        case 10:
            if (Pick(0, 30) == 0)
                Refill(Pick(1, 3000));
            else if (Pick(0, 10) == 0)
            {
                const Pos from(0, std::max(y, nLines - 50));
                fnChange = [=](CVectorSenders& store) { store.EraseFrom(from); };
            }
            break;
        default: // no change: the next copy is the last one again
            break;
        }
        if (fnChange)
        {
            fnChange(m_store);
            fnChange(twin);
        }
        ASSERT_EQ(ReadStore(m_store), ReadStore(twin)) << "the store changed unlike its twin";
        if (Pick(0, 2) == 0)
        {
            SHeld next;
            next.expected = ReadStore(m_store);
            if (Pick(0, 1) == 0)
                next.copy = m_store.CopyRegions();
            else
            {
                m_store.BeginCopy(next.copy);
                const std::size_t nStep = std::size_t(Pick(1, 5000));
                while (!m_store.CopyMore(next.copy, nStep))
                {
                }
            }
            if (held.size() == 4)
                held.erase(held.begin() + Pick(0, 3));
            held.push_back(std::move(next));
        }
        for (std::size_t n = 0; n < held.size(); ++n)
            ASSERT_EQ(ReadCopy(held[n].copy), held[n].expected) << "copy " << n << " of " << held.size();
        if (Pick(0, 40) == 0)
            held.clear();
    }
}

// A run reads its copy on a thread of its own while the store goes on changing on this one
// (typing, line breaks, a refill of the whole store) and makes the next runs' copies: the copy
// reads as the store read when it was made, every time it is read, and the store is as a twin
// that was never copied. (Under the thread checker, a write into a block a copy reads shows.)
TEST_F(VectorSendersTest, ACopyReadOnAnotherThreadReadsAsTheStoreDidWhileTheStoreChanges)
{
    std::vector<std::unique_ptr<CTestRegion>> regions;
    for (int n = 0; n < 4; ++n)
        regions.push_back(std::make_unique<CTestRegion>(L"T:R" + std::to_wstring(n)));
    std::mt19937 random(815);
    const auto Pick = [&](int nFrom, int nTo) { return std::uniform_int_distribution<int>(nFrom, nTo)(random); };
    CVectorSenders twin;
    const auto Refill = [&](int nLines)
    {
        std::vector<SStoreRecord> records;
        for (int y = 0; y < nLines; ++y)
            for (int x = 0, n = Pick(0, 6); x < n; ++x)
            {
                SStoreRecord record = R(3 * x, y, 3 * x + 2, y);
                record.m_region.m_pRegion = regions[std::size_t(Pick(0, 3))].get();
                records.push_back(record);
            }
        for (CVectorSenders* pStore : {&m_store, &twin})
        {
            pStore->Clear();
            CSendersKeeper keeper(*pStore);
            keeper.Reset();
            for (const SStoreRecord& r : records)
                keeper.Add(r);
        }
    };
    Refill(1500);
    for (int nRun = 0; nRun < 6; ++nRun)
    {
        SCOPED_TRACE("run " + std::to_string(nRun));
        CVectorSenders::CRegionCopy copy = m_store.CopyRegions();
        const std::vector<std::vector<SReadRegion>> expected = ReadStore(m_store);
        std::atomic<bool> bStop = false;
        std::atomic<int> nWrong = 0;
        std::atomic<int> nReads = 0;
        std::thread reader(
            [&, pCopy = std::make_unique<CVectorSenders::CRegionCopy>(std::move(copy))]() mutable
            {
                while (!bStop.load() || nReads.load() == 0)
                {
                    if (ReadCopy(*pCopy) != expected)
                        ++nWrong;
                    ++nReads;
                }
                // The copy goes on this thread, as a run's does.
                pCopy.reset();
            });
        for (int nEdit = 0; nEdit < 200; ++nEdit)
        {
            const int y = Pick(0, m_store.GetLineCount() - 1);
            const int x = Pick(0, 20);
            const int nKind = Pick(0, 9);
            for (CVectorSenders* pStore : {&m_store, &twin})
                if (nKind < 6)
                    pStore->ApplyEdit(CTextPoint(x, y), CTextPoint(x + 1, y), nKind < 4);
                else if (nKind < 8)
                    pStore->ApplyEdit(CTextPoint(x, y), CTextPoint(0, y + 1), true);
                else
                    pStore->RemoveLines(y, y + 3);
            // Other runs' copies, made and dropped meanwhile.
            if (nEdit % 50 == 25)
                CVectorSenders::CRegionCopy other = m_store.CopyRegions();
        }
        if (nRun % 3 == 2)
            Refill(1000 + 200 * nRun);
        bStop = true;
        reader.join();
        EXPECT_EQ(nWrong.load(), 0) << "of " << nReads.load() << " reads";
        ASSERT_EQ(ReadStore(m_store), ReadStore(twin));
    }
}

// A bucket keeps its records in one word each while their columns, line counts and kind numbers
// fit in 16 bits (15 for the line count), in two words each once one does not. Three stores go
// through the same seeded run of inserts, erases, column moves, line inserts and removals, edits
// and restarts: a plain model of buckets, a store whose records are narrow until a long line, a
// tall comment or a move makes them wide, and a twin whose kinds are all numbered past 65,535
// (every bucket wide from its first record). Each step all three read the same records, replays by
// kind hand over the same regions, and copies made on the way read as the store did then.
TEST_F(VectorSendersTest, NarrowAndWideBucketsReadAsPlainRecordsThroughARandomRun)
{
    std::vector<std::unique_ptr<CTestRegion>> regions;
    for (int n = 0; n < 4; ++n)
        regions.push_back(std::make_unique<CTestRegion>(L"T:R" + std::to_wstring(n)));
    CState other{nullptr};
    other.m_bRestart = false;
    CVectorSenders wide;
    // The twin's numbers 1 to 65,535 go to kinds the run never names, so that its own come after.
    {
        for (std::uint32_t n = 1; n < 65536; ++n)
        {
            SStoreRecord record = R(0, 0, 1, 0);
            record.m_region.m_nContext = 0x40000000u + n;
            Pos pos(static_cast<int>(n) - 1, 0);
            wide.Insert(pos, record);
        }
        wide.EraseFrom(Pos(0, 0));
        ASSERT_EQ(wide.GetCount(), 0u);
    }
    // The model: a line's records as the store hands them out, the end line as a count from the
    // start line (a line inserted above moves both).
    struct SPlain
    {
        SStoreRecord record;
        int nLines;
    };
    std::vector<std::vector<SPlain>> model(1);
    std::mt19937 random(2024);
    const auto Pick = [&](int nFrom, int nTo) { return std::uniform_int_distribution<int>(nFrom, nTo)(random); };
    // Columns near the last one a narrow record holds (a record's start below it and its end past
    // it too), far beyond it, and the usual ones.
    const auto Column = [&]
    {
        const int n = Pick(0, 19);
        return n < 2 ? Pick(65525, 65545) : (n < 3 ? Pick(65546, 140000) : Pick(0, 120));
    };
    const auto Record = [&](int y)
    {
        const int x = Column();
        const int nLines = Pick(0, 29) == 0 ? Pick(1, 3) : (Pick(0, 799) == 0 ? Pick(32760, 32800) : 0);
        SStoreRecord record = R(x, y, nLines == 0 ? x + Pick(1, 9) : Column(), y + nLines,
                                Pick(0, 4) == 0 ? &other : &m_state);
        record.m_region.m_pRegion = regions[std::size_t(Pick(0, 3))].get();
        record.m_region.m_nContext = std::uint32_t(Pick(0, 2));
        record.m_bEncloses = Pick(0, 39) == 0;
        return record;
    };
    const auto ModelCount = [&]
    {
        std::size_t n = 0;
        for (const auto& line : model)
            n += line.size();
        return n;
    };
    const auto Same = [](const SStoreRecord& a, const SStoreRecord& b)
    { return a.IsSame(b) && a.m_bEncloses == b.m_bEncloses; };
    // The lines [nFrom, nTo] (clipped to the store's) read as the model's.
    const auto ExpectAsModel = [&](CVectorSenders& store, const char* pName, int nFrom, int nTo)
    {
        ASSERT_EQ(store.GetLineCount(), static_cast<int>(model.size())) << pName;
        for (int y = std::max(nFrom, 0); y <= std::min(nTo, store.GetLineCount() - 1); ++y)
        {
            ASSERT_EQ(store.GetLineSize(y), static_cast<int>(model[std::size_t(y)].size())) << pName << " line " << y;
            for (int x = 0; x < store.GetLineSize(y); ++x)
                ASSERT_TRUE(Same(store.Get(Pos(x, y)), model[std::size_t(y)][std::size_t(x)].record))
                    << pName << " record " << x << " of line " << y;
        }
        ASSERT_EQ(store.GetCount(), ModelCount()) << pName;
    };
    const auto Replayed = [&](CVectorSenders& store, int nFirst, int nLast)
    {
        const std::vector<char> aKinds =
            store.KindsWhere([&](const ISynRegion* p) { return p == regions[1].get() || p == regions[2].get(); });
        CRecordingConsumer consumer;
        if (nLast < 0)
            store.ReplayFrom(nFirst, aKinds, consumer, nullptr);
        else
            for (int y = nFirst; y <= std::min(nLast, store.GetLineCount() - 1); ++y)
                store.Replay(y, aKinds, consumer);
        return consumer.m_aSeen;
    };
    // The model after an edit or a restart search, whose effect the model leaves to the store.
    const auto ModelFrom = [&](CVectorSenders& store)
    {
        model.assign(std::size_t(store.GetLineCount()), {});
        for (int y = 0; y < store.GetLineCount(); ++y)
            for (int x = 0; x < store.GetLineSize(y); ++x)
            {
                const SStoreRecord record = store.Get(Pos(x, y));
                model[std::size_t(y)].push_back({record, record.m_region.m_ptEnd.y - y});
            }
    };
    struct SHeld
    {
        CVectorSenders::CRegionCopy copy;
        std::vector<std::vector<SSeen>> expected;
    };
    std::vector<SHeld> held;
    const auto Seen = [](const SStateRegion& r)
    {
        return SSeen{r.m_pRegion->GetKey(), r.m_ptStart.x, r.m_ptStart.y, r.m_ptEnd.x, r.m_ptEnd.y, r.m_nContext};
    };
    int nWidened = 0;
    // Under the thread checker a share of the steps, as in the run of copies above.
    const int nSteps = 3000 / QM::Testing::kThreadCheckerShare;
    for (int nStep = 0; nStep < nSteps; ++nStep)
    {
        SCOPED_TRACE("step " + std::to_string(nStep));
        const int nLines = static_cast<int>(model.size());
        const int y = Pick(0, nLines - 1);
        const int nSize = static_cast<int>(model[std::size_t(y)].size());
        switch (Pick(0, 13))
        {
        case 0:
        case 1:
        case 2:
        case 3: // a record where a parse puts it: at the position, or by its start in its line
        {
            const SStoreRecord record = Record(Pick(0, 2) == 0 ? y : Pick(0, nLines));
            const bool bHere = Pick(0, 1) == 0;
            const Pos at(bHere ? Pick(0, nSize) : 0, y);
            const int nLine = record.m_region.m_ptStart.y;
            while (static_cast<int>(model.size()) <= std::max(nLine, record.m_region.m_ptEnd.y))
                model.emplace_back();
            auto& line = model[std::size_t(nLine)];
            std::size_t nAt = std::size_t(at.x);
            // (By halving, as the store looks: a line the run left out of order answers as there.)
            if (at.y != nLine || record.m_bEncloses)
                nAt = std::size_t(std::upper_bound(line.begin(), line.end(), record.m_region.m_ptStart.x,
                                                   [](int x, const SPlain& p)
                                                   { return x < p.record.m_region.m_ptStart.x; }) -
                                  line.begin());
            line.insert(line.begin() + std::ptrdiff_t(nAt),
                        SPlain{record, record.m_region.m_ptEnd.y - record.m_region.m_ptStart.y});
            for (CVectorSenders* pStore : {&m_store, &wide})
            {
                Pos pos = at;
                pStore->Insert(pos, record);
                ASSERT_EQ(pos, Pos(static_cast<int>(nAt), nLine));
            }
            break;
        }
        case 4: // a record erased
            if (nSize > 0)
            {
                const int x = Pick(0, nSize - 1);
                model[std::size_t(y)].erase(model[std::size_t(y)].begin() + x);
                for (CVectorSenders* pStore : {&m_store, &wide})
                {
                    Pos pos(x, y);
                    pStore->EraseAndAdvance(pos);
                }
            }
            break;
        case 5:
        case 6: // records dropped and the rest of the line moved, far to the right now and then
        {
            const int nStart = Pick(0, nSize), nEnd = Pick(nStart, nSize);
            const int nShift = Pick(0, 5) == 0 ? Pick(60000, 80000) : Pick(0, 6);
            auto& line = model[std::size_t(y)];
            line.erase(line.begin() + nStart, line.begin() + nEnd);
            for (auto it = line.begin() + nStart; it != line.end(); ++it)
            {
                it->record.m_region.m_ptStart.x += nShift;
                if (it->nLines == 0)
                    it->record.m_region.m_ptEnd.x += nShift;
            }
            for (CVectorSenders* pStore : {&m_store, &wide})
                pStore->EraseRange(y, nStart, nEnd, nShift);
            break;
        }
        case 7: // empty lines inserted: every later record moves down
        {
            const int nCount = Pick(1, 3);
            model.insert(model.begin() + y + 1, std::size_t(nCount), {});
            for (std::size_t n = std::size_t(y) + 1 + std::size_t(nCount); n < model.size(); ++n)
                for (SPlain& plain : model[n])
                {
                    plain.record.m_region.m_ptStart.y += nCount;
                    plain.record.m_region.m_ptEnd.y += nCount;
                }
            for (CVectorSenders* pStore : {&m_store, &wide})
                pStore->InsertLines(y, nCount);
            break;
        }
        case 8: // lines removed with their records: every later record moves up
        {
            const int nLast = std::min(nLines - 1, y + Pick(1, 3));
            if (nLast <= y)
                break;
            model.erase(model.begin() + y + 1, model.begin() + nLast + 1);
            for (std::size_t n = std::size_t(y) + 1; n < model.size(); ++n)
                for (SPlain& plain : model[n])
                {
                    plain.record.m_region.m_ptStart.y -= nLast - y;
                    plain.record.m_region.m_ptEnd.y -= nLast - y;
                }
            for (CVectorSenders* pStore : {&m_store, &wide})
                pStore->RemoveLines(y, nLast);
            break;
        }
        case 9:
        case 10:
        case 11: // an edit, or a restart search that makes it: both stores answer alike
        {
            const int x = Column();
            const bool bInserted = Pick(0, 1) == 0;
            const bool bBreak = Pick(0, 2) == 0;
            const CTextPoint from(x, y);
            const CTextPoint to = bBreak ? CTextPoint(Pick(0, 70000), y + Pick(1, 2)) : CTextPoint(x + Pick(1, 70000), y);
            if (Pick(0, 1) == 0)
                EXPECT_EQ(m_store.ApplyEdit(from, to, bInserted), wide.ApplyEdit(from, to, bInserted));
            else
            {
                SRestart a, b;
                const bool bA = m_store.FindRestart(from, to, bInserted, a);
                ASSERT_EQ(bA, wide.FindRestart(from, to, bInserted, b));
                if (bA)
                {
                    EXPECT_EQ(a.m_ptKeeper, b.m_ptKeeper);
                    EXPECT_EQ(a.m_pState, b.m_pState);
                    EXPECT_EQ(a.m_region.m_ptStart, b.m_region.m_ptStart);
                    EXPECT_EQ(a.m_region.m_ptEnd, b.m_region.m_ptEnd);
                }
            }
            ModelFrom(wide);
            break;
        }
        case 12: // everything from a position on
            if (Pick(0, 9) == 0)
            {
                const int x = Pick(0, nSize);
                model[std::size_t(y)].resize(std::size_t(x));
                for (std::size_t n = std::size_t(y) + 1; n < model.size(); ++n)
                    model[n].clear();
                for (CVectorSenders* pStore : {&m_store, &wide})
                    pStore->EraseFrom(Pos(x, y));
            }
            break;
        case 13: // a copy, read later
        {
            SHeld copy{m_store.CopyRegions(), {}};
            for (const auto& line : model)
            {
                copy.expected.emplace_back();
                for (const SPlain& plain : line)
                    copy.expected.back().push_back(Seen(plain.record.m_region));
            }
            held.push_back(std::move(copy));
            if (held.size() > 3)
                held.erase(held.begin());
            break;
        }
        }
        // The lines around the step's each time, every line now and then (a store of a tall
        // comment's lines read whole at every step takes too long).
        const bool bWhole = nStep % 40 == 39;
        const int nFrom = bWhole ? 0 : y - 3, nTo = bWhole ? INT_MAX : y + 3;
        ASSERT_NO_FATAL_FAILURE(ExpectAsModel(m_store, "store", nFrom, nTo));
        ASSERT_NO_FATAL_FAILURE(ExpectAsModel(wide, "wide twin", nFrom, nTo));
        const int nFirst = bWhole ? Pick(0, static_cast<int>(model.size()) - 1) : std::max(0, y - 3);
        ASSERT_EQ(Replayed(m_store, nFirst, bWhole ? -1 : nTo), Replayed(wide, nFirst, bWhole ? -1 : nTo));
        for (const SHeld& copy : held)
        {
            if (!bWhole)
                break;
            std::vector<std::vector<SSeen>> read;
            for (int n = 0; n < copy.copy.GetLineCount(); ++n)
            {
                read.emplace_back();
                copy.copy.ForEachRegion(n, [&](const SStateRegion& r) { read.back().push_back(Seen(r)); });
            }
            ASSERT_EQ(read, copy.expected) << "a copy";
        }
        for (int n = std::max(nFrom, 0); n <= std::min<int>(nTo, static_cast<int>(model.size()) - 1); ++n)
            for (const SPlain& plain : model[std::size_t(n)])
                if (plain.record.m_region.m_ptEnd.x > 0xffff || plain.record.m_region.m_ptStart.x > 0xffff ||
                    plain.nLines > 0x7fff)
                {
                    ++nWidened;
                    break;
                }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectAsModel(m_store, "store", 0, INT_MAX));
    ASSERT_NO_FATAL_FAILURE(ExpectAsModel(wide, "wide twin", 0, INT_MAX));
    // The run met wide records often, not once (more than once in six steps).
    EXPECT_GT(nWidened, nSteps / 6);
}

// The list a parse that keeps no store gathers its regions in: a seeded run of appends (through
// several doublings of its room), clears and releases against a plain vector; a clear keeps the
// room, a release gives it back, and the regions always lie in one block in their order.
TEST(OnceRegionsTest, AppendsClearsAndReleasesKeepTheRegionsOfAPlainVector)
{
    std::mt19937 random(134);
    COnceRegions list;
    std::vector<SStateRegion> model;
    for (int nStep = 0; nStep < 40000; ++nStep)
    {
        const unsigned nWhat = random() % 1000;
        if (nWhat == 0)
        {
            const std::size_t nRoom = list.capacity();
            list.clear();
            model.clear();
            EXPECT_EQ(list.capacity(), nRoom);
        }
        else if (nWhat == 1)
        {
            list.Release();
            model.clear();
            EXPECT_EQ(list.capacity(), 0u);
            EXPECT_EQ(list.data(), nullptr);
        }
        else
        {
            SStateRegion region;
            region.m_nValid = int(random() % 11);
            region.m_ptStart = CTextPoint(int(random() % 80), nStep);
            region.m_ptEnd = CTextPoint(int(random() % 80), nStep + int(random() % 3));
            region.m_nContext = std::uint32_t(random());
            region.m_pRegion = reinterpret_cast<ISynRegion*>(std::uintptr_t(random()) << 4);
            list.push_back(region);
            model.push_back(region);
        }
        ASSERT_EQ(list.size(), model.size()) << "step " << nStep;
        ASSERT_EQ(list.empty(), model.empty());
        ASSERT_GE(list.capacity(), list.size());
        if (!model.empty())
        {
            const SStateRegion& a = list.back();
            const SStateRegion& b = model.back();
            ASSERT_TRUE(a.m_nValid == b.m_nValid && a.m_ptStart == b.m_ptStart && a.m_ptEnd == b.m_ptEnd &&
                        a.m_nContext == b.m_nContext && a.m_pRegion == b.m_pRegion)
                << "step " << nStep;
            ASSERT_EQ(list.end() - list.begin(), std::ptrdiff_t(model.size()));
        }
        if (nStep % 997 == 0)
        {
            for (std::size_t i = 0; i < model.size(); ++i)
            {
                ASSERT_TRUE(list[i].m_ptStart == model[i].m_ptStart && list.data()[i].m_pRegion == model[i].m_pRegion &&
                            list[i].m_nContext == model[i].m_nContext)
                    << "step " << nStep << ", region " << i;
            }
        }
    }
}
