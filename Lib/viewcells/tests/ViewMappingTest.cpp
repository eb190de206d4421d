// Mapping between view positions and document positions: plain text, where
// the two are the same, and the layouts that make them differ (collapsed
// blocks, word wrap, right-to-left runs, phantom lines).

#include "ViewLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using QM::Base::CTextPoint;
using namespace QM::Editor;
using namespace QM::Editor::Test;

namespace
{

std::string Where(const CTextPoint& pt)
{
    return "(" + std::to_string(pt.x) + ", " + std::to_string(pt.y) + ")";
}

// (-1, -1), with the failure's message, when the mapping refuses.
CTextPoint ViewOf(CViewLayout& layout, const CTextPoint& doc)
{
    try
    {
        CViewTextIterator it = layout.m_view.Begin();
        it.SetDocPos(layout.DocAt(doc.x, doc.y));
        return it.GetPos();
    }
    catch (const QM::Base::CException& e)
    {
        ADD_FAILURE() << "document " << Where(doc) << ": " << Win::ToUtf8(e.GetMessage());
        return CTextPoint(-1, -1);
    }
}

CTextPoint DocOf(CViewLayout& layout, const CTextPoint& view)
{
    return layout.ViewAt(view.x, view.y).GetDocPos().GetPos();
}

// Every view position (line ends included) comes back to itself through its
// document position, except the end of a wrapped view line, which shares its
// document position with the start of the next one.
void ExpectViewRoundTrip(CViewLayout& layout)
{
    for (int nLine = 0; nLine < layout.ViewLines(); ++nLine)
        for (int x = 0; x <= layout.Line(nLine).GetLength(); ++x)
        {
            const CTextPoint view(x, nLine);
            const bool bWrapPoint = layout.Line(nLine).m_bWrapped && x == layout.Line(nLine).GetLength();
            const CTextPoint back = ViewOf(layout, DocOf(layout, view));
            EXPECT_EQ(back, bWrapPoint ? CTextPoint(0, nLine + 1) : view) << "view " << Where(view);
        }
}

struct SMapCase
{
    CTextPoint doc;
    CTextPoint view;
};

void ExpectDocToView(CViewLayout& layout, const std::vector<SMapCase>& cases)
{
    for (const SMapCase& c : cases)
        EXPECT_EQ(ViewOf(layout, c.doc), c.view) << "document " << Where(c.doc);
}

void ExpectViewToDoc(CViewLayout& layout, const std::vector<SMapCase>& cases)
{
    for (const SMapCase& c : cases)
        EXPECT_EQ(DocOf(layout, c.view), c.doc) << "view " << Where(c.view);
}

} // namespace

// Without folding or wrapping every document line is one view line under one
// linear zone: the two mappings are inverse at every position, line ends too.
TEST(ViewMapping, PlainTextMapsOntoItselfBothWays)
{
    for (const std::wstring sText : {L"", L"abc", L"abc\n\nxy z\nlast", L"tail\n", L"\n\n"})
    {
        SCOPED_TRACE(Win::ToUtf8(sText));
        CViewLayout layout(sText);
        ASSERT_EQ(layout.ViewLines(), layout.m_doc.GetLinesCount());
        for (int y = 0; y < layout.m_doc.GetLinesCount(); ++y)
            for (int x = 0; x <= layout.m_doc.m_Text[y]->GetLength(); ++x)
            {
                const CTextPoint pt(x, y);
                EXPECT_EQ(ViewOf(layout, pt), pt) << Where(pt);
                EXPECT_EQ(DocOf(layout, pt), pt) << Where(pt);
            }
    }
}

TEST(ViewMapping, ColumnBeyondTheLineEndReadsAsTheLineEnd)
{
    CViewLayout layout(L"abc\nde");
    EXPECT_EQ(DocOf(layout, CTextPoint(9, 0)), CTextPoint(3, 0));
    EXPECT_EQ(DocOf(layout, CTextPoint(3, 1)), CTextPoint(2, 1));
}

