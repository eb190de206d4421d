#include "Plugins/MySQL/Components/SQLBase.h"

#include "Win/CodePage.h"

#include "Plugins/MySQL/Components/ClientLibrary.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace DbDesk
{

Win::HWND g_hMainWnd = nullptr;

namespace
{

// Rows taken from the server in one visit to the connection's thread.
constexpr std::size_t kRowsPerVisit = 256;

bool EqualsAsciiNoCase(const std::string& a, const char* b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return i == a.size() && !b[i];
}

} // namespace

CSQLResult::CSQLResult(CSQLConnectionThread* pConnection, st_mysql_res* pResult)
    : m_pConnection(pConnection), m_pResult(pResult)
{
    m_pConnection->Run(
        [this](st_mysql*)
        {
            const unsigned n = mysql_num_fields(m_pResult);
            MYSQL_FIELD* pFields = mysql_fetch_fields(m_pResult);
            for (unsigned i = 0; i < n; ++i)
                m_aFields.push_back({std::string(pFields[i].name, pFields[i].name_length),
                                     static_cast<int>(pFields[i].type), pFields[i].flags, pFields[i].length,
                                     pFields[i].decimals, pFields[i].charsetnr});
        });
}

CSQLResult::~CSQLResult()
{
    // Freeing a streamed result reads what the server still sends of it; one not read to its
    // end is stopped on the server first. Queued, not waited for: a destructor may run where no
    // wait may begin (inside another one); the statements that follow on the connection run
    // after it.
    m_pConnection->Post(
        [pConnection = m_pConnection, pResult = m_pResult, bEnd = m_bEnd](st_mysql*)
        {
            if (bEnd)
                pConnection->FreeResult(pResult);
            else
                pConnection->AbandonResult(pResult);
        });
}

bool CSQLResult::Fetch()
{
    if (m_nNext < m_aRows.size())
    {
        m_pRow = &m_aRows[m_nNext++];
        return true;
    }
    m_pRow = nullptr;
    if (m_bEnd)
        return false;
    m_aRows.clear();
    m_nNext = 0;
    std::string sError;
    m_pConnection->Run(
        [&](st_mysql* pMySQL)
        {
            if (!m_pConnection->IsLiveResult(m_pResult))
            {
                m_bEnd = true;
                sError = "the connection was closed while its result was read";
                return;
            }
            const unsigned nFields = GetFieldCount();
            while (m_aRows.size() < kRowsPerVisit)
            {
                MYSQL_ROW row = mysql_fetch_row(m_pResult);
                if (!row)
                {
                    m_bEnd = true;
                    if (pMySQL && mysql_errno(pMySQL) != 0)
                        sError = mysql_error(pMySQL);
                    break;
                }
                const unsigned long* pLengths = mysql_fetch_lengths(m_pResult);
                CRow values(nFields);
                for (unsigned i = 0; i < nFields; ++i)
                    if (row[i])
                        values[i].emplace(row[i], pLengths[i]);
                m_aRows.push_back(std::move(values));
            }
        });
    if (!sError.empty())
        throw CSQLException(sError, kUnitSQLBase, __LINE__);
    if (m_aRows.empty())
        return false;
    m_pRow = &m_aRows[m_nNext++];
    return true;
}

std::string_view CSQLResult::GetValue(unsigned i) const
{
    const auto& value = (*m_pRow)[i];
    return value ? std::string_view(*value) : std::string_view();
}

std::wstring CSQLResult::GetText(unsigned i) const
{
    return Win::FromUtf8(GetValue(i));
}

bool IsReadOnlyStatement(const std::wstring& sStatement)
{
    std::size_t i = 0;
    const std::size_t n = sStatement.size();
    // Past blanks and comments to the first word.
    for (;;)
    {
        while (i < n && std::iswspace(static_cast<wint_t>(sStatement[i])))
            ++i;
        if (sStatement.compare(i, 2, L"/*") == 0)
        {
            const std::size_t nEnd = sStatement.find(L"*/", i + 2);
            if (nEnd == std::wstring::npos)
                return false;
            i = nEnd + 2;
        }
        else if (sStatement.compare(i, 1, L"#") == 0 || sStatement.compare(i, 3, L"-- ") == 0)
        {
            const std::size_t nEnd = sStatement.find(L'\n', i);
            if (nEnd == std::wstring::npos)
                return false;
            i = nEnd + 1;
        }
        else
            break;
    }
    std::wstring sWord;
    while (i < n && std::iswalpha(static_cast<wint_t>(sStatement[i])))
        sWord += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(sStatement[i++])));
    return sWord == L"SELECT" || sWord == L"SHOW" || sWord == L"DESCRIBE" || sWord == L"DESC" ||
           sWord == L"EXPLAIN";
}

CSQLBase::CSQLBase(CSQLConnectionThread* pMySQL, const std::wstring& sDatabase)
    : m_pMySQL(pMySQL), m_sDatabase(sDatabase)
{
}

