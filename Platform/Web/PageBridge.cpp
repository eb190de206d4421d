#include "Web/PageBridge.h"

#include "Web/WebView.h"
#include "Win/QtString.h"

#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>
#include <cstdio>

namespace Web
{

namespace
{

const SPageValue& NullValue()
{
    static const SPageValue s_null;
    return s_null;
}

SPageValue FromJson(const QJsonValue& value)
{
    SPageValue result;
    switch (value.type())
    {
    case QJsonValue::Bool:
        result.eType = SPageValue::EType::Bool;
        result.b = value.toBool();
        break;
    case QJsonValue::Double:
        result.eType = SPageValue::EType::Number;
        result.n = value.toDouble();
        break;
    case QJsonValue::String:
        result.eType = SPageValue::EType::String;
        result.s = Win::FromQString(value.toString());
        break;
    case QJsonValue::Array:
        result.eType = SPageValue::EType::Array;
        for (const QJsonValue& item : value.toArray())
            result.a.push_back(FromJson(item));
        break;
    case QJsonValue::Object:
    {
        result.eType = SPageValue::EType::Object;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            result.o.emplace(Win::FromQString(it.key()), FromJson(it.value()));
        break;
    }
    default:
        break;
    }
    return result;
}

// JSON text of a string. The script is handed to the engine as UTF-16: code points that are
// surrogates on their own (undecodable bytes of a file) and the two line separators, which end
// a line in older script parsers, are escaped.
void AppendJsonString(std::wstring& sOut, const std::wstring& s)
{
    sOut += L'"';
    for (const wchar_t c : s)
    {
        if (c == L'"' || c == L'\\')
        {
            sOut += L'\\';
            sOut += c;
        }
        else if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c == 0x2028 || c == 0x2029)
        {
            wchar_t szEscape[8];
            std::swprintf(szEscape, 8, L"\\u%04x", unsigned(c));
            sOut += szEscape;
        }
        else
            sOut += c;
    }
    sOut += L'"';
}

void AppendArg(std::wstring& sOut, const CPageBridge::Arg& arg)
{
    if (std::holds_alternative<std::nullptr_t>(arg))
        sOut += L"null";
    else if (const bool* pb = std::get_if<bool>(&arg))
        sOut += *pb ? L"true" : L"false";
    else if (const long long* pn = std::get_if<long long>(&arg))
        sOut += std::to_wstring(*pn);
    else if (const double* pd = std::get_if<double>(&arg))
        sOut += std::isfinite(*pd) ? Win::FromQString(QString::number(*pd, 'g', 17)) : std::wstring(L"null");
    else
        AppendJsonString(sOut, std::get<std::wstring>(arg));
}

} // namespace

std::wstring SPageValue::AsString() const
{
    switch (eType)
    {
    case EType::String:
        return s;
    case EType::Number:
        if (std::floor(n) == n && std::fabs(n) < 1e18)
            return std::to_wstring((long long)n);
        return Win::FromQString(QString::number(n, 'g', 17));
    case EType::Bool:
        return b ? L"true" : L"false";
    default:
        return {};
    }
}

long long SPageValue::AsInt() const
{
    if (eType == EType::Number)
        return (long long)n;
    if (eType == EType::Bool)
        return b ? 1 : 0;
    if (eType == EType::String)
        return Win::ToQString(s).toLongLong();
    return 0;
}

bool SPageValue::AsBool() const
{
    if (eType == EType::Bool)
        return b;
    if (eType == EType::Number)
        return n != 0;
    return eType == EType::String && !s.empty();
}

const SPageValue& SPageValue::operator[](const std::wstring& sKey) const
{
    const auto it = o.find(sKey);
    return it == o.end() ? NullValue() : it->second;
}

// One batch's answer, shared with the engine's callback: the callback may come after a time-out
// or after the bridge is gone.
struct CPageBridge::SAnswer
{
    QEventLoop* pLoop = nullptr;
    std::wstring sText;
    bool bDone = false;
};

CPageBridge::CPageBridge(CWebView& view)
    : m_view(view), m_pContext(std::make_unique<QObject>()), m_pFlushError(std::make_shared<std::wstring>())
{
}

CPageBridge::~CPageBridge() = default;

void CPageBridge::OnNewDocument()
{
    ++m_nGeneration;
    m_sBatch.clear();
    m_nQueued = 0;
    m_bBatchWrites = false;
}

void CPageBridge::Append(const std::wstring& sCommand, const std::vector<Arg>& args)
{
    if (m_nQueued)
        m_sBatch += L',';
    m_sBatch += L'[';
    AppendJsonString(m_sBatch, sCommand);
    for (const Arg& arg : args)
    {
        m_sBatch += L',';
        AppendArg(m_sBatch, arg);
    }
    m_sBatch += L']';
    ++m_nQueued;
}

void CPageBridge::Queue(const std::wstring& sCommand, std::vector<Arg> args)
{
    Append(sCommand, args);
}

CPageBridge::Handle CPageBridge::Create(const std::wstring& sTag)
{
    const Handle h = m_nNextHandle++;
    Append(L"create", {h, sTag});
    return h;
}

CPageBridge::Handle CPageBridge::CreateTextNode(const std::wstring& sText)
{
    const Handle h = m_nNextHandle++;
    Append(L"textNode", {h, sText});
    return h;
}

