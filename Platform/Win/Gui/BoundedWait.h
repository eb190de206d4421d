#pragma once
// A wait of the user-interface thread for work another thread finishes (a server's answer, a
// page's value), bounded by a time-out, during which the windows stay alive: they paint, timers
// and posted calls run. What the user does meanwhile (keys, clicks, the wheel, close requests)
// is held and delivered to its window once the wait is over, so nothing the user does can reach
// what the waiting caller holds; Escape may be given a handler of its own (to cancel the work)
// and is then not delivered. Waits do not nest: a wait begun while one runs is refused.

#include <functional>
#include <memory>
#include <stdexcept>

namespace Win
{

class CBoundedWaitError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class CBoundedWait
{
public:
    enum class EEnd
    {
        Finished, // Finish was called (before or during the wait)
        TimedOut, // the time ran out first
        Quit      // the application was told to quit
    };

    CBoundedWait();
    ~CBoundedWait();
    CBoundedWait(const CBoundedWait&) = delete;
    CBoundedWait& operator=(const CBoundedWait&) = delete;

    // Ends the wait. From any thread, also before the wait has begun.
    void Finish();
    bool IsFinished() const;

    // Called on the user-interface thread when the user presses Escape during the wait.
    void OnEscape(std::function<void()> fn);
    // Called once on the user-interface thread when the wait has lasted nMs, and fnOver once the
    // wait is over after that (to take back what fnSlow showed).
    void OnSlow(unsigned nMs, std::function<void()> fnSlow, std::function<void()> fnOver = {});

    // Waits on the user-interface thread until Finish, nTimeoutMs (0xFFFFFFFF: no bound) or a
    // quit of the application. Throws CBoundedWaitError while another wait runs, and off the
    // user-interface thread.
    EEnd Wait(unsigned nTimeoutMs);

    // True while a wait runs on the user-interface thread.
    static bool IsWaiting();

private:
    struct SState;
    std::shared_ptr<SState> m_pState;
};

} // namespace Win
