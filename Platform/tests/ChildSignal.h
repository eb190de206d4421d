#pragma once
// For tests: a signal to a child program only while its number is still its own.

#include "Win/Process.h"

#include <signal.h>

namespace Win::Testing
{

// Sends the signal to the child while it is not collected. A child that has ended is collected
// by the check (IsRunning), and its number may then belong to any process started since: on a
// busy machine the numbers come round within seconds, and a signal sent to it would end a
// stranger (another test program). One not collected is at worst a zombie of ours. False when
// nothing was sent.
inline bool SignalWhileRunning(CProcess& child, int nSignal)
{
    return child.IsRunning() && ::kill(child.GetPid(), nSignal) == 0;
}

} // namespace Win::Testing
