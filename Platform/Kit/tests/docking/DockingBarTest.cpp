// Docking bars in a kit frame: the four sides, tabs, floating, showing, auto-hide with its
// strip and slide-out, and the arrangement saved and put back.
#include "Kit/DockingBar.h"
#include "Kit/MDIFrameWnd.h"
#include "Win/Gui/App.h"

#include <QApplication>
#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace Win;
using namespace Kit;

namespace
{

struct SDockFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.Create(nullptr, 0, RECT{0, 0, 1000, 700}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Frame"));
        manager = std::make_unique<CDockManager>(&frame);
        manager->SetSlideDuration(0);
    }
    void TearDown() override
    {
        bars.clear();
        manager.reset();
        frame.DestroyWindow();
    }
    CDockingBar* Make(const std::wstring& sCaption, UINT nID, DWORD dwSide)
    {
        bars.push_back(std::make_unique<CDockingBar>());
        EXPECT_TRUE(bars.back()->CreateBar(manager.get(), sCaption, nID, dwSide));
        return bars.back().get();
    }
    QToolButton* TabOf(const std::wstring& sCaption)
    {
        for (auto* p : frame.GetMainWindow()->findChildren<QToolButton*>())
            if (p->text() == QString::fromStdWString(sCaption) && p->parentWidget() &&
                p->parentWidget()->objectName().startsWith(QLatin1String("QmAutoHide")))
                return p;
        return nullptr;
    }
    QFrame* Panel() { return frame.GetMainWindow()->findChild<QFrame*>(QStringLiteral("QmSlidePanel")); }

    CMDIFrameWnd frame;
    std::unique_ptr<CDockManager> manager;
    std::vector<std::unique_ptr<CDockingBar>> bars;
};

} // namespace

TEST_F(SDockFixture, BarsDockOnEverySideAndStackAsTabs)
{
    const DWORD sides[] = {DOCK_LEFT, DOCK_BOTTOM, DOCK_RIGHT, DOCK_TOP};
    const Qt::DockWidgetArea areas[] = {Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea,
                                        Qt::RightDockWidgetArea, Qt::TopDockWidgetArea};
    for (int i = 0; i < 4; ++i)
    {
        CDockingBar* pBar = Make(L"Bar" + std::to_wstring(i), 1100 + UINT(i), sides[i]);
        EXPECT_EQ(manager->GetSide(pBar), sides[i]);
        EXPECT_EQ(frame.GetMainWindow()->dockWidgetArea(pBar->GetDockWidget()), areas[i]);
        EXPECT_TRUE(manager->IsBarVisible(pBar));
        EXPECT_EQ(pBar->GetWindowText(), L"Bar" + std::to_wstring(i));
    }
    EXPECT_EQ(manager->FindBar(1101), bars[1].get());

    // A further bar joins the bottom bar's dock as a tab; the anchor stays in front.
    CDockingBar* pTabbed = Make(L"Find", 1110, DOCK_LEFT);
    manager->AttachAsTab(pTabbed, bars[1].get(), false);
    CApp::PumpMessages(0);
    const auto group = manager->GetTabGroup(bars[1].get());
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(manager->GetSide(pTabbed), DOCK_BOTTOM);
    EXPECT_TRUE(manager->IsBarVisible(pTabbed));

    // Made as a tab of a bar, a bar joins that dock behind it and takes its side.
    bars.push_back(std::make_unique<CDockingBar>());
    CDockingBar* pMadeAsTab = bars.back().get();
    ASSERT_TRUE(pMadeAsTab->CreateBar(manager.get(), L"Map", 1111, DOCK_LEFT, SIZE{200, 200}, bars[2].get()));
    CApp::PumpMessages(0);
    EXPECT_EQ(manager->GetTabGroup(bars[2].get()).size(), 2u);
    EXPECT_EQ(manager->GetSide(pMadeAsTab), DOCK_RIGHT);
    EXPECT_EQ(frame.GetMainWindow()->dockWidgetArea(pMadeAsTab->GetDockWidget()), Qt::RightDockWidgetArea);
    QTabBar* pTabs = nullptr;
    for (QTabBar* p : frame.GetMainWindow()->findChildren<QTabBar*>())
        for (int i = 0; i < p->count(); ++i)
            if (p->tabText(i) == QStringLiteral("Map"))
                pTabs = p;
    ASSERT_NE(pTabs, nullptr);
    EXPECT_EQ(pTabs->tabText(pTabs->currentIndex()), QStringLiteral("Bar2"));

    manager->FloatBar(pTabbed, true);
    EXPECT_TRUE(manager->IsFloating(pTabbed));
    manager->DockBar(pTabbed, DOCK_RIGHT);
    EXPECT_FALSE(manager->IsFloating(pTabbed));
    EXPECT_EQ(manager->GetSide(pTabbed), DOCK_RIGHT);

    manager->ShowBar(bars[0].get(), false);
    EXPECT_FALSE(manager->IsBarVisible(bars[0].get()));
    manager->ShowBar(bars[0].get(), true);
    EXPECT_TRUE(manager->IsBarVisible(bars[0].get()));
}

