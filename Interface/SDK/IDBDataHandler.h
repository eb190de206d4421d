#pragma once
// What the data grid (IGridControl) asks of the rows it shows: the database client's table
// implements IDBDataHandler and owns the rows; the grid hands it one row at a time as an
// IDBItem to store. Cell values are variants; VT_EMPTY is NULL. The data word of a cell is
// whatever the handler returned with its value, passed back unchanged. User-interface thread
// only.

#include "Win/Variant.h"

#include <string>

namespace QM::SDK
{

class IGridControl;

// One grid row handed to the handler: its index and, per column in order, the field name (the
// column caption), the value and the data word.
class IDBItem
{
public:
    virtual int GetFieldCount() = 0;
    // Fills the three outputs; false outside the row.
    virtual bool GetField(int nIndex, std::wstring& sName, Win::VARIANT& value, Win::DWORD& dwData) = 0;
    virtual int GetRow() = 0;

protected:
    virtual ~IDBItem() = default;
};

class IDBDataHandler
{
public:
    // One cell; with bLoad the handler fetches rows it does not hold. False when it has none.
    virtual bool GetFieldValue(int nRow, int nColumn, Win::VARIANT& value, Win::DWORD& dwData, bool bLoad) = 0;
    // Deletes the record shown at the row; false on failure.
    virtual bool DeleteRecord(int nRow) = 0;
    // Reads the table again and refills the grid (RemoveAllColumns, AddColumn, SetDataHandler,
    // or Clear on failure); a null grid control means the one given before.
    virtual bool Requery(IGridControl* pGridControl, int nFlag) = 0;
    // Stores one cell; false with an error text on failure.
    virtual bool UpdateField(int nRow, int nColumn, const Win::VARIANT& value, std::wstring& sError) = 0;
    // Fills an empty variant with an empty value of the column's type.
    virtual void GetDefaultValue(int nColumn, Win::VARIANT& value) = 0;
    // Sets the longest text of character, text and binary columns; leaves it otherwise.
    virtual void GetFieldLength(int nColumn, int& nLength) = 0;
    // Stores the pending new row; false with an error text on failure.
    virtual bool InsertRecord(IDBItem* pItem, std::wstring& sError) = 0;
    // Stores an existing row from its current values; false with an error text on failure.
    virtual bool UpdateRecord(IDBItem* pItem, std::wstring& sError) = 0;
    // A blank record (column defaults) at the row, one past the last stored row.
    virtual void PrepareNewRecord(int nRow) = 0;
    // Drops every record not yet stored.
    virtual void DiscardNewRecords() = 0;
    // Orders the rows by the column and reads them again.
    virtual void SetSort(int nColumn, bool bAscending) = 0;
    // The sort column (negative when none); sets the direction.
    virtual int GetSortColumn(bool& bAscending) = 0;

protected:
    virtual ~IDBDataHandler() = default;
};

} // namespace QM::SDK
