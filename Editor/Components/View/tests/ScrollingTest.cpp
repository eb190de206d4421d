// The visible area of a real edit view: offsets and their limits, the scroll
// bars tied to them, the scroll modes, coordinate conversions, and the text
// at the top kept over a new layout.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IViewScreen.h"

#include <gtest/gtest.h>

#include <climits>

namespace QM::Editor::Test
{
namespace
{

// 200 numbered lines; line 7 is long.
std::wstring Lines(int nCount)
{
    std::wstring s;
    for (int i = 0; i < nCount; ++i)
    {
        s += L"line " + std::to_wstring(i);
        if (i == 7)
            s += std::wstring(300, L'x');
        if (i + 1 < nCount)
            s += L"\n";
    }
    return s;
}

TEST(Scrolling, OffsetsStayWithinTheTextAndDriveTheScrollBars)
{
    SEditView view(Lines(200));
    IVisible* pVisible = view.Visible();
    const Win::SIZE cell = view.Cell();
    const Win::RECT rcArea = view.pView->GetViewScreen()->GetTextScreen()->GetRect();
    const Win::SIZE text = view.Buffer()->GetTextSize();
    ASSERT_EQ(text.cy, 200 * cell.cy);

    const int rw = rcArea.Width() % cell.cx;
    const int rh = rcArea.Height() % cell.cy;
    const Win::POINT max = pVisible->GetMaxOffset();
    EXPECT_EQ(max.x, text.cx - rcArea.Width() + (rw ? rw : cell.cx));
    EXPECT_EQ(max.y, text.cy - rcArea.Height() + (rh ? rh : cell.cy));

    int nFired = 0;
    boost::signals2::scoped_connection c = pVisible->sigOffsetChanged.connect([&] { ++nFired; });
    struct SCase
    {
        int x, y;
        Win::POINT expected;
    };
    const SCase aCases[] = {
        {-5, -100, {0, 0}},
        {10, 35, {10, 35}},
        {10, 35, {10, 35}},
        {1 << 20, 1 << 20, max},
        {-1, 1 << 20, {0, max.y}},
    };
    int nExpectedFired = 0;
    Win::POINT last{0, 0};
    for (const SCase& c : aCases)
    {
        pVisible->SetOffset(c.x, c.y);
        EXPECT_EQ(pVisible->GetOffset(), c.expected) << c.x << "," << c.y;
        if (!(c.expected == last))
            ++nExpectedFired;
        last = c.expected;
    }
    EXPECT_EQ(nFired, nExpectedFired);

    // The bars follow; the host rounding a bar's position up does not come
    // back as an offset.
    view.wnd.m_vert.m_nLine = cell.cy;
    pVisible->SetOffset(3, 5 * cell.cy + 1);
    EXPECT_EQ(view.wnd.m_vert.m_aSet.back(), 5 * cell.cy + 1);
    EXPECT_EQ(view.wnd.m_horz.m_aSet.back(), 3);
    EXPECT_EQ(pVisible->GetOffset(), (Win::POINT{3, 5 * cell.cy + 1}));
    // The user's scrolling moves the offset.
    view.wnd.m_vert.UserScroll(40 * cell.cy);
    view.wnd.m_horz.UserScroll(16);
    EXPECT_EQ(pVisible->GetOffset(), (Win::POINT{16, 40 * cell.cy}));
    // An edit takes the ranges again.
    const int nUpdates = view.wnd.m_vert.m_nUpdates;
    view.Insert(0, 0, L"x");
    EXPECT_EQ(view.wnd.m_vert.m_nUpdates, nUpdates + 1);
}

TEST(Scrolling, ModesPlaceTheCharacterAsAsked)
{
    SEditView view(Lines(200));
    IVisible* pVisible = view.Visible();
    const Win::SIZE cell = view.Cell();
    const Win::RECT rcText = pVisible->GetTextRect();
    const int w = rcText.Width();
    const int h = rcText.Height();
    const int nMid = h / cell.cy / 2 * cell.cy;
    // Cut to whole cells.
    EXPECT_EQ(h % cell.cy, 0);
    EXPECT_EQ(w % cell.cx, 0);

    enum EOp
    {
        Ensure,
        Scroll
    };
    struct SCase
    {
        const char* szName;
        Win::POINT start;
        int x, y;
        EOp op;
        int nMode;
        Win::POINT expected;
    };
    const int nTop100 = 100 * cell.cy;
    const int nBottom100 = 101 * cell.cy;
    const int nBottom5 = 6 * cell.cy;
    // The column just inside the right edge: 1.5 characters on, then five more.
    const int nEdgeCol = w / cell.cx - 1;
    const int nEdgeX = nEdgeCol * cell.cx + cell.cx * 3 / 2 - w + 5 * cell.cx;
    const SCase aCases[] = {
        {"below, minimal: bottom at the bottom", {0, 0}, 0, 100, Ensure, 0, {0, nBottom100 - h}},
        {"above, minimal: top at the top", {0, 150 * cell.cy}, 0, 100, Ensure, 0, {0, nTop100}},
        {"below, to the top", {0, 0}, 0, 100, Ensure, 1, {0, nTop100}},
        {"below, to the middle", {0, 0}, 0, 100, Ensure, 2, {0, nBottom100 - nMid}},
        {"in sight, middle: nothing", {0, 0}, 0, 5, Ensure, 2, {0, 0}},
        {"in sight, scrolled to the middle", {0, 2 * cell.cy}, 0, 5, Scroll, 2, {0, std::max(0, nBottom5 - nMid)}},
        {"in sight, scrolled to the top", {0, 0}, 0, 5, Scroll, 1, {0, 5 * cell.cy}},
        {"near the right edge: five more", {0, 0}, nEdgeCol, 7, Ensure, 0, {nEdgeX, 0}},
        {"left of the view: to its column", {40 * cell.cx, 0}, 10, 7, Ensure, 0, {10 * cell.cx, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        pVisible->SetOffset(c.start.x, c.start.y);
        ASSERT_EQ(pVisible->GetOffset(), c.start);
        const CViewTextIterator it = view.ViewAt(c.x, c.y);
        if (c.op == Ensure)
            pVisible->EnsureVisible(it, c.nMode);
        else
            pVisible->ScrollTo(it, c.nMode);
        EXPECT_EQ(pVisible->GetOffset(), c.expected);
    }

    // The selection is brought into view only when the caret is out of it.
    pVisible->SetOffset(0, 0);
    view.Select(0, 120, 2, 120);
    pVisible->EnsureSelectionVisible(0);
    EXPECT_EQ(pVisible->GetOffset().y, 121 * cell.cy - h);
    const Win::POINT kept = pVisible->GetOffset();
    pVisible->EnsureSelectionVisible(2);
    EXPECT_EQ(pVisible->GetOffset(), kept);
}

TEST(Scrolling, CoordinatesConvertBetweenTextAndWindow)
{
    SEditView view(Lines(50));
    IVisible* pVisible = view.Visible();
    const Win::SIZE cell = view.Cell();
    const int nLeft = view.pView->GetViewScreen()->GetTextScreen()->GetRect().left;
    ASSERT_GT(nLeft, 0) << "the line numbers take the left";
    pVisible->SetOffset(3 * cell.cx, 10 * cell.cy);

    struct SCase
    {
        Win::POINT text;
        Win::POINT client;
    };
    const SCase aCases[] = {
        {{3 * cell.cx, 10 * cell.cy}, {nLeft, 0}},
        {{0, 0}, {nLeft - 3 * cell.cx, -10 * cell.cy}},
        {{5 * cell.cx + 2, 12 * cell.cy + 1}, {nLeft + 2 * cell.cx + 2, 2 * cell.cy + 1}},
    };
    for (const SCase& c : aCases)
    {
        EXPECT_EQ(pVisible->TextToClient(c.text.x, c.text.y), c.client);
        EXPECT_EQ(pVisible->ClientToText(c.client.x, c.client.y), c.text);
    }
    // The largest x stands for "to the right edge" and is left alone.
    EXPECT_EQ(pVisible->TextToClient(INT_MAX, 7), (Win::POINT{INT_MAX, 7}));
    const Win::RECT rc = pVisible->TextRectToClient(Win::RECT{0, 0, INT_MAX, cell.cy});
    EXPECT_EQ(rc.right, INT_MAX);
    EXPECT_EQ(rc.left, nLeft - 3 * cell.cx);
    // Left of the text is column 0.
    EXPECT_EQ(pVisible->ClientToText(nLeft - 3 * cell.cx - 5, 0).x, 0);

    EXPECT_EQ(pVisible->GetFirstVisibleLine().GetPos(), 10);
    EXPECT_EQ(pVisible->GetFirstVisiblePos().GetPos().y, 10);
    const int nLast = pVisible->GetLastVisibleLine().GetPos();
    EXPECT_EQ(nLast, (pVisible->GetTextRect().Height() + 10 * cell.cy) / cell.cy);
    // The caret's client point.
    view.Select(4, 11, 4, 11);
    EXPECT_EQ(pVisible->GetCaretClientPos(), (Win::POINT{nLeft + cell.cx, cell.cy}));

    // Up and down keep the remembered column: on a shorter line, its end.
    pVisible->SetDesiredX(view.ViewAt(8, 12));
    CViewTextIterator it = view.ViewAt(0, 13);
    pVisible->MoveToDesiredX(it);
    EXPECT_EQ(it.GetPos(), QM::Base::CTextPoint(7, 13));
    it = view.ViewAt(0, 3);
    pVisible->MoveToDesiredX(it);
    EXPECT_EQ(it.GetPos(), QM::Base::CTextPoint(6, 3));
}

TEST(Scrolling, TheTopLineStaysOverANewLayout)
{
    SEditView view(Lines(120));
    IVisible* pVisible = view.Visible();
    const Win::SIZE cell = view.Cell();
    ISettings* pSettings = view.pView->GetSettings();
    pVisible->ScrollTo(view.ViewAt(0, 60), 1);
    ASSERT_EQ(pVisible->GetFirstVisiblePos().GetDocPos().GetPos(), QM::Base::CTextPoint(0, 60));

    // Word wrap on: line 7 takes many view lines, yet line 60 stays on top.
    pSettings->SetWordWrap(true);
    EXPECT_GT(view.Buffer()->GetLinesCount(), 120);
    EXPECT_EQ(pVisible->GetFirstVisiblePos().GetDocPos().GetPos(), QM::Base::CTextPoint(0, 60));
    EXPECT_EQ(pVisible->GetOffset().y % cell.cy, 0);
    // And off again.
    pSettings->SetWordWrap(false);
    EXPECT_EQ(view.Buffer()->GetLinesCount(), 120);
    EXPECT_EQ(pVisible->GetOffset().y, 60 * cell.cy);

    // A failure inside one new layout leaves nothing behind for the next.
    bool bThrow = true;
    boost::signals2::scoped_connection c = view.Buffer()->sigBeforeChange.connect(
        [&]
        {
            if (bThrow)
                throw QM::Base::CException();
        });
    EXPECT_THROW(pSettings->SetWordWrap(true), QM::Base::CException);
    bThrow = false;
    pSettings->SetWordWrap(false);
    pSettings->SetWordWrap(true);
    EXPECT_EQ(pVisible->GetFirstVisiblePos().GetDocPos().GetPos().y, 60);
}

} // namespace
} // namespace QM::Editor::Test
