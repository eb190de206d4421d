#pragma once
// Locks, events and time. A Windows critical section may be entered again by
// the thread that holds it, and code relies on that, so ours is recursive.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Win
{

constexpr unsigned INFINITE = 0xFFFFFFFFu;

class CCriticalSection
{
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

    // Lets std::lock_guard and std::unique_lock hold it too.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a critical section for a scope; can be released early and taken again.
class CSingleLock
{
public:
    explicit CSingleLock(CCriticalSection& cs, bool bLockNow = true);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    void Lock();
    void Unlock();
    bool IsLocked() const { return m_bLocked; }

private:
    CCriticalSection& m_cs;
    bool m_bLocked = false;
};

// A manual-reset event stays set until Reset(); an auto-reset event lets one
// waiter through and clears itself.
class CEvent
{
public:
    explicit CEvent(bool bManualReset = false, bool bInitiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // True when the event was set within the time; INFINITE waits for ever.
    bool Wait(unsigned nTimeoutMs = INFINITE);
    bool IsSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    const bool m_bManualReset;
    bool m_bSet;
};

// Milliseconds of a monotonic clock (never goes back, unaffected by clock changes).
std::uint64_t GetTickCount64();
std::uint32_t GetTickCount();

void Sleep(unsigned nMs);

} // namespace Win
