#pragma once
// The window of the docking bar "Project": the open project as a tree of folders and files
// under one project item. It mirrors the project model (filled when a project opens, changed
// item by item as the model announces nodes, emptied when it closes) and asks the model for
// every change; it offers the context menus of the project, folder and file items, opens files
// on double click or Enter, edits labels in place for renaming and removes the caret item on
// Delete. User-interface thread only.

#include "Interface/Projectory/IProjectBrowserCtrl.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IBarWnd.h"
#include "Lib/helpers/ConnectionList.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/TreeCtrl.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IContextMenu;
class IContextMenuManager;
class IView;
} // namespace QM::SDK

namespace QM::Projectory
{

class CProjectory;

class CProjectBrowserCtrl : public Win::CTreeCtrl,
                            public QM::SDK::IBarWnd,
                            public IProjectBrowserCtrl,
                            public boost::signals2::trackable
{
public:
    static constexpr Win::UINT kControlId = 12000;
    // The menu image strip: 0 save, 1 open, 2 remove, 3 rename (not used), 4 new folder.
    static constexpr Win::UINT kMenuImages = 2016;

    explicit CProjectBrowserCtrl(CProjectory* pModel);
    ~CProjectBrowserCtrl() override;

    // IBarWnd. Release does nothing: the component owns the bar.
    void Release() override {}
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;
    using Win::CTreeCtrl::Create;

    // IProjectBrowserCtrl
    SProjectNode GetSelectedItem() override;

    void SetApplication(QM::SDK::IApplication* pApp);
    void FillContextMenus(QM::SDK::IContextMenuManager* pManager);
    // Shows the menu of the item under the screen point; 0 when the point is on no item.
    int ShowContextMenu(Win::POINT ptScreen);

    void OnProjectOpened(IProjectory* pProjectory);
    void OnProjectClosed(IProjectory* pProjectory);
    void OnItemAdded(IProjectory::sibling_iterator it);
    void OnItemRemoved(IProjectory::sibling_iterator it);
    void OnItemChanged(IProjectory::sibling_iterator it);

    // What the commands of the tree ask for, on the action item.
    void AddNewFile(const std::wstring& sTemplate);
    void AddNewFolder();
    void OpenSelectedFile();
    void CloseSelectedFile();
    void SaveSelectedFile();
    void ShowInExplorer();
    void RenameSelected();
    void RemoveSelected();
    IProjectory::sibling_iterator GetActionNode();
    void CollapseAll();
    void Refresh();
    // The icons and sort order of every item, after files were added at once.
    void RefreshIcons();

    // Siblings: the project item, folders, files, each by the locale's case-insensitive order.
    static bool CompareNodes(const SProjectNode& a, const SProjectNode& b);

    // The item of a node (null when it has none), and the node of an item.
    Win::HTREEITEM ItemOf(const CProjectTree::SNode* pNode) const;
    CProjectTree::SNode* NodeOf(Win::HTREEITEM hItem) const;
    Win::HTREEITEM GetActionItem() const { return m_hActionItem; }
    QM::SDK::IContextMenu* ProjectMenu() const { return m_pProjectMenu; }
    QM::SDK::IContextMenu* FolderMenu() const { return m_pFolderMenu; }
    QM::SDK::IContextMenu* FileMenu() const { return m_pFileMenu; }

    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;
    void OnVScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;
    void OnItemExpanded(Win::HTREEITEM hItem, bool bExpanded, bool bByUser) override;
    void OnEndLabelEdit(Win::HTREEITEM hItem, const std::wstring* pText) override;

private:
    Win::HTREEITEM InsertNode(CProjectTree::SNode* pNode, Win::HTREEITEM hParent);
    void Fill();
    void Clear();
    void SortItem(Win::HTREEITEM hItem);
    int IconIndex(Win::HICON hIcon);
    Win::HICON MenuImage(int nIndex);
    void OpenFile(const std::wstring& sPath, bool bDefaultEncoding);
    void OnViewCreated(QM::SDK::IView* pView);
    void OnViewActivated(QM::SDK::IView* pView);
    void FillFileTemplates(QM::SDK::IContextMenu* pMenu, const std::vector<std::wstring>& path);
    // A separator, "Upload" and "Download" at the end of the menu.
    void AddTransferCommands(QM::SDK::IContextMenu* pMenu);
    // Forgets the action and clicked items when they lie in the subtree about to go.
    void ForgetItems(Win::HTREEITEM hTop);

    CProjectory* m_pModel;
    QM::SDK::IApplication* m_pApp = nullptr;
    bool m_bNewItemPending = false;
    Win::HTREEITEM m_hActionItem = nullptr;
    Win::HTREEITEM m_hClickedItem = nullptr;
    Win::CImageList m_images;
    bool m_bImages = false;
    std::map<Win::HICON, int> m_iconIndex;
    Win::CImageList m_menuImages;
    std::vector<Win::HICON> m_aMenuIcons;
    std::map<const CProjectTree::SNode*, Win::HTREEITEM> m_itemByNode;
    QM::SDK::IContextMenu* m_pProjectMenu = nullptr;
    QM::SDK::IContextMenu* m_pFolderMenu = nullptr;
    QM::SDK::IContextMenu* m_pFileMenu = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    // One a view, each gone with its view.
    QM::Helpers::CConnectionList m_viewLinks;
};

} // namespace QM::Projectory
