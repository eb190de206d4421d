// The loopback servers of the plug-in tests: the fixture HTTP server over plain HTTP and TLS with
// every kind of route, php's server over a fixture site, and the guard that keeps an offline run
// on this machine.

#include "Lib/pluginkit/LoopbackGuard.h"
#include "Lib/pluginkit/PluginException.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

namespace
{

using QM::Testing::CFixtureHttpServer;

struct SAnswer
{
    bool bConnected = false;
    std::string sError;
    int nStatus = 0;
    std::string sHead;
    std::string sBody;
    // The arrival time of each piece of the body, in milliseconds from the request.
    std::vector<qint64> aArrivals;

    std::string Header(const std::string& sName) const
    {
        const std::string sKey = "\r\n" + sName + ": ";
        const std::size_t n = sHead.find(sKey);
        return n == std::string::npos ? std::string() : sHead.substr(n + sKey.size(), sHead.find("\r\n", n + 2) - n - sKey.size());
    }
};

// One request on a connection of its own, read to the connection's end. With pCa the client
// speaks TLS and trusts only that authority.
SAnswer Request(int nPort, const std::string& sTarget, const std::string& sCaFile = {}, bool bTls = false,
                const std::string& sExtraHeaders = {})
{
    SAnswer answer;
    std::unique_ptr<QTcpSocket> pSocket;
    if (bTls)
    {
        auto pSsl = std::make_unique<QSslSocket>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(sCaFile.empty() ? QList<QSslCertificate>()
                                                 : QSslCertificate::fromPath(QString::fromStdString(sCaFile)));
        pSsl->setSslConfiguration(config);
        pSsl->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(nPort));
        answer.bConnected = pSsl->waitForEncrypted(10000);
        if (!answer.bConnected)
        {
            answer.sError = pSsl->errorString().toStdString();
            return answer;
        }
        pSocket = std::move(pSsl);
    }
    else
    {
        pSocket = std::make_unique<QTcpSocket>();
        pSocket->connectToHost(QStringLiteral("127.0.0.1"), quint16(nPort));
        answer.bConnected = pSocket->waitForConnected(10000);
        if (!answer.bConnected)
            return answer;
    }
    const std::string sRequest = "GET " + sTarget + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(nPort) +
                                 "\r\nUser-Agent: Install\r\n" + sExtraHeaders + "Connection: close\r\n\r\n";
    pSocket->write(sRequest.data(), qint64(sRequest.size()));
    QElapsedTimer timer;
    timer.start();
    std::string sAll;
    while (pSocket->state() == QAbstractSocket::ConnectedState && timer.elapsed() < 20000)
        if (pSocket->waitForReadyRead(20000))
        {
            const QByteArray piece = pSocket->readAll();
            if (!piece.isEmpty() && sAll.find("\r\n\r\n") != std::string::npos)
                answer.aArrivals.push_back(timer.elapsed());
            sAll += piece.toStdString();
        }
    sAll += pSocket->readAll().toStdString();
    const std::size_t nEnd = sAll.find("\r\n\r\n");
    answer.sHead = sAll.substr(0, nEnd);
    answer.sBody = nEnd == std::string::npos ? std::string() : sAll.substr(nEnd + 4);
    if (answer.sHead.size() > 12)
        answer.nStatus = std::atoi(answer.sHead.c_str() + 9);
    return answer;
}

