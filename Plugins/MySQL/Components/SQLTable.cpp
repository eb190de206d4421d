#include "Plugins/MySQL/Components/SQLTable.h"

#include "Interface/SDK/IGridControl.h"
#include "Plugins/MySQL/Components/MySQLField.h"
#include "Win/CodePage.h"

#include "Plugins/MySQL/Components/ClientLibrary.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <mutex>

namespace DbDesk
{

namespace
{

constexpr const wchar_t* kRowChanged = L"The row was changed or deleted by someone else";
constexpr const wchar_t* kCannotUpdate = L"Cannot update record!";

bool IsFloating(int nType)
{
    return nType == FieldType::Float || nType == FieldType::Double;
}

bool IsBlobType(int nType)
{
    return nType == FieldType::TinyBlob || nType == FieldType::MediumBlob || nType == FieldType::LongBlob ||
           nType == FieldType::Blob || nType == FieldType::Geometry || nType == FieldType::Json;
}

// The order of two cells of a column: NULL before any value, numbers by value, texts and bytes
// by their characters (a prefix before the longer text); values of different kinds by kind.
int CompareValues(const Win::VARIANT& a, const Win::VARIANT& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() == b.IsEmpty() ? 0 : (a.IsEmpty() ? -1 : 1);
    auto number = [](const Win::VARIANT& v, double& d)
    {
        switch (v.vt)
        {
        case Win::VT_I4: d = v.lVal; return true;
        case Win::VT_I8: d = static_cast<double>(v.llVal); return true;
        case Win::VT_R8: d = v.dblVal; return true;
        case Win::VT_DATE: d = v.date; return true;
        default: return false;
        }
    };
    if (a.vt == Win::VT_I8 && b.vt == Win::VT_I8)
        return a.llVal < b.llVal ? -1 : (b.llVal < a.llVal ? 1 : 0);
    double da = 0, db = 0;
    if (number(a, da) && number(b, db))
        return da < db ? -1 : (db < da ? 1 : 0);
    if (a.vt != b.vt)
        return a.vt < b.vt ? -1 : 1;
    if (a.vt == Win::VT_BYTES)
        return a.bytes < b.bytes ? -1 : (b.bytes < a.bytes ? 1 : 0);
    const int n = a.bstrVal.compare(b.bstrVal);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

std::wstring Format(const wchar_t* pszFormat, long long n)
{
    std::wstring s = pszFormat;
    const std::size_t i = s.find(L"%d");
    if (i != std::wstring::npos)
        s.replace(i, 2, std::to_wstring(n));
    return s;
}

// The column of a listing's result by its name; -1 when absent.
int FieldOf(const CSQLResult& result, const char* pszName)
{
    for (unsigned i = 0; i < result.GetFieldCount(); ++i)
        if (result.GetFieldName(i) == pszName)
            return static_cast<int>(i);
    return -1;
}

// WITH ... SELECT reads too (a WITH before UPDATE or DELETE is not MariaDB's).
bool StartsWithWith(const std::wstring& sQuery)
{
    const std::size_t i = sQuery.find_first_not_of(L" \t\r\n");
    if (i == std::wstring::npos || sQuery.size() < i + 5)
        return false;
    std::wstring sWord = sQuery.substr(i, 4);
    for (wchar_t& c : sWord)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return sWord == L"WITH" && std::iswspace(static_cast<wint_t>(sQuery[i + 4]));
}

void Report(std::wstring* pErrorText, const std::wstring& sText)
{
    if (pErrorText)
        *pErrorText = sText;
    else
        ShowSQLError(g_hMainWnd, sText);
}

} // namespace

// The row count read on the connection's thread; the user-interface thread takes it when it
// has landed.
struct CSQLTable::SCount
{
    std::mutex mutex;
    std::condition_variable landed;
    bool bDone = false;
    std::int64_t nRows = -1;
};

CSQLTable::CSQLTable(const std::wstring& sName, const std::wstring& sDatabase, CSQLConnectionThread* pMySQL,
                     int bNewTable)
    : CSQLBase(pMySQL, sDatabase), m_sName(sName), m_bNewTable(bNewTable)
{
}

CSQLTable::~CSQLTable() = default;

void CSQLTable::SetPageSize(int nLimit)
{
    m_nLimit = std::max(1, nLimit);
}

std::wstring CSQLTable::QualifiedName() const
{
    return m_sDatabase.empty() ? QuoteIdent(m_sName) : QuoteIdent(m_sDatabase) + L"." + QuoteIdent(m_sName);
}

std::wstring CSQLTable::KeyList() const
{
    std::wstring s;
    for (const std::wstring& sKey : m_aKey)
        s += (s.empty() ? L"" : L", ") + QuoteIdent(sKey);
    return s;
}

const CSQLTable::SColumn* CSQLTable::GetColumn(int nColumn) const
{
    return nColumn >= 0 && nColumn < GetColumnCount() ? &m_aColumns[static_cast<std::size_t>(nColumn)] : nullptr;
}

int CSQLTable::ColumnIndex(const std::wstring& sName) const
{
    for (std::size_t i = 0; i < m_aColumns.size(); ++i)
        if (m_aColumns[i].sName == sName)
            return static_cast<int>(i);
    return -1;
}

const SSQLCell* CSQLTable::FindCell(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= GetRowCount() || nColumn < 0 || nColumn >= GetColumnCount())
        return nullptr;
    const CRow& row = m_aRows[static_cast<std::size_t>(nRow)];
    return static_cast<std::size_t>(nColumn) < row.size() ? &row[static_cast<std::size_t>(nColumn)] : nullptr;
}

void CSQLTable::ClearCells()
{
    m_aRows.clear();
    m_nNewRows = 0;
}

void CSQLTable::ClearColumns()
{
    ClearCells();
    m_aColumns.clear();
}

bool CSQLTable::ReadKeys(std::wstring* pErrorText)
{
    if (m_bKeysRead)
        return true;
    std::unique_ptr<CSQLResult> pResult;
    std::wstring sError;
    std::vector<std::wstring> aPrimary;
    // Unique keys in the server's order, each with whether all its columns are NOT NULL.
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> aUnique;
    std::vector<std::wstring> aNullable;
    try
    {
        if (!Execute(L"SHOW INDEX FROM " + QualifiedName(), &pResult, &sError, nullptr))
            return Report(pErrorText, sError), false;
        const int nNonUnique = FieldOf(*pResult, "Non_unique"), nKey = FieldOf(*pResult, "Key_name"),
                  nColumn = FieldOf(*pResult, "Column_name"), nNull = FieldOf(*pResult, "Null"),
                  nPart = FieldOf(*pResult, "Sub_part");
        while (pResult->Fetch())
        {
            if (nNonUnique < 0 || nKey < 0 || nColumn < 0 || pResult->GetText(static_cast<unsigned>(nNonUnique)) != L"0")
                continue;
            const std::wstring sKey = pResult->GetText(static_cast<unsigned>(nKey));
            const std::wstring sColumn = pResult->GetText(static_cast<unsigned>(nColumn));
            // A key over a column's prefix does not tell rows apart by the whole value.
            const bool bPrefix = nPart >= 0 && !pResult->IsNull(static_cast<unsigned>(nPart));
            if (sKey == L"PRIMARY")
                aPrimary.push_back(sColumn);
            else
            {
                if (aUnique.empty() || aUnique.back().first != sKey)
                    aUnique.push_back({sKey, {}});
                aUnique.back().second.push_back(sColumn);
                if ((nNull >= 0 && pResult->GetText(static_cast<unsigned>(nNull)) == L"YES") || bPrefix)
                    aNullable.push_back(sKey);
            }
        }
        pResult.reset();
        // The column defaults a new row starts with.
        if (!Execute(L"SHOW COLUMNS FROM " + QualifiedName(), &pResult, &sError, nullptr))
            return Report(pErrorText, sError), false;
        const int nField = FieldOf(*pResult, "Field"), nDefault = FieldOf(*pResult, "Default"),
                  nIsNull = FieldOf(*pResult, "Null");
        while (pResult->Fetch())
        {
            if (nField < 0)
                continue;
            const std::wstring sField = pResult->GetText(static_cast<unsigned>(nField));
            for (SColumn& column : m_aColumns)
                if (column.sName == sField)
                {
                    if (nDefault >= 0)
                        column.sDefault = pResult->GetText(static_cast<unsigned>(nDefault));
                    if (nIsNull >= 0)
                        column.bNullable = pResult->GetText(static_cast<unsigned>(nIsNull)) == L"YES";
                }
        }
    }
    catch (const CSQLException& e)
    {
        Report(pErrorText, e.GetMessage());
        return false;
    }
    m_bPrimaryKey = !aPrimary.empty();
    m_aKey = aPrimary;
    if (m_aKey.empty())
        for (const auto& key : aUnique)
            if (std::find(aNullable.begin(), aNullable.end(), key.first) == aNullable.end())
            {
                m_aKey = key.second;
                break;
            }
    m_bKeysRead = true;
    return true;
}

void CSQLTable::TakeColumns(const CSQLResult& result)
{
    std::vector<SColumn> aColumns;
    for (unsigned i = 0; i < result.GetFieldCount(); ++i)
    {
        SColumn column;
        column.sName = Win::FromUtf8(result.GetFieldName(i));
        const CDBFieldInfo info = FieldInfoOfResult(result, i);
        column.nKind = GetColumnKind(info.m_nType);
        column.nFlags = result.GetFieldFlags(i);
        column.nLength = result.GetFieldLength(i);
        column.nCharset = result.GetFieldCharset(i);
        column.bNullable = (column.nFlags & FieldFlag::NotNull) == 0;
        // Columns read again with the same description keep their data words.
        if (const SColumn* pOld = GetColumn(static_cast<int>(i));
            pOld && pOld->sName == column.sName && pOld->dwInfo < m_aFieldInfos.size())
        {
            CDBFieldInfo old = m_aFieldInfos[pOld->dwInfo];
            old.m_bZeroDate = 0;
            if (std::memcmp(&old, &info, sizeof(info)) == 0)
            {
                column.dwInfo = pOld->dwInfo;
                column.sDefault = pOld->sDefault;
                column.bNullable = pOld->bNullable;
                aColumns.push_back(std::move(column));
                continue;
            }
        }
        column.dwInfo = static_cast<Win::DWORD>(m_aFieldInfos.size());
        m_aFieldInfos.push_back(info);
        // The same column's zero dates carry their own description (the word after it).
        CDBFieldInfo zero = info;
        zero.m_bZeroDate = 1;
        m_aFieldInfos.push_back(zero);
        aColumns.push_back(std::move(column));
    }
    m_aColumns = std::move(aColumns);
}

CSQLTable::CRow CSQLTable::ReadRow(const CSQLResult& result)
{
    CRow row(m_aColumns.size());
    row.nSeq = m_nNextSeq++;
    for (unsigned i = 0; i < m_aColumns.size() && i < result.GetFieldCount(); ++i)
    {
        SSQLCell& cell = row[i];
        CDBFieldInfo info = m_aFieldInfos[m_aColumns[i].dwInfo];
        cell.dwData = m_aColumns[i].dwInfo;
        if (result.IsNull(i))
            continue;
        ValueFromText(info, result.GetValue(i), cell.value);
        if (info.m_bZeroDate)
            cell.dwData = m_aColumns[i].dwInfo + 1;
    }
    return row;
}

bool CSQLTable::LoadTablePage(std::wstring* pErrorText, bool bKeysetNext)
{
    std::wstring sStatement = L"SELECT * FROM " + QualifiedName();
    bool bKeyset = bKeysetNext && !m_aKey.empty() && m_aLastKey.size() == m_aKey.size() && m_pMySQL;
    if (bKeyset)
    {
        std::wstring sValues;
        try
        {
            for (const SBound& bound : m_aLastKey)
                sValues += (sValues.empty() ? L"" : L", ") + ToSqlText(bound.value, bound.info, *m_pMySQL);
            sStatement += L" WHERE (" + KeyList() + L") > (" + sValues + L")";
        }
        catch (const CSQLException&)
        {
            // Without an open connection nothing is escaped: the page is asked for by its offset
            // (the statement's run opens the connection again, or reports why it cannot).
            bKeyset = false;
        }
    }
    if (!m_aKey.empty())
        sStatement += L" ORDER BY " + KeyList();
    sStatement += L" LIMIT ";
    if (m_nOffset > 0 && !bKeyset)
        sStatement += std::to_wstring(m_nOffset) + L", ";
    sStatement += std::to_wstring(m_nLimit);

    std::unique_ptr<CSQLResult> pResult;
    std::wstring sError;
    if (!Execute(sStatement, &pResult, &sError, nullptr) || !pResult)
    {
        Report(pErrorText, sError.empty() ? std::wstring(L"The table returned no rows") : sError);
        return false;
    }
    std::vector<CRow> aRows;
    try
    {
        TakeColumns(*pResult);
        while (pResult->Fetch())
            aRows.push_back(ReadRow(*pResult));
    }
    catch (const CSQLException& e)
    {
        Report(pErrorText, e.GetMessage());
        return false;
    }
    m_aRows = std::move(aRows);
    m_nNewRows = 0;
    if (!m_aRows.empty())
    {
        m_aLastKey.clear();
        for (const std::wstring& sKey : m_aKey)
        {
            const int nColumn = ColumnIndex(sKey);
            if (nColumn < 0)
            {
                m_aLastKey.clear();
                break;
            }
            const SSQLCell& cell = m_aRows.back()[static_cast<std::size_t>(nColumn)];
            m_aLastKey.push_back({cell.value, m_aFieldInfos[cell.dwData]});
        }
    }
    return true;
}

bool CSQLTable::ReadStreamPage(std::wstring* pErrorText)
{
    std::vector<CRow> aRows;
    try
    {
        while (m_pStream && static_cast<int>(aRows.size()) < m_nLimit)
        {
            if (!m_pStream->Fetch())
            {
                m_pStream.reset();
                m_nTotal = m_nStreamRead;
                break;
            }
            ++m_nStreamRead;
            aRows.push_back(ReadRow(*m_pStream));
        }
    }
    catch (const CSQLException& e)
    {
        m_pStream.reset();
        Report(pErrorText, e.GetMessage());
        return false;
    }
    m_aRows = std::move(aRows);
    m_nNewRows = 0;
    return true;
}

bool CSQLTable::RunUserStatement(std::wstring* pErrorText)
{
    m_pStream.reset();
    m_nStreamRead = 0;
    m_nTotal = -1;
    m_nAffected = -1;
    std::wstring sError;
    int nAffected = 0;
    if (!Execute(m_sQuery, &m_pStream, &sError, &nAffected))
    {
        ClearColumns();
        Report(pErrorText, sError);
        return false;
    }
    if (!m_pStream)
    {
        ClearColumns();
        m_nAffected = nAffected;
        m_nTotal = 0;
        return true;
    }
    TakeColumns(*m_pStream);
    return true;
}

bool CSQLTable::SetQuery(const std::wstring& sQuery, std::wstring* pErrorText)
{
    m_sQuery = sQuery;
    m_bReadOnlyQuery = IsReadOnlyStatement(sQuery) || StartsWithWith(sQuery);
    m_nOffset = 0;
    m_nSortColumn = -1;
    if (!RunUserStatement(pErrorText))
        return false;
    return m_pStream ? ReadStreamPage(pErrorText) : true;
}

bool CSQLTable::Load(std::wstring* pErrorText)
{
    if (!m_sQuery.empty())
    {
        // The kept page stands unless the statement only reads and may be sent again.
        if (!m_bReadOnlyQuery)
            return true;
        const std::int64_t nOffset = m_nOffset;
        if (!RunUserStatement(pErrorText))
            return false;
        std::wstring sError;
        try
        {
            while (m_pStream && m_nStreamRead < nOffset)
            {
                if (!m_pStream->Fetch())
                {
                    m_pStream.reset();
                    m_nTotal = m_nStreamRead;
                    break;
                }
                ++m_nStreamRead;
            }
        }
        catch (const CSQLException& e)
        {
            m_pStream.reset();
            Report(pErrorText, e.GetMessage());
            return false;
        }
        m_nOffset = nOffset;
        return ReadStreamPage(pErrorText);
    }
    if (!m_bKeysRead)
    {
        // The columns first (their defaults are read with the keys), then the page in the key's
        // order.
        const std::int64_t nOffset = m_nOffset;
        const int nLimit = m_nLimit;
        m_nOffset = 0;
        m_nLimit = 0;
        const bool bColumns = LoadTablePage(pErrorText, false);
        m_nOffset = nOffset;
        m_nLimit = nLimit;
        if (!bColumns || !ReadKeys(pErrorText))
            return false;
    }
    if (!LoadTablePage(pErrorText, false))
        return false;
    if (m_nSortColumn >= 0)
        SortByColumn(m_nSortColumn, m_bSortAscending);
    return true;
}

std::wstring CSQLTable::GetStatusText() const
{
    if (m_nAffected >= 0)
        return Format(L"Query OK, %d rows affected.", m_nAffected);
    return Format(L"%d rows fetched.", static_cast<long long>(m_aRows.size()) - m_nNewRows);
}

void CSQLTable::CountRows()
{
    if (!m_sQuery.empty() || !m_pMySQL)
        return;
    m_nTotal = -1;
    auto pCount = std::make_shared<SCount>();
    m_pCount = pCount;
    const std::string sStatement = Win::ToUtf8(L"SELECT COUNT(*) FROM " + QualifiedName());
    m_pMySQL->Post(
        [pCount, sStatement](st_mysql* pMySQL)
        {
            std::int64_t nRows = -1;
            if (pMySQL && mysql_real_query(pMySQL, sStatement.data(), sStatement.size()) == 0)
                if (MYSQL_RES* pResult = mysql_store_result(pMySQL))
                {
                    if (MYSQL_ROW row = mysql_fetch_row(pResult); row && row[0])
                        nRows = std::strtoll(row[0], nullptr, 10);
                    mysql_free_result(pResult);
                }
            std::lock_guard<std::mutex> lock(pCount->mutex);
            pCount->nRows = nRows;
            pCount->bDone = true;
            pCount->landed.notify_all();
        });
}

SSQLPaging CSQLTable::GetPaging()
{
    if (m_pCount)
    {
        std::lock_guard<std::mutex> lock(m_pCount->mutex);
        if (m_pCount->bDone)
        {
            m_nTotal = m_pCount->nRows;
            m_pCount.reset();
        }
    }
    SSQLPaging paging;
    paging.nOffset = m_nOffset;
    paging.nRows = static_cast<int>(m_aRows.size()) - m_nNewRows;
    paging.nLimit = m_nLimit;
    paging.nTotal = m_nTotal;
    return paging;
}

std::int64_t CSQLTable::WaitForCount()
{
    if (m_pCount)
    {
        // A call on the connection queues behind the count: running one waits for it (in the
        // bounded wait, where Escape stops the count).
        try
        {
            m_pMySQL->Run([](st_mysql*) {});
        }
        catch (const CSQLException&)
        {
            return -1;
        }
        std::unique_lock<std::mutex> lock(m_pCount->mutex);
        m_pCount->landed.wait(lock, [&] { return m_pCount->bDone; });
    }
    return GetPaging().nTotal;
}

bool CSQLTable::FirstPage()
{
    m_nOffset = 0;
    if (!m_sQuery.empty() && !m_bReadOnlyQuery)
        return true;
    return Load(nullptr) && (ShowInGrid(), true);
}

bool CSQLTable::PreviousPage()
{
    if (m_nOffset == 0)
        return true;
    if (!m_sQuery.empty() && !m_bReadOnlyQuery)
        return true;
    m_nOffset = std::max<std::int64_t>(0, m_nOffset - m_nLimit);
    return Load(nullptr) && (ShowInGrid(), true);
}

bool CSQLTable::NextPage()
{
    if (!m_sQuery.empty())
    {
        if (!m_pStream)
            return true; // the result has ended: the last page stays
        m_nOffset = m_nStreamRead;
        const bool bOk = ReadStreamPage(nullptr);
        ShowInGrid();
        return bOk;
    }
    const std::int64_t nBefore = m_nOffset;
    m_nOffset += m_nLimit;
    // After an empty page the last key read is still the one before it.
    const bool bKeyset = static_cast<int>(m_aRows.size()) - m_nNewRows == m_nLimit;
    if (!LoadTablePage(nullptr, bKeyset))
    {
        m_nOffset = nBefore;
        return false;
    }
    if (m_nSortColumn >= 0)
        SortByColumn(m_nSortColumn, m_bSortAscending);
    ShowInGrid();
    return true;
}

bool CSQLTable::LastPage()
{
    if (!m_sQuery.empty())
    {
        // Read on to the end, keeping the last page.
        while (m_pStream)
        {
            std::vector<CRow> aKept = m_aRows;
            const std::int64_t nOffset = m_nOffset;
            m_nOffset = m_nStreamRead;
            if (!ReadStreamPage(nullptr))
                return false;
            if (m_aRows.empty())
            {
                m_aRows = std::move(aKept);
                m_nOffset = nOffset;
            }
        }
        ShowInGrid();
        return true;
    }
    if (m_nTotal < 0 && !m_pCount)
        CountRows();
    const std::int64_t nTotal = WaitForCount();
    if (nTotal < 0)
        return false;
    m_nOffset = std::max<std::int64_t>(0, nTotal - m_nLimit);
    return Load(nullptr) && (ShowInGrid(), true);
}

void CSQLTable::SortByColumn(int nColumn, bool bAscending)
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return;
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending;
    // Rows not yet stored stay at the end.
    const auto end = m_aRows.end() - m_nNewRows;
    std::sort(m_aRows.begin(), end,
                     [&](const CRow& a, const CRow& b)
                     {
                         const int n = CompareValues(a[static_cast<std::size_t>(nColumn)].value,
                                                     b[static_cast<std::size_t>(nColumn)].value);
                         if (n == 0)
                             return a.nSeq < b.nSeq;
                         return bAscending ? n < 0 : n > 0;
                     });
}

