// The function stack and the special stack, kept per thread.
//
// Each thread owns one record holding both of its lists. Records form a
// singly linked list that only ever grows at its tail and is never freed: a
// thread hands its record back when it ends (its names are freed then) and the
// next new thread reuses it, so the list stays as long as the largest number of
// threads that used the stacks at one time. Because no record is ever freed,
// the crash dump can walk the list without the lock and never touch freed
// memory, even when another thread is in the middle of a push.
//
// Every push, pop and dump takes the stack lock; a thread's end takes it too,
// so a dump that holds it reads the names of a thread that is just ending
// before they go.

#include "FuncStack.h"

#include "LogFile.h"
#include "Logger/LoggerTesting.h"

#include "Win/Append.h"
#include "Win/Thread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace QM::Log::Detail
{

namespace
{

struct SThreadStacks
{
    std::vector<std::string>& List(EStack eStack) { return eStack == EStack::Special ? m_aSpecial : m_aFunc; }

    // Atomic only for the lock-free walk of the crash dump; changed under the stack lock.
    std::atomic<SThreadStacks*> m_pNext{nullptr};
    std::atomic<bool> m_bInUse{false};
    std::atomic<long> m_nThreadId{0};
    std::vector<std::string> m_aFunc;
    std::vector<std::string> m_aSpecial;
};

void ReleaseThreadStacks(void* pRecord);

struct SRegistry
{
    SRegistry() : m_exitSlot(ReleaseThreadStacks) {}

    // Recursive like the critical section it stands for: a crash inside a push
    // can still dump from the same thread.
    std::recursive_mutex m_lock;
    std::atomic<SThreadStacks*> m_pHead{nullptr};
    SThreadStacks* m_pTail = nullptr;
    // Its clean-up hands a thread's record back when the thread ends.
    Win::CThreadExitSlot m_exitSlot;
};

// The registry once made, for the crash dump: a fault can come before any thread
// pushed a name, and inside the allocator, so the dump must never be the one to make it.
std::atomic<SRegistry*> g_pMadeRegistry{nullptr};

SRegistry* MakeRegistry()
{
    SRegistry* const pRegistry = new SRegistry;
    g_pMadeRegistry.store(pRegistry, std::memory_order_release);
    return pRegistry;
}

// Never destroyed: threads that outlive main and static destructors of other
// libraries may still push and pop while the process ends.
SRegistry& Registry()
{
    static SRegistry* const pRegistry = MakeRegistry();
    return *pRegistry;
}

// The calling thread's record; null until its first push and again after it ended.
thread_local SThreadStacks* t_pStacks = nullptr;

// Needs the stack lock.
SThreadStacks& ThisThreadStacks(SRegistry& reg)
{
    if (t_pStacks)
        return *t_pStacks;
    SThreadStacks* pRecord = nullptr;
    for (SThreadStacks* p = reg.m_pHead.load(std::memory_order_acquire); p;
         p = p->m_pNext.load(std::memory_order_acquire))
    {
        if (!p->m_bInUse.load(std::memory_order_relaxed))
        {
            pRecord = p;
            break;
        }
    }
    if (!pRecord)
    {
        pRecord = new SThreadStacks;
        if (reg.m_pTail)
            reg.m_pTail->m_pNext.store(pRecord, std::memory_order_release);
        else
            reg.m_pHead.store(pRecord, std::memory_order_release);
        reg.m_pTail = pRecord;
    }
    pRecord->m_nThreadId.store(Win::GetCurrentThreadId(), std::memory_order_relaxed);
    pRecord->m_bInUse.store(true, std::memory_order_release);
    // Without a key (the process ran out of them) the record simply stays with
    // its thread; logging still works.
    reg.m_exitSlot.Set(pRecord);
    t_pStacks = pRecord;
    return *pRecord;
}

// Runs as the thread ends. A push made later in the thread's end (by another
// thread-exit destructor) takes a record again and sets the key again, and the
// system then calls this once more.
void ReleaseThreadStacks(void* pRecord)
{
    auto* p = static_cast<SThreadStacks*>(pRecord);
    try
    {
        std::lock_guard guard(Registry().m_lock);
        std::vector<std::string>().swap(p->m_aFunc);
        std::vector<std::string>().swap(p->m_aSpecial);
        p->m_nThreadId.store(0, std::memory_order_relaxed);
        p->m_bInUse.store(false, std::memory_order_release);
    }
    catch (...)
    {
    }
    t_pStacks = nullptr;
}

const char* BeginMarker(EStack eStack)
{
    return eStack == EStack::Special ? "SPECIAL Last functions\n" : "Last functions\n";
}

const char* EndMarker(EStack eStack)
{
    return eStack == EStack::Special ? "SPECIAL End Last functions\n" : "End Last functions\n";
}

// "Thread <id>\n" into buf without the C library's formatting (the crash path
// may run in a signal handler). Returns the length.
std::size_t FormatThreadLine(long nId, char (&buf)[32])
{
    char digits[24];
    std::size_t nDigits = 0;
    unsigned long nValue = nId < 0 ? 0UL - (unsigned long)nId : (unsigned long)nId;
    do
    {
        digits[nDigits++] = char('0' + nValue % 10);
        nValue /= 10;
    } while (nValue != 0);
    std::size_t n = 0;
    for (const char c : {'T', 'h', 'r', 'e', 'a', 'd', ' '})
        buf[n++] = c;
    if (nId < 0)
        buf[n++] = '-';
    while (nDigits > 0)
        buf[n++] = digits[--nDigits];
    buf[n++] = '\n';
    return n;
}

constexpr int kCrashLockAttempts = 1000;

} // namespace

void PushName(EStack eStack, const std::string& sName) noexcept
{
    try
    {
        std::string sCopy(sName); // outside the lock
        SRegistry& reg = Registry();
        std::lock_guard guard(reg.m_lock);
        ThisThreadStacks(reg).List(eStack).push_back(std::move(sCopy));
    }
    catch (...)
    {
    }
}

void PopName(EStack eStack) noexcept
{
    SThreadStacks* p = t_pStacks;
    if (!p)
        return; // this thread never pushed: its lists are empty
    try
    {
        std::lock_guard guard(Registry().m_lock);
        std::vector<std::string>& list = p->List(eStack);
        if (!list.empty())
            list.pop_back();
    }
    catch (...)
    {
    }
}

void DumpStacks(EStack eStack) noexcept
{
    try
    {
        std::string text = BeginMarker(eStack);
        {
            SRegistry& reg = Registry();
            std::lock_guard guard(reg.m_lock);
            for (SThreadStacks* p = reg.m_pHead.load(std::memory_order_acquire); p;
                 p = p->m_pNext.load(std::memory_order_acquire))
            {
                const std::vector<std::string>& list = p->List(eStack);
                if (!p->m_bInUse.load(std::memory_order_relaxed) || list.empty())
                    continue;
                text += "Thread " + std::to_string(p->m_nThreadId.load(std::memory_order_relaxed)) + "\n";
                for (const std::string& sName : list)
                {
                    text += sName;
                    text += '\n';
                }
            }
        }
        text += EndMarker(eStack);
        // The file is written after the lock is let go: pushes of other
        // threads never wait for the disk.
        AppendToLog(ELogFile::Main, text);
    }
    catch (...)
    {
    }
}

void DumpStacksForCrash(EStack eStack, int nFd) noexcept
{
    if (nFd < 0)
        return;
    const char* pszBegin = BeginMarker(eStack);
    const char* pszEnd = EndMarker(eStack);
    SRegistry* const pReg = g_pMadeRegistry.load(std::memory_order_acquire);
    if (!pReg)
    {
        // No thread ever pushed a name: the dump is empty.
        Win::WriteAllTo(nFd, pszBegin, std::char_traits<char>::length(pszBegin));
        Win::WriteAllTo(nFd, pszEnd, std::char_traits<char>::length(pszEnd));
        return;
    }
    SRegistry& reg = *pReg;
    // A dying thread may hold the lock for ever: try it for a while, then read without it.
    bool bLocked = false;
    for (int i = 0; i < kCrashLockAttempts && !bLocked; ++i)
    {
        bLocked = reg.m_lock.try_lock();
        if (!bLocked)
            std::this_thread::yield();
    }
    Win::WriteAllTo(nFd, pszBegin, std::char_traits<char>::length(pszBegin));
    for (SThreadStacks* p = reg.m_pHead.load(std::memory_order_acquire); p;
         p = p->m_pNext.load(std::memory_order_acquire))
    {
        if (!p->m_bInUse.load(std::memory_order_acquire))
            continue;
        std::vector<std::string>& list = p->List(eStack);
        const std::size_t nNames = list.size();
        if (nNames == 0)
            continue;
        char buf[32];
        Win::WriteAllTo(nFd, buf, FormatThreadLine(p->m_nThreadId.load(std::memory_order_relaxed), buf));
        for (std::size_t i = 0; i < nNames && i < list.size(); ++i)
            Win::WriteLineTo(nFd, list[i]);
    }
    Win::WriteAllTo(nFd, pszEnd, std::char_traits<char>::length(pszEnd));
    if (bLocked)
        reg.m_lock.unlock();
}

} // namespace QM::Log::Detail

namespace QM::Log::Testing
{

void LockStacks()
{
    Detail::Registry().m_lock.lock();
}

void UnlockStacks()
{
    Detail::Registry().m_lock.unlock();
}

std::size_t CountThreadRecords(bool bInUseOnly)
{
    Detail::SRegistry& reg = Detail::Registry();
    std::lock_guard guard(reg.m_lock);
    std::size_t n = 0;
    for (Detail::SThreadStacks* p = reg.m_pHead.load(std::memory_order_acquire); p;
         p = p->m_pNext.load(std::memory_order_acquire))
    {
        if (!bInUseOnly || p->m_bInUse.load(std::memory_order_relaxed))
            ++n;
    }
    return n;
}

} // namespace QM::Log::Testing
