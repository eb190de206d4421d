#include "Win/Gui/ToolkitPreload.h"

#include "Win/Sync.h"
#include "Win/Thread.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

namespace Win
{

CToolkitPreload::CToolkitPreload()
{
    if (!QGuiApplication::instance())
        return;
    m_pFonts = TryStartThread(
        [](const CStopFlag&) -> unsigned
        {
            // The font list is shared by every thread; measuring the interface font also makes
            // its fallback list, shared too (the font itself is loaded again by each thread that
            // draws with it, from the list).
            QFontDatabase::families();
            QFontMetrics(QGuiApplication::font()).height();
            return 0;
        },
        EThreadPriority::Normal, "font list");
    m_pSessionBus = TryStartThread(
        [](const CStopFlag&) -> unsigned
        {
            QDBusConnection::sessionBus();
            return 0;
        },
        EThreadPriority::Normal, "session bus");
}

CToolkitPreload::~CToolkitPreload()
{
    Wait();
}

void CToolkitPreload::Wait()
{
    for (std::unique_ptr<CThread>* pThread : {&m_pFonts, &m_pSessionBus})
        if (*pThread)
        {
            (*pThread)->Join(INFINITE);
            pThread->reset();
        }
}

} // namespace Win
