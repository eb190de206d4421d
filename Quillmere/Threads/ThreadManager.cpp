#include "Quillmere/Threads/ThreadManager.h"

#include "Interface/Base/Check.h"
#include "Interface/Base/Exception.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Thread.h"

#include <algorithm>
#include <chrono>

namespace QM::SDK
{

namespace
{

// Tasks give their priority on the Windows scale.
Win::EThreadPriority PriorityFromScale(int nPriority)
{
    if (nPriority <= -15)
        return Win::EThreadPriority::Idle;
    if (nPriority <= -2)
        return Win::EThreadPriority::Lowest;
    if (nPriority == -1)
        return Win::EThreadPriority::BelowNormal;
    if (nPriority == 0)
        return Win::EThreadPriority::Normal;
    if (nPriority == 1)
        return Win::EThreadPriority::AboveNormal;
    if (nPriority < 15)
        return Win::EThreadPriority::Highest;
    return Win::EThreadPriority::TimeCritical;
}

void LogNotStopped(const std::wstring& sName, unsigned nWaitedMs)
{
    QM::Log::CMessageWriter(__FILE__, __LINE__,
                            L"Thread \"" + sName + L"\" did not stop within " + std::to_wstring(nWaitedMs) +
                                L" ms; it is left running detached");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CThread

CThread::CThread(std::shared_ptr<SManagerLink> pLink, IThread* pTask, int bOwnsTask)
    : m_pLink(std::move(pLink)), m_pTask(pTask), m_bOwnsTask(bOwnsTask ? 1 : 0)
{
    QM_CHECK_ALIVE(m_pLink ? m_pLink->pManager : nullptr);
    QM_CHECK_ALIVE(m_pTask);
    m_sName = m_pTask->GetThreadName();
}

CThread::~CThread()
{
    // The system thread goes first: one still at its gate leaves without running the task.
    // A running thread holds its own control, so this is either its own thread (the platform
    // object then lets it finish by itself) or a thread that has ended.
    m_pThread.reset();
    if (m_bOwnsTask && QM::Base::IsAlive(m_pTask))
    {
        try
        {
            m_pTask->Release();
        }
        catch (...)
        {
            // A destructor cannot report it, and the task is gone either way.
        }
    }
}

void CThread::Start()
{
    std::weak_ptr<CThread> wSelf = weak_from_this();
    try
    {
        m_pThread =
            std::make_unique<Win::CThread>([wSelf](const Win::CStopFlag&) { return ThreadProc(wSelf); },
                                           PriorityFromScale(m_pTask->GetPriority()), Win::ToUtf8(m_sName));
    }
    catch (...)
    {
        // The caller learns of the failure and still owns its task.
        m_bOwnsTask = 0;
        throw;
    }
}

unsigned CThread::ThreadProc(const std::weak_ptr<CThread>& wSelf)
{
    // Held for the whole body: nobody can release the task under a running thread.
    std::shared_ptr<CThread> pSelf = wSelf.lock();
    if (!pSelf)
        return 0;
    try
    {
        QM_CHECK_ALIVE(pSelf.get());
        {
            std::lock_guard lock(pSelf->m_cs);
            pSelf->m_workerId = std::this_thread::get_id();
        }
        try
        {
            QM_CHECK_ALIVE(pSelf->m_pTask);
            pSelf->m_pTask->Run();
        }
        catch (const QM::Base::CException& e)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    L"Thread \"" + pSelf->m_sName + L"\" ended by an exception: " +
                                        e.GetMessage());
        }
        catch (const std::exception& e)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    "Thread \"" + Win::ToUtf8(pSelf->m_sName) +
                                        "\" ended by an exception: " + e.what());
        }
        catch (...)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    L"Thread \"" + pSelf->m_sName + L"\" ended by an unknown exception");
        }
        // A task that threw has ended all the same: it leaves the list like any other.
        pSelf->NotifyFinished();
    }
    catch (...)
    {
        // Nothing may escape a worker thread.
    }
    // The last reference may go here, destroying the control on its own thread.
    pSelf.reset();
    return 0;
}

void CThread::NotifyFinished()
{
    std::lock_guard lock(m_pLink->mutex);
    if (QM::Base::IsAlive(m_pLink->pManager))
        m_pLink->pManager->OnControlFinished(this);
}

int CThread::Resume()
{
    {
        std::lock_guard lock(m_cs);
        if (m_bResumed || m_bGateClosed || !m_pThread)
            return 0;
        m_bResumed = true;
    }
    return m_pThread->Resume() ? 1 : 0;
}

bool CThread::CloseGate()
{
    std::lock_guard lock(m_cs);
    if (!m_bResumed)
        m_bGateClosed = true;
    return m_bResumed;
}

