// Opening server connections against a real MariaDB server: ports, failures and their boxes,
// the whole-server registration, the Alias rule, the session set-up, non-ASCII names and
// passwords, TLS (on the loopback and on the machine's outside address), the connect time-out, a
// statement cancelled while the windows keep painting, and a statement's wait and a page's read,
// which never wait inside each other.
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IStatusBar.h"
#include "Lib/testing/FakeApplication.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/SQLBase.h"
#include "Plugins/MySQL/Components/SQLConnectionStore.h"
#include "Plugins/MySQL/Components/tests/MySQLTestSupport.h"
#include "Web/PageBridge.h"
#include "Web/WebView.h"
#include "Win/Gui/App.h"
#include "Win/Gui/BoundedWait.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace DbDesk::Testing
{
namespace
{

class MySQLConnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        m_store.Init(&m_app, nullptr);
    }
    void TearDown() override
    {
        for (CSQLConnection* p : m_aOut)
            delete p;
    }

    QM::Testing::CFakeApplication m_app;
    CSQLConnectionStore m_store;
    std::vector<CSQLConnection*> m_aOut;
};

// A main frame as far as the client uses it: its status bar's messages, recorded.
class CStatusFrame : public QM::SDK::IMainFrame, public QM::SDK::IStatusBarHandler
{
public:
    struct SLayer : QM::SDK::IStatusBarLayer
    {
        CStatusFrame* pFrame = nullptr;
        std::wstring sText;
        void Release() override
        {
            pFrame->m_aReleased.push_back(sText);
            delete this;
        }
    };
    QM::SDK::IStatusBarLayer* AddLayer(int, const std::wstring& sText) override
    {
        m_aShown.push_back(sText);
        auto* pLayer = new SLayer;
        pLayer->pFrame = this;
        pLayer->sText = sText;
        return pLayer;
    }
    QM::SDK::IStatusBarHandler* GetStatusBarHandler() override { return this; }
    Kit::CMDIFrameWnd* GetFrameWnd() override { return nullptr; }

    void Release() override {}
    QM::SDK::ICommandsStorage* GetCommandsStorage() override { return nullptr; }
    QM::SDK::IHotKeyManager* GetHotKeyManager() override { return nullptr; }
    std::wstring GetDefaultBrowserPath() override { return {}; }
    QM::Base::ITimerController* GetTimerController() override { return nullptr; }
    QM::SDK::IToolBar* GetMainToolBar() override { return nullptr; }
    QM::SDK::IMenu* GetDocumentMenu() override { return nullptr; }
    QM::SDK::IMenu* GetDefaultMenu() override { return nullptr; }
    void RebuildMenu() override {}
    QM::SDK::IToolBar* CreateToolBar(std::wstring, Win::DWORD) override { return nullptr; }
    void OnFrameShown() override {}
    QM::SDK::IDocBarManager* GetDocBarManager() override { return nullptr; }
    int ToggleFullScreen() override { return 0; }
    QM::SDK::IOutputWnd* CreateOutputWindow() override { return nullptr; }
    QM::SDK::IDlgPropertyCtrl* CreatePropertyList() override { return nullptr; }
    QM::SDK::IContextMenuManager* GetContextMenuManager() override { return nullptr; }
    QM::SDK::IContextMenu* GetTabContextMenu() override { return nullptr; }
    void BringToForeground() override {}
    int MessageBoxWithLink(const std::wstring&, Win::UINT, const std::wstring&) override { return 0; }
    void ReservedOperation() override {}
    QM::SDK::IToolTipManager* GetToolTipManager() override { return nullptr; }
    std::wstring RunHtmlWizard(const std::wstring&, QM::SDK::IWizardHandler*) override { return {}; }
    QM::SDK::IOutputBar* GetOutputBar() override { return nullptr; }
    QM::SDK::ITemplateManager* GetTemplateManager() override { return nullptr; }
    QM::SDK::IStatusBar* GetStatusBar() override { return nullptr; }
    QM::SDK::IChildFrame* GetActiveChildFrame() override { return nullptr; }
    QM::SDK::IChildFrame* GetOtherGroupChildFrame() override { return nullptr; }
    std::vector<QM::SDK::IChildFrame*> GetOtherGroupChildFrames() override { return {}; }
    int MoveToOtherTabGroup() override { return 0; }

