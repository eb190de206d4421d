#pragma once
// The main menu behind the frame's menu bar. Components add top-level popups and entries to it
// through IMenu/IMenuItem; the bar shows only the popups added here.
//
// Two lists of top-level popups: the default list, shown while the frame shows its default
// menu (no document window), and the document list, shown with any other frame menu. The fill
// mode decides where additions go: in mode 1 (every menu) a popup goes to both lists and the
// items handed out change both; in mode 0 (document menus only) only the document list.
//
// Items handed out (CMenuItem, CMFMenuItem) are small value objects over popup handles; the
// popups belong to the records of the lists and live as long as the main menu.

#include "Interface/SDK/IMenu.h"
#include "Win/Gui/Menu.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Kit
{
class CMenuBar;
}
namespace QM::SDK
{
class ICommandsStorage;
}

// The popup an item stands for. Every operation raises CMenuException on failure.
class CMenuItem : public QM::SDK::IMenuItem
{
public:
    CMenuItem(Win::HMENU hMenu, QM::SDK::ICommandsStorage* pStorage);

    // The shared pointer that hands the item out owns it.
    void Release() override {}
    void AddCommand(QM::SDK::ICommand* pCmd, int nPosition, int nStyle) override;
    boost::shared_ptr<QM::SDK::IMenuItem> AddSubMenu(QM::SDK::ICommand* pCaption, int nPosition) override;
    void AddSeparator(int nPosition) override;
    void RemoveItem(const std::wstring& sCaption) override;
    void RemoveAll() override;
    int GetItemCount() override;

    Win::HMENU GetHandle() const { return m_hMenu; }

    // The operations on one popup handle, shared with the item over two popups.
    static void InsertCommand(Win::HMENU hMenu, QM::SDK::ICommandsStorage* pStorage, QM::SDK::ICommand*& pCmd,
                              int nPosition);
    static Win::HMENU InsertPopup(Win::HMENU hMenu, const std::wstring& sCaption, int nPosition);
    static void InsertSeparator(Win::HMENU hMenu, int nPosition);
    static void RemoveByCaption(Win::HMENU hMenu, const std::wstring& sCaption);
    static void RemoveEvery(Win::HMENU hMenu);
    // The caption of a caption command, which the menu then releases.
    static std::wstring TakeCaption(QM::SDK::ICommand* pCaption);
    // The entry's text as the path lookup reads it: its first 254 characters.
    static std::wstring EntryText(Win::HMENU hMenu, int nPos);

protected:
    Win::HMENU m_hMenu;
    QM::SDK::ICommandsStorage* m_pStorage;
};

// One popup present in both lists: every change goes to both, the default-list popup first
// (removals the other way round).
class CMFMenuItem : public CMenuItem
{
public:
    CMFMenuItem(Win::HMENU hDefault, Win::HMENU hDocument, QM::SDK::ICommandsStorage* pStorage);

    void AddCommand(QM::SDK::ICommand* pCmd, int nPosition, int nStyle) override;
    boost::shared_ptr<QM::SDK::IMenuItem> AddSubMenu(QM::SDK::ICommand* pCaption, int nPosition) override;
    void AddSeparator(int nPosition) override;
    void RemoveItem(const std::wstring& sCaption) override;
    void RemoveAll() override;

    Win::HMENU GetDocumentHandle() const { return m_hDocument; }

private:
    Win::HMENU m_hDocument;
};

class CQMMenu : public QM::SDK::IMenu, public QM::SDK::IMenuItem
{
public:
    static constexpr int kModeDocument = 0;
    static constexpr int kModeEveryMenu = 1;

    // Neither is owned; the bar may be null (nothing is shown then).
    CQMMenu(QM::SDK::ICommandsStorage* pStorage, Kit::CMenuBar* pMenuBar);
    ~CQMMenu() override;
    CQMMenu(const CQMMenu&) = delete;
    CQMMenu& operator=(const CQMMenu&) = delete;

    // The owner's shared pointer, so that the root item handed out shares its ownership. The
    // menu keeps only a weak reference: holding itself would keep it alive for ever.
    void SetRootItem(const boost::shared_ptr<CQMMenu>& pSelf);
    void SetFillMode(int nMode) { m_nFillMode = nMode; }
    int GetFillMode() const { return m_nFillMode; }

    // The frame shows another frame menu (force: rebuild even when it is the current one, and
    // let the bar take the menu's own popups first).
    void SelectMenu(Win::HMENU hMenu, bool bForce);
    // The bar goes (its frame is destroyed) while items may still hold the menu: from now on
    // nothing is shown.
    void DetachMenuBar() { m_pMenuBar = nullptr; }
    // True while the default list is the one shown.
    bool IsDefaultListShown() const { return m_pCurrentList == &m_defaultList; }

    // IMenu and IMenuItem: the owner's shared pointer holds the menu.
    void Release() override {}
    boost::shared_ptr<QM::SDK::IMenuItem> GetItem(std::list<std::wstring> path) override;
    void Rebuild() override;

    // The root: top-level popups only.
    void AddCommand(QM::SDK::ICommand* pCmd, int nPosition, int nStyle) override;
    boost::shared_ptr<QM::SDK::IMenuItem> AddSubMenu(QM::SDK::ICommand* pCaption, int nPosition) override;
    void AddSeparator(int nPosition) override;
    void RemoveItem(const std::wstring& sCaption) override;
    void RemoveAll() override;
    int GetItemCount() override;

private:
    struct SRecord
    {
        SRecord(const std::wstring& sName, int nPos);
        ~SRecord();
        SRecord(const SRecord&) = delete;
        SRecord& operator=(const SRecord&) = delete;

        Win::HMENU hMenu;
        std::wstring sName;
        int nPos;
    };
    using CList = std::vector<std::unique_ptr<SRecord>>;

    static Win::HMENU Find(const CList& list, const std::list<std::wstring>& path);
    // The popup at the path, or null when there is none.
    static Win::HMENU TryFind(const CList& list, const std::list<std::wstring>& path);
    static Win::HMENU Insert(CList& list, const std::wstring& sName, int nPos);

    QM::SDK::ICommandsStorage* m_pStorage;
    Kit::CMenuBar* m_pMenuBar;
    CList m_defaultList;
    CList m_documentList;
    CList* m_pCurrentList = &m_defaultList;
    int m_nFillMode = kModeEveryMenu;
    Win::HMENU m_hCurrentMenu = nullptr;
    Win::HMENU m_hFirstMenu = nullptr;
    boost::weak_ptr<CQMMenu> m_pSelf;
};
