#pragma once
// Menus as components see them. Components never touch the menu bar or popup menus
// directly: they receive menu objects from the main frame (its fill signals and getters) and
// fill them with command objects. A command placed in a menu is registered in the command
// storage, which gives it the identifier the entry sends when chosen; the entry shows the
// command's caption translated.
//
// Positions are zero-based indexes among an item's entries; -1 appends, except for the
// top-level popups of the main menu, where -1 on a non-empty bar puts the popup first.
// All failures are exceptions (CMenuException unless stated). User-interface thread only.

#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"
#include "Win/Types.h"

#include <boost/shared_ptr.hpp>

#include <list>
#include <string>

namespace Win
{
struct HMENU__;
using HMENU = HMENU__*;
} // namespace Win

namespace QM::SDK
{

class ICommand;

// One popup (or the root of a menu): entries are added by position.
class IMenuItem : public QM::Base::IBase
{
public:
    // Registers the command in the command storage and adds its entry. The style matters only
    // for drop-down toolbar buttons; menus ignore it.
    virtual void AddCommand(ICommand* pCmd, int nPosition, int nStyle) = 0;
    // A popup captioned with the command's caption; the menu releases the command.
    virtual boost::shared_ptr<IMenuItem> AddSubMenu(ICommand* pCaption, int nPosition) = 0;
    virtual void AddSeparator(int nPosition) = 0;
    // Removes the entry whose text is the translated caption; "Invalid Menu Name!!!" when
    // there is none.
    virtual void RemoveItem(const std::wstring& sCaption) = 0;
    virtual void RemoveAll() = 0;
    virtual int GetItemCount() = 0;
};

class IMenu : public QM::Base::IBase
{
public:
    // The item at the end of a path of English captions, outermost first: the first names a
    // top-level popup exactly as it was created, every further one is translated and compared
    // with the entries' texts. The empty path gives the root item. "Invalid Menu Path!!!"
    // when the path leads nowhere.
    virtual boost::shared_ptr<IMenuItem> GetItem(std::list<std::wstring> path) = 0;
    // Rebuilds the visible menu from the items.
    virtual void Rebuild() = 0;
};

class IContextMenu : public IMenu
{
public:
    // Shows the menu as a popup at the screen point; the entry at nDefaultItem is the default
    // (bold) one unless it is -1; a mask colour other than -1 becomes the transparent colour
    // of the command images.
    virtual void Show(int x, int y, int nDefaultItem, Win::COLORREF crMask) = 0;
    // A popup menu built from the items, which the caller owns (DestroyMenu).
    virtual Win::HMENU BuildWithDefault(int nDefaultItem) = 0;
};

class IContextMenuManager
{
public:
    // A new context menu owned by the manager; a temporary one numbers its commands in the
    // temporary range and releases them when its root is emptied.
    virtual IContextMenu* CreateContextMenu(int nTemporary) = 0;
    virtual void ReleaseContextMenu(IContextMenu* pMenu) = 0;

protected:
    virtual ~IContextMenuManager() = default;
};

class CMenuException : public QM::Base::CWorkError
{
public:
    CMenuException(const std::wstring& sMessage, const std::string& sFile, int nLine)
    {
        Init(L"Menu exception: " + sMessage, nLine, sFile);
    }
    CMenuException(const CMenuException&) = default;
};

} // namespace QM::SDK
