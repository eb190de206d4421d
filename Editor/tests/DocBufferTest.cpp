// The document buffer: insertion and deletion with their signals in order,
// the change contexts through which listeners move their positions, colours,
// SetText, and what a failing listener leaves behind.

#include "Editor/DocBufferNew.h"
#include "Lib/testing/TempUserData.h"

#include "Interface/Base/Check.h"

#include <boost/bind/bind.hpp>
#include <boost/signals2/trackable.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace QM::Editor;
using QM::Base::CCriticalError;
using QM::Base::CException;
using QM::Base::CTextPoint;
using QM::Base::CWorkError;

namespace
{

// Logs go to a throw-away data folder, never the developer's.
using QM::Testing::CTempUserData;
const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new CTempUserData);

std::string Pos(const CTextIterator& it)
{
    return "(" + std::to_string(it.m_pos.x) + "," + std::to_string(it.m_pos.y) + ")";
}

std::vector<std::wstring> LinesOf(CDocBufferNew& buffer)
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

// Stands in for the view buffer: it listens to the insertion, deletion and
// reset signals, and notes what the text looked like when each one came.
class CFakeViewBuffer : public boost::signals2::trackable
{
public:
    CFakeViewBuffer(CDocBufferNew& buffer, std::vector<std::string>& events)
        : m_buffer(buffer), m_events(events)
    {
        using namespace boost::placeholders;
        buffer.sigBeforeTextDelete.connect(boost::bind(&CFakeViewBuffer::OnBeforeTextDelete, this, _1, _2));
        buffer.sigAfterTextDelete.connect(boost::bind(&CFakeViewBuffer::OnAfterTextDelete, this, _1, _2));
        buffer.sigBeforeTextInsert.connect(boost::bind(&CFakeViewBuffer::OnBeforeTextInsert, this, _1, _2));
        buffer.sigAfterTextInsert.connect(boost::bind(&CFakeViewBuffer::OnAfterTextInsert, this, _1, _2));
        buffer.sigTextDeleted.connect(boost::bind(&CFakeViewBuffer::OnTextDeleted, this, _1, _2));
        buffer.sigTextReset.connect(boost::bind(&CFakeViewBuffer::OnTextReset, this));
    }

    void OnBeforeTextDelete(const CTextIterator& from, const CTextIterator& to)
    {
        m_sDeletedText = m_buffer.GetText(from, to, L"\n");
        m_events.push_back("BeforeTextDelete " + Pos(from) + "-" + Pos(to));
    }
    void OnAfterTextDelete(const CTextIterator& pos, int n)
    {
        m_sTextAfter = m_buffer.GetText(L"\n");
        m_events.push_back("AfterTextDelete " + Pos(pos) + " " + std::to_string(n));
    }
    void OnBeforeTextInsert(const CTextIterator& pos, int n)
    {
        m_sTextBefore = m_buffer.GetText(L"\n");
        m_events.push_back("BeforeTextInsert " + Pos(pos) + " " + std::to_string(n));
    }
    void OnAfterTextInsert(const CTextIterator& from, const CTextIterator& to)
    {
        m_sInsertedText = m_buffer.GetText(from, to, L"\n");
        m_events.push_back("AfterTextInsert " + Pos(from) + "-" + Pos(to));
    }
    void OnTextDeleted(const CTextIterator& pos, int n)
    {
        m_events.push_back("TextDeleted " + Pos(pos) + " " + std::to_string(n));
    }
    void OnTextReset() { m_events.push_back("TextReset"); }

    CDocBufferNew& m_buffer;
    std::vector<std::string>& m_events;
    std::wstring m_sDeletedText, m_sTextAfter, m_sTextBefore, m_sInsertedText;
};

// Stands in for the selection and every other holder of positions: it holds a
// range and some points, and moves them through the change context.
class CFakeSelection : public boost::signals2::trackable
{
public:
    CFakeSelection(CDocBufferNew& buffer, std::vector<std::string>& events)
        : m_range(buffer.Begin(), buffer.Begin()), m_events(events)
    {
        buffer.sigBeforeTextChange.connect(boost::bind(&CFakeSelection::OnBeforeTextChange, this));
        buffer.sigAfterTextChange.connect(
            boost::bind(&CFakeSelection::OnAfterTextChange, this, boost::placeholders::_1));
    }

    void OnBeforeTextChange() { m_events.push_back("BeforeTextChange"); }
    void OnAfterTextChange(IDocBuffer::IChangeContext* pContext)
    {
        m_events.push_back("AfterTextChange");
        pContext->AdjustRange(&m_range, true, true);
        for (auto& pt : m_points)
            pContext->AdjustPoint(&pt);
    }

    SDocRange m_range;
    std::vector<CTextPoint> m_points;
    std::vector<std::string>& m_events;
};

// A buffer with both fakes listening.
struct SListened
{
    explicit SListened(const std::wstring& sText)
        : buffer(sText), view(buffer, events), selection(buffer, events)
    {
    }
    CTextIterator At(CTextPoint pt)
    {
        CTextIterator it(buffer.Begin());
        it.SetPos(pt);
        return it;
    }

    std::vector<std::string> events;
    CDocBufferNew buffer;
    CFakeViewBuffer view;
    CFakeSelection selection;
};

struct SMove
{
    CTextPoint before, after;
};

void ExpectMoves(const std::vector<CTextPoint>& held, const std::vector<SMove>& moves)
{
    ASSERT_EQ(held.size(), moves.size());
    for (size_t i = 0; i < moves.size(); ++i)
        EXPECT_EQ(held[i], moves[i].after) << "held at " << moves[i].before.x << "," << moves[i].before.y;
}

std::string Point(CTextPoint pt)
{
    return "(" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")";
}

} // namespace

