#include "Win/Reaper.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Win
{

namespace
{

class CReaper
{
public:
    static CReaper& Get()
    {
        // Never destroyed: documents may close during static destruction; the thread is ended
        // at exit (below), after what it still holds is destroyed.
        static auto* pReaper = new CReaper;
        return *pReaper;
    }

    void Add(std::unique_ptr<CReaped> pWhat)
    {
        std::unique_lock lock(m_mutex);
        if (m_bEnded || !Start(lock))
        {
            lock.unlock();
            pWhat.reset();
            return;
        }
        m_queue.push_back(std::move(pWhat));
        ++m_nHanded;
        m_wake.notify_one();
    }

    // Once the queue has stood empty for a moment after what is handed now, the heap's free pages
    // go back to the system.
    void AddTrim()
    {
        std::unique_lock lock(m_mutex);
        if (m_bEnded || !Start(lock))
            return;
        m_bTrimDue = true;
        m_wake.notify_one();
    }

    void Wait()
    {
        std::unique_lock lock(m_mutex);
        const unsigned long long nTarget = m_nHanded;
        m_done.wait(lock, [&] { return m_nDestroyed >= nTarget || !m_thread.joinable(); });
    }

    // At exit: what is still queued is destroyed, and the thread ends before the statics go.
    void End()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bEnded = true;
            m_wake.notify_one();
        }
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }

private:
    bool Start(std::unique_lock<std::mutex>&)
    {
        if (m_thread.joinable())
            return true;
        try
        {
            m_thread = std::thread([this] { Run(); });
        }
        catch (...)
        {
            return false;
        }
        std::atexit([] { Get().End(); });
        return true;
    }

    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_wake.wait(lock, [&] { return !m_queue.empty() || m_bEnded || m_bTrimDue; });
            if (m_queue.empty() && m_bEnded)
                return;
            if (m_queue.empty())
            {
                // A closed document's trees are handed on by the threads that parsed it, some
                // time after its lines: the trim waits until nothing came for a while, so that
                // one trim serves them all.
                if (m_wake.wait_for(lock, kTrimQuiet, [&] { return !m_queue.empty() || m_bEnded; }))
                    continue;
                m_bTrimDue = false;
                lock.unlock();
                TrimHeap();
                lock.lock();
                continue;
            }
            std::unique_ptr<CReaped> pNext = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            pNext.reset();
            lock.lock();
            ++m_nDestroyed;
            m_done.notify_all();
        }
    }

    // Hands the free pages of every heap of the process back to the system: freed blocks stay
    // with the allocator, which keeps a closed large file's hundreds of megabytes resident
    // otherwise (they lie between blocks still in use, where the heap's own trim at its top
    // never reaches).
    static void TrimHeap()
    {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }

    static constexpr std::chrono::milliseconds kTrimQuiet{300};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::unique_ptr<CReaped>> m_queue;
    unsigned long long m_nHanded = 0;
    unsigned long long m_nDestroyed = 0;
    bool m_bEnded = false;
    bool m_bTrimDue = false;
    std::thread m_thread;
};

thread_local int t_nReapHere = 0;

} // namespace

CReapHere::CReapHere() noexcept
{
    ++t_nReapHere;
}

CReapHere::~CReapHere()
{
    --t_nReapHere;
}

bool ReapsHere() noexcept
{
    return t_nReapHere > 0;
}

void TrimAfterReaped() noexcept
{
    try
    {
        CReaper::Get().AddTrim();
    }
    catch (...)
    {
        // No thread and no lock: the memory stays with the allocator, as it did.
    }
}

void Reap(std::unique_ptr<CReaped> pWhat) noexcept
{
    if (!pWhat)
        return;
    if (ReapsHere())
    {
        pWhat.reset();
        return;
    }
    try
    {
        CReaper::Get().Add(std::move(pWhat));
    }
    catch (...)
    {
        // The lock failed: pWhat went with the frame that held it.
    }
}

void WaitForReaped() noexcept
{
    try
    {
        CReaper::Get().Wait();
    }
    catch (...)
    {
    }
}

} // namespace Win
