#pragma once
// For tests in the running host: the user-interface thread's messages pumped for a while, or
// until something the program does has happened.

#include "Win/Gui/App.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace QM::Testing
{

// One pass over the user-interface thread's waiting messages. A pass that found none waits half a
// millisecond before the next: a test that waits on a worker, a server or a timer would otherwise
// keep a processor busy asking (a third of such a test's processor time went to its empty passes),
// taking it from the work it waits for when tests share a few processors. Passes that find
// messages follow each other at once, so a chain of messages each posted by the one before runs
// as fast as before.
inline void PumpPass()
{
    QAbstractEventDispatcher* pEvents = QAbstractEventDispatcher::instance();
    if (!pEvents)
    {
        Win::CApp::PumpMessages();
        return;
    }
    if (!pEvents->processEvents(QEventLoop::AllEvents))
        std::this_thread::sleep_for(std::chrono::microseconds(500));
}

inline void Pump(int nMs = 30)
{
    QElapsedTimer timer;
    timer.start();
    do
        PumpPass();
    while (timer.elapsed() < nMs);
}

// Pumps until the condition holds or nMs pass; the condition's last answer.
inline bool PumpUntil(const std::function<bool()>& fnDone, int nMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone())
    {
        if (timer.elapsed() > nMs)
            return false;
        PumpPass();
    }
    return true;
}

// The program's own loop (which waits when it has nothing to do, and so runs the idle work a pass
// of PumpPass never reaches) in turns of 20 ms, until the condition holds or nMs pass.
inline bool RunLoopUntil(const std::function<bool()>& fnDone, int nMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone())
    {
        if (timer.elapsed() > nMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace QM::Testing
