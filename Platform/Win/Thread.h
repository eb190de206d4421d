#pragma once
// Worker threads. A thread is created suspended: its body waits behind a gate
// until Resume(). There is no forced termination: a thread is asked to stop
// through its stop flag, which the body polls, and is then joined.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Win
{

enum class EThreadPriority
{
    Idle,
    Lowest,
    BelowNormal,
    Normal,
    AboveNormal,
    Highest,
    TimeCritical
};

// A shared, cooperative stop request. Copies refer to the same flag.
class CStopFlag
{
    struct SWake
    {
        const void* pOwner;
        std::function<void()> fn;
    };
    struct SStopState
    {
        std::atomic<bool> bSet{false};
        std::mutex mutex;
        std::vector<SWake> aWakes;
    };

public:
    CStopFlag();
    // Sets the flag, then calls the wake-ups registered now (on this thread).
    void Set() const
    {
        m_pState->bSet.store(true, std::memory_order_release);
        std::lock_guard lock(m_pState->mutex);
        for (const SWake& wake : m_pState->aWakes)
            wake.fn();
    }
    bool IsSet() const { return m_pState->bSet.load(std::memory_order_acquire); }
    explicit operator bool() const { return IsSet(); }

    // While it lives, a Set of the flag (or of a copy) calls fnWake after setting it: a wait the
    // flag alone cannot end (a poll of sockets) is ended at once instead of at its next look.
    // fnWake must be safe to call from any thread and must not touch the flag's wake-ups. The end
    // waits for a call under way, so that what fnWake wakes may go right after it.
    class CWake
    {
    public:
        CWake(const CStopFlag& flag, std::function<void()> fnWake) : m_pState(flag.m_pState)
        {
            std::lock_guard lock(m_pState->mutex);
            m_pState->aWakes.push_back({this, std::move(fnWake)});
        }
        ~CWake()
        {
            std::lock_guard lock(m_pState->mutex);
            std::erase_if(m_pState->aWakes, [this](const SWake& wake) { return wake.pOwner == this; });
        }
        CWake(const CWake&) = delete;
        CWake& operator=(const CWake&) = delete;

    private:
        std::shared_ptr<SStopState> m_pState;
    };

private:
    std::shared_ptr<SStopState> m_pState;
};

class CThread
{
public:
    // The body returns the thread's exit code; it should return soon after the flag is set.
    using Body = std::function<unsigned(const CStopFlag&)>;

    // Starts the system thread suspended. Throws Win::CSystemError when no thread can be made.
    // The priority is a hint: lowering always works, raising needs privileges and is skipped otherwise.
    explicit CThread(Body body, EThreadPriority ePriority = EThreadPriority::Normal, std::string sName = {});
    // Unless detached: asks the thread to stop and waits until it has ended. A thread that was
    // never resumed ends without running its body.
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Opens the gate. False when the thread was already resumed.
    bool Resume();
    // A running thread cannot be suspended here; always false, with the reason in *pError.
    bool Suspend(std::string* pError = nullptr);

    void RequestStop() { m_stop.Set(); }
    bool IsStopRequested() const { return m_stop.IsSet(); }
    const CStopFlag& StopFlag() const { return m_stop; }

    // True until the body has returned (a thread still waiting at its gate is running).
    bool IsRunning() const;
    // Waits for the end of the body; true when it ended within the time. INFINITE waits for ever.
    bool Join(unsigned nTimeoutMs);
    // Valid once the thread has ended; an exception escaping the body gives 0xFFFFFFFF.
    unsigned GetExitCode() const;
    EThreadPriority GetPriority() const { return m_ePriority; }

    // Lets the thread run on after this object is gone (for a thread that did not stop in time).
    void Detach();

private:
    struct SState;
    std::shared_ptr<SState> m_pState;
    CStopFlag m_stop;
    EThreadPriority m_ePriority;
    bool m_bDetached = false;
};

// A thread running the body at once, or nullptr where the system gives none: for work begun ahead
// that whoever needs it would otherwise do where it is needed.
std::unique_ptr<CThread> TryStartThread(CThread::Body body, EThreadPriority ePriority, std::string sName);

// The system's number of the calling thread (as tools and /proc show it). Async-signal-safe.
long GetCurrentThreadId() noexcept;

// A pointer kept per thread whose clean-up runs as its thread ends, after the thread's own
// objects have gone (so a clean-up can follow work that thread-exit destructors did). Setting
// it again from within that late work makes the clean-up run once more.
class CThreadExitSlot
{
public:
    explicit CThreadExitSlot(void (*pfnAtExit)(void*)) noexcept;
    ~CThreadExitSlot();
    CThreadExitSlot(const CThreadExitSlot&) = delete;
    CThreadExitSlot& operator=(const CThreadExitSlot&) = delete;

    // False when the system ran out of slots: then Set does nothing.
    bool IsValid() const { return m_bValid; }
    void Set(void* p) noexcept;

private:
    unsigned m_nKey = 0;
    bool m_bValid = false;
};

} // namespace Win
