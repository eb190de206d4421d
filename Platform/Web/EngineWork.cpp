#include "Web/EngineWork.h"

#include "Win/Gui/Wnd.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>

#include <chrono>

namespace Web
{

namespace
{

// Counts the timer events delivered while it is installed: a pass that delivered none left
// nothing of the engine's queued.
class CStepCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Timer)
            ++nSteps;
        return false;
    }
    int nSteps = 0;
};

} // namespace

int RunEngineSteps(unsigned nMostMs)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp || !Win::IsUIThread())
        return 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMostMs);
    CStepCounter counter;
    pApp->installEventFilter(&counter);
    int nRun = 0;
    // One pass delivers what was queued when it began; the steps those post wait for the next.
    for (;;)
    {
        counter.nSteps = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::Timer);
        nRun += counter.nSteps;
        if (counter.nSteps == 0 || std::chrono::steady_clock::now() >= until)
            break;
    }
    pApp->removeEventFilter(&counter);
    return nRun;
}

} // namespace Web
