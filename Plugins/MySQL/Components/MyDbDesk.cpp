#include "Plugins/MySQL/Components/MyDbDesk.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IStatusBar.h"
#include "Lib/helpers/LeadingNumber.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/BoundedWait.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"
#include "Win/Sync.h"
#include "Win/TcpSocket.h"
#include "Win/Thread.h"

#include "Plugins/MySQL/Components/ClientLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <exception>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace DbDesk
{

CSQLException::CSQLException(const std::string& sMessage, const std::string& sFile, int nLine)
{
    Init(sMessage, nLine, sFile);
}

std::wstring CSQLException::GetMessage() const
{
    return Win::FromUtf8(m_sMessage);
}

std::wstring QuoteIdent(const std::wstring& sName)
{
    std::wstring s = L"`";
    for (const wchar_t c : sName)
    {
        if (c == L'\0')
            throw CSQLException("a name holding a NUL character cannot be written", kUnitMyDbDesk, __LINE__);
        if (c == L'`')
            s += L'`';
        s += c;
    }
    return s + L"`";
}

unsigned ParsePort(const std::wstring& sPort)
{
    return static_cast<unsigned>(std::max(0, QM::Helpers::LeadingInt(sPort)));
}

bool IsLoopbackHost(const std::wstring& sHost)
{
    return sHost.empty() || sHost == L"localhost" || sHost == L"::1" || sHost.rfind(L"127.", 0) == 0;
}

void ShowSQLError(Win::HWND hOwnerWnd, const std::wstring& sText)
{
    auto show = [hOwnerWnd, sText]
    { Win::MessageBox(Win::CWnd::FromHandle(hOwnerWnd), sText, L"SQL Error", Win::MB_OK | Win::MB_ICONERROR); };
    // Windows belong to the user-interface thread: a worker's box waits for it there.
    if (Win::IsUIThread())
        show();
    else
        Win::PostToUIThread(show);
}

std::wstring RunningQueryText(unsigned nSeconds)
{
    wchar_t szTime[32];
    if (nSeconds >= 3600)
        std::swprintf(szTime, 32, L"%u:%02u:%02u", nSeconds / 3600, nSeconds / 60 % 60, nSeconds % 60);
    else
        std::swprintf(szTime, 32, L"%u:%02u", nSeconds / 60, nSeconds % 60);
    return std::wstring(L"Running query... ") + szTime + L" (Esc cancels)";
}

CStatusText::CStatusText(QM::SDK::IApplication* pApplication, const std::wstring& sText, int nLevel)
{
    if (!pApplication)
        return;
    try
    {
        if (QM::SDK::IMainFrame* pFrame = pApplication->GetMainFrame())
            if (QM::SDK::IStatusBarHandler* pHandler = pFrame->GetStatusBarHandler())
                m_pLayer = pHandler->AddLayer(nLevel, sText);
    }
    catch (const QM::Base::CException&)
    {
        // A run without a main frame (a tool, a test) has no status bar to tell.
    }
}

CStatusText::~CStatusText()
{
    if (m_pLayer)
        m_pLayer->Release();
}

namespace
{


ETLSMode EffectiveTLSMode(const SSQLTLSSettings& tls, const std::wstring& sHost, bool* pVerify)
{
    *pVerify = tls.eMode == ETLSMode::Required;
    if (tls.eMode != ETLSMode::ByHost)
        return tls.eMode;
    return IsLoopbackHost(sHost) ? ETLSMode::Preferred : ETLSMode::Required;
}

constexpr const char* kConnectCancelled = "the connection was cancelled";

// The client's connect, step by step, so that it can be given up between two steps: the user
// pressed Escape (pCancel) while the server had not answered yet. The client keeps its own
// time-outs (a step that waits for one says so).
bool ConnectCancellable(MYSQL* pMySQL, const char* pszHost, const char* pszUser, const char* pszPassword,
                        const char* pszDatabase, unsigned nPort, const std::atomic<bool>& cancel, bool& bCancelled)
{
    MYSQL* pResult = nullptr;
    int nStatus = mysql_real_connect_start(&pResult, pMySQL, pszHost, pszUser, pszPassword, pszDatabase, nPort,
                                           nullptr, 0);
    using Clock = std::chrono::steady_clock;
    while (nStatus != 0)
    {
        int nWanted = 0;
        if (nStatus & MYSQL_WAIT_READ)
            nWanted |= Win::kSocketReadable;
        if (nStatus & MYSQL_WAIT_WRITE)
            nWanted |= Win::kSocketWritable;
        if (nStatus & MYSQL_WAIT_EXCEPT)
            nWanted |= Win::kSocketException;
        const bool bTimed = (nStatus & MYSQL_WAIT_TIMEOUT) != 0;
        const Clock::time_point deadline =
            Clock::now() + std::chrono::milliseconds(bTimed ? mysql_get_timeout_value_ms(pMySQL) : 0);
        int nEvents = 0;
        for (;;)
        {
            if (cancel)
            {
                bCancelled = true;
                return false;
            }
            // Short slices: Escape is looked at between them.
            int nSlice = 50;
            if (bTimed)
                nSlice = int(std::clamp<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count(), 0, 50));
            const int nReady = nWanted ? Win::WaitForSocket(mysql_get_socket(pMySQL), nWanted, nSlice) : 0;
            if (!nWanted)
                std::this_thread::sleep_for(std::chrono::milliseconds(nSlice));
            if (nReady < 0)
                return false;
            if (nReady > 0)
            {
                if (nReady & Win::kSocketReadable)
                    nEvents |= MYSQL_WAIT_READ;
                if (nReady & Win::kSocketWritable)
                    nEvents |= MYSQL_WAIT_WRITE;
                if (nReady & Win::kSocketException)
                    nEvents |= MYSQL_WAIT_EXCEPT;
                break;
            }
            if (bTimed && Clock::now() >= deadline)
            {
                nEvents = MYSQL_WAIT_TIMEOUT;
                break;
            }
        }
        nStatus = mysql_real_connect_cont(&pResult, pMySQL, nEvents);
    }
    return pResult != nullptr;
}

// Opens a handle with the record, the options and the TLS settings; null with the client's text.
// With pCancel, setting it gives the connect up (the text says so).
MYSQL* ConnectHandle(const SSQLConnectionInfo& info, const SSQLTLSSettings& tls, const SSQLConnectOptions& options,
                     std::string& sError, const std::atomic<bool>* pCancel = nullptr)
{
    MYSQL* pMySQL = mysql_init(nullptr);
    if (!pMySQL)
    {
        sError = "the client library has no memory for a connection";
        return nullptr;
    }
    unsigned nConnect = options.nConnectTimeout, nRead = options.nReadTimeout, nWrite = options.nWriteTimeout;
    mysql_options(pMySQL, MYSQL_OPT_CONNECT_TIMEOUT, &nConnect);
    mysql_options(pMySQL, MYSQL_OPT_READ_TIMEOUT, &nRead);
    mysql_options(pMySQL, MYSQL_OPT_WRITE_TIMEOUT, &nWrite);
    mysql_options(pMySQL, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    bool bVerify = false;
    const ETLSMode eMode = EffectiveTLSMode(tls, info.Host, &bVerify);
    const std::string sCA = Win::ToUtf8(tls.sCA);
    if (eMode != ETLSMode::Off)
    {
        my_bool bOn = 1;
        mysql_options(pMySQL, MYSQL_OPT_SSL_ENFORCE, &bOn);
        if (bVerify)
            mysql_options(pMySQL, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &bOn);
        if (!sCA.empty())
            mysql_options(pMySQL, MYSQL_OPT_SSL_CA, sCA.c_str());
    }
    else if (!info.Password.empty() && !IsLoopbackHost(info.Host))
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"MySQL: the connection to " + info.Host +
                                    L" has TLS turned off: its password travels unencrypted");
    // Names and passwords travel as UTF-8, whatever the program's ANSI code page.
    const std::string sHost = Win::ToUtf8(info.Host), sUser = Win::ToUtf8(info.UserName),
                      sPassword = Win::ToUtf8(info.Password), sDatabase = Win::ToUtf8(info.Database);
    const char* pszDatabase = sDatabase.empty() ? nullptr : sDatabase.c_str();
    bool bCancelled = false;
    if (pCancel)
    {
        // The client's default stack for its steps.
        mysql_options(pMySQL, MYSQL_OPT_NONBLOCK, nullptr);
    }
    const bool bConnected =
        pCancel ? ConnectCancellable(pMySQL, sHost.c_str(), sUser.c_str(), sPassword.c_str(), pszDatabase,
                                     ParsePort(info.Port), *pCancel, bCancelled)
                : mysql_real_connect(pMySQL, sHost.c_str(), sUser.c_str(), sPassword.c_str(), pszDatabase,
                                     ParsePort(info.Port), nullptr, 0) != nullptr;
    if (!bConnected)
    {
        sError = bCancelled ? kConnectCancelled : mysql_error(pMySQL);
        if (sError.empty())
            sError = "cannot connect to the server";
        mysql_close(pMySQL);
        return nullptr;
    }
    // The client falls back to a plain connection when the server offers no TLS; a connection
    // that must be encrypted is not kept then.
    if (eMode == ETLSMode::Required && !mysql_get_ssl_cipher(pMySQL))
    {
        sError = tls.eMode == ETLSMode::ByHost
                     ? "TLS is required for a server outside this machine (" + sHost +
                           "), but the server does not offer it; set the connection's TLS to off to connect "
                           "without encryption"
                     : "TLS is required for this connection, but the server does not offer it";
        mysql_close(pMySQL);
        return nullptr;
    }
    return pMySQL;
}

struct SJob
{
    std::function<void()> fn;
    std::mutex mutex;
    std::condition_variable cv;
    bool bDone = false;
    Win::CBoundedWait wait;
};

} // namespace

