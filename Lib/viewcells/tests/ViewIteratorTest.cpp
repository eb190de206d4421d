// Reading cells through a view iterator (their vertical place, the line-end
// and virtual records), hit-testing pixel points, moves and the view line
// iterator's refusals.

#include "ViewLayout.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

using QM::Base::CTextPoint;
using namespace QM::Editor;
using namespace QM::Editor::Test;

namespace
{

Win::RECT Rect(int left, int top, int right, int bottom)
{
    return Win::RECT{left, top, right, bottom};
}

} // namespace

// The arithmetic of the templates keeps the view iterator's own type, so the
// view's reading of cells and its mapping stay available on the results.
static_assert(std::is_same_v<decltype(std::declval<CViewTextIterator&>() + 1), CViewTextIterator>);
static_assert(std::is_same_v<decltype(std::declval<CViewTextIterator&>() - 1), CViewTextIterator>);
static_assert(std::is_same_v<decltype(++std::declval<CViewTextIterator&>()), CViewTextIterator&>);
static_assert(std::is_same_v<decltype(std::declval<CViewLineIterator&>() + 1), CViewLineIterator>);

// Three view lines: "aWb" (W 12 px wide), an empty line, "cd".
class CCells : public ::testing::Test
{
protected:
    CCells() : m_layout(L"aWb\n\ncd", SLayoutOptions{{}, 0, {{L'W', 12}}}) {}

    CViewLayout m_layout;
};

TEST_F(CCells, CellsAreRecordsOfTheirCharacter)
{
    const SViewCharData cell = QM::Base::STextCellTraits<SViewCharData>::FromChar(L'q');
    EXPECT_EQ(cell.rc, Rect(0, 0, 0, 0));
    EXPECT_EQ(cell.ch, L'q');
    EXPECT_EQ(cell.nRtlDocX, -1);
    EXPECT_EQ(cell.nAttr1, 0);
    EXPECT_EQ(cell.nAttr2, 0);
    EXPECT_FALSE(cell.bAttr);

    // A new iterator's own record is a line feed with nothing else.
    const CViewTextIterator it = m_layout.m_view.Begin();
    EXPECT_EQ(it.m_EOL.rc, Rect(0, 0, 0, 0));
    EXPECT_EQ(it.m_EOL.ch, L'\n');
    EXPECT_EQ(it.m_EOL.nRtlDocX, -1);
}

// Each read places the cell on its view line: top = line x 16, bottom + 16;
// at the line end a zero-width line feed at the line's right edge carrying the
// line's end attributes; beyond it, virtual cells one "a" (8 px) wide.
TEST_F(CCells, ReadingPlacesCellsOnTheirLine)
{
    CViewLine& last = m_layout.Line(2);
    last.m_eolAttr1 = 7;
    last.SetEolAttr2(9);
    last.m_bEolAttr = true;

    struct SCase
    {
        CTextPoint pos;
        Win::RECT rc;
        wchar_t ch;
    };
    const std::vector<SCase> cases = {
        {CTextPoint(0, 0), Rect(0, 0, 8, 16), L'a'},     {CTextPoint(1, 0), Rect(8, 0, 20, 16), L'W'},
        {CTextPoint(3, 0), Rect(28, 0, 28, 16), L'\n'},  {CTextPoint(5, 0), Rect(44, 0, 52, 16), L'\n'},
        {CTextPoint(0, 1), Rect(0, 16, 0, 32), L'\n'},   {CTextPoint(2, 1), Rect(16, 16, 24, 32), L'\n'},
        {CTextPoint(1, 2), Rect(8, 32, 16, 48), L'd'},   {CTextPoint(2, 2), Rect(16, 32, 16, 48), L'\n'},
        {CTextPoint(3, 2), Rect(24, 32, 32, 48), L'\n'},
    };
    for (const SCase& c : cases)
    {
        CViewTextIterator it = m_layout.ViewAt(c.pos.x, c.pos.y);
        const SViewCharData& cell = *it;
        EXPECT_EQ(cell.rc, c.rc) << c.pos.x << "," << c.pos.y;
        EXPECT_EQ(cell.ch, c.ch) << c.pos.x << "," << c.pos.y;
    }
    // The vertical place is written into the line's own cell.
    EXPECT_EQ(m_layout.Line(2).Cells()[1].rc.top, 32);

    CViewTextIterator itEnd = m_layout.ViewAt(2, 2);
    EXPECT_EQ((*itEnd).nAttr1, 7);
    EXPECT_EQ((*itEnd).nAttr2, 9);
    EXPECT_TRUE((*itEnd).bAttr);
    EXPECT_EQ((*itEnd).nRtlDocX, -1);
}

