#include "Plugins/MySQL/Components/MySQLConnection.h"

#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Win/CodePage.h"

#include "Plugins/MySQL/Components/ClientLibrary.h"

#include <algorithm>
#include <utility>

namespace DbDesk
{

CSQLConnection::CSQLConnection(std::unique_ptr<CSQLConnectionThread> pMySQL, const SSQLConnectionInfo& info,
                               Win::HWND hOwnerWnd, const SSQLTLSSettings& tls)
    : m_pMySQL(std::move(pMySQL)), m_info(info), m_tls(tls), m_hOwnerWnd(hOwnerWnd), m_bConnected(m_pMySQL != nullptr)
{
}

CSQLConnection::~CSQLConnection()
{
    // The databases and tables point at the handle: they go first.
    ClearDatabases();
    m_pMySQL.reset();
}

void CSQLConnection::Disconnect()
{
    if (m_pMySQL)
        m_pMySQL->Close();
    m_bDatabasesFetched = 0;
}

void CSQLConnection::ClearDatabases()
{
    for (CSQLDatabase* pDatabase : m_aDatabases)
        delete pDatabase;
    m_aDatabases.clear();
    for (CSQLDatabase* pDatabase : m_aRetired)
        delete pDatabase;
    m_aRetired.clear();
    m_bDatabasesFetched = 0;
}

CSQLDatabase* CSQLConnection::FindDatabase(const std::wstring& sName) const
{
    for (CSQLDatabase* pDatabase : m_aDatabases)
        if (pDatabase->GetName() == sName)
            return pDatabase;
    return nullptr;
}

void CSQLConnection::ClearPendingTables(const std::wstring& sDatabase)
{
    if (CSQLDatabase* pDatabase = FindDatabase(sDatabase))
        pDatabase->ClearPendingTables();
}

bool CSQLConnection::FetchDatabases()
{
    if (m_bDatabasesFetched)
        return false;
    if (!m_pMySQL)
    {
        ClearDatabases();
        return false;
    }
    // The objects of the old list stay alive: open documents, grids and query windows point at
    // their tables. A database listed again takes its object back.
    m_aRetired.insert(m_aRetired.end(), m_aDatabases.begin(), m_aDatabases.end());
    m_aDatabases.clear();
    std::vector<std::wstring> aNames;
    try
    {
        m_pMySQL->RunReading(
            [&](st_mysql* pMySQL, SClientError& error)
            {
                aNames.clear();
                MYSQL_RES* pResult = pMySQL ? mysql_list_dbs(pMySQL, nullptr) : nullptr;
                if (!pResult)
                    return error.Take(pMySQL);
                ReadListing(pMySQL, pResult, aNames, error);
            },
            kUnitMySQLConnection, __LINE__);
    }
    catch (const CSQLException& e)
    {
        ShowSQLError(m_hOwnerWnd, e.GetMessage());
    }
    for (const std::wstring& sName : aNames)
    {
        const auto it = std::find_if(m_aRetired.begin(), m_aRetired.end(),
                                     [&](const CSQLDatabase* p) { return p->GetName() == sName; });
        if (it == m_aRetired.end())
        {
            m_aDatabases.push_back(new CSQLDatabase(sName, m_pMySQL.get()));
            continue;
        }
        // Its tables may have changed on the server meanwhile.
        (*it)->ForgetTableList();
        m_aDatabases.push_back(*it);
        m_aRetired.erase(it);
    }
    m_bDatabasesFetched = 1;
    return true;
}

} // namespace DbDesk
