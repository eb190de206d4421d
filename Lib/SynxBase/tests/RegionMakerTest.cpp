// The region maker: regions for small token sequences.

#include "Lib/SynxBase/OnceRegions.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/tests/LexTestKit.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

struct RegionMakerTest : ::testing::Test
{
    CTestRegion A{L"T:A"}, B{L"T:B"}, C{L"T:C"};
    CRecordingConsumer consumer;
    CRegionMaker maker{&consumer};

    // "foo" at column 2 after two blanks, "(" glued at 5, "bar" at 7 after one blank.
    CWordToken foo = MakeToken<CWordToken>(L"foo", 2, 0, 2);
    CPunctToken paren = MakeToken<CPunctToken>(L"(", 5, 0);
    CWordToken bar = MakeToken<CWordToken>(L"bar", 7, 0, 1);
};

} // namespace

TEST_F(RegionMakerTest, SequencesBecomeRegions)
{
    // A region opens at the lead position of its first token and grows in place.
    maker.ExtendFirstRegion(foo);
    maker.ExtendFirstRegion(paren);
    maker.CloseRegions(&A, nullptr, 7);
    // A second record beside the first; a null name leaves the first open.
    maker.ExtendFirstRegion(bar);
    maker.ExtendSecondRegion(bar);
    maker.CloseRegions(nullptr, &B, 3);
    EXPECT_TRUE(maker.HasFirstRegion());
    maker.CloseRegions(&C, nullptr, 4);
    EXPECT_EQ(consumer.m_aSeen, (std::vector<SSeen>{{L"T:A", 0, 0, 6, 0, 7},
                                                    {L"T:B", 6, 0, 10, 0, 3},
                                                    {L"T:C", 6, 0, 10, 0, 4}}));
    EXPECT_EQ(maker.GetLastEnd(), QM::Base::CTextPoint(10, 0));
}

TEST_F(RegionMakerTest, ClosingNamesOnlyWhatIsOpen)
{
    maker.ExtendFirstRegion(foo);
    maker.CloseRegions(nullptr, &B, 1); // only the first is open: nothing happens
    EXPECT_TRUE(consumer.m_aSeen.empty());
    EXPECT_TRUE(maker.HasFirstRegion());
    maker.CloseRegions(&A, &B, 1);
    EXPECT_EQ(consumer.m_aSeen, (std::vector<SSeen>{{L"T:A", 0, 0, 5, 0, 1}}));
    EXPECT_FALSE(maker.HasFirstRegion());
}

TEST_F(RegionMakerTest, CopyGivesTwoEqualRangesAndLeavesTheSecondRecord)
{
    maker.ExtendFirstRegion(foo);
    maker.ExtendSecondRegion(bar);
    maker.CloseRegionWithCopy(&A, &B, 9);
    EXPECT_EQ(consumer.m_aSeen, (std::vector<SSeen>{{L"T:A", 0, 0, 5, 0, 9}, {L"T:B", 0, 0, 5, 0, 0}}));
    EXPECT_TRUE(maker.HasSecondRegion());
    // Without a first record nothing is handed over.
    consumer.m_aSeen.clear();
    maker.CloseRegionWithCopy(&A, &B, 9);
    EXPECT_TRUE(consumer.m_aSeen.empty());
}

TEST_F(RegionMakerTest, MergeMovesTheSecondRecordsStartOrFoldsItIntoTheFirst)
{
    // Shift 0 with only the second open: it becomes the first, same range.
    maker.ExtendSecondRegion(foo);
    maker.MergeSecondRegion(0);
    EXPECT_FALSE(maker.HasSecondRegion());
    maker.CloseRegions(&A, nullptr, 0);

    // A shift gives the second record's first column to the first.
    maker.ExtendFirstRegion(foo);  // 0..5
    maker.ExtendSecondRegion(bar); // 6..10
    maker.MergeSecondRegion(1);
    maker.CloseRegions(&A, &B, 2);
    EXPECT_EQ(consumer.m_aSeen, (std::vector<SSeen>{{L"T:A", 0, 0, 5, 0, 0},
                                                    {L"T:A", 0, 0, 7, 0, 2},
                                                    {L"T:B", 7, 0, 10, 0, 2}}));
    // Nothing open: nothing to merge.
    maker.MergeSecondRegion(0);
    EXPECT_FALSE(maker.HasFirstRegion());
}

TEST_F(RegionMakerTest, ResetDropsPendingRecords)
{
    maker.ExtendFirstRegion(foo);
    maker.ExtendSecondRegion(bar);
    SStateRegion from;
    from.m_ptStart = {3, 4};
    from.m_ptEnd = {8, 4};
    maker.Reset(&from);
    EXPECT_EQ(maker.GetLastStart(), QM::Base::CTextPoint(3, 4));
    EXPECT_EQ(maker.GetLastEnd(), QM::Base::CTextPoint(8, 4));
    maker.Reset(nullptr);
    maker.CloseRegions(&A, &B, 0);
    EXPECT_TRUE(consumer.m_aSeen.empty());
    EXPECT_EQ(maker.GetLastEnd(), QM::Base::CTextPoint());
}

