#pragma once
// Conversion between the system's COLORREF (0x00BBGGRR) and Qt colours.

#include "Win/Types.h"

class QColor;

namespace Win
{

QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);

// Qt's packed 0xAARRGGBB, opaque.
constexpr unsigned int ToQRgb(COLORREF c)
{
    return 0xFF000000u | (unsigned(GetRValue(c)) << 16) | (unsigned(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF FromQRgb(unsigned int rgb)
{
    return RGB(BYTE((rgb >> 16) & 0xFF), BYTE((rgb >> 8) & 0xFF), BYTE(rgb & 0xFF));
}

} // namespace Win