// A block from the "{" of line 3 to just after the "}" of line 7, with text
// after the "}": one view line shows line 3 up to the brace, the placeholder,
// then the rest of line 7; lines 4 to 7 have no view line of their own.
class CCollapsedBlock : public ::testing::Test
{
protected:
    CCollapsedBlock()
        : m_layout(L"<?php\n"
                   L"function f()\n"
                   L"{\n"
                   L"    if ($a) {\n"
                   L"        one();\n"
                   L"        two();\n"
                   L"        three();\n"
                   L"    } else { four(); }\n"
                   L"}",
                   SLayoutOptions{{SFold{CTextPoint(12, 3), CTextPoint(5, 7)}}, 0, {}})
    {
    }

    CViewLayout m_layout;
};

TEST_F(CCollapsedBlock, ShowsBothEndsOfTheBlockOnOneViewLine)
{
    ASSERT_EQ(m_layout.ViewLines(), 5);
    EXPECT_EQ(m_layout.LineText(3), L"    if ($a) \u2026 else { four(); }");
    EXPECT_EQ(m_layout.LineText(4), L"}");
    EXPECT_EQ(m_layout.Line(4).DocStartPos(), CTextPoint(0, 8));

    CViewTextIterator it = m_layout.ViewAt(12, 3);
    EXPECT_EQ((*it).ch, L'\x01');
    EXPECT_EQ((*it).rc.right - (*it).rc.left, 24); // "..." at 8 px a character
}

TEST_F(CCollapsedBlock, HiddenPositionsMapToThePlaceholder)
{
    ExpectDocToView(m_layout, {
                                  {CTextPoint(11, 3), CTextPoint(11, 3)},
                                  {CTextPoint(12, 3), CTextPoint(12, 3)}, // the block's start
                                  {CTextPoint(13, 3), CTextPoint(12, 3)}, // line 3's end, hidden
                                  {CTextPoint(0, 4), CTextPoint(12, 3)},
                                  {CTextPoint(3, 5), CTextPoint(12, 3)},
                                  {CTextPoint(16, 6), CTextPoint(12, 3)},
                                  {CTextPoint(4, 7), CTextPoint(12, 3)}, // the "}"
                                  {CTextPoint(5, 7), CTextPoint(13, 3)}, // the block's end: shown
                                  {CTextPoint(6, 7), CTextPoint(14, 3)},
                                  {CTextPoint(22, 7), CTextPoint(30, 3)}, // line 7's end
                                  {CTextPoint(0, 8), CTextPoint(0, 4)},
                                  {CTextPoint(1, 8), CTextPoint(1, 4)},
                              });
}

TEST_F(CCollapsedBlock, ThePlaceholderMapsToTheBlockStart)
{
    ExpectViewToDoc(m_layout, {
                                  {CTextPoint(12, 3), CTextPoint(12, 3)},
                                  {CTextPoint(5, 7), CTextPoint(13, 3)},
                                  {CTextPoint(22, 7), CTextPoint(30, 3)},
                                  {CTextPoint(22, 7), CTextPoint(35, 3)},
                              });
    ExpectViewRoundTrip(m_layout);
}

// "abcdefghij" at 8 px a character in a 48 px wide view: a new view line
// starts before a character when x + 2 * 8 exceeds 48, so after "abcde".
class CWrappedLine : public ::testing::Test
{
protected:
    CWrappedLine() : m_layout(L"abcdefghij\nxy", SLayoutOptions{{}, 48, {}}) {}

    CViewLayout m_layout;
};

