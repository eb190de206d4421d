#pragma once
// The database grid's window: the kit's grid in virtual mode over a data handler, with the
// pending new row (its marker in the row header), typed cells, cell changes written at once,
// commits before moves, deletion of the selected rows, sorting by a header click and copying
// as text.

#include "Interface/SDK/IDBDataHandler.h"
#include "Kit/GridCtrl.h"
#include "Quillmere/DBGrid/BitmapDC.h"

#include <map>
#include <string>

namespace QM::SDK
{
class IHotKeyManager;
}
class CGridControl;

class CDBGridImpl : public Kit::CGridCtrl
{
public:
    // The row marker of the pending new row and where it is drawn in the row header.
    static constexpr int kMarkerBitmap = 221;
    static constexpr Win::COLORREF kMarkerTransparent = Win::RGB(255, 128, 64);

    CDBGridImpl(CGridControl* pControl, QM::SDK::IHotKeyManager* pHotKeys);
    ~CDBGridImpl() override;

    void SetHandler(QM::SDK::IDBDataHandler* pHandler) { m_pHandler = pHandler; }
    // The control is going first: the window no longer takes it along.
    void WindowGoneWithoutControl() { m_pControl = nullptr; }
    QM::SDK::IDBDataHandler* GetHandler() const { return m_pHandler; }

    // The pending new row: its index (-1 for none) and whether it was changed.
    int GetNewRow() const { return m_nNewRow; }
    bool IsNewRowModified() const { return m_bNewRowModified; }
    int AddNewRow();
    void DropNewRow();
    // Forgets the pending row (a new handler or an emptied grid) and tells the handler.
    void ResetNewRow(bool bDiscard);

    // Commits the pending row or the selected row; false stops whatever asked for it.
    bool Commit();
    // Selects the row as a whole at the column and scrolls it into view.
    void SelectRow(int nRow, int nColumn);
    void DeleteSelectedRows();
    void RestoreSortIndicator();
    // Requery (null, 0), the current row selected again, the sort indicator restored.
    void RefreshAfterStore();
    std::wstring SelectionText() const;
    // Stores a cell's new value (a changed cell, the long-text editor's result).
    void CellChanged(int nRow, int nColumn, const Win::VARIANT& value);
    // Closes the editor dropping its text and reads the current cell again.
    void CancelCellEdit();

    // The cell as the grid shows it: the pending row's changes over the handler's values.
    bool GetCell(int nRow, int nColumn, Win::VARIANT& value, Win::DWORD& dwData) const;

protected:
    void PostNcDestroy() override;
    void OnDrawRowHeader(Win::CDC* pDC, int nRow, Win::RECT rect) override;
    void OnHeaderClick(int nColumn, bool bAscending) override;
    bool OnBeforeClick(int nRow, int nColumn) override;
    bool OnGridKeyDown(Win::UINT nVirtKey, bool bCtrl, bool bShift) override;
    bool OnBeginEdit(Kit::CGridItem* pItem) override;
    void OnItemChanged(Kit::CGridItem* pItem) override;
    void OnEditRejected(Kit::CGridItem* pItem) override;
    bool OnEditorFocusLost() override { return !m_bAfterError; }
    void OnGridFocus() override { m_bAfterError = false; }
    void OnButtonClicked(Kit::CGridItem* pItem) override;

private:
    void ShowStoreError(const std::wstring& sError);
    // Leaving the pending row for another row: false keeps the user on it.
    bool LeaveNewRow();

    CGridControl* m_pControl;
    QM::SDK::IHotKeyManager* m_pHotKeys;
    QM::SDK::IDBDataHandler* m_pHandler = nullptr;
    int m_nNewRow = -1;
    bool m_bNewRowModified = false;
    // The current cell when the pending row was added, selected again when it is dropped.
    int m_nRowBeforeNew = -1;
    int m_nColumnBeforeNew = -1;
    // The pending row's cells the user changed, by column: the handler gets them with the row.
    std::map<int, Win::VARIANT> m_newRowValues;
    bool m_bCancelling = false;
    // An error message took the focus: the open editor stays open until the grid has it again.
    bool m_bAfterError = false;
    QM::CBitmapDC m_marker{kMarkerBitmap};
};
