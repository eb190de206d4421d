#include "Win/Reaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Records, for each one destroyed, its number and the thread that destroyed it.
struct SLog
{
    std::mutex mutex;
    std::vector<int> aOrder;
    std::vector<std::thread::id> aThreads;
};

class CMarked
{
public:
    CMarked(SLog* pLog, int n) : m_pLog(pLog), m_n(n) {}
    CMarked(CMarked&& o) noexcept : m_pLog(o.m_pLog), m_n(o.m_n) { o.m_pLog = nullptr; }
    CMarked& operator=(CMarked&&) = delete;
    ~CMarked()
    {
        if (!m_pLog)
            return;
        std::lock_guard lock(m_pLog->mutex);
        m_pLog->aOrder.push_back(m_n);
        m_pLog->aThreads.push_back(std::this_thread::get_id());
    }

private:
    SLog* m_pLog;
    int m_n;
};

} // namespace

// What is handed over is destroyed on one other thread, in the order it came, each value whole
// and once, and the giver's copy is left empty; WaitForReaped returns once all of it is gone.
TEST(ReaperTest, ValuesHandedOverAreDestroyedElsewhereInTheirOrderOnce)
{
    SLog log;
    std::vector<CMarked> aFirst;
    for (int i = 0; i < 3; ++i)
        aFirst.emplace_back(&log, i);
    std::map<std::wstring, std::vector<CMarked>> second;
    second[L"PHP"].emplace_back(&log, 3);
    second[L"JS"].emplace_back(&log, 4);
    auto pThird = std::make_unique<CMarked>(&log, 5);

    Win::ReapValue(std::move(aFirst));
    Win::ReapValue(std::move(second));
    Win::ReapValue(std::move(pThird));
    EXPECT_TRUE(aFirst.empty());
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(pThird, nullptr);
    Win::WaitForReaped();

    std::lock_guard lock(log.mutex);
    ASSERT_EQ(log.aOrder.size(), 6u);
    // The map's two entries go in whatever order the map frees its nodes, between the values
    // handed before and after it.
    std::vector<int> aOrder = log.aOrder;
    std::sort(aOrder.begin() + 3, aOrder.begin() + 5);
    EXPECT_EQ(aOrder, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (const std::thread::id& id : log.aThreads)
    {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(id, log.aThreads.front()) << "the values went on more than one thread";
    }
}

// Hand-overs from several threads at once each arrive whole; a wait covers what was handed
// before it, whoever handed it.
TEST(ReaperTest, HandOversFromManyThreadsAllArriveBeforeTheWaitReturns)
{
    SLog log;
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 4; ++t)
        aThreads.emplace_back(
            [&log, t]
            {
                for (int i = 0; i < 250; ++i)
                {
                    std::vector<CMarked> aValues;
                    aValues.emplace_back(&log, t * 1000 + i);
                    Win::ReapValue(std::move(aValues));
                }
            });
    for (std::thread& thread : aThreads)
        thread.join();
    Win::WaitForReaped();
    std::lock_guard lock(log.mutex);
    ASSERT_EQ(log.aOrder.size(), 1000u);
    // Each giver's values in its own order.
    for (int t = 0; t < 4; ++t)
    {
        int nLast = -1;
        for (int n : log.aOrder)
            if (n / 1000 == t)
            {
                EXPECT_LT(nLast, n);
                nLast = n;
            }
    }
}

// On a thread that reaps in place (a code-model worker), what it hands over is destroyed at once
// on that thread and the giver's copy is left empty; once its CReapHere has gone, the reaper's
// thread takes what the thread hands over again.
TEST(ReaperTest, AThreadThatReapsHereDestroysWhatItHandsOverItself)
{
    SLog log;
    std::thread::id worker;
    std::thread(
        [&]
        {
            worker = std::this_thread::get_id();
            {
                const Win::CReapHere here;
                EXPECT_TRUE(Win::ReapsHere());
                std::vector<CMarked> aValues;
                aValues.emplace_back(&log, 0);
                Win::ReapValue(std::move(aValues));
                EXPECT_TRUE(aValues.empty());
                std::lock_guard lock(log.mutex);
                EXPECT_EQ(log.aOrder, std::vector<int>{0}) << "not destroyed before ReapValue returned";
            }
            EXPECT_FALSE(Win::ReapsHere());
            Win::ReapValue(std::make_unique<CMarked>(&log, 1));
        })
        .join();
    EXPECT_FALSE(Win::ReapsHere());
    Win::WaitForReaped();
    std::lock_guard lock(log.mutex);
    ASSERT_EQ(log.aOrder, (std::vector<int>{0, 1}));
    EXPECT_EQ(log.aThreads[0], worker);
    EXPECT_NE(log.aThreads[1], worker);
    EXPECT_NE(log.aThreads[1], std::this_thread::get_id());
}

// The thread is not woken for each value while it works or looks again soon after: a value
// handed at any moment of its rest (right after work, long after it, while a trim waits for a
// quiet moment) is destroyed all the same, and the wait for it returns.
TEST(ReaperTest, AValueHandedAtAnyMomentOfTheThreadsRestIsDestroyed)
{
    using namespace std::chrono_literals;
    struct SCase
    {
        const char* pWhen;
        std::chrono::milliseconds pause;
        bool bTrim;
    };
    const SCase aCases[] = {
        {"at once", 0ms, false},
        {"while it looks again", 3ms, false},
        {"after it fell asleep", 250ms, false},
        {"while a trim waits for quiet", 100ms, true},
        {"after a trim", 700ms, true},
    };
    int n = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pWhen);
        SLog log;
        Win::ReapValue(std::make_unique<CMarked>(&log, n++));
        Win::WaitForReaped();
        if (c.bTrim)
            Win::TrimAfterReaped();
        std::this_thread::sleep_for(c.pause);
        Win::ReapValue(std::make_unique<CMarked>(&log, n++));
        Win::WaitForReaped();
        std::lock_guard lock(log.mutex);
        ASSERT_EQ(log.aOrder, (std::vector<int>{n - 2, n - 1}));
        EXPECT_NE(log.aThreads[1], std::this_thread::get_id());
    }
}
