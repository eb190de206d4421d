// The selection record: copying, ordering, its document ranges (including
// the range an edit acts on across right-to-left runs), and the rectangle and
// per-line parts of a block selection.

#include "ViewLayout.h"

#include "Interface/Editor/IDocBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using QM::Base::CTextPoint;
using namespace QM::Editor;
using namespace QM::Editor::Test;

namespace
{

SViewRange RangeOf(CViewLayout& layout, CTextPoint from, CTextPoint to, bool bBlock)
{
    return SViewRange(layout.ViewAt(from.x, from.y), layout.ViewAt(to.x, to.y), bBlock);
}

std::string Where(const CTextPoint& pt)
{
    return "(" + std::to_string(pt.x) + ", " + std::to_string(pt.y) + ")";
}

// What Begin() of the view buffer's interface gives is all the constructor needs.
struct SViewBufferFace
{
    CViewTextIterator Begin() { return m_pView->Begin(); }
    CViewTextBuffer* m_pView;
};

} // namespace

TEST(ViewRange, FromADocumentRange)
{
    CViewLayout layout(L"abcdefghij\nxy", SLayoutOptions{{}, 48, {}});
    const SDocRange docRange(layout.DocAt(2, 0), layout.DocAt(5, 0));

    const SViewRange range(layout.m_view, docRange);
    EXPECT_EQ(range.begin.GetPos(), CTextPoint(2, 0));
    EXPECT_EQ(range.end.GetPos(), CTextPoint(0, 1)); // the wrap point
    EXPECT_FALSE(range.m_bBlock);
    EXPECT_FALSE(range.m_bReversed);
    EXPECT_TRUE(range.m_blocks.empty());
    EXPECT_EQ(range.m_nValid, QM::Base::kValidAlive);

    SViewBufferFace face{&layout.m_view};
    const SViewRange viaFace(face, SDocRange(layout.DocAt(1, 1), layout.DocAt(9, 0)));
    EXPECT_EQ(viaFace.begin.GetPos(), CTextPoint(1, 2));
    EXPECT_EQ(viaFace.end.GetPos(), CTextPoint(4, 1));
}

// A copy takes the ends and the block flag, never the block parts or the
// reversed flag; assignment does the same.
TEST(ViewRange, CopyAndAssignment)
{
    CViewLayout layout(L"abcdef\nab\nabcdefgh");
    SViewRange source = RangeOf(layout, CTextPoint(4, 2), CTextPoint(1, 0), true);
    source.Normalize();
    source.GetBlockRanges();
    ASSERT_TRUE(source.m_bReversed);
    ASSERT_FALSE(source.m_blocks.empty());

    const SViewRange copy(source);
    EXPECT_EQ(copy.begin.GetPos(), CTextPoint(1, 0));
    EXPECT_EQ(copy.end.GetPos(), CTextPoint(4, 2));
    EXPECT_TRUE(copy.m_bBlock);
    EXPECT_FALSE(copy.m_bReversed);
    EXPECT_TRUE(copy.m_blocks.empty());

    SViewRange target = RangeOf(layout, CTextPoint(0, 1), CTextPoint(0, 1), false);
    target.GetBlockRanges();
    target = source;
    EXPECT_EQ(target.begin.GetPos(), CTextPoint(1, 0));
    EXPECT_EQ(target.end.GetPos(), CTextPoint(4, 2));
    EXPECT_TRUE(target.m_bBlock);
    EXPECT_FALSE(target.m_bReversed);
    EXPECT_TRUE(target.m_blocks.empty());
}

TEST(ViewRange, EndsMustShareTheirViewBuffer)
{
    CViewLayout one(L"ab");
    CViewLayout other(L"cd");
    EXPECT_THROW(SViewRange(one.ViewAt(0, 0), other.ViewAt(1, 0), false), QM::Base::CCriticalError);

    SViewRange target = RangeOf(one, CTextPoint(1, 0), CTextPoint(2, 0), false);
    const SViewRange foreign = RangeOf(other, CTextPoint(0, 0), CTextPoint(0, 0), true);
    ExpectCritical([&] { target = foreign; }, {L"&m_buffer == &(it.m_buffer)", 436, "lib/buffer/Iterator"});
    EXPECT_EQ(target.begin.GetPos(), CTextPoint(1, 0));
    EXPECT_EQ(target.end.GetPos(), CTextPoint(2, 0));
    EXPECT_FALSE(target.m_bBlock);
}

