#pragma once
// For tests of what a widget paints: an event filter that gathers the regions of the paint events
// the widget gets while the filter is installed on it.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

namespace QM::Testing
{

struct SPaintedRegion : QObject
{
    QRegion region;
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(pEvent)->region();
        return false;
    }
};

} // namespace QM::Testing
