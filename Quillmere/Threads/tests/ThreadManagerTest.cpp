#include "Quillmere/Threads/ThreadManager.h"
#include "Lib/testing/TempUserData.h"

#include "Interface/Base/Exception.h"
#include "Win/Sync.h"
#include "Win/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

using namespace QM::SDK;

namespace
{

// Waits that bound a test that would otherwise hang; they are not measured.
constexpr unsigned kLongWaitMs = 20000;

// The log goes to a temporary data folder, never to the developer's own.
const auto* g_pEnvironment = ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);

std::string ReadLog()
{
    return QM::Testing::CTempUserData::Log();
}

// A task whose body, priority and release the test chooses. It counts its releases
// in a counter that outlives it, and notes whether it was released while running.
class CTestTask : public IThread
{
public:
    struct SRecord
    {
        std::atomic<int> nReleased{0};
        std::atomic<int> nRuns{0};
        std::atomic<bool> bReleasedWhileRunning{false};
        std::atomic<bool> bInRun{false};
        Win::CEvent ran{true};
    };

    explicit CTestTask(SRecord& record, std::wstring sName = L"task", int nPriority = 0)
        : m_record(record), m_sName(std::move(sName)), m_nPriority(nPriority)
    {
    }

    std::function<void(CTestTask&)> fnRun;
    std::function<void()> fnRelease;
    std::atomic<IThreadCtrl*> pCtrl{nullptr};

    void Release() override
    {
        if (m_record.bInRun)
            m_record.bReleasedWhileRunning = true;
        ++m_record.nReleased;
        auto fn = fnRelease;
        delete this;
        if (fn)
            fn();
    }
    void Run() override
    {
        m_record.bInRun = true;
        ++m_record.nRuns;
        m_record.ran.Set();
        struct SLeave
        {
            SRecord& r;
            ~SLeave() { r.bInRun = false; }
        } leave{m_record};
        if (fnRun)
            fnRun(*this);
    }
    int GetPriority() override { return m_nPriority; }
    std::wstring GetThreadName() override { return m_sName; }

