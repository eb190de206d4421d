#pragma once
// Menus by handle, with the Windows rules: a menu is a list of entries (strings with a command
// identifier, separators, popups that own a sub-menu), inserted and deleted by position or by
// command, with a default entry and per-entry enabled and checked states. The model is plain
// data, usable without a screen; the kit shows a menu handle as a menu bar or popup.
//
// A destroyed or made-up handle is recognised: every call with it fails instead of reading
// freed data. Destroying a menu destroys the sub-menus of its popups, and deleting a popup
// entry destroys its sub-menu (RemoveMenu keeps it). User-interface thread only.

#include "Win/Types.h"

#include <string>

namespace Win
{

struct HMENU__;
using HMENU = HMENU__*;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;
// GetMenuItemID of a popup entry, GetMenuState/GetMenuDefaultItem failures.
constexpr UINT kMenuNone = 0xFFFFFFFF;

HMENU CreateMenu();
HMENU CreatePopupMenu();
bool DestroyMenu(HMENU hMenu);
bool IsMenu(HMENU hMenu);

// uPosition is a position with MF_BYPOSITION (past the end, or -1 as an unsigned number,
// appends), else a command identifier to insert before (searching sub-menus). With MF_POPUP,
// uIDNewItem is the sub-menu's handle, which the entry then owns. False for a bad handle, a
// popup that is not a menu or already belongs to an entry, or a command not found.
bool InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                const std::wstring& sText = {});
bool AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, const std::wstring& sText = {});
// Deletes the entry (and destroys its sub-menu) / removes it (the sub-menu survives).
bool DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
bool RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

// -1 for a bad handle.
int GetMenuItemCount(HMENU hMenu);
// The command identifier at a position; kMenuNone for a popup, 0 for a separator, kMenuNone
// out of range.
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
// Copies at most nMaxCount - 1 characters of the entry's text into pBuffer (terminated) and
// returns the number copied; 0 when the entry is missing. A null buffer gives the length.
int GetMenuString(HMENU hMenu, UINT uIDItem, wchar_t* pBuffer, int nMaxCount, UINT uFlags);
// The whole text; empty when the entry is missing.
std::wstring GetMenuText(HMENU hMenu, UINT uIDItem, UINT uFlags);
// MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR, MF_DEFAULT bits of the entry; kMenuNone when
// it is missing.
UINT GetMenuState(HMENU hMenu, UINT uID, UINT uFlags);

// Returns the previous state (MF_GRAYED/MF_DISABLED bits), kMenuNone when missing.
UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// Returns the previous check state, kMenuNone when missing.
UINT CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// uItem kMenuNone clears the default entry. fByPos: uItem is a position.
bool SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
// The default entry's position (fByPos) or identifier; kMenuNone when there is none.
UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags = 0);

// A deep copy of a menu (its sub-menus copied too), for a popup that keeps its own menu while
// the original goes; null for a bad handle.
HMENU CopyMenu(HMENU hMenu);

} // namespace Win
