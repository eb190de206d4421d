#include "Win/Thread.h"

#include "Win/Error.h"
#include "Win/Sync.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace Win
{

CStopFlag::CStopFlag() : m_pState(std::make_shared<SStopState>()) {}

// Shared by the object and its system thread, so a detached thread never
// touches a destroyed CThread.
struct CThread::SState
{
    std::mutex mutex;
    std::condition_variable cond;
    bool bGateOpen = false;
    bool bCancelled = false; // destroyed before Resume: leave without running the body
    bool bFinished = false;
    unsigned nExitCode = 0;
    std::mutex joinMutex; // std::thread::join must not run twice at once
    std::thread thread;

    void JoinOnce()
    {
        std::lock_guard lock(joinMutex);
        if (!thread.joinable())
            return;
        // A thread that ends its own object cannot wait for itself.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
};

namespace
{

int NiceOf(EThreadPriority e)
{
    switch (e)
    {
    case EThreadPriority::Idle:
        return 19;
    case EThreadPriority::Lowest:
        return 10;
    case EThreadPriority::BelowNormal:
        return 5;
    case EThreadPriority::Normal:
        return 0;
    case EThreadPriority::AboveNormal:
        return -5;
    case EThreadPriority::Highest:
        return -10;
    case EThreadPriority::TimeCritical:
        return -15;
    }
    return 0;
}

void ApplyPriority(EThreadPriority e)
{
    const int nNice = NiceOf(e);
    if (nNice == 0)
        return;
    // On Linux the nice value belongs to the thread named by its id. Raising it
    // fails without privileges; the priority is only a hint, so that is fine.
    const auto tid = pid_t(syscall(SYS_gettid));
    (void)setpriority(PRIO_PROCESS, id_t(tid), nNice);
}

} // namespace

CThread::CThread(Body body, EThreadPriority ePriority, std::string sName)
    : m_pState(std::make_shared<SState>()), m_ePriority(ePriority)
{
    auto pState = m_pState;
    auto stop = m_stop;
    try
    {
        m_pState->thread = std::thread(
            [pState, stop, ePriority, sName = std::move(sName), body = std::move(body)]() mutable
            {
                if (!sName.empty())
                    pthread_setname_np(pthread_self(), sName.substr(0, 15).c_str());
                {
                    std::unique_lock lock(pState->mutex);
                    pState->cond.wait(lock, [&] { return pState->bGateOpen || pState->bCancelled; });
                    if (pState->bCancelled && !pState->bGateOpen)
                    {
                        pState->bFinished = true;
                        pState->cond.notify_all();
                        return;
                    }
                }
                ApplyPriority(ePriority);
                unsigned nCode = 0xFFFFFFFFu;
                try
                {
                    nCode = body(stop);
                }
                catch (...)
                {
                    // An escaping exception must not end the process; the exit code tells.
                }
                std::lock_guard lock(pState->mutex);
                pState->nExitCode = nCode;
                pState->bFinished = true;
                pState->cond.notify_all();
            });
    }
    catch (const std::system_error& e)
    {
        throw CSystemError("Cannot create a thread", e.code().value());
    }
}

CThread::~CThread()
{
    {
        // A thread still at its gate leaves without running its body, detached or not.
        std::lock_guard lock(m_pState->mutex);
        if (!m_pState->bGateOpen)
            m_pState->bCancelled = true;
        m_pState->cond.notify_all();
    }
    if (m_bDetached)
        return;
    m_stop.Set();
    m_pState->JoinOnce();
}

bool CThread::Resume()
{
    std::lock_guard lock(m_pState->mutex);
    if (m_pState->bGateOpen || m_pState->bCancelled)
        return false;
    m_pState->bGateOpen = true;
    m_pState->cond.notify_all();
    return true;
}

std::unique_ptr<CThread> TryStartThread(CThread::Body body, EThreadPriority ePriority, std::string sName)
{
    try
    {
        auto pThread = std::make_unique<CThread>(std::move(body), ePriority, std::move(sName));
        pThread->Resume();
        return pThread;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

bool CThread::Suspend(std::string* pError)
{
    if (pError)
        *pError = "Suspending a running thread is not supported on this system";
    return false;
}

bool CThread::IsRunning() const
{
    std::lock_guard lock(m_pState->mutex);
    return !m_pState->bFinished;
}

bool CThread::Join(unsigned nTimeoutMs)
{
    {
        std::unique_lock lock(m_pState->mutex);
        const auto finished = [this] { return m_pState->bFinished; };
        if (nTimeoutMs == INFINITE)
            m_pState->cond.wait(lock, finished);
        else if (!m_pState->cond.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), finished))
            return false;
    }
    if (!m_bDetached)
        m_pState->JoinOnce();
    return true;
}

unsigned CThread::GetExitCode() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->nExitCode;
}

void CThread::Detach()
{
    if (m_bDetached)
        return;
    m_bDetached = true;
    std::lock_guard lock(m_pState->joinMutex);
    if (m_pState->thread.joinable())
        m_pState->thread.detach();
}

long GetCurrentThreadId() noexcept
{
    return long(::gettid());
}

static_assert(sizeof(pthread_key_t) == sizeof(unsigned));

CThreadExitSlot::CThreadExitSlot(void (*pfnAtExit)(void*)) noexcept
{
    pthread_key_t key{};
    m_bValid = pthread_key_create(&key, pfnAtExit) == 0;
    m_nKey = unsigned(key);
}

CThreadExitSlot::~CThreadExitSlot()
{
    if (m_bValid)
        pthread_key_delete(pthread_key_t(m_nKey));
}

void CThreadExitSlot::Set(void* p) noexcept
{
    if (m_bValid)
        pthread_setspecific(pthread_key_t(m_nKey), p);
}

} // namespace Win
