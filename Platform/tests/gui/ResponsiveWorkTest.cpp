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
#include <cstdint>
#include <functional>
#include <optional>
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

TEST(ResponsiveWorkTest, CallsGatheredOnAWorkerArriveInOrderABatchAtATimeAndTheRestWhenTheScopeEnds)
{
    using Clock = std::chrono::steady_clock;
    constexpr std::size_t kMost = Win::CGatherPosts::kGatheredMost;
    constexpr auto kLongest = Win::CGatherPosts::kGatheredLongest;
    // The rules depend on how long the calls wait: an attempt in which the worker was held up
    // for that long between calls that should go together (a loaded machine) is not judged, and
    // the next one is.
    for (int nAttempt = 0; nAttempt < 8; ++nAttempt)
    {
        // Touched on the user-interface thread only; the worker reads the counts.
        std::vector<int> aRun;
        std::atomic<std::size_t> nRun{0};
        std::atomic<int> nMarks{0};
        const auto Gather = [&](int n)
        {
            return Win::PostToUIThreadGathered(
                [&, n]
                {
                    aRun.push_back(n);
                    ++nRun;
                });
        };
        // A plain post queued after the gathered calls: once it has run, everything queued
        // before it has too.
        const auto Settled = [&]
        {
            const int nWanted = nMarks + 1;
            return Win::PostToUIThread([&] { ++nMarks; }) && WaitOnWorker([&] { return nMarks >= nWanted; });
        };
        std::vector<std::string> aFailures;
        const auto Expect = [&](bool bOk, const std::string& sWhat)
        {
            if (!bOk)
                aFailures.push_back(sWhat);
        };
        bool bHeldUp = false;
        int n = 0;
        const bool bDone = CApp::RunWhileResponsive(
            [&](const Win::CStopFlag&)
            {
                {
                    const Win::CGatherPosts gather;
                    // A batch short of its size, gathered quickly, waits for the scope's end.
                    const auto tFirst = Clock::now();
                    for (; std::size_t(n) + 1 < kMost; ++n)
                        Expect(Gather(n), "a gathered call was refused");
                    Expect(Gather(n++), "a gathered call was refused");
                    bHeldUp = Clock::now() - tFirst >= kLongest;
                    if (bHeldUp)
                        return;
                    Expect(WaitOnWorker([&] { return nRun == kMost; }), "the full batch did not arrive");
                    const auto tFresh = Clock::now();
                    Expect(Gather(n++), "a gathered call was refused");
                    {
                        // An inner scope does not end the gathering.
                        const Win::CGatherPosts inner;
                        Expect(Gather(n++), "a gathered call was refused");
                    }
                    bHeldUp = Clock::now() - tFresh >= kLongest;
                    if (bHeldUp)
                        return;
                    const bool bSettled = Settled();
                    const std::size_t nRunThen = nRun;
                    // Judged only while the batch was not due yet.
                    bHeldUp = Clock::now() - tFresh >= kLongest;
                    if (bHeldUp)
                        return;
                    Expect(bSettled && nRunThen == kMost, "two fresh calls, one in an inner scope, were sent");
                    // Left alone, a batch goes once its first call has waited its longest, and
                    // the next batch goes the same way after it.
                    Expect(WaitOnWorker([&] { return nRun == kMost + 2; }), "a batch left alone was held");
                    Expect(Gather(n++), "a gathered call was refused");
                    Expect(WaitOnWorker([&] { return nRun == kMost + 3; }), "the next batch left alone was held");
                    Expect(Gather(n++), "a gathered call was refused");
                }
                Expect(WaitOnWorker([&] { return nRun == std::size_t(n); }), "the scope's end did not send the rest");
                // Without a scope a call goes at once.
                Expect(Gather(n++), "a call was refused");
                Expect(WaitOnWorker([&] { return nRun == std::size_t(n); }), "a call outside a scope was held");
            });
        ASSERT_TRUE(bDone);
        // What a held-up attempt gathered still arrives, at its scope's end.
        const auto tEnd = Clock::now() + std::chrono::seconds(10);
        while (nRun != std::size_t(n) && Clock::now() < tEnd)
            CApp::PumpMessages(1);
        ASSERT_EQ(nRun.load(), std::size_t(n));
        if (bHeldUp)
            continue;
        EXPECT_EQ(aFailures, std::vector<std::string>{});
        ASSERT_EQ(aRun.size(), kMost + 5);
        for (std::size_t i = 0; i < aRun.size(); ++i)
            EXPECT_EQ(aRun[i], int(i));
        return;
    }
    FAIL() << "every attempt was held up for " << kLongest.count() << " ms between calls";
}

