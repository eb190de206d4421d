#pragma once
// For tests in the running host: the user-interface thread's messages pumped for a while, or
// until something the program does has happened.

#include "Win/Gui/App.h"

#include <QElapsedTimer>

#include <functional>

namespace QM::Testing
{

inline void Pump(int nMs = 30)
{
    QElapsedTimer timer;
    timer.start();
    do
        Win::CApp::PumpMessages();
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
        Win::CApp::PumpMessages();
    }
    return true;
}

} // namespace QM::Testing
