// The main frame's docking bars: identifiers and menu entries, side anchors and tabs, the show
// commands and their check marks, the bar area's menu, the limit of the list, the "Output" bar fed from other
// threads, the arrangement kept in the settings store, and a picture of the whole shell.
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/DocBars/OutputBar.h"

#include "Interface/SDK/IBarWnd.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Kit/MenuBar.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Output/OutputWindow.h"
#include "Quillmere/Settings/QMRegistryManager.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Quillmere/StatusBar/StatusBarHandler.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Registry.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

using namespace Win;

namespace
{

// A component's window: a plain child that remembers where the bar put it.
class CTestBarWnd : public QM::SDK::IBarWnd
{
public:
    explicit CTestBarWnd(bool bCreates = true) : m_bCreates(bCreates) {}
    void Release() override { delete this; }
    BOOL Create(CWnd* pParent) override
    {
        ++m_nCreated;
        return m_bCreates && m_wnd.Create(pParent, 1, RECT{}, WS_CHILD | WS_VISIBLE);
    }
    void Move(int l, int t, int r, int b) override { m_rc = RECT{l, t, r, b}; }
    RECT m_rc{};
    int m_nCreated = 0;

private:
    bool m_bCreates;
    CWnd m_wnd;
};

// A settings store of its own in a temporary folder, handed to the bar manager while it lives.
struct SSettings
{
    explicit SSettings(CDocBarManager& bars) : bars(bars)
    {
        settings.Init(nullptr, L"Software\\QmStudio\\Quillmere");
        bars.SetRegistryManager(&settings);
    }
    ~SSettings() { bars.SetRegistryManager(nullptr); }
    CDocBarManager& bars;
    QM::Testing::CTempFolder folder{"qm_docbars"};
    CRegistry registry{Win::FromUtf8(folder.Path() + "/settings.db")};
    CQMRegistryManager settings{registry};
};

struct SFrameFixture : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(frame.LoadFrame(RECT{0, 0, 1000, 700})); }
    void TearDown() override
    {
        frame.DestroyWindow();
        CApp::PumpMessages();
    }
    CDocBarManager& Bars() { return *frame.GetBarManager(); }
    CBar* NewBar(const std::wstring& sCaption, int nSide)
    {
        windows.push_back(std::make_unique<CTestBarWnd>());
        return dynamic_cast<CBar*>(Bars().CreateBar(sCaption, windows.back().get(), nSide, 0));
    }
    int CheckOf(UINT nID)
    {
        CCmdUI cmdUI(nID);
        frame.SendMessage(WM_UPDATECOMMANDUI, 0, LPARAM(reinterpret_cast<std::intptr_t>(&cmdUI)));
        return cmdUI.m_nCheck;
    }

    std::vector<std::unique_ptr<CTestBarWnd>> windows; // the bars never release their windows
    CMainFrame frame{nullptr};
};

} // namespace

TEST_F(SFrameFixture, MenuBarToolbarAndOutputComeFirstWithTheirEntries)
{
    ASSERT_EQ(Bars().GetBarCount(), 4u);
    EXPECT_EQ(Bars().GetBar(0)->GetBarCaption(), L"Menu Bar");
    EXPECT_EQ(Bars().GetBar(1)->GetBarCaption(), L"MainToolbar");
    EXPECT_EQ(Bars().GetBar(2)->GetBarCaption(), L"Output");
    // The property pages' bar follows the frame's own.
    EXPECT_EQ(Bars().GetBar(3)->GetBarCaption(), L"Properties");
    QM::SDK::IBar* pOutput = frame.GetOutputBar()->GetBar();
    ASSERT_NE(pOutput, nullptr);
    EXPECT_EQ(dynamic_cast<CBar*>(pOutput)->GetDlgCtrlID(), 1102u);
    EXPECT_EQ(Bars().GetAnchor(1), pOutput);
    // The output window fills the bar.
    EXPECT_EQ(dynamic_cast<CBar*>(pOutput)->GetBarFlag(), 1);

    // "&View" > "&Windows" lists the bars made by then, each with its show command.
    auto pWindows = frame.GetDocumentMenu()->GetItem({L"&View", L"&Windows"});
    EXPECT_EQ(pWindows->GetItemCount(), 4);
}

