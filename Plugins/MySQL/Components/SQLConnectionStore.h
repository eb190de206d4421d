#pragma once
// The stored list of MySQL connections and the two routines that open server connections.
//
// Settings (sections below the application's settings root):
//   "MySQL": "Count", and the client's time-outs "ConnectTimeout" and "QueryTimeout" (seconds)
//   "MySQL\ConnectionN" (N from 0 to Count - 1): "UserName", "Password" (through the secret
//     store only), "Host", "Port", "Alias", "Database", and beside the record "TLS" (empty: by
//     host, 0 off, 1 preferred, 2 required with the certificate checked) and "TLSCA".

#include "Plugins/MySQL/Components/MyDbDesk.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IQMRegistryManager;
} // namespace QM::SDK

namespace DbDesk
{

class CSQLConnection;

// The database tree's side of the store: the list of connection objects it shows, in its order.
class IDbDeskConnectionList
{
public:
    // Appends an unconnected connection object made from a stored record.
    virtual void AddStoredConnection(const SSQLConnectionInfo& info, const SSQLTLSSettings& tls) = 0;
    virtual std::vector<CSQLConnection*> GetConnections() = 0;

protected:
    virtual ~IDbDeskConnectionList() = default;
};

class CSQLConnectionStore
{
public:
    void Init(QM::SDK::IApplication* pApplication, IDbDeskConnectionList* pTree);

    // Replaces the list with the one in the settings.
    void LoadConnections();
    // Hands every loaded record to the tree; the number of records.
    int FillTree();
    // Writes the tree's list but the open project's connections, and removes what a longer list
    // left behind (with its passwords).
    void SaveConnections();

    // Opens the connection object's server connection again (a held one is closed first);
    // non-zero on success. A failure shows the "SQL Error" box and returns 0.
    int Connect(CSQLConnection* pConnection);
    // Opens a record's connection and appends the new connection objects to *pOut: one, or
    // one per database of the server when the record names none. 0 when the first connect
    // failed (the box is shown unless bSilent).
    int OpenConnections(SSQLConnectionInfo info, std::vector<CSQLConnection*>* pOut, int bSilent,
                        const SSQLTLSSettings& tls = {});

    // The client's time-outs as the settings give them.
    SSQLConnectOptions GetConnectOptions();
    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }

    QM::SDK::IApplication* m_pApplication = nullptr;
    std::vector<SSQLConnectionInfo> m_aConnections;
    // The TLS settings of the records of m_aConnections, index for index.
    std::vector<SSQLTLSSettings> m_aTLS;
    IDbDeskConnectionList* m_pComponent = nullptr;
    boost::signals2::signal<void(CSQLConnection*)> m_sigChanged;

private:
    QM::SDK::IQMRegistryManager* Registry();
    Win::HWND MainWindow();
};

} // namespace DbDesk
