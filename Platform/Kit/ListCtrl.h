#pragma once
// The kit's report list: rows of texts in columns under a header whose captions
// a user clicks to sort. Each row has an item data word and an image index.
// A header click calls Sort (column, ascending, add); the list's own Sort puts
// the sort marker on the column and orders the rows by text; subclasses sort
// their own way. User-interface thread only.

#include "Win/Gui/Wnd.h"

#include <memory>
#include <string>

namespace Kit
{

constexpr Win::DWORD LVS_REPORT = 0x0001;
constexpr Win::DWORD LVS_SHOWSELALWAYS = 0x0008;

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
    // Stops (false) or resumes (true) drawing while many rows change.
    void SetRedraw(bool bRedraw);

    // The header's sort marker: on one column, pointing up (ascending) or down.
    void SetSortColumn(int nColumn, bool bAscending, bool bAdd = false);
    void RemoveSortColumn();
    // The marked column, -1 when none.
    int GetSortColumn() const;
    bool IsSortAscending() const;

    // As a user's click on the column's caption.
    void ClickHeader(int nColumn);

    // Called for a header click; bAscending is the opposite of the marker's direction on that
    // column (ascending for a column not marked).
    virtual void Sort(int nColumn, bool bAscending, bool bAdd);

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

private:
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
};

} // namespace Kit
