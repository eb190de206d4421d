// A page previewed from its file loads a style sheet and a script over http from a loopback
// server of the test, as a desktop browser's file page does: the server sees both requests, the
// sheet applies to the page and the script runs.

#include "PagePeek/components/Ui/WebBrowserView.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <string>
#include <vector>

namespace
{

using namespace PagePeekTest;
using QM::PagePeek::CFrameStorage;

// Answers GET /cdn.css and GET /cdn.js on the loopback address, on the user-interface thread's
// loop, and logs the paths asked for.
class CFixtureServer
{
public:
    CFixtureServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Accept(); });
    }
    int Port() const { return m_server.serverPort(); }
    std::vector<std::string> m_aLog;

private:
    void Accept()
    {
        while (QTcpSocket* pSocket = m_server.nextPendingConnection())
            QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket] { Answer(pSocket); });
    }
    void Answer(QTcpSocket* pSocket)
    {
        QByteArray& request = m_pending[pSocket];
        request += pSocket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> aWords = request.left(request.indexOf("\r\n")).split(' ');
        const std::string sPath = aWords.size() > 1 ? aWords[1].toStdString() : std::string();
        m_pending.remove(pSocket);
        m_aLog.push_back(sPath);
        QByteArray body;
        QByteArray type = "text/plain";
        if (sPath == "/cdn.css")
        {
            body = "p#styled { color: rgb(1, 2, 3); }";
            type = "text/css";
        }
        else if (sPath == "/cdn.js")
        {
            body = "document.title = 'scripted';";
            type = "application/javascript";
        }
        pSocket->write("HTTP/1.1 " + QByteArray(body.isEmpty() ? "404 Not Found" : "200 OK") + "\r\nContent-Type: " + type +
                       "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        pSocket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

class PreviewRemoteHost : public CPreviewFixture
{
};

TEST_F(PreviewRemoteHost, AFilePageLoadsRemoteStyleSheetsAndScripts)
{
    CFixtureServer server;
    ASSERT_GT(server.Port(), 0);
    const std::string sRoot = "http://127.0.0.1:" + std::to_string(server.Port());
    CFrameStorage* pStorage = OpenPage(L"remote.html", "<html><head><link rel=\"stylesheet\" href=\"" + sRoot +
                                                           "/cdn.css\"><script src=\"" + sRoot +
                                                           "/cdn.js\"></script></head>"
                                                           "<body><p id=\"styled\">x</p></body></html>\n");
    ASSERT_NE(pStorage, nullptr);
    pStorage->SwitchToGroup(1);
    QM::PagePeek::CWebBrowserView* pBrowser = BrowserOf(pStorage);
    ASSERT_NE(pBrowser, nullptr);
    ASSERT_TRUE(pBrowser->HasEngine()) << Web::CWebView::GetEngineError();
    ASSERT_TRUE(WaitForPage(pBrowser, L"remote.html"));
    EXPECT_EQ(pBrowser->GetLocationUrl().rfind(L"file://", 0), 0u);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return server.m_aLog.size() >= 2; }));
    EXPECT_NE(std::find(server.m_aLog.begin(), server.m_aLog.end(), "/cdn.css"), server.m_aLog.end());
    EXPECT_NE(std::find(server.m_aLog.begin(), server.m_aLog.end(), "/cdn.js"), server.m_aLog.end());
    EXPECT_TRUE(DocTest::PumpUntil(
        [&] { return Agent(pBrowser, L"getComputedStyle(document.getElementById('styled')).color") == L"rgb(1, 2, 3)"; }))
        << Win::ToOsPath(Agent(pBrowser, L"getComputedStyle(document.getElementById('styled')).color"));
    EXPECT_EQ(Agent(pBrowser, L"document.title", false), L"scripted");
}

} // namespace
