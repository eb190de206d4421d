#pragma once
// The kit's report list: rows of texts in columns under a header whose captions
// a user clicks to sort. Each row has an item data word and an image index.
// A header click calls Sort (column, ascending, add); the list's own Sort puts
// the sort marker on the column and orders the rows by text; subclasses sort
// their own way. User-interface thread only.

#include "Win/Gui/Wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CImageList;
}

namespace Kit
{

constexpr Win::DWORD LVS_REPORT = 0x0001;
constexpr Win::DWORD LVS_SMALLICON = 0x0002; // one column of icons and texts, no header
constexpr Win::DWORD LVS_SINGLESEL = 0x0004;
constexpr Win::DWORD LVS_SHOWSELALWAYS = 0x0008;

constexpr Win::DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr Win::DWORD LVS_EX_FULLROWSELECT = 0x00000020;
constexpr Win::DWORD LVS_EX_ONECLICKACTIVATE = 0x00000040;
constexpr Win::DWORD LVS_EX_INFOTIP = 0x00000400;

class CListCtrl : public Win::CWnd
{
public:
    CListCtrl();
    ~CListCtrl() override;

    bool CreateList(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rc, Win::DWORD dwStyle);

    // Columns
    int InsertColumn(int nColumn, const std::wstring& sCaption, int nWidth = 100);
    int GetColumnCount() const;
    std::wstring GetColumnCaption(int nColumn) const;
    // 0 for a column the list does not have.
    int GetColumnWidth(int nColumn) const;
    bool SetColumnWidth(int nColumn, int nWidth);

    // LVS_EX_GRIDLINES draws lines between the rows and the columns; rows are always selected
    // whole (LVS_EX_FULLROWSELECT), and the other bits are kept for GetExtendedStyle.
    void SetExtendedStyle(Win::DWORD dwExStyle);
    Win::DWORD GetExtendedStyle() const;

    // Rows: indexes count from 0; -1 where there is no such row.
    int InsertItem(int nItem, const std::wstring& sText, int nImage = 0);
    bool SetItemText(int nItem, int nColumn, const std::wstring& sText);
    std::wstring GetItemText(int nItem, int nColumn) const;
    bool SetItemData(int nItem, Win::UINT_PTR nData);
    Win::UINT_PTR GetItemData(int nItem) const;
    int GetItemImage(int nItem) const;
    bool DeleteItem(int nItem);
    void DeleteAllItems();
    int GetItemCount() const;
    // Scrolls the row into view.
    bool EnsureVisible(int nItem);
    // Orders the rows by their item data, keeping rows that compare equal in the order they
    // had (LVM_SORTITEMS with a stable sort); selected rows stay selected. No text is read or
    // written. Rows before nFirstUnsorted are in order already: only the others are taken out,
    // sorted and put back each at its place, after the rows equal to it.
    void SortItems(const std::function<bool(Win::UINT_PTR, Win::UINT_PTR)>& fnLess, int nFirstUnsorted = 0);

    // The header's sort marker: on one column, pointing up (ascending) or down.
    void SetSortColumn(int nColumn, bool bAscending, bool bAdd = false);
    void RemoveSortColumn();
    // The marked column, -1 when none.
    int GetSortColumn() const;
    bool IsSortAscending() const;

    // As a user's click on the column's caption.
    void ClickHeader(int nColumn);

    // The images of the rows' image indexes (not owned; null: none). Set it before adding rows.
    void SetImageList(Win::CImageList* pImages);

    // The selected row, -1 when none; SelectItem(-1) clears the selection. A change made by
    // the program is reported through OnSelectionChanged as one by the user.
    int GetSelectedItem() const;
    bool SelectItem(int nItem);
    // Every selected row, in list order. A list made without LVS_SINGLESEL lets the user select
    // several rows (Ctrl and Shift with the mouse and the keys).
    std::vector<int> GetSelectedItems() const;
    // Adds the row to the selection, or takes it out, leaving the other rows as they are.
    bool SetItemSelected(int nItem, bool bSelected);
    // The row under the point of the list's client area, -1 over empty space.
    int HitTest(Win::POINT pt) const;

    // As a user's press of the left (or right) button at the point of the client area.
    void PressAt(Win::POINT pt, bool bRight = false);
    // As a user's double-click of the left button at the point of the client area.
    void DoubleClickAt(Win::POINT pt);

    // Called for a header click; bAscending is the opposite of the marker's direction on that
    // column (ascending for a column not marked).
    virtual void Sort(int nColumn, bool bAscending, bool bAdd);

protected:
    // A button press on the rows' area, before the list acts on it; false swallows the press,
    // as a list view's owner that does not pass WM_LBUTTONDOWN on. Double-clicks come here as
    // presses too.
    virtual bool OnItemAreaPress(Win::POINT pt, bool bRight) { return true; }
    // A double-click of the left button on the rows' area, after OnItemAreaPress let it pass.
    virtual void OnItemAreaDoubleClick(Win::POINT pt) {}
    // After the selection changed.
    virtual void OnSelectionChanged() {}

    QWidget* CreateWidget(QWidget* pParent) override;

private:
    struct SPrivate;
    class CPressFilter;
    std::unique_ptr<SPrivate> m_p;
};

} // namespace Kit
