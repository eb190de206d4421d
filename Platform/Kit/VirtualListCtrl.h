#pragma once
// The kit's owner-data report list: it keeps no rows of its own, only their number. Whenever it
// draws a row (or shows a row's tooltip) it asks its subclass for that row's texts, image and
// tooltip, so a list of fifty thousand candidates costs nothing until a row comes into view.
// With LVS_OWNERDRAWFIXED the subclass paints each whole row itself (DrawItem). Navigation keys
// sent to it as WM_KEYDOWN move the selection as the user's keys do, so an edit box beside it
// can steer it. A double-click on the rows' area notifies the parent with WM_NOTIFY (NM_DBLCLK).
// User-interface thread only.

#include "Kit/ListCtrl.h"
#include "Win/Gui/Dialog.h"

#include <memory>
#include <string>

namespace Win
{
class CImageList;
}

namespace Kit
{

constexpr Win::DWORD LVS_OWNERDRAWFIXED = 0x0400;
constexpr Win::DWORD LVS_OWNERDATA = 0x1000;
constexpr Win::DWORD LVS_NOCOLUMNHEADER = 0x4000;

// SetItemCountEx: the rows that stay keep their place on the screen.
constexpr Win::DWORD LVSICF_NOINVALIDATEALL = 0x00000001;

// The head of a WM_NOTIFY message: wParam is the control's identifier, lParam points to this.
struct NMHDR
{
    Win::HWND hwndFrom = nullptr;
    Win::UINT_PTR idFrom = 0;
    Win::UINT code = 0;
};
constexpr Win::UINT NM_DBLCLK = Win::UINT(-3);

class CVirtualListCtrl : public Win::CWnd
{
public:
    CVirtualListCtrl();
    ~CVirtualListCtrl() override;

    // LVS_REPORT is implied; LVS_SINGLESEL, LVS_SHOWSELALWAYS, LVS_OWNERDRAWFIXED and
    // LVS_NOCOLUMNHEADER are heard.
    bool CreateList(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rc, Win::DWORD dwStyle);
    // The list's LVS_* styles after removing and adding bits.
    void ModifyListStyle(Win::DWORD dwRemove, Win::DWORD dwAdd);
    Win::DWORD GetListStyle() const;
    void SetExtendedStyle(Win::DWORD dwExStyle);
    Win::DWORD GetExtendedStyle() const;

    // Columns
    int InsertColumn(int nColumn, const std::wstring& sCaption, int nWidth = 0);
    int GetColumnCount() const;
    std::wstring GetColumnCaption(int nColumn) const;
    // 0 for a column the list does not have.
    int GetColumnWidth(int nColumn) const;
    bool SetColumnWidth(int nColumn, int nWidth);

    // Rows: the count only. The rows are asked for again when they are next drawn.
    void SetItemCountEx(int nCount, Win::DWORD dwFlags = LVSICF_NOINVALIDATEALL);
    int GetItemCount() const;
    // Row texts, image and tooltip as the list shows them (what the subclass answers).
    std::wstring GetItemText(int nItem, int nColumn) const;
    int GetItemImage(int nItem) const;
    std::wstring GetItemTip(int nItem) const;

    // The images of the rows' image indexes (not owned; null: none).
    void SetImageList(Win::CImageList* pImages);
    Win::CImageList* GetImageList() const;

    // The selected row, -1 when none. SelectItem selects and focuses the row and scrolls it
    // into view; -1 clears the selection.
    int GetSelectedItem() const;
    bool SelectItem(int nItem);
    // Scrolls so that the row is the topmost in view (as far as the list can scroll).
    void ScrollRowToTop(int nItem);
    // The topmost row in view, 0 for an empty list.
    int GetTopIndex() const;
    // The rows that fit in the view at once (at least 1).
    int GetCountPerPage() const;
    // The row's rectangle in the client area; empty for a row the list does not have.
    Win::RECT GetItemRect(int nItem) const;
    int HitTest(Win::POINT pt) const;
    // Repaints the rows in view now.
    void RedrawNow();

    // As a user's double-click of the left button at the point of the client area.
    void DoubleClickAt(Win::POINT pt);

protected:
    // The row on demand: the text of a column, the image index (-1: none), the tooltip.
    virtual std::wstring GetRowText(int nItem, int nColumn) const { return {}; }
    virtual int GetRowImage(int nItem) const { return -1; }
    virtual std::wstring GetRowTip(int nItem) const { return {}; }
    // With LVS_OWNERDRAWFIXED: paints the whole row, rcItem spanning every column from the
    // row's left edge (moved with the horizontal scroll).
    virtual void DrawItem(Win::DRAWITEMSTRUCT* pDrawItem) {}

    // Up, Down, Page Up, Page Down, Home and End move the selection; other keys go on.
    void OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;
    QWidget* CreateWidget(QWidget* pParent) override;

private:
    struct SPrivate;
    friend struct SPrivate;
    class CRowModel;
    class CRowView;
    std::unique_ptr<SPrivate> m_p;
};

} // namespace Kit