void CSQLTable::ShowIn(QM::SDK::IGridControl* pGrid)
{
    m_pGrid = pGrid;
    ShowInGrid();
}

void CSQLTable::ShowInGrid()
{
    if (!m_pGrid)
        return;
    m_pGrid->RemoveAllColumns();
    for (const SColumn& column : m_aColumns)
        m_pGrid->AddColumn(column.nKind, column.sName);
    m_pGrid->SetDataHandler(static_cast<std::int64_t>(m_aRows.size()) - m_nNewRows, this);
}

// IDBDataHandler

bool CSQLTable::GetFieldValue(int nRow, int nColumn, Win::VARIANT& value, Win::DWORD& dwData, bool)
{
    // Answered from the page alone: a paint never waits for the server.
    const SSQLCell* pCell = FindCell(nRow, nColumn);
    if (!pCell)
        return false;
    value = pCell->value;
    dwData = pCell->dwData;
    return true;
}

bool CSQLTable::Requery(QM::SDK::IGridControl* pGridControl, int)
{
    if (pGridControl)
        m_pGrid = pGridControl;
    if (!Load(nullptr))
    {
        if (m_pGrid)
            m_pGrid->Clear();
        return false;
    }
    ShowInGrid();
    CountRows();
    return true;
}

void CSQLTable::GetDefaultValue(int nColumn, Win::VARIANT& value)
{
    const SColumn* pColumn = GetColumn(nColumn);
    if (!pColumn || !value.IsEmpty())
        return;
    const CDBFieldInfo& info = m_aFieldInfos[pColumn->dwInfo];
    switch (pColumn->nKind)
    {
    case 2: value = Win::VARIANT::FromI8(0); break;
    case 3: value = Win::VARIANT::FromR8(0); break;
    case 4:
    case 6: value = Win::VARIANT::FromDate(0); break;
    default:
        value = info.m_bBinary ? Win::VARIANT::FromBytes({}) : Win::VARIANT::FromString(L"");
        break;
    }
}

