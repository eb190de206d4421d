#pragma once
// A thread beside the running script that tells it when to look at the connection: when the IDE
// has sent something, and once a second (to re-arm PHP's time limit). It only polls the socket and
// calls the wake function (which sets PHP's interrupt flag); the executing thread does all the
// reading, at the interrupt. So a script running on makes no system call and no test per
// statement for the IDE's requests.

#include <atomic>
#include <chrono>
#include <functional>
#include <pthread.h>

namespace QM::Stepper::Engine
{

class CChannelWatcher
{
public:
    enum EWhat : unsigned
    {
        kData = 1, // the connection is readable (a message, its end, or an error)
        kTick = 2, // a second has passed
    };

    CChannelWatcher() = default;
    ~CChannelWatcher();
    CChannelWatcher(const CChannelWatcher&) = delete;
    CChannelWatcher& operator=(const CChannelWatcher&) = delete;

    // Watches the descriptor (which must stay open until Stop) and calls wake from the watching
    // thread; false when the thread could not be made (the script then runs without requests).
    // A paused thread of this process that watches the same descriptor goes on instead.
    bool Start(int fd, std::function<void()> wake, std::chrono::milliseconds tick = std::chrono::seconds(1));
    // Between requests over a kept connection: the thread stays, watches nothing and calls wake no
    // more until the next Start, so that a request neither makes nor joins a thread (joining waits
    // until the thread is given a processor to leave: milliseconds on a busy machine).
    void Pause();
    // Ends and joins the thread.
    void Stop();
    // In a forked child: the thread is its parent's; forgets it without a word.
    void Abandon();
    bool IsRunning() const { return m_bRunning; }

    // On the executing thread: what was seen since the last call (EWhat bits). Taking kData lets
    // the thread watch the connection again.
    unsigned Take();

private:
    static void* Run(void* pSelf);
    void Loop();

    int m_fd = -1;
    int m_wakeFd = -1; // eventfd: Stop and Take wake the thread
    std::function<void()> m_wake;
    std::chrono::milliseconds m_tick{1000};
    pthread_t m_thread{};
    int m_nOwner = 0; // the process that made the thread
    bool m_bRunning = false;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<unsigned> m_nPending{0};
};

} // namespace QM::Stepper::Engine
