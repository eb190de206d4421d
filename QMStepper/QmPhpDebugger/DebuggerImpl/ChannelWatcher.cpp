#include "QMStepper/QmPhpDebugger/DebuggerImpl/ChannelWatcher.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace QM::Stepper::Engine
{

CChannelWatcher::~CChannelWatcher()
{
    Stop();
}

bool CChannelWatcher::Start(int fd, std::function<void()> wake, std::chrono::milliseconds tick)
{
    if (m_bRunning && m_bPaused.load() && fd == m_fd && tick == m_tick && int(::getpid()) == m_nOwner)
    {
        m_nPending.store(0);
        m_bPaused.store(false);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
        return true;
    }
    Stop();
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        return false;
    m_fd = fd;
    m_wake = std::move(wake);
    m_tick = tick;
    m_bStop.store(false);
    m_bPaused.store(false);
    m_nPending.store(0);
    // Every signal stays with the script's thread: PHP's time limit (SIGPROF), pcntl's handlers
    // and the SAPI's expect them there.
    sigset_t all, old;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    m_nOwner = int(::getpid());
    m_bRunning = ::pthread_create(&m_thread, nullptr, &CChannelWatcher::Run, this) == 0;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!m_bRunning)
    {
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
    return m_bRunning;
}

void CChannelWatcher::Pause()
{
    if (!m_bRunning || int(::getpid()) != m_nOwner)
        return;
    m_bPaused.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    m_nPending.store(0);
}

void CChannelWatcher::Stop()
{
    // A forked child has no such thread to join.
    if (m_bRunning && int(::getpid()) != m_nOwner)
    {
        Abandon();
        return;
    }
    if (m_bRunning)
    {
        m_bStop.store(true);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
        ::pthread_join(m_thread, nullptr);
        m_bRunning = false;
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
    m_fd = -1;
    m_nPending.store(0);
}

void CChannelWatcher::Abandon()
{
    // The thread does not exist in this process; its descriptors are copies of the parent's.
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
    m_fd = -1;
    m_bRunning = false;
    m_nPending.store(0);
}

unsigned CChannelWatcher::Take()
{
    const unsigned n = m_nPending.exchange(0);
    if ((n & kData) && m_bRunning)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t nWritten = ::write(m_wakeFd, &one, sizeof one);
    }
    return n;
}

void* CChannelWatcher::Run(void* pSelf)
{
    static_cast<CChannelWatcher*>(pSelf)->Loop();
    return nullptr;
}

void CChannelWatcher::Loop()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point nextTick = Clock::now() + m_tick;
    while (!m_bStop.load())
    {
        // While a seen message waits for the script to take it, the socket stays readable: it is
        // left out until Take. Paused, only the wake-up is watched.
        const bool bPaused = m_bPaused.load();
        const bool bWatchSocket = !bPaused && (m_nPending.load() & kData) == 0;
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count();
        const int n = ::poll(fds, bWatchSocket ? 2 : 1, bPaused ? -1 : left > 0 ? int(left) : 0);
        if (n < 0 && errno != EINTR)
            break;
        if (m_bStop.load())
            break;
        if (n > 0 && (fds[0].revents & POLLIN))
        {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t nRead = ::read(m_wakeFd, &count, sizeof count);
        }
        if (bPaused || m_bPaused.load())
        {
            // A second from the request that goes on.
            nextTick = Clock::now() + m_tick;
            continue;
        }
        unsigned nSeen = 0;
        if (n > 0 && bWatchSocket && fds[1].revents != 0)
            nSeen |= kData;
        if (Clock::now() >= nextTick)
        {
            nSeen |= kTick;
            nextTick = Clock::now() + m_tick;
        }
        if (nSeen)
        {
            m_nPending.fetch_or(nSeen);
            m_wake();
        }
    }
}

} // namespace QM::Stepper::Engine
