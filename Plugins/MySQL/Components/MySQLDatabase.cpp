#include "Plugins/MySQL/Components/MySQLDatabase.h"

#include "Plugins/MySQL/Components/SQLTable.h"
#include "Win/CodePage.h"

#include "Plugins/MySQL/Components/ClientLibrary.h"

#include <algorithm>
#include <cwctype>

namespace DbDesk
{

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

namespace
{

template <class T>
void Erase(std::vector<T*>& a, T* p)
{
    const auto it = std::find(a.begin(), a.end(), p);
    if (it != a.end())
        a.erase(it);
}

} // namespace

CSQLDatabase::CSQLDatabase(const std::wstring& sName, CSQLConnectionThread* pMySQL)
    : CSQLBase(pMySQL, sName), m_sName(sName)
{
}

CSQLDatabase::~CSQLDatabase()
{
    ClearTables();
    ClearQueryTables();
    for (CSQLTable* pTable : m_aRetiredTables)
        delete pTable;
    for (CSQLTable* pTable : m_aPendingTables)
        if (!pTable->IsKept())
            delete pTable;
}

void CSQLDatabase::ClearTables()
{
    for (CSQLTable* pTable : m_aTables)
        if (!pTable->IsKept() && std::find(m_aPendingTables.begin(), m_aPendingTables.end(), pTable) ==
                                     m_aPendingTables.end())
            delete pTable;
    m_aTables.clear();
    m_bTablesFetched = 0;
}

void CSQLDatabase::ClearQueryTables()
{
    for (auto& [nKey, pTable] : m_mapQueryTables)
        delete pTable;
    m_mapQueryTables.clear();
}

bool CSQLDatabase::FetchTables()
{
    if (m_bTablesFetched)
        return false;
    // The objects of the old list stay alive: open documents and grids point at them. A table
    // listed again takes its object back; the pending tables are the client's and follow.
    for (CSQLTable* pTable : m_aTables)
        if (!pTable->IsKept() && !IsPending(pTable))
            m_aRetiredTables.push_back(pTable);
    m_aTables.clear();
    if (!m_pMySQL)
        throw CSQLException("the connection is not open", kUnitMySQLDatabase, __LINE__);
    std::vector<std::wstring> aNames;
    SClientError error;
    const std::string sDatabase = Win::ToUtf8(m_sName);
    m_pMySQL->Run(
        [&](st_mysql* pMySQL)
        {
            if (!pMySQL || mysql_select_db(pMySQL, sDatabase.c_str()) != 0)
                return error.Take(pMySQL);
            MYSQL_RES* pResult = mysql_list_tables(pMySQL, nullptr);
            if (!pResult)
                return error.Take(pMySQL);
            ReadListing(pMySQL, pResult, aNames, error);
        });
    if (error.Failed())
        throw CSQLException(error.sText, kUnitMySQLDatabase, __LINE__);
    for (const std::wstring& sName : aNames)
    {
        const auto it = std::find_if(m_aRetiredTables.begin(), m_aRetiredTables.end(),
                                     [&](const CSQLTable* p) { return p->GetName() == sName; });
        if (it == m_aRetiredTables.end())
        {
            m_aTables.push_back(new CSQLTable(sName, m_sName, m_pMySQL, 0));
            continue;
        }
        m_aTables.push_back(*it);
        m_aRetiredTables.erase(it);
    }
    m_aTables.insert(m_aTables.end(), m_aPendingTables.begin(), m_aPendingTables.end());
    m_bTablesFetched = 1;
    return true;
}

bool CSQLDatabase::IsPending(const CSQLTable* pTable) const
{
    return std::find(m_aPendingTables.begin(), m_aPendingTables.end(), pTable) != m_aPendingTables.end();
}

CSQLTable* CSQLDatabase::FindTable(const std::wstring& sName) const
{
    // "table1" beside "Table1" is a table of its own on a server that tells them apart.
    for (CSQLTable* pTable : m_aTables)
        if (pTable->GetName() == sName)
            return pTable;
    for (CSQLTable* pTable : m_aTables)
        if (EqualsNoCase(pTable->GetName(), sName))
            return pTable;
    return nullptr;
}

CSQLTable* CSQLDatabase::OpenTable(int nOwnerKey)
{
    const auto it = m_mapQueryTables.find(nOwnerKey);
    if (it != m_mapQueryTables.end())
        return it->second;
    if (!m_pMySQL)
        throw CSQLException("the connection is not open", kUnitMySQLDatabase, __LINE__);
    const std::string sDatabase = Win::ToUtf8(m_sName);
    m_pMySQL->RunReading(
        [&](st_mysql* pMySQL, SClientError& error)
        {
            if (!pMySQL || mysql_select_db(pMySQL, sDatabase.c_str()) != 0)
                error.Take(pMySQL);
        },
        kUnitMySQLDatabase, __LINE__);
    CSQLTable* pTable = new CSQLTable(L"", m_sName, m_pMySQL, 0);
    m_mapQueryTables[nOwnerKey] = pTable;
    return pTable;
}

void CSQLDatabase::CreateTable(const std::wstring& sName)
{
    CSQLTable* pTable = new CSQLTable(sName, m_sName, m_pMySQL, 1);
    m_aPendingTables.push_back(pTable);
    m_aTables.push_back(pTable);
}

bool CSQLDatabase::DropTable(const std::wstring& sName)
{
    CSQLTable* pTable = FindTable(sName);
    if (!pTable)
        return false;
    if (pTable->IsNewTable())
    {
        // Made in the client only: nothing to tell the server.
        Erase(m_aTables, pTable);
        Erase(m_aPendingTables, pTable);
        delete pTable;
        return true;
    }
    if (!Execute(L"DROP TABLE " + QuoteIdent(pTable->GetName()), nullptr, nullptr, nullptr, 65001))
        return false;
    Erase(m_aTables, pTable);
    Erase(m_aPendingTables, pTable);
    delete pTable;
    return true;
}

CSQLTable* CSQLDatabase::AttachTable(CSQLTable* pTable)
{
    m_aPendingTables.push_back(pTable);
    pTable->SetHandle(m_pMySQL);
    return pTable;
}

bool CSQLDatabase::RemovePendingTable(const std::wstring& sName)
{
    for (auto it = m_aPendingTables.begin(); it != m_aPendingTables.end(); ++it)
        if ((*it)->GetName() == sName)
        {
            m_aPendingTables.erase(it);
            return true;
        }
    return false;
}

bool CSQLDatabase::ForgetPendingTable(const std::wstring& sName)
{
    for (CSQLTable* pTable : m_aPendingTables)
        if (pTable->GetName() == sName && pTable->IsNewTable())
        {
            Erase(m_aTables, pTable);
            Erase(m_aPendingTables, pTable);
            delete pTable;
            return true;
        }
    return false;
}

void CSQLDatabase::RemovePendingTable(CSQLTable* pTable)
{
    Erase(m_aPendingTables, pTable);
}

void CSQLDatabase::ClearPendingTables()
{
    m_aPendingTables.clear();
}

} // namespace DbDesk
