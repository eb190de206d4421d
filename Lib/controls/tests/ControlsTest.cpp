// The owner-drawn surface, the pop-up text and the label editor, driven by real
// (offscreen) input events through the windowing layer.
#include "Lib/controls/OFCtrl.h"
#include "Lib/controls/ToolTipchik.h"
#include "Lib/controls/TreeEdit.h"
#include "Lib/controls/tests/ControlsTestHost.h"

#include "Win/Gui/App.h"
#include "Win/Gui/DC.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

using namespace Win;

using namespace ControlsTest;

// ---- Pop-up text -----------------------------------------------------------------------

TEST(ToolTipchikTest, OnlyLinesEndedByABreakAreMeasured)
{
    const RECT rc{100, 50, 140, 70};
    // Two lines, "ab" and "cdef": only "ab" ends in a line break.
    EXPECT_EQ(CToolTipchik::MeasureText(rc, L"ab\ncdef"), (RECT{100, 50, 122, 86}));
    // No line break: the rectangle stays as given.
    EXPECT_EQ(CToolTipchik::MeasureText(rc, L"one line"), rc);
    // The widest ended line wins; every break adds 16 pixels.
    EXPECT_EQ(CToolTipchik::MeasureText(rc, L"a\nabcd\nxy\n"), (RECT{100, 50, 144, 118}));
}

TEST(ToolTipchikTest, ShowsAfterOneSecondAndHidesOnAClick)
{
    SHostWindow host;
    CToolTipchik tip;
    const auto start = std::chrono::steady_clock::now();
    tip.ShowText(RECT{20, 20, 60, 40}, L"ab\ncdef", &host.wnd);
    ASSERT_TRUE(tip.IsWindow());
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_EQ(tip.GetWindowRect(), (RECT{20, 20, 42, 56}));

    ASSERT_TRUE(WaitFor([&] { return tip.IsWindowVisible(); }));
    // Never earlier than the second (the toolkit's coarse timers may fire 5% early).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    QTest::mouseClick(tip.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(tip.IsWindowVisible());
    // The click stopped the timer too: the pop-up does not come back.
    CApp::PumpMessages(1300);
    EXPECT_FALSE(tip.IsWindowVisible());

    // Placing it again replaces the old window and starts over.
    tip.ShowText(RECT{0, 0, 10, 10}, L"x", &host.wnd);
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_TRUE(WaitFor([&] { return tip.IsWindowVisible(); }));
    EXPECT_EQ(tip.GetText(), L"x");
}

// ---- Label editor ----------------------------------------------------------------------

namespace
{

struct SEditFixture
{
    SHostWindow host;
    CTreeEdit edit;
    std::vector<int> aArrows;
    bool bAliveAtArrow = false;

    explicit SEditFixture(const std::wstring& sText = L"label")
    {
        EXPECT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 30}, &host.wnd, 5, sText));
        edit.sigArrowKey.connect(
            [this](int nKey)
            {
                aArrows.push_back(nKey);
                bAliveAtArrow = edit.IsWindow();
            });
        edit.SetFocus();
    }
    QLineEdit* Line() const { return qobject_cast<QLineEdit*>(edit.GetWidget()); }
    // A closing key hides the editor at once and destroys it from the message queue.
    void Press(Qt::Key key)
    {
        QTest::keyClick(Line(), key);
        EXPECT_TRUE(edit.IsClosing());
        EXPECT_FALSE(edit.IsWindowVisible());
        EXPECT_TRUE(WaitFor([&] { return !edit.IsWindow(); }));
    }
};

} // namespace

TEST(TreeEditTest, EnterAcceptsAndCloses)
{
    SEditFixture f;
    ASSERT_NE(f.Line(), nullptr);
    QTest::keyClick(f.Line(), Qt::Key_End);
    QTest::keyClicks(f.Line(), QStringLiteral("X"));
    EXPECT_EQ(f.edit.GetWindowText(), L"labelX");
    EXPECT_EQ(f.edit.m_nAccepted, 0);
    f.Press(Qt::Key_Return);
    EXPECT_EQ(f.edit.m_nAccepted, 1);
    EXPECT_FALSE(f.edit.IsWindow());
}

TEST(TreeEditTest, EscapeClosesWithoutAccepting)
{
    SEditFixture f;
    f.Press(Qt::Key_Escape);
    EXPECT_EQ(f.edit.m_nAccepted, 0);
    EXPECT_FALSE(f.edit.IsWindow());
    EXPECT_TRUE(f.aArrows.empty());
}