    // Polls the stop flag as a task between units of work does.
    void RunUntilStopped()
    {
        while (!pCtrl.load()->IsStopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    SRecord& m_record;
    std::wstring m_sName;
    int m_nPriority;
};

bool WaitUntil(const std::function<bool()>& fnDone)
{
    for (unsigned n = 0; n < kLongWaitMs; ++n)
    {
        if (fnDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fnDone();
}

} // namespace

TEST(ThreadManager, TaskRunsOnlyAfterResumeAndLeavesTheListWhenDone)
{
    CThreadManager manager;
    CTestTask::SRecord record;
    auto pCtrl = manager.StartThread(new CTestTask(record), 1);
    ASSERT_TRUE(pCtrl);
    EXPECT_EQ(manager.GetThreadCount(), 1u);

    // Created suspended: nothing runs however long the caller takes to store its control.
    EXPECT_FALSE(record.ran.Wait(100));
    EXPECT_EQ(record.nRuns, 0);

    EXPECT_EQ(pCtrl->Resume(), 1);
    EXPECT_EQ(pCtrl->Resume(), 0);
    ASSERT_TRUE(pCtrl->GetThread()->Join(kLongWaitMs));
    EXPECT_EQ(record.nRuns, 1);
    EXPECT_EQ(manager.GetThreadCount(), 0u);

    // The owned task goes with the last holder of its control, once.
    EXPECT_EQ(record.nReleased, 0);
    pCtrl.reset();
    EXPECT_EQ(record.nReleased, 1);
    EXPECT_FALSE(record.bReleasedWhileRunning);
}

TEST(ThreadManager, PriorityOfTheTaskIsPassedToTheSystemThread)
{
    const struct
    {
        int nScale;
        Win::EThreadPriority ePriority;
    } cases[] = {
        {-15, Win::EThreadPriority::Idle},        {-2, Win::EThreadPriority::Lowest},
        {-1, Win::EThreadPriority::BelowNormal},  {0, Win::EThreadPriority::Normal},
        {1, Win::EThreadPriority::AboveNormal},   {2, Win::EThreadPriority::Highest},
        {15, Win::EThreadPriority::TimeCritical},
    };
    CThreadManager manager;
    for (const auto& c : cases)
    {
        CTestTask::SRecord record;
        auto pCtrl = manager.StartThread(new CTestTask(record, L"prio", c.nScale), 1);
        EXPECT_EQ(pCtrl->GetThread()->GetPriority(), c.ePriority) << "scale " << c.nScale;
        // Lowering a running thread's priority always works, so run the lowered ones.
        if (c.nScale < 0)
        {
            pCtrl->Resume();
            EXPECT_TRUE(pCtrl->GetThread()->Join(kLongWaitMs));
            EXPECT_EQ(record.nRuns, 1);
        }
        manager.StopAll();
        pCtrl.reset();
        EXPECT_EQ(record.nReleased, 1);
    }
}

TEST(ThreadManager, StopIsCooperativeAndVisibleFromAnyThread)
{
    CThreadManager manager;
    CTestTask::SRecord record;
    auto* pTask = new CTestTask(record);
    std::atomic<bool> bSawStop{false};
    pTask->fnRun = [&](CTestTask& task)
    {
        task.RunUntilStopped();
        bSawStop = true;
    };
    auto pCtrl = manager.StartThread(pTask, 1);
    pTask->pCtrl = pCtrl.get();
    EXPECT_EQ(pCtrl->IsStopRequested(), 0);
    pCtrl->Resume();
    ASSERT_TRUE(record.ran.Wait(kLongWaitMs));
    EXPECT_TRUE(pCtrl->GetThread()->IsRunning());

    std::thread([&] { pCtrl->RequestStop(); }).join();
    EXPECT_EQ(pCtrl->IsStopRequested(), 1);
    ASSERT_TRUE(pCtrl->GetThread()->Join(kLongWaitMs));
    EXPECT_TRUE(bSawStop);
    EXPECT_EQ(manager.GetThreadCount(), 0u);
}

TEST(ThreadManager, SuspendIsRefusedAndTerminateOfAnIdleThreadNeverRunsIt)
{
    CThreadManager manager;
    CTestTask::SRecord record;
    auto pCtrl = manager.StartThread(new CTestTask(record), 1);
    EXPECT_EQ(pCtrl->Suspend(), -1);
    EXPECT_EQ(pCtrl->Terminate(), 1);
    EXPECT_EQ(pCtrl->Resume(), 0);
    EXPECT_EQ(pCtrl->IsStopRequested(), 1);
    manager.StopAll();
    pCtrl.reset();
    EXPECT_EQ(record.nRuns, 0);
    EXPECT_EQ(record.nReleased, 1);
}

TEST(ThreadManager, TerminateOfACooperativeTaskWaitsForItsEnd)
{
    CThreadManager manager;
    CTestTask::SRecord record;
    auto* pTask = new CTestTask(record);
    pTask->fnRun = [](CTestTask& task) { task.RunUntilStopped(); };
    auto pCtrl = manager.StartThread(pTask, 0);
    pTask->pCtrl = pCtrl.get();
    pCtrl->Resume();
    ASSERT_TRUE(record.ran.Wait(kLongWaitMs));
    EXPECT_EQ(pCtrl->Terminate(), 1);
    EXPECT_FALSE(pCtrl->GetThread()->IsRunning());
    EXPECT_EQ(manager.GetThreadCount(), 0u);
    // Not owned: the task outlives its control.
    pCtrl.reset();
    EXPECT_EQ(record.nReleased, 0);
    pTask->Release();
    EXPECT_EQ(record.nReleased, 1);
}

TEST(ThreadManager, OwnedTaskIsNotReleasedTwiceNorWhenAlreadyGone)
{
    CThreadManager manager;
    CTestTask::SRecord record;
    auto* pTask = new CTestTask(record);
    auto pCtrl = manager.StartThread(pTask, 1);
    pTask->Release(); // the task dies before its control
    manager.StopAll();
    pCtrl.reset();
    EXPECT_EQ(record.nReleased, 1);
}

TEST(ThreadManager, InvalidManagerOrTaskIsRefusedAndNothingIsListed)
{
    CThreadManager manager;
    EXPECT_THROW(manager.StartThread(nullptr, 1), QM::Base::CAccessViolation);
    CTestTask::SRecord record;
    auto* pTask = new CTestTask(record);
    pTask->Release();
    EXPECT_THROW(manager.StartThread(pTask, 1), QM::Base::CAccessViolation);
    EXPECT_EQ(manager.GetThreadCount(), 0u);

    auto pLink = std::make_shared<SManagerLink>(); // no manager behind it
    CTestTask::SRecord record2;
    auto* pTask2 = new CTestTask(record2);
    EXPECT_THROW(CThread(pLink, pTask2, 1), QM::Base::CAccessViolation);
    EXPECT_EQ(record2.nReleased, 0); // the caller still owns it
    pTask2->Release();
}

TEST(ThreadManager, TaskThatThrowsEndsQuietlyAndLeavesTheList)
{
    CThreadManager manager;
    const std::function<void(CTestTask&)> throwers[] = {
        [](CTestTask&) { throw QM::Base::CWorkError(L"broken task", __LINE__, __FILE__); },
        [](CTestTask&) { throw std::runtime_error("broken task"); },
        [](CTestTask&) { throw 42; },
    };
    for (const auto& fnThrow : throwers)
    {
        CTestTask::SRecord record;
        auto* pTask = new CTestTask(record);
        pTask->fnRun = fnThrow;
        auto pCtrl = manager.StartThread(pTask, 1);
        pCtrl->Resume();
        ASSERT_TRUE(pCtrl->GetThread()->Join(kLongWaitMs));
        EXPECT_EQ(manager.GetThreadCount(), 0u);
        pCtrl.reset();
        EXPECT_EQ(record.nReleased, 1);
    }
}

TEST(ThreadManager, FinishedThreadRemovesItsOwnEntryEvenWhenItsTaskIsShared)
{
    CThreadManager manager;
    CTestTask::SRecord record;
    auto* pTask = new CTestTask(record);
    Win::CEvent firstHeld(true);
    Win::CEvent letFirstGo(true);
    // The body decides by its own count which run it is: the run count is already raised before
    // the body starts, so the second run could raise it before the first one has looked.
    std::atomic<int> nBodies{0};
    pTask->fnRun = [&](CTestTask&)
    {
        if (nBodies.fetch_add(1) == 0)
        {
            firstHeld.Set();
            letFirstGo.Wait(kLongWaitMs);
        }
    };
    auto pFirst = manager.StartThread(pTask, 0);
    auto pSecond = manager.StartThread(pTask, 0);
    pFirst->Resume();
    ASSERT_TRUE(firstHeld.Wait(kLongWaitMs));
    pSecond->Resume();
    ASSERT_TRUE(pSecond->GetThread()->Join(kLongWaitMs));
    // The first one still runs and is still listed: held here, by the list and by its own thread.
    EXPECT_EQ(manager.GetThreadCount(), 1u);
    EXPECT_EQ(pFirst.use_count(), 3);
    EXPECT_EQ(pSecond.use_count(), 1);
    letFirstGo.Set();
    ASSERT_TRUE(pFirst->GetThread()->Join(kLongWaitMs));
    EXPECT_EQ(manager.GetThreadCount(), 0u);
    pTask->Release();
}

TEST(ThreadManager, OnThreadFinishedDropsTheFirstEntryOfThatTask)
{
    CThreadManager manager;
    CTestTask::SRecord recordX, recordY;
    auto* pTaskX = new CTestTask(recordX);
    auto* pTaskY = new CTestTask(recordY);
    auto p1 = manager.StartThread(pTaskX, 0);
    auto p2 = manager.StartThread(pTaskX, 0);
    auto p3 = manager.StartThread(pTaskY, 0);
    manager.OnThreadFinished(pTaskX);
    EXPECT_EQ(manager.GetThreadCount(), 2u);
    EXPECT_EQ(p1.use_count(), 1);
    EXPECT_EQ(p2.use_count(), 2);
    manager.OnThreadFinished(nullptr);
    EXPECT_EQ(manager.GetThreadCount(), 2u);
    manager.StopAll();
    p1.reset();
    p2.reset();
    p3.reset();
    EXPECT_EQ(recordX.nRuns + recordY.nRuns, 0);
    pTaskX->Release();
    pTaskY->Release();
}

TEST(ThreadManager, StopAllLetsGoOfAStubbornThreadAndEndsTheCooperativeOne)
{
    CTestTask::SRecord coop, stubborn, idle;
    std::atomic<bool> bLetGo{false};
    std::shared_ptr<IThreadCtrl> pStubborn;
    {
        CThreadManager manager;
        auto* pCoop = new CTestTask(coop, L"cooperative");
        pCoop->fnRun = [](CTestTask& task) { task.RunUntilStopped(); };
        auto* pStub = new CTestTask(stubborn, L"stubborn");
        pStub->fnRun = [&](CTestTask&)
        {
            while (!bLetGo)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        auto pCoopCtrl = manager.StartThread(pCoop, 1);
        pCoop->pCtrl = pCoopCtrl.get();
        pStubborn = manager.StartThread(pStub, 1);
        manager.StartThread(new CTestTask(idle, L"never resumed"), 1);
        pCoopCtrl->Resume();
        pStubborn->Resume();
        ASSERT_TRUE(coop.ran.Wait(kLongWaitMs));
        ASSERT_TRUE(stubborn.ran.Wait(kLongWaitMs));
        pCoopCtrl.reset();

        const auto vLeft = manager.StopAll(200);
        ASSERT_EQ(vLeft.size(), 1u);
        EXPECT_EQ(vLeft[0], L"stubborn");
        EXPECT_NE(ReadLog().find("Thread \"stubborn\" did not stop"), std::string::npos);
        EXPECT_EQ(manager.GetThreadCount(), 0u);
        // The cooperative one ended and went with the list; the idle one never ran.
        EXPECT_EQ(coop.nReleased, 1);
        EXPECT_FALSE(coop.bReleasedWhileRunning);
        EXPECT_EQ(idle.nRuns, 0);
        EXPECT_EQ(idle.nReleased, 1);
        EXPECT_EQ(pStubborn->IsStopRequested(), 1);
        // The manager goes while the stubborn thread still runs.
    }
    EXPECT_TRUE(pStubborn->GetThread()->IsRunning());
    pStubborn.reset();
    EXPECT_EQ(stubborn.nReleased, 0); // its running thread still holds it
    bLetGo = true;
    ASSERT_TRUE(WaitUntil([&] { return stubborn.nReleased == 1; }));
    EXPECT_FALSE(stubborn.bReleasedWhileRunning);
}

TEST(ThreadManager, ControlIsDestroyedOutsideTheListLock)
{
    // A task released by its control calls back into the manager, on its own thread and
    // from another thread it waits for. Under the list lock either would deadlock.
    CThreadManager manager;
    std::atomic<int> nCallbacks{0};
    std::atomic<bool> bDeadlocked{false};
    const auto fnCallBack = [&]
    {
        manager.GetThreadCount();
        std::promise<void> done;
        auto future = done.get_future();
        std::thread(
            [&manager, &nCallbacks, done = std::move(done)]() mutable
            {
                manager.OnThreadFinished(nullptr);
                manager.GetThreadCount();
                ++nCallbacks;
                done.set_value();
            })
            .detach();
        if (future.wait_for(std::chrono::milliseconds(kLongWaitMs)) != std::future_status::ready)
            bDeadlocked = true;
    };

    CTestTask::SRecord idle, shared, finished;
    // Released when StopAll empties the list.
    auto* pIdle = new CTestTask(idle);
    pIdle->fnRelease = fnCallBack;
    manager.StartThread(pIdle, 1);
    // Released when OnThreadFinished drops the last reference.
    auto* pShared = new CTestTask(shared);
    pShared->fnRelease = fnCallBack;
    manager.StartThread(pShared, 1);
    manager.OnThreadFinished(pShared);
    EXPECT_EQ(shared.nReleased, 1);
    // Released on its own worker thread after it has left the list.
    auto* pFinished = new CTestTask(finished);
    pFinished->fnRelease = fnCallBack;
    manager.StartThread(pFinished, 1)->Resume();
    ASSERT_TRUE(WaitUntil([&] { return finished.nReleased == 1; }));

    manager.StopAll();
    EXPECT_EQ(idle.nReleased, 1);
    ASSERT_TRUE(WaitUntil([&] { return nCallbacks == 3; }));
    EXPECT_FALSE(bDeadlocked);
}
