// The HTTP client on Qt Network: the program qmpl-http, which Win::HttpGet runs for each request
// (see HttpHelper.h for its arguments and its output).
#include "Win/Net/Http.h"
#include "Win/Net/HttpHelper.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>
#include <unistd.h>

namespace Win
{

namespace
{

SHttpResult Get(const SHttpGet& request)
{
    SHttpResult result;
    const QUrl url(QString::fromStdWString(request.sUrl), QUrl::TolerantMode);
    const QString sScheme = url.scheme().toLower();
    if (!url.isValid() || (sScheme != QLatin1String("http") && sScheme != QLatin1String("https")) ||
        url.host().isEmpty())
    {
        result.eError = EHttpError::Scheme;
        result.sError = L"Only http and https addresses are fetched: " + request.sUrl;
        return result;
    }

    QNetworkAccessManager manager;
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdWString(request.sAgent));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, request.bFollowRedirects
                                                                   ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                   : QNetworkRequest::ManualRedirectPolicy);
    req.setMaximumRedirectsAllowed(10);
    // Unless asked for the system's proxy, none: a test's loopback server must be reached
    // directly. Loopback addresses never go through a proxy.
    const QList<QNetworkProxy> aProxies =
        request.bSystemProxy ? QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url))
                             : QList<QNetworkProxy>();
    const bool bLoopback = url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
    manager.setProxy(aProxies.isEmpty() || bLoopback ? QNetworkProxy(QNetworkProxy::NoProxy) : aProxies.front());

    QEventLoop loop;
    std::unique_ptr<QNetworkReply> pReply(manager.get(req));
    EHttpError eBrokenOff = EHttpError::None;
    QByteArray body;
    auto breakOff = [&](EHttpError eWhy)
    {
        if (eBrokenOff != EHttpError::None)
            return;
        eBrokenOff = eWhy;
        pReply->abort();
    };

    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, [&] { breakOff(EHttpError::Timeout); });
    QTimer totalTimer;
    totalTimer.setSingleShot(true);
    QObject::connect(&totalTimer, &QTimer::timeout, [&] { breakOff(EHttpError::Timeout); });

    QObject::connect(pReply.get(), &QNetworkReply::metaDataChanged,
                     [&]
                     {
                         connectTimer.stop();
                         const QVariant length = pReply->header(QNetworkRequest::ContentLengthHeader);
                         if (length.isValid() && length.toULongLong() > request.nMaxBytes)
                             breakOff(EHttpError::TooLarge);
                     });
    QObject::connect(pReply.get(), &QNetworkReply::readyRead,
                     [&]
                     {
                         connectTimer.stop();
                         body += pReply->readAll();
                         if (std::uint64_t(body.size()) > request.nMaxBytes)
                             breakOff(EHttpError::TooLarge);
                     });
    QObject::connect(pReply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    connectTimer.start(int(request.nConnectTimeoutMs));
    totalTimer.start(int(request.nTotalTimeoutMs));
    if (!pReply->isFinished())
        loop.exec();

    if (eBrokenOff == EHttpError::None)
    {
        body += pReply->readAll();
        if (std::uint64_t(body.size()) > request.nMaxBytes)
            eBrokenOff = EHttpError::TooLarge;
    }
    result.nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (eBrokenOff != EHttpError::None)
    {
        result.eError = eBrokenOff;
        result.sError = eBrokenOff == EHttpError::Timeout ? L"No whole answer in time from " + request.sUrl
                                                          : L"The answer is too large: " + request.sUrl;
        return result;
    }
    // An answer with a status, 404 or 500 included, is an answer, whatever error Qt names for
    // its status. An error of the connection itself means no whole exchange, even after a
    // status came: a connection that closes before the body its headers announced leaves the
    // body cut short, and a broken chunk leaves it damaged.
    const QNetworkReply::NetworkError eReplyError = pReply->error();
    const bool bConnectionError =
        (eReplyError > QNetworkReply::NoError && eReplyError <= QNetworkReply::UnknownNetworkError) ||
        eReplyError == QNetworkReply::ProtocolFailure;
    if (eReplyError != QNetworkReply::NoError && (result.nStatus == 0 || bConnectionError))
    {
        result.eError = EHttpError::Network;
        result.sError = pReply->errorString().toStdWString();
        return result;
    }
    // Qt ends a reply without an error when the connection's close is seen only after the last
    // bytes were read, whatever length the headers announced: a body short of its length is
    // counted here. A coded body (gzip) is longer once Qt has decoded it, so only a plain one.
    const QVariant length = pReply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray coding = pReply->rawHeader("Content-Encoding").trimmed().toLower();
    if (length.isValid() && (coding.isEmpty() || coding == "identity") &&
        std::uint64_t(body.size()) < length.toULongLong())
    {
        result.eError = EHttpError::Network;
        result.sError = L"The connection closed before the whole answer came from " + request.sUrl;
        return result;
    }
    result.body.assign(body.constData(), std::size_t(body.size()));
    return result;
}

template <class T>
bool NumberOf(std::string_view text, T& value)
{
    auto [pEnd, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && pEnd == text.data() + text.size();
}

bool WriteAll(std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

} // namespace

} // namespace Win

int main(int argc, char** argv)
{
    using namespace Win;
    if (argc != 1)
    {
        std::fprintf(stderr, "qmpl-http: Win::HttpGet runs this program for each request\n");
        return 2;
    }
    std::string sInput;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        sInput.append(buffer, n);
    std::vector<std::string_view> aLines;
    for (std::size_t nAt = 0, nEnd; (nEnd = sInput.find('\n', nAt)) != std::string::npos; nAt = nEnd + 1)
        aLines.push_back(std::string_view(sInput).substr(nAt, nEnd - nAt));
    SHttpGet request;
    if (aLines.size() != std::size_t(Http::kRequestLines) || !NumberOf(aLines[4], request.nConnectTimeoutMs) ||
        !NumberOf(aLines[5], request.nTotalTimeoutMs) || !NumberOf(aLines[6], request.nMaxBytes))
    {
        std::fprintf(stderr, "qmpl-http: the request comes on the standard input, as HttpHelper.h says\n");
        return 2;
    }
    auto Text = [](std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdWString(); };
    request.sUrl = Text(aLines[0]);
    request.sAgent = Text(aLines[1]);
    request.bSystemProxy = aLines[2] == "1";
    request.bFollowRedirects = aLines[3] == "1";
    // The network classes need the application object of their thread's event loop.
    int nArgs = 1;
    QCoreApplication app(nArgs, argv);
    const SHttpResult result = Get(request);
    const std::string sHead = std::to_string(int(result.eError)) + " " + std::to_string(result.nStatus) + "\n";
    const std::string sError = QString::fromStdWString(result.sError).toUtf8().toStdString();
    return WriteAll(sHead) && WriteAll(result.Answered() ? result.body : sError) ? 0 : 1;
}
