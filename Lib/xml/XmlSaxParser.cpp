#include "Lib/xml/XmlSaxParser.h"

#include "Lib/xml/LibxmlSetup.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Utf8.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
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
using Detail::Libxml;
using Detail::kParseOptions;
using Detail::PrepareElementSax;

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
    // The elements open, and whether the root has ended: a reader that stops without calling
    // the document malformed (bytes its decoder for the declared encoding refuses, at the last
    // piece) has read a part of it only.
    std::size_t nOpen = 0;
    bool bRootEnded = false;
};

void OnStartElementNs(void* pCtx, const xmlChar* pLocalName, const xmlChar*, const xmlChar*, int, const xmlChar**,
                      int nAttributes, int, const xmlChar** aAttributes)
{
    auto* pState = static_cast<SSaxState*>(static_cast<xmlParserCtxtPtr>(pCtx)->_private);
    ++pState->nOpen;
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
        Libxml().xmlStopParser(pState->pCtxt);
    }
}

void OnEndElementNs(void* pCtx, const xmlChar* pLocalName, const xmlChar*, const xmlChar*)
{
    auto* pState = static_cast<SSaxState*>(static_cast<xmlParserCtxtPtr>(pCtx)->_private);
    if (pState->nOpen > 0 && --pState->nOpen == 0)
        pState->bRootEnded = true;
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
        Libxml().xmlStopParser(pState->pCtxt);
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
    void operator()(xmlParserCtxtPtr p) const { Libxml().xmlFreeParserCtxt(p); }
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

namespace
{
std::size_t WidenPlainBlocks(const char* pFrom, const char* pEnd, wchar_t* pTo);
} // namespace

void AppendAttributeValue(std::string_view sUtf8, std::wstring& sOut)
{
    // A value is nearly always plain ASCII (names, captions, page paths): widened straight into
    // its room, without the code-page conversion's buffer and second copy; the first other byte
    // leaves the rest to that conversion.
    const std::size_t nFrom = sOut.size();
    sOut.resize(nFrom + sUtf8.size());
    wchar_t* pTo = sOut.data() + nFrom;
    std::size_t nAt = WidenPlainBlocks(sUtf8.data(), sUtf8.data() + sUtf8.size(), pTo);
    for (; nAt < sUtf8.size(); ++nAt)
    {
        const auto b = static_cast<unsigned char>(sUtf8[nAt]);
        if (b < 0x20 || b >= 0x80 || b == '&' || b == '<')
            break;
        pTo[nAt] = wchar_t(b);
    }
    if (nAt == sUtf8.size())
        return;
    sOut.resize(nFrom + nAt);
    Win::AppendFromUtf8(sUtf8.substr(nAt), sOut);
    if (sUtf8.find('&', nAt) != std::string_view::npos)
        DecodeAmpersands(sOut, nFrom);
}

// XML 1.0's Char production.
bool Detail::IsXmlCodePoint(std::uint32_t c)
{
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The character of the UTF-8 sequence at sBytes[nAt] (a lead byte of 0x80 or more), moving nAt
// past it; 0 for a sequence that is no shortest form of a character.
std::uint32_t Detail::ReadXmlUtf8(std::string_view sBytes, std::size_t& nAt)
{
    const auto b0 = static_cast<unsigned char>(sBytes[nAt]);
    const std::size_t nLength = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (nLength == 0 || b0 > 0xF4 || nAt + nLength > sBytes.size())
        return 0;
    std::uint32_t c = b0 & (0x7F >> nLength);
    for (std::size_t i = 1; i < nLength; ++i)
    {
        const auto b = static_cast<unsigned char>(sBytes[nAt + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[nLength] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    nAt += nLength;
    return c;
}

// The character of the reference that starts at sRaw[nAt] ("&"), moving nAt past its ";"; 0
// for anything that is no predefined entity or character reference of a character XML carries.
std::uint32_t Detail::ReadXmlReference(std::string_view sRaw, std::size_t& nAt)
{
    const std::size_t nEnd = sRaw.find(';', nAt);
    if (nEnd == std::string_view::npos || nEnd - nAt > 12)
        return 0;
    const std::string_view sName = sRaw.substr(nAt + 1, nEnd - nAt - 1);
    std::uint32_t c = 0;
    if (sName == "amp")
        c = '&';
    else if (sName == "lt")
        c = '<';
    else if (sName == "gt")
        c = '>';
    else if (sName == "apos")
        c = '\'';
    else if (sName == "quot")
        c = '"';
    else if (sName.size() >= 2 && sName[0] == '#')
    {
        const bool bHex = sName[1] == 'x';
        const std::string_view sDigits = sName.substr(bHex ? 2 : 1);
        if (sDigits.empty())
            return 0;
        for (const char ch : sDigits)
        {
            std::uint32_t nDigit = 0;
            if (ch >= '0' && ch <= '9')
                nDigit = std::uint32_t(ch - '0');
            else if (bHex && ch >= 'a' && ch <= 'f')
                nDigit = std::uint32_t(ch - 'a' + 10);
            else if (bHex && ch >= 'A' && ch <= 'F')
                nDigit = std::uint32_t(ch - 'A' + 10);
            else
                return 0;
            c = c * (bHex ? 16 : 10) + nDigit;
            if (c > 0x10FFFF)
                return 0;
        }
        if (!Detail::IsXmlCodePoint(c))
            return 0;
    }
    else
        return 0;
    nAt = nEnd + 1;
    return c;
}

namespace
{

// Widens the plain characters at the start of [pFrom, pEnd) sixteen at a time, as far as sixteen
// in a row are plain (the caller's byte loop takes the rest); returns how many it widened. Plain
// are the bytes a value holds as they are: 0x20 to 0x7f without "&" and "<".
std::size_t WidenPlainBlocks(const char* pFrom, const char* pEnd, wchar_t* pTo)
{
    std::size_t nWidened = 0;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    // Compared as signed bytes, 0x20 to 0x7f are those above 0x1f (0x80 and more are negative).
    const __m128i belowBlank = _mm_set1_epi8(0x1f);
    const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<');
    const __m128i zero = _mm_setzero_si128();
    while (pEnd - pFrom >= 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFrom));
        const __m128i plain =
            _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)), _mm_cmpgt_epi8(v, belowBlank));
        if (_mm_movemask_epi8(plain) != 0xFFFF)
            break;
        const __m128i low = _mm_unpacklo_epi8(v, zero);
        const __m128i high = _mm_unpackhi_epi8(v, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo), _mm_unpacklo_epi16(low, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo + 4), _mm_unpackhi_epi16(low, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo + 8), _mm_unpacklo_epi16(high, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo + 12), _mm_unpackhi_epi16(high, zero));
        pFrom += 16;
        pTo += 16;
        nWidened += 16;
    }
#else
    (void)pFrom, (void)pEnd, (void)pTo;
#endif
    return nWidened;
}

} // namespace

