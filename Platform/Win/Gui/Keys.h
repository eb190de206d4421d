#pragma once
// Virtual-key codes and the toolkit's keys: the map both ways, so key handling
// and accelerator tables speak in the codes the system's classes use.

#include "Win/Types.h"

#include <string>

namespace Win
{

// The virtual-key code of a Qt key (Qt::Key value). bKeypad: the key came from the numeric
// keypad. Shifted symbols of a US keyboard map to their key ('!' -> '1'). 0 when unknown.
UINT VkFromQtKey(int nQtKey, bool bKeypad = false);
// The Qt key (Qt::Key value) of a virtual-key code; 0 when there is none.
int QtKeyFromVk(UINT nVk);
// A readable key name as menus show it ("Ctrl", "F5", "Page Down", "A").
std::wstring VkName(UINT nVk);

} // namespace Win