TEST(FixtureHttpServer, EveryRouteAnswersAsItWasSetAndEveryRequestIsLogged)
{
    CFixtureHttpServer server;
    ASSERT_TRUE(server.IsUp());
    EXPECT_EQ(server.Url("/x"), L"http://127.0.0.1:" + std::to_wstring(server.Port()) + L"/x");
    EXPECT_TRUE(server.CaFile().empty());
    server.ServeFile("/download/frameworks/frameworks.xml", "<frameworks><drupal7 link=\"/d7.tar.gz\"/></frameworks>");
    server.AddStatus("/gone", 404, "<html><body>No such page</body></html>");
    server.AddStatus("/broken", 500, "<html><body>It broke</body></html>");
    server.AddRedirect("/old", 302, "/download/frameworks/frameworks.xml");
    server.AddShortBody("/cut.tar.gz", std::string(100, 'x'), 5000);
    server.AddTrickle("/slow.bin", "abcdefgh", 2, 150);

    const SAnswer file = Request(server.Port(), "/download/frameworks/frameworks.xml?v=1");
    EXPECT_EQ(file.nStatus, 200);
    EXPECT_EQ(file.sBody, "<frameworks><drupal7 link=\"/d7.tar.gz\"/></frameworks>");
    EXPECT_EQ(file.Header("Content-Length"), std::to_string(file.sBody.size()));
    EXPECT_EQ(file.Header("Content-Type"), "application/xml");

    for (const auto& [pszPath, nCode, pszText] :
         {std::tuple{"/gone", 404, "No such page"}, std::tuple{"/broken", 500, "It broke"},
          std::tuple{"/nothing/here", 404, "Not Found"}, std::tuple{"/../../etc/passwd", 404, "Not Found"}})
    {
        SCOPED_TRACE(pszPath);
        const SAnswer status = Request(server.Port(), pszPath);
        EXPECT_EQ(status.nStatus, nCode);
        EXPECT_NE(status.sBody.find(pszText), std::string::npos) << status.sBody;
        EXPECT_EQ(status.Header("Content-Type"), "text/html; charset=utf-8");
    }

    const SAnswer moved = Request(server.Port(), "/old");
    EXPECT_EQ(moved.nStatus, 302);
    EXPECT_EQ(moved.Header("Location"), "/download/frameworks/frameworks.xml");

    // The body ends with the connection, short of what its length promised.
    const SAnswer cut = Request(server.Port(), "/cut.tar.gz");
    EXPECT_EQ(cut.nStatus, 200);
    EXPECT_EQ(cut.Header("Content-Length"), "5000");
    EXPECT_EQ(cut.sBody, std::string(100, 'x'));

    // The trickle comes in pieces, spread over its delays: its last piece cannot come before the
    // three delays between its four have passed. (How many reads it takes depends on how soon
    // this process reads: a busy machine lets pieces meet in one.)
    const SAnswer slow = Request(server.Port(), "/slow.bin");
    EXPECT_EQ(slow.sBody, "abcdefgh");
    EXPECT_EQ(slow.Header("Content-Length"), "8");
    ASSERT_GE(slow.aArrivals.size(), 2u);
    EXPECT_GE(slow.aArrivals.back(), 3 * 150);

    const std::vector<QM::Testing::SLoggedRequest> log = server.Requests();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0].sMethod, "GET");
    EXPECT_EQ(log[0].sTarget, "/download/frameworks/frameworks.xml?v=1");
    EXPECT_EQ(log[0].Header("user-agent"), "Install");
    EXPECT_EQ(log[0].Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(log[6].sTarget, "/cut.tar.gz");
}

TEST(FixtureHttpServer, ARouterOfTheTestIsAskedFirst)
{
    CFixtureHttpServer server(CFixtureHttpServer::ETransport::Plain, R"PY(
def route(handler, path):
    if path == '/echo':
        handler.send_body(201, handler.headers.get('X-Token', '').encode(), 'text/plain')
        return True
    return False
)PY");
    ASSERT_TRUE(server.IsUp());
    server.AddStatus("/echo", 500, "never");
    const SAnswer echo = Request(server.Port(), "/echo", {}, false, "X-Token: s3cr3t\r\n");
    EXPECT_EQ(echo.nStatus, 201);
    EXPECT_EQ(echo.sBody, "s3cr3t");
    EXPECT_EQ(Request(server.Port(), "/other").nStatus, 404);
}

