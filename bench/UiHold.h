#pragma once
// For benches in the running program: the longest time the user-interface thread was held while
// measuring. A hold is the stretch from the moment the thread wakes for its messages to the
// moment it waits again, in which the user's input waits.

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>

#include <algorithm>

namespace QM::Bench
{

class CUiHoldMeter
{
public:
    // After the toolkit's application object exists.
    CUiHoldMeter()
    {
        QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(pDispatcher, &QAbstractEventDispatcher::awake, [this] { m_held.start(); });
        QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock,
                         [this]
                         {
                             if (m_bMeasuring && m_held.isValid())
                                 Note(m_held.nsecsElapsed() / 1e6);
                             m_held.invalidate();
                         });
    }
    void Start() { m_bMeasuring = true; }
    void Stop() { m_bMeasuring = false; }
    // A hold measured by the caller (a call the bench makes itself on that thread), in ms.
    void Note(double dMs) { m_dLongest = std::max(m_dLongest, dMs); }
    double Longest() const { return m_dLongest; }

private:
    bool m_bMeasuring = false;
    double m_dLongest = 0;
    QElapsedTimer m_held;
};

} // namespace QM::Bench
