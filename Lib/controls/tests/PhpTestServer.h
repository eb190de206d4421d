#pragma once
// A loopback web server for the download tests: php's built-in server on 127.0.0.1 with a
// router script that logs every request ("<agent> <path>" per line) and answers the paths the
// tests ask for. It serves from a folder of its own and stops with the object.

#include "Lib/testing/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <string>

namespace ControlsTest
{

// The router of the download tests.
inline const char* const kDownloadRouter = R"PHP(<?php
$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
file_put_contents(__DIR__ . '/requests.log', ($_SERVER['HTTP_USER_AGENT'] ?? '-') . ' ' . $path . "\n", FILE_APPEND);
if ($path === '/slow.png') { sleep(3); }
if ($path === '/redirect.png') { header('Location: /site-a/logo.png', true, 302); exit; }
if ($path === '/huge.png') { header('Content-Length: 209715200'); echo str_repeat('x', 1000); exit; }
if ($path === '/cut.png') { header('Content-Length: 5000'); echo str_repeat('x', 100); exit; }
if ($path === '/close-ended.txt') { echo 'ends where the connection does'; exit; }
if ($path === '/trickle.png') {
    while (ob_get_level()) { ob_end_flush(); }
    echo str_repeat('x', 100);
    flush();
    sleep(3);
    echo 'x';
    exit;
}
$file = __DIR__ . '/files' . $path;
if (strpos($path, '..') === false && is_file($file)) {
    header('Content-Type: application/octet-stream');
    header('Content-Length: ' . filesize($file));
    readfile($file);
    exit;
}
// With its length: an answer that ends only where the connection closes can race the close
// in the client, which then asks a second time.
http_response_code(404);
header('Content-Length: 8');
echo 'not here';
)PHP";

class CPhpTestServer
{
public:
    // sRouter: the router script; it finds its folder as __DIR__ (requests.log, files/).
    explicit CPhpTestServer(const char* pszRouter = kDownloadRouter)
    {
        const QString sRoot = QString::fromStdString(m_root.Path());
        WriteFile("router.php", pszRouter);
        QDir(sRoot).mkpath(QStringLiteral("files"));
        // A free port: the system's choice, let go just before the server takes it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_nPort = probe.serverPort();
        probe.close();
        m_server.setWorkingDirectory(sRoot);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("php"),
                       {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(m_nPort), QStringLiteral("router.php")});
        EXPECT_TRUE(m_server.waitForStarted(5000));
        for (int i = 0; i < 100 && !m_bUp; ++i)
        {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_nPort);
            m_bUp = socket.waitForConnected(100);
            if (!m_bUp)
                QThread::msleep(50);
        }
        EXPECT_TRUE(m_bUp) << "php -S did not start";
    }
    ~CPhpTestServer()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    bool IsUp() const { return m_bUp; }
    std::wstring Url(const std::string& sPath) const
    {
        return L"http://127.0.0.1:" + std::to_wstring(m_nPort) + std::wstring(sPath.begin(), sPath.end());
    }
    // A file the server gives for /<sPath>; a router may read others of its folder.
    void Serve(const std::string& sPath, const std::string& bytes) { WriteFile("files/" + sPath, bytes); }
    // The logged requests, one "<agent> <path>" a line.
    std::string Log() const { return ReadFile("requests.log"); }
    // A file the router wrote in its folder; empty when there is none.
    std::string ReadFile(const std::string& sName) const
    {
        QFile file(QString::fromStdString(m_root.Path() + "/" + sName));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    int CountRequests(const std::string& sPath) const
    {
        const std::string log = Log();
        int n = 0;
        for (std::size_t i = log.find(" " + sPath + "\n"); i != std::string::npos; i = log.find(" " + sPath + "\n", i + 1))
            ++n;
        return n;
    }

    void WriteFile(const std::string& sName, const std::string& bytes)
    {
        const QString sPath = QString::fromStdString(m_root.Path() + "/" + sName);
        QDir().mkpath(QFileInfo(sPath).path());
        QFile file(sPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

private:
    QM::Testing::CTempFolder m_root{"qm_http"};
    QProcess m_server;
    quint16 m_nPort = 0;
    bool m_bUp = false;
};

} // namespace ControlsTest