TEST(ViewRange, Normalize)
{
    CViewLayout layout(L"abcdef\nab\nabcdefgh");
    struct SCase
    {
        CTextPoint begin, end;
        CTextPoint sortedBegin, sortedEnd;
        bool bReversed;
    };
    const std::vector<SCase> cases = {
        {CTextPoint(1, 0), CTextPoint(4, 2), CTextPoint(1, 0), CTextPoint(4, 2), false},
        {CTextPoint(4, 2), CTextPoint(1, 0), CTextPoint(1, 0), CTextPoint(4, 2), true},
        {CTextPoint(5, 0), CTextPoint(2, 0), CTextPoint(2, 0), CTextPoint(5, 0), true},
        {CTextPoint(1, 2), CTextPoint(6, 0), CTextPoint(6, 0), CTextPoint(1, 2), true},
        {CTextPoint(3, 1), CTextPoint(3, 1), CTextPoint(3, 1), CTextPoint(3, 1), false},
    };
    for (const SCase& c : cases)
    {
        SViewRange range = RangeOf(layout, c.begin, c.end, false);
        range.Normalize();
        EXPECT_EQ(range.begin.GetPos(), c.sortedBegin) << Where(c.begin);
        EXPECT_EQ(range.end.GetPos(), c.sortedEnd) << Where(c.begin);
        EXPECT_EQ(range.m_bReversed, c.bReversed) << Where(c.begin);
        // A second call finds the ends in order and keeps the flag.
        range.Normalize();
        EXPECT_EQ(range.m_bReversed, c.bReversed) << Where(c.begin);
    }
}

// Over ordinary cells the edit acts on exactly the selection's document range.
TEST(ViewRange, EditRangeOfOrdinaryCellsIsTheDocumentRange)
{
    CViewLayout layout(L"    if ($a) {\n  one();\n} two();",
                       SLayoutOptions{{SFold{CTextPoint(12, 0), CTextPoint(1, 2)}}, 0, {}});
    for (const auto& [from, to] : std::vector<std::pair<CTextPoint, CTextPoint>>{
             {CTextPoint(0, 0), CTextPoint(3, 0)},
             {CTextPoint(2, 0), CTextPoint(20, 0)},
             {CTextPoint(14, 0), CTextPoint(11, 0)},
             {CTextPoint(12, 0), CTextPoint(13, 0)},
         })
    {
        const SViewRange range = RangeOf(layout, from, to, false);
        const SDocRange docRange = range.GetDocRange();
        SViewRange sorted(range);
        sorted.Normalize();
        const SDocRange sortedDocRange = sorted.GetDocRange();
        const SDocRange editRange = range.GetEditRange();
        EXPECT_EQ(editRange.begin.GetPos(), sortedDocRange.begin.GetPos()) << Where(from);
        EXPECT_EQ(editRange.end.GetPos(), sortedDocRange.end.GetPos()) << Where(from);
        EXPECT_EQ(docRange.begin.GetPos(), range.begin.GetDocPos().GetPos()) << Where(from);
        EXPECT_EQ(docRange.end.GetPos(), range.end.GetDocPos().GetPos()) << Where(from);
    }
}

// "x", three right-to-left characters at document columns 1 to 3, "y", "z":
// the view shows x, 3, 2, 1, y, z. An end on a right-to-left cell makes the
// edit act on the characters the selected cells show.
TEST(ViewRange, EditRangeAcrossARightToLeftRun)
{
    CViewLayout layout(L"x\u05D0\u05D1\u05D2yz\nab");
    struct SCase
    {
        CTextPoint begin, end;
        int nFrom, nTo;
    };
    const std::vector<SCase> cases = {
        {CTextPoint(1, 0), CTextPoint(3, 0), 2, 4}, // both ends on the run: the cells show 3 and 2
        {CTextPoint(3, 0), CTextPoint(1, 0), 2, 4}, // the same, made backwards
        {CTextPoint(2, 0), CTextPoint(5, 0), 1, 3}, // from inside the run to ordinary text
        {CTextPoint(1, 0), CTextPoint(6, 0), 1, 4}, // from the run's first cell to the line end
        {CTextPoint(0, 0), CTextPoint(2, 0), 0, 1}, // from ordinary text into the run
        {CTextPoint(4, 0), CTextPoint(5, 0), 4, 5}, // no end on the run
    };
    for (const SCase& c : cases)
    {
        const SDocRange range = RangeOf(layout, c.begin, c.end, false).GetEditRange();
        EXPECT_EQ(range.begin.GetPos(), CTextPoint(c.nFrom, 0)) << Where(c.begin) << " - " << Where(c.end);
        EXPECT_EQ(range.end.GetPos(), CTextPoint(c.nTo, 0)) << Where(c.begin) << " - " << Where(c.end);
    }
}

