#pragma once
// Reflected notifications: a dialog control hears its own notification before its parent
// does, as MFC's message reflection lets a control class handle its own clicks and selection
// changes. The control receives OCM_COMMAND with the WM_COMMAND's wParam and lParam; a
// control whose WindowProc answers it with a non-zero result has handled it, and the parent
// then gets no WM_COMMAND for it. Controls that do not know the message answer 0, and their
// parents are notified as before.

#include "Win/Gui/Messages.h"

namespace Win
{

constexpr UINT OCM__BASE = 0x2000;
constexpr UINT OCM_COMMAND = OCM__BASE + WM_COMMAND;

} // namespace Win