void CSQLTable::GetFieldLength(int nColumn, int& nLength)
{
    const SColumn* pColumn = GetColumn(nColumn);
    if (!pColumn || (pColumn->nKind != 1 && pColumn->nKind != 7 && pColumn->nKind != 0))
        return;
    // The server gives the length in bytes of the connection's character set (utf8mb4: four
    // bytes a character); bytes count as they are.
    const unsigned long n = pColumn->nCharset == kBinaryCharset ? pColumn->nLength : pColumn->nLength / 4;
    nLength = static_cast<int>(std::min<unsigned long>(n, 0x7FFFFFFF));
}

void CSQLTable::SetSort(int nColumn, bool bAscending)
{
    SortByColumn(nColumn, bAscending);
}

int CSQLTable::GetSortColumn(bool& bAscending)
{
    bAscending = m_bSortAscending;
    return m_nSortColumn;
}

void CSQLTable::PrepareNewRecord(int nRow)
{
    NoteEditing();
    if (m_aColumns.empty())
        return;
    CRow row(m_aColumns.size());
    row.nSeq = m_nNextSeq++;
    for (std::size_t i = 0; i < m_aColumns.size(); ++i)
    {
        CDBFieldInfo info = m_aFieldInfos[m_aColumns[i].dwInfo];
        row[i].dwData = m_aColumns[i].dwInfo;
        if (!info.m_bAutoIncrement && !m_aColumns[i].sDefault.empty())
            ValueFromDefault(info, m_aColumns[i].sDefault, row[i].value);
    }
    const std::size_t nAt = std::min(static_cast<std::size_t>(std::max(nRow, 0)), m_aRows.size());
    m_aRows.insert(m_aRows.begin() + static_cast<std::ptrdiff_t>(std::max(nAt, m_aRows.size() - static_cast<std::size_t>(m_nNewRows))),
                   std::move(row));
    ++m_nNewRows;
}