TEST(TreeEditTest, UpAndDownArrowsAreReportedBeforeClosing)
{
    for (const auto& [qtKey, vk] : {std::pair{Qt::Key_Down, VK_DOWN}, std::pair{Qt::Key_Up, VK_UP}})
    {
        SEditFixture f;
        f.Press(qtKey);
        ASSERT_EQ(f.aArrows, std::vector<int>{int(vk)});
        EXPECT_TRUE(f.bAliveAtArrow);
        EXPECT_FALSE(f.edit.IsWindow());
        EXPECT_EQ(f.edit.m_nAccepted, 0);
    }
}

TEST(TreeEditTest, ReadOnlyIgnoresTypingAndEditingKeysButStillCloses)
{
    SEditFixture f(L"abc");
    EXPECT_FALSE(f.edit.m_bReadOnly); // cleared at creation
    f.edit.m_bReadOnly = true;
    f.Line()->setCursorPosition(1);
    QTest::keyClicks(f.Line(), QStringLiteral("zz"));
    for (const Qt::Key key :
         {Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Right, Qt::Key_Delete, Qt::Key_Backspace})
        QTest::keyClick(f.Line(), key);
    QTest::keyClick(f.Line(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.edit.GetWindowText(), L"abc");
    EXPECT_EQ(f.Line()->cursorPosition(), 1);

    f.Press(Qt::Key_Down);
    EXPECT_EQ(f.aArrows, std::vector<int>{int(VK_DOWN)});
    EXPECT_FALSE(f.edit.IsWindow());
}

TEST(TreeEditTest, EditingKeysMoveAndDeleteInsideTheLabel)
{
    SEditFixture f(L"abc");
    f.Line()->setCursorPosition(3);
    QTest::keyClick(f.Line(), Qt::Key_Home);
    QTest::keyClick(f.Line(), Qt::Key_Delete);
    QTest::keyClick(f.Line(), Qt::Key_Right);
    QTest::keyClicks(f.Line(), QStringLiteral("-"));
    EXPECT_EQ(f.edit.GetWindowText(), L"b-c");
    // Tab stays in the editor instead of moving the focus away.
    QTest::keyClick(f.Line(), Qt::Key_Tab);
    EXPECT_TRUE(f.edit.IsWindow());
    EXPECT_EQ(f.edit.GetWindowText(), L"b-c");
}

// ---- Owner-drawn surface ---------------------------------------------------------------

namespace
{

struct SSurfaceFixture
{
    SHostWindow host;
    COFCtrl ctrl;
    std::vector<int> aScrolled;
    std::vector<int> aKeys;

    SSurfaceFixture()
    {
        EXPECT_TRUE(ctrl.Create(&host.wnd, 7, RECT{0, 0, 200, 150}, WS_CHILD | WS_VISIBLE | WS_VSCROLL));
        ctrl.sigScrolled.connect([this](int n) { aScrolled.push_back(n); });
        ctrl.sigKeyDown.connect([this](int n) { aKeys.push_back(n); });
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = 20;
        si.nPage = 5;
        ctrl.SetScrollInfo(SB_VERT, si);
    }
};

} // namespace

TEST(OFCtrlTest, ScrollRequestsFollowTheBarsRules)
{
    SCROLLINFO si;
    si.nMin = 0;
    si.nMax = 20;
    si.nPage = 5;
    struct SCase
    {
        int nPos;
        UINT nCode;
        UINT nThumb;
        int nExpected;
    };
    const SCase aCases[] = {
        {3, SB_LINEUP, 0, 2},        {0, SB_LINEUP, 0, 0},     {3, SB_LINEDOWN, 0, 4},
        {20, SB_LINEDOWN, 0, 20},    {3, SB_PAGEUP, 0, 0},     {10, SB_PAGEUP, 0, 5},
        {10, SB_PAGEDOWN, 0, 15},    {18, SB_PAGEDOWN, 0, 20}, {7, SB_TOP, 0, 0},
        {7, SB_BOTTOM, 0, 20},       {7, SB_ENDSCROLL, 9, 7},  {7, SB_THUMBTRACK, 12, 12},
        {7, SB_THUMBPOSITION, 2, 2},
    };
    for (const SCase& c : aCases)
    {
        si.nPos = c.nPos;
        EXPECT_EQ(COFCtrl::ScrollRequestPosition(si, c.nCode, c.nThumb), c.nExpected)
            << "from " << c.nPos << " code " << c.nCode;
    }
}

TEST(OFCtrlTest, AWheelNotchAtTheLastLineStaysAtTheMaximum)
{
    SSurfaceFixture f;
    const int nLimit = f.ctrl.GetScrollLimit(SB_VERT);
    f.ctrl.SetScrollPos(SB_VERT, nLimit);
    // One notch towards the user.
    f.ctrl.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(f.ctrl.GetScrollPos(SB_VERT), nLimit);
    EXPECT_EQ(f.aScrolled, std::vector<int>{nLimit});
    // Two notches away from the user move two lines up.
    f.ctrl.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), 0);
    EXPECT_EQ(f.ctrl.GetScrollPos(SB_VERT), nLimit - 2);
    EXPECT_EQ(f.aScrolled.back(), nLimit - 2);
    // A vertical scroll request sets the bar and reports the position.
    f.ctrl.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    EXPECT_EQ(f.ctrl.GetScrollPos(SB_VERT), 0);
    EXPECT_EQ(f.aScrolled.back(), 0);
}