TEST_F(RegionMakerTest, AConsumerThatOpensARegionWhileTakingOneIsAnError)
{
    maker.ExtendFirstRegion(foo);
    consumer.m_fnOnRegion = [&] { maker.ExtendFirstRegion(bar); };
    EXPECT_THROW(maker.CloseRegions(&A, nullptr, 0), QM::Base::CCriticalError);
    EXPECT_EQ(consumer.m_aSeen.size(), 1u);
}

TEST_F(RegionMakerTest, NeedsALiveConsumer)
{
    EXPECT_THROW(CRegionMaker(nullptr), QM::Base::CAccessViolation);
    CRecordingConsumer dead;
    dead.m_nValid = 100;
    EXPECT_THROW(CRegionMaker{&dead}, QM::Base::CAccessViolation);
}

namespace
{

SSeen Seen(const SStateRegion& region)
{
    return {region.m_pRegion ? region.m_pRegion->GetKey() : L"<null>", region.m_ptStart.x, region.m_ptStart.y,
            region.m_ptEnd.x,  region.m_ptEnd.y,                       region.m_nContext};
}

} // namespace

// A parse made once keeps its regions in a list and tells its live consumer only of the kinds it
// hears. The kinds here are made one after another, as a region set's are, so kinds 64 apart
// share the maker's first look: each must still be kept and told exactly as it would be to a
// consumer hearing every region. Random runs of first and second records closed in every way,
// against a maker handing everything to a plain consumer.
TEST(RegionMakerKeepIn, AListKeepsEveryRegionAndTheLiveConsumerHearsExactlyItsKinds)
{
    std::vector<std::unique_ptr<CTestRegion>> aKinds;
    for (int i = 0; i < 200; ++i)
        aKinds.push_back(std::make_unique<CTestRegion>(L"T:K" + std::to_wstring(i)));
    const auto K = [&](int i) -> const ISynRegion* { return aKinds[static_cast<std::size_t>(i)].get(); };
    struct SCase
    {
        const char* szWhat;
        bool bEvery;
        std::array<int, IStateRegionHandler::kFewKinds> aLive; // -1: no kind
    };
    const SCase aCases[] = {
        {"every kind", true, {-1, -1, -1, -1}},
        {"three kinds and a free place", false, {0, 5, 70, -1}},
        {"kinds sharing a look with others", false, {3, 67, 131, 195}},
        {"one kind", false, {64, -1, -1, -1}},
        {"no kind", false, {-1, -1, -1, -1}},
    };
    const CWordToken word = MakeToken<CWordToken>(L"w", 0, 0);
    for (const SCase& test : aCases)
        for (unsigned nSeed = 1; nSeed <= 4; ++nSeed)
        {
            SCOPED_TRACE(std::string(test.szWhat) + ", seed " + std::to_string(nSeed));
            std::mt19937 random(nSeed);
            CRecordingConsumer plain, live, unused;
            CRegionMaker model(&plain), maker(&unused);
            COnceRegions list;
            const ISynRegion* aLive[IStateRegionHandler::kFewKinds] = {};
            for (std::size_t i = 0; i < std::size(aLive); ++i)
                aLive[i] = test.aLive[i] < 0 ? nullptr : K(test.aLive[i]);
            maker.KeepIn(&list, &live, test.bEvery, aLive);
            int x = 0;
            for (int nStep = 0; nStep < 3000; ++nStep)
            {
                // (Positions only: the maker never reads a token's text.)
                const int nLead = x;
                x += 1 + static_cast<int>(random() % 3);
                CWordToken token = word;
                token.Set(L"w", QM::Base::CTextPoint(x - 1, 0), QM::Base::CTextPoint(nLead, 0));
                const unsigned nWhat = random() % 8;
                for (CRegionMaker* p : {&model, &maker})
                {
                    if (nWhat < 5)
                        p->ExtendFirstRegion(token);
                    if (nWhat >= 3 && nWhat < 7)
                        p->ExtendSecondRegion(token);
                }
                // Mostly the first record alone is named; now and then the second, both, or the
                // first with a copy.
                const unsigned nClose = random() % 10;
                ISynRegion* pReg = nClose < 8 || nClose == 9 ? aKinds[random() % aKinds.size()].get() : nullptr;
                ISynRegion* pTemp = nClose >= 6 ? aKinds[random() % aKinds.size()].get() : nullptr;
                const std::uint32_t nContext = random() % 5;
                for (CRegionMaker* p : {&model, &maker})
                    if (nClose == 9)
                        p->CloseRegionWithCopy(pReg, pTemp, nContext);
                    else
                        p->CloseRegions(pReg, pTemp, nContext);
            }
            maker.KeepIn(nullptr);
            EXPECT_TRUE(unused.m_aSeen.empty());
            std::vector<SSeen> aKept;
            for (const SStateRegion& region : list)
                aKept.push_back(Seen(region));
            ASSERT_EQ(aKept, plain.m_aSeen);
            std::vector<SSeen> aHeard;
            for (const SSeen& seen : plain.m_aSeen)
            {
                bool bHears = test.bEvery;
                for (const int nLive : test.aLive)
                    bHears = bHears || (nLive >= 0 && seen.sKey == L"T:K" + std::to_wstring(nLive));
                if (bHears)
                    aHeard.push_back(seen);
            }
            EXPECT_EQ(live.m_aSeen, aHeard);
            EXPECT_GT(aKept.size(), 2000u);
        }
}
