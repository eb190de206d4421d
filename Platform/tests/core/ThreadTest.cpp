#include "Win/Thread.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Win;

TEST(ThreadTest, BodyWaitsAtTheGateUntilResumed)
{
    std::atomic<bool> bRan{false};
    CEvent started(true);
    CThread thread(
        [&](const CStopFlag&)
        {
            bRan = true;
            started.Set();
            return 7u;
        },
        EThreadPriority::BelowNormal, "gate");
    EXPECT_FALSE(started.Wait(100));
    EXPECT_FALSE(bRan);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(thread.Resume());
    EXPECT_FALSE(thread.Resume());
    ASSERT_TRUE(thread.Join(INFINITE));
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), 7u);
}

TEST(ThreadTest, NeverResumedThreadEndsWithoutRunningItsBody)
{
    std::atomic<bool> bRan{false};
    {
        CThread thread(
            [&](const CStopFlag&)
            {
                bRan = true;
                return 0u;
            });
    }
    EXPECT_FALSE(bRan);
}

TEST(ThreadTest, StopIsCooperativeAndJoinTimesOut)
{
    CThread thread(
        [](const CStopFlag& stop)
        {
            while (!stop)
                Sleep(1);
            return 3u;
        });
    thread.Resume();
    EXPECT_FALSE(thread.Join(50));
    EXPECT_TRUE(thread.IsRunning());
    std::string sWhy;
    EXPECT_FALSE(thread.Suspend(&sWhy));
    EXPECT_FALSE(sWhy.empty());
    thread.RequestStop();
    EXPECT_TRUE(thread.IsStopRequested());
    ASSERT_TRUE(thread.Join(INFINITE));
    EXPECT_EQ(thread.GetExitCode(), 3u);
}

// A body that waits for something other than its flag (a poll of sockets, an event) registers a
// wake-up: the stop ends that wait, and a wake-up that has ended is called no more.
TEST(ThreadTest, AStopCallsTheWakeUpsRegisteredWhileItIsSet)
{
    CEvent woken(true);
    CThread thread(
        [&](const CStopFlag& stop)
        {
            const CStopFlag::CWake wake(stop, [&] { woken.Set(); });
            // Set before the wake-up was registered: the flag says so.
            if (!stop)
                woken.Wait(INFINITE);
            return stop ? 1u : 0u;
        });
    thread.Resume();
    Sleep(20);
    thread.RequestStop();
    ASSERT_TRUE(thread.Join(30000)) << "the wait was not woken";
    EXPECT_EQ(thread.GetExitCode(), 1u);

    CStopFlag flag;
    int nCalls = 0;
    {
        const CStopFlag::CWake wake(flag, [&] { ++nCalls; });
        const CStopFlag copy = flag;
        copy.Set();
        EXPECT_EQ(nCalls, 1) << "a copy's Set wakes the flag's waiters";
    }
    flag.Set();
    EXPECT_EQ(nCalls, 1) << "called after its end";
    EXPECT_TRUE(flag.IsSet());
}

TEST(ThreadTest, ExceptionInBodyGivesFailureCodeNotAbort)
{
    CThread thread([](const CStopFlag&) -> unsigned { throw std::runtime_error("boom"); });
    thread.Resume();
    ASSERT_TRUE(thread.Join(INFINITE));
    EXPECT_EQ(thread.GetExitCode(), 0xFFFFFFFFu);
}

TEST(ThreadTest, DetachedThreadOutlivesItsObject)
{
    CEvent release(true);
    CEvent finished(true);
    CStopFlag flag;
    {
        CThread thread(
            [&](const CStopFlag& stop)
            {
                release.Wait();
                flag = stop; // the flag stays valid after the object is gone
                finished.Set();
                return 0u;
            });
        thread.Resume();
        thread.Detach();
    }
    release.Set();
    EXPECT_TRUE(finished.Wait(5000));
}

TEST(SyncTest, CriticalSectionIsReentrantAndExcludesOtherThreads)
{
    CCriticalSection cs;
    {
        CSingleLock outer(cs);
        CSingleLock inner(cs); // the same thread enters again
        std::atomic<bool> bOtherGotIt{true};
        std::thread other([&] { bOtherGotIt = cs.TryLock(); });
        other.join();
        EXPECT_FALSE(bOtherGotIt);
        inner.Unlock();
        EXPECT_TRUE(outer.IsLocked());
    }
    std::atomic<bool> bOtherGotIt{false};
    std::thread other(
        [&]
        {
            bOtherGotIt = cs.TryLock();
            if (bOtherGotIt)
                cs.Unlock();
        });
    other.join();
    EXPECT_TRUE(bOtherGotIt);
}

TEST(SyncTest, CounterUnderLockFromManyThreads)
{
    CCriticalSection cs;
    long nCount = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    CSingleLock lock(cs);
                    ++nCount;
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(nCount, 80000);
}

TEST(SyncTest, AutoResetEventLetsOneWaiterThrough)
{
    CEvent ev(false, true);
    EXPECT_TRUE(ev.Wait(0));
    EXPECT_FALSE(ev.Wait(0)); // cleared by the first wait
    ev.Set();
    EXPECT_TRUE(ev.IsSet());
    ev.Reset();
    EXPECT_FALSE(ev.Wait(10));
}

TEST(SyncTest, ManualResetEventReleasesAllWaiters)
{
    CEvent ev(true);
    std::atomic<int> nThrough{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back(
            [&]
            {
                if (ev.Wait(5000))
                    ++nThrough;
            });
    ev.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(nThrough, 4);
    EXPECT_TRUE(ev.IsSet());
}

TEST(SyncTest, TickCountIsMonotonic)
{
    const auto t0 = GetTickCount64();
    Sleep(20);
    const auto t1 = GetTickCount64();
    EXPECT_GE(t1 - t0, 20u);
}
