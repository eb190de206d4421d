#include "Win/Reaper.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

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
            m_wake.wait(lock, [&] { return !m_queue.empty() || m_bEnded; });
            if (m_queue.empty())
                return;
            std::unique_ptr<CReaped> pNext = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            pNext.reset();
            lock.lock();
            ++m_nDestroyed;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::unique_ptr<CReaped>> m_queue;
    unsigned long long m_nHanded = 0;
    unsigned long long m_nDestroyed = 0;
    bool m_bEnded = false;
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