TEST_F(CCells, TheLineEndRecordIsTheIteratorsOwn)
{
    CViewTextIterator it = m_layout.ViewAt(3, 0);
    (*it).ch = L'z';
    (*it).nRtlDocX = 4;
    EXPECT_EQ((*it).ch, L'\n');
    EXPECT_EQ((*it).nRtlDocX, -1);
    EXPECT_EQ(m_layout.Line(0).GetLength(), 3);
}

TEST_F(CCells, ReadingNeedsAValidLine)
{
    CViewTextIterator it = m_layout.m_view.Begin();
    it.m_pos = CTextPoint(0, 3);
    ExpectCritical([&] { *it; },
                   {L"0 <= m_pos.y && m_pos.y < (int)m_buffer.size()", 39, "lib/buffer/Iterator"});
    it.m_pos = CTextPoint(-1, 0);
    EXPECT_THROW(*it, std::out_of_range);
}

TEST_F(CCells, PreviousCharacter)
{
    const SViewCharData lineBreak = m_layout.ViewAt(0, 2).GetPrevChar();
    EXPECT_EQ(lineBreak.ch, L'\n');
    EXPECT_EQ(lineBreak.rc, Rect(0, 0, 0, 0));
    EXPECT_EQ(lineBreak.nRtlDocX, -1);
    EXPECT_EQ(lineBreak.nAttr1, 0);
    EXPECT_EQ(m_layout.ViewAt(2, 0).GetPrevChar().ch, L'W');
}

// The lower-bound searches over the cells: with "nearest" a point left of a
// cell's middle stays before it; without, a point strictly right of a cell's
// right edge is past it. Past the line end, virtual columns count whole cells.
TEST_F(CCells, PointToPosition)
{
    struct SCase
    {
        int px, py;
        bool bVirtual, bNearest;
        CTextPoint expected;
    };
    const std::vector<SCase> cases = {
        {5, 3, false, false, CTextPoint(0, 0)},  // inside "a"
        {8, 3, false, false, CTextPoint(0, 0)},  // on "a"'s right edge
        {9, 3, false, false, CTextPoint(1, 0)},  // inside "W" [8, 20)
        {19, 3, false, false, CTextPoint(1, 0)}, //
        {21, 3, false, false, CTextPoint(2, 0)}, // inside "b" [20, 28)
        {13, 3, false, true, CTextPoint(1, 0)},  // left half of "W" (middle 14)
        {14, 3, false, true, CTextPoint(1, 0)},  //
        {15, 3, false, true, CTextPoint(2, 0)},  // right half of "W"
        {3, 3, false, true, CTextPoint(0, 0)},   //
        {5, 3, false, true, CTextPoint(1, 0)},   //
        {60, 3, false, true, CTextPoint(3, 0)},  // past the end, not virtual
        {60, 3, true, true, CTextPoint(7, 0)},   // 28 + 4 x 8 <= 60
        {35, 3, true, false, CTextPoint(3, 0)},  // less than a whole cell past the end
        {36, 3, true, false, CTextPoint(4, 0)},  //
        {-5, -7, true, true, CTextPoint(0, 0)},  // negative coordinates count as 0
        {20, 16, true, true, CTextPoint(2, 1)},  // the empty line: virtual from 0
        {20, 16, false, true, CTextPoint(0, 1)}, //
        {9, 40, false, true, CTextPoint(1, 2)},  //
        {9, 500, false, true, CTextPoint(1, 2)}, // below the last line: the last line
    };
    for (const SCase& c : cases)
    {
        CViewTextIterator it = m_layout.ViewAt(1, 1);
        it.SetPosByPoint(c.px, c.py, c.bVirtual, c.bNearest);
        EXPECT_EQ(it.GetPos(), c.expected)
            << c.px << "," << c.py << " virtual " << c.bVirtual << " nearest " << c.bNearest;
    }

    CViewTextIterator it = m_layout.m_view.Begin();
    it.m_pos = CTextPoint(0, 5);
    ExpectCritical([&] { it.SetPosByPoint(1, 1, false, false); },
                   {L"0 <= m_pos.y && m_pos.y < (int)m_buffer.size()", 330});
}

