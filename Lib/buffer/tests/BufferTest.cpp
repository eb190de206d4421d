// The text-buffer templates over document cells: how text splits into lines,
// how iterators move and where they refuse to, and how text comes back out.

#include "Lib/buffer/DocText.h"
#include "Lib/testing/TempUserData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using QM::Base::CCriticalError;
using QM::Base::CException;
using QM::Base::CTextPoint;
using QM::Editor::CDocTextBuffer;
using QM::Editor::CLineIterator;
using QM::Editor::CTextIterator;
using QM::Editor::SDocCharData;

namespace
{

// Logs go to a throw-away data folder, never the developer's.
using QM::Testing::CTempUserData;
const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new CTempUserData);

std::vector<std::wstring> LinesOf(CDocTextBuffer& buffer)
{
    std::vector<std::wstring> lines;
    for (auto* pLine : buffer.m_Text)
    {
        std::wstring s;
        for (const auto& cell : pLine->m_Chars)
            s += cell.ch;
        lines.push_back(s);
    }
    return lines;
}

// The failure a requirement raises: its kind, its text, its place.
struct SFailure
{
    std::wstring sMessage;
    int nLine = 0;
    std::string sSource = "lib/buffer/Iterator";
    // operator+ passes its failures on as a plain CException.
    bool bPlain = false;
};

void ExpectFailure(const std::function<void()>& fn, const SFailure& failure, const std::string& sWhat)
{
    SCOPED_TRACE(sWhat);
    try
    {
        fn();
        ADD_FAILURE() << "no failure";
    }
    catch (const CException& e)
    {
        EXPECT_EQ(e.GetMessage(), failure.sMessage);
        EXPECT_EQ(e.GetLine(), failure.nLine);
        EXPECT_EQ(e.GetFile(), failure.sSource);
        EXPECT_EQ(dynamic_cast<const CCriticalError*>(&e) == nullptr, failure.bPlain);
    }
}

} // namespace

TEST(TextSplitTest, BreaksAtCarriageReturnLineFeedAndTheirPair)
{
    struct SCase
    {
        std::wstring sText;
        std::vector<std::wstring> lines;
    };
    const SCase cases[] = {
        {L"", {L""}},
        {L"abc", {L"abc"}},
        {L"ab\r\ncd\ref\ngh", {L"ab", L"cd", L"ef", L"gh"}},
        {L"a\r\rb", {L"a", L"", L"b"}},
        {L"a\n\rb", {L"a", L"", L"b"}},
        {L"a\r\n\nb", {L"a", L"", L"b"}},
        {L"a\r\n", {L"a", L""}},
        {L"\r", {L"", L""}},
        {L"\r\n\r\n", {L"", L"", L""}},
        {L"\n\n\n", {L"", L"", L"", L""}},
        {L"tab\there\u00e9\U0001F600", {L"tab\there\u00e9\U0001F600"}},
    };
    for (const auto& c : cases)
    {
        CDocTextBuffer buffer(c.sText);
        EXPECT_EQ(LinesOf(buffer), c.lines) << testing::PrintToString(c.sText);
        for (size_t i = 0; i < c.lines.size(); ++i)
        {
            EXPECT_EQ(buffer.m_Text[i]->GetText(), c.lines[i]);
        }
        // The text comes back with the breaks the caller asks for.
        std::wstring sJoined;
        for (size_t i = 0; i < c.lines.size(); ++i)
            sJoined += (i ? L"\r\n" : L"") + c.lines[i];
        EXPECT_EQ(buffer.GetText(L"\r\n"), sJoined);
        EXPECT_EQ(buffer.GetText(buffer.Begin(), buffer.End(), L"\r\n"), sJoined);
    }
}

TEST(TextSplitTest, NewCellsCarryTheDefaultColouring)
{
    CDocTextBuffer buffer(L"x\ny");
    for (auto* pLine : buffer.m_Text)
    {
        ASSERT_EQ(pLine->m_Chars.size(), 1u);
        const SDocCharData& cell = pLine->m_Chars[0];
        EXPECT_EQ(cell.nFlags, 2);
        EXPECT_EQ(cell.crBack, 0xFFFFFFu);
        EXPECT_EQ(cell.crText, QM::Editor::kDefaultTextColor);
        EXPECT_EQ(cell.nStyleTag, 16);
    }
}