TEST_F(CWrappedLine, ContinuesOnAViewLineOfItsOwn)
{
    ASSERT_EQ(m_layout.ViewLines(), 3);
    EXPECT_EQ(m_layout.LineText(0), L"abcde");
    EXPECT_EQ(m_layout.LineText(1), L"fghij");
    EXPECT_TRUE(m_layout.Line(0).m_bWrapped);
    EXPECT_FALSE(m_layout.Line(1).m_bWrapped);
    EXPECT_TRUE(m_layout.Line(0).m_bFirstViewLine);
    EXPECT_FALSE(m_layout.Line(1).m_bFirstViewLine);
}

TEST_F(CWrappedLine, TheWrapPointMapsToTheContinuation)
{
    ExpectDocToView(m_layout, {
                                  {CTextPoint(4, 0), CTextPoint(4, 0)},
                                  {CTextPoint(5, 0), CTextPoint(0, 1)}, // not (5, 0)
                                  {CTextPoint(9, 0), CTextPoint(4, 1)},
                                  {CTextPoint(10, 0), CTextPoint(5, 1)},
                                  {CTextPoint(0, 1), CTextPoint(0, 2)},
                              });
    ExpectViewToDoc(m_layout, {
                                  {CTextPoint(5, 0), CTextPoint(5, 0)},
                                  {CTextPoint(5, 0), CTextPoint(7, 0)},
                                  {CTextPoint(5, 0), CTextPoint(0, 1)},
                                  {CTextPoint(10, 0), CTextPoint(5, 1)},
                              });
    ExpectViewRoundTrip(m_layout);
}

// A collapsed block whose visible tail wraps: the tail's view lines start on
// the block's last document line, the first view line on its first.
TEST(ViewMapping, WrappedTailOfACollapsedBlock)
{
    CViewLayout layout(L"ab{\nx\n}cdefghij\nz",
                       SLayoutOptions{{SFold{CTextPoint(2, 0), CTextPoint(1, 2)}}, 48, {}});
    ASSERT_EQ(layout.ViewLines(), 4);
    EXPECT_EQ(layout.LineText(0), L"ab\u2026");
    EXPECT_EQ(layout.LineText(1), L"cdefg");
    EXPECT_EQ(layout.LineText(2), L"hij");
    EXPECT_EQ(layout.Line(1).DocStartPos(), CTextPoint(1, 2));

    ExpectDocToView(layout, {
                                {CTextPoint(2, 0), CTextPoint(2, 0)},
                                {CTextPoint(0, 1), CTextPoint(2, 0)},
                                // On the tail's own line but hidden: found by walking back
                                // from the continuation over the wrapped line.
                                {CTextPoint(0, 2), CTextPoint(2, 0)},
                                {CTextPoint(1, 2), CTextPoint(0, 1)},
                                {CTextPoint(3, 2), CTextPoint(2, 1)},
                                {CTextPoint(6, 2), CTextPoint(0, 2)},
                                {CTextPoint(9, 2), CTextPoint(3, 2)},
                                {CTextPoint(0, 3), CTextPoint(0, 3)},
                            });
    ExpectViewToDoc(layout, {
                                {CTextPoint(2, 0), CTextPoint(2, 0)},
                                {CTextPoint(1, 2), CTextPoint(3, 0)},
                                {CTextPoint(1, 2), CTextPoint(0, 1)},
                                {CTextPoint(6, 2), CTextPoint(5, 1)},
                            });
    ExpectViewRoundTrip(layout);
}

