#include "Plugins/MySQL/Components/SQLScriptCreator.h"

#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/MySQLField.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Win/AtomicFileWriter.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include "Plugins/MySQL/Components/ClientLibrary.h"

#include <algorithm>

namespace DbDesk
{

namespace
{

constexpr const char* kUnitScript = "..\\Components\\SQLScriptCreator";
const wchar_t kConnectionError[] = L"Connection error has occurred.";
const wchar_t kCancelled[] = L"Export cancelled.";
// What the writer gathers before it hands it on.
constexpr std::size_t kChunk = 1 << 16;

struct SColumnInfo
{
    std::string sName;
    int nType = 0;
    unsigned nFlags = 0;
    unsigned nCharset = 0;
};

// Runs the statement in the database and hands each row to fn, on the connection's thread: the
// rows are read from the server as they come (nothing holds the whole result), and fn may stop
// the reading by returning false. False with the client's text in sError.
using RowFn = std::function<bool(st_mysql*, const std::vector<SColumnInfo>&, MYSQL_ROW, const unsigned long*)>;
bool ForEachRow(CSQLConnectionThread& connection, const std::wstring& sDatabase, const std::wstring& sStatement,
                const RowFn& fn, std::string& sError)
{
    const std::string sDb = Win::ToUtf8(sDatabase), sText = Win::ToUtf8(sStatement);
    bool bOk = false;
    connection.Run(
        [&](st_mysql* pMySQL)
        {
            if (!pMySQL || mysql_select_db(pMySQL, sDb.c_str()) != 0 ||
                mysql_real_query(pMySQL, sText.data(), sText.size()) != 0)
            {
                sError = pMySQL ? mysql_error(pMySQL) : "the connection is not open";
                return;
            }
            MYSQL_RES* pResult = mysql_use_result(pMySQL);
            if (!pResult)
            {
                sError = mysql_error(pMySQL);
                return;
            }
            std::vector<SColumnInfo> aColumns(mysql_num_fields(pResult));
            const MYSQL_FIELD* pFields = mysql_fetch_fields(pResult);
            for (std::size_t i = 0; i < aColumns.size(); ++i)
                aColumns[i] = {std::string(pFields[i].name, pFields[i].name_length), int(pFields[i].type),
                               pFields[i].flags, pFields[i].charsetnr};
            bOk = true;
            while (MYSQL_ROW row = mysql_fetch_row(pResult))
                if (!fn(pMySQL, aColumns, row, mysql_fetch_lengths(pResult)))
                    break;
            if (mysql_errno(pMySQL) != 0)
            {
                bOk = false;
                sError = mysql_error(pMySQL);
            }
            // The rows not read are passed over by the free.
            mysql_free_result(pResult);
        });
    return bOk;
}

bool IsNumericType(int nType)
{
    return (nType >= FieldType::Decimal && nType <= FieldType::Double) || nType == FieldType::LongLong ||
           nType == FieldType::Int24 || nType == FieldType::NewDecimal;
}

// Bytes, not text: a binary string, a blob of the binary character set, a bit field.
bool IsBinary(const SColumnInfo& column)
{
    if (column.nType == FieldType::Bit)
        return true;
    const bool bStringType = column.nType == FieldType::VarChar || column.nType == FieldType::VarString ||
                             column.nType == FieldType::String ||
                             (column.nType >= FieldType::TinyBlob && column.nType <= FieldType::Blob);
    return bStringType && (column.nFlags & FieldFlag::Binary) && column.nCharset == kBinaryCharset;
}

// A number as SQL reads it bare: a sign, digits with one point, an exponent.
bool IsNumberText(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    std::size_t nDigits = 0;
    bool bPoint = false;
    for (; i < s.size(); ++i)
        if (s[i] >= '0' && s[i] <= '9')
            ++nDigits;
        else if (s[i] == '.' && !bPoint)
            bPoint = true;
        else
            break;
    if (nDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        const std::size_t nStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == nStart)
            return false;
    }
    return i == s.size();
}

void AppendHex(std::string& out, std::string_view bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    if (bytes.empty())
    {
        out += "''";
        return;
    }
    out += "X'";
    for (unsigned char c : bytes)
    {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    out += '\'';
}

// The value as an SQL literal, on the connection's thread (the escape reads its character set).
void AppendLiteral(std::string& out, st_mysql* pMySQL, const SColumnInfo& column, const char* pValue,
                   unsigned long nLength, std::string& scratch)
{
    if (!pValue)
    {
        out += "NULL";
        return;
    }
    const std::string_view value(pValue, nLength);
    if (IsNumericType(column.nType) && IsNumberText(value))
    {
        out += value;
        return;
    }
    if (IsBinary(column))
    {
        AppendHex(out, value);
        return;
    }
    scratch.resize(std::size_t(nLength) * 2 + 1);
    const unsigned long n = mysql_real_escape_string(pMySQL, scratch.data(), pValue, nLength);
    out += '\'';
    out.append(scratch.data(), n);
    out += '\'';
}

// Characters of UTF-8 text (its code points).
std::size_t CharCount(std::string_view s)
{
    return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

long long CountTableRows(CSQLConnectionThread& connection, const std::wstring& sDatabase, const std::wstring& sTable)
{
    long long nRows = -1;
    std::string sError;
    ForEachRow(
        connection, sDatabase, L"SELECT COUNT(*) FROM " + QuoteIdent(sTable),
        [&](st_mysql*, const std::vector<SColumnInfo>&, MYSQL_ROW row, const unsigned long*)
        {
            nRows = row[0] ? std::atoll(row[0]) : -1;
            return false;
        },
        sError);
    return nRows;
}

bool CSQLTable::BuildInsertStatements(ISQLDataHandler* pProgress, int nSkip, int nMaxRows,
                                      const std::function<void(std::string_view)>& sink, std::wstring* pError)
{
    if (!m_pMySQL)
        return false;
    const std::string sInto = "INSERT INTO " + Win::ToUtf8(QuoteIdent(m_sName)) + " (";
    std::string sColumnList, sOut, scratch;
    bool bFirst = true;
    std::string sError;
    const bool bOk = ForEachRow(
        *m_pMySQL, m_sDatabase, L"SELECT * FROM " + QuoteIdent(m_sName) + L" ",
        [&](st_mysql* pMySQL, const std::vector<SColumnInfo>& aColumns, MYSQL_ROW row, const unsigned long* pLengths)
        {
            if (nSkip > 0)
            {
                --nSkip;
                return true;
            }
            if (nMaxRows >= 0 && nMaxRows-- == 0)
                return false;
            if (pProgress && pProgress->IsCancelled())
                return false;
            if (pProgress)
                pProgress->Step();
            if (sColumnList.empty())
                for (const SColumnInfo& column : aColumns)
                    sColumnList += (sColumnList.empty() ? "" : ", ") + Win::ToUtf8(QuoteIdent(Win::FromUtf8(column.sName)));
            if (!bFirst)
                sOut += "\n\nCOMMIT;\n\n";
            bFirst = false;
            sOut += sInto;
            sOut += sColumnList;
            sOut += ") VALUES\n (";
            for (std::size_t i = 0; i < aColumns.size(); ++i)
            {
                if (i)
                    sOut += ", ";
                AppendLiteral(sOut, pMySQL, aColumns[i], row[i], pLengths[i], scratch);
            }
            sOut += ");";
            if (sOut.size() >= kChunk)
            {
                sink(sOut);
                sOut.clear();
            }
            return true;
        },
        sError);
    if (!sOut.empty())
        sink(sOut);
    if (!bOk && pError)
        *pError = Win::FromUtf8(sError);
    return bOk;
}

// The run ---------------------------------------------------------------------------------------

CSQLScriptCreator::CSQLScriptCreator() = default;

CSQLScriptCreator::~CSQLScriptCreator()
{
    m_pDatabase.reset();
    m_pHandle.reset();
}

void CSQLScriptCreator::Put(std::string_view s)
{
    if (m_sink)
        m_sink(s);
}

void CSQLScriptCreator::Fail(const std::wstring& sMessage)
{
    if (m_sMessage.empty())
        m_sMessage = sMessage;
}

void CSQLScriptCreator::Step()
{
    ++m_nDoneSteps;
    const int nPercent = m_nTotalSteps > 0 ? int(std::min<long long>(100, m_nDoneSteps * 100 / m_nTotalSteps)) : 0;
    if (nPercent == m_nLastPercent || !m_fnProgress)
        return;
    // The clock is read only when the figure moved, at most a hundred times a run; a figure
    // too soon after the last post is passed over (the next one shows). The window starts at
    // 0, and the first figure above it goes at once.
    m_nLastPercent = nPercent;
    const auto now = std::chrono::steady_clock::now();
    if (nPercent == 0 || now - m_lastPost < std::chrono::milliseconds(50))
        return;
    m_lastPost = now;
    m_fnProgress(nPercent);
}

std::wstring CSQLScriptCreator::GetText() const
{
    return Win::FromUtf8(m_sText);
}

bool CSQLScriptCreator::Open()
{
    try
    {
        m_pHandle = std::make_unique<CSQLConnectionThread>(m_source, m_tls, SSQLConnectOptions(), nullptr);
        m_pHandle->Open(false, __LINE__);
        // One state of every InnoDB table for the whole run.
        std::string sError;
        m_pHandle->Run(
            [&](st_mysql* pMySQL)
            {
                const char kSnapshot[] = "START TRANSACTION WITH CONSISTENT SNAPSHOT";
                if (mysql_query(pMySQL, "SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ") != 0 ||
                    mysql_query(pMySQL, kSnapshot) != 0)
                    sError = mysql_error(pMySQL);
            });
        if (!sError.empty())
            throw CSQLException(sError, kUnitScript, __LINE__);
        m_pDatabase = std::make_unique<CSQLDatabase>(m_source.Database, m_pHandle.get());
        m_pDatabase->FetchTables();
    }
    catch (const QM::Base::CException& e)
    {
        Fail(kConnectionError + std::wstring(L" ") + e.GetMessage());
        return false;
    }
    if (!m_sTable.empty())
        m_pTable = m_pDatabase->FindTable(m_sTable);
    return true;
}

std::vector<CSQLTable*> CSQLScriptCreator::TablesOf(bool bAll, const std::vector<std::wstring>& aChosen) const
{
    if (bAll)
        return m_pDatabase->GetTables();
    std::vector<CSQLTable*> a;
    for (const std::wstring& sName : aChosen)
        if (CSQLTable* pTable = m_pDatabase->FindTable(sName))
            a.push_back(pTable);
    return a;
}

bool CSQLScriptCreator::CountWork()
{
    m_nTotalSteps = 0;
    if (!m_sTable.empty())
    {
        if (!m_pTable)
            return true;
        long long n = CountTableRows(*m_pHandle, m_source.Database, m_pTable->GetName());
        if (n < 0)
            return false;
        n = std::max<long long>(0, n - m_nSkipRows);
        if (m_nRowsMode == 1)
            n = std::min<long long>(n, m_nRowLimit);
        m_nTotalSteps = m_nFormat == 2 ? n : 2 * n;
        return true;
    }
    if (m_nMode != 2)
        m_nTotalSteps += static_cast<long long>(TablesOf(m_bAllTablesStructure, m_aStructureTables).size());
    if (m_nMode == 1)
        return true;
    for (CSQLTable* pTable : TablesOf(m_bAllTablesData, m_aDataTables))
    {
        const long long n = CountTableRows(*m_pHandle, m_source.Database, pTable->GetName());
        if (n < 0)
            return false;
        m_nTotalSteps += n;
    }
    return true;
}

bool CSQLScriptCreator::WriteHeader()
{
    const std::string sDatabase = Win::ToUtf8(QuoteIdent(m_source.Database));
    std::string s = "\n# Host     : " + Win::ToUtf8(m_source.Host) + "\n# Port     : " + Win::ToUtf8(m_source.Port) +
                    "\n# Database\t: " + Win::ToUtf8(m_source.Database) + "\n\nSET NAMES utf8mb4;\n\n";
    if (m_bNoForeignKeyChecks)
    {
        s += "SET FOREIGN_KEY_CHECKS=0;\n\n";
        m_bChecksOff = true;
    }
    if (m_bDropDatabase)
        s += "DROP DATABASE IF EXISTS " + sDatabase + ";\n\n";
    if (m_bCreateDatabase)
        s += "CREATE DATABASE " + sDatabase + ";\n\n";
    s += "USE " + sDatabase + ";\n\n";
    Put(s);
    return true;
}

bool CSQLScriptCreator::WriteStructure()
{
    if (m_nMode == 2)
        return true;
    for (CSQLTable* pTable : TablesOf(m_bAllTablesStructure, m_aStructureTables))
    {
        if (IsCancelled())
            return true;
        const std::string sName = Win::ToUtf8(QuoteIdent(pTable->GetName()));
        std::string sCreate;
        try
        {
            if (!pTable->FetchColumns() || pTable->GetStructureCount() == 0)
                throw CSQLException("its columns cannot be read", kUnitScript, __LINE__);
            sCreate = Win::ToUtf8(pTable->BuildCreateTable());
        }
        catch (const QM::Base::CException& e)
        {
            Fail(L"The structure of the table " + QuoteIdent(pTable->GetName()) + L" cannot be read: " + e.GetMessage());
            return false;
        }
        std::string s = "#\n# Structure for the " + sName + " table\n#\n\n\n";
        if (m_bDropTables)
            s += "DROP TABLE IF EXISTS " + sName + ";\n\n\n";
        Put(s + sCreate + ";\n\n\n");
        Step();
    }
    return true;
}

bool CSQLScriptCreator::WriteTableBlock(CSQLTable& table, int nSkip, int nMaxRows)
{
    const long long nRows = CountTableRows(*m_pHandle, m_source.Database, table.GetName());
    if (nRows < 0)
    {
        Fail(L"The rows of the table " + QuoteIdent(table.GetName()) + L" cannot be counted.");
        return false;
    }
    if (nRows == 0)
        return true;
    Put("#\n# Data for the " + Win::ToUtf8(QuoteIdent(table.GetName())) + " table\n#\n\n\n");
    std::wstring sError;
    if (!table.BuildInsertStatements(this, nSkip, nMaxRows, [this](std::string_view s) { Put(s); }, &sError))
    {
        Fail(L"The rows of the table " + QuoteIdent(table.GetName()) + L" cannot be read: " + sError);
        return false;
    }
    Put("\n\n\n");
    return true;
}

bool CSQLScriptCreator::WriteData()
{
    if (m_nMode == 1)
        return true;
    for (CSQLTable* pTable : TablesOf(m_bAllTablesData, m_aDataTables))
    {
        if (IsCancelled())
            return true;
        if (!WriteTableBlock(*pTable, 0, -1))
            return false;
    }
    return true;
}

bool CSQLScriptCreator::WriteTableData()
{
    return m_pTable && WriteTableBlock(*m_pTable, m_nSkipRows, m_nRowsMode == 1 ? m_nRowLimit : -1);
}

bool CSQLScriptCreator::IsColumnExcluded(const std::wstring& sName) const
{
    return !m_bAllColumns && std::find(m_aExportColumns.begin(), m_aExportColumns.end(), sName) == m_aExportColumns.end();
}

bool CSQLScriptCreator::ComputeColumnWidths()
{
    m_aColumns.clear();
    m_aWidths.clear();
    if (!m_pTable)
        return false;
    try
    {
        m_pTable->FetchColumns();
    }
    catch (const QM::Base::CException& e)
    {
        Fail(e.GetMessage());
        return false;
    }
    for (int i = 0; i < m_pTable->GetStructureCount(); ++i)
    {
        m_aColumns.push_back(m_pTable->GetStructureColumn(i)->m_sName);
        m_aWidths.push_back(int(m_aColumns.back().size()));
    }
    if (m_nFormat == 1)
        return true;
    if (m_nFormat != 0)
        return false;
    std::string sError;
    const bool bOk = ForEachRow(
        *m_pHandle, m_source.Database, L"SELECT * FROM " + QuoteIdent(m_pTable->GetName()),
        [&](st_mysql*, const std::vector<SColumnInfo>& aColumns, MYSQL_ROW row, const unsigned long* pLengths)
        {
            if (IsCancelled())
                return false;
            for (std::size_t i = 0; i < aColumns.size() && i < m_aWidths.size(); ++i)
                m_aWidths[i] = std::max(m_aWidths[i], int(row[i] ? CharCount({row[i], pLengths[i]}) : 4));
            Step();
            return true;
        },
        sError);
    if (!bOk)
        Fail(Win::FromUtf8(sError));
    return bOk;
}

namespace
{

// A field of a text or CSV line: padded to the column, or quoted with the quote doubled inside.
void AppendField(std::string& out, std::string_view value, bool bCsv, int nWidth, const std::string& sQuote,
                 const std::string& sSeparator, bool bFirst)
{
    if (bCsv)
    {
        if (!bFirst)
            out += sSeparator;
        out += sQuote;
        if (sQuote.empty())
            out += value;
        else
            for (std::size_t i = 0; i < value.size();)
            {
                if (value.compare(i, sQuote.size(), sQuote) == 0)
                {
                    out += sQuote + sQuote;
                    i += sQuote.size();
                }
                else
                    out += value[i++];
            }
        out += sQuote;
        return;
    }
    out += value;
    out.append(std::size_t(std::max<long long>(0, nWidth - static_cast<long long>(CharCount(value)))) + 8, ' ');
}

} // namespace

bool CSQLScriptCreator::WriteHeaderLine()
{
    if (!m_pTable)
        return false;
    const std::string sQuote = Win::ToUtf8(m_sQuote), sSeparator = Win::ToUtf8(m_sSeparator);
    std::string s;
    bool bFirst = true;
    for (std::size_t i = 0; i < m_aColumns.size(); ++i)
        if (!IsColumnExcluded(m_aColumns[i]))
        {
            AppendField(s, Win::ToUtf8(m_aColumns[i]), m_nFormat == 1, m_aWidths[i], sQuote, sSeparator, bFirst);
            bFirst = false;
        }
    Put(s + "\n");
    return true;
}

bool CSQLScriptCreator::WriteRows()
{
    if (!m_pTable)
        return false;
    const std::string sQuote = Win::ToUtf8(m_sQuote), sSeparator = Win::ToUtf8(m_sSeparator);
    std::vector<bool> aShown;
    for (const std::wstring& sName : m_aColumns)
        aShown.push_back(!IsColumnExcluded(sName));
    int nSkip = m_nSkipRows, nLeft = m_nRowsMode == 1 ? m_nRowLimit : -1;
    std::string sOut, sError;
    const bool bOk = ForEachRow(
        *m_pHandle, m_source.Database, L"SELECT * FROM " + QuoteIdent(m_pTable->GetName()),
        [&](st_mysql*, const std::vector<SColumnInfo>& aColumns, MYSQL_ROW row, const unsigned long* pLengths)
        {
            if (nSkip > 0)
            {
                --nSkip;
                return true;
            }
            if ((nLeft >= 0 && nLeft-- == 0) || IsCancelled())
                return false;
            bool bFirst = true;
            for (std::size_t i = 0; i < aColumns.size() && i < aShown.size(); ++i)
                if (aShown[i])
                {
                    const std::string_view value = row[i] ? std::string_view(row[i], pLengths[i]) : std::string_view("Null");
                    AppendField(sOut, value, m_nFormat == 1, m_aWidths[i], sQuote, sSeparator, bFirst);
                    bFirst = false;
                }
            sOut += '\n';
            if (sOut.size() >= kChunk)
            {
                Put(sOut);
                sOut.clear();
            }
            Step();
            return true;
        },
        sError);
    Put(sOut);
    if (!bOk)
        Fail(L"The rows of the table " + QuoteIdent(m_pTable->GetName()) + L" cannot be read: " + Win::FromUtf8(sError));
    return bOk;
}

bool CSQLScriptCreator::RunExport()
{
    m_nDoneSteps = 0;
    m_nLastPercent = -1;
    m_lastPost = {};
    m_sMessage.clear();
    m_sText.clear();
    m_bChecksOff = false;
    m_bCancel = 0;
    m_pTable = nullptr;
    m_pDatabase.reset();
    m_pHandle.reset();
    // The file is made beside its target and takes its place only at the end.
    std::unique_ptr<Win::CAtomicFileWriter> pFile;
    if (m_nOutput == 1)
        try
        {
            pFile = std::make_unique<Win::CAtomicFileWriter>(m_sFileName);
        }
        catch (const std::exception& e)
        {
            Fail(L"The file " + m_sFileName + L" cannot be written: " + Win::FromUtf8(e.what()));
            return false;
        }
    std::string sWriteError;
    m_sink = [&](std::string_view s)
    {
        if (!pFile)
            m_sText += s;
        else if (sWriteError.empty())
            try
            {
                pFile->Write(s);
            }
            catch (const std::exception& e)
            {
                sWriteError = e.what();
                m_bCancel = 1;
            }
    };
    bool bOk = Open();
    try
    {
        if (bOk && !CountWork())
        {
            Fail(kConnectionError);
            bOk = false;
        }
        if (bOk && !m_sTable.empty())
        {
            bOk = m_pTable != nullptr;
            if (!bOk)
                Fail(L"The table " + QuoteIdent(m_sTable) + L" is not in the database.");
            else if (m_nFormat == 2)
                bOk = WriteTableData();
            else
                bOk = ComputeColumnWidths() && WriteHeaderLine() && WriteRows();
        }
        else if (bOk)
        {
            bOk = WriteHeader() && WriteStructure() && WriteData();
            if (bOk && m_bChecksOff)
                Put("SET FOREIGN_KEY_CHECKS=1;\n");
        }
    }
    catch (const QM::Base::CException& e)
    {
        Fail(e.GetMessage());
        bOk = false;
    }
    if (!sWriteError.empty())
    {
        m_sMessage.clear();
        Fail(L"The file " + m_sFileName + L" cannot be written: " + Win::FromUtf8(sWriteError));
        bOk = false;
    }
    else if (IsCancelled())
    {
        Fail(kCancelled);
        bOk = false;
    }
    if (bOk && pFile)
        try
        {
            pFile->Commit();
        }
        catch (const std::exception& e)
        {
            Fail(L"The file " + m_sFileName + L" cannot be written: " + Win::FromUtf8(e.what()));
            bOk = false;
        }
    m_sink = nullptr;
    if (!bOk)
        m_sText.clear();
    else if (m_fnProgress)
        m_fnProgress(100);
    m_pDatabase.reset();
    m_pHandle.reset();
    return bOk;
}

} // namespace DbDesk
