#pragma once
// The database a site creator prepares before the site's installer runs: a user, its rights on
// the site's database, the database itself, and a dump imported into it, over one connection to
// the MySQL or MariaDB server (the MySQL module, loaded at the first connection).
//
// Nothing the wizard gives is pasted into SQL: every string goes in as a literal escaped for the
// connection, every name in backticks with its backticks doubled, and an account as 'user'@'host'.
// A grant the server refuses is reported, never retried for any host. Passwords live in the
// caller's memory and the client library's for the connection only: no error text, log line or
// statement text that leaves here holds one (server errors are passed on as the server words
// them, and it never repeats a password).
//
// Synchronous: the creators call it on a worker of the thread manager while their progress
// window shows; one thread at a time.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Win
{
class CStopFlag;
}

namespace QM::PluginKit
{

namespace MySql
{
class ISession;
}

// The texts a failure raises (CPluginException: the text, then the server's error when it gave
// one). A plug-in gives its own; these are the Drupal plug-in's.
struct SMySqlTexts
{
    std::wstring sConnectFailed = L"MySQL connection failed:: ";
    std::wstring sGrantFailed = L"Grant error:: ";
    std::wstring sCreateDatabaseFailed = L"Create database error:: ";
    std::wstring sSelectDatabaseFailed = L"Select database error:: ";
    std::wstring sImportFailed = L"Error while fill db:: ";
    std::wstring sCannotOpenDump = L"cannot open dump file";
    // A failure of CREATE USER other than an existing user.
    std::wstring sCreateUserFailed = L"Create user error:: ";
    // A failure to remove what a failed run made.
    std::wstring sDropFailed = L"Drop error:: ";
    // Raises the plug-in's own error with the text; none: CPluginException.
    using RaiseFn = void (*)(const std::wstring& sText, int nLine, const char* pszFile);
    RaiseFn fnRaise = nullptr;
};

// `name` with each backtick doubled.
std::string QuoteIdentifier(std::string_view sName);
// The same for a database named in a GRANT, where "_" and "%" would match other databases too:
// they are escaped with a backslash.
std::string QuoteGrantDatabase(std::string_view sName);

class CMySqlProvisioner
{
public:
    explicit CMySqlProvisioner(SMySqlTexts texts = {});
    // Closes the connection.
    ~CMySqlProvisioner();
    CMySqlProvisioner(const CMySqlProvisioner&) = delete;
    CMySqlProvisioner& operator=(const CMySqlProvisioner&) = delete;

    // utf8mb4, TLS when the server offers it, connect time-out 10 s, read and write 600 s. The
    // host "localhost" with a socket path reaches the server over that socket (MariaDB's root
    // authenticates so on Debian).
    void Connect(const std::wstring& sHost, unsigned nPort, const std::wstring& sUser, const std::wstring& sPassword,
                 const std::wstring& sSocket = {});
    bool IsEncrypted() const;
    void Close();

    // CREATE USER IF NOT EXISTS: an existing user is kept with its password; an empty password
    // makes a user without one (the wizard has warned first). True when the user was made now.
    bool CreateUser(const std::wstring& sUser, const std::wstring& sHost, const std::wstring& sPassword);
    // DROP USER IF EXISTS (a run that made the user and then failed).
    void DropUser(const std::wstring& sUser, const std::wstring& sHost);
    // Every right on that database alone, to that account alone.
    void Grant(const std::wstring& sDatabase, const std::wstring& sUser, const std::wstring& sHost);
    // utf8mb4 with utf8mb4_unicode_ci; an existing database is used as it is. True when the
    // database was made now.
    bool CreateDatabase(const std::wstring& sDatabase);
    // DROP DATABASE IF EXISTS (a run that made the database and then failed).
    void DropDatabase(const std::wstring& sDatabase);
    void SelectDatabase(const std::wstring& sDatabase);
    // Runs the dump's statements in the selected database, read as it streams (never whole) and
    // sent in batches of up to 1 MB. A statement failing with one of the tolerated numbers is
    // passed over and the import goes on after it; any other failure ends the import with the
    // import text, the statements after it not run. With a table prefix, every "#__" outside
    // comments becomes it (see CSqlSplitter); a prefix that could not stand where the dump puts
    // it fails the import before anything of that statement is sent. A stop flag that is set ends
    // the import with "Cancelled" before the next statement goes out.
    void ImportSql(const std::wstring& sPath, const std::vector<unsigned>& aTolerated,
                   const std::optional<std::wstring>& tablePrefix = std::nullopt,
                   const Win::CStopFlag* pStop = nullptr);

    // The text a failed import raises from now on (a second dump of the same run).
    void SetImportFailedText(std::wstring sText) { m_texts.sImportFailed = std::move(sText); }

    // The connection, for a plug-in's own step after the import (the theme engine's row).
    MySql::ISession* GetSession() const { return m_pSession.get(); }

private:
    MySql::ISession& Session() const;
    [[noreturn]] void Fail(const std::wstring& sText, const std::string& sServerError, int nLine) const;
    std::string Account(const std::wstring& sUser, const std::wstring& sHost) const;

    SMySqlTexts m_texts;
    std::unique_ptr<MySql::ISession> m_pSession;
};

} // namespace QM::PluginKit
