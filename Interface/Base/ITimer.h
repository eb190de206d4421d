#pragma once
// Deferred and periodic work on the user-interface thread. Rather than one
// window timer per object, each window that hosts such work owns one timer
// controller; objects that want to be called back implement ITimerHandler and
// are given a slot, whose 1-based index is the timer identifier on that window.

#include "Interface/Base/IBase.h"
#include "Win/Liveness.h"
#include "Win/Types.h"

#include <string>

namespace QM::Base
{

class ITimerHandler
{
public:
    ITimerHandler() { Win::MarkAlive(this); }
    ITimerHandler(const ITimerHandler&) : ITimerHandler() {}
    ITimerHandler& operator=(const ITimerHandler&) { return *this; }

    // The timer of this handler fired.
    virtual void OnTimer() = 0;
    // Period in milliseconds; asked each time the handler is (re)started, so a handler may
    // change it between starts.
    virtual Win::UINT GetPeriod() = 0;
    // A name for diagnostics, for example "CStatusBarHandler".
    virtual std::wstring GetName() = 0;

    virtual ~ITimerHandler()
    {
        m_nValid = kValidDestroyed;
        Win::MarkDead(this);
    }

    int m_nValid = kValidAlive;
};

// Liveness of a timer handler for QM_CHECK_ALIVE: handlers are not IBase objects (the
// controller does not own them), so they register themselves the same way.
inline bool IsAlive(const ITimerHandler* p)
{
    return p && Win::IsMarkedAlive(p) && p->m_nValid == kValidAlive;
}

class ITimerController
{
public:
    // Gives the handler its slot (the one it has when it is already added) and starts its timer
    // with the handler's current period; adding again restarts the countdown. Returns the
    // result of the window's SetTimer: the identifier, or 0 when no timer could be set.
    virtual Win::UINT_PTR AddTimer(ITimerHandler* pHandler) = 0;
    // Restarts the timer of a handler that is added; CCriticalError "timerId" when it is not.
    virtual Win::UINT_PTR ResetTimer(ITimerHandler* pHandler) = 0;
    // Stops the handler's timer and frees its identifier; a handler that is not added is ignored.
    virtual void RemoveTimer(ITimerHandler* pHandler) = 0;

    virtual ~ITimerController() = default;
};

} // namespace QM::Base