void CPageBridge::Write(const std::wstring& sHtml)
{
    Append(L"write", {sHtml});
    m_bBatchWrites = true;
    // Handles made before the write name the old document's objects.
    ++m_nGeneration;
}

std::wstring CPageBridge::TakeBatchScript()
{
    std::wstring sScript = L"window.__qmDom ? window.__qmDom.exec([" + m_sBatch +
                           L"]) : JSON.stringify({done: 0, value: null, error: 'no agent'})";
    m_nCommandsSent += m_nQueued;
    ++m_nRoundTrips;
    m_sBatch.clear();
    m_nQueued = 0;
    return sScript;
}

void CPageBridge::Send(const std::shared_ptr<SAnswer>& pAnswer)
{
    // Replacing the document may move the keyboard focus into the page; it goes back to where
    // it was when the answer comes.
    QPointer<QWidget> pFocus;
    const bool bWrites = m_bBatchWrites;
    if (bWrites)
        pFocus = QApplication::focusWidget();
    m_bBatchWrites = false;
    std::weak_ptr<std::wstring> pFlushError = m_pFlushError;
    m_view.RunAgentScript(TakeBatchScript(),
                          [pAnswer, pFlushError, pFocus, bWrites](const std::wstring& sText)
                          {
                              if (bWrites && pFocus && QApplication::focusWidget() != pFocus)
                                  pFocus->setFocus(Qt::OtherFocusReason);
                              if (pAnswer)
                              {
                                  pAnswer->sText = sText;
                                  pAnswer->bDone = true;
                                  if (pAnswer->pLoop)
                                      pAnswer->pLoop->quit();
                                  return;
                              }
                              // A flushed batch's error is told by the next read.
                              const QJsonObject answer = QJsonDocument::fromJson(Win::ToQString(sText).toUtf8()).object();
                              const QString sError = answer.value(QStringLiteral("error")).toString();
                              if (const auto p = pFlushError.lock(); p && !sError.isEmpty() && p->empty())
                                  *p = Win::FromQString(sError);
                          });
}

void CPageBridge::Flush()
{
    if (m_bWaiting)
    {
        m_bFlushAfterWait = true;
        return;
    }
    if (m_nQueued && m_view.HasEngine())
        Send(nullptr);
}

SPageValue CPageBridge::Read(const std::wstring& sCommand, std::vector<Arg> args)
{
    if (m_bWaiting)
        throw CPageBridgeError("the page bridge is already waiting for an answer");
    if (!m_view.HasEngine())
        throw CPageBridgeError("the web view has no engine");
    Append(sCommand, args);
    const auto pAnswer = std::make_shared<SAnswer>();
    Send(pAnswer);
    if (!pAnswer->bDone)
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(m_nTimeoutMs);
        pAnswer->pLoop = &loop;
        m_bWaiting = true;
        // Paint and timers go on; keys and clicks stay queued until the wait is over.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_bWaiting = false;
        pAnswer->pLoop = nullptr;
        AfterWait();
    }
    if (!pAnswer->bDone)
        throw CPageBridgeError("the page did not answer within " + std::to_string(m_nTimeoutMs) + " ms");
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(Win::ToQString(pAnswer->sText).toUtf8(), &parseError);
    if (!document.isObject())
        throw CPageBridgeError("the page's agent gave no answer it can read");
    const QJsonObject answer = document.object();
    std::wstring sError = Win::FromQString(answer.value(QStringLiteral("error")).toString());
    if (sError.empty() && !m_pFlushError->empty())
        sError = std::exchange(*m_pFlushError, std::wstring());
    if (!sError.empty())
        throw CPageBridgeError("the page's agent failed: " + Win::ToOsPath(sError));
    return FromJson(answer.value(QStringLiteral("value")));
}

void CPageBridge::AfterWait()
{
    if (!m_bFlushAfterWait && m_aEvents.empty())
        return;
    if (m_bDeliverPosted)
        return;
    m_bDeliverPosted = true;
    QTimer::singleShot(0, m_pContext.get(), [this] { Deliver(); });
}

void CPageBridge::Deliver()
{
    m_bDeliverPosted = false;
    if (m_bWaiting)
        return; // a later wait posts again when it ends
    if (std::exchange(m_bFlushAfterWait, false))
        Flush();
    auto aEvents = std::move(m_aEvents);
    m_aEvents.clear();
    for (const auto& [sType, h] : aEvents)
        if (m_fnEvent)
            m_fnEvent(sType, h);
}

void CPageBridge::Listen(const std::wstring& sType)
{
    Append(L"listen", {sType});
    Flush();
}

void CPageBridge::OnAgentEvent(const std::wstring& sData)
{
    const QJsonObject event = QJsonDocument::fromJson(Win::ToQString(sData).toUtf8()).object();
    m_aEvents.emplace_back(Win::FromQString(event.value(QStringLiteral("type")).toString()),
                           Handle(event.value(QStringLiteral("h")).toDouble()));
    // The report comes inside the engine's own message handling, where the engine answers no
    // further script: a handler that reads the page would wait in vain. It runs from the event
    // loop instead (and after a wait, when one runs).
    if (m_bDeliverPosted)
        return;
    m_bDeliverPosted = true;
    QTimer::singleShot(0, m_pContext.get(), [this] { Deliver(); });
}

} // namespace Web