struct CSQLConnectionThread::SPrivate
{
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::shared_ptr<SJob>> aJobs;
    bool bStop = false;
    std::atomic<std::thread::id> workerId{};
    std::unique_ptr<Win::CThread> pThread;
    // Touched on the connection's thread only.
    MYSQL* pMySQL = nullptr;
    std::set<MYSQL_RES*> liveResults;

    void CloseHandle()
    {
        for (MYSQL_RES* pResult : liveResults)
            mysql_free_result(pResult);
        liveResults.clear();
        if (pMySQL)
            mysql_close(pMySQL);
        pMySQL = nullptr;
        bOpen = false;
        nServerId = 0;
    }
    // Read from any thread.
    std::atomic<unsigned long> nServerId{0};
    std::atomic<bool> bOpen{false};
    std::atomic<bool> bBusy{false};
    // Set by Cancel: a connect under way (no server thread to stop yet) is given up.
    std::atomic<bool> bCancelConnect{false};
    // Set by every Cancel, cleared by its owner before a statement it may cancel.
    std::atomic<bool> bCancelRequested{false};
    std::mutex cancelMutex;
    std::vector<std::unique_ptr<Win::CThread>> aCancels;
};

CSQLConnectionThread::CSQLConnectionThread(const SSQLConnectionInfo& info, const SSQLTLSSettings& tls,
                                           const SSQLConnectOptions& options, QM::SDK::IApplication* pApplication)
    : m_p(std::make_unique<SPrivate>()), m_info(info), m_tls(tls), m_options(options), m_pApplication(pApplication)
{
    std::string sError;
    if (!Client::Load(&sError))
        throw CSQLException(sError, kUnitMyDbDesk, __LINE__);
    SPrivate* p = m_p.get();
    m_p->pThread = std::make_unique<Win::CThread>(
        [p](const Win::CStopFlag&) -> unsigned
        {
            p->workerId = std::this_thread::get_id();
            mysql_thread_init();
            for (;;)
            {
                std::shared_ptr<SJob> pJob;
                {
                    std::unique_lock lock(p->mutex);
                    p->cv.wait(lock, [p] { return p->bStop || !p->aJobs.empty(); });
                    if (p->aJobs.empty())
                        break;
                    pJob = p->aJobs.front();
                    p->aJobs.pop_front();
                }
                p->bBusy = true;
                pJob->fn();
                p->bBusy = false;
                {
                    std::lock_guard lock(pJob->mutex);
                    pJob->bDone = true;
                }
                pJob->cv.notify_all();
                pJob->wait.Finish();
            }
            p->CloseHandle();
            mysql_thread_end();
            return 0;
        },
        Win::EThreadPriority::Normal, "qm-mysql");
    m_p->pThread->Resume();
}

