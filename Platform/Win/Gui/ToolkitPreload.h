#pragma once
// Work the toolkit does for the first window and its first text, begun ahead on threads.

#include <memory>

namespace Win
{

class CThread;

// Made once CApp exists, this starts on threads of their own two pieces of work the window's
// thread would otherwise wait for at the first window it shows:
// - the toolkit's list of the installed fonts, made from the font configuration when the first
//   font is resolved (some 7 million instructions), with the fallback families of the interface
//   font: both are kept for the whole process, whichever thread asks for them;
// - the connection to the session bus, which the accessibility bridge opens as the first window
//   shows; where no bus is running, the bus library starts its launcher (a fork of the process
//   and a wait for the child) before it gives up.
// Whoever asks for either meanwhile waits for the same work (the font list and the bus
// connection are each made once, under the toolkit's own locks).
class CToolkitPreload
{
public:
    // Starts both; without threads each is done where it is first needed, as before.
    CToolkitPreload();
    // Waits for work still under way: made before the toolkit's application object goes.
    ~CToolkitPreload();
    CToolkitPreload(const CToolkitPreload&) = delete;
    CToolkitPreload& operator=(const CToolkitPreload&) = delete;

    // Waits for both.
    void Wait();

private:
    std::unique_ptr<CThread> m_pFonts;
    std::unique_ptr<CThread> m_pSessionBus;
};

} // namespace Win
