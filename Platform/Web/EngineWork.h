#pragma once
// The web engine's own steps on the user-interface thread. The engine hands this thread its
// work as posted timer events, one small step each: the steps of a page's process start come in
// a burst, and a thread busy with its own work for tens of milliseconds holds them all back, and
// with them the page. Running them between pieces of that work keeps the page going on.
// User-interface thread only.

namespace Web
{

// Runs the engine's steps waiting for this thread, and those they post in turn, until none is
// left or nMostMs have passed. Nothing else runs: no input, no painting, no other posted events
// or timers, which stay queued for the loop. Answers how many steps ran.
int RunEngineSteps(unsigned nMostMs);

} // namespace Web