CSQLConnectionThread::~CSQLConnectionThread()
{
    // A statement still running is not waited out: the server is asked to stop it.
    if (m_p->bBusy)
        Cancel();
    {
        std::lock_guard lock(m_p->mutex);
        m_p->bStop = true;
    }
    m_p->cv.notify_all();
    m_p->pThread->Join(Win::INFINITE);
    std::lock_guard lock(m_p->cancelMutex);
    for (auto& pCancel : m_p->aCancels)
        pCancel->Join(Win::INFINITE);
}

void CSQLConnectionThread::Run(const std::function<void(st_mysql*)>& fn)
{
    SPrivate* p = m_p.get();
    if (std::this_thread::get_id() == p->workerId)
    {
        fn(p->pMySQL);
        return;
    }
    const bool bUIWait = Win::CApp::Get() && Win::IsUIThread();
    if (bUIWait && Win::CBoundedWait::IsWaiting())
        throw CSQLException("another wait is running (a statement or a page read); try again when it has ended",
                            kUnitMyDbDesk, __LINE__);
    auto pJob = std::make_shared<SJob>();
    std::exception_ptr pError;
    pJob->fn = [&fn, &pError, p]
    {
        try
        {
            fn(p->pMySQL);
        }
        catch (...)
        {
            pError = std::current_exception();
        }
    };
    {
        std::lock_guard lock(p->mutex);
        p->aJobs.push_back(pJob);
    }
    p->cv.notify_all();
    if (bUIWait)
    {
        std::unique_ptr<CStatusText> pStatus;
        std::wstring sShown;
        const auto start = std::chrono::steady_clock::now();
        pJob->wait.OnEscape([this] { Cancel(); });
        // After a second, and every second after it, the status bar tells how long the
        // statement has run.
        pJob->wait.OnSlow(
            1000,
            [&]
            {
                const auto elapsed = std::chrono::steady_clock::now() - start;
                std::wstring sText = RunningQueryText(
                    unsigned(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()));
                if (sText == sShown)
                    return;
                sShown = sText;
                // The new message is up before the old one goes: the bar never shows "Ready"
                // in between.
                pStatus = std::make_unique<CStatusText>(m_pApplication, sText);
            },
            [&] { pStatus.reset(); }, 1000);
        try
        {
            // The program is closing: a statement that does not end soon is stopped by the server.
            if (pJob->wait.Wait(0xFFFFFFFFu) == Win::CBoundedWait::EEnd::Quit)
            {
                std::unique_lock lock(pJob->mutex);
                if (!pJob->cv.wait_for(lock, std::chrono::seconds(1), [&] { return pJob->bDone; }))
                {
                    lock.unlock();
                    Cancel();
                }
            }
        }
        catch (const Win::CBoundedWaitError&)
        {
            // Refused although none ran at the check above: the job is queued already and holds
            // what this frame owns, so this one waits without painting.
        }
    }
    // After a painting wait the job is over already (it is finished after it is marked done);
    // otherwise this is where the caller waits.
    {
        std::unique_lock lock(pJob->mutex);
        pJob->cv.wait(lock, [&] { return pJob->bDone; });
    }
    if (pError)
        std::rethrow_exception(pError);
}