    std::vector<std::wstring> m_aShown, m_aReleased;
};

// A value of the connection's session.
std::string SessionValue(CSQLConnectionThread* pHandle, const std::wstring& sStatement)
{
    CSQLBase base(pHandle, L"");
    std::unique_ptr<CSQLResult> pResult;
    std::wstring sError;
    EXPECT_TRUE(base.Execute(sStatement, &pResult, &sError, nullptr)) << Win::ToUtf8(sError);
    if (!pResult || !pResult->Fetch())
        return {};
    return std::string(pResult->GetValue(0));
}

TEST_F(MySQLConnect, PortTextGivesTheClientsPort)
{
    const struct
    {
        const wchar_t* pszText;
        unsigned nPort;
    } aCases[] = {{L"", 0}, {L"abc", 0}, {L"x3307", 0}, {L"3307", 3307}, {L"3307abc", 3307}, {L"  42", 42}, {L"-5", 0}};
    for (const auto& c : aCases)
        EXPECT_EQ(ParsePort(c.pszText), c.nPort) << Win::ToUtf8(c.pszText);

    // The digits before the letters are the port the client connects to.
    SSQLConnectionInfo info = AdminInfo("mysql");
    info.Port += L"tail";
    CBoxRecorder boxes;
    EXPECT_EQ(m_store.OpenConnections(info, &m_aOut, 0), 1);
    ASSERT_EQ(m_aOut.size(), 1u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MySQLConnect, WrongPasswordShowsOneBoxUnlessSilent)
{
    SSQLConnectionInfo info = AdminInfo("mysql");
    info.Password = L"not-the-password";
    {
        CBoxRecorder boxes;
        EXPECT_EQ(m_store.OpenConnections(info, &m_aOut, 0), 0);
        EXPECT_TRUE(m_aOut.empty());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].sCaption, L"SQL Error");
        EXPECT_TRUE(boxes.Boxes()[0].nType & Win::MB_ICONERROR);
        EXPECT_NE(boxes.Boxes()[0].sText.find(L"Access denied for user 'qm_admin'"), std::wstring::npos)
            << Win::ToUtf8(boxes.Boxes()[0].sText);
        EXPECT_EQ(boxes.Boxes()[0].sText.find(L"not-the-password"), std::wstring::npos);
    }
    {
        CBoxRecorder boxes;
        EXPECT_EQ(m_store.OpenConnections(info, &m_aOut, 1), 0);
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    EXPECT_TRUE(m_store.m_aConnections.empty());
}

TEST_F(MySQLConnect, WholeServerGivesOneConnectionPerDatabaseThatOpens)
{
    // The account lists information_schema and two databases of its own, but the server lets it
    // hold three connections only: the listing's, and two of the three databases'.
    const std::string sFirst = Server().NewDatabase("qm_listed"), sSecond = Server().NewDatabase("qm_listed");
    Server().Sql("CREATE USER 'qm_lister'@'127.0.0.1' IDENTIFIED BY 'pw-lister' WITH MAX_USER_CONNECTIONS 3;\n"
                 "GRANT SELECT ON `" + sFirst + "`.* TO 'qm_lister'@'127.0.0.1';\n"
                 "GRANT SELECT ON `" + sSecond + "`.* TO 'qm_lister'@'127.0.0.1';\n");
    for (const int bSilent : {1, 0})
    {
        SCOPED_TRACE(bSilent);
        for (CSQLConnection* p : m_aOut)
            delete p;
        m_aOut.clear();
        m_store.m_aConnections.clear();
        m_store.m_aTLS.clear();
        CBoxRecorder boxes;
        EXPECT_EQ(m_store.OpenConnections(AccountInfo("qm_lister", "pw-lister"), &m_aOut, bSilent), 1);
        ASSERT_EQ(m_aOut.size(), 2u);
        // A partly registered server is never taken for a whole one: unless silent one box names
        // the databases left out (silent, the log does).
        ASSERT_EQ(boxes.Boxes().size(), bSilent ? 0u : 1u);
        if (!bSilent)
        {
            EXPECT_EQ(boxes.Boxes()[0].sCaption, L"SQL Error");
            EXPECT_NE(boxes.Boxes()[0].sText.find(L"not registered: " + Win::FromUtf8(sSecond)), std::wstring::npos)
                << Win::ToUtf8(boxes.Boxes()[0].sText);
        }
    }
    for (CSQLConnection* p : m_aOut)
    {
        EXPECT_EQ(p->m_info.Alias, L"127.0.0.1");
        EXPECT_TRUE(p->m_bConnected);
    }
    EXPECT_EQ(m_aOut[0]->m_info.Database, L"information_schema");
    EXPECT_EQ(m_aOut[1]->m_info.Database, Win::FromUtf8(sFirst));
    ASSERT_EQ(m_store.m_aConnections.size(), 2u);
}