// x, three right-to-left characters at document columns 1 to 3, y: the run
// shows in reverse under a reversed zone whose end is exclusive (4).
TEST(ViewMapping, RightToLeftRunMapsInReverse)
{
    CViewLayout layout(L"x\u05D0\u05D1\u05D2y");
    EXPECT_EQ(layout.LineText(0), L"x\u05D2\u05D1\u05D0y");
    const CViewLine& line = layout.Line(0);
    ASSERT_EQ(line.Zones().size(), 4u);
    EXPECT_EQ(line.Zones()[1].nKind, kZoneReversed);
    EXPECT_EQ(line.Zones()[1].nViewX, 1);
    EXPECT_EQ(line.Zones()[1].docStart, CTextPoint(1, 0));
    EXPECT_EQ(line.Zones()[1].docEnd, CTextPoint(4, 0));
    const std::vector<int> rtlColumns = {-1, 3, 2, 1, -1};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(line.Cells()[x].nRtlDocX, rtlColumns[x]) << x;

    const std::vector<SMapCase> cases = {
        {CTextPoint(0, 0), CTextPoint(0, 0)}, {CTextPoint(3, 0), CTextPoint(1, 0)},
        {CTextPoint(2, 0), CTextPoint(2, 0)}, {CTextPoint(1, 0), CTextPoint(3, 0)},
        {CTextPoint(4, 0), CTextPoint(4, 0)}, {CTextPoint(5, 0), CTextPoint(5, 0)},
    };
    ExpectDocToView(layout, cases);
    ExpectViewToDoc(layout, cases);
}

// Blanks inside a run are reversed with it; blanks at its end are not.
TEST(ViewMapping, RightToLeftRunWithBlanks)
{
    CViewLayout layout(L"a \u05D0\u05D1 \u05D2  b");
    EXPECT_EQ(layout.LineText(0), L"a \u05D2 \u05D1\u05D0  b");
    ExpectDocToView(layout, {
                                {CTextPoint(2, 0), CTextPoint(5, 0)},
                                {CTextPoint(4, 0), CTextPoint(3, 0)},
                                {CTextPoint(5, 0), CTextPoint(2, 0)},
                                {CTextPoint(6, 0), CTextPoint(6, 0)},
                                {CTextPoint(8, 0), CTextPoint(8, 0)},
                            });
    ExpectViewRoundTrip(layout);
}

// A phantom line stands for its anchor; the anchor itself is shown by the
// real line before it.
TEST(ViewMapping, PhantomLineGivesItsAnchor)
{
    CViewLayout layout(L"ab\ncd");
    layout.InsertPhantom(1, CTextPoint(2, 0));
    EXPECT_EQ(DocOf(layout, CTextPoint(0, 1)), CTextPoint(2, 0));
    EXPECT_EQ(DocOf(layout, CTextPoint(4, 1)), CTextPoint(2, 0));
    ExpectDocToView(layout, {
                                {CTextPoint(2, 0), CTextPoint(2, 0)},
                                {CTextPoint(0, 1), CTextPoint(0, 2)},
                                {CTextPoint(2, 1), CTextPoint(2, 2)},
                            });
}

TEST(ViewMapping, PositionNoViewLineShowsIsRefused)
{
    CViewLayout layout(L"ab\ncd");
    CViewTextIterator it = layout.ViewAt(1, 1);
    // Column 5 of a two-character line: no zone covers it.
    ExpectCritical([&] { it.SetDocPos(layout.DocAt(5, 0)); }, {L"DocZones Error!!!", 282});
    EXPECT_EQ(it.GetPos(), CTextPoint(1, 1)) << "a refused move leaves the iterator where it was";

    CViewTextBuffer empty;
    CViewTextIterator itEmpty = empty.Begin();
    ExpectCritical([&] { itEmpty.SetDocPos(layout.DocAt(0, 0)); }, {L"DocZones Error!!!", 282});
}

TEST(ViewMapping, UnknownZoneKindIsRefused)
{
    CViewLayout layout(L"ab");
    layout.Line(0).Zones().front().nKind = 7;
    CViewTextIterator it = layout.ViewAt(1, 0);
    ExpectCritical([&] { it.SetDocPos(layout.DocAt(1, 0)); }, {L"DocZone Type error!!!", 299});
    ExpectCritical([&] { it.GetDocPos(); }, {L"DocZone Type error!!!", 168});
}