void CSQLConnectionThread::Post(std::function<void(st_mysql*)> fn)
{
    SPrivate* p = m_p.get();
    auto pJob = std::make_shared<SJob>();
    pJob->fn = [fn = std::move(fn), p]
    {
        try
        {
            fn(p->pMySQL);
        }
        catch (...)
        {
            // Nobody waits for it: a failure shows on the next statement of the connection.
        }
    };
    {
        std::lock_guard lock(p->mutex);
        p->aJobs.push_back(pJob);
    }
    p->cv.notify_all();
}

void CSQLConnectionThread::Open(bool bWaitTimeout, int nLine)
{
    m_bWaitTimeout = bWaitTimeout;
    std::string sError;
    SPrivate* p = m_p.get();
    p->bCancelConnect = false;
    Run(
        [&](st_mysql*)
        {
            // A held connection is closed first: no handle is left behind.
            p->CloseHandle();
            MYSQL* pMySQL = ConnectHandle(m_info, m_tls, m_options, sError, &p->bCancelConnect);
            if (!pMySQL)
                return;
            mysql_query(pMySQL, "SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci");
            if (m_bWaitTimeout)
                mysql_query(pMySQL, "SET SESSION wait_timeout = 28800");
            if (m_options.nQueryTimeout > 0)
            {
                const std::string sServer = mysql_get_server_info(pMySQL);
                if (sServer.find("MariaDB") != std::string::npos)
                    mysql_query(pMySQL, ("SET SESSION max_statement_time = " +
                                         std::to_string(m_options.nQueryTimeout)).c_str());
                else if (mysql_get_server_version(pMySQL) >= 50708)
                    mysql_query(pMySQL, ("SET SESSION max_execution_time = " +
                                         std::to_string(m_options.nQueryTimeout * 1000ull)).c_str());
            }
            p->pMySQL = pMySQL;
            p->nServerId = mysql_thread_id(pMySQL);
            p->bOpen = true;
        });
    if (sError == kConnectCancelled)
        throw CSQLCancelled(sError, kUnitMyDbDesk, nLine);
    if (!sError.empty())
        throw CSQLException(sError, kUnitMyDbDesk, nLine);
}