// Moves count every cell and every line end as one step and stop at the ends
// of the view buffer.
TEST_F(CCells, MovesAndTheirEdges)
{
    CViewTextIterator it = m_layout.ViewAt(3, 0);
    ++it;
    EXPECT_EQ(it.GetPos(), CTextPoint(0, 1));
    ++it;
    EXPECT_EQ(it.GetPos(), CTextPoint(0, 2));
    --it;
    --it;
    EXPECT_EQ(it.GetPos(), CTextPoint(3, 0));
    EXPECT_EQ((m_layout.m_view.Begin() + 6).GetPos(), CTextPoint(1, 2));
    EXPECT_EQ((m_layout.m_view.End() - 4).GetPos(), CTextPoint(3, 0));

    CViewTextIterator itLast = m_layout.m_view.End();
    EXPECT_EQ(itLast.GetPos(), CTextPoint(2, 2));
    ExpectCritical([&] { ++itLast; }, {L"Can't increment Doc Iterator!!!", 317, "lib/buffer/Iterator"});
    CViewTextIterator itFirst = m_layout.m_view.Begin();
    ExpectCritical([&] { --itFirst; }, {L"Can't decrement Doc Iterator!!!", 333, "lib/buffer/Iterator"});
    EXPECT_THROW(m_layout.m_view.Begin() + 9, QM::Base::CException);
}

TEST_F(CCells, LineIterator)
{
    CViewLineIterator it = m_layout.m_view.LineBegin();
    EXPECT_EQ(it->GetLength(), 3);
    EXPECT_EQ((*(it + 2)).GetLength(), 2);

    CViewLineIterator itEnd = m_layout.m_view.LineEnd();
    EXPECT_EQ(itEnd.GetPos(), 3);
    ExpectCritical([&] { *itEnd; }, {L"0 <= m_pos && m_pos < (int)m_buffer.size()", 421});
    const CViewLineIterator itConstEnd(itEnd);
    ExpectCritical([&] { *itConstEnd; }, {L"0 <= m_pos && m_pos < (int)m_buffer.size()", 410});
    ExpectCritical([&] { CViewLineIterator(m_layout.m_view.m_Text, 4); },
                   {L"nLine <= (int)m_buffer.size()", 388});
    ExpectCritical([&] { it + 4; }, {L"nLine <= (int)m_buffer.size()", 388});

    EXPECT_EQ(it.GetLineBegin().GetPos(), CTextPoint(0, 0));
    ++it;
    EXPECT_EQ((it + 1).GetLineBegin().GetPos(), CTextPoint(0, 2));
}

