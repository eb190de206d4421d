#pragma once
// The data grid the host gives the database client: the IGridControl face over the grid
// window (CDBGridImpl). The window is created as a child of the client's window; the control
// goes with it.

#include "Interface/SDK/IGridControl.h"

#include <memory>

namespace Win
{
class CWnd;
}
namespace QM::SDK
{
class IHotKeyManager;
}
class CDBGridImpl;

class CGridControl : public QM::SDK::IGridControl
{
public:
    // Creates the grid window in pParent (control 1, visible, empty rectangle); when it cannot be
    // made the control is left without a window. pHotKeys (may be null) serves the long-text
    // editor's menu keys.
    CGridControl(Win::CWnd* pParent, QM::SDK::IHotKeyManager* pHotKeys);
    ~CGridControl() override;

    void Move(int nLeft, int nTop, int nRight, int nBottom) override;
    bool Show(int nShowCommand) override;
    void AddColumn(int nKind, const std::wstring& sCaption) override;
    void SetDataHandler(std::int64_t nRowCount, QM::SDK::IDBDataHandler* pHandler) override;
    void RemoveAllColumns() override;
    int GetCurrentRow() override;
    int GetRowCount() override;
    void MoveFirst() override;
    void MovePageUp() override;
    void MovePrevious() override;
    void MoveNext() override;
    void MovePageDown() override;
    void MoveLast() override;
    void DeleteSelected() override;
    void Refresh() override;
    bool IsEditing() override;
    bool EditCurrent() override;
    void Post() override;
    void CancelEdit() override;
    int AddRow() override;
    void SetReadOnly(bool bReadOnly) override;
    void Clear() override;
    bool HasSelection() override;
    void CopySelection() override;
    void GetSort(int& nColumn, bool& bAscending) override;

    // The grid window (null when it could not be made or is gone).
    CDBGridImpl* GetGridWindow() const;
    void RememberSort(int nColumn, bool bAscending)
    {
        m_nSortColumn = nColumn;
        m_bSortAscending = bAscending;
    }
    // The grid window is destroyed: the control goes with it.
    void WindowGone();

private:
    // Commits, then selects the row the function gives from the current row.
    template <class F> void MoveTo(F target);

    std::unique_ptr<CDBGridImpl> m_pGrid;
    Win::CWnd* m_pParent;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
};
