#pragma once
// What the debugger's tree windows (Locals and Watch) do alike with the tree list that fills
// them: its size, the focus, and the place of their context menu.

#include "Stepper/Components/VarKit/PhpVariableAdapter.h"

namespace QM::Stepper
{

// The list over the whole client area (cx by cy), once it exists.
void FitTreeCtrl(CVariableTreeCtrl& control, int cx, int cy);
// The keyboard focus to the list, once it exists.
void FocusTreeCtrl(CVariableTreeCtrl& control);
// For a context menu asked at the screen point: the item under it becomes the selected one, and
// the menu opens there; over no item, or from the keyboard ((-1, -1)), it opens at the mouse.
Win::POINT SelectForContextMenu(CVariableTreeCtrl& control, Win::POINT pt);

} // namespace QM::Stepper
