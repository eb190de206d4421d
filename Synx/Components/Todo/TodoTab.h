#pragma once
// The "TODO" docking bar: the task markers known to the TODO manager as a
// two-level tree, one row per file (in path order) with its tasks under it (in
// line and column order), in the columns "Task" and "Line". A double click or
// Enter on a task opens its file there. The manager owns the bar, feeds it and
// answers its menus.

#include "Interface/SDK/IBarWnd.h"
#include "Interface/SyntaxParser/ITodoHandler.h"
#include "Lib/TreeCtrl/ScTreeCtrl.h"
#include "Win/Gui/Wnd.h"

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CTodoManager;

class CTodoTreeDataAdapter : public BaseAdapter<STodoItem>
{
public:
    void Bind(CTodoManager* pManager, Win::CWnd* pBar)
    {
        m_pManager = pManager;
        m_pBar = pBar;
    }

    std::vector<std::wstring> GetColumnTexts(const STodoItem& value) override;
    STodoItem MakeItem(std::vector<std::wstring> aTexts) override;
    Win::HICON GetIcon(bool bExpanded, const STodoItem& value) override;
    void OnDblClick(const STodoItem& value, int nColumn) override;
    void OnContextMenu(const STodoItem& value, int nColumn, int x, int y) override;
    bool OnKey(iterator node, unsigned nKey) override;

private:
    CTodoManager* m_pManager = nullptr;
    Win::CWnd* m_pBar = nullptr;
};

class CTodoTab : public Win::CWnd, public QM::SDK::IBarWnd
{
public:
    using TModel = sigtree<STodoItem>;
    using TControl = CscTreeCtrl<STodoItem, CTodoTreeDataAdapter>;

    explicit CTodoTab(CTodoManager* pManager);
    ~CTodoTab() override;
    CTodoTab(const CTodoTab&) = delete;
    CTodoTab& operator=(const CTodoTab&) = delete;

    using Win::CWnd::Create;

    // IBarWnd. Release destroys the window only: the manager owns the object.
    void Release() override;
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    // Replaces the tasks of a file: an empty list takes its row away. A file row that stays
    // keeps its expanded state; a new one starts collapsed.
    void SetFileItems(const std::wstring& sPath, const std::vector<STodoItem>& aItems);
    void RemoveFiles(const std::vector<std::wstring>& aPaths);
    // 1 toggles the selected row, 2 expands all, 3 collapses all.
    void ExecuteTreeAction(int nAction);

    TModel& Model() { return m_model; }
    TControl& Control() { return m_control; }
    // The top-level row of the path; an empty iterator when there is none.
    TModel::iterator FindFile(const std::wstring& sPath) const;

    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    void OnSetFocus(Win::CWnd* pOldWnd) override;

private:
    void Relayout();
    // Whether the file row's tasks are the items, in the order the rows keep.
    static bool HasItems(TModel::iterator file, const std::vector<STodoItem>& aItems);

    TModel m_model;
    TControl m_control;
    CTodoManager* m_pManager;
};

} // namespace QM::SyntaxParser