void CSQLTable::DiscardNewRecords()
{
    m_aRows.resize(m_aRows.size() - static_cast<std::size_t>(m_nNewRows));
    m_nNewRows = 0;
}

// Row editing

std::wstring CSQLTable::GetKeyNotice() const
{
    if (!m_sQuery.empty() || !m_aKey.empty())
        return {};
    return L"The table has no primary or unique key: a row is found by all its values, and one row at most "
           L"changes at a time.";
}

void CSQLTable::NoteEditing()
{
    if (m_bEdited)
        return;
    m_bEdited = true;
    const std::wstring sNotice = GetKeyNotice();
    if (!sNotice.empty() && m_pMySQL)
        m_pKeyNotice = std::make_unique<CStatusText>(m_pMySQL->GetApplication(), sNotice);
}

bool CSQLTable::BuildWhere(int nRow, std::wstring& sWhere, std::vector<SBound>& aParams) const
{
    sWhere.clear();
    aParams.clear();
    if (!m_sQuery.empty() || nRow < 0 || nRow >= GetRowCount() - m_nNewRows)
        return false;
    const CRow& row = m_aRows[static_cast<std::size_t>(nRow)];
    std::vector<int> aColumns;
    for (const std::wstring& sKey : m_aKey)
    {
        const int n = ColumnIndex(sKey);
        if (n < 0)
            return false;
        aColumns.push_back(n);
    }
    if (aColumns.empty())
    {
        // Every column whose value compares exactly; floating and long values only when
        // nothing else remains.
        for (int i = 0; i < GetColumnCount(); ++i)
        {
            const CDBFieldInfo& info = m_aFieldInfos[m_aColumns[static_cast<std::size_t>(i)].dwInfo];
            if (!IsFloating(info.m_nType) && !IsBlobType(info.m_nType))
                aColumns.push_back(i);
        }
        if (aColumns.empty())
            for (int i = 0; i < GetColumnCount(); ++i)
                aColumns.push_back(i);
    }
    for (int n : aColumns)
    {
        const SSQLCell& cell = row[static_cast<std::size_t>(n)];
        sWhere += (sWhere.empty() ? L"" : L" AND ") + QuoteIdent(m_aColumns[static_cast<std::size_t>(n)].sName) +
                  L" <=> ?";
        aParams.push_back({cell.value, m_aFieldInfos[cell.dwData]});
    }
    return !sWhere.empty();
}