TEST_F(MySQLConnect, AliasIsHostAndDatabaseWhenEmpty)
{
    SSQLConnectionInfo info = AdminInfo("mysql");
    ASSERT_EQ(m_store.OpenConnections(info, &m_aOut, 0), 1);
    info.Alias = L"mine";
    ASSERT_EQ(m_store.OpenConnections(info, &m_aOut, 0), 1);
    ASSERT_EQ(m_aOut.size(), 2u);
    EXPECT_EQ(m_aOut[0]->m_info.Alias, L"127.0.0.1/mysql");
    EXPECT_EQ(m_aOut[1]->m_info.Alias, L"mine");
    EXPECT_EQ(m_aOut[0]->m_info.GetDisplayName(), L"127.0.0.1/mysql");
}

TEST_F(MySQLConnect, OnlyConnectSetsTheSessionWaitTimeout)
{
    Server().Sql("SET GLOBAL wait_timeout = 600;");
    ASSERT_EQ(m_store.OpenConnections(AdminInfo("mysql"), &m_aOut, 0), 1);
    CSQLConnection* p = m_aOut[0];
    EXPECT_EQ(SessionValue(p->GetHandle(), L"SELECT @@wait_timeout"), "600");
    EXPECT_EQ(SessionValue(p->GetHandle(), L"SELECT @@character_set_client"), "utf8mb4");
    EXPECT_EQ(SessionValue(p->GetHandle(), L"SELECT @@collation_connection"), "utf8mb4_unicode_ci");
    const unsigned long nBefore = p->GetHandle()->GetServerThreadId();
    p->Disconnect();
    EXPECT_FALSE(p->GetHandle()->IsOpen());
    ASSERT_EQ(m_store.Connect(p), 1);
    EXPECT_NE(p->GetHandle()->GetServerThreadId(), nBefore);
    EXPECT_EQ(SessionValue(p->GetHandle(), L"SELECT @@wait_timeout"), "28800");
    // The connection held before is closed by a reconnect, not left open on the server.
    const unsigned long nHeld = p->GetHandle()->GetServerThreadId();
    ASSERT_EQ(m_store.Connect(p), 1);
    // The server ends a closed connection's session a moment after the client has gone.
    EXPECT_TRUE(QM::Testing::PumpUntil(
        [&]
        {
            const std::vector<long> aIds = Server().ConnectionIdsOf("qm_admin");
            return std::count(aIds.begin(), aIds.end(), static_cast<long>(nHeld)) == 0;
        },
        5000));
    Server().Sql("SET GLOBAL wait_timeout = 28800;");
}