TEST_F(SDockFixture, AutoHiddenBarSlidesOutOfItsStrip)
{
    CDockingBar* pOutput = Make(L"Output", 1102, DOCK_BOTTOM);
    CDockingBar* pOther = Make(L"Other", 1103, DOCK_LEFT);
    CApp::PumpMessages(0);
    manager->SetAutoHide(pOutput, true);
    EXPECT_TRUE(manager->IsAutoHide(pOutput));
    EXPECT_FALSE(manager->IsBarVisible(pOutput));
    EXPECT_EQ(manager->GetAutoHideTabs(DOCK_BOTTOM), std::vector<std::wstring>{L"Output"});
    EXPECT_TRUE(manager->GetAutoHideTabs(DOCK_LEFT).empty());

    // Pressing the tab slides the bar out over the client area, along the bottom.
    QToolButton* pTab = TabOf(L"Output");
    ASSERT_NE(pTab, nullptr);
    pTab->click();
    CApp::PumpMessages(0);
    EXPECT_EQ(manager->GetSlidOutBar(), pOutput);
    EXPECT_TRUE(manager->IsBarVisible(pOutput));
    QFrame* pPanel = Panel();
    ASSERT_NE(pPanel, nullptr);
    EXPECT_TRUE(pPanel->isVisible());
    EXPECT_TRUE(pPanel->isAncestorOf(pOutput->GetWidget()));
    const QRect central = frame.GetMainWindow()->centralWidget()->geometry();
    EXPECT_EQ(pPanel->geometry().bottom(), central.bottom());
    EXPECT_EQ(pPanel->geometry().height(), std::min(200, central.height()));

    // A press elsewhere slides it back.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pOther->GetWidget(), &press);
    EXPECT_EQ(manager->GetSlidOutBar(), nullptr);
    EXPECT_FALSE(pPanel->isVisible());

    // Showing the bar slides it out too; leaving auto-hide puts it back into its dock.
    manager->ShowBar(pOutput, true);
    EXPECT_EQ(manager->GetSlidOutBar(), pOutput);
    manager->SetAutoHide(pOutput, false);
    EXPECT_EQ(manager->GetSlidOutBar(), nullptr);
    EXPECT_TRUE(manager->GetAutoHideTabs(DOCK_BOTTOM).empty());
    EXPECT_EQ(pOutput->GetDockWidget()->widget(), pOutput->GetWidget());
    EXPECT_TRUE(manager->IsBarVisible(pOutput));
    EXPECT_EQ(manager->GetSide(pOutput), DOCK_BOTTOM);
}

