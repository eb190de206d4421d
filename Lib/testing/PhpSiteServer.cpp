#include "Lib/testing/PhpSiteServer.h"

#include "Win/CodePage.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

namespace QM::Testing
{

CPhpSiteServer::CPhpSiteServer(const std::string& sSite, const std::string& sRouter)
{
    // php -S takes the port it is given: a free one, asked of the system and let go just before.
    // Another program may take it meanwhile, so a server that ends at once is tried again.
    for (int nTry = 0; nTry < 5 && m_nPort == 0; ++nTry)
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            continue;
        const int nPort = probe.serverPort();
        probe.close();
        auto pServer = std::make_unique<QProcess>();
        pServer->setProcessChannelMode(QProcess::MergedChannels);
        QStringList aArgs{QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(nPort), QStringLiteral("-t"),
                          QString::fromStdString(sSite)};
        if (!sRouter.empty())
            aArgs << QString::fromStdString(sRouter);
        pServer->start(QStringLiteral("php"), aArgs);
        if (!pServer->waitForStarted(10000))
            break;
        for (int i = 0; i < 100 && pServer->state() == QProcess::Running; ++i)
        {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(nPort));
            if (socket.waitForConnected(100))
            {
                m_nPort = nPort;
                break;
            }
            QThread::msleep(50);
        }
        if (m_nPort)
            m_pServer = std::move(pServer);
        else
        {
            pServer->kill();
            pServer->waitForFinished(5000);
        }
    }
    if (!m_nPort)
        ADD_FAILURE() << "php -S did not start for " << sSite;
}

CPhpSiteServer::~CPhpSiteServer()
{
    if (m_pServer)
    {
        m_pServer->kill();
        m_pServer->waitForFinished(5000);
    }
}

std::wstring CPhpSiteServer::Url(const std::string& sPath) const
{
    return L"http://127.0.0.1:" + std::to_wstring(m_nPort) + Win::FromUtf8(sPath);
}

std::string CPhpSiteServer::Log()
{
    if (m_pServer)
    {
        m_pServer->waitForReadyRead(200);
        m_sLog += m_pServer->readAll().toStdString();
    }
    return m_sLog;
}

} // namespace QM::Testing