bool CSQLTable::ExecuteBound(const std::wstring& sStatement, const std::vector<SBound>& aParams, std::wstring& sError,
                             std::int64_t* pAffected, std::uint64_t* pInsertId)
{
    if (!m_pMySQL)
    {
        sError = L"the connection is not open";
        return false;
    }
    const std::string sText = Win::ToUtf8(sStatement);
    const std::string sDatabase = Win::ToUtf8(m_sDatabase);
    // The values in the forms they are bound in: texts as utf8mb4, bytes as blobs, numbers by
    // type, NULL as null.
    std::vector<std::string> aBuffers(aParams.size());
    std::vector<long long> aIntegers(aParams.size());
    std::vector<double> aDoubles(aParams.size());
    std::vector<unsigned long> aLengths(aParams.size());
    std::vector<my_bool> aNulls(aParams.size());
    std::vector<MYSQL_BIND> aBinds(aParams.size());
    for (std::size_t i = 0; i < aParams.size(); ++i)
    {
        MYSQL_BIND& bind = aBinds[i];
        std::memset(&bind, 0, sizeof(bind));
        const Win::VARIANT& value = aParams[i].value;
        switch (value.vt)
        {
        case Win::VT_EMPTY:
        case Win::VT_NULL:
            aNulls[i] = 1;
            bind.buffer_type = MYSQL_TYPE_NULL;
            bind.is_null = &aNulls[i];
            continue;
        case Win::VT_I4:
        case Win::VT_I8:
            aIntegers[i] = value.vt == Win::VT_I4 ? value.lVal : value.llVal;
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &aIntegers[i];
            continue;
        case Win::VT_R8:
            aDoubles[i] = value.dblVal;
            bind.buffer_type = MYSQL_TYPE_DOUBLE;
            bind.buffer = &aDoubles[i];
            continue;
        case Win::VT_BYTES:
            aBuffers[i].assign(value.bytes.begin(), value.bytes.end());
            bind.buffer_type = MYSQL_TYPE_BLOB;
            break;
        case Win::VT_DATE:
            aBuffers[i] = Win::ToUtf8(DateToSqlText(value, aParams[i].info));
            bind.buffer_type = MYSQL_TYPE_STRING;
            break;
        default:
            aBuffers[i] = Win::ToUtf8(value.bstrVal);
            bind.buffer_type = MYSQL_TYPE_STRING;
            break;
        }
        aLengths[i] = static_cast<unsigned long>(aBuffers[i].size());
        bind.buffer = aBuffers[i].data();
        bind.buffer_length = aLengths[i];
        bind.length = &aLengths[i];
    }
    SClientError error;
    unsigned long long nAffected = 0, nInsertId = 0;
    try
    {
        m_pMySQL->Run(
            [&](st_mysql* pMySQL)
            {
                if (!pMySQL || (!sDatabase.empty() && mysql_select_db(pMySQL, sDatabase.c_str()) != 0))
                    return error.Take(pMySQL);
                MYSQL_STMT* pStmt = mysql_stmt_init(pMySQL);
                if (!pStmt)
                    return error.Take(pMySQL);
                if (mysql_stmt_prepare(pStmt, sText.data(), sText.size()) != 0 ||
                    (!aBinds.empty() && mysql_stmt_bind_param(pStmt, aBinds.data()) != 0) ||
                    mysql_stmt_execute(pStmt) != 0)
                {
                    error.nError = mysql_stmt_errno(pStmt);
                    error.sText = mysql_stmt_error(pStmt);
                }
                else
                {
                    nAffected = mysql_affected_rows(pMySQL);
                    nInsertId = mysql_insert_id(pMySQL);
                }
                mysql_stmt_close(pStmt);
            });
    }
    catch (const CSQLException& e)
    {
        sError = e.GetMessage();
        return false;
    }
    if (error.Failed())
    {
        sError = Win::FromUtf8(error.sText);
        return false;
    }
    if (pAffected)
        *pAffected = static_cast<std::int64_t>(nAffected);
    if (pInsertId)
        *pInsertId = nInsertId;
    return true;
}