TEST_F(SDockFixture, ArrangementIsSavedAndPutBack)
{
    CDockingBar* pOutput = Make(L"Output", 1102, DOCK_BOTTOM);
    CDockingBar* pFiles = Make(L"Files", 1103, DOCK_LEFT);
    CDockingBar* pProps = Make(L"Properties", 1104, DOCK_RIGHT);
    CApp::PumpMessages(0);
    manager->SetAutoHide(pOutput, true);
    manager->ShowBar(pFiles, false);
    const std::vector<unsigned char> state = manager->SaveState();

    manager->SetAutoHide(pOutput, false);
    manager->ShowBar(pFiles, true);
    manager->DockBar(pProps, DOCK_TOP);
    ASSERT_TRUE(manager->LoadState(state));
    CApp::PumpMessages(0);
    EXPECT_TRUE(manager->IsAutoHide(pOutput));
    EXPECT_EQ(manager->GetAutoHideTabs(DOCK_BOTTOM), std::vector<std::wstring>{L"Output"});
    EXPECT_FALSE(manager->IsBarVisible(pFiles));
    EXPECT_TRUE(manager->IsBarVisible(pProps));
    EXPECT_EQ(manager->GetSide(pProps), DOCK_RIGHT);

    // Bytes it did not write change nothing.
    EXPECT_FALSE(manager->LoadState({1, 2, 3}));
    EXPECT_FALSE(manager->LoadState({}));
    EXPECT_TRUE(manager->IsAutoHide(pOutput));
}

// The caption's pin auto-hides a docked bar, the pin of the slid-out bar docks it again, and
// the choice travels with the saved arrangement.
TEST_F(SDockFixture, ThePinButtonsHideAndDockTheBarAndTheChoiceIsSaved)
{
    CDockingBar* pOutput = Make(L"Output", 1102, DOCK_BOTTOM);
    CApp::PumpMessages(0);
    auto* pPin = pOutput->GetDockWidget()->findChild<QToolButton*>(QStringLiteral("QmBarPin"));
    ASSERT_NE(pPin, nullptr);
    EXPECT_TRUE(pPin->isVisible());
    pPin->click();
    CApp::PumpMessages(0);
    EXPECT_TRUE(manager->IsAutoHide(pOutput));
    EXPECT_EQ(manager->GetAutoHideTabs(DOCK_BOTTOM), std::vector<std::wstring>{L"Output"});
    const std::vector<unsigned char> unpinned = manager->SaveState();

    // Out of its strip, the bar shows its caption and the pin that docks it.
    QToolButton* pTab = TabOf(L"Output");
    ASSERT_NE(pTab, nullptr);
    pTab->click();
    CApp::PumpMessages(0);
    ASSERT_EQ(manager->GetSlidOutBar(), pOutput);
    auto* pCaption = Panel()->findChild<QLabel*>();
    ASSERT_NE(pCaption, nullptr);
    EXPECT_EQ(pCaption->text(), QStringLiteral("Output"));
    auto* pSlidePin = Panel()->findChild<QToolButton*>(QStringLiteral("QmSlidePin"));
    ASSERT_NE(pSlidePin, nullptr);
    // Pressed as the mouse does it, through the frame's window, which must not slide the bar
    // in before the pin gets the press.
    QWindow* pWindow = frame.GetMainWindow()->window()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    const QPoint at = pSlidePin->mapTo(frame.GetMainWindow()->window(), pSlidePin->rect().center());
    QTest::mouseClick(pWindow, Qt::LeftButton, Qt::NoModifier, at);
    CApp::PumpMessages(0);
    EXPECT_FALSE(manager->IsAutoHide(pOutput));
    EXPECT_EQ(manager->GetSlidOutBar(), nullptr);
    EXPECT_TRUE(manager->IsBarVisible(pOutput));
    EXPECT_EQ(manager->GetSide(pOutput), DOCK_BOTTOM);
    EXPECT_EQ(pOutput->GetDockWidget()->widget(), pOutput->GetWidget());
    EXPECT_TRUE(manager->GetAutoHideTabs(DOCK_BOTTOM).empty());

    ASSERT_TRUE(manager->LoadState(unpinned));
    EXPECT_TRUE(manager->IsAutoHide(pOutput));
    EXPECT_EQ(manager->GetAutoHideTabs(DOCK_BOTTOM), std::vector<std::wstring>{L"Output"});
}

