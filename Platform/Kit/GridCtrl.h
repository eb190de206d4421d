#pragma once
// The kit's data grid in virtual mode: the grid never stores rows. It knows the number of
// rows and its columns; whenever it needs a cell (to paint it, to edit it, to copy it) it asks
// the cell callback for that cell's value and data word and hands them to a cell item of the
// column's item class, which formats, draws and edits the value. A paint asks for the shown
// cells only.
//
// Selection is a list of rectangular blocks (a click makes one, Ctrl adds one, Shift extends
// the last); the current cell is the one the keyboard moves. The row header at the left draws
// through OnDrawRowHeader, so an owner can put a marker there; the column header shows a sort
// indicator. Cells are edited in place with an editor the item's kind chooses: integer spin,
// float, date, time, date and time, text with a length limit; button cells draw a button that
// calls the item. User-interface thread only.

#include "Win/Gui/Wnd.h"
#include "Win/Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CDC;
}

namespace Kit
{

class CGridCtrl;

// The in-place editor an item opens.
enum class EGridEditor
{
    Text,     // a line of text; digits, '-' and '.' only for a value that is not a string
    Integer,  // a spin box over the item's range; the item's valid characters only
    Float,    // a number: digits, '-' and '.'
    Date,     // the date part of a date picker
    Time,     // the time part
    DateTime, // both
    None      // no editor
};

// Column alignment (the header's HDF_* values).
constexpr int HDF_LEFT = 0;
constexpr int HDF_RIGHT = 1;
constexpr int HDF_CENTER = 2;

// One cell as the grid handles it: its value and data word, filled from the cell callback.
class CGridItem
{
public:
    virtual ~CGridItem() = default;

    Win::VARIANT m_value;
    Win::DWORD m_dwData = 0;
    // The longest text its editor takes; 0 for no limit.
    int m_nTextLimit = 0;
    // Text editors accept only these characters when not empty.
    std::wstring m_sValidChars;
    // Integer editors: the spin range.
    int m_nMin = 0;
    int m_nMax = 0;
    // The cell draws a button at its right; a click on it calls OnClickButton.
    bool m_bHasButton = false;

    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    CGridCtrl* GetOwnerList() const { return m_pGrid; }

    virtual EGridEditor GetEditorKind() const;
    // The text the cell shows; a date as the user's locale formats it.
    virtual std::wstring FormatItem() const;
    // Takes an editor's text into the value; false rejects it (the editor stays open).
    virtual bool TextToVar(const std::wstring& sText);
    // Draws the value inside the cell rectangle (the text colour is set for the cell's state).
    virtual void OnDrawValue(Win::CDC* pDC, Win::RECT rect);
    // A click on the cell's button.
    virtual void OnClickButton() {}

private:
    friend class CGridCtrl;
    int m_nRow = -1;
    int m_nColumn = -1;
    CGridCtrl* m_pGrid = nullptr;
};

// A cell edited with the date-time picker: its editor kind tells which parts it shows.
class CGridDateTimeItem : public CGridItem
{
public:
    explicit CGridDateTimeItem(EGridEditor eKind) : m_eKind(eKind) {}
    EGridEditor GetEditorKind() const override { return m_eKind; }
    std::wstring FormatItem() const override;
    // An empty text is the zero date-time; other texts in the user's locale format.
    bool TextToVar(const std::wstring& sText) override;

private:
    EGridEditor m_eKind;
};

// A date, a time or both as the user's locale writes them (short formats); a date-time value
// that is not a date gives an empty text.
std::wstring FormatLocaleDate(const Win::VARIANT& value, EGridEditor eParts);
// Reads such a text back; false when it is not one.
bool ParseLocaleDate(const std::wstring& sText, EGridEditor eParts, Win::DATE& date);

// A block of cells, both ends included.
struct SGridRange
{
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    friend bool operator==(const SGridRange&, const SGridRange&) = default;
};

class CGridCtrl : public Win::CWnd
{
public:
    using CItemFactory = std::function<std::unique_ptr<CGridItem>()>;
    // Fills the value and data word of one cell; false when it has none.
    using CCellCallback = std::function<bool(int nRow, int nColumn, Win::VARIANT& value, Win::DWORD& dwData)>;

    CGridCtrl();
    ~CGridCtrl() override;

    bool CreateGrid(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rc,
                    Win::DWORD dwStyle = Win::WS_CHILD | Win::WS_VISIBLE);

    // Virtual mode: the callback gives every cell; the grid keeps none.
    void EnableVirtualMode(CCellCallback callback);
    void SetVirtualRows(int nRows);
    int GetVirtualRowCount() const;
    // The item class of columns inserted without one.
    void SetDefaultItemFactory(CItemFactory factory);