// A cell keeps its colours as palette numbers and its tag in 8 bits: every colour reads back
// as written, in either field, including each field's default and the other field's default;
// tags beyond 8 bits keep their style bits and their side of 0 and 16.
TEST(TextSplitTest, CellsReadBackTheirColoursAndTags)
{
    const Win::COLORREF aColors[] = {0xFFFFFF, QM::Editor::kDefaultTextColor, 0, 0x0000FF, 0x123456,
                                     0x00FFFFFE, 0x01000000};
    std::vector<SDocCharData> cells(std::size(aColors));
    for (size_t i = 0; i < cells.size(); ++i)
    {
        cells[i].crBack = aColors[i];
        cells[i].crText = aColors[cells.size() - 1 - i];
    }
    for (size_t i = 0; i < cells.size(); ++i)
    {
        EXPECT_EQ(cells[i].crBack, aColors[i]) << i;
        EXPECT_EQ(cells[i].crText, aColors[cells.size() - 1 - i]) << i;
    }
    SDocCharData copy = cells[3];
    EXPECT_EQ(copy.crBack, 0x0000FFu);
    copy.crBack = Win::COLORREF(cells[4].crBack);
    EXPECT_EQ(copy.crBack, 0x123456u);
    EXPECT_EQ(copy.crText, aColors[cells.size() - 1 - 3]) << "one colour written from another cell's";

    struct STagCase
    {
        int nTag;
        int nStored;
    };
    for (const STagCase c : {STagCase{16, 16}, STagCase{5, 5}, STagCase{0, 0}, STagCase{-3, -3},
                             STagCase{127, 127}, STagCase{-128, -128}, STagCase{32767, 127},
                             STagCase{0x10005, 117}, STagCase{-0x10000, -128}, STagCase{-131, -115}})
        EXPECT_EQ(QM::Editor::CellStyleTag(c.nTag), c.nStored) << c.nTag;
}

