// Work on a worker thread while the user-interface thread keeps its loop running: what the
// caller sees of the work's results, the loop's timers and posted calls meanwhile, errors, and a
// quit of the application in the middle.
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"
#include "Win/Thread.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Win::CApp;

namespace
{

// Waits on the worker until fnReady answers true; false after ten seconds.
bool WaitOnWorker(const std::function<bool()>& fnReady)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fnReady())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(ResponsiveWorkTest, TheLoopRunsWhileTheWorkRunsAndItsResultsArriveWhole)
{
    // A timer due at once and a call posted before: both run while the work still waits for them.
    std::atomic<int> nTimerShots{0};
    std::atomic<int> nPostedCalls{0};
    std::atomic<int> nTicks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++nTimerShots; });
    timer.start(0);
    ASSERT_TRUE(Win::PostToUIThread([&] { ++nPostedCalls; }));

    std::vector<std::string> aLines;
    std::thread::id worker;
    bool bSawLoop = false;
    const bool bDone = CApp::RunWhileResponsive(
        [&](const Win::CStopFlag&)
        {
            worker = std::this_thread::get_id();
            bSawLoop = WaitOnWorker([&] { return nTimerShots > 2 && nPostedCalls == 1 && nTicks > 1; });
            for (int i = 0; i < 100000; ++i)
                aLines.push_back("line " + std::to_string(i));
        },
        [&] { ++nTicks; }, 1);
    timer.stop();

    EXPECT_TRUE(bDone);
    EXPECT_TRUE(bSawLoop);
    EXPECT_NE(worker, std::this_thread::get_id());
    ASSERT_EQ(aLines.size(), 100000u);
    EXPECT_EQ(aLines.back(), "line 99999");
}

TEST(ResponsiveWorkTest, AnErrorOfTheWorkIsThrownOnTheCallersThread)
{
    // Also when it comes before the loop has run at all.
    for (int nDelayMs : {0, 30})
    {
        try
        {
            CApp::RunWhileResponsive(
                [nDelayMs](const Win::CStopFlag&)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
                    throw std::runtime_error("cannot read the file");
                });
            ADD_FAILURE() << "no error after " << nDelayMs << " ms";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(std::string(e.what()), "cannot read the file");
        }
    }
    // The loop is whole afterwards: the next work runs as usual.
    int n = 0;
    EXPECT_TRUE(CApp::RunWhileResponsive([&](const Win::CStopFlag&) { n = 7; }));
    EXPECT_EQ(n, 7);
}

TEST(ResponsiveWorkDeathTest, AQuitMeanwhileStopsTheWorkAndTheCallerHearsOfIt)
{
    // In a process of its own: a quit ends the loops of the process for good.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> bStarted{false};
            bool bSawStop = false;
            const bool bDone = CApp::RunWhileResponsive(
                [&](const Win::CStopFlag& stop)
                {
                    bStarted = true;
                    bSawStop = WaitOnWorker([&] { return stop.IsSet(); });
                },
                [&]
                {
                    if (bStarted)
                        CApp::Get()->Quit(0); // as SIGTERM does
                },
                1);
            // A work begun after the quit is stopped at once as well.
            bool bSecondStopped = false;
            const bool bSecondDone = CApp::RunWhileResponsive(
                [&](const Win::CStopFlag& stop) { bSecondStopped = WaitOnWorker([&] { return stop.IsSet(); }); });
            std::exit((bDone ? 1 : 0) | (bSawStop ? 0 : 2) | (bSecondDone ? 4 : 0) | (bSecondStopped ? 0 : 8));
        },
        testing::ExitedWithCode(0), "");
}
