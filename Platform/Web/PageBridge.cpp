#include "Web/PageBridge.h"

#include "Web/WebView.h"
#include "Win/File.h"
#include "Win/Gui/BoundedWait.h"
#include "Win/QtString.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Web
{

namespace
{

// The next document generation of any bridge. User-interface thread only, as the bridges are.
unsigned NextGeneration()
{
    static unsigned s_nLast = 0;
    return ++s_nLast;
}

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

CPageBridge::Handle HandleArg(const std::vector<CPageBridge::Arg>& args, std::size_t i)
{
    const long long* p = i < args.size() ? std::get_if<long long>(&args[i]) : nullptr;
    return p ? *p : 0;
}

const std::wstring* TextArg(const std::vector<CPageBridge::Arg>& args, std::size_t i)
{
    return i < args.size() ? std::get_if<std::wstring>(&args[i]) : nullptr;
}

// Attribute names of an HTML document are matched without regard to ASCII case, and tag names
// are reported in ASCII upper case.
std::wstring AsciiCase(std::wstring s, bool bUpper)
{
    for (wchar_t& c : s)
        if (bUpper && c >= L'a' && c <= L'z')
            c = wchar_t(c - L'a' + L'A');
        else if (!bUpper && c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return s;
}

// A name the page takes as an attribute name as it is; for another the agent's command fails
// or the page may keep it otherwise, so nothing is learnt from it.
bool IsPlainName(const std::wstring& s)
{
    auto letter = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':'; };
    if (s.empty() || !letter(s[0]))
        return false;
    for (const wchar_t c : s)
        if (!letter(c) && !(c >= L'0' && c <= L'9') && c != L'-' && c != L'.')
            return false;
    return true;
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
    std::wstring sText;
    bool bDone = false;
    // The layer's one wait: a page's wait and a server's never nest.
    Win::CBoundedWait wait;

    void Done()
    {
        bDone = true;
        wait.Finish();
    }
};

CPageBridge::CPageBridge(CWebView& view)
    : m_view(view), m_pContext(std::make_unique<QObject>()), m_pFlushError(std::make_shared<std::wstring>()),
      m_nGeneration(NextGeneration())
{
}

CPageBridge::~CPageBridge() = default;

void CPageBridge::OnNewDocument()
{
    // The page asked about is gone: what waited for its showing waits no longer.
    OnShown();
    m_nGeneration = NextGeneration();
    m_sBatch.clear();
    m_nQueued = 0;
    m_bBatchWrites = false;
    m_facts.clear();
    if (!m_bLoadingBase)
        m_sBaseUrl.clear();
}

void CPageBridge::SetSourceUrl(const std::wstring& sUrl)
{
    m_sSourceUrl = sUrl.empty() ? sUrl : NormalizeUrl(sUrl);
}

void CPageBridge::Learn(const std::wstring& sCommand, const std::vector<Arg>& args)
{
    const Handle h = HandleArg(args, 0);
    // A handle of 0 names nothing, except the document as a parent.
    const bool bPuts = sCommand == L"append" || sCommand == L"insert" || sCommand == L"adopt" || sCommand == L"place";
    if (!h && !bPuts)
        return;
    if (sCommand == L"create" || sCommand == L"textNode")
    {
        SFacts& facts = m_facts[h] = SFacts();
        if (const std::wstring* pTag = TextArg(args, 1); pTag && sCommand == L"create")
            facts.sTag = AsciiCase(*pTag, true);
        facts.bAllAttributes = true;
        facts.bParentKnown = true;
    }
    else if (sCommand == L"attr" || sCommand == L"unattr")
    {
        const std::wstring* pName = TextArg(args, 1);
        const std::wstring* pValue = TextArg(args, 2);
        SFacts& facts = m_facts[h];
        if (!pName || !IsPlainName(*pName) || (sCommand == L"attr" && !pValue))
        {
            facts.attributes.clear();
            facts.bAllAttributes = false;
        }
        else if (sCommand == L"attr")
            facts.attributes[AsciiCase(*pName, false)] = *pValue;
        else
            facts.attributes[AsciiCase(*pName, false)] = std::nullopt;
    }
    else if (sCommand == L"setprop")
    {
        const std::wstring* pProperty = TextArg(args, 1);
        const std::wstring* pValue = TextArg(args, 2);
        if (pProperty && pValue && (*pProperty == L"className" || *pProperty == L"id"))
            m_facts[h].attributes[*pProperty == L"id" ? L"id" : L"class"] = *pValue;
        else
        {
            // Any other property may stand for attributes, the children or the node itself.
            m_facts.erase(h);
            for (auto& [hNode, facts] : m_facts)
                if (facts.bParentKnown && facts.hParent == h)
                    facts.bParentKnown = false;
        }
    }
    else if (sCommand == L"style" || sCommand == L"setstyle")
    {
        // The engine writes the style attribute in its own form.
        if (const auto it = m_facts.find(h); it != m_facts.end())
        {
            it->second.attributes.erase(L"style");
            it->second.bAllAttributes = false;
        }
    }
    else if (bPuts)
    {
        if (const Handle hChild = HandleArg(args, 1))
        {
            SFacts& facts = m_facts[hChild];
            facts.bParentKnown = true;
            facts.hParent = h;
        }
    }
    else if (sCommand == L"remove")
    {
        SFacts& facts = m_facts[h];
        facts.bParentKnown = true;
        facts.hParent = 0;
    }
    else if (sCommand == L"html" || sCommand == L"text")
    {
        // The element's children are replaced: those the bridge put there are out of the page.
        for (auto& [hNode, facts] : m_facts)
            if (facts.bParentKnown && facts.hParent == h)
                facts.hParent = 0;
    }
    else if (sCommand == L"sheet")
    {
        // The sheet's owner gets new children; which element that is the bridge does not know.
        for (auto& [hNode, facts] : m_facts)
            facts.bParentKnown = false;
    }
    else if (sCommand == L"placeSheet")
    {
        if (const auto it = m_facts.find(h); it != m_facts.end())
            it->second.bParentKnown = false;
    }
}

void CPageBridge::LearnAnswer(const SRead& read, const SPageValue& value)
{
    const Handle h = HandleArg(read.args, 0);
    const std::wstring* pProperty = TextArg(read.args, 1);
    if (!h || !pProperty)
        return;
    if (read.sCommand == L"get" && value.eType == SPageValue::EType::String)
    {
        // A null answer is an object the page no longer has under that handle.
        if (*pProperty == L"tagName")
        {
            if (!value.s.empty())
                m_facts[h].sTag = AsciiCase(value.s, true);
        }
        else if (*pProperty == L"className" || *pProperty == L"id")
            // The properties reflect the attributes; an absent one reads as an empty text, as
            // KnowsAttribute answers it.
            m_facts[h].attributes[*pProperty == L"id" ? L"id" : L"class"] = value.s;
    }
    else if (read.sCommand == L"rel" && *pProperty == L"parentElement" && value.eType == SPageValue::EType::Number)
    {
        SFacts& facts = m_facts[h];
        facts.bParentKnown = true;
        facts.hParent = value.AsInt();
    }
}

bool CPageBridge::KnowsTag(Handle h, std::wstring& sTag) const
{
    const auto it = m_facts.find(h);
    if (it == m_facts.end() || it->second.sTag.empty())
        return false;
    sTag = it->second.sTag;
    return true;
}

bool CPageBridge::KnowsAttribute(Handle h, const std::wstring& sName, std::wstring& sValue) const
{
    const auto it = m_facts.find(h);
    if (it == m_facts.end())
        return false;
    if (const auto itValue = it->second.attributes.find(AsciiCase(sName, false)); itValue != it->second.attributes.end())
    {
        sValue = itValue->second.value_or(std::wstring());
        return true;
    }
    if (!it->second.bAllAttributes)
        return false;
    sValue.clear();
    return true;
}

bool CPageBridge::KnowsParent(Handle h, Handle& hParent) const
{
    const auto it = m_facts.find(h);
    if (it == m_facts.end() || !it->second.bParentKnown)
        return false;
    hParent = it->second.hParent;
    return true;
}

void CPageBridge::Append(const std::wstring& sCommand, const std::vector<Arg>& args)
{
    Learn(sCommand, args);
    AppendUnlearned(sCommand, args);
}

void CPageBridge::AppendUnlearned(const std::wstring& sCommand, const std::vector<Arg>& args)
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

CPageBridge::Handle CPageBridge::CreateIn(Handle hParent, const std::wstring& sTag, const Attributes& attributes,
                                          const std::wstring* pStyle)
{
    const Handle h = m_nNextHandle++;
    std::vector<Arg> args{h, sTag, hParent, pStyle ? Arg(*pStyle) : Arg(nullptr)};
    args.reserve(4 + 2 * attributes.size());
    // What the bridge knows of it is what the separate commands would have taught.
    Learn(L"create", {h, sTag});
    for (const auto& [sName, sValue] : attributes)
    {
        args.emplace_back(sName);
        args.emplace_back(sValue);
        Learn(L"attr", {h, sName, sValue});
    }
    if (pStyle)
        Learn(L"style", {h});
    Learn(L"adopt", {hParent, h});
    AppendUnlearned(L"make", args);
    return h;
}

CPageBridge::Handle CPageBridge::CreateTextIn(Handle hParent, const std::wstring& sText)
{
    const Handle h = m_nNextHandle++;
    Learn(L"textNode", {h, sText});
    Learn(L"adopt", {hParent, h});
    AppendUnlearned(L"textIn", {h, hParent, sText});
    return h;
}

std::array<CPageBridge::Handle, 3> CPageBridge::BindRoots()
{
    const std::array<Handle, 3> aRoots{m_nNextHandle, m_nNextHandle + 1, m_nNextHandle + 2};
    m_nNextHandle += 3;
    Append(L"roots", {aRoots[0], aRoots[1], aRoots[2]});
    return aRoots;
}

void CPageBridge::Write(const std::wstring& sHtml)
{
    if (!m_sSourceUrl.empty() && m_sBaseUrl != m_sSourceUrl)
        LoadBase();
    OnShown();
    Append(L"write", {sHtml});
    m_bBatchWrites = true;
    m_facts.clear();
    // Handles made before the write name the old document's objects.
    m_nGeneration = NextGeneration();
}

void CPageBridge::PrepareBase()
{
    if (m_sSourceUrl.empty() || m_sBaseUrl == m_sSourceUrl || !m_view.HasEngine() ||
        (m_pBaseAnswer && !m_bBaseCut && m_sLoadingBaseUrl == m_sSourceUrl))
        return;
    StartBase();
}

void CPageBridge::StartBase()
{
    m_pBaseAnswer = std::make_shared<SAnswer>();
    m_sLoadingBaseUrl = m_sSourceUrl;
    m_bBaseCut = false;
    m_bLoadingBase = true;
    // The page stops being any earlier document's as the load begins.
    m_sBaseUrl.clear();
    // The load starts a new document: what was queued for the old one goes with it.
    m_view.LoadHtml(L"<!DOCTYPE html><html><head></head><body></body></html>", m_sSourceUrl);
}

void CPageBridge::LoadBase()
{
    RefuseNestedWait();
    if (!m_view.HasEngine())
        throw CPageBridgeError("the web view has no engine");
    // A load begun ahead goes on, unless it was for another document or another page came since.
    if (!m_pBaseAnswer || m_bBaseCut || m_sLoadingBaseUrl != m_sSourceUrl)
        StartBase();
    const std::shared_ptr<SAnswer> pAnswer = m_pBaseAnswer;
    const int nTimeoutMs = std::max(m_nTimeoutMs, kBaseLoadTimeoutMs);
    Wait(*pAnswer, nTimeoutMs);
    if (!pAnswer->bDone)
    {
        if (m_pBaseAnswer == pAnswer)
        {
            m_pBaseAnswer.reset();
            m_bLoadingBase = false;
        }
        throw CPageBridgeError("the empty page of " + Win::ToOsPath(m_sSourceUrl) + " did not load within " +
                               std::to_string(nTimeoutMs) + " ms");
    }
}

void CPageBridge::OnLoadFinished(bool bOk)
{
    if (!m_pBaseAnswer)
        return;
    // A load the empty page cut short may finish first: only the empty page itself counts. A
    // page that loaded after the empty page's load began took its place.
    if (m_view.GetLocationUrl() != Win::FromQString(QUrl(Win::ToQString(m_sLoadingBaseUrl)).toString()))
    {
        if (bOk)
        {
            m_bBaseCut = true;
            m_bLoadingBase = false;
        }
        return;
    }
    if (!bOk)
        return;
    m_bLoadingBase = false;
    m_sBaseUrl = m_sLoadingBaseUrl;
    const std::shared_ptr<SAnswer> pAnswer = std::move(m_pBaseAnswer);
    pAnswer->Done();
}

std::wstring CPageBridge::TakeBatchScript(std::size_t nFirstRead)
{
    std::wstring sScript = L"window.__qmDom ? window.__qmDom.exec([" + m_sBatch + L"]" +
                           (nFirstRead == std::wstring::npos ? std::wstring() : L"," + std::to_wstring(nFirstRead)) +
                           L") : JSON.stringify({done: 0, value: null, error: 'no agent'})";
    m_nCommandsSent += m_nQueued;
    ++m_nRoundTrips;
    m_sBatch.clear();
    m_nQueued = 0;
    return sScript;
}

void CPageBridge::Send(const std::shared_ptr<SAnswer>& pAnswer, std::size_t nFirstRead)
{
    // Replacing the document may move the keyboard focus into the page; it goes back to where
    // it was when the answer comes.
    QPointer<QWidget> pFocus;
    const bool bWrites = m_bBatchWrites;
    if (bWrites)
        pFocus = QApplication::focusWidget();
    m_bBatchWrites = false;
    std::weak_ptr<std::wstring> pFlushError = m_pFlushError;
    m_view.RunAgentScript(TakeBatchScript(nFirstRead),
                          [pAnswer, pFlushError, pFocus, bWrites](const std::wstring& sText)
                          {
                              if (bWrites && pFocus && QApplication::focusWidget() != pFocus)
                                  pFocus->setFocus(Qt::OtherFocusReason);
                              if (pAnswer)
                              {
                                  pAnswer->sText = sText;
                                  pAnswer->Done();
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
    return ReadEach({SRead{sCommand, std::move(args)}}).front();
}

std::vector<SPageValue> CPageBridge::ReadEach(const std::vector<SRead>& reads)
{
    if (reads.empty())
        return {};
    RefuseNestedWait();
    if (!m_view.HasEngine())
        throw CPageBridgeError("the web view has no engine");
    const std::size_t nFirstRead = m_nQueued;
    for (const SRead& read : reads)
        Append(read.sCommand, read.args);
    const auto pAnswer = std::make_shared<SAnswer>();
    Send(pAnswer, nFirstRead);
    Wait(*pAnswer);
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
    {
        // A command that failed made less of the page than the bridge learnt from it.
        m_facts.clear();
        throw CPageBridgeError("the page's agent failed: " + Win::ToOsPath(sError));
    }
    const QJsonArray values = answer.value(QStringLiteral("values")).toArray();
    if (std::size_t(values.size()) != reads.size())
        throw CPageBridgeError("the page's agent gave no answer it can read");
    std::vector<SPageValue> aValues;
    aValues.reserve(reads.size());
    for (std::size_t i = 0; i < reads.size(); ++i)
    {
        aValues.push_back(FromJson(values[qsizetype(i)]));
        LearnAnswer(reads[i], aValues.back());
    }
    return aValues;
}

bool CPageBridge::SettleSheets()
{
    // Refused before a serial is taken: the wait that runs is not the one refused.
    RefuseNestedWait();
    const long long nSerial = NextSettleSerial();
    if (Read(L"settle", {nSerial}).AsInt() == 0 || m_nSettledSerial == nSerial)
        return true;
    WaitForSettled(nSerial);
    return m_nSettledSerial == nSerial;
}

SPageValue CPageBridge::WaitForSettled(long long nSerial)
{
    if (m_nSettledSerial != nSerial)
    {
        RefuseNestedWait();
        SAnswer answer;
        m_pSettleAnswer = &answer;
        m_nAwaitedSerial = nSerial;
        try
        {
            Wait(answer);
        }
        catch (...)
        {
            m_pSettleAnswer = nullptr;
            throw;
        }
        m_pSettleAnswer = nullptr;
    }
    return m_nSettledSerial == nSerial ? m_settled : SPageValue();
}

void CPageBridge::OnSheetsSettled(const std::wstring& sData)
{
    // The report may come while the read that asked for it still waits.
    const QJsonObject report = QJsonDocument::fromJson(Win::ToQString(sData).toUtf8()).object();
    m_nSettledSerial = (long long)report.value(QStringLiteral("serial")).toDouble();
    m_settled = FromJson(report);
    if (m_pSettleAnswer && m_nSettledSerial == m_nAwaitedSerial)
        m_pSettleAnswer->Done();
}

void CPageBridge::WhenShown(std::function<void()> fn, int nAtMostMs)
{
    OnShown();
    if (!fn)
        return;
    m_fnShown = std::move(fn);
    const std::uint64_t nAsk = ++m_nShownAsk;
    Append(L"whenShown", {});
    QTimer::singleShot(std::max(nAtMostMs, 0), m_pContext.get(),
                       [this, nAsk]
                       {
                           if (nAsk == m_nShownAsk)
                               OnShown();
                       });
}

void CPageBridge::OnShown()
{
    if (m_fnShown)
        RunShown(std::exchange(m_fnShown, nullptr), kDeliverAfterMs);
}

void CPageBridge::RunShown(std::function<void()> fn, int nAfterMs)
{
    // The report comes inside the engine's own message handling, and fn may read the page: it
    // runs from the loop, after any wait, as the DOM events do.
    QTimer::singleShot(nAfterMs, m_pContext.get(),
                       [this, fn = std::move(fn)]() mutable
                       {
                           if (m_bWaiting || Win::CBoundedWait::IsWaiting())
                               RunShown(std::move(fn), kForeignWaitPollMs);
                           else
                               fn();
                       });
}

void CPageBridge::RefuseNestedWait() const
{
    if (m_bWaiting)
        throw CPageBridgeError("the page bridge is already waiting for an answer");
    // Checked before anything is sent: a read refused after its batch went out would have
    // changed the page without the caller knowing.
    if (Win::CBoundedWait::IsWaiting())
        throw CPageBridgeError("another wait is running (a statement or a page read); the page was not asked");
}

void CPageBridge::Wait(SAnswer& answer, int nTimeoutMs)
{
    if (answer.bDone)
        return;
    m_bWaiting = true;
    Win::CBoundedWait::EEnd eEnd = Win::CBoundedWait::EEnd::TimedOut;
    try
    {
        // Paint and timers go on; keys and clicks are held until the wait is over.
        eEnd = answer.wait.Wait(unsigned(std::max(nTimeoutMs < 0 ? m_nTimeoutMs : nTimeoutMs, 0)));
    }
    catch (const Win::CBoundedWaitError& error)
    {
        m_bWaiting = false;
        throw CPageBridgeError(std::string("the page's answer cannot be waited for: ") + error.what());
    }
    m_bWaiting = false;
    AfterWait();
    if (eEnd == Win::CBoundedWait::EEnd::Quit && !answer.bDone)
        throw CPageBridgeError("the program is closing; the page's answer was not waited for");
}

void CPageBridge::AfterWait()
{
    if (!m_bFlushAfterWait && m_aEvents.empty())
        return;
    if (m_bDeliverPosted)
        return;
    m_bDeliverPosted = true;
    QTimer::singleShot(kDeliverAfterMs, m_pContext.get(), [this] { Deliver(); });
}

void CPageBridge::Deliver()
{
    m_bDeliverPosted = false;
    if (m_bWaiting)
        return; // a later wait posts again when it ends
    if (Win::CBoundedWait::IsWaiting())
    {
        // Another part's wait (a statement's): a handler reading the page could not wait now,
        // so the events keep until that wait is over.
        m_bDeliverPosted = true;
        QTimer::singleShot(kForeignWaitPollMs, m_pContext.get(), [this] { Deliver(); });
        return;
    }
    if (std::exchange(m_bFlushAfterWait, false))
        Flush();
    auto aEvents = std::move(m_aEvents);
    m_aEvents.clear();
    for (const auto& [sType, h] : aEvents)
        if (m_fnEvent)
            m_fnEvent(sType, h);
}

void CPageBridge::Listen(const std::wstring& sType, bool bOnWindow)
{
    Append(L"listen", {sType, bOnWindow});
    Flush();
}

void CPageBridge::OnAgentEvent(const std::wstring& sData)
{
    const QJsonObject event = QJsonDocument::fromJson(Win::ToQString(sData).toUtf8()).object();
    m_aEvents.emplace_back(Win::FromQString(event.value(QStringLiteral("type")).toString()),
                           Handle(event.value(QStringLiteral("h")).toDouble()));
    // The report comes inside the engine's own message handling, where the engine answers no
    // further script: a handler that reads the page would wait in vain. It runs from the event
    // loop instead (and after a wait, when one runs), from a timer rather than a posted call: a
    // report of a real click, run as a posted call, came in the same round of posted events as
    // the engine's own end of that click, and the page's answer to the handler's read did not
    // come within the bridge's time-out (the click was lost).
    if (m_bDeliverPosted)
        return;
    m_bDeliverPosted = true;
    QTimer::singleShot(kDeliverAfterMs, m_pContext.get(), [this] { Deliver(); });
}

} // namespace Web
