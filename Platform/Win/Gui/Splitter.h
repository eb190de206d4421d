#pragma once
// A static splitter window: a grid of cells, rows of columns, with bars the user drags between
// them. A cell holds the child window whose control identifier is IdFromRowCol of the cell: a
// window is placed by making it a child of the splitter (SetParent) with that identifier, and
// RecalcLayout puts it into its cell; moved out again, it leaves the cell empty. Sizes are the
// cells' own, in pixels; a size read while the splitter is hidden is the last one shown.
// User-interface thread only.

#include "Win/Gui/Wnd.h"

#include <memory>

namespace Win
{

class CSplitterWnd : public CWnd
{
public:
    // The identifier of the first pane, as frames number their main pane.
    static constexpr UINT kFirstPaneId = 0xE900;
    // At most this many rows and columns.
    static constexpr int kMaxCells = 16;

    CSplitterWnd();
    ~CSplitterWnd() override;

    // Makes the window with the grid of nRows by nColumns cells (1 to 16 each) in pParent's client
    // area. False when the numbers are out of range or the window cannot be made.
    bool CreateStatic(CWnd* pParent, int nRows, int nColumns, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = kFirstPaneId);

    int GetRowCount() const;
    int GetColumnCount() const;
    static UINT IdFromRowCol(int nRow, int nColumn) { return kFirstPaneId + UINT(nRow) * 16 + UINT(nColumn); }
    // The window in the cell; null when it is empty.
    CWnd* GetPane(int nRow, int nColumn) const;

    // The current and the minimum height of a row; sizes outside the grid read as 0.
    void GetRowInfo(int nRow, int& cyCurrent, int& cyMin) const;
    // The height the row is given at the next layout (the last row takes what is left) and the
    // height it cannot be made smaller than.
    void SetRowInfo(int nRow, int cyIdeal, int cyMin);
    void GetColumnInfo(int nColumn, int& cxCurrent, int& cxMin) const;
    void SetColumnInfo(int nColumn, int cxIdeal, int cxMin);

    // Makes the cell the active one and gives its window (pWnd when given) the keyboard.
    void SetActivePane(int nRow, int nColumn, CWnd* pWnd = nullptr);
    // The active cell's window; its row and column when asked. Null (and -1) before any.
    CWnd* GetActivePane(int* pRow = nullptr, int* pColumn = nullptr) const;

    // Puts every child window carrying a cell's identifier into its cell and gives the rows and
    // columns their sizes.
    void RecalcLayout();

protected:
    void OnSize(UINT nType, int cx, int cy) override;

private:
    struct SGrid;
    std::unique_ptr<SGrid> m_pGrid;
};

} // namespace Win
