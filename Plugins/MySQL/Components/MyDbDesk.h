#pragma once
// The MySQL client's way to a server: the error type of every failed MySQL call, the quoting of
// names and values, the connection settings beside the stored record (TLS, time-outs), and the
// thread that owns one client-library connection handle.
//
// Every call of the client library on a handle runs on that handle's own thread
// (CSQLConnectionThread); callers stay synchronous. The user-interface thread waits in a bounded
// wait that keeps the windows painting; after a second the status bar says that a statement is
// running and Escape asks the server to stop it. Other threads (the export) simply wait.
//
// No header of the client library leaves this folder: its types are only named here.

#include "Interface/Base/Exception.h"
#include "Win/Gui/Messages.h"
#include "Plugins/MySQL/Components/SQLConnectionInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct st_mysql;
struct st_mysql_res;

namespace QM::SDK
{
class IApplication;
class IStatusBarLayer;
} // namespace QM::SDK

namespace DbDesk
{

// The error of a failed MySQL call: the client library's text (UTF-8, as the client reports it),
// the unit that raised it and the line.
class CSQLException : public QM::Base::CException
{
public:
    CSQLException(const std::string& sMessage, const std::string& sFile, int nLine);
    CSQLException(const CSQLException&) = default;
    // The client's text is UTF-8 whatever the ANSI code page of the program.
    std::wstring GetMessage() const override;
};

// A connect the user gave up (Escape while the server had not answered): nothing failed, so
// nobody is told.
class CSQLCancelled : public CSQLException
{
public:
    using CSQLException::CSQLException;
};

// The unit texts the exceptions carry.
inline constexpr const char* kUnitMyDbDesk = "..\\Components\\MyDbDesk";
inline constexpr const char* kUnitSQLBase = "..\\Components\\SQLBase";
inline constexpr const char* kUnitMySQLConnection = "..\\Components\\MySQLConnection";
inline constexpr const char* kUnitMySQLDatabase = "..\\Components\\MySQLDatabase";

// A name as MySQL reads it: between backquotes, each backquote doubled. A name holding a NUL
// cannot be written and raises CSQLException.
std::wstring QuoteIdent(const std::wstring& sName);

// How a connection uses TLS, kept beside its record in "MySQL\ConnectionN" ("TLS", "TLSCA").
enum class ETLSMode
{
    ByHost = -1,  // not set: preferred for the loopback, required (unchecked) for any other host
    Off = 0,      // never
    Preferred = 1,// when the server offers it
    Required = 2  // always, the server's certificate checked (against TLSCA, else the system's)
};
struct SSQLTLSSettings
{
    ETLSMode eMode = ETLSMode::ByHost;
    std::wstring sCA;
};

// The client's time-outs, seconds ("MySQL"/"ConnectTimeout", "MySQL"/"QueryTimeout").
struct SSQLConnectOptions
{
    unsigned nConnectTimeout = 10;
    unsigned nReadTimeout = 600;
    unsigned nWriteTimeout = 600;
    unsigned nQueryTimeout = 0; // the server's statement limit; 0: none
};

// The port the client is handed for a record's Port text: its leading decimal digits (after
// blanks, as atoi reads them), 0 (the client's default port) when there are none.
unsigned ParsePort(const std::wstring& sPort);
bool IsLoopbackHost(const std::wstring& sHost);

// Client-library error numbers the client acts on.
inline constexpr unsigned kErrServerGone = 2006;
inline constexpr unsigned kErrServerLost = 2013;
inline constexpr unsigned kErrConnectionKilled = 1927;
// On an open TLS connection: the encrypted stream ended (how a lost connection shows there).
inline constexpr unsigned kErrTLSStream = 2026;

// A failure the client library reported on a handle.
struct SClientError
{
    unsigned nError = 0;
    std::string sText;

    // Takes the handle's last error (a null handle: not open).
    void Take(st_mysql* pMySQL);
    bool Failed() const { return !sText.empty(); }
    // The server closed the connection (a restart, a kill, a time-out).
    bool IsLost() const;
};

// The first column of every row of a listing (databases, tables) as text, in the server's
// order; a failure while reading goes to error. Frees the result. On the connection's thread.
void ReadListing(st_mysql* pMySQL, st_mysql_res* pResult, std::vector<std::wstring>& aNames, SClientError& error);

// One server connection's handle and the thread that owns it. The object outlives reconnects:
// the database and table objects of a connection keep pointing at it while the handle inside
// is closed and opened again.
class CSQLConnectionThread
{
public:
    CSQLConnectionThread(const SSQLConnectionInfo& info, const SSQLTLSSettings& tls,
                         const SSQLConnectOptions& options, QM::SDK::IApplication* pApplication);
    // Closes the connection and ends the thread.
    ~CSQLConnectionThread();
    CSQLConnectionThread(const CSQLConnectionThread&) = delete;
    CSQLConnectionThread& operator=(const CSQLConnectionThread&) = delete;