bool AppendRawAttributeValue(std::string_view sRaw, std::wstring& sOut)
{
    // No byte gives more than one character: room is made for all of them at once and the
    // characters written through a pointer, and what is left of the room dropped at the end. A
    // cache of the code model is millions of plain characters in values (paths, members' texts),
    // and appending them one by one, each append looking at the room, was the most of its read.
    const std::size_t nBefore = sOut.size();
    sOut.resize(nBefore + sRaw.size());
    wchar_t* const pStart = sOut.data();
    wchar_t* pTo = pStart + nBefore;
    bool bWellFormed = true;
    for (std::size_t nAt = 0; nAt < sRaw.size();)
    {
        // Plain characters, most of a value, a block at a time.
        const std::size_t nBlocks = WidenPlainBlocks(sRaw.data() + nAt, sRaw.data() + sRaw.size(), pTo);
        nAt += nBlocks;
        pTo += nBlocks;
        if (nAt == sRaw.size())
            break;
        const auto b = static_cast<unsigned char>(sRaw[nAt]);
        if (b >= 0x20 && b < 0x80 && b != '&' && b != '<')
        {
            *pTo++ = wchar_t(b);
            ++nAt;
        }
        else if (b == '&' && sRaw.compare(nAt, 5, "&#10;") == 0)
        {
            // A line break of a text, nearly every reference of a code model's cache (over
            // WordPress's 84,000 of 92,000: the lines of the doc comments' texts).
            *pTo++ = L'\n';
            nAt += 5;
        }
        else if (b == '&')
        {
            const std::uint32_t c = Detail::ReadXmlReference(sRaw, nAt);
            if (c == 0)
            {
                bWellFormed = false;
                break;
            }
            *pTo++ = wchar_t(c);
        }
        else if (b == '\r')
        {
            // CR LF is one line break, and a line break in a value reads as one blank.
            nAt += nAt + 1 < sRaw.size() && sRaw[nAt + 1] == '\n' ? 2 : 1;
            *pTo++ = L' ';
        }
        else if (b == '\t' || b == '\n')
        {
            *pTo++ = L' ';
            ++nAt;
        }
        else if (b >= 0x80)
        {
            const std::uint32_t c = Detail::ReadXmlUtf8(sRaw, nAt);
            if (c == 0 || !Detail::IsXmlCodePoint(c))
            {
                bWellFormed = false;
                break;
            }
            *pTo++ = wchar_t(c);
        }
        else
        {
            // '<' or a control character
            bWellFormed = false;
            break;
        }
    }
    sOut.resize(static_cast<std::size_t>(pTo - pStart));
    return bWellFormed;
}