void CSQLConnectionThread::SetSettings(const SSQLConnectionInfo& info, const SSQLTLSSettings& tls,
                                       const SSQLConnectOptions& options)
{
    // Read by Open and Cancel on other threads: changed only while no statement runs.
    Run(
        [&](st_mysql*)
        {
            m_info = info;
            m_tls = tls;
            m_options = options;
        });
}

void CSQLConnectionThread::Reconnect()
{
    Open(m_bWaitTimeout, __LINE__);
}

void CSQLConnectionThread::Close()
{
    SPrivate* p = m_p.get();
    Run(
        [p](st_mysql*) { p->CloseHandle(); });
}

void CSQLConnectionThread::AdoptResult(st_mysql_res* pResult)
{
    m_p->liveResults.insert(pResult);
}

bool CSQLConnectionThread::IsLiveResult(st_mysql_res* pResult) const
{
    return m_p->liveResults.count(pResult) != 0;
}

void CSQLConnectionThread::FreeResult(st_mysql_res* pResult)
{
    if (m_p->liveResults.erase(pResult))
        mysql_free_result(pResult);
}

void CSQLConnectionThread::AbandonResult(st_mysql_res* pResult)
{
    if (!m_p->liveResults.count(pResult))
        return;
    // Freeing a streamed result reads every row the server has left to send (seconds for
    // millions of rows): the server is told to stop the statement first, over a short second
    // connection, and waited for.
    if (const unsigned long nId = m_p->nServerId)
    {
        SSQLConnectionInfo info = m_info;
        info.Database.clear();
        SSQLConnectOptions options = m_options;
        options.nReadTimeout = options.nWriteTimeout = options.nConnectTimeout;
        std::string sError;
        if (MYSQL* pKill = ConnectHandle(info, m_tls, options, sError))
        {
            const std::string sKill = "KILL QUERY " + std::to_string(nId);
            mysql_query(pKill, sKill.c_str());
            mysql_close(pKill);
        }
    }
    FreeResult(pResult);
    // A stop that reached the server after the statement had ended would stop the connection's
    // next statement: one of no consequence takes it.
    if (m_p->pMySQL && mysql_query(m_p->pMySQL, "DO 0") != 0)
        (void)mysql_errno(m_p->pMySQL);
}

bool CSQLConnectionThread::IsOpen() const
{
    return m_p->bOpen;
}

unsigned long CSQLConnectionThread::GetServerThreadId() const
{
    return m_p->nServerId;
}

bool CSQLConnectionThread::WasCancelled() const
{
    return m_p->bCancelRequested;
}

void CSQLConnectionThread::ClearCancelled()
{
    m_p->bCancelRequested = false;
}

