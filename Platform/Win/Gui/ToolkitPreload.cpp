#include "Win/Gui/ToolkitPreload.h"

#include "Win/Sync.h"
#include "Win/Thread.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <exception>
#include <functional>
#include <string>

namespace Win
{

namespace
{

std::unique_ptr<CThread> StartThread(std::function<void()> fnWork, std::string sName)
{
    try
    {
        auto pThread = std::make_unique<CThread>(
            [fnWork = std::move(fnWork)](const CStopFlag&) -> unsigned
            {
                fnWork();
                return 0;
            },
            EThreadPriority::Normal, std::move(sName));
        pThread->Resume();
        return pThread;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

} // namespace

CToolkitPreload::CToolkitPreload()
{
    if (!QGuiApplication::instance())
        return;
    m_pFonts = StartThread(
        []
        {
            // The font list is shared by every thread; measuring the interface font also makes
            // its fallback list, shared too (the font itself is loaded again by each thread that
            // draws with it, from the list).
            QFontDatabase::families();
            QFontMetrics(QGuiApplication::font()).height();
        },
        "font list");
    m_pSessionBus = StartThread([] { QDBusConnection::sessionBus(); }, "session bus");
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