// A bar that comes to the left or right side, however it gets there, is as wide as the bar
// wants (a quarter of the frame when it names no size) and never narrower than its caption.
TEST_F(SDockFixture, ABarDockedAtASideGetsAUsableWidth)
{
    CDockingBar* pOutput = Make(L"Output", 1102, DOCK_BOTTOM);
    bars.push_back(std::make_unique<CDockingBar>());
    CDockingBar* pNoSize = bars.back().get();
    ASSERT_TRUE(pNoSize->CreateBar(manager.get(), L"Breakpoints and watches", 1103, DOCK_BOTTOM, SIZE{0, 0}));
    CApp::PumpMessages(0);
    QMainWindow* pMain = frame.GetMainWindow();

    // Dropped at the left as a drag does it: through the dock area, not the kit.
    pMain->addDockWidget(Qt::LeftDockWidgetArea, pOutput->GetDockWidget());
    CApp::PumpMessages(0);
    CApp::PumpMessages(0);
    EXPECT_EQ(manager->GetSide(pOutput), DOCK_LEFT);
    EXPECT_GE(pOutput->GetDockWidget()->width(), 200);

    manager->DockBar(pNoSize, DOCK_RIGHT);
    CApp::PumpMessages(0);
    const int nWidth = pNoSize->GetDockWidget()->width();
    EXPECT_GE(nWidth, pMain->width() / 4 - 10);
    QLabel* pText = pNoSize->GetDockWidget()->findChild<QLabel*>(QStringLiteral("QmBarCaptionText"));
    ASSERT_NE(pText, nullptr);
    EXPECT_GE(pText->width(), pText->fontMetrics().horizontalAdvance(pText->text()));

    // Made at a side straight away, it gets the same width.
    bars.push_back(std::make_unique<CDockingBar>());
    CDockingBar* pMadeAtSide = bars.back().get();
    ASSERT_TRUE(pMadeAtSide->CreateBar(manager.get(), L"Project files", 1104, DOCK_RIGHT, SIZE{0, 0}));
    CApp::PumpMessages(0);
    EXPECT_GE(pMadeAtSide->GetDockWidget()->width(), pMain->width() / 4 - 10);

    // The user cannot squeeze it below its caption either.
    manager->ResizeBar(pOutput, 10);
    CApp::PumpMessages(0);
    EXPECT_GE(pOutput->GetDockWidget()->width(), pOutput->GetDockWidget()->minimumSizeHint().width());
    EXPECT_GT(pOutput->GetDockWidget()->width(), 57);
}

// Floating in its own window, a bar keeps its caption (without the pin: there is no dock to
// pin it to).
TEST_F(SDockFixture, AFloatingBarShowsItsCaption)
{
    CDockingBar* pOutput = Make(L"Output", 1102, DOCK_BOTTOM);
    CApp::PumpMessages(0);
    manager->FloatBar(pOutput, true);
    CApp::PumpMessages(0);
    QDockWidget* pDock = pOutput->GetDockWidget();
    ASSERT_TRUE(pDock->isFloating());
    QWidget* pTitle = pDock->titleBarWidget();
    ASSERT_NE(pTitle, nullptr);
    EXPECT_TRUE(pTitle->isVisible());
    auto* pText = pTitle->findChild<QLabel*>(QStringLiteral("QmBarCaptionText"));
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->text(), QStringLiteral("Output"));
    EXPECT_TRUE(pText->isVisible());
    EXPECT_GE(pText->width(), pText->fontMetrics().horizontalAdvance(pText->text()));
    EXPECT_FALSE(pTitle->findChild<QToolButton*>(QStringLiteral("QmBarPin"))->isVisible());

    // A new caption shows at once, docked again the pin is back.
    pOutput->SetCaption(L"Build output");
    EXPECT_EQ(pText->text(), QStringLiteral("Build output"));
    manager->DockBar(pOutput, DOCK_BOTTOM);
    CApp::PumpMessages(0);
    EXPECT_TRUE(pTitle->findChild<QToolButton*>(QStringLiteral("QmBarPin"))->isVisible());
}