TEST(OFCtrlTest, KeysBecomeSignalsExceptTabAndFunctionKeys)
{
    SSurfaceFixture f;
    f.ctrl.SetFocus();
    QWidget* w = f.ctrl.GetWidget();
    QTest::keyClick(w, Qt::Key_A);
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_F5);
    QTest::keyClick(w, Qt::Key_Tab);
    EXPECT_EQ(f.aKeys, (std::vector<int>{int('A'), int(VK_DOWN)}));
}

// A label editor opened on the surface (as the tree opens one) gets its keys: the surface sees
// them on their way, as a parent does, and must not take them for its own.
TEST(OFCtrlTest, KeysForAChildEditorReachTheEditor)
{
    SSurfaceFixture f;
    CTreeEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{2, 2, 150, 22}, &f.ctrl, 1, L"old"));
    edit.SetSel(0, -1);
    edit.SetFocus();
    QWidget* w = edit.GetWidget();
    QTest::keyClicks(w, QStringLiteral("nex"));
    QTest::keyClick(w, Qt::Key_Backspace);
    QTest::keyClicks(w, QStringLiteral("w"));
    QTest::keyClick(w, Qt::Key_Home);
    QTest::keyClick(w, Qt::Key_Delete);
    EXPECT_EQ(edit.GetWindowText(), L"ew");
    EXPECT_TRUE(f.aKeys.empty());
    // The surface's own keys are still its signals.
    f.ctrl.SetFocus();
    QTest::keyClick(f.ctrl.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(f.aKeys, std::vector<int>{int(VK_DOWN)});
}

TEST(OFCtrlTest, PaintHandsTheOwnerTheWholeClientArea)
{
    SSurfaceFixture f;
    std::vector<RECT> aPainted;
    f.ctrl.sigPaint.connect(
        [&](CDC* pDC, RECT rc)
        {
            aPainted.push_back(rc);
            pDC->FillSolidRect(&rc, RGB(0, 128, 0));
        });
    const QImage shot = f.ctrl.GetWidget()->grab().toImage();
    ASSERT_FALSE(aPainted.empty());
    EXPECT_EQ(aPainted.back(), f.ctrl.GetClientRect());
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(0, 128, 0));
}

TEST(OFCtrlTest, MouseInputIsSignalledAndALeftClickFocusesTheOwner)
{
    SSurfaceFixture f;
    std::vector<std::pair<int, int>> aDown, aUp, aRight;
    f.ctrl.sigLButtonDown.connect([&](int x, int y) { aDown.emplace_back(x, y); });
    f.ctrl.sigLButtonUp.connect([&](int x, int y) { aUp.emplace_back(x, y); });
    f.ctrl.sigRButtonDown.connect([&](int x, int y) { aRight.emplace_back(x, y); });
    CWnd* pFocusAtDown = nullptr;
    f.ctrl.sigLButtonDown.connect([&](int, int) { pFocusAtDown = CWnd::GetFocus(); });
    QWidget* w = f.ctrl.GetWidget();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(12, 34));
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
    EXPECT_EQ(aDown, (std::vector<std::pair<int, int>>{{12, 34}}));
    EXPECT_EQ(aUp, (std::vector<std::pair<int, int>>{{12, 34}}));
    EXPECT_EQ(aRight, (std::vector<std::pair<int, int>>{{5, 6}}));
    EXPECT_EQ(pFocusAtDown, &f.host.wnd);
}
