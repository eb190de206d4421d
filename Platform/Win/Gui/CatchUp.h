#pragma once
// Letting the windows catch up during long work on the user-interface thread.

namespace Win
{

// Processes what is pending now except the user's input (held until later), timers and socket
// notifiers: for long work on this thread that must let its windows repaint and follow the
// window manager without anything else reaching what the work holds.
void LetWindowsCatchUp();

} // namespace Win