bool CSQLTable::ReloadRow(int nRow, const std::vector<std::wstring>& aColumns, const std::vector<SBound>& aValues)
{
    std::wstring sWhere;
    for (const std::wstring& sColumn : aColumns)
        sWhere += (sWhere.empty() ? L"" : L" AND ") + QuoteIdent(sColumn) + L" <=> ?";
    if (sWhere.empty() || !m_pMySQL)
        return false;
    // Read as text through a prepared statement would need buffers per column; the values of
    // the row are written into a statement the client library escapes instead.
    std::wstring sStatement = L"SELECT * FROM " + QualifiedName() + L" WHERE ";
    try
    {
        std::size_t nParam = 0;
        for (const std::wstring& sColumn : aColumns)
        {
            if (nParam)
                sStatement += L" AND ";
            sStatement +=
                QuoteIdent(sColumn) + L" <=> " + ToSqlText(aValues[nParam].value, aValues[nParam].info, *m_pMySQL);
            ++nParam;
        }
    }
    catch (const CSQLException&)
    {
        return false; // the row keeps the values written
    }
    sStatement += L" LIMIT 1";
    std::unique_ptr<CSQLResult> pResult;
    std::wstring sError;
    if (!Execute(sStatement, &pResult, &sError, nullptr) || !pResult)
        return false;
    try
    {
        if (!pResult->Fetch())
            return false;
        CRow row = ReadRow(*pResult);
        if (nRow >= 0 && nRow < GetRowCount())
        {
            // The row keeps its place.
            row.nSeq = m_aRows[static_cast<std::size_t>(nRow)].nSeq;
            m_aRows[static_cast<std::size_t>(nRow)] = std::move(row);
        }
        while (pResult->Fetch())
        {
        }
    }
    catch (const CSQLException&)
    {
        return false;
    }
    return true;
}

void CSQLTable::ReportChanged(std::wstring& sError)
{
    sError = kRowChanged;
    std::wstring sIgnored;
    Load(&sIgnored);
}

bool CSQLTable::UpdateField(int nRow, int nColumn, const Win::VARIANT& typed, std::wstring& sError)
{
    NoteEditing();
    const Win::VARIANT value = GetColumn(nColumn) ? StoredValue(nColumn, typed) : typed;
    const SColumn* pColumn = GetColumn(nColumn);
    std::wstring sWhere;
    std::vector<SBound> aParams;
    if (!pColumn || !BuildWhere(nRow, sWhere, aParams))
    {
        sError = kCannotUpdate;
        return false;
    }
    const SSQLCell& cell = m_aRows[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(nColumn)];
    if (cell.value == value)
        return true;
    const CDBFieldInfo info = m_aFieldInfos[pColumn->dwInfo];
    std::vector<SBound> aBound{{value, info}};
    aBound.insert(aBound.end(), aParams.begin(), aParams.end());
    std::int64_t nAffected = 0;
    if (!ExecuteBound(L"UPDATE " + QualifiedName() + L" SET " + QuoteIdent(pColumn->sName) + L" = ? WHERE " + sWhere +
                          L" LIMIT 1",
                      aBound, sError, &nAffected, nullptr))
        return false;
    if (nAffected == 0)
        return ReportChanged(sError), false;
    // Read back at its position: the row is found by its values with the new one in place.
    CRow& row = m_aRows[static_cast<std::size_t>(nRow)];
    row[static_cast<std::size_t>(nColumn)].value = value;
    std::wstring sNewWhere;
    std::vector<SBound> aNew;
    BuildWhere(nRow, sNewWhere, aNew);
    std::vector<std::wstring> aNames;
    for (const std::wstring& sKey : m_aKey)
        aNames.push_back(sKey);
    if (aNames.empty())
        for (int i = 0; i < GetColumnCount(); ++i)
        {
            const CDBFieldInfo& columnInfo = m_aFieldInfos[m_aColumns[static_cast<std::size_t>(i)].dwInfo];
            if (!IsFloating(columnInfo.m_nType) && !IsBlobType(columnInfo.m_nType))
                aNames.push_back(m_aColumns[static_cast<std::size_t>(i)].sName);
        }
    if (aNames.size() == aNew.size())
        ReloadRow(nRow, aNames, aNew);
    return true;
}

bool CSQLTable::DeleteRecord(int nRow)
{
    NoteEditing();
    std::wstring sWhere, sError;
    std::vector<SBound> aParams;
    if (!BuildWhere(nRow, sWhere, aParams))
    {
        ShowSQLError(g_hMainWnd, L"Cannot delete record!");
        return false;
    }
    std::int64_t nAffected = 0;
    if (!ExecuteBound(L"DELETE FROM " + QualifiedName() + L" WHERE " + sWhere + L" LIMIT 1", aParams, sError,
                      &nAffected, nullptr))
    {
        ShowSQLError(g_hMainWnd, sError);
        return false;
    }
    if (nAffected == 0)
    {
        ReportChanged(sError);
        ShowSQLError(g_hMainWnd, sError);
        return false;
    }
    m_aRows.erase(m_aRows.begin() + nRow);
    return true;
}

int CSQLTable::ItemField(QM::SDK::IDBItem& item, int nField, Win::VARIANT& value) const
{
    std::wstring sName;
    Win::DWORD dwData = 0;
    if (!item.GetField(nField, sName, value, dwData))
        return -1;
    const int nColumn = ColumnIndex(sName);
    if (nColumn >= 0)
        value = StoredValue(nColumn, value);
    return nColumn;
}

Win::VARIANT CSQLTable::StoredValue(int nColumn, const Win::VARIANT& value) const
{
    // A cleared cell of a column that holds no text is NULL (its editor hands back an empty
    // text).
    const int nKind = m_aColumns[static_cast<std::size_t>(nColumn)].nKind;
    if (value.vt == Win::VT_BSTR && value.bstrVal.empty() && nKind != 1 && nKind != 7 && nKind != 0)
        return Win::VARIANT();
    return value;
}