TEST(ViewMapping, DocPosNeedsAValidLineAndDocumentLine)
{
    CViewLayout layout(L"ab");
    CViewTextIterator it = layout.m_view.Begin();
    it.m_pos = CTextPoint(0, 1);
    ExpectCritical([&] { it.GetDocPos(); }, {L"0 <= m_pos.y && m_pos.y < (int)m_buffer.size()", 143});

    // A zone naming a document line the document does not have.
    layout.Line(0).Zones().front().docStart = CTextPoint(0, 4);
    ExpectCritical([&] { layout.ViewAt(0, 0).GetDocPos(); },
                   {L"pt.y < GetLinesCount()", 289, "lib/buffer/Iterator"});
}

// Two zones starting at one view column: the later one shows it. Here the
// first line's end zone is followed, at the same column, by the rest of the
// next line appended to it.
TEST(ViewMapping, LaterZoneWinsATie)
{
    CViewLayout layout(L"ab\nxyz");
    CViewLine& line = layout.Line(0);
    for (wchar_t ch : std::wstring(L"xyz"))
        line.Cells().push_back(QM::Base::STextCellTraits<SViewCharData>::FromChar(ch));
    line.Zones().pop_back();
    line.Zones().push_back(SDocZone{2, CTextPoint(2, 0), CTextPoint(3, 0), kZoneLineEnd});
    line.Zones().push_back(SDocZone{2, CTextPoint(0, 1), CTextPoint(3, 1), kZoneLinear});
    EXPECT_EQ(DocOf(layout, CTextPoint(1, 0)), CTextPoint(1, 0));
    EXPECT_EQ(DocOf(layout, CTextPoint(2, 0)), CTextPoint(0, 1));
    EXPECT_EQ(DocOf(layout, CTextPoint(4, 0)), CTextPoint(2, 1));
}

// A line without zones reads as linear from its own document start, not
// from the start of the document.
TEST(ViewMapping, LineWithoutZonesReadsFromItsOwnStart)
{
    CViewLayout layout(L"ab\ncde");
    layout.Line(1).Zones().clear();
    EXPECT_EQ(DocOf(layout, CTextPoint(0, 1)), CTextPoint(0, 1));
    EXPECT_EQ(DocOf(layout, CTextPoint(2, 1)), CTextPoint(2, 1));
}

namespace
{

// The view line that shows a document position as found by asking the view lines of its
// document line one by one from the first, the plain form of the search: -1 for none.
int FirstViewLineShowing(const CViewLines& lines, const CTextPoint& pt)
{
    const int nCount = static_cast<int>(lines.size());
    int nLine = 0;
    while (nLine < nCount && lines.DocStartAt(nLine).y < pt.y)
        ++nLine;
    if (nLine == nCount || (nLine > 0 && lines.DocStartAt(nLine).y > pt.y))
        --nLine;
    if (nLine < 0)
        return -1;
    const int nDocLine = lines.DocStartAt(nLine).y;
    while (nLine > 0 && (lines.DocStartAt(nLine - 1).y == nDocLine || lines.IsWrappedAt(nLine - 1)))
        --nLine;
    SDocZone zone;
    for (; nLine < nCount && lines.DocStartAt(nLine).y <= nDocLine; ++nLine)
        if (lines.FindZoneAt(nLine, pt, zone))
            return nLine;
    return -1;
}

} // namespace