TEST_F(MySQLConnect, NonAsciiNamesAndPasswordsRoundTrip)
{
    // Identifiers hold the basic plane; values and passwords hold any character.
    const std::string sDatabase = "qm_Größe_数据";
    const std::string sPassword = "pässwörd-😀-密码";
    Server().Sql("CREATE DATABASE `" + sDatabase + "`;\n"
                 "CREATE USER 'qm_ünï'@'127.0.0.1' IDENTIFIED BY '" + sPassword + "';\n"
                 "GRANT ALL ON `" + sDatabase + "`.* TO 'qm_ünï'@'127.0.0.1';\n");
    SSQLConnectionInfo info = AccountInfo("qm_ünï", sPassword, sDatabase);
    CBoxRecorder boxes;
    ASSERT_EQ(m_store.OpenConnections(info, &m_aOut, 0), 1) << (boxes.Boxes().empty() ? "" : Win::ToUtf8(boxes.Boxes()[0].sText));
    CSQLConnection* p = m_aOut[0];
    ASSERT_TRUE(p->FetchDatabases());
    ASSERT_NE(p->FindDatabase(Win::FromUtf8(sDatabase)), nullptr);
    CSQLDatabase* pDatabase = p->FindDatabase(Win::FromUtf8(sDatabase));
    std::wstring sError;
    ASSERT_TRUE(pDatabase->Execute(L"CREATE TABLE t (v VARCHAR(20)) CHARACTER SET utf8mb4", nullptr, &sError, nullptr))
        << Win::ToUtf8(sError);
    const std::wstring sValue = L"emoji 😀 and 🎉";
    ASSERT_TRUE(pDatabase->Execute(L"INSERT INTO t VALUES (" + QuoteText(*p->GetHandle(), sValue) + L")", nullptr,
                                   &sError, nullptr))
        << Win::ToUtf8(sError);
    std::unique_ptr<CSQLResult> pResult;
    ASSERT_TRUE(pDatabase->Execute(L"SELECT v FROM t", &pResult, &sError, nullptr));
    ASSERT_TRUE(pResult->Fetch());
    EXPECT_EQ(pResult->GetText(0), sValue);
    EXPECT_EQ(RootValue("SELECT HEX(v) FROM `" + sDatabase + "`.t;"), "656D6F6A6920F09F988020616E6420F09F8E89");
}

TEST_F(MySQLConnect, TlsAccountConnectsOnlyWithTls)
{
    ASSERT_TRUE(Server().HasTls());
    SSQLConnectionInfo info = AccountInfo("qm_tls", Server().TlsPassword());
    const struct
    {
        ETLSMode eMode;
        bool bCA;
        bool bConnects;
    } aCases[] = {{ETLSMode::Off, false, false},
                  {ETLSMode::ByHost, false, true},
                  {ETLSMode::Preferred, false, true},
                  {ETLSMode::Required, true, true},
                  // The test's certificate is in no system store.
                  {ETLSMode::Required, false, false}};
    for (const auto& c : aCases)
    {
        SSQLTLSSettings tls;
        tls.eMode = c.eMode;
        if (c.bCA)
            tls.sCA = Win::FromUtf8(Server().CaFile());
        CSQLConnectionThread handle(info, tls, SSQLConnectOptions(), nullptr);
        bool bOpened = true;
        try
        {
            handle.Open(false, __LINE__);
        }
        catch (const CSQLException&)
        {
            bOpened = false;
        }
        EXPECT_EQ(bOpened, c.bConnects) << static_cast<int>(c.eMode) << " " << c.bCA;
        if (bOpened)
        {
            EXPECT_FALSE(handle.GetCipher().empty());
        }
    }
}

TEST_F(MySQLConnect, RequiredTlsFailsAgainstAServerWithoutIt)
{
    QM::Testing::CMariaDbServer plain(false);
    ASSERT_TRUE(plain.IsRunning());
    SSQLConnectionInfo info;
    info.UserName = L"qm_admin";
    info.Password = Win::FromUtf8(plain.AdminPassword());
    info.Host = L"127.0.0.1";
    info.Port = std::to_wstring(plain.Port());
    SSQLTLSSettings tls;
    tls.eMode = ETLSMode::Required;
    tls.sCA = Win::FromUtf8(Server().CaFile());
    CSQLConnectionThread required(info, tls, SSQLConnectOptions(), nullptr);
    EXPECT_THROW(required.Open(false, __LINE__), CSQLException);
    EXPECT_FALSE(required.IsOpen());
    // Preferred, and the loopback's default, fall back to a plain connection there.
    for (const ETLSMode eMode : {ETLSMode::Preferred, ETLSMode::ByHost})
    {
        tls.eMode = eMode;
        CSQLConnectionThread preferred(info, tls, SSQLConnectOptions(), nullptr);
        EXPECT_NO_THROW(preferred.Open(false, __LINE__)) << static_cast<int>(eMode);
        EXPECT_TRUE(preferred.GetCipher().empty());
    }
}

