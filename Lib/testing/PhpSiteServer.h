#pragma once
// For tests of what runs in a site: php's own web server (php -S 127.0.0.1:PORT -t SITE) over
// a fixture site's folder, on a free port of this machine, with the server's log (one line per
// request) for the test to read. It stops with the object.

#include <memory>
#include <string>

class QProcess;

namespace QM::Testing
{

class CPhpSiteServer
{
public:
    // sSite: the folder the server serves (its document root).
    // sRouter: a router script php -S runs for every request (empty: none).
    explicit CPhpSiteServer(const std::string& sSite, const std::string& sRouter = {});
    ~CPhpSiteServer();
    CPhpSiteServer(const CPhpSiteServer&) = delete;
    CPhpSiteServer& operator=(const CPhpSiteServer&) = delete;

    bool IsUp() const { return m_nPort > 0; }
    int Port() const { return m_nPort; }
    // "http://127.0.0.1:PORT" followed by the path.
    std::wstring Url(const std::string& sPath) const;
    // What the server wrote so far: its start line and a line per request.
    std::string Log();

private:
    std::unique_ptr<QProcess> m_pServer;
    int m_nPort = 0;
    std::string m_sLog;
};

} // namespace QM::Testing