TEST_F(SFrameFixture, BarsOnASideBecomeTabsOfItsAnchor)
{
    CBar* pFirst = NewBar(L"Files", 0);
    CBar* pSecond = NewBar(L"Classes", 0);
    CBar* pTop = NewBar(L"Top", 3);
    ASSERT_TRUE(pFirst && pSecond && pTop);
    EXPECT_EQ(pFirst->GetDlgCtrlID(), 1104u);
    EXPECT_EQ(pSecond->GetDlgCtrlID(), 1105u);
    EXPECT_EQ(Bars().GetAnchor(0), pFirst);
    EXPECT_EQ(Bars().GetAnchor(3), pTop);
    const auto group = Bars().GetDockManager()->GetTabGroup(pFirst);
    EXPECT_EQ(group.size(), 2u);
    EXPECT_EQ(Bars().GetDockManager()->GetSide(pSecond), Kit::DOCK_LEFT);
    EXPECT_EQ(pSecond->GetWindowText(), L"Classes");
    // The component's window got the bar's client area.
    EXPECT_EQ(windows[0]->m_nCreated, 1);
    EXPECT_EQ(windows[0]->m_rc.top, 0);

    // A toolbar of the bar takes the top strip.
    ASSERT_NE(pFirst->GetToolBar(0), nullptr);
    EXPECT_EQ(pFirst->GetToolBar(2), pFirst->GetToolBar(0));
    EXPECT_EQ(windows[0]->m_rc.top, CBar::kToolBarHeight);
}

TEST_F(SFrameFixture, ShowCommandTogglesTheBarAndItsCheckMark)
{
    EXPECT_EQ(CheckOf(1102), 1);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(1102, 0), 0);
    EXPECT_EQ(CheckOf(1102), 0);
    QM::SDK::IBar* pOutput = frame.GetOutputBar()->GetBar();
    // A hidden bar stays hidden unless forced.
    EXPECT_EQ(Bars().ShowBar(pOutput, 0), 0);
    EXPECT_EQ(CheckOf(1102), 0);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(1102, 0), 0);
    EXPECT_EQ(CheckOf(1102), 1);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(1102, 0), 0);
    pOutput->Show();
    EXPECT_EQ(CheckOf(1102), 1);

    // The entry's own command checks the same way and toggles the same bar.
    CBarCmd cmd(L"Output", &Bars(), 1102);
    CCmdUI cmdUI(20005);
    cmd.UpdateUI(&cmdUI);
    EXPECT_EQ(cmdUI.m_nCheck, 1);
    cmd.Execute(0);
    cmd.UpdateUI(&cmdUI);
    EXPECT_EQ(cmdUI.m_nCheck, 0);

    EXPECT_THROW(Bars().ToggleBar(1100 + UINT(Bars().GetBarCount())), QM::Base::CCriticalError);
    EXPECT_THROW(Bars().ToggleBar(1099), QM::Base::CCriticalError);
}

TEST_F(SFrameFixture, ListHoldsAtMost101BarsAndBadSidesAreReported)
{
    // A side outside 0-3 is reported after the bar was made, listed and docked at the left.
    const std::size_t nBefore = Bars().GetBarCount();
    windows.push_back(std::make_unique<CTestBarWnd>());
    EXPECT_THROW(Bars().CreateBar(L"Odd", windows.back().get(), 7, 0), std::out_of_range);
    EXPECT_EQ(Bars().GetBarCount(), nBefore + 1);

    // A window that cannot be made gives no bar.
    windows.push_back(std::make_unique<CTestBarWnd>(false));
    EXPECT_EQ(Bars().CreateBar(L"Broken", windows.back().get(), 1, 0), nullptr);
    EXPECT_EQ(Bars().GetBarCount(), nBefore + 1);

    while (Bars().GetBarCount() < 101)
        ASSERT_NE(NewBar(L"Bar", 2), nullptr);
    windows.push_back(std::make_unique<CTestBarWnd>());
    try
    {
        Bars().CreateBar(L"One too many", windows.back().get(), 2, 0);
        FAIL() << "no error";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"nID <= ID_BAR_LAST"), std::wstring::npos);
    }
    EXPECT_EQ(Bars().GetBarCount(), 101u);
}

TEST_F(SFrameFixture, OutputBarTakesLinesFromAnyThread)
{
    EXPECT_EQ(COutputBar::WithTime(L"T", 7, 3, 9), L"T    TIME - 07:03:09");
    QM::SDK::IOutputBar* pBar = frame.GetOutputBar();
    std::thread worker(
        [pBar]
        {
            pBar->AddLine(L"compiled", 3);
            pBar->AddLine(L"failed", 1);
            pBar->AddLineWithTime(L"done", 0);
        });
    worker.join();
    auto* pOutput = dynamic_cast<COutputWindow*>(frame.GetQMOutputBar()->GetOutputWnd());
    ASSERT_NE(pOutput, nullptr);
    for (int i = 0; i < 100 && pOutput->GetQueuedCount() > 0; ++i)
        CApp::PumpMessages(10);
    EXPECT_EQ(pOutput->GetLine(0), L"Response:\tcompiled\r");
    EXPECT_EQ(pOutput->GetLine(1), L"Error:\tfailed\r");
    EXPECT_EQ(pOutput->GetLine(2).rfind(L"Status:\tdone    TIME - ", 0), 0u);
}