void CSQLConnectionThread::Cancel()
{
    m_p->bCancelConnect = true;
    m_p->bCancelRequested = true;
    const unsigned long nId = m_p->nServerId;
    if (nId == 0)
        return;
    SSQLConnectionInfo info = m_info;
    info.Database.clear();
    SSQLConnectOptions options = m_options;
    options.nReadTimeout = options.nWriteTimeout = options.nConnectTimeout;
    const SSQLTLSSettings tls = m_tls;
    auto pThread = std::make_unique<Win::CThread>(
        [info, tls, options, nId](const Win::CStopFlag&) -> unsigned
        {
            mysql_thread_init();
            std::string sError;
            if (MYSQL* pMySQL = ConnectHandle(info, tls, options, sError))
            {
                const std::string sKill = "KILL QUERY " + std::to_string(nId);
                if (mysql_query(pMySQL, sKill.c_str()) != 0)
                    sError = mysql_error(pMySQL);
                mysql_close(pMySQL);
            }
            if (!sError.empty())
                QM::Log::CMessageWriter(__FILE__, __LINE__, "MySQL: the statement could not be cancelled: " + sError);
            mysql_thread_end();
            return 0;
        },
        Win::EThreadPriority::Normal, "qm-mysql-kill");
    pThread->Resume();
    std::lock_guard lock(m_p->cancelMutex);
    m_p->aCancels.push_back(std::move(pThread));
}

void SClientError::Take(st_mysql* pMySQL)
{
    if (!pMySQL)
    {
        nError = 0;
        sText = "the connection is not open";
        return;
    }
    nError = mysql_errno(pMySQL);
    sText = mysql_error(pMySQL);
    if (sText.empty())
        sText = "the server gave no answer";
}

bool SClientError::IsLost() const
{
    return nError == kErrServerLost || nError == kErrServerGone || nError == kErrConnectionKilled ||
           nError == kErrTLSStream;
}

void ReadListing(st_mysql* pMySQL, st_mysql_res* pResult, std::vector<std::wstring>& aNames, SClientError& error)
{
    while (MYSQL_ROW row = mysql_fetch_row(pResult))
        if (row[0])
            aNames.push_back(Win::FromUtf8(row[0]));
    if (mysql_errno(pMySQL) != 0)
        error.Take(pMySQL);
    mysql_free_result(pResult);
}

void CSQLConnectionThread::RunReading(const std::function<void(st_mysql*, SClientError&)>& fn, const char* pszUnit,
                                      int nLine)
{
    for (int nAttempt = 0;; ++nAttempt)
    {
        SClientError error;
        Run([&](st_mysql* pMySQL) { fn(pMySQL, error); });
        if (!error.Failed())
            return;
        // The call changes nothing: after a lost connection it is made once more.
        if (nAttempt == 0 && error.IsLost())
        {
            Reconnect();
            continue;
        }
        throw CSQLException(error.sText, pszUnit, nLine);
    }
}

std::string CSQLConnectionThread::QuoteText(const std::wstring& sText) const
{
    const std::string sUtf8 = Win::ToUtf8(sText);
    std::string sOut(sUtf8.size() * 2 + 1, '\0');
    unsigned long n = 0;
    // The escape reads only the handle's character set; it sends nothing.
    const_cast<CSQLConnectionThread*>(this)->Run(
        [&](st_mysql* pMySQL)
        {
            if (pMySQL)
                n = mysql_real_escape_string(pMySQL, sOut.data(), sUtf8.data(), sUtf8.size());
            else
                throw CSQLException("the connection is not open", kUnitMyDbDesk, __LINE__);
        });
    sOut.resize(n);
    return "'" + sOut + "'";
}

std::string CSQLConnectionThread::GetCipher()
{
    std::string s;
    Run(
        [&](st_mysql* pMySQL)
        {
            if (pMySQL && mysql_get_ssl_cipher(pMySQL))
                s = mysql_get_ssl_cipher(pMySQL);
        });
    return s;
}

std::wstring QuoteText(const CSQLConnectionThread& connection, const std::wstring& sText)
{
    return Win::FromUtf8(connection.QuoteText(sText));
}

} // namespace DbDesk
