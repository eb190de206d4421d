#include "Lib/xml/XmlSaxParser.h"

#include "Interface/Base/Check.h"
#include "Interface/Base/Exception.h"
#include "Lib/xml/LibxmlSetup.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Utf8.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

namespace QM::XML
{

namespace
{

constexpr std::size_t kMaxNameLength = 199;

using Detail::InitLibxml;
using Detail::kParseOptions;

// Entity references in content are passed over; without this callback the
// parser would go on to expand them.
void IgnoreReference(void*, const xmlChar*) {}

void AppendName(const xmlChar* pName, std::wstring& sOut)
{
    sOut.clear();
    Win::AppendFromUtf8(reinterpret_cast<const char*>(pName), sOut);
    if (sOut.size() > kMaxNameLength)
        sOut.resize(kMaxNameLength);
}

// Without entity substitution libxml2 hands an attribute's "&" (from "&amp;"
// or "&#38;") on as "&#38;", to be decoded by a tree builder. Every other "&"
// in the value starts the reference to an internal entity, which stays as it
// was written.
// The value is the text from nFrom on.
void DecodeAmpersands(std::wstring& sValue, std::size_t nFrom)
{
    static constexpr std::wstring_view kRef = L"&#38;";
    std::size_t nAt = sValue.find(kRef, nFrom);
    if (nAt == std::wstring::npos)
        return;
    std::size_t nOut = nAt;
    while (nAt < sValue.size())
    {
        if (sValue.compare(nAt, kRef.size(), kRef) == 0)
        {
            sValue[nOut++] = L'&';
            nAt += kRef.size();
        }
        else
            sValue[nOut++] = sValue[nAt++];
    }
    sValue.resize(nOut);
}

struct SSaxState
{
    // The first fault is the one to report: what follows it is mostly its echo.
    std::wstring sFirstError;
    xmlParserCtxtPtr pCtxt = nullptr;
    CXmlSaxDispatcher* pDispatcher = nullptr;
    SXmlElement element;
    // End records carry no attributes; kept apart so that the start record
    // keeps its strings.
    SXmlElement endElement;
    Detail::SNameCache startNames;
    const xmlChar* pEndName = nullptr;
    std::exception_ptr pError;
};

void OnStartElementNs(void* pCtx, const xmlChar* pLocalName, const xmlChar*, const xmlChar*, int, const xmlChar**,
                      int nAttributes, int, const xmlChar** aAttributes)
{
    auto* pState = static_cast<SSaxState*>(static_cast<xmlParserCtxtPtr>(pCtx)->_private);
    if (pState->pError)
        return;
    try
    {
        SXmlElement& element = pState->element;
        Detail::FillElement(pLocalName, nAttributes, aAttributes, element, &pState->startNames,
                            pState->pDispatcher->GetCurrent()->TakesUtf8Values());
        pState->pDispatcher->StartElement(element);
    }
    catch (...)
    {
        // An exception must not cross libxml2's C frames: it is kept and
        // thrown again once the parser has stopped.
        pState->pError = std::current_exception();
        xmlStopParser(pState->pCtxt);
    }
}

void OnEndElementNs(void* pCtx, const xmlChar* pLocalName, const xmlChar*, const xmlChar*)
{
    auto* pState = static_cast<SSaxState*>(static_cast<xmlParserCtxtPtr>(pCtx)->_private);
    if (pState->pError)
        return;
    try
    {
        SXmlElement& element = pState->endElement;
        // An interned name: the same pointer is the same name.
        if (pLocalName != pState->pEndName)
        {
            AppendName(pLocalName, element.m_sName);
            pState->pEndName = pLocalName;
        }
        pState->pDispatcher->EndElement(element);
    }
    catch (...)
    {
        pState->pError = std::current_exception();
        xmlStopParser(pState->pCtxt);
    }
}

std::wstring ErrorText(const xmlError* pError)
{
    if (!pError || !pError->message)
        return L"Invalid xml format";
    std::wstring sText = Win::FromUtf8(pError->message);
    while (!sText.empty() && (sText.back() == L'\n' || sText.back() == L'\r' || sText.back() == L' '))
        sText.pop_back();
    if (pError->line > 0)
        sText += L" (line " + std::to_wstring(pError->line) + L", column " + std::to_wstring(pError->int2) + L")";
    return sText;
}

// libxml2's report goes nowhere but here: the first fault is kept for the
// exception.
void KeepFirstError(void* pCtx, xmlErrorPtr pError)
{
    auto* pCtxt = static_cast<xmlParserCtxtPtr>(pCtx);
    auto* pState = pCtxt ? static_cast<SSaxState*>(pCtxt->_private) : nullptr;
    if (!pState || !pError || pError->level < XML_ERR_ERROR || !pState->sFirstError.empty())
        return;
    try
    {
        pState->sFirstError = ErrorText(pError);
    }
    catch (...)
    {
        // Without memory the last error is reported instead.
    }
}

struct SCtxtDeleter
{
    void operator()(xmlParserCtxtPtr p) const { xmlFreeParserCtxt(p); }
};

} // namespace

void Detail::FillElement(const unsigned char* pName, int nAttributes, const unsigned char** aAttributes,
                         SXmlElement& element, SNameCache* pNames, bool bUtf8Values)
{
    // Names the reader interns come as the same pointer every time: a name
    // seen at this place before is decoded already.
    auto Name = [](const unsigned char* p, const unsigned char** ppLast, std::wstring& sOut) {
        if (ppLast && p == *ppLast)
            return;
        AppendName(p, sOut);
        if (ppLast)
            *ppLast = p;
    };
    Name(pName, pNames ? &pNames->pElement : nullptr, element.m_sName);
    // The record is used again for every element: its strings keep their
    // room, so that a large table is read without an allocation per value.
    std::size_t nKept = 0;
    element.m_aUtf8Values.clear();
    for (int i = 0; i < nAttributes; ++i)
    {
        const xmlChar** a = aAttributes + 5 * i; // local name, prefix, URI, value, end of value
        if (!a[0] || !*a[0])
            continue;
        if (nKept == element.m_aAttributes.size())
        {
            element.m_aAttributes.emplace_back();
            if (pNames)
                pNames->aAttributes.push_back(nullptr);
        }
        auto& [sName, sValue] = element.m_aAttributes[nKept];
        Name(a[0], pNames ? &pNames->aAttributes[nKept] : nullptr, sName);
        ++nKept;
        const std::string_view sBytes(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
        sValue.clear();
        if (bUtf8Values)
            element.m_aUtf8Values.push_back(sBytes);
        else
            AppendAttributeValue(sBytes, sValue);
    }
    element.m_aAttributes.resize(nKept);
    if (pNames)
        pNames->aAttributes.resize(nKept);
}

void AppendAttributeValue(std::string_view sUtf8, std::wstring& sOut)
{
    const std::size_t nFrom = sOut.size();
    Win::AppendFromUtf8(sUtf8, sOut);
    if (sUtf8.find('&') != std::string_view::npos)
        DecodeAmpersands(sOut, nFrom);
}

std::string_view SXmlElement::GetUtf8Attribute(std::wstring_view sName) const
{
    if (sName.empty())
        return {};
    for (std::size_t i = 0; i < m_aAttributes.size() && i < m_aUtf8Values.size(); ++i)
        if (m_aAttributes[i].first == sName)
            return m_aUtf8Values[i];
    return {};
}

const std::wstring& SXmlElement::GetAttribute(std::wstring_view sName) const
{
    static const std::wstring s_sNone;
    if (sName.empty())
        return s_sNone;
    for (const auto& [sKey, sValue] : m_aAttributes)
        if (sKey == sName)
            return sValue;
    return s_sNone;
}

void CXmlSaxDispatcher::StartElement(SXmlElement& element)
{
    element.m_nDepth = ++m_nDepth;
    IXmlElementHandler* pTop = m_aHandlers.back();
    IXmlElementHandler* pChildren = pTop->OnElementStart(element);
    m_aHandlers.push_back(pChildren ? pChildren : pTop);
}

void CXmlSaxDispatcher::EndElement(SXmlElement& element)
{
    element.m_nDepth = m_nDepth--;
    m_aHandlers.back()->OnElementEnd(element);
    if (m_aHandlers.size() > 1)
        m_aHandlers.pop_back();
}

void CXmlSaxParser::Parse(const std::wstring& sSource, bool bText, IXmlElementHandler* pHandler, bool bLargeText)
{
    QM_CHECK_ALIVE(pHandler);
    InitLibxml();
    auto Fail = [&](const std::wstring& sWhy) { throw CXmlError(sWhy + L" \r\nFILE: " + sSource, __LINE__, __FILE__); };

    // A file is read a piece at a time into one buffer: its whole text is
    // never needed at once, and a buffer of its size would be fresh memory
    // to fault in on every read.
    constexpr std::size_t kChunk = 1 << 18;
    std::string sBytes;
    Win::CFile file;
    if (bText)
        sBytes = Win::ToUtf8(sSource);
    else
    {
        try
        {
            file.Open(sSource, Win::CFile::EMode::Read);
        }
        catch (const std::exception& e)
        {
            Fail(Win::FromUtf8(e.what()));
        }
    }
    if (sBytes.size() > static_cast<std::size_t>(INT_MAX))
        Fail(L"The document is too large");
    // The next piece of the document: of the text, or read from the file
    // into the buffer; empty at the end.
    std::size_t nTextAt = 0;
    std::vector<char> aBuffer(bText ? 0 : kChunk);
    auto NextPiece = [&]() -> std::string_view {
        if (bText)
        {
            const std::size_t nSize = std::min(kChunk, sBytes.size() - nTextAt);
            const std::string_view sPiece(sBytes.data() + nTextAt, nSize);
            nTextAt += nSize;
            return sPiece;
        }
        try
        {
            return std::string_view(aBuffer.data(), file.Read(aBuffer.data(), aBuffer.size()));
        }
        catch (const std::exception& e)
        {
            Fail(Win::FromUtf8(e.what()));
        }
        return {};
    };

    // Only elements are heard; the rest of the SAX2 defaults (entity
    // declarations, the internal subset) stay as libxml2 sets them up.
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof(sax));
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = OnStartElementNs;
    sax.endElementNs = OnEndElementNs;
    sax.startElement = nullptr;
    sax.endElement = nullptr;
    sax.characters = nullptr;
    sax.ignorableWhitespace = nullptr;
    sax.cdataBlock = nullptr;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    sax.reference = IgnoreReference;
    sax.serror = KeepFirstError;
    sax.error = nullptr;
    sax.warning = nullptr;

    // The document goes to the parser in pieces: a parser that holds all of a
    // large document in its input buffer moves the rest of it along every
    // time it consumes a part. The first bytes come with the context, so that
    // the encoding is known from them.
    std::string_view sPiece = NextPiece();
    const std::size_t nFirst = std::min<std::size_t>(4, sPiece.size());
    std::unique_ptr<xmlParserCtxt, SCtxtDeleter> pCtxt(
        xmlCreatePushParserCtxt(&sax, nullptr, sPiece.data(), static_cast<int>(nFirst), nullptr));
    if (!pCtxt)
        Fail(L"The XML reader cannot be created");
    sPiece.remove_prefix(nFirst);
    // Text given as a string was decoded already; a declaration inside it
    // naming another encoding must not make the bytes be read again.
    xmlCtxtUseOptions(pCtxt.get(),
                      kParseOptions | (bText ? XML_PARSE_IGNORE_ENC : 0) | (bLargeText ? XML_PARSE_HUGE : 0));

    CXmlSaxDispatcher dispatcher(pHandler);
    SSaxState state;
    state.pCtxt = pCtxt.get();
    state.pDispatcher = &dispatcher;
    // The callbacks get the context (the user data of a context made without
    // one); the reading state hangs from it.
    pCtxt->_private = &state;

    bool bStopped = false;
    while (!bStopped)
    {
        if (sPiece.empty() && (sPiece = NextPiece()).empty())
            break;
        xmlParseChunk(pCtxt.get(), sPiece.data(), static_cast<int>(sPiece.size()), 0);
        sPiece = {};
        bStopped = state.pError || pCtxt->instate == XML_PARSER_EOF || pCtxt->disableSAX;
    }
    if (!bStopped)
        xmlParseChunk(pCtxt.get(), nullptr, 0, 1);
    if (pCtxt->myDoc)
    {
        xmlFreeDoc(pCtxt->myDoc);
        pCtxt->myDoc = nullptr;
    }
    if (state.pError)
        std::rethrow_exception(state.pError);
    if (!pCtxt->wellFormed)
        Fail(state.sFirstError.empty() ? ErrorText(xmlCtxtGetLastError(pCtxt.get())) : state.sFirstError);
}

} // namespace QM::XML
