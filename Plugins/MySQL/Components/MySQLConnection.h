#pragma once
// One server connection with the settings it was opened with and the databases read through it.

#include "Interface/DbDesk/ISQLConnection.h"
#include "Plugins/MySQL/Components/MyDbDesk.h"

#include <memory>
#include <string>
#include <vector>

namespace DbDesk
{

class CSQLDatabase;

class CSQLConnection : public QM::SDK::ISQLConnection
{
public:
    // pMySQL null: a stored connection not connected yet.
    CSQLConnection(std::unique_ptr<CSQLConnectionThread> pMySQL, const SSQLConnectionInfo& info,
                   Win::HWND hOwnerWnd, const SSQLTLSSettings& tls = {});
    ~CSQLConnection() override;
    CSQLConnection(const CSQLConnection&) = delete;
    CSQLConnection& operator=(const CSQLConnection&) = delete;

    // Closes the server connection and frees its handle; the databases stay until the next
    // read of the list, which this makes due.
    void Disconnect();
    // Reads the database list once (false, doing nothing, while it is read; false after
    // emptying it without a handle). A server error shows the "SQL Error" box, posted to the
    // user-interface thread from another thread, and keeps what was read. A database listed
    // again keeps its object (its tables are listed again at their next use); the objects of
    // those not listed stay alive, out of the list, until the connection object goes, as open
    // documents and grids may hold their tables.
    bool FetchDatabases();
    // Destroys every database object, those out of the list too.
    void ClearDatabases();
    // The first database named exactly sName; null when none.
    CSQLDatabase* FindDatabase(const std::wstring& sName) const;
    void ClearPendingTables(const std::wstring& sDatabase);

    CSQLConnectionThread* GetHandle() const { return m_pMySQL.get(); }
    // Hands the connection a handle (after its first connect).
    void SetHandle(std::unique_ptr<CSQLConnectionThread> pMySQL) { m_pMySQL = std::move(pMySQL); }
    // ISQLConnection
    std::wstring GetConnectionLabel() const override { return m_info.GetDisplayName(); }
    std::wstring GetRegisteredDatabase() const override { return m_info.Database; }

    const std::vector<CSQLDatabase*>& GetDatabases() const { return m_aDatabases; }
    Win::HWND GetOwnerWnd() const { return m_hOwnerWnd; }

    std::unique_ptr<CSQLConnectionThread> m_pMySQL;
    SSQLConnectionInfo m_info;
    // Kept beside the record, as the settings keep them.
    SSQLTLSSettings m_tls;
    int m_bDatabasesFetched = 0;
    Win::HWND m_hOwnerWnd;
    std::vector<CSQLDatabase*> m_aDatabases;
    // Databases of an earlier list that the last one lacked, kept alive for whoever holds their
    // tables; a later list that names one takes it back.
    std::vector<CSQLDatabase*> m_aRetired;
    bool m_bConnected;
    // Brought by the open project (a framework plug-in's): shown while the project is open,
    // never written to the stored list.
    bool m_bFromProject = false;
};

} // namespace DbDesk
