#pragma once
// What a list box answers about its items' places, as LB_ITEMFROMPOINT and
// LB_SETHORIZONTALEXTENT do. Points are in the list's client area (inside its
// border and scroll bars), as its mouse messages give them: a list box sends
// itself WM_LBUTTONDBLCLK with that point, so a subclass hears double-clicks
// in OnLButtonDblClk.

#include "Win/Gui/Dialog.h"

namespace Win
{

// The item at the point. A point past the items answers the nearest item with
// bOutside set; LB_ERR when the list has no items.
int ListBoxItemFromPoint(const CListBox& list, POINT pt, bool& bOutside);

// The width in pixels over which the list scrolls sideways (0 when never set).
void SetListBoxHorizontalExtent(CListBox& list, int cxExtent);
int GetListBoxHorizontalExtent(const CListBox& list);

} // namespace Win
