// The HTTP client on Qt Network: the module libqmpl_http.so, which Win::HttpGet loads at the
// first request (see HttpModule.h).
#include "Win/Net/HttpModule.h"

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace Win
{

namespace
{

SHttpResult Get(const SHttpGet& request, const CStopFlag* pStop)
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
    QTimer stopPoll;
    QObject::connect(&stopPoll, &QTimer::timeout,
                     [&]
                     {
                         if (pStop && pStop->IsSet())
                             breakOff(EHttpError::Stopped);
                     });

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
    if (pStop)
        stopPoll.start(50);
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
        result.sError = eBrokenOff == EHttpError::Timeout    ? L"No whole answer in time from " + request.sUrl
                        : eBrokenOff == EHttpError::TooLarge ? L"The answer is too large: " + request.sUrl
                                                             : L"The request was stopped: " + request.sUrl;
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

} // namespace

} // namespace Win

extern "C" Win::SHttpResult QmplHttpGet(const Win::SHttpGet& request, const Win::CStopFlag* pStop)
{
    return Win::Get(request, pStop);
}