bool CSQLTable::InsertRecord(QM::SDK::IDBItem* pItem, std::wstring& sError)
{
    if (!pItem || !m_sQuery.empty() || m_aColumns.empty())
    {
        sError = L"Cannot insert record!";
        return false;
    }
    std::wstring sNames, sMarks;
    std::vector<SBound> aParams;
    int nAutoColumn = -1;
    std::vector<Win::VARIANT> aValues(m_aColumns.size());
    for (int i = 0; i < pItem->GetFieldCount(); ++i)
    {
        Win::VARIANT value;
        const int nColumn = ItemField(*pItem, i, value);
        if (nColumn < 0)
            continue;
        const SColumn& column = m_aColumns[static_cast<std::size_t>(nColumn)];
        const CDBFieldInfo& info = m_aFieldInfos[column.dwInfo];
        const bool bEmpty = value.IsEmpty();
        // An empty auto-increment value is the server's to give; an empty NOT NULL value takes
        // the column's default (or the server's error when there is none).
        if (bEmpty && (info.m_bAutoIncrement || !column.bNullable))
        {
            if (info.m_bAutoIncrement)
                nAutoColumn = nColumn;
            continue;
        }
        aValues[static_cast<std::size_t>(nColumn)] = value;
        sNames += (sNames.empty() ? L"" : L", ") + QuoteIdent(column.sName);
        sMarks += sMarks.empty() ? L"?" : L", ?";
        aParams.push_back({bEmpty ? Win::VARIANT() : value, info});
    }
    std::uint64_t nInsertId = 0;
    if (!ExecuteBound(L"INSERT INTO " + QualifiedName() + L" (" + sNames + L") VALUES (" + sMarks + L")", aParams,
                      sError, nullptr, &nInsertId))
        return false;
    // Read back by the new id, else by the key's values.
    std::vector<std::wstring> aNames;
    std::vector<SBound> aKey;
    if (nAutoColumn >= 0)
    {
        aNames.push_back(m_aColumns[static_cast<std::size_t>(nAutoColumn)].sName);
        aKey.push_back({Win::VARIANT::FromI8(static_cast<std::int64_t>(nInsertId)),
                        m_aFieldInfos[m_aColumns[static_cast<std::size_t>(nAutoColumn)].dwInfo]});
    }
    else
        for (const std::wstring& sKey : m_aKey)
        {
            const int n = ColumnIndex(sKey);
            aNames.push_back(sKey);
            aKey.push_back({aValues[static_cast<std::size_t>(n)], m_aFieldInfos[m_aColumns[static_cast<std::size_t>(n)].dwInfo]});
        }
    const int nRow = pItem->GetRow();
    const std::size_t nStored = m_aRows.size() - static_cast<std::size_t>(m_nNewRows);
    if (m_nNewRows > 0)
    {
        m_aRows.erase(m_aRows.begin() + static_cast<std::ptrdiff_t>(nStored));
        --m_nNewRows;
    }
    CRow row(m_aColumns.size());
    row.nSeq = m_nNextSeq++;
    for (std::size_t i = 0; i < m_aColumns.size(); ++i)
    {
        row[i].value = aValues[i];
        row[i].dwData = m_aColumns[i].dwInfo;
    }
    m_aRows.insert(m_aRows.begin() + static_cast<std::ptrdiff_t>(nStored), std::move(row));
    if (!aNames.empty())
        ReloadRow(static_cast<int>(nStored), aNames, aKey);
    (void)nRow;
    return true;
}

bool CSQLTable::UpdateRecord(QM::SDK::IDBItem* pItem, std::wstring& sError)
{
    NoteEditing();
    const int nRow = pItem ? pItem->GetRow() : -1;
    std::wstring sWhere;
    std::vector<SBound> aWhere;
    if (!BuildWhere(nRow, sWhere, aWhere))
    {
        sError = kCannotUpdate;
        return false;
    }
    CRow& row = m_aRows[static_cast<std::size_t>(nRow)];
    std::wstring sSet;
    std::vector<SBound> aParams;
    std::vector<std::pair<int, Win::VARIANT>> aChanged;
    for (int i = 0; i < pItem->GetFieldCount(); ++i)
    {
        Win::VARIANT value;
        const int nColumn = ItemField(*pItem, i, value);
        // Only what differs from the page's copy is written, a value cleared to NULL too.
        if (nColumn < 0 || row[static_cast<std::size_t>(nColumn)].value == value)
            continue;
        const SColumn& column = m_aColumns[static_cast<std::size_t>(nColumn)];
        sSet += (sSet.empty() ? L"" : L", ") + QuoteIdent(column.sName) + L" = ?";
        aParams.push_back({value, m_aFieldInfos[column.dwInfo]});
        aChanged.push_back({nColumn, value});
    }
    if (aChanged.empty())
        return true;
    aParams.insert(aParams.end(), aWhere.begin(), aWhere.end());
    std::int64_t nAffected = 0;
    if (!ExecuteBound(L"UPDATE " + QualifiedName() + L" SET " + sSet + L" WHERE " + sWhere + L" LIMIT 1", aParams,
                      sError, &nAffected, nullptr))
        return false;
    if (nAffected == 0)
        return ReportChanged(sError), false;
    for (const auto& change : aChanged)
        row[static_cast<std::size_t>(change.first)].value = change.second;
    return true;
}

// Table structure

CSQLField* CSQLTable::GetStructureColumn(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetStructureCount() ? m_aStructure[static_cast<std::size_t>(nIndex)].get() : nullptr;
}

bool CSQLTable::RunStructure(const std::wstring& sStatement)
{
    if (!Execute(sStatement, nullptr, nullptr, nullptr))
        return false;
    // The keys may have changed with the columns.
    m_bKeysRead = false;
    m_aKey.clear();
    m_aLastKey.clear();
    return true;
}

bool CSQLTable::FetchColumns()
{
    if (m_bNewTable)
        return false;
    m_aStructure.clear();
    std::unique_ptr<CSQLResult> pResult;
    // The full listing names each column's collation too: a column changed later keeps it.
    if (Execute(L"SHOW FULL COLUMNS FROM " + QuoteIdent(m_sName), &pResult, nullptr, nullptr) && pResult)
    {
        const int nField = FieldOf(*pResult, "Field"), nType = FieldOf(*pResult, "Type"),
                  nNull = FieldOf(*pResult, "Null"), nKey = FieldOf(*pResult, "Key"),
                  nDefault = FieldOf(*pResult, "Default"), nExtra = FieldOf(*pResult, "Extra"),
                  nCollation = FieldOf(*pResult, "Collation");
        const auto text = [&](int n)
        { return n < 0 || pResult->IsNull(static_cast<unsigned>(n)) ? std::wstring() : pResult->GetText(static_cast<unsigned>(n)); };
        // Every text as the server sends it, UTF-8: a default or a value beyond ASCII is read and
        // written back as it is.
        while (pResult->Fetch())
        {
            auto pField = std::make_unique<CSQLField>(text(nField), text(nType), text(nNull), text(nKey),
                                                      text(nDefault), text(nExtra));
            pField->m_sCollation = text(nCollation);
            m_aStructure.push_back(std::move(pField));
        }
    }
    m_sCharset = GetTableCharset(m_sName);
    SetUTF8();
    return true;
}

