#pragma once
// What the MySQL module (libqm_pluginkit_mysql.so, over MariaDB's client library, loaded beside
// the layer at the provisioner's first connection) offers CMySqlProvisioner: one client session.
// Texts are UTF-8; a password given here is never copied into an error text.

#include <cstddef>
#include <string>
#include <vector>

namespace QM::PluginKit::MySql
{

struct SConnect
{
    std::string sHost;
    unsigned nPort = 3306;
    // A unix socket path for the host "localhost"; empty: TCP.
    std::string sSocket;
    std::string sUser;
    std::string sPassword;
    unsigned nConnectTimeoutS = 10;
    unsigned nReadTimeoutS = 600;
    unsigned nWriteTimeoutS = 600;
};

// A statement's failure: the server's number and text; 0 and empty when it ran.
struct SError
{
    unsigned nNumber = 0;
    std::string sText;
    bool Failed() const { return nNumber != 0; }
};

class ISession
{
public:
    virtual ~ISession() = default;
    // utf8mb4, TLS when the server offers it, multiple statements a call; the time-outs given.
    virtual SError Connect(const SConnect& connect) = 0;
    // Whether the connection is encrypted.
    virtual bool IsEncrypted() = 0;
    // Runs the statements as one batch (joined with ";") and reads every result. On a failure,
    // the server's error and in *pFailed the index of the statement that failed; the statements
    // after it did not run.
    virtual SError Run(const std::vector<std::string>& aStatements, std::size_t* pFailed = nullptr) = 0;
    // The rows of one query, their columns joined with a tab (NULL as "NULL").
    virtual SError Query(const std::string& sStatement, std::vector<std::string>& aRows) = 0;
    virtual SError SelectDatabase(const std::string& sDatabase) = 0;
    // The text as a string literal in single quotes, escaped for this connection's character set.
    virtual std::string QuoteString(const std::string& sText) = 0;
    // Closes the connection (also at destruction).
    virtual void Close() = 0;
};

using CreateSessionFn = ISession*();
inline constexpr const char* kCreateSessionEntry = "QmPluginKitMySqlCreateSession";
inline constexpr const wchar_t* kModuleName = L"libqm_pluginkit_mysql.so";

} // namespace QM::PluginKit::MySql