TEST(FixtureHttpServer, OverTlsOnlyAClientThatTrustsTheTestAuthorityConnects)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS back end here";
    CFixtureHttpServer server(CFixtureHttpServer::ETransport::Tls);
    ASSERT_TRUE(server.IsUp());
    ASSERT_FALSE(server.CaFile().empty());
    EXPECT_EQ(server.Url("/"), L"https://127.0.0.1:" + std::to_wstring(server.Port()) + L"/");
    server.ServeFile("/a.txt", "over TLS");

    const SAnswer trusted = Request(server.Port(), "/a.txt", server.CaFile(), true);
    ASSERT_TRUE(trusted.bConnected) << trusted.sError;
    EXPECT_EQ(trusted.nStatus, 200);
    EXPECT_EQ(trusted.sBody, "over TLS");

    // Without the authority (and with the system's, which never signed it) the handshake fails.
    const SAnswer stranger = Request(server.Port(), "/a.txt", {}, true);
    EXPECT_FALSE(stranger.bConnected);
    EXPECT_FALSE(stranger.sError.empty());
    // The server goes on serving after a refused client.
    EXPECT_EQ(Request(server.Port(), "/a.txt", server.CaFile(), true).sBody, "over TLS");
    ASSERT_EQ(server.Requests().size(), 2u);
}

TEST(PhpSiteServer, ServesTheFixtureSiteAndLogsItsRequests)
{
    QM::Testing::CTempFolder site("qm_site");
    std::ofstream(site.Path() + "/index.php") << "<?php echo 'site of ', $_SERVER['REMOTE_ADDR'], ' ', $_GET['q'] ?? '';";
    QM::Testing::CPhpSiteServer server(site.Path());
    ASSERT_TRUE(server.IsUp());
    EXPECT_EQ(server.Url("/"), L"http://127.0.0.1:" + std::to_wstring(server.Port()) + L"/");
    const SAnswer page = Request(server.Port(), "/index.php?q=ok");
    EXPECT_EQ(page.nStatus, 200);
    EXPECT_EQ(page.sBody, "site of 127.0.0.1 ok");
    EXPECT_EQ(Request(server.Port(), "/missing.php").nStatus, 404);
    const std::string sLog = server.Log();
    EXPECT_NE(sLog.find("/index.php?q=ok"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("/missing.php"), std::string::npos) << sLog;
}

TEST(LoopbackGuard, AnOfflineRunFetchesFromThisMachineOnlyAndLooksNothingUp)
{
    // The build sets the switch for every test of the kit and of the plug-ins.
    ASSERT_TRUE(QM::PluginKit::IsOfflineRun());
    for (const wchar_t* pszUrl : {L"http://127.0.0.1:8080/x", L"https://localhost/", L"http://LocalHost:1/",
                                  L"http://[::1]:9/feed"})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(pszUrl)));
        EXPECT_NO_THROW(QM::PluginKit::CheckFetchHost(pszUrl));
    }
    struct SCase
    {
        const wchar_t* pszUrl;
        const wchar_t* pszNamed;
    };
    // Names that would resolve and names that cannot are refused alike and at once: nothing is
    // asked of a name server (which an offline machine has not got, and which would take its
    // time-out for the second).
    const SCase aRefused[] = {
        {L"https://example.org/", L"example.org"},
        {L"https://no-such-host.invalid/x", L"no-such-host.invalid"},
        {L"http://127.0.0.2/", L"127.0.0.2"},
        {L"http://localhost.example.org/", L"localhost.example.org"},
        {L"http://user@10.0.0.1/", L"10.0.0.1"},
        {L"not an address", L"not an address"},
    };
    for (const SCase& c : aRefused)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszUrl)));
        const auto tStart = std::chrono::steady_clock::now();
        try
        {
            QM::PluginKit::CheckFetchHost(c.pszUrl);
            ADD_FAILURE() << "not refused";
        }
        catch (const QM::PluginKit::CPluginException& e)
        {
            EXPECT_NE(e.GetMessage().find(c.pszNamed), std::wstring::npos) << testing::PrintToString(e.GetMessage());
        }
        EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(200));
    }
    // Outside an offline run the guard lets every host through.
    unsetenv("QM_TEST_OFFLINE");
    EXPECT_FALSE(QM::PluginKit::IsOfflineRun());
    EXPECT_NO_THROW(QM::PluginKit::CheckFetchHost(L"https://example.org/"));
    setenv("QM_TEST_OFFLINE", "1", 1);
}

} // namespace