// Each case starts at a position of a buffer, applies one move and either
// lands on a position or fails with a given requirement.
TEST(TextIteratorTest, MovesAndTheirFailures)
{
    // Lines of lengths 4, 0, 3; and four lines of length 2.
    const std::wstring kShort = L"abcd\n\nxyz";
    const std::wstring kFour = L"ab\r\ncd\ref\ngh";
    struct SCase
    {
        const char* szName;
        const std::wstring* pText;
        CTextPoint start;
        std::function<CTextIterator(CTextIterator&)> fnMove;
        std::optional<CTextPoint> landing;
        SFailure failure;
    };
    const auto plus = [](int n) { return [n](CTextIterator& it) { return it + n; }; };
    const auto minus = [](int n) { return [n](CTextIterator& it) { return it - n; }; };
    const auto inc = [](CTextIterator& it) { return ++it; };
    const auto dec = [](CTextIterator& it) { return --it; };
    const auto addAssign = [](int n) { return [n](CTextIterator& it) { return it += n; }; };
    const std::wstring kNextLine = L"Critical error: ret.ValidPos(0, ret.m_pos.y + 1)";
    const SCase cases[] = {
        {"+3 crosses a CR LF break", &kFour, {0, 0}, plus(3), CTextPoint(0, 1), {}},
        {"+8 crosses a CR and an LF", &kFour, {0, 0}, plus(8), CTextPoint(2, 2), {}},
        {"+9 reaches the last line", &kFour, {0, 0}, plus(9), CTextPoint(0, 3), {}},
        {"+0 stays", &kShort, {2, 0}, plus(0), CTextPoint(2, 0), {}},
        {"-0 stays", &kShort, {2, 0}, minus(0), CTextPoint(2, 0), {}},
        {"-x stays on the line", &kShort, {3, 2}, minus(3), CTextPoint(0, 2), {}},
        {"-2 onto the empty line", &kShort, {1, 2}, minus(2), CTextPoint(0, 1), {}},
        {"-3 over the empty line", &kShort, {1, 2}, minus(3), CTextPoint(4, 0), {}},
        {"+ to the buffer end", &kShort, {0, 0}, plus(9), CTextPoint(3, 2), {}},
        {"+ from a line end", &kShort, {4, 0}, plus(1), CTextPoint(0, 1), {}},
        {"+= negative moves back", &kShort, {1, 2}, addAssign(-3), CTextPoint(4, 0), {}},
        {"+= positive moves on", &kShort, {1, 0}, addAssign(5), CTextPoint(0, 2), {}},
        {"++ at a line end", &kShort, {4, 0}, inc, CTextPoint(0, 1), {}},
        {"++ on an empty line", &kShort, {0, 1}, inc, CTextPoint(0, 2), {}},
        {"-- at column 0", &kShort, {0, 1}, dec, CTextPoint(4, 0), {}},
        {"-- inside a line", &kShort, {2, 2}, dec, CTextPoint(1, 2), {}},
        {"++ at the buffer end",
         &kShort,
         {3, 2},
         inc,
         {},
         {L"Critical error: Can't increment Doc Iterator!!!", 317}},
        {"-- at the start",
         &kShort,
         {0, 0},
         dec,
         {},
         {L"Critical error: Can't decrement Doc Iterator!!!", 333}},
        {"+ negative", &kShort, {0, 0}, plus(-1), {}, {L"Critical error: nShift >= 0", 355}},
        {"- negative", &kShort, {0, 0}, minus(-1), {}, {L"Critical error: nShift >= 0", 411}},
        {"+ past the end of the last line",
         &kShort,
         {1, 2},
         plus(3),
         {},
         {kNextLine, 372, "lib/buffer/Iterator", true}},
        {"+ past the end, lines crossed",
         &kShort,
         {0, 0},
         plus(10),
         {},
         {kNextLine, 377, "lib/buffer/Iterator", true}},
        {"- before the start",
         &kShort,
         {0, 0},
         minus(1),
         {},
         {L"Critical error: ret.m_pos.y > 0 && ret.ValidPos(ret.GetLineLength(ret.m_pos.y - 1), ret.m_pos.y "
          L"- 1)",
          420}},
        {"- before the start, lines crossed",
         &kShort,
         {0, 2},
         minus(7),
         {},
         {L"Critical error: ret.m_pos.y > 0", 425}},
    };
    for (const auto& c : cases)
    {
        CDocTextBuffer buffer(*c.pText);
        CTextIterator it(buffer.Begin());
        it.SetPos(c.start);
        if (c.landing)
        {
            SCOPED_TRACE(c.szName);
            EXPECT_EQ(c.fnMove(it).m_pos, *c.landing);
        }
        else
        {
            ExpectFailure([&] { c.fnMove(it); }, c.failure, c.szName);
            // A failed move leaves the iterator where it was.
            EXPECT_EQ(it.m_pos, c.start) << c.szName;
        }
    }
}

TEST(TextIteratorTest, FailedForwardShiftIsLoggedWithItsStartAndRemainingShift)
{
    CDocTextBuffer buffer(L"abcd\n\nxyz");
    EXPECT_THROW(buffer.Begin() + 10, CException);
    // From (0, 0), 10 characters: 5 left after line 0, 4 after the empty line,
    // and line 2 has only 3.
    EXPECT_NE(CTempUserData::SpecialLog().find(
                  "error TTextIterator 0 - it: -0;0; - 4;Critical error: ret.ValidPos(0, ret.m_pos.y + 1)\n"),
              std::string::npos)
        << CTempUserData::SpecialLog();
}

TEST(TextIteratorTest, DistanceCountsEveryLineEndAsOne)
{
    CDocTextBuffer buffer(L"ab\r\ncd\ref\ngh");
    struct SCase
    {
        CTextPoint from, to;
        int nDistance;
    };
    const SCase cases[] = {
        {{0, 0}, {0, 3}, 9}, {{0, 3}, {0, 0}, -9}, {{1, 2}, {2, 2}, 1},
        {{2, 0}, {0, 1}, 1}, {{1, 1}, {1, 1}, 0},
    };
    for (const auto& c : cases)
    {
        CTextIterator from(buffer.Begin()), to(buffer.Begin());
        from.SetPos(c.from);
        to.SetPos(c.to);
        EXPECT_EQ(to.Distance(from), c.nDistance);
        // Moving by the distance lands on the other end.
        if (c.nDistance >= 0)
        {
            EXPECT_EQ((from + c.nDistance).m_pos, c.to);
        }
    }
}

