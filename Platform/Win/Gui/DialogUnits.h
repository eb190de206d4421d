#pragma once
// Dialog units of "MS Shell Dlg" 8, whose base units at the usual 96 dpi are 6 x 13 pixels: a
// horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// Dialogs laid out from resource templates place their controls with these.

#include "Win/Types.h"

namespace Win
{

constexpr int DluToPixelsX(int n)
{
    return (n * 6 + 2) / 4;
}

constexpr int DluToPixelsY(int n)
{
    return (n * 13 + 4) / 8;
}

// A control's rectangle from its place and size in dialog units.
constexpr RECT DluToPixelsRect(int x, int y, int cx, int cy)
{
    return RECT{DluToPixelsX(x), DluToPixelsY(y), DluToPixelsX(x + cx), DluToPixelsY(y + cy)};
}

} // namespace Win
