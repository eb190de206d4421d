#include "Win/Reaper.h"

#include <algorithm>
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
        // A thread at work, or about to look again, takes it without being woken: waking it for
        // each of the values that thousands of documents closing at exit hand over cost the
        // window's thread a system call each, and the thread woken took the lock from it.
        if (m_bAsleep)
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
        std::deque<std::unique_ptr<CReaped>> batch;
        int nLooks = 0;
        for (;;)
        {
            if (m_queue.empty() && !m_bEnded && nLooks < kLooks)
            {
                // Right after work more tends to come (the next of many documents closing): the
                // thread looks again shortly instead of sleeping until it is woken.
                ++nLooks;
                m_wake.wait_for(lock, kLookAgain);
                continue;
            }
            m_bAsleep = true;
            m_wake.wait(lock, [&] { return !m_queue.empty() || m_bEnded || m_bTrimDue; });
            if (m_queue.empty() && m_bEnded)
            {
                m_bAsleep = false;
                return;
            }
            if (m_queue.empty())
            {
                // A closed document's trees are handed on by the threads that parsed it, some
                // time after its lines: the trim waits until nothing came for a while, so that
                // one trim serves them all.
                // Trims also come at most every kTrimSpacing: a pass over a large file asks for one
                // each time it ends, which while the user types is every few keys.
                const auto untilSpaced = m_lastTrim + kTrimSpacing - std::chrono::steady_clock::now();
                const auto quiet = std::max<std::chrono::steady_clock::duration>(kTrimQuiet, untilSpaced);
                const bool bCame = m_wake.wait_for(lock, quiet, [&] { return !m_queue.empty() || m_bEnded; });
                m_bAsleep = false;
                if (bCame)
                    continue;
                m_bTrimDue = false;
                lock.unlock();
                TrimHeap();
                lock.lock();
                m_lastTrim = std::chrono::steady_clock::now();
                continue;
            }
            m_bAsleep = false;
            // All that waits, in the order it came, with the lock taken once for the lot.
            nLooks = 0;
            batch.swap(m_queue);
            lock.unlock();
            const std::size_t nCount = batch.size();
            for (std::unique_ptr<CReaped>& pNext : batch)
                pNext.reset();
            batch.clear();
            lock.lock();
            m_nDestroyed += nCount;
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
    static constexpr std::chrono::milliseconds kTrimSpacing{2000};
    static constexpr std::chrono::milliseconds kLookAgain{1};
    static constexpr int kLooks = 50;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::unique_ptr<CReaped>> m_queue;
    unsigned long long m_nHanded = 0;
    unsigned long long m_nDestroyed = 0;
    bool m_bEnded = false;
    bool m_bTrimDue = false;
    std::chrono::steady_clock::time_point m_lastTrim{};
    bool m_bAsleep = false; // waiting to be woken (an Add must wake it)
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
