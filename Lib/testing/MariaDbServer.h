#pragma once
// For tests: a real MariaDB server of the test program's own, on 127.0.0.1 (or another address of
// this machine) and a free port, over a temporary data folder, with real accounts and TLS
// material made for it. The system's own service is never used, and the grant tables are always
// on.
//
// Accounts (all of the host the server listens on, 127.0.0.1 unless told, each with a random
// password; a client of this machine connecting to that address comes from it):
//   qm_admin  every privilege, with grant option
//   qm_reader SELECT on the database ReaderDatabase() alone
//   qm_tls    every privilege, but only over TLS (REQUIRE SSL)
// root reaches the server over its socket only (socket authentication), for Sql().
//
// One server per test program, shared by its tests; each test works in a database of its own
// (NewDatabase).

#include <string>
#include <vector>

namespace QM::Testing
{

class CMariaDbServer
{
public:
    // Starts the server, with TLS unless bTls is false, listening on the IPv4 address sAddress
    // alone. A failure is reported as a test failure (ADD_FAILURE) with the server's log, and
    // IsRunning is false then.
    explicit CMariaDbServer(bool bTls = true, std::string sAddress = "127.0.0.1");
    // Stops the server: SIGTERM, a wait, then SIGKILL of its own process; the folder goes.
    ~CMariaDbServer();
    CMariaDbServer(const CMariaDbServer&) = delete;
    CMariaDbServer& operator=(const CMariaDbServer&) = delete;

    bool IsRunning() const { return m_nPid > 0; }
    int Port() const { return m_nPort; }
    const std::string& Address() const { return m_sAddress; }
    // An IPv4 address of this machine outside the loopback (an interface that is up), empty when
    // it has none.
    static std::string NonLoopbackAddress();
    const std::string& Folder() const { return m_sFolder; }
    const std::string& AdminPassword() const { return m_sAdminPassword; }
    const std::string& ReaderPassword() const { return m_sReaderPassword; }
    const std::string& TlsPassword() const { return m_sTlsPassword; }
    static const char* ReaderDatabase() { return "qm_reader_db"; }
    // The server's certificate, which is its own authority: what a client checks it against.
    std::string CaFile() const { return m_sFolder + "/tls/cert.pem"; }
    bool HasTls() const { return m_bTls; }

    // Runs statements as root over the socket with the mariadb client; the rows come back one a
    // line, columns separated by tabs, without column names. A failure is a test failure and
    // gives *pOk false (when given) and the client's error text.
    std::string Sql(const std::string& sStatements, bool* pOk = nullptr) const;
    // A new empty database for one test ("<prefix>_<n>"), its name.
    std::string NewDatabase(const std::string& sPrefix);
    // The ids of the server's connections of a user (from the process list).
    std::vector<long> ConnectionIdsOf(const std::string& sUser) const;

private:
    bool Start();
    // The data folder of a fresh installation, copied from the one made for every server of this
    // machine; false with the installer's output when it could not be made.
    bool CopyInstalledData(const std::string& sData, std::string& sOutput) const;
    // The server's private key at sKey, a copy of the one every TLS server of the run uses; false
    // with openssl's output when it could not be made.
    bool CopyTlsKey(const std::string& sKey, std::string& sOutput) const;
    void Stop();
    bool RunTool(const std::vector<std::string>& aArgs, const std::string& sInput, std::string& sOutput) const;

    bool m_bTls;
    std::string m_sAddress;
    std::string m_sFolder;
    int m_nPort = 0;
    int m_nPid = 0;
    int m_nDatabases = 0;
    std::string m_sAdminPassword, m_sReaderPassword, m_sTlsPassword;
};

} // namespace QM::Testing