TEST(DocBufferInsertTest, LinesSignalsAndMovedPositions)
{
    struct SCase
    {
        const char* szName;
        std::wstring sText;
        CTextPoint pos;
        std::wstring sInsert;
        std::vector<std::wstring> lines;
        CTextPoint end;
        std::vector<SMove> moves;
    };
    const SCase cases[] = {
        {"CR LF in the middle of a line",
         L"abcd",
         {2, 0},
         L"x\r\ny",
         {L"abx", L"ycd"},
         {1, 1},
         {{{3, 0}, {2, 1}}, {{4, 0}, {3, 1}}, {{2, 0}, {2, 0}}, {{1, 0}, {1, 0}}}},
        {"empty text", L"abcd", {2, 0}, L"", {L"abcd"}, {2, 0}, {{{3, 0}, {3, 0}}, {{2, 0}, {2, 0}}}},
        {"within a line",
         L"abcd\nef",
         {1, 0},
         L"XY",
         {L"aXYbcd", L"ef"},
         {3, 0},
         {{{1, 0}, {1, 0}}, {{2, 0}, {4, 0}}, {{4, 0}, {6, 0}}, {{1, 1}, {1, 1}}}},
        {"lone CRs break lines and move held positions as much",
         L"abcd\nef",
         {2, 0},
         L"1\r2\r3",
         {L"ab1", L"2", L"3cd", L"ef"},
         {1, 2},
         {{{3, 0}, {2, 2}}, {{4, 0}, {3, 2}}, {{0, 1}, {0, 3}}, {{2, 1}, {2, 3}}}},
        {"a break at the line end", L"abcd", {4, 0}, L"\n", {L"abcd", L""}, {0, 1}, {{{4, 0}, {4, 0}}}},
        {"breaks of every kind at the start",
         L"ab\ncd",
         {0, 0},
         L"\r\n\n\r",
         {L"", L"", L"", L"ab", L"cd"},
         {0, 3},
         {{{0, 0}, {0, 0}}, {{1, 0}, {1, 3}}, {{1, 1}, {1, 4}}}},
        {"into an empty line between lines",
         L"a\n\nb",
         {0, 1},
         L"x\ny",
         {L"a", L"x", L"y", L"b"},
         {1, 2},
         {{{1, 0}, {1, 0}}, {{0, 1}, {0, 1}}, {{0, 2}, {0, 3}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        SListened s(c.sText);
        for (const auto& m : c.moves)
            s.selection.m_points.push_back(m.before);
        // The selection ends just after the insertion point, so its begin stays and its end moves.
        s.selection.m_range.begin.SetPos(c.pos);
        s.selection.m_range.end = s.buffer.End();
        const std::wstring sOldText = s.buffer.GetText(L"\n");
        const CTextPoint oldEnd = s.buffer.End().m_pos;

        const CTextIterator end = s.buffer.InsertText(s.At(c.pos), c.sInsert);

        EXPECT_EQ(end.m_pos, c.end);
        EXPECT_EQ(LinesOf(s.buffer), c.lines);
        const std::vector<std::string> expected = {
            "BeforeTextChange",
            "BeforeTextInsert " + Point(c.pos) + " " + std::to_string(c.sInsert.size()),
            "AfterTextInsert " + Point(c.pos) + "-" + Point(c.end),
            "AfterTextChange",
        };
        EXPECT_EQ(s.events, expected);
        // The view sees the old text before and the inserted text after.
        EXPECT_EQ(s.view.m_sTextBefore, sOldText);
        std::wstring sInserted;
        for (size_t i = 0; i < c.sInsert.size(); ++i)
        {
            if (c.sInsert[i] == L'\r' && i + 1 < c.sInsert.size() && c.sInsert[i + 1] == L'\n')
                continue;
            sInserted += c.sInsert[i] == L'\r' ? L'\n' : c.sInsert[i];
        }
        EXPECT_EQ(s.view.m_sInsertedText, sInserted);
        ExpectMoves(s.selection.m_points, c.moves);
        EXPECT_EQ(s.selection.m_range.begin.m_pos, c.pos);
        // Text inserted at a held position goes after it; any later end follows the text.
        const CTextPoint expectedEnd = oldEnd == c.pos ? c.pos : s.buffer.End().m_pos;
        EXPECT_EQ(s.selection.m_range.end.m_pos, expectedEnd) << "was " << Point(oldEnd);
    }
}

TEST(DocBufferDeleteTest, LinesSignalsAndMovedPositions)
{
    struct SCase
    {
        const char* szName;
        std::wstring sText;
        CTextPoint from, to;
        std::vector<std::wstring> lines;
        int nCount;
        std::wstring sDeleted;
        std::vector<SMove> moves;
    };
    const SCase cases[] = {
        {"across lines",
         L"abcd\nef\nghij\nk",
         {3, 0},
         {1, 2},
         {L"abchij", L"k"},
         6,
         L"d\nef\ng",
         {{{2, 2}, {4, 0}},
          {{0, 3}, {0, 1}},
          {{1, 0}, {1, 0}},
          {{3, 0}, {3, 0}},
          {{0, 1}, {3, 0}},
          {{1, 2}, {3, 0}},
          {{4, 2}, {6, 0}}}},
        {"within a line",
         L"abcdef\nx",
         {1, 0},
         {4, 0},
         {L"aef", L"x"},
         3,
         L"bcd",
         {{{5, 0}, {2, 0}}, {{2, 0}, {1, 0}}, {{0, 1}, {0, 1}}}},
        {"one line end",
         L"ab\ncd",
         {2, 0},
         {0, 1},
         {L"abcd"},
         1,
         L"\n",
         {{{1, 1}, {3, 0}}, {{2, 0}, {2, 0}}}},
        {"the whole text", L"a\r\nb\rc", {0, 0}, {1, 2}, {L""}, 5, L"a\nb\nc", {{{1, 1}, {0, 0}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        SListened s(c.sText);
        for (const auto& m : c.moves)
            s.selection.m_points.push_back(m.before);
        s.selection.m_range.begin.SetPos(c.from);
        s.selection.m_range.end = s.buffer.End();
        CTextIterator from = s.At(c.from), to = s.At(c.to);

        s.buffer.DeleteText(from, to);

        EXPECT_EQ(LinesOf(s.buffer), c.lines);
        EXPECT_EQ(to.m_pos, c.from) << "to is moved onto from";
        const std::string sCount = std::to_string(c.nCount);
        const std::vector<std::string> expected = {
            "BeforeTextChange",
            "BeforeTextDelete " + Point(c.from) + "-" + Point(c.to),
            "AfterTextDelete " + Point(c.from) + " " + sCount,
            "AfterTextChange",
            "TextDeleted " + Point(c.from) + " " + sCount,
        };
        EXPECT_EQ(s.events, expected);
        EXPECT_EQ(s.view.m_sDeletedText, c.sDeleted);
        EXPECT_EQ(s.view.m_sTextAfter, s.buffer.GetText(L"\n"));
        ExpectMoves(s.selection.m_points, c.moves);
        EXPECT_EQ(s.selection.m_range.begin.m_pos, c.from);
        EXPECT_EQ(s.selection.m_range.end.m_pos, s.buffer.End().m_pos);
    }
}

TEST(DocBufferDeleteTest, EmptyOrReversedRangeChangesNothingAndFiresNothing)
{
    SListened s(L"abcd\nef");
    const CTextPoint ranges[][2] = {{{2, 0}, {2, 0}}, {{1, 1}, {3, 0}}, {{0, 1}, {4, 0}}};
    for (const auto& r : ranges)
    {
        CTextIterator from = s.At(r[0]), to = s.At(r[1]);
        SDocRange range(from, to);
        s.buffer.DeleteText(from, to);
        s.buffer.DeleteText(range);
        EXPECT_EQ(to.m_pos, r[1]);
        EXPECT_EQ(range.end.m_pos, r[1]);
    }
    EXPECT_TRUE(s.events.empty());
    EXPECT_EQ(s.buffer.GetText(L"\n"), L"abcd\nef");
}

TEST(DocBufferDeleteTest, RangeRecordIsDeletedAndItsEndMovedOntoItsBegin)
{
    SListened s(L"abcd\nef");
    SDocRange range(s.At({1, 0}), s.At({1, 1}));
    s.buffer.DeleteText(range);
    EXPECT_EQ(s.buffer.GetText(L"\n"), L"af");
    EXPECT_EQ(range.end.m_pos, CTextPoint(1, 0));
    EXPECT_EQ(s.buffer.GetText(range, L"\n"), L"");
}

// A listener that fails during a deletion: the steps before it stay done, the
// failing step and the deletion as a whole each leave a line in the special
// log, and the caller gets a plain CException with the listener's message.
TEST(DocBufferDeleteTest, FailingListenerLeavesTwoLogLines)
{
    struct SCase
    {
        const char* szName;
        std::function<void(CDocBufferNew&, const std::function<void()>&)> fnConnect;
        int nLabel;
        bool bTextChanged;
        std::string sTo; // where `to` stands when the outer handler writes
    };
    const auto any = [](auto& signal, const std::function<void()>& fnFail)
    { signal.connect([fnFail](auto&&...) { fnFail(); }); };
    const SCase cases[] = {
        {"before change", [&](CDocBufferNew& b, auto& f) { any(b.sigBeforeTextChange, f); }, 1, false, "1;2"},
        {"before delete", [&](CDocBufferNew& b, auto& f) { any(b.sigBeforeTextDelete, f); }, 2, false, "1;2"},
        {"after delete", [&](CDocBufferNew& b, auto& f) { any(b.sigAfterTextDelete, f); }, 4, true, "1;2"},
        {"after change", [&](CDocBufferNew& b, auto& f) { any(b.sigAfterTextChange, f); }, 5, true, "1;2"},
        {"text deleted", [&](CDocBufferNew& b, auto& f) { any(b.sigTextDeleted, f); }, 7, true, "3;0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CTempUserData::ClearSpecialLog();
        CDocBufferNew buffer(L"abcd\nef\nghij");
        c.fnConnect(buffer, [] { throw CWorkError(std::wstring(L"listener failed"), 12, "listener"); });
        CTextIterator from(buffer.Begin()), to(buffer.Begin());
        from.SetPos(3, 0);
        to.SetPos(1, 2);
        try
        {
            buffer.DeleteText(from, to);
            ADD_FAILURE() << "no error";
        }
        catch (const CException& e)
        {
            EXPECT_EQ(dynamic_cast<const CWorkError*>(&e), nullptr) << "a plain CException copy";
            EXPECT_EQ(e.GetMessage(), L"Internal exception: listener failed");
            EXPECT_EQ(e.GetLine(), 12);
            EXPECT_EQ(e.GetFile(), "listener");
        }
        EXPECT_EQ(buffer.GetText(L"\n"), c.bTextChanged ? L"abchij" : L"abcd\nef\nghij");
        const std::vector<std::string> expected = {
            "error text delete " + std::to_string(c.nLabel) + "! - Internal exception: listener failed",
            "error text delete 0 - sel: -3;0; - " + c.sTo + "; - Internal exception: listener failed",
        };
        EXPECT_EQ(CTempUserData::SpecialLogLines(), expected);
    }
}

TEST(DocBufferDeleteTest, EndBeyondTheTextIsRefusedBeforeAnyoneIsTold)
{
    CTempUserData::ClearSpecialLog();
    SListened s(L"abcd\nef");
    CTextIterator from = s.At({1, 0}), to = s.At({5, 1});
    try
    {
        s.buffer.DeleteText(from, to);
        ADD_FAILURE() << "no error";
    }
    catch (const CException& e)
    {
        EXPECT_EQ(dynamic_cast<const CCriticalError*>(&e), nullptr);
        EXPECT_EQ(e.GetMessage(), L"Critical error: EndIt < End() || EndIt == End()");
        EXPECT_EQ(e.GetLine(), 51);
        EXPECT_EQ(e.GetFile(), "Components/Module/DocBufferNew");
    }
    EXPECT_TRUE(s.events.empty());
    EXPECT_EQ(s.buffer.GetText(L"\n"), L"abcd\nef");
    EXPECT_EQ(
        CTempUserData::SpecialLogLines(),
        std::vector<std::string>{
            "error text delete 0 - sel: -1;0; - 5;1; - Critical error: EndIt < End() || EndIt == End()"});

    // A start off its line, or an iterator over another buffer, is refused the same way.
    CDocBufferNew other(L"abcd\nef");
    CTextIterator badFrom = s.At({9, 0}), foreign(other.Begin()), foreignEnd(other.End());
    EXPECT_THROW(s.buffer.DeleteText(badFrom, to = s.buffer.End()), CException);
    EXPECT_THROW(s.buffer.DeleteText(foreign, foreignEnd), CException);
    EXPECT_TRUE(s.events.empty());
    EXPECT_EQ(s.buffer.GetText(L"\n"), L"abcd\nef");
    EXPECT_EQ(other.GetText(L"\n"), L"abcd\nef");
}

TEST(DocBufferInsertTest, ListenerErrorsReachTheCallerUnchanged)
{
    CTempUserData::ClearSpecialLog();
    CDocBufferNew buffer(L"abcd");
    buffer.sigAfterTextInsert.connect([](const CTextIterator&, const CTextIterator&)
                                      { throw CWorkError(std::wstring(L"listener failed"), 1, "listener"); });
    EXPECT_THROW(buffer.InsertText(buffer.Begin(), L"x"), CWorkError);
    EXPECT_EQ(buffer.GetText(L"\n"), L"xabcd");
    EXPECT_TRUE(CTempUserData::SpecialLogLines().empty());
}

TEST(DocBufferInsertTest, PositionOffTheTextIsRefusedBeforeAnyoneIsTold)
{
    SListened s(L"abcd\nef");
    CDocBufferNew other(L"xyz");
    const std::function<void()> inserts[] = {
        [&] {
            s.buffer.InsertText(s.At({5, 0}), L"x");
        },
        [&] {
            s.buffer.InsertText(s.At({-1, 1}), L"x\ny");
        },
        [&]
        {
            CTextIterator it(s.buffer.Begin());
            it.m_pos = CTextPoint(0, 2);
            s.buffer.InsertText(it, L"x");
        },
        [&] { s.buffer.InsertText(other.Begin(), L"x"); },
    };
    for (const auto& fnInsert : inserts)
        EXPECT_THROW(fnInsert(), CCriticalError);
    EXPECT_TRUE(s.events.empty());
    EXPECT_EQ(s.buffer.GetText(L"\n"), L"abcd\nef");
    EXPECT_EQ(other.GetText(L"\n"), L"xyz");
}

TEST(DocBufferTest, SetTextFiresOnlyTheReset)
{
    const std::wstring texts[] = {L"", L"one\r\ntwo\rthree\n", L"x"};
    for (const auto& sText : texts)
    {
        SListened s(L"old\ntext");
        s.buffer.SetText(sText);
        EXPECT_EQ(s.events, std::vector<std::string>{"TextReset"});
        EXPECT_GE(s.buffer.GetLinesCount(), 1);
        CDocBufferNew fresh(sText);
        EXPECT_EQ(LinesOf(s.buffer), LinesOf(fresh));
    }
    SListened s(L"abc");
    s.buffer.SetText(L"");
    EXPECT_EQ(s.buffer.GetLinesCount(), 1);
    EXPECT_TRUE(s.buffer.Begin() == s.buffer.End());
}

TEST(DocBufferTest, ColoursAndStyleTags)
{
    CDocBufferNew buffer(L"abcd\nef\nghij");
    IFontColorBuffer& colours = buffer;
    // Across two line ends: every cell of the span, nothing else.
    colours.SetFontColor(2, 0, 1, 2, 1, 0x0000FF, 0x00FF00);
    colours.SetCharTag(3, 0, 1, 1, 5);
    std::wstring sPainted, sTagged;
    for (int y = 0; y < buffer.GetLinesCount(); ++y)
    {
        for (const auto& cell : buffer.m_Text[y]->m_Chars)
        {
            const bool bPainted = cell.nFlags == 1 && cell.crBack == 0x0000FF && cell.crText == 0x00FF00;
            const bool bDefault =
                cell.nFlags == 2 && cell.crBack == 0xFFFFFF && cell.crText == kDefaultTextColor;
            EXPECT_TRUE(bPainted || bDefault);
            sPainted += bPainted ? cell.ch : L'.';
            sTagged += cell.nStyleTag == 5 ? cell.ch : (cell.nStyleTag == 16 ? L'.' : L'?');
        }
        sPainted += L'|';
        sTagged += L'|';
    }
    EXPECT_EQ(sPainted, L"..cd|ef|g...|");
    EXPECT_EQ(sTagged, L"...d|e.|....|");
    // Inserted text gets new cells; moved cells keep their colours.
    buffer.InsertText(buffer.Begin() + 3, L"X\nY");
    EXPECT_EQ(buffer.m_Text[0]->m_Chars[2].crBack, 0x0000FFu);
    EXPECT_EQ(buffer.m_Text[0]->m_Chars[3].crBack, 0xFFFFFFu);
    EXPECT_EQ(buffer.m_Text[1]->m_Chars[1].ch, L'd');
    EXPECT_EQ(buffer.m_Text[1]->m_Chars[1].crBack, 0x0000FFu);
}

// The lines whose colours a write changed, as the buffer notes them for the views: seeded random
// colour and style writes (many of them writing what the cells already hold), insertions with and
// without line breaks and deletions across lines between them, against a model that keeps, per
// cell, its character, its look and whether a write since the last take changed it. Every line
// that holds such a cell lies in the range taken; with no edit since the last take the range is
// exactly those lines, and a write that changes nothing notes nothing. At every take each cell
// holds the model's character (of every width), flags, colours and tag.
TEST(DocBufferTest, RecolouredLinesFollowTheEditsAndOmitNoChangedLine)
{
    struct SCell
    {
        wchar_t ch = L'a';
        int nFlags = 2;
        Win::COLORREF crBack = 0xFFFFFF;
        Win::COLORREF crText = kDefaultTextColor;
        int nTag = 16;
        bool bChanged = false;
    };
    using TLine = std::vector<SCell>;
    std::vector<TLine> model;
    std::wstring sStart;
    for (int y = 0; y < 40; ++y)
    {
        sStart += std::wstring(size_t(y % 7), L'a') + L"\n";
        model.emplace_back(size_t(y % 7));
    }
    // Characters of every width a cell holds, a byte that was no UTF-8 among them.
    const wchar_t aChars[] = {L'b', L'\t', 0xE9, 0x4E2D, 0xDC80, 0xFFFF, 0x1F600, 0x10FFFF};
    model.emplace_back();
    CDocBufferNew buffer(sStart);
    IFontColorBuffer& colours = buffer;
    std::mt19937 random(62);
    const auto pick = [&](int nMax) { return std::uniform_int_distribution<int>(0, std::max(0, nMax))(random); };
    // A span from a place to a later one, or to the same.
    const auto span = [&](CTextPoint& from, CTextPoint& to)
    {
        const int nLines = int(model.size());
        from.y = pick(nLines - 1);
        from.x = pick(int(model[size_t(from.y)].size()));
        to.y = std::min(nLines - 1, from.y + pick(3));
        const int nLength = int(model[size_t(to.y)].size());
        to.x = to.y == from.y ? from.x + pick(nLength - from.x) : pick(nLength);
    };
    const auto forEachCell = [&](const CTextPoint& from, const CTextPoint& to, const auto& fn)
    {
        for (int y = from.y; y <= to.y; ++y)
            for (int x = y == from.y ? from.x : 0; x < (y == to.y ? to.x : int(model[size_t(y)].size())); ++x)
                fn(model[size_t(y)][size_t(x)]);
    };
    const Win::COLORREF aColours[] = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFEFFFFFF};
    const int aTags[] = {16, 5, 0, -128, 127};
    const auto checkCells = [&]
    {
        for (int y = 0; y < int(model.size()); ++y)
        {
            const auto& cells = buffer.m_Text[size_t(y)]->m_Chars;
            ASSERT_EQ(cells.size(), model[size_t(y)].size()) << "line " << y;
            for (size_t x = 0; x < cells.size(); ++x)
            {
                const SCell& m = model[size_t(y)][x];
                const SDocCharData& cell = cells[x];
                ASSERT_EQ(int(cell.ch), int(m.ch)) << x << "," << y;
                ASSERT_EQ(int(cell.nFlags), m.nFlags) << x << "," << y;
                ASSERT_EQ(Win::COLORREF(cell.crBack), m.crBack) << x << "," << y;
                ASSERT_EQ(Win::COLORREF(cell.crText), m.crText) << x << "," << y;
                ASSERT_EQ(int(cell.nStyleTag), m.nTag) << x << "," << y;
            }
        }
    };
    bool bEdited = false;
    int nTakes = 0;
    int nInexact = 0;
    for (int nStep = 0; nStep < 3000; ++nStep)
    {
        SCOPED_TRACE("step " + std::to_string(nStep));
        CTextPoint from, to;
        switch (pick(5))
        {
        case 0: // colours, often those the cells hold
        {
            span(from, to);
            const int nFlags = pick(3);
            const Win::COLORREF crBack = aColours[pick(3)];
            const Win::COLORREF crText = pick(2) == 0 ? kDefaultTextColor : aColours[pick(3)];
            colours.SetFontColor(from.x, from.y, to.x, to.y, nFlags, crBack, crText);
            forEachCell(from, to,
                        [&](SCell& c)
                        {
                            c.bChanged |= c.nFlags != nFlags || c.crBack != crBack || c.crText != crText;
                            c.nFlags = nFlags, c.crBack = crBack, c.crText = crText;
                        });
            break;
        }
        case 1: // a style
        {
            span(from, to);
            const int nTag = aTags[pick(4)];
            colours.SetCharTag(from.x, from.y, to.x, to.y, nTag);
            forEachCell(from, to,
                        [&](SCell& c)
                        {
                            c.bChanged |= c.nTag != nTag;
                            c.nTag = nTag;
                        });
            break;
        }
        case 2: // text inserted, with line breaks or not
        {
            span(from, to);
            const int nBreaks = pick(2);
            const wchar_t chFirst = aChars[pick(int(std::size(aChars)) - 1)];
            const wchar_t chNext = aChars[pick(int(std::size(aChars)) - 1)];
            std::wstring sText(1, chFirst);
            for (int i = 0; i < nBreaks; ++i)
                (sText += L'\n') += chNext;
            CTextIterator at(buffer.Begin());
            at.SetPos(from.x, from.y);
            buffer.InsertText(at, sText);
            TLine& line = model[size_t(from.y)];
            TLine tail(line.begin() + from.x, line.end());
            line.erase(line.begin() + from.x, line.end());
            line.emplace_back().ch = chFirst;
            std::vector<TLine> added;
            for (int i = 0; i < nBreaks; ++i)
                added.emplace_back(1).back().ch = chNext;
            if (added.empty())
                line.insert(line.end(), tail.begin(), tail.end());
            else
                added.back().insert(added.back().end(), tail.begin(), tail.end());
            model.insert(model.begin() + from.y + 1, added.begin(), added.end());
            bEdited = bEdited || nBreaks > 0;
            break;
        }
        case 3: // text deleted, across lines or not
        {
            span(from, to);
            CTextIterator a(buffer.Begin()), b(buffer.Begin());
            a.SetPos(from.x, from.y);
            b.SetPos(to.x, to.y);
            buffer.DeleteText(a, b);
            TLine& line = model[size_t(from.y)];
            TLine tail(model[size_t(to.y)].begin() + to.x, model[size_t(to.y)].end());
            line.erase(line.begin() + from.x, line.end());
            line.insert(line.end(), tail.begin(), tail.end());
            model.erase(model.begin() + from.y + 1, model.begin() + to.y + 1);
            // Cells that changed may go with the text: the line stays noted.
            bEdited = bEdited || to.y > from.y || to.x > from.x;
            break;
        }
        default: // the views take the lines
        {
            int nFirst = -1;
            int nEnd = -1;
            const bool bAny = colours.TakeRecolouredLines(&nFirst, &nEnd);
            int nChangedFirst = INT_MAX;
            int nChangedLast = -1;
            for (int y = 0; y < int(model.size()); ++y)
                for (SCell& c : model[size_t(y)])
                    if (std::exchange(c.bChanged, false))
                    {
                        nChangedFirst = std::min(nChangedFirst, y);
                        nChangedLast = y;
                    }
            if (nChangedLast >= 0)
            {
                ASSERT_TRUE(bAny) << "lines " << nChangedFirst << "-" << nChangedLast << " changed";
                ASSERT_LE(nFirst, nChangedFirst);
                ASSERT_GE(nEnd, nChangedLast + 1);
            }
            if (bAny)
            {
                ASSERT_LE(0, nFirst);
                ASSERT_LT(nFirst, nEnd);
                ASSERT_LE(nEnd, buffer.GetLinesCount()) << "past the text";
            }
            if (!bEdited)
            {
                ASSERT_EQ(bAny, nChangedLast >= 0) << "a write that changed nothing was noted";
                if (bAny)
                {
                    ASSERT_EQ(nFirst, nChangedFirst);
                    ASSERT_EQ(nEnd, nChangedLast + 1);
                }
            }
            else if (bAny && (nFirst != nChangedFirst || nEnd != nChangedLast + 1))
                ++nInexact;
            ++nTakes;
            bEdited = false;
            checkCells();
            if (HasFatalFailure())
                return;
            break;
        }
        }
        ASSERT_EQ(buffer.GetLinesCount(), int(model.size()));
    }
    EXPECT_GT(nTakes, 400);
    // Lines moved under noted ones, and deletions of changed cells, leave wider ranges than the
    // model's: the case the shifting is for was met.
    EXPECT_GT(nInexact, 0);

    // A new text leaves nothing noted: the views lay all of it out.
    buffer.SetText(L"abc\nd");
    colours.SetFontColor(0, 1, 1, 1, 1, 0x0000FF, 0x0000FF);
    buffer.SetText(L"new\ntext");
    int nFirst = 0;
    int nEnd = 0;
    EXPECT_FALSE(colours.TakeRecolouredLines(&nFirst, &nEnd));
}

// A document's cells in two bytes each while a line's characters and looks are below 256: a
// seeded run of the edits a large file meets (typing mostly ASCII, a Latin-1 or wider character
// now and then, line breaks typed and joined, colours and styles written over spans, colours
// enough that the process's looks pass 255) against a model of every cell. After each step every
// cell reads as the model's, a line holding a cell past the narrow form is wide, and a line
// into which no such cell came since it was made is narrow.
TEST(DocBufferTest, CellsKeepTheNarrowestFormTheirCharactersAndLooksAllow)
{
    struct SCell
    {
        wchar_t ch = L'a';
        int nFlags = 2;
        Win::COLORREF crBack = 0xFFFFFF;
        Win::COLORREF crText = kDefaultTextColor;
        int nTag = 16;
    };
    struct SLine
    {
        std::vector<SCell> aCells;
        bool bMayBeWide = false;
    };
    // The look number the process gives a model cell: the oracle of the two-byte form.
    const auto fits = [](const SCell& c)
    {
        Win::SCellLook look;
        look.nColors = CCellColors::Of(c.crBack, c.crText).m_nIndex;
        look.nFlags = static_cast<std::uint8_t>(c.nFlags);
        look.nTag = static_cast<std::int8_t>(CellStyleTag(c.nTag));
        return static_cast<std::uint32_t>(c.ch) < 256 && CellLookNumber(look) < 256;
    };
    const auto anyUnfit = [&](const std::vector<SCell>& aCells)
    { return std::any_of(aCells.begin(), aCells.end(), [&](const SCell& c) { return !fits(c); }); };

    std::vector<SLine> model;
    std::wstring sStart;
    for (int y = 0; y < 30; ++y)
    {
        const std::wstring sLine = y % 9 == 4 ? L"// caf\u00e9 \u2014 " + std::to_wstring(y) : L"$a[" + std::to_wstring(y) + L"] = 1;";
        sStart += sLine + (y + 1 < 30 ? L"\n" : L"");
        SLine& line = model.emplace_back();
        for (const wchar_t ch : sLine)
            line.aCells.emplace_back().ch = ch;
        line.bMayBeWide = anyUnfit(line.aCells);
    }
    CDocBufferNew buffer(sStart);
    IFontColorBuffer& colours = buffer;
    std::mt19937 random(2027);
    const auto pick = [&](int nMax) { return std::uniform_int_distribution<int>(0, std::max(0, nMax))(random); };
    const auto randomChar = [&]
    {
        const int n = pick(99);
        return n < 2 ? wchar_t(0x4E2D) : n < 4 ? wchar_t(0x1F600) : n < 8 ? wchar_t(0xE0 + pick(31)) : wchar_t(L' ' + pick(94));
    };
    // Across a line end now and then, while the text keeps about its thirty lines.
    const auto span = [&](CTextPoint& from, CTextPoint& to)
    {
        const int nLines = int(model.size());
        from.y = pick(nLines - 1);
        from.x = pick(int(model[size_t(from.y)].aCells.size()));
        to.y = std::min(nLines - 1, from.y + (nLines > 24 && pick(3) == 0 ? 1 : 0));
        const int nLength = int(model[size_t(to.y)].aCells.size());
        to.x = to.y == from.y ? from.x + pick(nLength - from.x) : pick(nLength);
    };
    const auto forEachCell = [&](const CTextPoint& from, const CTextPoint& to, const auto& fn)
    {
        for (int y = from.y; y <= to.y; ++y)
        {
            SLine& line = model[size_t(y)];
            for (int x = y == from.y ? from.x : 0; x < (y == to.y ? to.x : int(line.aCells.size())); ++x)
                fn(line.aCells[size_t(x)]);
            line.bMayBeWide = line.bMayBeWide || anyUnfit(line.aCells);
        }
    };
    int nWideLines = 0;
    int nNarrowLines = 0;
    bool bLooksPast255 = false;
    for (int nStep = 0; nStep < 3000; ++nStep)
    {
        SCOPED_TRACE("step " + std::to_string(nStep));
        CTextPoint from, to;
        switch (pick(4))
        {
        case 0: // colours: mostly a colouring's few, now and then one never seen
        {
            span(from, to);
            const Win::COLORREF crText = pick(2) != 0 ? Win::COLORREF(0x010000 * pick(255) + 0x0101 * pick(255))
                                                      : Win::COLORREF(0x0000FF * pick(1));
            const int nFlags = pick(3);
            colours.SetFontColor(from.x, from.y, to.x, to.y, nFlags, 0xFFFFFF, crText);
            forEachCell(from, to, [&](SCell& c) { c.nFlags = nFlags, c.crBack = 0xFFFFFF, c.crText = crText; });
            break;
        }
        case 1: // a style
        {
            span(from, to);
            const int nTag = std::array{16, 1, 2, 0}[size_t(pick(3))];
            colours.SetCharTag(from.x, from.y, to.x, to.y, nTag);
            forEachCell(from, to, [&](SCell& c) { c.nTag = nTag; });
            break;
        }
        case 2: // typed text, a line break in it now and then
        {
            span(from, to);
            std::wstring sText;
            for (int i = 0, n = 1 + pick(3); i < n; ++i)
                sText += pick(model.size() < 36 ? 4 : 12) == 0 ? L'\n' : randomChar();
            CTextIterator at(buffer.Begin());
            at.SetPos(from.x, from.y);
            buffer.InsertText(at, sText);
            std::vector<std::vector<SCell>> pieces(1);
            for (const wchar_t ch : sText)
                if (ch == L'\n')
                    pieces.emplace_back();
                else
                    pieces.back().emplace_back().ch = ch;
            SLine& line = model[size_t(from.y)];
            std::vector<SCell> tail(line.aCells.begin() + from.x, line.aCells.end());
            if (pieces.size() == 1)
            {
                line.aCells.insert(line.aCells.begin() + from.x, pieces[0].begin(), pieces[0].end());
                line.bMayBeWide = line.bMayBeWide || anyUnfit(pieces[0]);
                break;
            }
            line.aCells.erase(line.aCells.begin() + from.x, line.aCells.end());
            line.aCells.insert(line.aCells.end(), pieces[0].begin(), pieces[0].end());
            line.bMayBeWide = line.bMayBeWide || anyUnfit(pieces[0]);
            std::vector<SLine> added;
            for (size_t i = 1; i < pieces.size(); ++i)
                added.push_back(SLine{pieces[i], false});
            added.back().aCells.insert(added.back().aCells.end(), tail.begin(), tail.end());
            for (SLine& a : added)
                a.bMayBeWide = anyUnfit(a.aCells);
            model.insert(model.begin() + from.y + 1, added.begin(), added.end());
            break;
        }
        default: // text deleted, across lines or not
        {
            span(from, to);
            CTextIterator a(buffer.Begin()), b(buffer.Begin());
            a.SetPos(from.x, from.y);
            b.SetPos(to.x, to.y);
            buffer.DeleteText(a, b);
            SLine& line = model[size_t(from.y)];
            const std::vector<SCell> tail(model[size_t(to.y)].aCells.begin() + to.x, model[size_t(to.y)].aCells.end());
            if (to.y == from.y)
                line.aCells.erase(line.aCells.begin() + from.x, line.aCells.begin() + to.x);
            else
            {
                line.aCells.erase(line.aCells.begin() + from.x, line.aCells.end());
                line.aCells.insert(line.aCells.end(), tail.begin(), tail.end());
                line.bMayBeWide = line.bMayBeWide || anyUnfit(tail);
                model.erase(model.begin() + from.y + 1, model.begin() + to.y + 1);
            }
            break;
        }
        }
        ASSERT_EQ(buffer.GetLinesCount(), int(model.size()));
        for (int y = 0; y < int(model.size()); ++y)
        {
            const SLine& m = model[size_t(y)];
            const auto& cells = buffer.m_Text[size_t(y)]->m_Chars;
            ASSERT_EQ(cells.size(), m.aCells.size()) << "line " << y;
            for (size_t x = 0; x < cells.size(); ++x)
            {
                const SCell& c = m.aCells[x];
                const SDocCharData cell = cells[x];
                ASSERT_EQ(int(cell.ch), int(c.ch)) << x << "," << y;
                ASSERT_EQ(int(cell.nFlags), c.nFlags) << x << "," << y;
                ASSERT_EQ(Win::COLORREF(cell.crText), c.crText) << x << "," << y;
                ASSERT_EQ(int(cell.nStyleTag), c.nTag) << x << "," << y;
                bLooksPast255 = bLooksPast255 || cell.nLook > 255;
            }
            if (anyUnfit(m.aCells))
            {
                ASSERT_TRUE(cells.IsWide()) << "line " << y << " holds a cell past two bytes";
            }
            if (!m.bMayBeWide)
            {
                ASSERT_FALSE(cells.IsWide()) << "line " << y << " widened with no cell past two bytes";
            }
            (cells.IsWide() ? nWideLines : nNarrowLines) += 1;
        }
    }
    // Both forms, and looks past the narrow form's, were met.
    EXPECT_TRUE(bLooksPast255);
    EXPECT_GT(nWideLines, 1000);
    EXPECT_GT(nNarrowLines, 1000);
    // The text reads back whole through the buffer's own readers too.
    std::wstring sModel;
    for (size_t y = 0; y < model.size(); ++y)
    {
        for (const SCell& c : model[y].aCells)
            sModel += c.ch;
        if (y + 1 < model.size())
            sModel += L'\n';
    }
    EXPECT_EQ(buffer.GetText(L"\n"), sModel);
    EXPECT_EQ(buffer.GetText(buffer.Begin(), buffer.End(), L"\n"), sModel);
}

TEST(DocBufferTest, SpanThatCannotBeWalkedIsRefusedWithTheBufferUnchanged)
{
    struct SCase
    {
        const char* szName;
        int x1, y1, x2, y2;
        std::wstring sMessage; // empty: the standard out-of-range error
        int nLine;
    };
    const std::wstring kIncrement = L"Critical error: Can't increment Doc Iterator!!!";
    const SCase cases[] = {
        {"reversed across lines", 1, 2, 2, 0, kIncrement, 317},
        {"reversed on one line", 3, 0, 1, 0, kIncrement, 317},
        {"end off its line", 0, 0, 9, 1, kIncrement, 317},
        {"end before column 0", 0, 0, -1, 1, kIncrement, 317},
        {"start off its line", 6, 0, 1, 1, L"", 0},
        {"start line beyond the text", 0, 3, 0, 0, L"Critical error: pt.y < GetLinesCount()", 289},
        {"end line beyond the text", 0, 0, 0, 3, L"Critical error: pt.y < GetLinesCount()", 289},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CDocBufferNew buffer(L"abcd\nef\nghij");
        const std::vector<std::function<void()>> writes = {
            [&] { buffer.SetFontColor(c.x1, c.y1, c.x2, c.y2, 1, 0x0000FF, 0x00FF00); },
            [&] { buffer.SetCharTag(c.x1, c.y1, c.x2, c.y2, 3); },
        };
        for (const auto& fnWrite : writes)
        {
            if (c.sMessage.empty())
            {
                EXPECT_THROW(fnWrite(), std::out_of_range);
                continue;
            }
            try
            {
                fnWrite();
                ADD_FAILURE() << "no error";
            }
            catch (const CCriticalError& e)
            {
                EXPECT_EQ(e.GetMessage(), c.sMessage);
                EXPECT_EQ(e.GetLine(), c.nLine);
            }
        }
        for (auto* pLine : buffer.m_Text)
            for (const auto& cell : pLine->m_Chars)
            {
                EXPECT_EQ(cell.nFlags, 2);
                EXPECT_EQ(cell.crBack, 0xFFFFFFu);
                EXPECT_EQ(cell.crText, kDefaultTextColor);
                EXPECT_EQ(cell.nStyleTag, 16);
            }
    }
    // An empty span is no walk at all, wherever it stands.
    CDocBufferNew buffer(L"ab");
    EXPECT_NO_THROW(buffer.SetFontColor(9, 0, 9, 0, 1, 0, 0));
}

TEST(DocBufferTest, ReservedOperationAndLiveness)
{
    auto* pBuffer = new CDocBufferNew(L"abc");
    IDocBuffer* pFace = pBuffer;
    try
    {
        pFace->Reserved(pFace->Begin(), pFace->End(), L"x");
        ADD_FAILURE() << "no error";
    }
    catch (const QM::Base::CNotImplementedYetError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Functionality not implemented");
        EXPECT_EQ(e.GetLine(), 191);
        EXPECT_EQ(e.GetFile(), "Components/Module/DocBufferNew");
    }
    EXPECT_TRUE(QM::Base::IsAlive(pFace));
    EXPECT_NO_THROW(QM_CHECK_ALIVE(pFace));
    delete pFace;
    EXPECT_FALSE(QM::Base::IsAlive(pFace));
}

// Each line keeps its own break: the text given sets them, an insertion's lines take the break
// of the line broken (whatever breaks the inserted text has), a join keeps the later line's.
// "|" stands for the break of a line that has none of its own.
TEST(DocBufferLineBreakTest, EachLineKeepsItsBreakThroughEdits)
{
    struct SCase
    {
        const wchar_t* szText;
        CTextPoint from; // insertion point, or deletion start
        CTextPoint to;   // deletion end; equal to from for an insertion
        const wchar_t* szInsert;
        const wchar_t* szFile;
        std::array<int, 4> anCounts; // Default, CR LF, LF, CR
    };
    const SCase aCases[] = {
        {L"a\r\nb\nc\rd", {0, 0}, {0, 0}, L"", L"a\r\nb\nc\rd", {0, 1, 1, 1}},
        {L"a\r\nb\nc\rd\n", {0, 0}, {0, 0}, L"", L"a\r\nb\nc\rd\n", {0, 1, 2, 1}},
        {L"a\r\nb\nc", {1, 0}, {1, 0}, L"\n", L"a\r\n\r\nb\nc", {0, 2, 1, 0}},
        {L"a\r\nb\nc", {0, 1}, {0, 1}, L"X\r\nY\rZ", L"a\r\nX\nY\nZb\nc", {0, 1, 3, 0}},
        {L"a\r\nb\nc", {1, 2}, {1, 2}, L"\r\n", L"a\r\nb\nc|", {1, 1, 1, 0}},
        {L"a\r\nb\nc", {1, 0}, {0, 1}, L"", L"ab\nc", {0, 0, 1, 0}},
        {L"a\r\nb\nc", {1, 1}, {0, 2}, L"", L"a\r\nbc", {0, 1, 0, 0}},
        {L"a\r\nb\rc\nd", {0, 1}, {1, 2}, L"", L"a\r\n\nd", {0, 1, 1, 0}},
        {L"a\r\nb\nc", {0, 0}, {1, 2}, L"", L"", {0, 0, 0, 0}},
    };
    // A buffer made of the text; of lines split beforehand, which counts their breaks when first
    // asked; of split lines given their counts as the split found them; and of split lines given
    // counts only after the edit, which it must not take (they are made wrong on purpose).
    enum EMade
    {
        FromText,
        FromLines,
        GivenCounts,
        GivenAfterEdit
    };
    for (const SCase& c : aCases)
        for (const EMade eMade : {FromText, FromLines, GivenCounts, GivenAfterEdit})
        {
            SCOPED_TRACE(testing::Message() << "case " << (&c - aCases) << " made " << int(eMade));
            std::unique_ptr<CDocBufferNew> pBuffer;
            if (eMade == FromText)
                pBuffer = std::make_unique<CDocBufferNew>(c.szText);
            else
            {
                CDocLines lines = QM::Base::SplitTextIntoOwnedLines<CDocLine>(c.szText);
                std::array<int, 4> anSplit{};
                for (const auto& pLine : lines)
                    ++anSplit[std::size_t(pLine->m_eLineBreak)];
                pBuffer = std::make_unique<CDocBufferNew>(std::move(lines));
                if (eMade == GivenCounts)
                    pBuffer->TakeLineBreakCounts(anSplit);
            }
            CDocBufferNew& buffer = *pBuffer;
            CTextIterator from(buffer.Begin()), to(buffer.Begin());
            from.SetPos(c.from.x, c.from.y);
            to.SetPos(c.to.x, c.to.y);
            const bool bEdits = from < to || *c.szInsert;
            if (from < to)
                buffer.DeleteText(from, to);
            else if (*c.szInsert)
                buffer.InsertText(from, c.szInsert);
            if (eMade == GivenAfterEdit && bEdits)
                buffer.TakeLineBreakCounts({7, 7, 7, 7});
            EXPECT_EQ(buffer.GetFileText(L"|"), c.szFile);
            EXPECT_EQ(buffer.CountLineBreaks(), c.anCounts);
        }

    // Breaks read back and put back, as undo does after a join; SetText gives the new text's.
    CDocBufferNew buffer(L"a\r\nb\rc");
    const std::vector<QM::Base::ELineBreak> aBreaks = buffer.GetLineBreaks(0, 2);
    CTextIterator from(buffer.Begin()), to(buffer.Begin());
    from.SetPos(1, 0);
    to.SetPos(0, 2);
    buffer.DeleteText(from, to);
    EXPECT_EQ(buffer.GetFileText(L"|"), L"ac");
    buffer.InsertText(from, L"\nb\n");
    EXPECT_EQ(buffer.GetFileText(L"|"), L"a|b|c");
    buffer.SetLineBreaks(0, aBreaks);
    EXPECT_EQ(buffer.GetFileText(L"|"), L"a\r\nb\rc");
    EXPECT_EQ(buffer.CountLineBreaks(), (std::array<int, 4>{0, 1, 0, 1}));
    buffer.SetText(L"x\ny\r\n");
    EXPECT_EQ(buffer.GetFileText(L"|"), L"x\ny\r\n");
    EXPECT_EQ(buffer.CountLineBreaks(), (std::array<int, 4>{0, 1, 1, 0}));
    EXPECT_THROW(buffer.SetLineBreaks(2, aBreaks), CException);
}

// What the changed-lines margin compares each line with: through a seeded run of typing (wide
// characters too), line breaks typed, spans deleted across lines, a save now and then, new lines
// taking their text as their text at open, and whole new texts, every line's hashes are those of
// a plain record of its text at open and at the last save. A line keeps its record through edits
// within it; a line an edit makes (the lines after a typed break) had no text at open; the line a
// deletion joins others into keeps its own. Only lines whose text differs from either keep an
// entry, and the lines typed into are few.
TEST(DocBufferTest, EveryLineReadsTheHashesOfItsTextAtOpenAndAtTheLastSave)
{
    struct SLine
    {
        std::wstring sText;
        std::wstring sAtOpen;
        std::wstring sAtSave;
        bool bMade = false;
    };
    std::vector<SLine> model;
    std::wstring sStart;
    for (int y = 0; y < 40; ++y)
    {
        const std::wstring sLine = y % 7 == 3 ? std::wstring() : L"echo " + std::to_wstring(y) + L";";
        sStart += sLine + (y + 1 < 40 ? L"\n" : L"");
        model.push_back(SLine{sLine, sLine, sLine, false});
    }
    CDocBufferNew buffer(sStart);
    ASSERT_NE(buffer.GetLineHashes(), nullptr);
    CLineHashes& hashes = *buffer.GetLineHashes();
    std::mt19937 random(20270103);
    const auto pick = [&](int nMax) { return std::uniform_int_distribution<int>(0, std::max(0, nMax))(random); };
    const std::array<wchar_t, 6> aTyped = {L'x', L' ', 0xE9, 0x2014, 0x4E2D, 0xFFFD};
    std::size_t nMostKept = 0;
    int nChangedSeen = 0;
    int nSavedChangedSeen = 0;
    int nMadeSeen = 0;
    for (int nStep = 0; nStep < 4000; ++nStep)
    {
        SCOPED_TRACE("step " + std::to_string(nStep));
        const int nLines = static_cast<int>(model.size());
        const int y = pick(nLines - 1);
        const int x = pick(static_cast<int>(model[size_t(y)].sText.size()));
        switch (pick(9))
        {
        case 0:
        case 1:
        case 2: // typed, a break now and then while the text keeps about its forty lines
        {
            std::wstring sText;
            for (int i = 0, n = 1 + pick(2); i < n; ++i)
                sText += pick(nLines < 46 ? 5 : 30) == 0 ? L'\n'
                         : (pick(3) == 0 ? aTyped[size_t(pick(int(aTyped.size()) - 1))] : wchar_t(L'a' + pick(3)));
            CTextIterator at(buffer.Begin());
            at.SetPos(x, y);
            buffer.InsertText(at, sText);
            const std::wstring sTail = model[size_t(y)].sText.substr(size_t(x));
            model[size_t(y)].sText.erase(size_t(x));
            std::vector<std::wstring> aPieces(1);
            for (const wchar_t ch : sText)
            {
                if (ch == L'\n')
                    aPieces.emplace_back();
                else
                    aPieces.back().push_back(ch);
            }
            model[size_t(y)].sText += aPieces[0];
            for (std::size_t i = 1; i < aPieces.size(); ++i)
                model.insert(model.begin() + y + long(i), SLine{aPieces[i], L"", L"", true});
            model[size_t(y) + aPieces.size() - 1].sText += sTail;
            break;
        }
        case 3:
        case 4: // deleted, within a line or joining the next few
        {
            const int y2 = std::min(nLines - 1, y + (nLines > 34 && pick(2) == 0 ? 1 + pick(2) : 0));
            const int x2 = y2 == y ? x + pick(int(model[size_t(y)].sText.size()) - x)
                                   : pick(int(model[size_t(y2)].sText.size()));
            CTextIterator from(buffer.Begin()), to(buffer.Begin());
            from.SetPos(x, y);
            to.SetPos(x2, y2);
            buffer.DeleteText(from, to);
            if (y2 == y)
                model[size_t(y)].sText.erase(size_t(x), size_t(x2 - x));
            else
            {
                model[size_t(y)].sText = model[size_t(y)].sText.substr(0, size_t(x)) + model[size_t(y2)].sText.substr(size_t(x2));
                model.erase(model.begin() + y + 1, model.begin() + y2 + 1);
            }
            break;
        }
        case 5: // typed back to what it was at open: the first differing characters go
            if (model[size_t(y)].sText != model[size_t(y)].sAtOpen && !model[size_t(y)].sText.empty())
            {
                CTextIterator from(buffer.Begin()), to(buffer.Begin());
                from.SetPos(0, y);
                to.SetPos(int(model[size_t(y)].sText.size()), y);
                buffer.DeleteText(from, to);
                CTextIterator at(buffer.Begin());
                at.SetPos(0, y);
                buffer.InsertText(at, model[size_t(y)].sAtOpen);
                model[size_t(y)].sText = model[size_t(y)].sAtOpen;
            }
            break;
        case 6: // a save
            hashes.TakeAsSaved();
            for (SLine& line : model)
                line.sAtSave = line.sText;
            break;
        case 7: // a view attached to the changed text: new lines take their text as at open
            if (pick(5) == 0)
            {
                hashes.TakeNewTextsAsOpened();
                for (SLine& line : model)
                    if (line.sAtOpen.empty() && !line.sText.empty())
                    {
                        line.sAtOpen = line.sAtSave = line.sText;
                        line.bMade = false;
                    }
            }
            break;
        default: // now and then a whole new text, taken as the text at open
            if (pick(60) == 0)
            {
                std::wstring sText;
                for (std::size_t i = 0; i < model.size(); ++i)
                    sText += (i ? L"\n" : L"") + model[i].sText;
                buffer.SetText(sText);
                for (SLine& line : model)
                    line = SLine{line.sText, line.sText, line.sText, false};
            }
            break;
        }
        ASSERT_EQ(buffer.GetLinesCount(), int(model.size()));
        std::size_t nDiffering = 0;
        for (int nLine = 0; nLine < int(model.size()); ++nLine)
        {
            const SLine& line = model[size_t(nLine)];
            const CDocLine& docLine = *(buffer.LineBegin() + nLine);
            ASSERT_EQ(docLine.GetText(), line.sText) << "line " << nLine;
            const CLineHashes::SHashes kept = hashes.Of(docLine);
            ASSERT_EQ(kept.nAtOpen, CDocLine::TextHash(line.sAtOpen)) << "line " << nLine;
            ASSERT_EQ(kept.nAtSave, CDocLine::TextHash(line.sAtSave)) << "line " << nLine;
            const bool bDiffers = line.sText != line.sAtOpen || line.sText != line.sAtSave;
            nDiffering += bDiffers;
            // A line as it was at open and at the last save needs no entry, unless an edit made it.
            if (!bDiffers && !line.bMade)
            {
                ASSERT_TRUE(hashes.Kept(docLine) == nullptr || kept.nAtOpen == kept.nAtSave) << "line " << nLine;
            }
            nChangedSeen += line.sText != line.sAtOpen;
            nSavedChangedSeen += line.sText == line.sAtSave && line.sText != line.sAtOpen;
            nMadeSeen += line.bMade;
        }
        ASSERT_GE(hashes.size(), nDiffering);
        nMostKept = std::max(nMostKept, hashes.size());
    }
    // The run met every state the margin draws.
    EXPECT_GT(nChangedSeen, 0);
    EXPECT_GT(nSavedChangedSeen, 0);
    EXPECT_GT(nMadeSeen, 0);
    RecordProperty("MostLinesKept", std::to_string(nMostKept));

    // Lines deleted leave no entry behind for a block a new line may take.
    buffer.SetText(L"a\nb\nc\nd");
    CTextIterator at(buffer.Begin());
    at.SetPos(1, 0);
    buffer.InsertText(at, L"1\n2\n3");
    EXPECT_EQ(hashes.size(), 3u) << "the line typed into and the two lines made";
    CTextIterator from(buffer.Begin()), to(buffer.Begin());
    from.SetPos(0, 0);
    to.SetPos(1, 3);
    buffer.DeleteText(from, to);
    EXPECT_EQ(hashes.size(), 1u) << "the line the others joined";
    hashes.TakeAsSaved();
    for (int nLine = 0; nLine < buffer.GetLinesCount(); ++nLine)
        EXPECT_EQ(hashes.Of(*(buffer.LineBegin() + nLine)).nAtSave, (buffer.LineBegin() + nLine)->TextHash());
}
