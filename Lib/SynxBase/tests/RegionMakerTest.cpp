// The region maker: regions for small token sequences.

#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/tests/LexTestKit.h"

#include <gtest/gtest.h>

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
