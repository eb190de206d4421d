#include "Win/Sync.h"

#include <chrono>
#include <thread>

namespace Win
{

CSingleLock::CSingleLock(CCriticalSection& cs, bool bLockNow) : m_cs(cs)
{
    if (bLockNow)
        Lock();
}

CSingleLock::~CSingleLock()
{
    if (m_bLocked)
        m_cs.Unlock();
}

void CSingleLock::Lock()
{
    if (!m_bLocked)
    {
        m_cs.Lock();
        m_bLocked = true;
    }
}

void CSingleLock::Unlock()
{
    if (m_bLocked)
    {
        m_bLocked = false;
        m_cs.Unlock();
    }
}

CEvent::CEvent(bool bManualReset, bool bInitiallySet) : m_bManualReset(bManualReset), m_bSet(bInitiallySet) {}

void CEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_bSet = true;
    }
    if (m_bManualReset)
        m_cond.notify_all();
    else
        m_cond.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_bSet = false;
}

bool CEvent::Wait(unsigned nTimeoutMs)
{
    std::unique_lock lock(m_mutex);
    const auto ready = [this] { return m_bSet; };
    if (nTimeoutMs == INFINITE)
        m_cond.wait(lock, ready);
    else if (!m_cond.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), ready))
        return false;
    if (!m_bManualReset)
        m_bSet = false;
    return true;
}

bool CEvent::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_bSet;
}

std::uint64_t GetTickCount64()
{
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t GetTickCount()
{
    return std::uint32_t(GetTickCount64());
}

void Sleep(unsigned nMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
}

} // namespace Win