    // Connects with the record, closing a connection held before, and sends the session's
    // set-up statements (the session wait_timeout too when bWaitTimeout). Raises CSQLException
    // with the client's text (unit MyDbDesk, the given line), CSQLCancelled when Cancel gave the
    // connect up; the failed attempt's handle is freed.
    void Open(bool bWaitTimeout, int nLine);
    // The settings the next Open connects with (after the user changed them).
    void SetSettings(const SSQLConnectionInfo& info, const SSQLTLSSettings& tls, const SSQLConnectOptions& options);
    // Opens again as the last Open did (after a lost connection).
    void Reconnect();
    // Closes and frees the handle; the object stays, without a connection.
    void Close();
    bool IsOpen() const;

    // Runs fn on the connection's thread with the handle (null when not open) and waits for it;
    // what fn throws is thrown here. On the user-interface thread the wait keeps the windows
    // painting, says after a second that a statement runs, and Escape cancels it (Cancel).
    // A statement asked for while the user-interface thread already waits raises CSQLException.
    void Run(const std::function<void(st_mysql*)>& fn);
    // Queues fn for the connection's thread without waiting for it (what must happen on the
    // handle even where nobody can wait, as freeing a result from a destructor). Calls queued
    // later run after it.
    void Post(std::function<void(st_mysql*)> fn);
    // Runs a call that changes nothing on the server (a listing, a database selection): fn
    // notes a failure in its error; after a lost connection the connection is opened again and
    // fn runs once more. A failure raises CSQLException with the unit and line.
    void RunReading(const std::function<void(st_mysql*, SClientError&)>& fn, const char* pszUnit, int nLine);
    // Asks the server to stop the statement now running on this connection: KILL QUERY with the
    // connection's id, sent over a short second connection of the same account. A connect under
    // way is given up instead (Open raises CSQLCancelled). From any thread; returns at once.
    void Cancel();
    // Whether Cancel was asked for since the last ClearCancelled (a statement that failed then
    // was stopped by the user, not by the server).
    bool WasCancelled() const;
    void ClearCancelled();

    // Result sets read through the handle, on the connection's thread only: a close or a new
    // connect frees those still open (a result must not outlive its handle), and their owners
    // then find them gone.
    void AdoptResult(st_mysql_res* pResult);
    bool IsLiveResult(st_mysql_res* pResult) const;
    // Frees the result unless a close freed it before.
    void FreeResult(st_mysql_res* pResult);
    // The same for a streamed result not read to its end: the server stops sending it first.
    void AbandonResult(st_mysql_res* pResult);

    // The server's id of the connection (0 when not open).
    unsigned long GetServerThreadId() const;
    // The text of a value between single quotes, escaped for the connection's character set.
    std::string QuoteText(const std::wstring& sText) const;

    const SSQLConnectionInfo& GetInfo() const { return m_info; }
    // The program the connection tells of its waits (null in a tool or a test without one).
    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }
    const SSQLTLSSettings& GetTLS() const { return m_tls; }
    // The cipher of the connection's TLS, empty without TLS.
    std::string GetCipher();

private:
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
    SSQLConnectionInfo m_info;
    SSQLTLSSettings m_tls;
    SSQLConnectOptions m_options;
    QM::SDK::IApplication* m_pApplication;
    bool m_bWaitTimeout = false;
};

// The text of a value between single quotes, escaped for utf8mb4 as the connection escapes it.
std::wstring QuoteText(const CSQLConnectionThread& connection, const std::wstring& sText);

// What the status bar says while a statement has run that many seconds: "Running query... 0:05
// (Esc cancels)" (hours too from the first hour on).
std::wstring RunningQueryText(unsigned nSeconds);

// A text pushed onto the main frame's status bar while the object lives (in the bar's layer of
// that level); nothing without a main frame.
class CStatusText
{
public:
    CStatusText(QM::SDK::IApplication* pApplication, const std::wstring& sText, int nLevel = 1);
    ~CStatusText();
    CStatusText(const CStatusText&) = delete;
    CStatusText& operator=(const CStatusText&) = delete;

private:
    QM::SDK::IStatusBarLayer* m_pLayer = nullptr;
};

// Shows the "SQL Error" box owned by the window; from another thread it is posted to the
// user-interface thread.
void ShowSQLError(Win::HWND hOwnerWnd, const std::wstring& sText);

} // namespace DbDesk
