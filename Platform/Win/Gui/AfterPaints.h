#pragma once
// Work for the user-interface thread that the pictures asked for go before.

#include <functional>

namespace Win
{

// Queues a call for the user-interface thread that gives way to the repaints asked for and to
// the calls PostToUIThread queues (even later ones): it runs once those have been painted,
// handed to the screen and run. For work an input starts that its picture need not wait for.
// False when no application runs or it is shutting down (the call is dropped).
bool PostToUIThreadAfterPaints(std::function<void()> fn);

// As PostToUIThreadAfterPaints, once nMs milliseconds have passed: for work that waits for a
// pause in the user's input. Called on the user-interface thread only (false elsewhere, and
// when no application runs or it is shutting down; the call is then dropped).
bool PostToUIThreadAfterPaintsIn(unsigned nMs, std::function<void()> fn);

} // namespace Win
