#pragma once
// The system's font configuration, read ahead of the first font.

#include <memory>

namespace Win
{

class CThread;

// Reads the system's font configuration and its caches on a thread of its own. The first font a
// process measures or draws loads them, some 10 ms on the thread that asks; read while the
// toolkit starts (made before CApp), that thread finds them loaded. The toolkit's own font list
// and the fonts themselves are still loaded where they are first used.
class CFontConfigPreload
{
public:
    // Starts the read; without a thread the first font loads the configuration as before.
    CFontConfigPreload();
    // Waits for a read still under way.
    ~CFontConfigPreload();
    CFontConfigPreload(const CFontConfigPreload&) = delete;
    CFontConfigPreload& operator=(const CFontConfigPreload&) = delete;

    // Waits for the read; true when the configuration is loaded (by this read or before it).
    bool Wait();

private:
    std::unique_ptr<CThread> m_pThread;
    bool m_bLoaded = false;
};

} // namespace Win
