#include "Win/Gui/FontConfig.h"

#include "Win/Sync.h"
#include "Win/Thread.h"

#include <fontconfig/fontconfig.h>

namespace Win
{

CFontConfigPreload::CFontConfigPreload()
{
    // fontconfig is thread-safe: a font asked for meanwhile on another thread waits for the
    // same configuration or loads one of its own, and one of the two is kept.
    m_pThread = TryStartThread(
        [this](const CStopFlag&) -> unsigned
        {
            m_bLoaded = FcInit() == FcTrue;
            return 0;
        },
        EThreadPriority::Normal, "font configuration");
}

CFontConfigPreload::~CFontConfigPreload()
{
    Wait();
}

bool CFontConfigPreload::Wait()
{
    if (m_pThread)
    {
        m_pThread->Join(INFINITE);
        m_pThread.reset();
    }
    return m_bLoaded;
}

} // namespace Win
