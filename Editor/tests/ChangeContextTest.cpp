// The change contexts on their own: how each moves a position held before,
// at, inside and after the change, and how an insertion counts its breaks.

#include "Editor/ChangeContext.h"
#include "Editor/DocBufferNew.h"

#include <gtest/gtest.h>

using namespace QM::Editor;
using QM::Base::CCriticalError;
using QM::Base::CTextPoint;

TEST(ChangeContextTest, InsertionCountsEveryBreakTheSplitterMakes)
{
    struct SCase
    {
        std::wstring sText;
        int nLines, nLast;
    };
    const SCase cases[] = {
        {L"", 0, 0},       {L"abc", 0, 3},    {L"a\nbc", 1, 2}, {L"a\r\nbc", 1, 2}, {L"a\rbc", 1, 2},
        {L"a\r\rb", 2, 1}, {L"a\n\rb", 2, 1}, {L"x\r", 1, 0},   {L"\r\n", 1, 0},    {L"1\r2\r\n3\n45", 3, 2},
    };
    for (const auto& c : cases)
    {
        const CInsertContext context({0, 0}, c.sText);
        EXPECT_EQ(context.m_nLines, c.nLines) << testing::PrintToString(c.sText);
        EXPECT_EQ(context.m_nLast, c.nLast) << testing::PrintToString(c.sText);
        // The buffer agrees: the inserted text makes exactly that many lines.
        CDocBufferNew buffer(L"");
        const CTextIterator end = buffer.InsertText(buffer.Begin(), c.sText);
        EXPECT_EQ(end.m_pos, CTextPoint(c.nLast, c.nLines));
        EXPECT_EQ(buffer.GetLinesCount(), c.nLines + 1);
    }
}

TEST(ChangeContextTest, InsertionMovesPositions)
{
    struct SCase
    {
        CTextPoint at;
        const wchar_t* szText;
        CTextPoint held, moved;
    };
    const SCase cases[] = {
        {{2, 1}, L"xyz", {1, 1}, {1, 1}},      // before, same line
        {{2, 1}, L"xyz", {5, 0}, {5, 0}},      // earlier line
        {{2, 1}, L"xyz", {2, 1}, {2, 1}},      // at the insertion point
        {{2, 1}, L"xyz", {3, 1}, {6, 1}},      // after, same line, no break
        {{2, 1}, L"xyz", {0, 4}, {0, 4}},      // later line, no break
        {{2, 1}, L"x\ny\nzw", {3, 1}, {3, 3}}, // after, same line, breaks
        {{2, 1}, L"x\ny\nzw", {7, 2}, {7, 4}}, // later line, breaks
        {{2, 1}, L"x\r\n", {4, 1}, {2, 2}},    // the text ends with its break
    };
    for (const auto& c : cases)
    {
        CInsertContext context(c.at, c.szText);
        CTextPoint pt = c.held;
        context.AdjustPoint(&pt);
        EXPECT_EQ(pt, c.moved) << testing::PrintToString(std::wstring(c.szText)) << " held " << c.held.x
                               << "," << c.held.y;
    }
}

TEST(ChangeContextTest, DeletionMovesPositionsWhateverOrderItsEndsCameIn)
{
    struct SCase
    {
        CTextPoint a, b;
        CTextPoint held, moved;
    };
    const SCase cases[] = {
        {{3, 1}, {2, 3}, {1, 1}, {1, 1}}, // before
        {{3, 1}, {2, 3}, {3, 1}, {3, 1}}, // at the start
        {{3, 1}, {2, 3}, {0, 2}, {3, 1}}, // inside
        {{3, 1}, {2, 3}, {1, 3}, {3, 1}}, // inside, on the end line
        {{3, 1}, {2, 3}, {2, 3}, {3, 1}}, // at the end
        {{3, 1}, {2, 3}, {6, 3}, {7, 1}}, // after, on the end line
        {{3, 1}, {2, 3}, {6, 5}, {6, 3}}, // later line
        {{2, 3}, {3, 1}, {6, 3}, {7, 1}}, // the ends given reversed
        {{1, 0}, {4, 0}, {6, 0}, {3, 0}}, // one line
        {{1, 0}, {4, 0}, {2, 1}, {2, 1}}, // one line, later line stays
    };
    for (const auto& c : cases)
    {
        CDeleteContext context(c.a, c.b);
        EXPECT_TRUE(context.m_start <= context.m_end);
        CTextPoint pt = c.held;
        context.AdjustPoint(&pt);
        EXPECT_EQ(pt, c.moved) << "held " << c.held.x << "," << c.held.y;
    }
}

TEST(ChangeContextTest, AdjustRangeMovesOnlyTheFlaggedEnds)
{
    CDocBufferNew buffer(L"abcdef\nx\ny");
    const auto range = [&](CTextPoint b, CTextPoint e)
    {
        SDocRange r(buffer.Begin(), buffer.Begin());
        r.begin.SetPos(b);
        r.end.SetPos(e);
        return r;
    };
    CDeleteContext context(CTextPoint(1, 0), CTextPoint(1, 1));
    struct SCase
    {
        bool bBegin, bEnd;
    };
    const SCase cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases)
    {
        // Held as (2, 0) and (1, 2): the begin falls inside the deletion, the end is on a later line.
        SDocRange r = range({2, 0}, {1, 2});
        context.AdjustRange(&r, c.bBegin, c.bEnd);
        EXPECT_EQ(r.begin.m_pos, c.bBegin ? CTextPoint(1, 0) : CTextPoint(2, 0));
        EXPECT_EQ(r.end.m_pos, c.bEnd ? CTextPoint(1, 1) : CTextPoint(1, 2));
    }
    // A moved end must land on a line of the buffer it walks.
    CInsertContext insert(CTextPoint(0, 0), L"\n\n\n");
    SDocRange r = range({0, 0}, {0, 2});
    EXPECT_THROW(insert.AdjustRange(&r, false, true), CCriticalError);
}