bool CThread::IsOwnThread()
{
    std::lock_guard lock(m_cs);
    return m_workerId == std::this_thread::get_id();
}

int CThread::Terminate()
{
    RequestStop();
    if (!CloseGate() || !m_pThread)
        return 1; // never ran and never will
    if (IsOwnThread())
        return 0; // a thread cannot wait for itself; it stops when its task sees the request
    if (m_pThread->Join(kTerminateWaitMs))
        return 1;
    m_pThread->Detach();
    LogNotStopped(m_sName, kTerminateWaitMs);
    return 0;
}

int CThread::Suspend()
{
    std::string sWhy;
    if (m_pThread && m_pThread->Suspend(&sWhy))
        return 0;
    QM::Log::CMessageWriter(__FILE__, __LINE__,
                            "Cannot suspend thread \"" + Win::ToUtf8(m_sName) + "\": " + sWhy);
    return -1;
}

void CThread::RequestStop()
{
    {
        std::lock_guard lock(m_cs);
        m_bStopRequested = 1;
    }
    // Outside the control's lock: it is never held while another lock is taken.
    if (m_pThread)
        m_pThread->RequestStop();
}

int CThread::IsStopRequested()
{
    std::lock_guard lock(m_cs);
    return m_bStopRequested;
}

// ---------------------------------------------------------------------------------------------
// CThreadManager

CThreadManager::CThreadManager() : m_pLink(std::make_shared<SManagerLink>())
{
    m_pLink->pManager = this;
}

CThreadManager::~CThreadManager()
{
    {
        // Waits for a finishing thread that is inside OnControlFinished.
        std::lock_guard lock(m_pLink->mutex);
        m_pLink->pManager = nullptr;
    }
    std::vector<std::shared_ptr<CThread>> vThreads;
    {
        std::lock_guard lock(m_listMutex);
        vThreads.swap(m_vThreads);
    }
    for (auto& pThread : vThreads)
        pThread->CloseGate();
    // Destroyed here, outside the list lock.
}

std::shared_ptr<IThreadCtrl> CThreadManager::StartThread(IThread* pTask, int bOwnsTask)
{
    QM_CHECK_ALIVE(this);
    auto pThread = std::make_shared<CThread>(m_pLink, pTask, bOwnsTask);
    pThread->Start();
    {
        std::lock_guard lock(m_listMutex);
        m_vThreads.push_back(pThread);
    }
    return pThread;
}

void CThreadManager::OnThreadFinished(IThread* pTask)
{
    std::shared_ptr<CThread> pRemoved; // destroyed after the lock is let go
    std::lock_guard lock(m_listMutex);
    auto it = std::find_if(m_vThreads.begin(), m_vThreads.end(),
                           [pTask](const std::shared_ptr<CThread>& p) { return p->GetTask() == pTask; });
    if (it == m_vThreads.end())
        return;
    pRemoved = std::move(*it);
    m_vThreads.erase(it);
}

void CThreadManager::OnControlFinished(const CThread* pControl)
{
    std::shared_ptr<CThread> pRemoved; // destroyed after the lock is let go
    std::lock_guard lock(m_listMutex);
    auto it = std::find_if(m_vThreads.begin(), m_vThreads.end(),
                           [pControl](const std::shared_ptr<CThread>& p) { return p.get() == pControl; });
    if (it == m_vThreads.end())
        return;
    pRemoved = std::move(*it);
    m_vThreads.erase(it);
}

std::vector<std::wstring> CThreadManager::StopAll(unsigned nBudgetMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(nBudgetMs);

    std::vector<std::shared_ptr<CThread>> vThreads;
    {
        std::lock_guard lock(m_listMutex);
        vThreads = m_vThreads;
    }
    std::vector<CThread*> vRunning;
    for (auto& pThread : vThreads)
    {
        pThread->RequestStop();
        if (pThread->CloseGate() && pThread->GetThread())
            vRunning.push_back(pThread.get());
    }

    std::vector<std::wstring> vLeft;
    for (CThread* pThread : vRunning)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const unsigned nWait = left > 0 ? unsigned(left) : 0u;
        // A thread that calls this from its own task cannot wait for itself.
        if (!pThread->IsOwnThread() && pThread->GetThread()->Join(nWait))
            continue;
        pThread->GetThread()->Detach();
        LogNotStopped(pThread->GetName(), nBudgetMs);
        vLeft.push_back(pThread->GetName());
    }

    std::vector<std::shared_ptr<CThread>> vListed;
    {
        std::lock_guard lock(m_listMutex);
        vListed.swap(m_vThreads);
    }
    return vLeft; // the controls nobody else holds are destroyed here, outside the list lock
}

std::size_t CThreadManager::GetThreadCount() const
{
    std::lock_guard lock(m_listMutex);
    return m_vThreads.size();
}

} // namespace QM::SDK
