#pragma once
// Runs the event loop until the condition holds or the time is up; answers the condition. For
// tests that wait for a real engine or window.

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <functional>

namespace QmTest
{

inline bool WaitFor(const std::function<bool()>& fnDone, int nMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone())
    {
        if (timer.elapsed() > nMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace QmTest