bool CSQLBase::Execute(const std::wstring& sStatement, std::unique_ptr<CSQLResult>* pResult,
                       std::wstring* pErrorText, int* pAffectedRows, unsigned nCodePage)
{
    if (pResult)
        pResult->reset();
    const std::string sDatabase = Win::ToUtf8(m_sDatabase);
    const std::string sText =
        nCodePage == 65001 ? Win::ToUtf8(sStatement) : Win::WideToMultiByte(Win::CP_ACP, sStatement);
    for (int nAttempt = 0;; ++nAttempt)
    {
        SClientError error;
        bool bSent = false;
        MYSQL_RES* pRes = nullptr;
        unsigned long long nAffected = 0;
        try
        {
            if (!m_pMySQL)
                throw CSQLException("the connection is not open", kUnitSQLBase, __LINE__);
            m_pMySQL->Run(
                [&](st_mysql* pMySQL)
                {
                    if (!pMySQL || (!sDatabase.empty() && mysql_select_db(pMySQL, sDatabase.c_str()) != 0))
                        return error.Take(pMySQL);
                    bSent = true;
                    if (mysql_real_query(pMySQL, sText.data(), sText.size()) != 0)
                        return error.Take(pMySQL);
                    if (pResult)
                    {
                        pRes = mysql_use_result(pMySQL);
                        if (!pRes && mysql_errno(pMySQL) != 0)
                            return error.Take(pMySQL);
                        if (pRes)
                            m_pMySQL->AdoptResult(pRes);
                    }
                    nAffected = mysql_affected_rows(pMySQL);
                });
            if (!error.Failed())
            {
                if (pRes)
                    *pResult = std::make_unique<CSQLResult>(m_pMySQL, pRes);
                if (pAffectedRows)
                    *pAffectedRows = static_cast<int>(static_cast<unsigned>(nAffected & 0xFFFFFFFFu));
                return true;
            }
            std::string sError = error.sText;
            if (nAttempt == 0 && error.IsLost())
            {
                // Opened again with the session's set-up. A statement is sent again only where
                // that cannot do anything twice.
                const bool bAgain = !bSent || IsReadOnlyStatement(sStatement);
                m_pMySQL->Reconnect();
                if (bAgain)
                    continue;
                sError = "the connection was lost; the statement may or may not have run (" + sError + ")";
            }
            throw CSQLException(sError, kUnitSQLBase, __LINE__);
        }
        catch (const CSQLException& e)
        {
            if (pErrorText)
                *pErrorText = e.GetMessage();
            else
                ShowSQLError(g_hMainWnd, e.GetMessage());
            return false;
        }
    }
}

std::vector<std::wstring> CSQLBase::GetCollations()
{
    std::vector<std::wstring> aNames;
    std::unique_ptr<CSQLResult> pResult;
    std::wstring sError;
    if (!Execute(L"SHOW COLLATION", &pResult, &sError, nullptr) || !pResult)
        return aNames;
    try
    {
        if (pResult->GetFieldCount() == 0 || !EqualsAsciiNoCase(pResult->GetFieldName(0), "Collation"))
            return aNames;
        while (pResult->Fetch())
            if (!pResult->IsNull(0))
                aNames.push_back(pResult->GetText(0));
    }
    catch (const CSQLException&)
    {
        // What was read before the failure is the answer; nothing is shown.
    }
    return aNames;
}

std::wstring CSQLBase::GetTableCharset(const std::wstring& sTableName)
{
    if (!m_pMySQL)
        return {};
    // Exact (binary) comparisons: the names are matched as written, whatever the collation of
    // the server's own tables.
    static const char kQuery[] =
        "SELECT CS.CHARACTER_SET_NAME FROM information_schema.TABLES T "
        "JOIN information_schema.CHARACTER_SETS CS ON CS.DEFAULT_COLLATE_NAME = T.TABLE_COLLATION "
        "WHERE BINARY T.TABLE_SCHEMA = BINARY ? AND BINARY T.TABLE_NAME = BINARY ?";
    std::string sDatabase = Win::ToUtf8(m_sDatabase), sTable = Win::ToUtf8(sTableName);
    std::string sCharset;
    try
    {
        m_pMySQL->Run(
            [&](st_mysql* pMySQL)
            {
                if (!pMySQL)
                    return;
                MYSQL_STMT* pStmt = mysql_stmt_init(pMySQL);
                if (!pStmt)
                    return;
                unsigned long aLengths[2] = {sDatabase.size(), sTable.size()};
                MYSQL_BIND aParams[2];
                std::memset(aParams, 0, sizeof(aParams));
                aParams[0].buffer_type = MYSQL_TYPE_STRING;
                aParams[0].buffer = sDatabase.data();
                aParams[0].buffer_length = sDatabase.size();
                aParams[0].length = &aLengths[0];
                aParams[1].buffer_type = MYSQL_TYPE_STRING;
                aParams[1].buffer = sTable.data();
                aParams[1].buffer_length = sTable.size();
                aParams[1].length = &aLengths[1];
                char szValue[256] = {};
                unsigned long nValueLength = 0;
                my_bool bNull = 0;
                MYSQL_BIND column;
                std::memset(&column, 0, sizeof(column));
                column.buffer_type = MYSQL_TYPE_STRING;
                column.buffer = szValue;
                column.buffer_length = sizeof(szValue);
                column.length = &nValueLength;
                column.is_null = &bNull;
                if (mysql_stmt_prepare(pStmt, kQuery, sizeof(kQuery) - 1) == 0 &&
                    mysql_stmt_bind_param(pStmt, aParams) == 0 && mysql_stmt_execute(pStmt) == 0 &&
                    mysql_stmt_bind_result(pStmt, &column) == 0)
                {
                    if (mysql_stmt_fetch(pStmt) == 0 && !bNull)
                        sCharset.assign(szValue, std::min<unsigned long>(nValueLength, sizeof(szValue)));
                    while (mysql_stmt_fetch(pStmt) == 0)
                    {
                    }
                }
                mysql_stmt_close(pStmt);
            });
    }
    catch (const CSQLException&)
    {
        return {};
    }
    return Win::FromUtf8(sCharset);
}

} // namespace DbDesk
