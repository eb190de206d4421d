#include "Lib/testing/FixtureHttpServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace QM::Testing
{

namespace
{

// The server. Routes are read again for every request, so that a test may add them while it
// runs; the test's router is asked before them.
const char kServer[] = R"PY(import http.server, json, mimetypes, os, ssl, sys, threading, time, urllib.parse

ROOT = sys.argv[1]
CERT = sys.argv[2] if len(sys.argv) > 2 else ''
KEY = sys.argv[3] if len(sys.argv) > 3 else ''
LOG_LOCK = threading.Lock()
route = None
ROUTER = os.path.join(ROOT, 'router.py')
if os.path.exists(ROUTER):
    scope = {}
    with open(ROUTER, encoding='utf-8') as source:
        exec(compile(source.read(), ROUTER, 'exec'), scope)
    route = scope.get('route')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    server_version = 'QmFixture/1'

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.answer()

    do_HEAD = do_POST = do_PUT = do_DELETE = do_GET

    def send_body(self, code, body, content_type='text/html; charset=utf-8', extra=()):
        self.send_response(code)
        self.send_header('Content-Type', content_type)
        self.send_header('Content-Length', str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != 'HEAD':
            self.wfile.write(body)

    def answer(self):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length > 0 else b''
        entry = {'method': self.command, 'target': self.path,
                 'headers': [[name, value] for name, value in self.headers.items()],
                 'body': body.decode('latin-1')}
        with LOG_LOCK:
            with open(os.path.join(ROOT, 'requests.log'), 'a', encoding='utf-8') as log:
                log.write(json.dumps(entry) + '\n')
        path = urllib.parse.urlsplit(self.path).path
        if route and route(self, path):
            return
        try:
            with open(os.path.join(ROOT, 'routes.json'), encoding='utf-8') as source:
                routes = json.load(source)
        except OSError:
            routes = {}
        r = routes.get(path)
        if r and r['kind'] == 'status':
            return self.send_body(r['code'], r['body'].encode('utf-8'))
        if r and r['kind'] == 'redirect':
            return self.send_body(r['code'], b'', extra=[('Location', r['location'])])
        if r and r['kind'] == 'short':
            self.send_response(200)
            self.send_header('Content-Type', 'application/octet-stream')
            self.send_header('Content-Length', str(r['length']))
            self.end_headers()
            self.wfile.write(r['body'].encode('latin-1'))
            self.wfile.flush()
            self.close_connection = True
            return
        if r and r['kind'] == 'trickle':
            data = r['body'].encode('latin-1')
            self.send_response(200)
            self.send_header('Content-Type', 'application/octet-stream')
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            step = max(1, r['chunk'])
            for i in range(0, len(data), step):
                self.wfile.write(data[i:i + step])
                self.wfile.flush()
                if i + step < len(data):
                    time.sleep(r['delay_ms'] / 1000.0)
            return
        base = os.path.realpath(os.path.join(ROOT, 'files'))
        file = os.path.realpath(os.path.join(base, urllib.parse.unquote(path).lstrip('/')))
        if file.startswith(base + os.sep) and os.path.isfile(file):
            with open(file, 'rb') as source:
                data = source.read()
            return self.send_body(200, data, mimetypes.guess_type(file)[0] or 'application/octet-stream')
        self.send_body(404, b'<html><body><h1>Not Found</h1></body></html>')


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gives up (or refuses the certificate) is no fault of the server.
        pass


# A test program that dies (a crash, a kill) leaves no server behind: it ends with its parent.
PARENT = os.getppid()


def watch_parent():
    while os.getppid() == PARENT:
        time.sleep(0.5)
    os._exit(0)


threading.Thread(target=watch_parent, daemon=True).start()
server = Server(('127.0.0.1', 0), Handler)
if CERT:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print('PORT %d' % server.server_address[1], flush=True)
server.serve_forever()
)PY";

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

bool WriteBytes(const std::string& sPath, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(Q(sPath)).path());
    QFile file(Q(sPath + ".new"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        return false;
    file.close();
    // Renamed into place: the server never reads half a file.
    QFile::remove(Q(sPath));
    return QFile::rename(Q(sPath + ".new"), Q(sPath));
}

// Runs a program to its end; false (and a failure naming it) when it fails.
bool Run(const QString& sProgram, const QStringList& aArgs, const QString& sFolder)
{
    QProcess process;
    process.setWorkingDirectory(sFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(sProgram, aArgs);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    {
        ADD_FAILURE() << sProgram.toStdString() << " " << aArgs.join(QLatin1Char(' ')).toStdString() << ": "
                      << process.readAll().toStdString();
        return false;
    }
    return true;
}

std::string Latin1(const QJsonValue& value)
{
    return value.toString().toLatin1().toStdString();
}

} // namespace

std::string SLoggedRequest::Header(std::string_view sName) const
{
    auto lower = [](std::string_view s)
    {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return out;
    };
    for (const auto& [sKey, sValue] : aHeaders)
        if (lower(sKey) == lower(sName))
            return sValue;
    return {};
}

CFixtureHttpServer::CFixtureHttpServer(ETransport eTransport, const std::string& sRouter) : m_eTransport(eTransport)
{
    const std::string& sRoot = m_root.Path();
    if (sRoot.empty())
        return;
    QDir(Q(sRoot)).mkpath(QStringLiteral("files"));
    if (!WriteBytes(sRoot + "/server.py", kServer) || (!sRouter.empty() && !WriteBytes(sRoot + "/router.py", sRouter)))
    {
        ADD_FAILURE() << "cannot write the fixture server into " << sRoot;
        return;
    }
    QStringList aArgs{Q(sRoot + "/server.py"), Q(sRoot)};
    if (eTransport == ETransport::Tls)
    {
        if (!MakeCertificates())
            return;
        aArgs << Q(sRoot + "/server.pem") << Q(sRoot + "/server.key");
    }
    m_pServer = std::make_unique<QProcess>();
    m_pServer->setProcessChannelMode(QProcess::SeparateChannels);
    m_pServer->start(QStringLiteral("python3"), aArgs);
    if (!m_pServer->waitForStarted(10000))
    {
        ADD_FAILURE() << "python3 did not start";
        return;
    }
    // The server names the port it was given once it listens.
    QByteArray line;
    while (!line.contains('\n') && m_pServer->state() == QProcess::Running)
        if (m_pServer->waitForReadyRead(10000))
            line += m_pServer->readAllStandardOutput();
        else
            break;
    if (line.startsWith("PORT "))
        m_nPort = line.mid(5).trimmed().toInt();
    if (m_nPort <= 0)
        ADD_FAILURE() << "the fixture server did not start: " << m_pServer->readAllStandardError().toStdString();
}

CFixtureHttpServer::~CFixtureHttpServer()
{
    if (m_pServer)
    {
        m_pServer->kill();
        m_pServer->waitForFinished(5000);
    }
}

bool CFixtureHttpServer::MakeCertificates()
{
    const QString sRoot = Q(m_root.Path());
    const QString sCurve = QStringLiteral("ec_paramgen_curve:prime256v1");
    if (!WriteBytes(m_root.Path() + "/server.ext",
                    "basicConstraints=CA:FALSE\n"
                    "keyUsage=digitalSignature,keyEncipherment\n"
                    "extendedKeyUsage=serverAuth\n"
                    "subjectAltName=IP:127.0.0.1,DNS:localhost\n"))
        return false;
    if (!Run(QStringLiteral("openssl"),
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
              QStringLiteral("-pkeyopt"), sCurve, QStringLiteral("-nodes"), QStringLiteral("-keyout"),
              QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"), QStringLiteral("-days"),
              QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Quillmere test authority"),
              QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
              QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
             sRoot))
        return false;
    if (!Run(QStringLiteral("openssl"),
             {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"), sCurve,
              QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
              QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
             sRoot))
        return false;
    if (!Run(QStringLiteral("openssl"),
             {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
              QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
              QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
             sRoot))
        return false;
    m_sCaFile = m_root.Path() + "/ca.pem";
    return true;
}

std::wstring CFixtureHttpServer::HostAndPort() const
{
    return L"127.0.0.1:" + std::to_wstring(m_nPort);
}

std::wstring CFixtureHttpServer::Url(std::string_view sPath) const
{
    return (IsTls() ? L"https://" : L"http://") + HostAndPort() + Win::FromUtf8(sPath);
}

void CFixtureHttpServer::ServeFile(const std::string& sPath, const std::string& bytes)
{
    std::string sName = sPath;
    while (!sName.empty() && sName.front() == '/')
        sName.erase(0, 1);
    EXPECT_TRUE(WriteBytes(m_root.Path() + "/files/" + sName, bytes)) << sPath;
}

void CFixtureHttpServer::AddRoute(const std::string& sPath, const std::string& sJsonObject)
{
    auto it = std::find_if(m_aRoutes.begin(), m_aRoutes.end(), [&](const auto& route) { return route.first == sPath; });
    if (it != m_aRoutes.end())
        it->second = sJsonObject;
    else
        m_aRoutes.emplace_back(sPath, sJsonObject);
    QJsonObject routes;
    for (const auto& [sKey, sObject] : m_aRoutes)
        routes.insert(Q(sKey), QJsonDocument::fromJson(QByteArray::fromStdString(sObject)).object());
    EXPECT_TRUE(WriteBytes(m_root.Path() + "/routes.json", QJsonDocument(routes).toJson().toStdString()));
}

void CFixtureHttpServer::AddStatus(const std::string& sPath, int nCode, const std::string& sHtml)
{
    QJsonObject route{{QStringLiteral("kind"), QStringLiteral("status")},
                      {QStringLiteral("code"), nCode},
                      {QStringLiteral("body"), QString::fromUtf8(sHtml.data(), qsizetype(sHtml.size()))}};
    AddRoute(sPath, QJsonDocument(route).toJson().toStdString());
}

void CFixtureHttpServer::AddRedirect(const std::string& sPath, int nCode, const std::string& sLocation)
{
    QJsonObject route{{QStringLiteral("kind"), QStringLiteral("redirect")},
                      {QStringLiteral("code"), nCode},
                      {QStringLiteral("location"), Q(sLocation)}};
    AddRoute(sPath, QJsonDocument(route).toJson().toStdString());
}

void CFixtureHttpServer::AddShortBody(const std::string& sPath, const std::string& bytes, std::size_t nDeclaredLength)
{
    QJsonObject route{{QStringLiteral("kind"), QStringLiteral("short")},
                      {QStringLiteral("length"), qint64(nDeclaredLength)},
                      {QStringLiteral("body"), QString::fromLatin1(bytes.data(), qsizetype(bytes.size()))}};
    AddRoute(sPath, QJsonDocument(route).toJson().toStdString());
}

void CFixtureHttpServer::AddTrickle(const std::string& sPath, const std::string& bytes, std::size_t nChunk,
                                    int nDelayMs)
{
    QJsonObject route{{QStringLiteral("kind"), QStringLiteral("trickle")},
                      {QStringLiteral("chunk"), qint64(nChunk)},
                      {QStringLiteral("delay_ms"), nDelayMs},
                      {QStringLiteral("body"), QString::fromLatin1(bytes.data(), qsizetype(bytes.size()))}};
    AddRoute(sPath, QJsonDocument(route).toJson().toStdString());
}

std::vector<SLoggedRequest> CFixtureHttpServer::Requests() const
{
    std::vector<SLoggedRequest> aRequests;
    QFile log(Q(m_root.Path() + "/requests.log"));
    if (!log.open(QIODevice::ReadOnly))
        return aRequests;
    while (!log.atEnd())
    {
        const QJsonObject entry = QJsonDocument::fromJson(log.readLine()).object();
        if (entry.isEmpty())
            continue;
        SLoggedRequest request;
        request.sMethod = Latin1(entry.value(QStringLiteral("method")));
        request.sTarget = entry.value(QStringLiteral("target")).toString().toStdString();
        request.sBody = Latin1(entry.value(QStringLiteral("body")));
        for (const QJsonValue& header : entry.value(QStringLiteral("headers")).toArray())
            request.aHeaders.emplace_back(header.toArray().at(0).toString().toStdString(),
                                          header.toArray().at(1).toString().toStdString());
        aRequests.push_back(std::move(request));
    }
    return aRequests;
}

} // namespace QM::Testing