// Long wrapped lines of left-to-right words, right-to-left runs (broken by the wrap or kept
// whole), collapsed blocks within a line and across lines, and phantom lines, at random (seeded): every document position is found on
// the view line the one-by-one search finds, or on the start of the next when it ends that
// wrapped line, and one no view line shows is refused alike.
TEST(ViewMapping, PositionsOnLongWrappedLinesAreFoundOnTheViewLineTheirFirstZoneIsOn)
{
    const std::wstring sLetters = L"abcde";
    const std::wstring sRtl = L"\u05d0\u05d1\u05d2";
    for (unsigned nSeed = 1; nSeed <= 30; ++nSeed)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        const auto pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
        std::vector<std::wstring> aLines(pick(1, 4));
        for (std::wstring& sLine : aLines)
        {
            const int nLength = pick(0, 3) == 0 ? pick(0, 12) : pick(100, 700);
            bool bRtl = false;
            while (static_cast<int>(sLine.size()) < nLength)
            {
                if (pick(0, 9) == 0)
                    bRtl = !bRtl;
                sLine += pick(0, 5) == 0 ? L' ' : bRtl ? sRtl[pick(0, 2)] : sLetters[pick(0, 4)];
            }
        }
        // Blocks start on a letter (never inside a right-to-left run) after the last one's end.
        SLayoutOptions options;
        options.nWrapWidth = 8 * pick(4, 40);
        options.bWrapInsideRuns = nSeed % 2 == 0;
        if (pick(0, 1))
            options.widths[L'e'] = 20;
        CTextPoint after(0, 0);
        for (int nFold = pick(0, 3); nFold > 0; --nFold)
        {
            const int y = pick(after.y, static_cast<int>(aLines.size()) - 1);
            const std::wstring& sLine = aLines[y];
            std::vector<int> aStarts;
            for (int x = y == after.y ? after.x : 0; x < static_cast<int>(sLine.size()); ++x)
                if (sLetters.find(sLine[x]) != std::wstring::npos)
                    aStarts.push_back(x);
            if (aStarts.empty())
                continue;
            const CTextPoint start(aStarts[pick(0, static_cast<int>(aStarts.size()) - 1)], y);
            const int y2 = pick(y, std::min(y + 1, static_cast<int>(aLines.size()) - 1));
            const int nEnd = y2 == y ? std::min(static_cast<int>(sLine.size()), start.x + pick(1, 40))
                                     : pick(0, static_cast<int>(aLines[y2].size()));
            const CTextPoint end(nEnd, y2);
            if (!(start < end))
                continue;
            options.folds.push_back(SFold{start, end});
            after = end;
        }
        std::wstring sText;
        for (std::size_t y = 0; y < aLines.size(); ++y)
            sText += (y ? L"\n" : L"") + aLines[y];
        CViewLayout layout(sText, options);
        for (int nPhantom = pick(0, 2); nPhantom > 0; --nPhantom)
        {
            // Before a document line's first view line, standing for the end of the line before.
            const int y = pick(1, std::max(1, static_cast<int>(aLines.size()) - 1));
            if (y >= static_cast<int>(aLines.size()))
                break;
            for (int i = 0; i < layout.ViewLines(); ++i)
                if (layout.Line(i).m_bFirstViewLine && layout.Line(i).DocStartPos().y == y)
                {
                    layout.InsertPhantom(i, CTextPoint(static_cast<int>(aLines[y - 1].size()), y - 1));
                    break;
                }
        }
        const CViewLines& lines = layout.m_view.m_Text;
        int nChecked = 0;
        for (int y = 0; y < static_cast<int>(aLines.size()); ++y)
            for (int x = 0; x <= static_cast<int>(aLines[y].size()); ++x)
            {
                const CTextPoint pt(x, y);
                const int nExpected = FirstViewLineShowing(lines, pt);
                CViewTextIterator it = layout.m_view.Begin();
                try
                {
                    it.SetDocPos(layout.DocAt(x, y));
                }
                catch (const QM::Base::CException&)
                {
                    EXPECT_EQ(nExpected, -1) << "refused: document " << Where(pt);
                    continue;
                }
                ASSERT_GE(nExpected, 0) << "document " << Where(pt) << " found at " << Where(it.GetPos());
                const CTextPoint view = it.GetPos();
                EXPECT_TRUE(view.y == nExpected || (view.y == nExpected + 1 && view.x == 0 &&
                                                   lines.IsWrappedAt(nExpected)))
                    << "document " << Where(pt) << " found at " << Where(view) << ", the search's view line "
                    << nExpected;
                ++nChecked;
            }
        EXPECT_GT(nChecked, 0);
    }
}
