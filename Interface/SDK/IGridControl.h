#pragma once
// The data grid the host offers the database client: a child frame creates it in a window
// the client owns (IChildFrame::CreateGridControl). The client adds the columns of a result,
// attaches a data handler that owns the rows (the grid stores none), and drives navigation,
// insertion, deletion, posting and refreshing through it. The grid window goes with its
// parent window, and the control with it: nobody deletes the control through this face.
// User-interface thread only.

#include "Win/Types.h"

#include <cstdint>
#include <string>

namespace QM::SDK
{

class IDBDataHandler;

// The window message the grid sends its parent after every SetDataHandler (both parameters 0).
constexpr Win::UINT kGridDataHandlerSetMessage = 2044;

class IGridControl
{
public:
    // Moves the grid window to the rectangle (in its parent) and repaints.
    virtual void Move(int nLeft, int nTop, int nRight, int nBottom) = 0;
    // Shows or hides the grid window (SW_*); returns whether it was visible before.
    virtual bool Show(int nShowCommand) = 0;
    // Appends a column of a kind: 2 integer, 3 float, 4 date, 5 time, 6 date and time, 7 and 8
    // long text, anything else text.
    virtual void AddColumn(int nKind, const std::wstring& sCaption) = 0;
    // Attaches the handler (not owned) with that many rows (the low 32 bits count).
    virtual void SetDataHandler(std::int64_t nRowCount, IDBDataHandler* pHandler) = 0;
    virtual void RemoveAllColumns() = 0;
    // The row of the current cell; -1 when there is none.
    virtual int GetCurrentRow() = 0;
    virtual int GetRowCount() = 0;
    // Each commits first; a failed commit stops the move.
    virtual void MoveFirst() = 0;
    virtual void MovePageUp() = 0;
    virtual void MovePrevious() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePageDown() = 0;
    virtual void MoveLast() = 0;
    // Drops the pending new row if there is one; else asks and deletes the selected rows.
    virtual void DeleteSelected() = 0;
    // Drops the pending new row if there is one; else has the handler read the table again.
    virtual void Refresh() = 0;
    // A pending new row exists, or the current cell has an open editor.
    virtual bool IsEditing() = 0;
    // Opens the current cell's editor; false when there is no current row.
    virtual bool EditCurrent() = 0;
    // Closes an open editor keeping its text, then commits a pending new row.
    virtual void Post() = 0;
    // Drops the pending new row, or closes the editor dropping its text and reloads the cell.
    virtual void CancelEdit() = 0;
    // Appends the pending new row (or keeps the one there is); returns its index.
    virtual int AddRow() = 0;
    virtual void SetReadOnly(bool bReadOnly) = 0;
    // Removes every column and every row.
    virtual void Clear() = 0;
    // A selected block spans at least one column.
    virtual bool HasSelection() = 0;
    // The selection as text on the clipboard.
    virtual void CopySelection() = 0;
    // The remembered sort column (-1 for none) and direction.
    virtual void GetSort(int& nColumn, bool& bAscending) = 0;

protected:
    virtual ~IGridControl() = default;
};

} // namespace QM::SDK