// Lines "abcdef", "ab", "abcdefgh" at 8 x 16 px.
class CBlockSelection : public ::testing::Test
{
protected:
    CBlockSelection() : m_layout(L"abcdef\nab\nabcdefgh") {}

    SViewRange Range(CTextPoint from, CTextPoint to, bool bBlock)
    {
        return RangeOf(m_layout, from, to, bBlock);
    }

    CViewLayout m_layout;
};

TEST_F(CBlockSelection, SelectionRectangle)
{
    struct SCase
    {
        CTextPoint begin, end;
        bool bExtraLine;
        Win::RECT rc;
    };
    const std::vector<SCase> cases = {
        {CTextPoint(1, 0), CTextPoint(4, 2), false, Win::RECT{8, 0, 32, 48}},
        {CTextPoint(1, 0), CTextPoint(4, 2), true, Win::RECT{8, 0, 32, 64}},
        {CTextPoint(4, 0), CTextPoint(1, 2), false, Win::RECT{8, 0, 32, 48}},
        {CTextPoint(1, 1), CTextPoint(5, 1), false, Win::RECT{8, 16, 40, 32}}, // into virtual space
        {CTextPoint(2, 0), CTextPoint(2, 2), false, Win::RECT{0, 0, INT_MAX, 48}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Range(c.begin, c.end, true).GetSelectionRect(c.bExtraLine), c.rc)
            << Where(c.begin) << " - " << Where(c.end) << " extra " << c.bExtraLine;
}

// A block over three view lines: one part per line, between the block's
// pixel columns; the short middle line's part reaches into virtual space.
TEST_F(CBlockSelection, BlockPartsPerLine)
{
    const std::vector<std::pair<CTextPoint, CTextPoint>> expected = {
        {CTextPoint(1, 0), CTextPoint(4, 0)},
        {CTextPoint(1, 1), CTextPoint(4, 1)},
        {CTextPoint(1, 2), CTextPoint(4, 2)},
    };
    for (const auto& [from, to] : std::vector<std::pair<CTextPoint, CTextPoint>>{
             {CTextPoint(1, 0), CTextPoint(4, 2)},
             {CTextPoint(4, 2), CTextPoint(1, 0)},
             {CTextPoint(4, 0), CTextPoint(1, 2)},
         })
    {
        SViewRange range = Range(from, to, true);
        const auto& blocks = range.GetBlockRanges();
        ASSERT_EQ(blocks.size(), expected.size()) << Where(from);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(blocks[i].first.GetPos(), expected[i].first) << Where(from) << " part " << i;
            EXPECT_EQ(blocks[i].second.GetPos(), expected[i].second) << Where(from) << " part " << i;
        }
        EXPECT_EQ(range.begin.GetPos(), from) << "the range itself is left as it was";
        EXPECT_FALSE(range.m_bReversed);
    }
}

TEST_F(CBlockSelection, PartsOfOtherSelections)
{
    struct SCase
    {
        CTextPoint begin, end;
        bool bBlock;
        CTextPoint partBegin, partEnd;
    };
    const std::vector<SCase> cases = {
        // A block without width covers the whole lines.
        {CTextPoint(2, 0), CTextPoint(2, 2), true, CTextPoint(0, 0), CTextPoint(8, 2)},
        {CTextPoint(2, 2), CTextPoint(2, 1), true, CTextPoint(0, 1), CTextPoint(8, 2)},
        // A stream selection is one part, in order.
        {CTextPoint(3, 0), CTextPoint(1, 2), false, CTextPoint(3, 0), CTextPoint(1, 2)},
        {CTextPoint(1, 2), CTextPoint(3, 0), false, CTextPoint(3, 0), CTextPoint(1, 2)},
    };
    for (const SCase& c : cases)
    {
        SViewRange range = Range(c.begin, c.end, c.bBlock);
        const auto& blocks = range.GetBlockRanges();
        ASSERT_EQ(blocks.size(), 1u) << Where(c.begin);
        EXPECT_EQ(blocks[0].first.GetPos(), c.partBegin) << Where(c.begin);
        EXPECT_EQ(blocks[0].second.GetPos(), c.partEnd) << Where(c.begin);
        EXPECT_EQ(range.m_bBlock, c.bBlock);
    }
}

// The parts are appended: the caller starts from an empty list.
TEST_F(CBlockSelection, PartsAccumulate)
{
    SViewRange range = Range(CTextPoint(1, 0), CTextPoint(3, 1), true);
    range.GetBlockRanges();
    EXPECT_EQ(range.GetBlockRanges().size(), 4u);
}
