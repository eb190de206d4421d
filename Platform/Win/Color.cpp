#include "Win/Color.h"

#include <QColor>

namespace Win
{

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQColor(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return RGB(BYTE(rgb.red()), BYTE(rgb.green()), BYTE(rgb.blue()));
}

} // namespace Win