// Threads that gather calls with pauses of every length between them (none, short, about the
// longest wait, beyond it), in nested scopes, and now and then wait until their own calls have
// run without gathering another (as a worker that needs its notice heard before it goes on): each
// thread's calls all run, once, in the order they were gathered, whether a batch went by its
// size, its time or its scope's end; none is held for good. Seeded, so that a failure repeats.
TEST(ResponsiveWorkTest, CallsGatheredBySeveralThreadsWithPausesArriveAllInEachThreadsOrder)
{
    constexpr int kThreads = 3;
    constexpr int kCallsEach = 150;
    const auto kLongest = Win::CGatherPosts::kGatheredLongest;
    for (unsigned nSeed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(nSeed);
        // What ran, in order, per thread: touched on the user-interface thread only.
        std::vector<std::vector<int>> aRun(kThreads);
        std::vector<std::atomic<int>> aRunCount(kThreads);
        std::atomic<int> nRefused{0};
        std::atomic<int> nNeverHeard{0};
        const bool bDone = CApp::RunWhileResponsive(
            [&](const Win::CStopFlag&)
            {
                std::vector<std::thread> aThreads;
                for (int t = 0; t < kThreads; ++t)
                    aThreads.emplace_back(
                        [&, t]
                        {
                            std::uint32_t nState = nSeed * 7919u + std::uint32_t(t) * 104729u + 1u;
                            const auto Next = [&nState](std::uint32_t nBelow)
                            {
                                nState = nState * 1664525u + 1013904223u;
                                return (nState >> 8) % nBelow;
                            };
                            int nCall = 0;
                            const auto Gather = [&]
                            {
                                const int n = nCall++;
                                if (!Win::PostToUIThreadGathered(
                                        [&, t, n]
                                        {
                                            aRun[t].push_back(n);
                                            ++aRunCount[t];
                                        }))
                                    ++nRefused;
                            };
                            const Win::CGatherPosts outer;
                            while (nCall < kCallsEach)
                            {
                                std::optional<Win::CGatherPosts> inner;
                                if (Next(4) == 0)
                                    inner.emplace();
                                for (std::uint32_t k = 1 + Next(12); k > 0 && nCall < kCallsEach; --k)
                                {
                                    Gather();
                                    switch (Next(8))
                                    {
                                    case 0:
                                        std::this_thread::sleep_for(kLongest + std::chrono::milliseconds(Next(3)));
                                        break;
                                    case 1:
                                        std::this_thread::sleep_for(std::chrono::microseconds(Next(6000)));
                                        break;
                                    case 2:
                                    {
                                        // Waits for its own calls, gathering nothing meanwhile.
                                        const int nWanted = nCall;
                                        if (!WaitOnWorker([&] { return aRunCount[t] >= nWanted; }))
                                        {
                                            ++nNeverHeard;
                                            return;
                                        }
                                        break;
                                    }
                                    default:
                                        break;
                                    }
                                }
                            }
                        });
                for (std::thread& thread : aThreads)
                    thread.join();
            });
        ASSERT_TRUE(bDone);
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const auto AllRun = [&]
        {
            for (const std::atomic<int>& nCount : aRunCount)
                if (nCount != kCallsEach)
                    return false;
            return true;
        };
        while (!AllRun() && std::chrono::steady_clock::now() < tEnd)
            CApp::PumpMessages(1);
        EXPECT_EQ(nRefused.load(), 0);
        EXPECT_EQ(nNeverHeard.load(), 0);
        for (int t = 0; t < kThreads; ++t)
        {
            std::vector<int> aWanted(kCallsEach);
            for (int i = 0; i < kCallsEach; ++i)
                aWanted[i] = i;
            EXPECT_EQ(aRun[t], aWanted) << "thread " << t;
        }
    }
}