// Stands in for the find-output manager, which comes with find and replace.
class CFakeFindOutput : public IOutputBarExtension
{
public:
    explicit CFakeFindOutput(std::vector<std::string>* pLog) : m_pLog(pLog) {}
    void Init(QM::SDK::IOutputWnd* pOutput) override
    {
        m_pLog->push_back(QM::Base::IsAlive(pOutput) ? "init" : "init?");
    }
    void FillContextMenu(QM::SDK::IContextMenu* pMenu) override
    {
        m_pLog->push_back(QM::Base::IsAlive(pMenu) ? "menu" : "menu?");
    }

private:
    std::vector<std::string>* m_pLog;
};

TEST_F(SFrameFixture, FindOutputHookGetsTheWindowAndTheContextMenu)
{
    std::vector<std::string> aLog;
    {
        COutputBar bar(&frame, std::make_unique<CFakeFindOutput>(&aLog));
        EXPECT_EQ(aLog, std::vector<std::string>{"init"});
        frame.sigFillCtxMenu(frame.GetContextMenuManager());
        EXPECT_EQ(aLog, (std::vector<std::string>{"init", "menu"}));
        EXPECT_NE(bar.GetContextMenu(), nullptr);
        // Its lines go to its own window.
        bar.AddLine(L"found 3", 0);
        auto* pOutput = dynamic_cast<COutputWindow*>(bar.GetOutputWnd());
        ASSERT_NE(pOutput, nullptr);
        for (int i = 0; i < 100 && pOutput->GetQueuedCount() > 0; ++i)
            CApp::PumpMessages(10);
        EXPECT_EQ(pOutput->GetLine(0), L"Status:\tfound 3\r");
    }
}

TEST_F(SFrameFixture, ArrangementIsKeptInTheSettingsStore)
{
    SSettings store(Bars());
    CQMRegistryManager& settings = store.settings;

    CBar* pFiles = NewBar(L"Files", 0);
    QM::SDK::IBar* pOutput = frame.GetOutputBar()->GetBar();
    Kit::CDockManager* pDock = Bars().GetDockManager();
    pDock->SetAutoHide(dynamic_cast<CBar*>(pOutput), true);
    pDock->ShowBar(pFiles, false);
    EXPECT_EQ(Bars().SaveBarsState(), int(Bars().GetBarCount()));
    EXPECT_TRUE(settings.ReadBinaryData(L"FullScreenState\\", L"Bars").has_value());

    pDock->SetAutoHide(dynamic_cast<CBar*>(pOutput), false);
    pDock->ShowBar(pFiles, true);
    Bars().LoadBarsState();
    EXPECT_TRUE(pDock->IsAutoHide(dynamic_cast<CBar*>(pOutput)));
    EXPECT_EQ(pDock->GetAutoHideTabs(Kit::DOCK_BOTTOM), std::vector<std::wstring>{L"Output"});
    EXPECT_FALSE(pDock->IsBarVisible(pFiles));
}

// The "Output" bar of the frame as a user meets it: the pin on its caption hides it at the
// bottom, the pin of the slid-out bar docks it again, the saved arrangement remembers the
// choice; dragged to the left it stays wide enough to read, and floating it keeps its caption.
TEST_F(SFrameFixture, TheOutputBarIsPinnedUnpinnedMovedAndFloatedAsAUserDoes)
{
    SSettings store(Bars());
    frame.ShowWindow(SW_SHOW);
    CApp::PumpMessages(0);
    auto* pOutput = dynamic_cast<CBar*>(frame.GetOutputBar()->GetBar());
    ASSERT_NE(pOutput, nullptr);
    Kit::CDockManager* pDock = Bars().GetDockManager();
    pDock->SetSlideDuration(0);
    QDockWidget* pWidget = pOutput->GetDockWidget();

    pWidget->findChild<QToolButton*>(QStringLiteral("QmBarPin"))->click();
    CApp::PumpMessages(0);
    EXPECT_TRUE(pDock->IsAutoHide(pOutput));
    Bars().SaveBarsState();
    Bars().ShowBar(pOutput, 1); // slides it out
    auto* pSlidePin = frame.GetMainWindow()->findChild<QToolButton*>(QStringLiteral("QmSlidePin"));
    ASSERT_NE(pSlidePin, nullptr);
    pSlidePin->click();
    CApp::PumpMessages(0);
    EXPECT_FALSE(pDock->IsAutoHide(pOutput));
    EXPECT_TRUE(pDock->IsBarVisible(pOutput));
    Bars().LoadBarsState();
    EXPECT_TRUE(pDock->IsAutoHide(pOutput));
    EXPECT_EQ(pDock->GetAutoHideTabs(Kit::DOCK_BOTTOM), std::vector<std::wstring>{L"Output"});

    pDock->SetAutoHide(pOutput, false);
    frame.GetMainWindow()->addDockWidget(Qt::LeftDockWidgetArea, pWidget);
    CApp::PumpMessages(0);
    CApp::PumpMessages(0);
    EXPECT_EQ(pDock->GetSide(pOutput), Kit::DOCK_LEFT);
    EXPECT_GE(pWidget->width(), 200);

    pDock->FloatBar(pOutput, true);
    CApp::PumpMessages(0);
    auto* pText = pWidget->titleBarWidget()->findChild<QLabel*>(QStringLiteral("QmBarCaptionText"));
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->text(), QStringLiteral("Output"));
    EXPECT_TRUE(pText->isVisible());
}

