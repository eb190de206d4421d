// The window's layout kept as it changes: the main frame as the program builds it, its bars
// hidden, resized and auto-hidden and the frame moved by hand, written to the settings store a
// moment after the last change and put back by the next frame that reads the same store.
#include "Quillmere/DocBars/DocBarManager.h"

#include "Kit/DockingBar.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Settings/QMRegistryManager.h"
#include "Win/Gui/App.h"
#include "Win/Registry.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

using namespace Win;

namespace
{

// One store for every frame of a test: what one frame wrote, the next one reads.
struct SStore
{
    SStore() { settings.Init(nullptr, L"Software\\QmStudio\\Quillmere"); }
    QM::Testing::CTempFolder folder{"qm_layout"};
    CRegistry registry{Win::FromUtf8(folder.Path() + "/settings.db")};
    CQMRegistryManager settings{registry};

    std::optional<std::vector<unsigned char>> Bars()
    {
        return settings.ReadBinaryData(CDocBarManager::kLayoutKey, CDocBarManager::kLayoutBarsValue);
    }
};

// A frame as the program makes it, reading its layout from the store before it shows.
struct SFrame
{
    explicit SFrame(SStore& store)
    {
        frame.GetBarManager()->SetRegistryManager(&store.settings);
        EXPECT_TRUE(frame.LoadFrame(RECT{100, 80, 1100, 780}));
        frame.GetBarManager()->LoadLayout();
        frame.ShowWindow(SW_SHOW);
        CApp::PumpMessages(0);
        frame.GetBarManager()->KeepLayout(true);
    }
    ~SFrame()
    {
        frame.GetBarManager()->KeepLayout(false);
        frame.GetBarManager()->SetRegistryManager(nullptr);
        frame.DestroyWindow();
        CApp::PumpMessages();
    }
    Kit::CDockManager* Dock() { return frame.GetBarManager()->GetDockManager(); }
    CBar* Output() { return dynamic_cast<CBar*>(frame.GetOutputBar()->GetBar()); }
    CBar* Properties() { return dynamic_cast<CBar*>(frame.GetBarManager()->GetPropertiesBar()); }
    CMainFrame frame{nullptr};
};

// Runs the message loop for a while, as the program does between the user's moves.
void Pump(int nMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
    while (std::chrono::steady_clock::now() < end)
    {
        CApp::PumpMessages(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

constexpr int kPastDelay = CDocBarManager::kLayoutDelayMs * 2 + 300;

} // namespace

TEST(WindowLayout, BarsAndFrameChangedByHandComeBackInTheNextFrame)
{
    SStore store;
    RECT moved{};
    int nOutputHeight = 0;
    {
        SFrame first(store);
        Pump(kPastDelay);
        const auto shown = store.Bars();
        ASSERT_TRUE(shown.has_value()) << "the layout is written once the frame is up";

        // The user closes the "Properties" bar with its caption's button, drags the Output
        // bar's splitter and moves the frame.
        QDockWidget* pProperties = first.Properties()->GetDockWidget();
        pProperties->findChild<QToolButton*>(QStringLiteral("QmBarClose"))->click();
        first.Dock()->ResizeBar(first.Output(), 260);
        first.frame.MoveWindow(RECT{40, 30, 940, 680});
        CApp::PumpMessages(0);
        // Before the delay has passed nothing has been written of it.
        EXPECT_EQ(store.Bars(), shown);
        Pump(kPastDelay);
        EXPECT_NE(store.Bars(), shown);
        moved = first.frame.GetWindowRect();
        nOutputHeight = int(first.Dock()->GetBarSize(first.Output()).cy);
        EXPECT_FALSE(first.Dock()->IsBarVisible(first.Properties()));
        // No orderly close: the frame goes as after a crash, with no write of its own.
        first.frame.GetBarManager()->SetRegistryManager(nullptr);
    }

    SFrame second(store);
    Pump(100);
    EXPECT_FALSE(second.Dock()->IsBarVisible(second.Properties()));
    EXPECT_TRUE(second.Dock()->IsBarVisible(second.Output()));
    EXPECT_EQ(second.Dock()->GetBarSize(second.Output()).cy, nOutputHeight);
    const RECT rect = second.frame.GetWindowRect();
    EXPECT_EQ(rect.left, moved.left);
    EXPECT_EQ(rect.top, moved.top);
    EXPECT_EQ(rect.right - rect.left, moved.right - moved.left);
    EXPECT_EQ(rect.bottom - rect.top, moved.bottom - moved.top);
}

TEST(WindowLayout, AnAutoHiddenBarAndAMaximisedFrameAreKeptAndFullScreenIsNot)
{
    SStore store;
    {
        SFrame first(store);
        first.Dock()->SetAutoHide(first.Output(), true);
        first.frame.ShowWindow(SW_MAXIMIZE);
        Pump(kPastDelay);
        const auto kept = store.Bars();
        ASSERT_TRUE(kept.has_value());
        // Full screen is a passing state: what it does to the frame is not written.
        first.frame.SetFullScreen(true);
        first.Dock()->SetAutoHide(first.Output(), false);
        Pump(kPastDelay);
        EXPECT_EQ(store.Bars(), kept);
        first.frame.SetFullScreen(false);
        first.Dock()->SetAutoHide(first.Output(), true);
        // The orderly end writes what is due at once, without waiting for the delay.
        first.frame.GetBarManager()->KeepLayout(false);
        first.frame.GetBarManager()->SetRegistryManager(nullptr);
    }
    SFrame second(store);
    Pump(100);
    EXPECT_TRUE(second.Dock()->IsAutoHide(second.Output()));
    EXPECT_EQ(second.Dock()->GetAutoHideTabs(Kit::DOCK_BOTTOM), std::vector<std::wstring>{L"Output"});
    EXPECT_TRUE(second.frame.GetMainWindow()->isMaximized());
}

TEST(WindowLayout, StoredBytesThatAreNotALayoutLeaveTheDefaultOne)
{
    SStore store;
    const unsigned char aJunk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    store.settings.WriteBinary(CDocBarManager::kLayoutKey, CDocBarManager::kLayoutBarsValue, aJunk, 9);
    store.settings.WriteBinary(CDocBarManager::kLayoutKey, CDocBarManager::kLayoutFrameValue, aJunk, 9);
    SFrame frame(store);
    Pump(50);
    EXPECT_TRUE(frame.Dock()->IsBarVisible(frame.Output()));
    EXPECT_FALSE(frame.Dock()->IsAutoHide(frame.Output()));
    // The size a frame of no stored layout has (the toolkit may add its border).
    const RECT rect = frame.frame.GetWindowRect();
    EXPECT_NEAR(rect.right - rect.left, 1000, 8);
}