std::wstring CSQLTable::BuildCreateTable() const
{
    if (!m_pMySQL)
        throw CSQLException("the connection is not open", kUnitSQLBase, __LINE__);
    std::wstring sColumns, sPrimary, sUnique;
    for (const auto& pField : m_aStructure)
    {
        sColumns += (sColumns.empty() ? L"" : L",\n") + pField->GetDefinition(*m_pMySQL);
        if (pField->m_bPrimaryKey)
            sPrimary += (sPrimary.empty() ? L"" : L",\n") + QuoteIdent(pField->m_sName);
        if (pField->m_bUnique)
            sUnique += (sUnique.empty() ? L"" : L",\n") + (L"UNIQUE KEY " + QuoteIdent(pField->m_sName) + L" (" +
                                                            QuoteIdent(pField->m_sName) + L")");
    }
    std::wstring s = L"CREATE TABLE " + QuoteIdent(m_sName) + L"(\n" + sColumns;
    if (!sPrimary.empty())
        s += L",\nPRIMARY KEY  (" + sPrimary + L")";
    if (!sUnique.empty())
        s += L",\n" + sUnique;
    return s + L")";
}

bool CSQLTable::CreateOnServer()
{
    std::wstring sStatement;
    try
    {
        sStatement = BuildCreateTable();
    }
    catch (const CSQLException& e)
    {
        ShowSQLError(g_hMainWnd, e.GetMessage());
        return false;
    }
    if (!RunStructure(sStatement))
        return false;
    m_bNewTable = 0;
    return true;
}

CSQLField* CSQLTable::NewColumn()
{
    m_aStructure.push_back(std::make_unique<CSQLField>());
    return m_aStructure.back().get();
}

bool CSQLTable::ColumnDefinition(const CSQLField& column, std::wstring& sDefinition)
{
    try
    {
        if (!m_pMySQL)
            throw CSQLException("the connection is not open", kUnitSQLBase, __LINE__);
        sDefinition = column.GetDefinition(*m_pMySQL);
        return true;
    }
    catch (const CSQLException& e)
    {
        ShowSQLError(g_hMainWnd, e.GetMessage());
        return false;
    }
}

bool CSQLTable::AddColumn(CSQLField* pColumn)
{
    if (!pColumn)
        return false;
    std::wstring sDefinition;
    if (!ColumnDefinition(*pColumn, sDefinition))
        return false;
    std::wstring sStatement = L"ALTER TABLE " + QuoteIdent(m_sName) + L" ADD " + sDefinition;
    if (pColumn->m_bPrimaryKey)
        sStatement += L", ADD PRIMARY KEY (" + QuoteIdent(pColumn->m_sName) + L")";
    if (pColumn->m_bUnique)
        sStatement += L", ADD UNIQUE (" + QuoteIdent(pColumn->m_sName) + L")";
    if (!RunStructure(sStatement))
        return false;
    pColumn->m_bNew = 0;
    return true;
}

std::wstring CSQLTable::SingleColumnUniqueIndex(const std::wstring& sColumn)
{
    if (!m_pMySQL)
        return {};
    std::wstring sStatement;
    try
    {
        // Names compared exactly, whatever the collation of the server's own tables.
        sStatement = L"SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE BINARY TABLE_SCHEMA = BINARY " +
                     QuoteText(*m_pMySQL, m_sDatabase) + L" AND BINARY TABLE_NAME = BINARY " +
                     QuoteText(*m_pMySQL, m_sName) +
                     L" AND NON_UNIQUE = 0 AND INDEX_NAME <> 'PRIMARY' GROUP BY INDEX_NAME HAVING COUNT(*) = 1 AND "
                     L"MAX(BINARY COLUMN_NAME) = BINARY " +
                     QuoteText(*m_pMySQL, sColumn) + L" ORDER BY INDEX_NAME LIMIT 1";
    }
    catch (const CSQLException&)
    {
        return {};
    }
    std::unique_ptr<CSQLResult> pResult;
    std::wstring sIndex;
    if (Execute(sStatement, &pResult, nullptr, nullptr) && pResult)
        try
        {
            while (pResult->Fetch())
                if (sIndex.empty() && !pResult->IsNull(0))
                    sIndex = pResult->GetText(0);
        }
        catch (const CSQLException&)
        {
            sIndex.clear();
        }
    return sIndex;
}

bool CSQLTable::ModifyColumn(CSQLField* pColumn, const std::wstring& sOldName, bool bPrimaryKeyChanged,
                             bool bUniqueChanged)
{
    if (!pColumn)
        return false;
    std::wstring sDefinition;
    if (!ColumnDefinition(*pColumn, sDefinition))
        return false;
    std::wstring sStatement = L"ALTER TABLE " + QuoteIdent(m_sName) + L" CHANGE " + QuoteIdent(sOldName) + L" " + sDefinition;
    if (bPrimaryKeyChanged)
        sStatement += pColumn->m_bPrimaryKey ? L", ADD PRIMARY KEY (" + QuoteIdent(pColumn->m_sName) + L")"
                                             : std::wstring(L", DROP PRIMARY KEY");
    if (bUniqueChanged)
    {
        if (pColumn->m_bUnique)
            sStatement += L", ADD UNIQUE(" + QuoteIdent(pColumn->m_sName) + L")";
        // The index that makes the column unique, by the server's own name for it (a plain index
        // or another key may carry the column's name).
        else if (const std::wstring sIndex = SingleColumnUniqueIndex(sOldName); !sIndex.empty())
            sStatement += L", DROP INDEX " + QuoteIdent(sIndex);
    }
    if (!RunStructure(sStatement))
        return false;
    // The table has no primary key now.
    if (bPrimaryKeyChanged && !pColumn->m_bPrimaryKey)
        for (const auto& pField : m_aStructure)
            pField->m_bPrimaryKey = 0;
    return true;
}

bool CSQLTable::DropColumn(int nIndex)
{
    CSQLField* pColumn = GetStructureColumn(nIndex);
    if (!pColumn)
        return false;
    if (!m_bNewTable &&
        !RunStructure(L"ALTER TABLE " + QuoteIdent(m_sName) + L" DROP " + QuoteIdent(pColumn->m_sName)))
        return false;
    m_aStructure.erase(m_aStructure.begin() + nIndex);
    return true;
}

bool CSQLTable::Rename(const std::wstring& sNewName)
{
    if (sNewName == m_sName)
        return true;
    if (!m_bNewTable && !RunStructure(L"RENAME TABLE " + QuoteIdent(m_sName) + L" TO " + QuoteIdent(sNewName)))
        return false;
    m_sName = sNewName;
    return true;
}

} // namespace DbDesk
