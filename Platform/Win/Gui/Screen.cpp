#include "Win/Gui/Screen.h"

#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Wnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Win
{

RECT GetWorkAreaAt(POINT pt)
{
    const QPoint point(pt.x, pt.y);
    QScreen* pScreen = QGuiApplication::screenAt(point);
    if (!pScreen)
    {
        // Off every screen: the nearest one.
        int nBest = -1;
        for (QScreen* p : QGuiApplication::screens())
        {
            const QRect r = p->geometry();
            const int dx = std::max({r.left() - point.x(), 0, point.x() - r.right()});
            const int dy = std::max({r.top() - point.y(), 0, point.y() - r.bottom()});
            if (nBest < 0 || dx + dy < nBest)
            {
                nBest = dx + dy;
                pScreen = p;
            }
        }
    }
    if (!pScreen)
        return RECT{};
    const QRect area = pScreen->availableGeometry();
    return RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

RECT CenterOnPointerScreen(SIZE size)
{
    const RECT area = GetWorkAreaAt(GetCursorPos());
    const LONG cx = std::min<LONG>(size.cx, area.right - area.left);
    const LONG cy = std::min<LONG>(size.cy, area.bottom - area.top);
    const LONG x = area.left + (area.right - area.left - cx) / 2;
    const LONG y = area.top + (area.bottom - area.top - cy) / 2;
    return RECT{x, y, x + cx, y + cy};
}

void PlaceWindowFrame(QWidget* pWindow, const RECT& rect)
{
    const QRect frame = pWindow->frameGeometry();
    const QRect client = pWindow->geometry();
    const int cx = std::max(int(rect.right - rect.left) - (frame.width() - client.width()), 1);
    const int cy = std::max(int(rect.bottom - rect.top) - (frame.height() - client.height()), 1);
    pWindow->resize(cx, cy);
    // Moving a window places its frame, and tells the window manager so (north-west gravity);
    // a client rectangle at 0,0 would put the title bar above the screen's top edge.
    pWindow->move(rect.left, rect.top);
}

RECT GetWindowFrame(const QWidget* pWindow)
{
    const QRect frame = pWindow->frameGeometry();
    return RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

} // namespace Win