TEST(TextIteratorTest, EmptyTextIsOneEmptyLineThatCannotBeWalked)
{
    CDocTextBuffer buffer(L"");
    ASSERT_EQ(buffer.GetLinesCount(), 1);
    CTextIterator begin = buffer.Begin();
    EXPECT_TRUE(begin == buffer.End());
    ExpectFailure([&] { ++begin; }, {L"Critical error: Can't increment Doc Iterator!!!", 317}, "++");
    ExpectFailure([&] { --begin; }, {L"Critical error: Can't decrement Doc Iterator!!!", 333}, "--");
    EXPECT_EQ(buffer.GetText(buffer.Begin(), buffer.End(), L"\n"), L"");
}

TEST(TextIteratorTest, CellsLineEndsAndColumnsOffTheLine)
{
    CDocTextBuffer buffer(L"abc\nde");
    CTextIterator it(buffer.Begin());
    EXPECT_EQ((*it).ch, L'a');

    // A line end reads as a line feed of the iterator's own; a document's cells are read as
    // values, so colouring what was read changes nothing in the buffer.
    it.SetPos(3, 0);
    static_assert(!std::is_reference_v<decltype(*it)>);
    SDocCharData eol = *it;
    EXPECT_EQ(eol.ch, L'\n');
    EXPECT_EQ(eol.nStyleTag, 16);
    eol.crText = 0x123456;
    eol.ch = L'Z';
    EXPECT_EQ(buffer.GetText(L"|"), L"abc|de");
    CTextIterator copy(it);
    EXPECT_EQ((*copy).ch, L'\n');
    EXPECT_EQ((*copy).crText, QM::Editor::kDefaultTextColor);

    // SetPos tests the line only; the column fails when the cell is read.
    it.SetPos(100, 0);
    EXPECT_EQ(it.m_pos, CTextPoint(100, 0));
    EXPECT_THROW(*it, std::out_of_range);
    it.SetPos(-1, 0);
    EXPECT_THROW(*it, std::out_of_range);
    ExpectFailure([&] { it.SetPos(0, 2); }, {L"Critical error: pt.y < GetLinesCount()", 289}, "SetPos");
    it.SetPos(0, -1);
    ExpectFailure([&] { *it; }, {L"Critical error: 0 <= m_pos.y && m_pos.y < (int)m_buffer.size()", 39}, "*");
}

TEST(TextIteratorTest, PreviousCharacter)
{
    CDocTextBuffer buffer(L"abc\nde");
    CTextIterator it(buffer.Begin());
    ExpectFailure([&] { it.GetPrevChar(); }, {L"Critical error: m_pos != CTextPoint()", 30}, "at the start");
    it.SetPos(2, 0);
    EXPECT_EQ(it.GetPrevChar().ch, L'b');
    it.SetPos(0, 1);
    const SDocCharData br = it.GetPrevChar();
    EXPECT_EQ(br.ch, L'\n');
    EXPECT_EQ(br.nFlags, 2);
    it.SetPos(3, 1);
    EXPECT_THROW(it.GetPrevChar(), std::out_of_range);
    it.SetPos(1, -1);
    ExpectFailure([&] { it.GetPrevChar(); },
                  {L"Critical error: 0 <= m_pos.y && m_pos.y < (int)m_buffer.size()", 33}, "invalid line");
}

