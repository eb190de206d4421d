#pragma once
// The statement runner shared by the database and table objects, the result set it streams, and
// two lookups of server metadata.

#include "Plugins/MySQL/Components/MyDbDesk.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct st_mysql_res;

namespace DbDesk
{

// The main frame's window, the owner of the runner's "SQL Error" boxes; recorded by the first
// table view (null until then).
extern Win::HWND g_hMainWnd;

// A result set read row by row from the server (the statement's rows are not all held at
// once). It occupies its connection until it is destroyed: no other statement runs on the
// connection meanwhile.
class CSQLResult
{
public:
    CSQLResult(CSQLConnectionThread* pConnection, st_mysql_res* pResult);
    ~CSQLResult();
    CSQLResult(const CSQLResult&) = delete;
    CSQLResult& operator=(const CSQLResult&) = delete;

    unsigned GetFieldCount() const { return static_cast<unsigned>(m_aFields.size()); }
    // The column's name as the server sent it (UTF-8).
    const std::string& GetFieldName(unsigned i) const { return m_aFields[i].sName; }
    // The client library's type code and flags of the column.
    int GetFieldType(unsigned i) const { return m_aFields[i].nType; }
    unsigned GetFieldFlags(unsigned i) const { return m_aFields[i].nFlags; }
    unsigned long GetFieldLength(unsigned i) const { return m_aFields[i].nLength; }
    // Digits after the point (of a second, for the time types) and the character set number.
    unsigned GetFieldDecimals(unsigned i) const { return m_aFields[i].nDecimals; }
    unsigned GetFieldCharset(unsigned i) const { return m_aFields[i].nCharset; }

    // Moves to the next row; false after the last. A failure while reading (a lost connection,
    // a statement stopped by the server) raises CSQLException.
    bool Fetch();
    bool IsNull(unsigned i) const { return !(*m_pRow)[i].has_value(); }
    // The value's bytes as the server sent them (empty for NULL).
    std::string_view GetValue(unsigned i) const;
    // The value as text, from UTF-8.
    std::wstring GetText(unsigned i) const;

private:
    struct SField
    {
        std::string sName;
        int nType = 0;
        unsigned nFlags = 0;
        unsigned long nLength = 0;
        unsigned nDecimals = 0;
        unsigned nCharset = 0;
    };
    using CRow = std::vector<std::optional<std::string>>;
    CSQLConnectionThread* m_pConnection;
    st_mysql_res* m_pResult;
    std::vector<SField> m_aFields;
    std::vector<CRow> m_aRows;
    std::size_t m_nNext = 0;
    const CRow* m_pRow = nullptr;
    bool m_bEnd = false;
};

// Whether a statement only reads (SELECT, SHOW, DESCRIBE, EXPLAIN...): one that may be sent
// again after a lost connection without changing anything twice.
bool IsReadOnlyStatement(const std::wstring& sStatement);

class CSQLBase
{
public:
    CSQLBase(CSQLConnectionThread* pMySQL, const std::wstring& sDatabase);
    CSQLBase(const CSQLBase&) = delete;
    CSQLBase& operator=(const CSQLBase&) = delete;

    // Runs one statement in the object's database: selects it, sends the statement (as UTF-8
    // for code page 65001, else in the ANSI code page) and, when pResult is given, opens its
    // result for reading. A failure gives false with the client's text in *pErrorText, or in
    // an "SQL Error" box when pErrorText is null. A connection lost before the statement was
    // sent is opened again and the statement sent; after it was sent only a statement that
    // changes nothing is sent again, and any other reports that it may or may not have run.
    bool Execute(const std::wstring& sStatement, std::unique_ptr<CSQLResult>* pResult, std::wstring* pErrorText,
                 int* pAffectedRows, unsigned nCodePage = 65001);
    // The server's collations in its order; empty when they cannot be read (nothing is shown).
    std::vector<std::wstring> GetCollations();
    // The character set whose default collation is the table's; empty when there is none or
    // the table cannot be read (nothing is shown).
    std::wstring GetTableCharset(const std::wstring& sTableName);

    CSQLConnectionThread* GetHandle() const { return m_pMySQL; }
    void SetHandle(CSQLConnectionThread* pMySQL) { m_pMySQL = pMySQL; }
    const std::wstring& GetDatabaseName() const { return m_sDatabase; }

protected:
    CSQLConnectionThread* m_pMySQL;
    std::wstring m_sDatabase;
};

} // namespace DbDesk
