#pragma once
// A wait of the user-interface thread for work another thread finishes (a server's answer, a
// page's value), bounded by a time-out, during which the windows stay alive: they paint, timers
// and posted calls run. What the user does meanwhile (keys, clicks, the wheel, close requests)
// is held and delivered to its window once the wait is over, so nothing the user does can reach
// what the waiting caller holds; Escape may be given a handler of its own (to cancel the work)
// and is then not delivered. A widget marked as a stop control (the button that reads "Cancel"
// while its work runs) takes the same handler: a click on it stops the work at once and is not
// delivered afterwards, where it could start the work again. Waits do not nest: a wait begun
// while one runs is refused.

#include <functional>
#include <memory>
#include <stdexcept>

class QObject;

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

    // Called on the user-interface thread when the user presses Escape during the wait, or
    // clicks a stop control.
    void OnEscape(std::function<void()> fn);
    // Called on the user-interface thread when the wait has lasted nMs (again every nRepeatMs
    // after that when it is not 0: a running time kept up to date), and fnOver once the wait is
    // over after that (to take back what fnSlow showed).
    void OnSlow(unsigned nMs, std::function<void()> fnSlow, std::function<void()> fnOver = {},
                unsigned nRepeatMs = 0);

    // Waits on the user-interface thread until Finish, nTimeoutMs (0xFFFFFFFF: no bound) or a
    // quit of the application. Throws CBoundedWaitError while another wait runs, and off the
    // user-interface thread.
    EEnd Wait(unsigned nTimeoutMs);

    // True while a wait runs on the user-interface thread.
    static bool IsWaiting();

    // Layer code: marks a widget (or takes the mark back) whose clicks, during a wait with an
    // Escape handler, go to that handler instead of being held; its pointer moves reach it
    // too, so it shows the pointer over it. During a wait without one it is held as any other.
    static void SetStopControl(QObject* pWidget, bool bStops);

private:
    struct SState;
    std::shared_ptr<SState> m_pState;
};

} // namespace Win
