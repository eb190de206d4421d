// The watch of a frame's layout: each kind of change a user makes to the bars or the frame calls
// the watcher once the layout has rested for the delay, a run of changes calls it once, and the
// frame's placement goes into bytes and comes back.
#include "Kit/DockingBar.h"
#include "Kit/MDIFrameWnd.h"
#include "Win/Gui/App.h"

#include <QDockWidget>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace Win;
using namespace Kit;

namespace
{

constexpr int kDelayMs = 60;

// Runs the loop until the delay has passed twice over.
void PumpPastDelay()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * kDelayMs);
    while (std::chrono::steady_clock::now() < end)
    {
        CApp::PumpMessages(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

struct SWatchedFrame
{
    SWatchedFrame()
    {
        EXPECT_TRUE(frame.Create(nullptr, 0, RECT{0, 0, 900, 600}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"F"));
        manager = std::make_unique<CDockManager>(&frame);
        manager->SetSlideDuration(0);
        for (UINT i = 0; i < 2; ++i)
        {
            bars[i] = std::make_unique<CDockingBar>();
            EXPECT_TRUE(bars[i]->CreateBar(manager.get(), L"Bar", 1100 + i, i == 0 ? DOCK_LEFT : DOCK_BOTTOM));
        }
        PumpPastDelay();
        manager->WatchLayout(kDelayMs, [this] { ++nCalls; });
    }
    ~SWatchedFrame()
    {
        for (auto& p : bars)
            p.reset();
        manager.reset();
        frame.DestroyWindow();
    }
    CMDIFrameWnd frame;
    std::unique_ptr<CDockManager> manager;
    std::unique_ptr<CDockingBar> bars[2];
    int nCalls = 0;
};

} // namespace

TEST(LayoutWatch, EveryKindOfChangeCallsTheWatcherOnceItHasRested)
{
    struct SCase
    {
        const char* pszName;
        std::function<void(SWatchedFrame&)> fnChange;
    };
    const SCase aCases[] = {
        {"bar hidden", [](SWatchedFrame& f) { f.manager->ShowBar(f.bars[0].get(), false); }},
        {"bar hidden and shown",
         [](SWatchedFrame& f)
         {
             f.manager->ShowBar(f.bars[1].get(), false);
             CApp::PumpMessages(0);
             f.manager->ShowBar(f.bars[1].get(), true);
         }},
        {"bar resized", [](SWatchedFrame& f) { f.manager->ResizeBar(f.bars[1].get(), 240); }},
        {"bar docked elsewhere", [](SWatchedFrame& f) { f.manager->DockBar(f.bars[0].get(), DOCK_RIGHT); }},
        {"bar floated", [](SWatchedFrame& f) { f.manager->FloatBar(f.bars[0].get(), true); }},
        {"bar auto-hidden", [](SWatchedFrame& f) { f.manager->SetAutoHide(f.bars[1].get(), true); }},
        {"bar tabbed",
         [](SWatchedFrame& f) { f.manager->AttachAsTab(f.bars[1].get(), f.bars[0].get(), true); }},
        {"frame moved", [](SWatchedFrame& f) { f.frame.MoveWindow(RECT{30, 20, 930, 620}); }},
        {"frame resized", [](SWatchedFrame& f) { f.frame.MoveWindow(RECT{0, 0, 700, 500}); }},
        {"frame maximised", [](SWatchedFrame& f) { f.frame.ShowWindow(SW_MAXIMIZE); }},
    };
    for (const SCase& c : aCases)
    {
        SWatchedFrame f;
        c.fnChange(f);
        CApp::PumpMessages(0);
        EXPECT_EQ(f.nCalls, 0) << c.pszName << ": called before the layout rested";
        PumpPastDelay();
        EXPECT_EQ(f.nCalls, 1) << c.pszName;
    }
}

TEST(LayoutWatch, ARunOfChangesCallsOnceAndAStoppedWatchNever)
{
    SWatchedFrame f;
    // A drag of the splitter: many sizes one after the other, each within the delay.
    for (int i = 0; i < 20; ++i)
    {
        f.manager->ResizeBar(f.bars[1].get(), 150 + 5 * i);
        CApp::PumpMessages(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(kDelayMs / 6));
    }
    EXPECT_EQ(f.nCalls, 0);
    PumpPastDelay();
    EXPECT_EQ(f.nCalls, 1);

    // A change still waiting is called at once when asked for, and not again later.
    f.manager->ShowBar(f.bars[0].get(), false);
    f.manager->FlushLayoutChange();
    EXPECT_EQ(f.nCalls, 2);
    PumpPastDelay();
    EXPECT_EQ(f.nCalls, 2);

    f.manager->WatchLayout(0, {});
    f.manager->ShowBar(f.bars[0].get(), true);
    f.frame.MoveWindow(RECT{10, 10, 800, 500});
    PumpPastDelay();
    EXPECT_EQ(f.nCalls, 2);
}

TEST(LayoutWatch, ThePlacementComesBackAndForeignBytesAreRefused)
{
    SWatchedFrame f;
    f.frame.MoveWindow(RECT{50, 40, 850, 540});
    CApp::PumpMessages(0);
    const std::vector<unsigned char> placement = f.manager->SavePlacement();
    f.frame.MoveWindow(RECT{0, 0, 600, 400});
    CApp::PumpMessages(0);
    EXPECT_FALSE(f.manager->LoadPlacement({}));
    EXPECT_FALSE(f.manager->LoadPlacement({1, 2, 3}));
    ASSERT_TRUE(f.manager->LoadPlacement(placement));
    CApp::PumpMessages(0);
    const RECT rect = f.frame.GetWindowRect();
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 500);
}
