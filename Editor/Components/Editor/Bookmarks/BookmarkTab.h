#pragma once
// The "Bookmarks" tab: every bookmark as a two-level tree, one row per file
// (in path order) and under it one row per bookmark (in line order) with its
// name, 1-based line and the line's current text. A double click or "Go to"
// jumps, "Rename" edits the name in place, Delete removes the bookmark. The
// editor component owns the tab; the docking bar only shows its window.

#include "Interface/SDK/IBarWnd.h"
#include "Lib/TreeCtrl/ScTreeCtrl.h"
#include "Win/Gui/Wnd.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <string>

namespace QM::SDK
{
class ICommand;
class IContextMenu;
class IContextMenuManager;
} // namespace QM::SDK

namespace QM::Editor
{

class CBookmark;
class CBookmarkManager;
class CBookmarkNavigator;

struct SBookTreeData
{
    // The file of a file row; empty for a bookmark row.
    std::wstring text;
    // The bookmark of a bookmark row; null for a file row.
    CBookmark* bookmark = nullptr;

    // File rows by path, bookmark rows by line.
    bool operator<(const SBookTreeData& other) const;
};

class CBookmarkTab;

class SBookTreeDataAdapter : public BaseAdapter<SBookTreeData>
{
public:
    void Bind(CBookmarkTab* pTab) { m_pTab = pTab; }

    std::vector<std::wstring> GetColumnTexts(const SBookTreeData& value) override;
    SBookTreeData MakeItem(std::vector<std::wstring> aTexts) override;
    Win::HICON GetIcon(bool bExpanded, const SBookTreeData& value) override;
    void OnDblClick(const SBookTreeData& value, int nColumn) override;
    void OnContextMenu(const SBookTreeData& value, int nColumn, int x, int y) override;
    bool OnEndEdit(iterator node, std::wstring sText, int nColumn) override;
    bool OnKey(iterator node, unsigned nKey) override;

private:
    CBookmarkTab* m_pTab = nullptr;
};

class CBookmarkTab : public Win::CWnd, public QM::SDK::IBarWnd
{
public:
    using TModel = sigtree<SBookTreeData>;
    using TControl = CscTreeCtrl<SBookTreeData, SBookTreeDataAdapter>;

    CBookmarkTab(CBookmarkManager& manager, CBookmarkNavigator& navigator);
    ~CBookmarkTab() override;

    using Win::CWnd::Create;

    // IBarWnd. Release destroys the window only: the editor component owns the object.
    void Release() override;
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    void OnBookmarkAdded(CBookmark* pBookmark);
    void OnBookmarkRemoved(CBookmark* pBookmark);
    // Selects the bookmark's row with its file row expanded.
    void SelectBookmark(CBookmark* pBookmark);
    // Rebuilds the rows and redraws.
    void Refresh();
    // Opens the in-place editor on the selected bookmark's name.
    void RenameSelected();
    // 1 toggles the selected row, 2 expands all, 3 collapses all.
    void ExpandCollapse(int nKind);

    // The context menus, built when the frame asks for them; the commands
    // they hold act on the row the menu was opened for.
    void FillContextMenus(QM::SDK::IContextMenuManager* pManager);
    void ShowBookmarkMenu(CBookmark* pBookmark, int x, int y);
    void ShowFileMenu(int x, int y);
    CBookmark* GetContextBookmark() const { return m_pContextBookmark; }

    CBookmarkManager& Manager() { return m_manager; }
    CBookmarkNavigator& Navigator() { return m_navigator; }
    TModel& Model() { return m_model; }
    TControl& Control() { return m_control; }

    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    void OnSetFocus(Win::CWnd* pOldWnd) override;

private:
    TModel::iterator FindRow(CBookmark* pBookmark) const;

    TModel m_model;
    TControl m_control;
    CBookmarkManager& m_manager;
    CBookmarkNavigator& m_navigator;
    QM::SDK::IContextMenu* m_pBookmarkMenu = nullptr;
    QM::SDK::IContextMenu* m_pFileMenu = nullptr;
    CBookmark* m_pContextBookmark = nullptr;
    boost::signals2::scoped_connection m_added;
    boost::signals2::scoped_connection m_removed;
    boost::signals2::scoped_connection m_shown;
    boost::signals2::scoped_connection m_moved;
};

} // namespace QM::Editor