namespace
{

// Attribute names are short: compared in place, without a call per name.
bool IsName(const std::wstring& sKey, std::wstring_view sName)
{
    if (sKey.size() != sName.size())
        return false;
    for (std::size_t i = 0; i < sName.size(); ++i)
        if (sKey[i] != sName[i])
            return false;
    return true;
}

} // namespace

std::string_view SXmlElement::GetUtf8Attribute(std::wstring_view sName) const
{
    if (sName.empty())
        return {};
    for (std::size_t i = 0; i < m_aAttributes.size() && i < m_aUtf8Values.size(); ++i)
        if (IsName(m_aAttributes[i].first, sName))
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
    Detail::CheckHandler(pHandler, __LINE__, __FILE__);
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
    PrepareElementSax(sax);
    sax.startElementNs = OnStartElementNs;
    sax.endElementNs = OnEndElementNs;
    sax.reference = IgnoreReference;
    sax.serror = KeepFirstError;

    // The document goes to the parser in pieces: a parser that holds all of a
    // large document in its input buffer moves the rest of it along every
    // time it consumes a part. The first bytes come with the context, so that
    // the encoding is known from them.
    std::string_view sPiece = NextPiece();
    const std::size_t nFirst = std::min<std::size_t>(4, sPiece.size());
    std::unique_ptr<xmlParserCtxt, SCtxtDeleter> pCtxt(
        Libxml().xmlCreatePushParserCtxt(&sax, nullptr, sPiece.data(), static_cast<int>(nFirst), nullptr));
    if (!pCtxt)
        Fail(L"The XML reader cannot be created");
    sPiece.remove_prefix(nFirst);
    // Text given as a string was decoded already; a declaration inside it
    // naming another encoding must not make the bytes be read again.
    Libxml().xmlCtxtUseOptions(pCtxt.get(),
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
        Libxml().xmlParseChunk(pCtxt.get(), sPiece.data(), static_cast<int>(sPiece.size()), 0);
        sPiece = {};
        bStopped = state.pError || pCtxt->instate == XML_PARSER_EOF || pCtxt->disableSAX;
    }
    if (!bStopped)
        Libxml().xmlParseChunk(pCtxt.get(), nullptr, 0, 1);
    if (pCtxt->myDoc)
    {
        Libxml().xmlFreeDoc(pCtxt->myDoc);
        pCtxt->myDoc = nullptr;
    }
    if (state.pError)
        std::rethrow_exception(state.pError);
    if (!pCtxt->wellFormed)
        Fail(state.sFirstError.empty() ? ErrorText(Libxml().xmlCtxtGetLastError(pCtxt.get())) : state.sFirstError);
    if (bStopped || !state.bRootEnded)
        Fail(state.sFirstError.empty() ? L"The document ends before its root element does" : state.sFirstError);
}

} // namespace QM::XML