    // Columns; InsertColumn at -1 (or past the end) appends. Returns the column's index.
    int InsertColumn(int nPos, const std::wstring& sCaption, int nWidth, CItemFactory factory = {});
    void DeleteAllColumns();
    int GetColumnCount() const;
    std::wstring GetColumnName(int nColumn) const;
    int GetColumnWidth(int nColumn) const;
    void SetColumnAlign(int nColumn, int nAlign);
    int GetColumnAlign(int nColumn) const;

    // A cell as the callback gives it now, in its column's item class; null outside the grid.
    std::unique_ptr<CGridItem> MakeItem(int nRow, int nColumn) const;
    // How often the callback was asked, for whoever measures the grid.
    long long GetCallbackCount() const;

    // The current cell (-1 when there is none) and the selection.
    int GetCurRow() const;
    int GetCurColumn() const;
    // Makes the cell current and selects it (bWholeRow: its whole row), replacing the selection.
    void SetCurSel(int nRow, int nColumn, bool bWholeRow);
    // Adds a block to the selection (Ctrl+click) without moving the current cell.
    void AddSelection(const SGridRange& range);
    void ClearSelection();
    // In the order they were made.
    std::vector<SGridRange> GetSelectedBlocks() const;
    void EnsureVisible(int nRow, int nColumn);
    int GetTopRow() const;
    // Rows that fit in the cell area (the last may be cut).
    int GetVisibleRowCount() const;
    // A cell's rectangle in client coordinates (empty when it is not shown).
    Win::RECT GetCellRect(int nRow, int nColumn) const;
    Win::RECT GetRowHeaderRect(int nRow) const;
    Win::RECT GetHeaderRect(int nColumn) const;
    int GetRowHeight() const;

    // The header's sort indicator; -1 when none is shown.
    void SetSortColumn(int nColumn, bool bAscending);
    void RemoveSortColumn();
    int GetSortColumn() const;
    bool IsSortAscending() const;

    // In-place editing. EditItem opens the cell's editor (false when it opens none);
    // EndEditItem closes it, taking its text (bCommit) or dropping it. Taking a text the item
    // rejects keeps the editor open and returns false.
    bool EditItem(int nRow, int nColumn);
    bool EndEditItem(bool bCommit);
    bool IsEditing() const;
    int GetEditRow() const;
    int GetEditColumn() const;
    // The open editor's text; SetEditText replaces it as typing would.
    std::wstring GetEditText() const;
    void SetEditText(const std::wstring& sText);
    bool IsEditReadOnly() const;
    // The item being edited; null when no editor is open.
    CGridItem* GetEditItem() const;

    void SetReadOnly(bool bReadOnly = true);
    bool IsReadOnly() const;
    // Repaints one row (cells and header).
    void InvalidateRow(int nRow);

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

    // Overridables, called as the user works the grid.
    // The row header of a row is painted; pDC draws over the header's face.
    virtual void OnDrawRowHeader(Win::CDC* pDC, int nRow, Win::RECT rect) {}
    // A header click; the default shows the sort indicator in that direction.
    virtual void OnHeaderClick(int nColumn, bool bAscending) { SetSortColumn(nColumn, bAscending); }
    // A press of the left button on a cell (or row header: nColumn -1) before the grid acts on
    // it; false drops the click.
    virtual bool OnBeforeClick(int nRow, int nColumn) { return true; }
    // A key before the grid handles it; true when handled.
    virtual bool OnGridKeyDown(Win::UINT nVirtKey, bool bCtrl, bool bShift) { return false; }
    // The editor is about to open on the item; false opens none.
    virtual bool OnBeginEdit(CGridItem* pItem) { return !pItem->m_value.IsEmpty(); }
    // The editor's text was taken into the item and differs from what the cell held.
    virtual void OnItemChanged(CGridItem* pItem) {}
    // The item rejected the editor's text.
    virtual void OnEditRejected(CGridItem* pItem) {}
    // The editor lost the keyboard focus to another window; false keeps it open.
    virtual bool OnEditorFocusLost() { return true; }
    // The grid got the keyboard focus.
    virtual void OnGridFocus() {}
    // A click on a button cell.
    virtual void OnButtonClicked(CGridItem* pItem) { pItem->OnClickButton(); }

private:
    struct SPrivate;
    class CWidget;
    class CCells;
    class CRowHeader;
    friend class CWidget;
    friend class CCells;
    friend class CRowHeader;
    std::unique_ptr<SPrivate> m_p;
};

} // namespace Kit