TEST_F(SFrameFixture, PictureOfTheShell)
{
    // A docked output bar with coloured lines, an auto-hidden bar's tab on the left and the
    // status bar showing progress.
    QM::SDK::IOutputBar* pBar = frame.GetOutputBar();
    pBar->AddLine(L"php -l index.php", 2);
    pBar->AddLine(L"No syntax errors detected in index.php", 3);
    pBar->AddLine(L"PHP Parse error: unexpected '}' in lib.php on line 12", 1);
    pBar->AddLine(L"Build finished", 0);
    CBar* pFiles = NewBar(L"Project Files", 0);
    Bars().GetDockManager()->SetAutoHide(pFiles, true);
    QM::SDK::IStatusBar* pStatus = frame.GetStatusBar();
    pStatus->StartProgress(200, 10, L"Parsing");
    pStatus->SetProgressPercent(60);
    QM::SDK::IStatusBarLayer* pLayer = frame.GetStatusBarHandler()->AddLayer(0, L"Parsing project");
    for (int i = 0; i < 30; ++i)
        CApp::PumpMessages(10);

    auto* pQMStatus = frame.GetQMStatusBar();
    EXPECT_TRUE(pQMStatus->IsPaneProgressBar(1));
    EXPECT_EQ(pQMStatus->GetPaneProgress(1), 120);
    EXPECT_EQ(pQMStatus->GetPaneText(0), L"Parsing project");
    EXPECT_EQ(Bars().GetDockManager()->GetAutoHideTabs(Kit::DOCK_LEFT),
              std::vector<std::wstring>{L"Project Files"});
    auto* pOutput = dynamic_cast<COutputWindow*>(frame.GetQMOutputBar()->GetOutputWnd());
    EXPECT_EQ(pOutput->GetLineCount(), 5);

    const QPixmap picture = frame.GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.save(QStringLiteral("shell_bars_demo.png")));
    EXPECT_EQ(picture.toImage().width(), 1000);
    pLayer->Release();
}

TEST_F(SFrameFixture, BarMenuHasEveryBarWithItsCheckAndOnlyTheCaptionOpensIt)
{
    CBar* pTools = NewBar(L"Tools", 2);
    ASSERT_NE(pTools, nullptr);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(1102, 0), 0); // "Output" hidden
    HMENU hMenu = Bars().CreateBarMenu();
    ASSERT_EQ(GetMenuItemCount(hMenu), 5);
    const std::pair<const wchar_t*, bool> expected[] = {
        {L"Menu Bar", true}, {L"MainToolbar", true}, {L"Output", false}, {L"Properties", true}, {L"Tools", true}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(GetMenuItemID(hMenu, i), UINT(1100 + i));
        EXPECT_EQ(GetMenuText(hMenu, UINT(i), MF_BYPOSITION), expected[i].first);
        EXPECT_EQ((GetMenuState(hMenu, UINT(i), MF_BYPOSITION) & MF_CHECKED) != 0, expected[i].second) << i;
    }
    DestroyMenu(hMenu);

    // A right click on the bar's caption is the bar area's; inside the bar it is the bar's own.
    int nOwnMenus = 0;
    pTools->sigContextMenu.connect([&](POINT) { ++nOwnMenus; });
    auto rightClick = [](QWidget* pWidget)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), pWidget->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(pWidget, &event);
        auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pPopup)
            pPopup->close();
        return pPopup != nullptr;
    };
    EXPECT_TRUE(rightClick(pTools->GetDockWidget()));
    EXPECT_FALSE(rightClick(pTools->GetWidget()));
    EXPECT_EQ(nOwnMenus, 1);
}