TEST(TextIteratorTest, RequirementsOfConstructionLinesAndAssignment)
{
    CDocTextBuffer buffer(L"abc\nde\nf");
    CDocTextBuffer other(L"xyz");
    CTextIterator it(buffer.Begin());
    CTextIterator elsewhere(other.Begin());

    EXPECT_EQ(CTextIterator(buffer.m_Text, 1, false).m_pos, CTextPoint(2, 1));
    EXPECT_EQ(CTextIterator(buffer.m_Text, 2, true).m_pos, CTextPoint(0, 2));
    EXPECT_EQ(CTextIterator(buffer.m_Text, false).m_pos, CTextPoint(1, 2));

    const SFailure lineLength{L"Critical error: 0 <= nLine && nLine < (int)m_buffer.size()", 51};
    ExpectFailure([&] { CTextIterator(buffer.m_Text, 3, true); },
                  {L"Critical error: nLine < GetLinesCount()", 99}, "constructor");
    ExpectFailure([&] { it.GetLineLength(3); }, lineLength, "GetLineLength");
    ExpectFailure([&] { it.GetLineLength(-1); }, lineLength, "GetLineLength");
    ExpectFailure([&] { it = elsewhere; }, {L"Critical error: &m_buffer == &(it.m_buffer)", 436},
                  "operator=");

    const SFailure down{L"Critical error: ValidPos(m_pos.x, m_pos.y + nCount)", 127};
    const SFailure up{L"Critical error: ValidPos(m_pos.x, m_pos.y - nCount)", 118};
    it.SetPos(3, 0);
    ExpectFailure([&] { it.MoveDown(1); }, down, "MoveDown onto a shorter line");
    ExpectFailure([&] { it.MoveUp(1); }, up, "MoveUp above the first line");
    it.SetPos(2, 0);
    it.MoveDown(1);
    EXPECT_EQ(it.m_pos, CTextPoint(2, 1));
    ExpectFailure([&] { it.MoveUp(-1); }, up, "MoveUp by -1 onto a shorter line");
    it.MoveDown(-1); // a negative count moves the other way
    EXPECT_EQ(it.m_pos, CTextPoint(2, 0));

    std::vector<QM::Editor::CDocLine*> empty;
    ExpectFailure([&] { CTextIterator(empty, false); }, {L"Critical error: !m_buffer.empty()", 45},
                  "end of none");

    ExpectFailure([&] { QM::Editor::CDocLine line(L"a\nb"); },
                  {L"Critical error: tsLine.find(_T('\\n')) == npos", 22, "lib/buffer/Line"}, "line with LF");
}

TEST(LineIteratorTest, WalksUpToTheLineCountAndNoFurther)
{
    CDocTextBuffer buffer(L"a\nbb\nccc");
    CLineIterator it = buffer.LineBegin();
    EXPECT_EQ((*it).GetText(), L"a");
    EXPECT_EQ((it + 2)->GetText(), L"ccc");
    EXPECT_EQ((it + 1).GetLineBegin().m_pos, CTextPoint(0, 1));
    ++it;
    ++it;
    ++it;
    EXPECT_TRUE(it == buffer.LineEnd());
    ExpectFailure([&] { *it; }, {L"Critical error: 0 <= m_pos && m_pos < (int)m_buffer.size()", 623}, "*");
    ExpectFailure([&] { ++it; }, {L"Critical error: Can't increment Doc Iterator!!!", 562}, "++");
    ExpectFailure([&] { it.GetLineBegin(); }, {L"Critical error: nLine < GetLinesCount()", 99}, "line begin");
    ExpectFailure([&] { it + 1; }, {L"Critical error: nLine <= (int)m_buffer.size()", 534}, "+");
    EXPECT_EQ(it.GetPos(), 3);
    CLineIterator first = buffer.LineBegin();
    ExpectFailure([&] { --first; }, {L"Critical error: Can't decrement Doc Iterator!!!", 572}, "--");
}

TEST(TextIteratorTest, WordMoves)
{
    CDocTextBuffer buffer(L"ab+cd\n$x  y_1\n");
    struct SCase
    {
        CTextPoint start;
        bool bToEnd;
        CTextPoint landing;
    };
    const SCase cases[] = {
        {{2, 0}, true, {2, 0}},   // '+' under the iterator is not a word character like the 'b' before it
        {{1, 0}, true, {2, 0}},   // 'b' belongs to the word of 'a'
        {{4, 0}, false, {3, 0}},  // 'd' under, 'c' before: back to the start of "cd"
        {{3, 0}, false, {3, 0}},  // '+' before is not in the class of 'c'
        {{0, 0}, true, {0, 0}},   // column 0: nothing to do
        {{5, 0}, false, {5, 0}},  // line end: nothing to do
        {{3, 1}, true, {4, 1}},   // within a run of spaces
        {{6, 1}, false, {4, 1}},  // "y_1" is one word
        {{5, 1}, true, {7, 1}},   // to the line end
        {{100, 0}, true, {5, 0}}, // clamped to the line end
        {{1, 1}, false, {1, 1}},  // '$' before is a delimiter, 'x' under is a word
    };
    for (const auto& c : cases)
    {
        CTextIterator it(buffer.Begin());
        it.SetPos(c.start);
        if (c.bToEnd)
            it.MoveToWordEnd();
        else
            it.MoveToWordStart();
        EXPECT_EQ(it.m_pos, c.landing) << c.start.x << "," << c.start.y << (c.bToEnd ? " end" : " start");
    }
}

