#pragma once
// For tests of what reaches web servers: python3's http.server on 127.0.0.1 and a free port,
// plain or over TLS, answering from routes the test sets and a router script of its own. For
// TLS it makes a throw-away certificate authority and a server certificate for 127.0.0.1 and
// localhost (openssl) in its folder, and names the authority's file for the client under test
// to trust. Every request is logged (method, target, headers) for the test to read. The server
// stops with the object.

#include "Lib/testing/TempFolder.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QProcess;

namespace QM::Testing
{

// One request as the server saw it.
struct SLoggedRequest
{
    std::string sMethod;
    // The request target as sent ("/a/b?x=1").
    std::string sTarget;
    std::vector<std::pair<std::string, std::string>> aHeaders;
    // The body of a request that sent one.
    std::string sBody;

    // The value of the first header of that name (compared without case); empty when none.
    std::string Header(std::string_view sName) const;
};

class CFixtureHttpServer
{
public:
    enum class ETransport
    {
        Plain,
        Tls
    };

    // sRouter: python source that defines route(handler, path), asked first for every request;
    // it answers through handler (a BaseHTTPRequestHandler with send_body(code, bytes,
    // content_type) besides its own calls) and returns True, or returns False to leave the
    // request to the routes below.
    explicit CFixtureHttpServer(ETransport eTransport = ETransport::Plain, const std::string& sRouter = {});
    ~CFixtureHttpServer();
    CFixtureHttpServer(const CFixtureHttpServer&) = delete;
    CFixtureHttpServer& operator=(const CFixtureHttpServer&) = delete;

    bool IsUp() const { return m_nPort > 0; }
    int Port() const { return m_nPort; }
    bool IsTls() const { return m_eTransport == ETransport::Tls; }
    // "127.0.0.1:PORT".
    std::wstring HostAndPort() const;
    // "http://127.0.0.1:PORT" or "https://..." followed by the path.
    std::wstring Url(std::string_view sPath) const;
    // The authority's certificate (PEM) that signed the server's: empty for a plain server.
    const std::string& CaFile() const { return m_sCaFile; }
    // The server's folder: files/ holds what it serves as static files.
    const std::string& Folder() const { return m_root.Path(); }

    // The bytes at /sPath, with a Content-Type by the name's extension.
    void ServeFile(const std::string& sPath, const std::string& bytes);
    // sPath answers nCode with an HTML body.
    void AddStatus(const std::string& sPath, int nCode, const std::string& sHtml);
    // sPath answers nCode (301, 302, 303, 307, 308) with a Location header.
    void AddRedirect(const std::string& sPath, int nCode, const std::string& sLocation);
    // sPath promises nDeclaredLength bytes, sends only bytes and closes the connection.
    void AddShortBody(const std::string& sPath, const std::string& bytes, std::size_t nDeclaredLength);
    // sPath sends bytes (with their full Content-Length) nChunk at a time, nDelayMs between.
    void AddTrickle(const std::string& sPath, const std::string& bytes, std::size_t nChunk, int nDelayMs);

    // The requests so far, in the order they came.
    std::vector<SLoggedRequest> Requests() const;

private:
    void AddRoute(const std::string& sPath, const std::string& sJsonObject);
    bool MakeCertificates();

    CTempFolder m_root{"qm_fixture_http"};
    ETransport m_eTransport;
    std::unique_ptr<QProcess> m_pServer;
    int m_nPort = 0;
    std::string m_sCaFile;
    std::vector<std::pair<std::string, std::string>> m_aRoutes;
};

} // namespace QM::Testing
