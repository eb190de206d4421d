#pragma once
// A table of a database, or the result of a statement typed in an SQL document, and the rows the
// data grid shows of it: one page at a time, read from the server as the user pages, sorted on
// the page, and edited, inserted and deleted by the row's key.
//
// A named table's page is read in its key's order with LIMIT; "next" continues after the last
// key of the page read (no pass over the rows before it), and the table's row count is read once
// per refresh, on the connection's thread, after the first page is shown. A statement typed by
// the user is sent once, as typed: its rows are read on from its open result while the user
// pages forward; "back" and "first" send it again only when it only reads.
//
// The table's structure is a list of column records of its own (the field dialog's records), read
// from the server or, for a table made in the client, edited in memory until it is created there.
// Every change is one statement; a record changes only after the server took the statement.
//
// The grid's data word of a cell is the index of the cell's column description in a table the
// object keeps for its life (a word cannot hold a pointer).

#include "Interface/SDK/IDBDataHandler.h"
#include "Plugins/MySQL/Components/MySQLField.h"
#include "Plugins/MySQL/Components/SQLBase.h"
#include "Plugins/MySQL/Components/SQLValues.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace DbDesk
{

class ISQLDataHandler;

struct SSQLCell
{
    Win::VARIANT value;
    Win::DWORD dwData = 0;
};

// What the records text and the paging buttons show.
struct SSQLPaging
{
    std::int64_t nOffset = 0;
    int nRows = 0;
    int nLimit = 0;
    // The table's rows; negative while not known (the count has not landed, or a statement's
    // result has not been read to its end).
    std::int64_t nTotal = -1;
};

class CSQLTable : public CSQLBase, public QM::SDK::IDBDataHandler
{
public:
    struct SColumn
    {
        std::wstring sName;
        int nKind = 1;
        Win::DWORD dwInfo = 0;
        unsigned nFlags = 0;
        unsigned long nLength = 0;
        unsigned nCharset = 0;
        std::wstring sDefault;
        bool bNullable = true;
    };

    // bNewTable: made in the client and not yet on the server.
    CSQLTable(const std::wstring& sName, const std::wstring& sDatabase, CSQLConnectionThread* pMySQL, int bNewTable);
    ~CSQLTable() override;

    const std::wstring& GetName() const { return m_sName; }
    int IsNewTable() const { return m_bNewTable; }
    // Cleared once the table has been created on the server.
    void SetNewTable(int bNewTable) { m_bNewTable = bNewTable; }
    // Set only while a reload of the databases carries a pending table over.
    bool IsKept() const { return m_bKept; }
    void SetKept(bool bKept) { m_bKept = bKept; }

    // Rows of a page (at least 1).
    void SetPageSize(int nLimit);
    // The connection is utf8mb4 from its set-up on; nothing is left to do.
    void SetUTF8() {}

    // Reads the current page (the columns too); false with the client's text in *pErrorText, or
    // shown when it is null.
    bool Load(std::wstring* pErrorText);
    // Sends the user's statement (once, as typed) and reads its first page; a statement without
    // rows leaves no columns and its affected rows in the status text.
    bool SetQuery(const std::wstring& sQuery, std::wstring* pErrorText);
    const std::wstring& GetQuery() const { return m_sQuery; }
    // "%d rows fetched." or "Query OK, %d rows affected."
    std::wstring GetStatusText() const;
    // The paging state; takes the row count when it has landed.
    SSQLPaging GetPaging();
    // Waits for the row count of a refresh (none runs for a statement's result).
    std::int64_t WaitForCount();

    bool FirstPage();
    bool PreviousPage();
    bool NextPage();
    bool LastPage();
    // Starts the row count on the connection's thread; GetPaging shows it when it lands.
    void CountRows();
    // Binds the grid (the page moves show in it from now on) and shows the page read last, or
    // an empty grid when there is none.
    void ShowIn(QM::SDK::IGridControl* pGrid);

    int GetColumnCount() const { return static_cast<int>(m_aColumns.size()); }
    const SColumn* GetColumn(int nColumn) const;
    int GetRowCount() const { return static_cast<int>(m_aRows.size()); }
    // The cached cell; null outside the page.
    const SSQLCell* FindCell(int nRow, int nColumn) const;
    const CDBFieldInfo& GetFieldInfo(Win::DWORD dwData) const { return m_aFieldInfos[dwData]; }
    // Sorts the page by the column: NULL first ascending, last descending.
    void SortByColumn(int nColumn, bool bAscending);
    void ClearCells();
    void ClearColumns();

    // A notice for the status bar when the table has no key a row can be told by (then a row is
    // matched by all its values and one row at most changes); empty otherwise.
    std::wstring GetKeyNotice() const;
    // The WHERE condition that identifies the page's row with its parameters (bound in order);
    // false when the row cannot be identified.
    struct SBound
    {
        Win::VARIANT value;
        CDBFieldInfo info;
    };
    bool BuildWhere(int nRow, std::wstring& sWhere, std::vector<SBound>& aParams) const;

    // Table structure. Each statement's failure is shown in the "SQL Error" box and gives false.
    // Reads the column records and the table's character set again; false for a table made in
    // the client (its records stay). A listing that fails leaves no records and gives true.
    bool FetchColumns();
    // The CREATE TABLE statement of the records (the connection must be open: defaults and
    // values are escaped for it; raises CSQLException otherwise).
    std::wstring BuildCreateTable() const;
    bool CreateOnServer();
    // Appends a new record (the field dialog's defaults) and returns it.
    CSQLField* NewColumn();
    bool AddColumn(CSQLField* pColumn);
    // ALTER TABLE ... CHANGE of the record (already holding its new values) that was called
    // sOldName, with the key changes of the edit.
    bool ModifyColumn(CSQLField* pColumn, const std::wstring& sOldName, bool bPrimaryKeyChanged, bool bUniqueChanged);
    bool DropColumn(int nIndex);
    bool Rename(const std::wstring& sNewName);
    int GetStructureCount() const { return static_cast<int>(m_aStructure.size()); }
    // The record at a position; null outside the list.
    CSQLField* GetStructureColumn(int nIndex) const;
    const std::wstring& GetCharset() const { return m_sCharset; }

    // The table's rows as INSERT statements, one a row with "\n\nCOMMIT;\n\n" between two, handed
    // to the sink as UTF-8 a piece at a time while the rows come from the server: nSkip rows
    // passed over, at most nMaxRows (all when negative), a Step of the progress for each, and
    // the reading stopped when it is cancelled. False (the server's text in *pError) when the
    // rows cannot be read.
    bool BuildInsertStatements(ISQLDataHandler* pProgress, int nSkip, int nMaxRows,
                               const std::function<void(std::string_view)>& sink, std::wstring* pError);

    // IDBDataHandler
    bool GetFieldValue(int nRow, int nColumn, Win::VARIANT& value, Win::DWORD& dwData, bool bLoad) override;
    bool DeleteRecord(int nRow) override;
    bool Requery(QM::SDK::IGridControl* pGridControl, int nFlag) override;
    bool UpdateField(int nRow, int nColumn, const Win::VARIANT& value, std::wstring& sError) override;
    void GetDefaultValue(int nColumn, Win::VARIANT& value) override;
    void GetFieldLength(int nColumn, int& nLength) override;
    bool InsertRecord(QM::SDK::IDBItem* pItem, std::wstring& sError) override;
    bool UpdateRecord(QM::SDK::IDBItem* pItem, std::wstring& sError) override;
    void PrepareNewRecord(int nRow) override;
    void DiscardNewRecords() override;
    void SetSort(int nColumn, bool bAscending) override;
    int GetSortColumn(bool& bAscending) override;

private:
    struct SCount;
    // A row of cells and its place in the order the server sent the rows (ties of a sort keep
    // that order, whatever sort came before).
    struct CRow : std::vector<SSQLCell>
    {
        using std::vector<SSQLCell>::vector;
        std::int64_t nSeq = 0;
    };

    bool ReadKeys(std::wstring* pErrorText);
    bool LoadTablePage(std::wstring* pErrorText, bool bKeysetNext);
    bool RunUserStatement(std::wstring* pErrorText);
    void TakeColumns(const CSQLResult& result);
    CRow ReadRow(const CSQLResult& result);
    // Reads up to a page from the open result; false on a failure (reported as Load does).
    bool ReadStreamPage(std::wstring* pErrorText);
    std::wstring QualifiedName() const;
    std::wstring KeyList() const;
    // Runs a prepared statement with bound values; false with the server's text.
    bool ExecuteBound(const std::wstring& sStatement, const std::vector<SBound>& aParams, std::wstring& sError,
                      std::int64_t* pAffected, std::uint64_t* pInsertId);
    int ColumnIndex(const std::wstring& sName) const;
    // The item's field by its column: the column's index, -1 when the table lacks it.
    int ItemField(QM::SDK::IDBItem& item, int nField, Win::VARIANT& value) const;
    Win::VARIANT StoredValue(int nColumn, const Win::VARIANT& value) const;
    // Reads the row again after a change (by the values now known to identify it).
    bool ReloadRow(int nRow, const std::vector<std::wstring>& aColumns, const std::vector<SBound>& aValues);
    void ReportChanged(std::wstring& sError);
    void ShowInGrid();
    // Shows the key notice on the status bar the first time the user edits the table.
    void NoteEditing();

    // Runs a structure statement; on success the keys a row is told by are read again with the
    // next page.
    bool RunStructure(const std::wstring& sStatement);
    // The column's definition (its defaults escaped for the connection); false, shown, without
    // an open connection.
    bool ColumnDefinition(const CSQLField& column, std::wstring& sDefinition);
    // The name of the unique index over the one column alone (empty when it has none).
    std::wstring SingleColumnUniqueIndex(const std::wstring& sColumn);

    std::wstring m_sName;
    int m_bNewTable;
    bool m_bKept = false;
    std::vector<std::unique_ptr<CSQLField>> m_aStructure;
    std::wstring m_sCharset;

    // Every column description the table has handed out; kept for its life, the data words
    // index it.
    std::deque<CDBFieldInfo> m_aFieldInfos;
    std::vector<SColumn> m_aColumns;
    std::vector<CRow> m_aRows;
    // Rows made by PrepareNewRecord, not yet on the server.
    int m_nNewRows = 0;
    // The key a row is told by: the primary key, else a unique key of NOT NULL columns; empty
    // for a table without either (then all comparable columns, LIMIT 1).
    std::vector<std::wstring> m_aKey;
    bool m_bPrimaryKey = false;
    bool m_bKeysRead = false;
    // The key values of the last row of the page as the server ordered it (for "next").
    std::vector<SBound> m_aLastKey;

    int m_nLimit = 100;
    std::int64_t m_nOffset = 0;
    std::int64_t m_nTotal = -1;
    std::shared_ptr<SCount> m_pCount;

    std::wstring m_sQuery;
    std::unique_ptr<CSQLResult> m_pStream;
    // Rows read from the open result so far.
    std::int64_t m_nStreamRead = 0;
    bool m_bReadOnlyQuery = false;
    int m_nAffected = -1;

    std::int64_t m_nNextSeq = 0;
    // The key notice, on the status bar from the first edit for the table's life.
    std::unique_ptr<CStatusText> m_pKeyNotice;
    bool m_bEdited = false;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    QM::SDK::IGridControl* m_pGrid = nullptr;
};

} // namespace DbDesk
