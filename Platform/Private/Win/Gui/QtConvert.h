#pragma once
// Conversions between the system's strings (UTF-32 std::wstring) and
// geometry and Qt's. For layer code that speaks to Qt; the system's classes
// never see Qt types. The strings' half (Win/QtString.h) serves the headless
// half of the layer too.

#include "Win/QtString.h"
#include "Win/Types.h"

#include <QPoint>
#include <QRect>

namespace Win
{

// RECT's right and bottom lie outside it, as QRect's width and height count.
inline QRect ToQRect(const RECT& rc)
{
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}
inline RECT ToRECT(const QRect& rc)
{
    return RECT{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}
inline QPoint ToQPoint(const POINT& pt)
{
    return QPoint(pt.x, pt.y);
}
inline POINT ToPOINT(const QPoint& pt)
{
    return POINT{LONG(pt.x()), LONG(pt.y())};
}

} // namespace Win