TEST(BufferTest, TextBetweenTwoPositions)
{
    CDocTextBuffer buffer(L"abcd\r\nef\rghij");
    const auto text = [&](CTextPoint from, CTextPoint to)
    {
        CTextIterator a(buffer.Begin()), b(buffer.Begin());
        a.SetPos(from);
        b.SetPos(to);
        return buffer.GetText(a, b, L"<br>");
    };
    EXPECT_EQ(text({1, 0}, {3, 0}), L"bc");
    EXPECT_EQ(text({3, 0}, {1, 2}), L"d<br>ef<br>g");
    EXPECT_EQ(text({4, 0}, {0, 1}), L"<br>");
    EXPECT_EQ(text({1, 2}, {3, 0}), L"");
    EXPECT_EQ(text({2, 1}, {2, 1}), L"");
    // An end off its line is never met: the walk runs to the buffer end and fails there.
    ExpectFailure(
        [&] {
            text({0, 0}, {9, 1});
        },
        {L"Critical error: Can't increment Doc Iterator!!!", 317}, "end off its line");
}

TEST(BufferTest, DeleteLines)
{
    CDocTextBuffer buffer(L"a\nb\nc\nd");
    buffer.DeleteLines(1, 3);
    EXPECT_EQ(LinesOf(buffer), (std::vector<std::wstring>{L"a", L"d"}));
    const SFailure badEnd{L"Critical error: 0 <= nEnd && nEnd <= (int)m_Text.size()", 39,
                          "lib/buffer/Buffer"};
    const SFailure badStart{L"Critical error: 0 <= nStart && nStart < nEnd", 40, "lib/buffer/Buffer"};
    ExpectFailure([&] { buffer.DeleteLines(0, 3); }, badEnd, "end beyond");
    ExpectFailure([&] { buffer.DeleteLines(1, 1); }, badStart, "empty range");
    ExpectFailure([&] { buffer.DeleteLines(-1, 1); }, badStart, "negative start");
    EXPECT_EQ(buffer.GetLinesCount(), 2);
}

// The templates over another kind of cell, as the view uses them: a buffer
// that starts empty, and an iterator type of its own that the arithmetic keeps.
namespace
{

struct STestCell
{
    wchar_t ch = 0;
    int nMark = 0;
};

} // namespace

template <> struct QM::Base::STextCellTraits<STestCell>
{
    static STestCell FromChar(wchar_t ch) { return {ch, 1}; }
    static STestCell EolRecord() { return {L'\n', 7}; }
    static STestCell LineBreakRecord() { return {L'\n', 8}; }
};

namespace
{

using CTestLine = QM::Base::CLine<STestCell>;

class CTestIterator : public QM::Base::CTextIterator<STestCell, CTestLine, CTestIterator>
{
public:
    using CTextIterator::CTextIterator;
    int Column() const { return m_pos.x; }
};

using CTestLineIterator = QM::Base::CLineIterator<STestCell, CTestLine, CTestIterator>;
using CTestBuffer = QM::Base::CBuffer<STestCell, CTestLine, CTestIterator, CTestLineIterator>;

} // namespace

TEST(BufferTest, OtherCellKindStartsEmptyAndKeepsItsIteratorType)
{
    CTestBuffer buffer;
    EXPECT_EQ(buffer.GetLinesCount(), 0);
    EXPECT_TRUE(buffer.LineBegin() == buffer.LineEnd());
    EXPECT_EQ(buffer.GetText(L"\n"), L"");
    ExpectFailure([&] { buffer.End(); }, {L"Critical error: !m_buffer.empty()", 45},
                  "end of an empty buffer");

    buffer.m_Text.push_back(new CTestLine(L"ab"));
    buffer.m_Text.push_back(new CTestLine(L"c"));
    CTestIterator it = buffer.Begin() + 3;
    EXPECT_EQ(it.Column(), 0);
    EXPECT_EQ((++it).Column(), 1);
    EXPECT_EQ((*it).nMark, 7);
    EXPECT_EQ((it - 1).GetPrevChar().nMark, 8);
    EXPECT_EQ((it - 2).GetPrevChar().nMark, 1);
    EXPECT_EQ(buffer.LineBegin().GetLineBegin().Column(), 0);
    EXPECT_EQ(buffer.GetText(buffer.Begin(), buffer.End(), L"|"), L"ab|c");
}
