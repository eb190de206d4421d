#pragma once
// Context menus: trees of items built from commands, shown as popup menus. An ordinary
// context menu registers its commands with their images and hot keys and refuses two entries
// of one caption; a temporary one (a list refilled on every showing, such as the open
// documents) numbers its commands in the temporary range, allows equal captions and releases
// its commands when its root is emptied. The manager creates and owns them.

#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMenu.h"

#include <boost/shared_ptr.hpp>

#include <list>
#include <string>
#include <vector>

namespace Win
{
class CWnd;
}

// One node of a context-menu tree: a command entry, a separator (no caption, identifier 0) or
// a sub-menu (a caption and children).
class CContextMenuItem : public QM::SDK::IMenuItem
{
public:
    // CAccessViolation when the storage is not alive.
    CContextMenuItem(QM::SDK::ICommandsStorage* pStorage, const std::wstring& sCaption,
                     const QM::SDK::SCommandRecord& record = {0, 0, 0});

    // Children live in shared pointers; nothing to release.
    void Release() override {}
    // The position must be -1 (append) or an index of an existing child (CWorkError
    // otherwise). A second child with the same caption: "Cant't Insert Menu Item!!!".
    void AddCommand(QM::SDK::ICommand* pCmd, int nPosition, int nStyle) override;
    boost::shared_ptr<QM::SDK::IMenuItem> AddSubMenu(QM::SDK::ICommand* pCaption, int nPosition) override;
    void AddSeparator(int nPosition) override;
    void RemoveItem(const std::wstring&) override {}
    void RemoveAll() override {}
    int GetItemCount() override { return int(m_aSubItems.size()); }

    const std::wstring& GetCaption() const { return m_sCaption; }
    const QM::SDK::SCommandRecord& GetRecord() const { return m_record; }
    const std::vector<boost::shared_ptr<CContextMenuItem>>& GetSubItems() const { return m_aSubItems; }

    // Builds the children into a menu handle (sub-menus as popups; entries without an
    // identifier as separators).
    void BuildInto(Win::HMENU hMenu) const;

protected:
    void CheckPosition(int nPosition) const;
    bool HasCaption(const std::wstring& sCaption) const;
    void Insert(boost::shared_ptr<CContextMenuItem> pChild, int nPosition);

    QM::SDK::ICommandsStorage* m_pStorage;
    QM::SDK::SCommandRecord m_record;
    std::wstring m_sCaption;
    std::vector<boost::shared_ptr<CContextMenuItem>> m_aSubItems;
};

// The root of a temporary context menu.
class CTemporaryContextMenuItem : public CContextMenuItem
{
public:
    using CContextMenuItem::CContextMenuItem;

    // Temporary identifier, no image, no hot keys; equal captions allowed.
    void AddCommand(QM::SDK::ICommand* pCmd, int nPosition, int nStyle) override;
    // Releases the storage's temporary commands, then drops every child.
    void RemoveAll() override;
};

class CContextMenu : public QM::SDK::IContextMenu
{
public:
    // CAccessViolation when the storage is not alive.
    explicit CContextMenu(QM::SDK::ICommandsStorage* pStorage);

    // The manager owns the menu.
    void Release() override {}
    // Only the empty path is served (the root); CNotImplementedYetError otherwise.
    boost::shared_ptr<QM::SDK::IMenuItem> GetItem(std::list<std::wstring> path) override;
    void Rebuild() override {}
    // Shows the menu with the application's main window as owner.
    void Show(int x, int y, int nDefaultItem, Win::COLORREF crMask) override;
    Win::HMENU BuildWithDefault(int nDefaultItem) override;

protected:
    CContextMenu(QM::SDK::ICommandsStorage* pStorage, boost::shared_ptr<CContextMenuItem> pRoot);

    QM::SDK::ICommandsStorage* m_pStorage;
    boost::shared_ptr<CContextMenuItem> m_pRoot;
};

class CTemporaryContextMenu : public CContextMenu
{
public:
    explicit CTemporaryContextMenu(QM::SDK::ICommandsStorage* pStorage);
};

class CContextMenuManager : public QM::SDK::IContextMenuManager, public QM::Base::IBase
{
public:
    // CAccessViolation when the storage is not alive.
    explicit CContextMenuManager(QM::SDK::ICommandsStorage* pStorage);
    // Destroys every menu it made that is still alive.
    ~CContextMenuManager() override;
    CContextMenuManager(const CContextMenuManager&) = delete;
    CContextMenuManager& operator=(const CContextMenuManager&) = delete;

    // The frame owns the manager.
    void Release() override {}
    QM::SDK::IContextMenu* CreateContextMenu(int nTemporary) override;
    // Forgets and destroys the menu; null is ignored.
    void ReleaseContextMenu(QM::SDK::IContextMenu* pMenu) override;

private:
    QM::SDK::ICommandsStorage* m_pStorage;
    std::list<QM::SDK::IContextMenu*> m_menus;
};