// A plain line can give its cells back: it rebuilds the same cells when read,
// and after many other lines were built it holds none again. A line whose
// built cells were written into keeps them.
TEST_F(CCells, LinesLaidOutOnDemandRebuildTheirCellsAndGiveThemBack)
{
    CViewLine& line = m_layout.Line(0);
    const std::vector<SViewCharData> aBuilt = line.Cells();
    ASSERT_TRUE(line.TryLayOutOnDemand());
    EXPECT_FALSE(line.HasCells());
    EXPECT_EQ(line.GetLength(), 3);
    EXPECT_EQ(line.GetTextRight(), 28);
    EXPECT_EQ((*m_layout.ViewAt(1, 0)).rc, Rect(8, 0, 20, 16));
    ASSERT_EQ(line.Cells().size(), aBuilt.size());
    for (size_t i = 0; i < aBuilt.size(); ++i)
        EXPECT_EQ(line.Cells()[i].rc.right, aBuilt[i].rc.right) << i;

    CViewLine& written = m_layout.Line(2);
    ASSERT_TRUE(written.TryLayOutOnDemand());
    written.Cells().push_back(QM::Base::STextCellTraits<SViewCharData>::FromChar(L'!'));
    written.KeepCellsIfChanged();
    EXPECT_FALSE(written.IsLaidOutOnDemand());

    std::vector<std::unique_ptr<CViewLine>> aOthers;
    for (int i = 0; i < 2000; ++i)
    {
        aOthers.push_back(std::make_unique<CViewLine>(line));
        EXPECT_EQ(aOthers.back()->Cells().size(), 3u);
    }
    EXPECT_FALSE(line.HasCells());
    EXPECT_EQ(line.GetLength(), 3);
    EXPECT_EQ(written.GetLength(), 3);
    EXPECT_EQ(written.Cells().back().ch, L'!');
}

// Lines whose cells are more than the plain text keep them.
TEST(ViewLine, OnlyPlainTextIsLaidOutOnDemand)
{
    CViewLayout rtl(L"a\u05D0\u05D1b");
    EXPECT_FALSE(rtl.Line(0).TryLayOutOnDemand()) << "a reversed run";
    CViewLayout folded(L"ab\ncd\nef", SLayoutOptions{{SFold{CTextPoint(1, 0), CTextPoint(1, 2)}}, 0, {}});
    EXPECT_FALSE(folded.Line(0).TryLayOutOnDemand()) << "a placeholder";
    CViewLayout phantom(L"ab");
    phantom.InsertPhantom(0, CTextPoint(0, 0));
    EXPECT_FALSE(phantom.Line(0).TryLayOutOnDemand()) << "a phantom line";
    EXPECT_TRUE(phantom.Line(1).TryLayOutOnDemand());
}

// Every library that compiles the view cells (the program, each component
// module) keeps its own list of built lines, and one line is read by the code
// of several: the editor module draws the lines that the program's folding
// code builds and deletes. A line goes back to the list that holds it, so no
// list gives back cells, or touches a line, that it does not hold.
TEST_F(CCells, ALineBuiltByAnotherLibraryIsTakenOffThatLibrarysList)
{
    void* pLibrary = dlopen(QM_VIEWCELLS_OTHER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pLibrary, nullptr) << dlerror();
    auto* pfnRead = reinterpret_cast<void (*)(CViewLine*)>(dlsym(pLibrary, "QmViewCellsReadInOtherLibrary"));
    auto* pfnBuild =
        reinterpret_cast<void (*)(const CViewLine*, int)>(dlsym(pLibrary, "QmViewCellsBuildInOtherLibrary"));
    ASSERT_TRUE(pfnRead && pfnBuild);

    CViewLine& line = m_layout.Line(0);
    ASSERT_TRUE(line.TryLayOutOnDemand());
    pfnRead(&line);
    ASSERT_TRUE(line.HasCells());
    // Given back here and built here again: the other library's list no longer holds it.
    line.ReleaseCells();
    EXPECT_EQ(line.Cells().size(), 3u);
    pfnBuild(&line, 2000);
    EXPECT_TRUE(line.HasCells()) << "the other library's list gave back cells it does not hold";

    // Built there and destroyed here: nothing is left behind for that list to drop later.
    {
        auto pGone = std::make_unique<CViewLine>(line);
        pfnRead(pGone.get());
        ASSERT_TRUE(pGone->HasCells());
    }
    pfnBuild(&line, 2000);
    EXPECT_EQ(line.Cells().size(), 3u);
}
