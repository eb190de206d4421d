#pragma once
// The export of a database as an SQL script (structure, data or both) and of one table as a text
// file of aligned columns, a CSV file or an SQL script of INSERT statements.
//
// The text goes out as it is made: to the output file (a temporary file beside it, renamed over
// it when the run succeeds, removed when it fails or is cancelled) or, for a new document, into
// memory. A dump of a million rows is never held whole. Files are UTF-8 with line feeds.
//
// The export reads through a connection of its own, opened with the source's record, inside one
// consistent snapshot: the user's windows keep their connections, and InnoDB tables are exported
// as they were at the start. Every name goes through QuoteIdent, every text value through the
// client library's escape on the utf8mb4 connection; binary values are hex literals.

#include "Plugins/MySQL/Components/MyDbDesk.h"
#include "Plugins/MySQL/Components/SQLConnectionInfo.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace DbDesk
{

class CSQLDatabase;
class CSQLTable;

// The progress the INSERT writer reports, row by row.
class ISQLDataHandler
{
public:
    virtual void Step() = 0;
    virtual int IsCancelled() = 0;

protected:
    virtual ~ISQLDataHandler() = default;
};

// Where the writer puts its bytes (UTF-8).
using SQLSink = std::function<void(std::string_view)>;

class CSQLScriptCreator : public ISQLDataHandler
{
public:
    CSQLScriptCreator();
    ~CSQLScriptCreator() override;
    CSQLScriptCreator(const CSQLScriptCreator&) = delete;
    CSQLScriptCreator& operator=(const CSQLScriptCreator&) = delete;

    // The source connection's record (its Database is the database exported) and its TLS.
    SSQLConnectionInfo m_source;
    SSQLTLSSettings m_tls;

    std::wstring m_sTable;          // empty: the database
    int m_nMode = 0;                // database: 0 structure and data, 1 structure, 2 data
    int m_bAllColumns = 1;          // table: every column, else m_aExportColumns
    int m_bAllTablesStructure = 1;  // else m_aStructureTables
    int m_bAllTablesData = 1;       // else m_aDataTables
    int m_bCreateDatabase = 1;
    int m_bDropDatabase = 0;
    int m_bDropTables = 0;
    int m_bNoForeignKeyChecks = 1;
    int m_nOutput = 0;              // 0 the text (a new document), 1 the file m_sFileName
    std::wstring m_sFileName;
    std::vector<std::wstring> m_aStructureTables;
    std::vector<std::wstring> m_aDataTables;
    std::vector<std::wstring> m_aExportColumns;
    int m_nFormat = 0;              // table: 0 text, 1 CSV, 2 SQL
    std::wstring m_sSeparator = L";";
    std::wstring m_sQuote = L"\"";
    int m_nRowsMode = 0;            // table: 0 all rows, 1 at most m_nRowLimit
    int m_nRowLimit = 1000;
    int m_nSkipRows = 0;

    // The whole export; false when it failed or was cancelled (then no file is written and the
    // text is not to be opened). On the export's worker thread.
    bool RunExport();
    // The text made for a new document.
    std::wstring GetText() const;
    // The run's last word for the progress window: its error (with the path of a file that
    // could not be written), "Export cancelled." or empty after a success.
    const std::wstring& GetMessage() const { return m_sMessage; }
    // Percent done, from the worker thread: when it changed, at most every 50 ms, the first
    // figure above 0 at once (the end of the run is the caller's to show).
    std::function<void(int)> m_fnProgress;
    // From any thread: the run stops before the next table or row.
    void Cancel() { m_bCancel = 1; }

    // ISQLDataHandler
    void Step() override;
    int IsCancelled() override { return m_bCancel.load(); }

    // The rows of a table export or of the data of a table in a dump read so far.
    long long GetDoneSteps() const { return m_nDoneSteps; }

private:
    bool Open();
    bool CountWork();
    bool WriteHeader();
    bool WriteStructure();
    bool WriteData();
    bool WriteTableData();
    bool ComputeColumnWidths();
    bool WriteHeaderLine();
    bool WriteRows();
    bool IsColumnExcluded(const std::wstring& sName) const;
    // The tables a section covers: every table, or the chosen ones the database has.
    std::vector<CSQLTable*> TablesOf(bool bAll, const std::vector<std::wstring>& aChosen) const;
    // A data block: the heading and the INSERT statements.
    bool WriteTableBlock(CSQLTable& table, int nSkip, int nMaxRows);
    void Put(std::string_view s);
    void Fail(const std::wstring& sMessage);

    std::unique_ptr<CSQLConnectionThread> m_pHandle;
    std::unique_ptr<CSQLDatabase> m_pDatabase;
    CSQLTable* m_pTable = nullptr;
    SQLSink m_sink;
    std::string m_sText;
    std::wstring m_sMessage;
    std::vector<int> m_aWidths;
    std::vector<std::wstring> m_aColumns;
    long long m_nTotalSteps = 0;
    long long m_nDoneSteps = 0;
    int m_nLastPercent = -1;
    std::chrono::steady_clock::time_point m_lastPost;
    bool m_bChecksOff = false;
    std::atomic<int> m_bCancel{0};
};

// A row count of a table as the export counts it; -1 on a failure.
long long CountTableRows(CSQLConnectionThread& connection, const std::wstring& sDatabase, const std::wstring& sTable);

} // namespace DbDesk