TEST_F(MySQLConnect, AHostOutsideTheLoopbackNeedsTlsUnlessItIsTurnedOff)
{
    const std::string sAddress = QM::Testing::CMariaDbServer::NonLoopbackAddress();
    if (sAddress.empty())
        GTEST_SKIP() << "this machine has no address outside the loopback";
    // Servers on the machine's own outside address: the client sees a host that is not the
    // loopback, as it would a server elsewhere.
    QM::Testing::CMariaDbServer withTls(true, sAddress), plain(false, sAddress);
    ASSERT_TRUE(withTls.IsRunning());
    ASSERT_TRUE(plain.IsRunning());
    const struct
    {
        bool bServerTls;
        ETLSMode eMode;
        bool bCA;
        bool bConnects;
        bool bEncrypted;
        const wchar_t* pszError;
    } aCases[] = {
        // Not set: required there, the certificate unchecked.
        {true, ETLSMode::ByHost, false, true, true, nullptr},
        {false, ETLSMode::ByHost, false, false, false, L"TLS is required for a server outside this machine"},
        {true, ETLSMode::Required, true, true, true, nullptr},
        {false, ETLSMode::Required, true, false, false, L"required"},
        {true, ETLSMode::Preferred, false, true, true, nullptr},
        {false, ETLSMode::Preferred, false, true, false, nullptr},
        // The user's own choice: plain even where the server offers TLS.
        {true, ETLSMode::Off, false, true, false, nullptr},
        {false, ETLSMode::Off, false, true, false, nullptr},
    };
    for (const auto& c : aCases)
    {
        const QM::Testing::CMariaDbServer& server = c.bServerTls ? withTls : plain;
        SSQLConnectionInfo info;
        info.UserName = L"qm_admin";
        info.Password = Win::FromUtf8(server.AdminPassword());
        info.Host = Win::FromUtf8(sAddress);
        info.Port = std::to_wstring(server.Port());
        SSQLTLSSettings tls;
        tls.eMode = c.eMode;
        if (c.bCA)
            tls.sCA = Win::FromUtf8(server.CaFile());
        const std::string sCase = std::to_string(c.bServerTls) + " " + std::to_string(static_cast<int>(c.eMode));
        CSQLConnectionThread handle(info, tls, SSQLConnectOptions(), nullptr);
        std::wstring sError;
        try
        {
            handle.Open(false, __LINE__);
        }
        catch (const CSQLException& e)
        {
            sError = e.GetMessage();
        }
        EXPECT_EQ(handle.IsOpen(), c.bConnects) << sCase << " " << Win::ToUtf8(sError);
        EXPECT_EQ(!handle.GetCipher().empty(), c.bEncrypted) << sCase;
        if (c.pszError)
        {
            EXPECT_NE(sError.find(c.pszError), std::wstring::npos) << sCase << " " << Win::ToUtf8(sError);
        }
        EXPECT_EQ(sError.find(info.Password), std::wstring::npos) << sCase;
        if (c.bConnects)
        {
            // Connected over the outside address indeed, not the loopback.
            CSQLBase base(&handle, L"");
            std::unique_ptr<CSQLResult> pResult;
            ASSERT_TRUE(base.Execute(L"SELECT USER()", &pResult, &sError, nullptr)) << sCase;
            ASSERT_TRUE(pResult->Fetch());
            EXPECT_EQ(pResult->GetText(0), L"qm_admin@" + info.Host) << sCase;
        }
    }
}

TEST_F(MySQLConnect, ConnectToSilentPortEndsWithinTheTimeout)
{
    // A port that takes the connection but never greets: nothing is accepted, nothing is sent.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(address);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &n), 0);
    SSQLConnectionInfo info = AdminInfo();
    info.Port = std::to_wstring(ntohs(address.sin_port));
    SSQLConnectOptions options;
    options.nConnectTimeout = 2;
    CSQLConnectionThread handle(info, SSQLTLSSettings(), options, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(handle.Open(false, __LINE__), CSQLException);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    close(fd);
    EXPECT_LT(elapsed, std::chrono::seconds(8));
}

TEST_F(MySQLConnect, TheStatementLimitEndsALongStatementOnTheServer)
{
    EXPECT_EQ(SessionValue(OpenAdmin("mysql").get(), L"SELECT @@max_statement_time + 0"), "0.000000");
    SSQLConnectOptions options;
    options.nQueryTimeout = 1;
    CSQLConnectionThread handle(AdminInfo("mysql"), SSQLTLSSettings(), options, nullptr);
    handle.Open(false, __LINE__);
    EXPECT_EQ(SessionValue(&handle, L"SELECT @@max_statement_time + 0"), "1.000000");
    const auto start = std::chrono::steady_clock::now();
    CSQLBase base(&handle, L"");
    std::unique_ptr<CSQLResult> pResult;
    std::wstring sError;
    bool bStopped = false;
    if (base.Execute(L"SELECT SLEEP(20)", &pResult, &sError, nullptr) && pResult)
    {
        try
        {
            // A SLEEP the server stops answers 1.
            bStopped = pResult->Fetch() && pResult->GetValue(0) == "1";
        }
        catch (const CSQLException& e)
        {
            sError = e.GetMessage();
        }
    }
    if (!bStopped)
        bStopped = sError.find(L"max_statement_time") != std::wstring::npos;
    pResult.reset();
    EXPECT_TRUE(bStopped) << Win::ToUtf8(sError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(MySQLConnect, StatusBarSaysConnectingAndThatAStatementRuns)
{
    CStatusFrame frame;
    m_app.m_pMainFrame = &frame;
    SSQLConnectionInfo info = AdminInfo("mysql");
    // The message goes on every path: a failed connect too.
    info.Password = L"wrong";
    {
        CBoxRecorder boxes;
        EXPECT_EQ(m_store.OpenConnections(info, &m_aOut, 1), 0);
    }
    info.Password = AdminInfo().Password;
    ASSERT_EQ(m_store.OpenConnections(info, &m_aOut, 0), 1);
    EXPECT_EQ(frame.m_aShown, (std::vector<std::wstring>{L"Connecting...", L"Connecting..."}));
    EXPECT_EQ(frame.m_aReleased, frame.m_aShown);

    // A statement that has run for a second says so, with its running time every second, until
    // it ends; a quick one says nothing.
    frame.m_aShown.clear();
    frame.m_aReleased.clear();
    CSQLBase base(m_aOut[0]->GetHandle(), L"mysql");
    EXPECT_EQ(SessionValue(m_aOut[0]->GetHandle(), L"SELECT 1"), "1");
    EXPECT_TRUE(frame.m_aShown.empty());
    EXPECT_TRUE(base.Execute(L"DO SLEEP(2.5)", nullptr, nullptr, nullptr));
    EXPECT_EQ(frame.m_aShown, (std::vector<std::wstring>{L"Running query... 0:01 (Esc cancels)",
                                                         L"Running query... 0:02 (Esc cancels)"}));
    EXPECT_EQ(frame.m_aReleased, frame.m_aShown);
    m_app.m_pMainFrame = nullptr;

    const std::vector<std::pair<unsigned, std::wstring>> aTimes{
        {0, L"0:00"}, {59, L"0:59"}, {61, L"1:01"}, {3599, L"59:59"}, {3600, L"1:00:00"}, {3725, L"1:02:05"}};
    for (const auto& [nSeconds, sTime] : aTimes)
        EXPECT_EQ(RunningQueryText(nSeconds), L"Running query... " + sTime + L" (Esc cancels)") << nSeconds;
}

// Runs SELECT SLEEP(30); whether the server stopped it (an interrupted SLEEP answers 1 where
// the server sends its row, else its error says it was interrupted).
bool SleepIsStopped(CSQLBase& base, std::wstring& sError)
{
    std::unique_ptr<CSQLResult> pResult;
    if (!base.Execute(L"SELECT SLEEP(30)", &pResult, &sError, nullptr) || !pResult)
        return sError.find(L"interrupted") != std::wstring::npos;
    try
    {
        return pResult->Fetch() && pResult->GetValue(0) == "1";
    }
    catch (const CSQLException& e)
    {
        return e.GetMessage().find(L"interrupted") != std::wstring::npos;
    }
}

TEST_F(MySQLConnect, EscapeCancelsALongStatementWhileWindowsPaint)
{
    auto pHandle = OpenAdmin("mysql");
    CSQLBase base(pHandle.get(), L"mysql");
    QLineEdit edit;
    edit.show();
    edit.setFocus();
    int nTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++nTicks; });
    ticker.start(50);
    // The user types a letter, then presses Escape, while the statement runs.
    QTimer::singleShot(300, [&] { QTest::keyClick(&edit, Qt::Key_A); });
    QTimer::singleShot(600, [&] { QTest::keyClick(&edit, Qt::Key_Escape); });
    const auto start = std::chrono::steady_clock::now();
    std::wstring sError;
    const bool bKilled = SleepIsStopped(base, sError);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(bKilled) << Win::ToUtf8(sError);
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_GE(nTicks, 4) << "the timers stopped during the wait";
    // The letter typed during the wait reaches its window afterwards; the Escape went to the wait.
    EXPECT_TRUE(QM::Testing::PumpUntil([&] { return edit.text() == QStringLiteral("a"); }, 2000));
    // The connection goes on.
    EXPECT_EQ(SessionValue(pHandle.get(), L"SELECT 7"), "7");
}

TEST_F(MySQLConnect, AClickOnAStopControlCancelsTheStatementAndReachesNothingLater)
{
    auto pHandle = OpenAdmin("mysql");
    CSQLBase base(pHandle.get(), L"mysql");
    QToolButton stop, other;
    stop.setGeometry(0, 0, 30, 30);
    other.setGeometry(40, 0, 30, 30);
    stop.show();
    other.show();
    int nStopClicks = 0, nOtherClicks = 0;
    QObject::connect(&stop, &QToolButton::clicked, [&] { ++nStopClicks; });
    QObject::connect(&other, &QToolButton::clicked, [&] { ++nOtherClicks; });
    Win::CBoundedWait::SetStopControl(&stop, true);
    // During the statement: a click elsewhere (held), a press on the stop control let go
    // beside it (no click), then a click on it.
    QElapsedTimer sinceStart, sinceClick;
    sinceStart.start();
    QTimer::singleShot(300, [&] { QTest::mouseClick(&other, Qt::LeftButton); });
    QTimer::singleShot(500,
                       [&]
                       {
                           QTest::mousePress(&stop, Qt::LeftButton);
                           QTest::mouseRelease(&stop, Qt::LeftButton, {}, QPoint(-10, 50));
                       });
    QTimer::singleShot(900,
                       [&]
                       {
                           sinceClick.start();
                           QTest::mouseClick(&stop, Qt::LeftButton);
                       });
    std::wstring sError;
    const bool bKilled = SleepIsStopped(base, sError);
    EXPECT_TRUE(bKilled) << Win::ToUtf8(sError);
    ASSERT_TRUE(sinceClick.isValid())
        << "the statement ended before the click, after " << sinceStart.elapsed() << " ms";
    EXPECT_LT(sinceClick.elapsed(), 5000) << "the click asked the server to stop the statement";
    EXPECT_TRUE(pHandle->WasCancelled());
    // The click elsewhere reaches its button afterwards; nothing of the stop control's does.
    EXPECT_TRUE(QM::Testing::PumpUntil([&] { return nOtherClicks == 1; }, 2000));
    Win::CApp::PumpMessages(50);
    EXPECT_EQ(nStopClicks, 0);

    // Disabled, the control stops nothing.
    stop.setEnabled(false);
    pHandle->ClearCancelled();
    QTimer::singleShot(200, [&] { QTest::mouseClick(&stop, Qt::LeftButton); });
    EXPECT_EQ(SessionValue(pHandle.get(), L"SELECT SLEEP(0.6)"), "0");
    EXPECT_FALSE(pHandle->WasCancelled());
    // What the wait held reaches the control while it is still disabled, and does nothing.
    Win::CApp::PumpMessages(50);
    EXPECT_EQ(nStopClicks, 0);
    stop.setEnabled(true);

    // Without its mark the control's click is held as any other.
    Win::CBoundedWait::SetStopControl(&stop, false);
    QTimer::singleShot(200, [&] { QTest::mouseClick(&stop, Qt::LeftButton); });
    EXPECT_EQ(SessionValue(pHandle.get(), L"SELECT SLEEP(0.6)"), "0");
    EXPECT_FALSE(pHandle->WasCancelled());
    EXPECT_TRUE(QM::Testing::PumpUntil([&] { return nStopClicks == 1; }, 2000));
}

class CLoadCountingView : public Web::CWebView
{
public:
    void OnLoadFinished(bool) override { ++nFinished; }
    int nFinished = 0;
};

TEST_F(MySQLConnect, AStatementAndAPageReadNeverWaitInsideEachOther)
{
    // Before the engine starts: no GPU in a container.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    // A view deletes itself when its window is destroyed.
    auto* pView = new CLoadCountingView;
    const std::unique_ptr<CLoadCountingView, void (*)(CLoadCountingView*)> destroy(
        pView, [](CLoadCountingView* p) { p->DestroyWindow(); });
    CLoadCountingView& view = *pView;
    ASSERT_TRUE(view.Create(nullptr, 0, Win::RECT{0, 0, 300, 200}, Win::WS_POPUP | Win::WS_VISIBLE));
    ASSERT_TRUE(view.HasEngine()) << Web::CWebView::GetEngineError();
    view.Navigate(L"file://" + Web::WriteUniqueTempFile(L"wait-", L".html", "<html><body></body></html>"), true);
    ASSERT_TRUE(QM::Testing::PumpUntil([&] { return view.nFinished > 0; }, 20000));
    Web::CPageBridge& bridge = view.GetPageBridge();
    ASSERT_EQ(bridge.Read(L"echo", {1LL}).AsInt(), 1);
    auto pHandle = OpenAdmin("mysql");

    // A page read asked for while a statement waits is refused before it reaches the page; the
    // statement ends with its own value.
    std::string sPageError;
    const std::uint64_t nTripsBefore = bridge.GetRoundTrips();
    std::uint64_t nTripsInWait = 0;
    bool bWaitingThen = false;
    QTimer::singleShot(200,
                       [&]
                       {
                           bWaitingThen = Win::CBoundedWait::IsWaiting();
                           try
                           {
                               bridge.Read(L"echo", {2LL});
                           }
                           catch (const Web::CPageBridgeError& e)
                           {
                               sPageError = e.what();
                           }
                           nTripsInWait = bridge.GetRoundTrips();
                       });
    EXPECT_EQ(SessionValue(pHandle.get(), L"SELECT SLEEP(0.8) + 7"), "7");
    EXPECT_TRUE(bWaitingThen);
    EXPECT_NE(sPageError.find("another wait"), std::string::npos) << sPageError;
    EXPECT_EQ(nTripsInWait, nTripsBefore);
    EXPECT_FALSE(bridge.IsWaiting());

    // A statement asked for while a page read waits is refused before it reaches the server; the
    // read gets its answer.
    std::wstring sSqlError;
    bool bRan = true;
    QTimer::singleShot(100,
                       [&]
                       {
                           CSQLBase base(pHandle.get(), L"");
                           bRan = base.Execute(L"SET @qm_marker = 1", nullptr, &sSqlError, nullptr);
                       });
    bridge.Queue(L"hold", {700LL}); // the page's agent is busy meanwhile
    EXPECT_EQ(bridge.Read(L"echo", {3LL}).AsInt(), 3);
    EXPECT_FALSE(bRan);
    EXPECT_NE(sSqlError.find(L"another wait"), std::wstring::npos) << Win::ToUtf8(sSqlError);
    EXPECT_EQ(SessionValue(pHandle.get(), L"SELECT IFNULL(@qm_marker, 'unset')"), "unset");

    // Both go on as before once the other's wait is over.
    EXPECT_EQ(bridge.Read(L"echo", {4LL}).AsInt(), 4);
    EXPECT_EQ(SessionValue(pHandle.get(), L"SELECT 8"), "8");
}

} // namespace
} // namespace DbDesk::Testing
