#include "Lib/xml/XmlStrictReader.h"

#include "Win/CodePage.h"
#include "Win/MappedFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QM::XML
{

namespace
{

constexpr std::size_t kMaxNameLength = 199;
// Deeper documents and longer values are left to libxml2, whose limits (a depth of 256, values
// of 10 MB) then speak for them.
constexpr std::size_t kMaxDepth = 200;
constexpr std::size_t kMaxValue = std::size_t(1) << 20;

inline bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// What a byte may be in a name of the plain form: its first character, a later one, or neither.
struct SNameTable
{
    unsigned char a[256];
    static constexpr unsigned char kStart = 1;
    static constexpr unsigned char kLater = 2;
    constexpr SNameTable() : a{}
    {
        for (int c = 0; c < 256; ++c)
        {
            const bool bStart = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_';
            if (bStart)
                a[c] = kStart | kLater;
            else if ((c >= '0' && c <= '9') || c == '-' || c == '.')
                a[c] = kLater;
        }
    }
};
constexpr SNameTable kNameBytes;

inline bool IsNameStart(unsigned char c)
{
    return kNameBytes.a[c] & SNameTable::kStart;
}

inline bool IsNameChar(unsigned char c)
{
    return kNameBytes.a[c] & SNameTable::kLater;
}

// What a value's byte asks of its reader: nothing (most), the end of the value, or a closer look.
enum EValueByte : unsigned char
{
    kPlain,
    kQuote,
    kSpecial,
};

struct SValueTable
{
    EValueByte a[256];
    constexpr SValueTable() : a{}
    {
        for (int c = 0; c < 256; ++c)
            a[c] = c < 0x20 || c >= 0x80 || c == '&' || c == '<' ? kSpecial : kPlain;
        a[static_cast<unsigned char>('"')] = kQuote;
        a[static_cast<unsigned char>('\'')] = kQuote;
    }
};
constexpr SValueTable kValueBytes;

// The first byte from p on that a value's reader must look at (a quote, "&", "<", a control
// character or a byte past ASCII); pEnd when there is none. Sixteen bytes at a time: most of a
// value we write is plain, a cache's file names above all.
inline const char* SkipPlainValueBytes(const char* p, const char* pEnd)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i ampersand = _mm_set1_epi8('&');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i space = _mm_set1_epi8(' ');
    for (; pEnd - p >= 16; p += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Compared as signed, the bytes past ASCII fall below " " with the control characters.
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi8(bytes, space), _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, apostrophe))),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), _mm_cmpeq_epi8(bytes, less)));
        if (const int nMask = _mm_movemask_epi8(special))
            return p + __builtin_ctz(static_cast<unsigned>(nMask));
    }
#endif
    while (p < pEnd && kValueBytes.a[static_cast<unsigned char>(*p)] == kPlain)
        ++p;
    return p;
}

// The value as libxml2's SAX reader hands it on without entity substitution, which the handlers
// read (AppendAttributeValue): references decoded except an "&", which stays "&#38;", and each
// white-space character written as a blank, CR LF as one. The value is known to be well-formed.
void AppendLibxmlForm(std::string_view sRaw, std::string& sOut)
{
    for (std::size_t nAt = 0; nAt < sRaw.size();)
    {
        const char ch = sRaw[nAt];
        if (ch == '&')
        {
            const std::uint32_t c = Detail::ReadXmlReference(sRaw, nAt);
            if (c == '&')
                sOut += "&#38;";
            else if (c < 0x80)
                sOut += static_cast<char>(c);
            else if (c < 0x800)
            {
                sOut += static_cast<char>(0xC0 | (c >> 6));
                sOut += static_cast<char>(0x80 | (c & 0x3F));
            }
            else if (c < 0x10000)
            {
                sOut += static_cast<char>(0xE0 | (c >> 12));
                sOut += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                sOut += static_cast<char>(0x80 | (c & 0x3F));
            }
            else
            {
                sOut += static_cast<char>(0xF0 | (c >> 18));
                sOut += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                sOut += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                sOut += static_cast<char>(0x80 | (c & 0x3F));
            }
            continue;
        }
        if (ch == '\r')
        {
            nAt += nAt + 1 < sRaw.size() && sRaw[nAt + 1] == '\n' ? 2 : 1;
            sOut += ' ';
            continue;
        }
        sOut += ch == '\n' || ch == '\t' ? ' ' : ch;
        ++nAt;
    }
}

void AppendAsciiName(std::string_view sName, std::wstring& sOut)
{
    // Widened in place: assigning the narrow characters as a range built a wide copy first, an
    // allocation at every element whose name differs from the one before ("topic", "link", ...).
    const std::size_t nLength = std::min(sName.size(), kMaxNameLength);
    sOut.resize(nLength);
    for (std::size_t i = 0; i < nLength; ++i)
        sOut[i] = static_cast<wchar_t>(static_cast<unsigned char>(sName[i]));
}

// What one reading of a document does: learn whether the whole text is of the strict form
// without a handler; hand on the elements of a text known to be of it (between the two nothing
// changes, so the second meets no fault); or both at once, for a handler that can forget what it
// heard when the text turns out not to be.
enum class EPass
{
    Check,
    Hand,
    CheckAndHand,
};

constexpr bool Checks(EPass ePass)
{
    return ePass != EPass::Hand;
}

constexpr bool Hands(EPass ePass)
{
    return ePass != EPass::Check;
}

class CStrictScanner
{
public:
    explicit CStrictScanner(std::string_view sBytes) : m_p(sBytes.data()), m_pEnd(sBytes.data() + sBytes.size()) {}

    template <EPass ePass> bool Read(CXmlSaxDispatcher* pDispatcher);

private:
    bool At(std::string_view s) const
    {
        return static_cast<std::size_t>(m_pEnd - m_p) >= s.size() && std::memcmp(m_p, s.data(), s.size()) == 0;
    }
    void SkipSpace()
    {
        while (m_p < m_pEnd && IsSpace(static_cast<unsigned char>(*m_p)))
            ++m_p;
    }
    bool Name(std::string_view& sName);
    bool Equals();
    bool Declaration();
    bool Comment();
    bool Value(std::string_view& sValue, bool& bPlain);
    // The characters of [p, pEnd) are all characters XML carries (comments).
    static bool AreXmlChars(const char* p, const char* pEnd);
    template <EPass ePass> bool StartTag(CXmlSaxDispatcher* pDispatcher, bool& bEmpty, std::string_view& sName);
    void Hand(CXmlSaxDispatcher* pDispatcher, std::string_view sName);
    void HandEnd(CXmlSaxDispatcher* pDispatcher, std::string_view sName);

    const char* m_p;
    const char* m_pEnd;

    // The start tag being read: its attributes' names and values.
    struct SAttribute
    {
        std::string_view sName;
        std::string_view sValue;
        bool bPlain = true;
    };
    std::vector<SAttribute> m_aAttributes;
    std::vector<std::string_view> m_aOpen;

    // The records handed on, kept from element to element with their room, and the names last
    // widened into them.
    SXmlElement m_element;
    SXmlElement m_endElement;
    std::string_view m_sLastName;
    std::string_view m_sLastEndName;
    std::vector<std::string_view> m_aLastAttributeNames;
    // Values that had to be rewritten, one per attribute place.
    std::vector<std::string> m_aForms;
};

bool CStrictScanner::Name(std::string_view& sName)
{
    const char* const pStart = m_p;
    if (m_p == m_pEnd || !IsNameStart(static_cast<unsigned char>(*m_p)))
        return false;
    ++m_p;
    while (m_p < m_pEnd && IsNameChar(static_cast<unsigned char>(*m_p)))
        ++m_p;
    // A prefix or a character beyond ASCII is no longer the plain form.
    if (m_p < m_pEnd && (*m_p == ':' || static_cast<unsigned char>(*m_p) >= 0x80))
        return false;
    sName = std::string_view(pStart, static_cast<std::size_t>(m_p - pStart));
    return true;
}

bool CStrictScanner::Equals()
{
    SkipSpace();
    if (m_p == m_pEnd || *m_p != '=')
        return false;
    ++m_p;
    SkipSpace();
    return true;
}

bool CStrictScanner::AreXmlChars(const char* p, const char* pEnd)
{
    const std::string_view sText(p, static_cast<std::size_t>(pEnd - p));
    for (std::size_t nAt = 0; nAt < sText.size();)
    {
        const auto b = static_cast<unsigned char>(sText[nAt]);
        if (b >= 0x20 && b < 0x80)
            ++nAt;
        else if (b == '\t' || b == '\n' || b == '\r')
            ++nAt;
        else if (b < 0x80)
            return false;
        else
        {
            const std::uint32_t c = Detail::ReadXmlUtf8(sText, nAt);
            if (c == 0 || !Detail::IsXmlCodePoint(c))
                return false;
        }
    }
    return true;
}

bool CStrictScanner::Value(std::string_view& sValue, bool& bPlain)
{
    if (m_p == m_pEnd || (*m_p != '"' && *m_p != '\''))
        return false;
    const char chQuote = *m_p++;
    const char* const pStart = m_p;
    bPlain = true;
    for (;;)
    {
        m_p = SkipPlainValueBytes(m_p, m_pEnd);
        if (m_p == m_pEnd)
            return false;
        const auto b = static_cast<unsigned char>(*m_p);
        if (b == static_cast<unsigned char>(chQuote))
            break;
        if (b == '"' || b == '\'')
            ++m_p;
        else if (b == '&')
        {
            std::size_t nAt = static_cast<std::size_t>(m_p - pStart);
            const std::string_view sRest(pStart, static_cast<std::size_t>(m_pEnd - pStart));
            if (Detail::ReadXmlReference(sRest, nAt) == 0)
                return false;
            m_p = pStart + nAt;
            bPlain = false;
        }
        else if (b == '\t' || b == '\n' || b == '\r')
        {
            ++m_p;
            bPlain = false;
        }
        else if (b >= 0x80)
        {
            std::size_t nAt = static_cast<std::size_t>(m_p - pStart);
            const std::string_view sRest(pStart, static_cast<std::size_t>(m_pEnd - pStart));
            const std::uint32_t c = Detail::ReadXmlUtf8(sRest, nAt);
            if (c == 0 || !Detail::IsXmlCodePoint(c))
                return false;
            m_p = pStart + nAt;
        }
        else
            return false; // "<" or a control character
    }
    sValue = std::string_view(pStart, static_cast<std::size_t>(m_p - pStart));
    ++m_p;
    return sValue.size() <= kMaxValue;
}

bool CStrictScanner::Declaration()
{
    // <?xml version="1.0" [encoding="UTF-8"] [standalone="yes|no"]?>, as a writer puts it.
    m_p += 5;
    const char* pBefore = m_p;
    SkipSpace();
    std::string_view sName;
    std::string_view sValue;
    bool bPlain = true;
    if (m_p == pBefore || !Name(sName) || sName != "version" || !Equals() || !Value(sValue, bPlain) || sValue != "1.0")
        return false;
    bool bEncoding = false;
    bool bStandalone = false;
    for (;;)
    {
        pBefore = m_p;
        SkipSpace();
        if (At("?>"))
        {
            m_p += 2;
            return true;
        }
        if (m_p == pBefore || !Name(sName) || !Equals() || !Value(sValue, bPlain))
            return false;
        if (sName == "encoding" && !bEncoding && !bStandalone)
        {
            bEncoding = true;
            if (sValue.size() != 5 || (sValue[0] | 0x20) != 'u' || (sValue[1] | 0x20) != 't' ||
                (sValue[2] | 0x20) != 'f' || sValue[3] != '-' || sValue[4] != '8')
                return false;
        }
        else if (sName == "standalone" && !bStandalone)
        {
            bStandalone = true;
            if (sValue != "yes" && sValue != "no")
                return false;
        }
        else
            return false;
    }
}

bool CStrictScanner::Comment()
{
    // "<!--" and the text up to the first "--", which must end it.
    const char* const pText = m_p + 4;
    const char* pDashes = pText;
    for (;;)
    {
        pDashes = static_cast<const char*>(std::memchr(pDashes, '-', static_cast<std::size_t>(m_pEnd - pDashes)));
        if (!pDashes || m_pEnd - pDashes < 3)
            return false;
        if (pDashes[1] == '-')
            break;
        ++pDashes;
    }
    if (pDashes[2] != '>' || !AreXmlChars(pText, pDashes))
        return false;
    m_p = pDashes + 3;
    return true;
}

template <EPass ePass> bool CStrictScanner::StartTag(CXmlSaxDispatcher* pDispatcher, bool& bEmpty, std::string_view& sName)
{
    ++m_p; // "<"
    if (!Name(sName))
        return false;
    m_aAttributes.clear();
    for (;;)
    {
        const char* const pBefore = m_p;
        SkipSpace();
        if (m_p == m_pEnd)
            return false;
        if (*m_p == '>' || *m_p == '/')
        {
            bEmpty = *m_p == '/';
            if (bEmpty && (m_pEnd - m_p < 2 || m_p[1] != '>'))
                return false;
            m_p += bEmpty ? 2 : 1;
            break;
        }
        // Attributes stand apart from the name and from one another.
        SAttribute attribute;
        if (m_p == pBefore || !Name(attribute.sName) || !Equals() || !Value(attribute.sValue, attribute.bPlain))
            return false;
        if constexpr (Checks(ePass))
        {
            // A namespace declaration is no attribute to a namespace reader; a repeated name is
            // a fault.
            if (attribute.sName == "xmlns")
                return false;
            for (const SAttribute& other : m_aAttributes)
                if (other.sName == attribute.sName)
                    return false;
        }
        m_aAttributes.push_back(attribute);
    }
    if constexpr (Hands(ePass))
        Hand(pDispatcher, sName);
    return true;
}

void CStrictScanner::Hand(CXmlSaxDispatcher* pDispatcher, std::string_view sName)
{
    SXmlElement& element = m_element;
    // The names of one document repeat: a name as it was last time at its place is widened
    // already.
    if (sName != m_sLastName)
    {
        AppendAsciiName(sName, element.m_sName);
        m_sLastName = sName;
    }
    const bool bUtf8Values = pDispatcher->GetCurrent()->TakesUtf8Values();
    const std::size_t nAttributes = m_aAttributes.size();
    // A place dropped loses its name: one made again is widened again.
    element.m_aAttributes.resize(nAttributes);
    m_aLastAttributeNames.resize(nAttributes);
    if (m_aForms.size() < nAttributes)
        m_aForms.resize(nAttributes);
    element.m_aUtf8Values.clear();
    for (std::size_t i = 0; i < nAttributes; ++i)
    {
        const SAttribute& attribute = m_aAttributes[i];
        auto& [sKey, sValue] = element.m_aAttributes[i];
        if (attribute.sName != m_aLastAttributeNames[i])
        {
            AppendAsciiName(attribute.sName, sKey);
            m_aLastAttributeNames[i] = attribute.sName;
        }
        sValue.clear();
        if (!bUtf8Values)
            AppendRawAttributeValue(attribute.sValue, sValue);
        else if (attribute.bPlain)
            element.m_aUtf8Values.push_back(attribute.sValue);
        else
        {
            m_aForms[i].clear();
            AppendLibxmlForm(attribute.sValue, m_aForms[i]);
            element.m_aUtf8Values.push_back(m_aForms[i]);
        }
    }
    pDispatcher->StartElement(element);
}

void CStrictScanner::HandEnd(CXmlSaxDispatcher* pDispatcher, std::string_view sName)
{
    if (sName != m_sLastEndName)
    {
        AppendAsciiName(sName, m_endElement.m_sName);
        m_sLastEndName = sName;
    }
    pDispatcher->EndElement(m_endElement);
}

template <EPass ePass> bool CStrictScanner::Read(CXmlSaxDispatcher* pDispatcher)
{
    if (At("\xEF\xBB\xBF"))
        m_p += 3;
    if (At("<?xml") && !Declaration())
        return false;
    // Before the document element: white space and comments.
    for (;;)
    {
        SkipSpace();
        if (At("<!--"))
        {
            if (!Comment())
                return false;
        }
        else if (m_p < m_pEnd && *m_p == '<')
            break;
        else
            return false;
    }
    m_aOpen.clear();
    for (;;)
    {
        // Between tags only white space: text, CDATA and the rest are libxml2's to read.
        SkipSpace();
        if (m_pEnd - m_p < 2 || *m_p != '<')
            return false;
        if (m_p[1] == '/')
        {
            m_p += 2;
            std::string_view sName;
            if (!Name(sName))
                return false;
            SkipSpace();
            if (m_p == m_pEnd || *m_p != '>')
                return false;
            ++m_p;
            if constexpr (Checks(ePass))
            {
                if (m_aOpen.empty() || m_aOpen.back() != sName)
                    return false;
            }
            m_aOpen.pop_back();
            if constexpr (Hands(ePass))
            {
                HandEnd(pDispatcher, sName);
            }
            if (m_aOpen.empty())
                break;
        }
        else if (m_p[1] == '!')
        {
            if (!At("<!--") || !Comment())
                return false;
        }
        else
        {
            bool bEmpty = false;
            std::string_view sName;
            if (!StartTag<ePass>(pDispatcher, bEmpty, sName))
                return false;
            if (bEmpty)
            {
                if constexpr (Hands(ePass))
                {
                    HandEnd(pDispatcher, sName);
                }
                if (m_aOpen.empty())
                    break;
            }
            else
            {
                if (m_aOpen.size() == kMaxDepth)
                    return false;
                m_aOpen.push_back(sName);
            }
        }
    }
    // After it: white space and comments.
    for (;;)
    {
        SkipSpace();
        if (m_p == m_pEnd)
            return true;
        if (!At("<!--") || !Comment())
            return false;
    }
}

// The check of the whole text, then, with fnChecked called between the two, the elements handed
// on; false, nothing handed on, for a text outside the strict form.
template <class FnChecked> bool ReadStrictXml(std::string_view sBytes, IXmlElementHandler* pHandler, FnChecked fnChecked)
{
    Detail::CheckHandler(pHandler, __LINE__, __FILE__);
    if (!CStrictScanner(sBytes).Read<EPass::Check>(nullptr))
        return false;
    fnChecked();
    CXmlSaxDispatcher dispatcher(pHandler);
    CStrictScanner(sBytes).Read<EPass::Hand>(&dispatcher);
    return true;
}

// The strict read of a text's bytes; false, nothing handed on, where libxml2 must read it.
template <class FnChecked> bool ReadStrictText(std::string_view sBytes, IXmlElementHandler* pHandler, FnChecked fnChecked)
{
    // libxml2's reader refuses a text past INT_MAX bytes: it says so for such a text here too.
    return sBytes.size() <= static_cast<std::size_t>(INT_MAX) && ReadStrictXml(sBytes, pHandler, fnChecked);
}

void ParseText(const std::wstring& sText, std::wstring* pTaken, IXmlElementHandler* pHandler)
{
    std::string sBytes = Win::ToUtf8(sText);
    const bool bStrict = ReadStrictText(sBytes, pHandler,
                                        [pTaken]
                                        {
                                            if (pTaken)
                                                std::wstring().swap(*pTaken);
                                        });
    if (!bStrict)
    {
        std::string().swap(sBytes);
        CXmlSaxParser::Parse(sText, true, pHandler);
    }
}

} // namespace

bool Detail::ParseStrictXml(std::string_view sBytes, IXmlElementHandler* pHandler)
{
    return ReadStrictXml(sBytes, pHandler, [] {});
}

void ParseWrittenXmlText(const std::wstring& sText, IXmlElementHandler* pHandler)
{
    ParseText(sText, nullptr, pHandler);
}

void ParseWrittenXmlText(std::wstring&& sText, IXmlElementHandler* pHandler)
{
    ParseText(sText, &sText, pHandler);
}

void ParseWrittenUtf8Text(std::string_view sBytes, IXmlElementHandler* pHandler)
{
    // libxml2 hears the text as the wide form would have handed it on, so that its elements
    // and its error texts are the wide form's.
    if (!ReadStrictText(sBytes, pHandler, [] {}))
        CXmlSaxParser::Parse(Win::FromUtf8(sBytes), true, pHandler);
}

namespace
{

// The file's bytes when it is small enough to be read whole (a file larger than any we write is
// left to libxml2's reader, which takes it a piece at a time); nothing when it cannot be read,
// which libxml2's reader then names as callers know it. Mapped, not copied: these are the files
// the program ships, read once at a time (help indexes of up to many megabytes), and replaced
// only whole.
std::optional<Win::CMappedFile> MapWrittenFile(const std::wstring& sFile)
{
    constexpr std::size_t kMostAtOnce = std::size_t(64) << 20;
    try
    {
        return Win::CMappedFile(sFile, kMostAtOnce);
    }
    catch (const std::exception&)
    {
    }
    return std::nullopt;
}

} // namespace

void ParseWrittenXmlFile(const std::wstring& sFile, IXmlElementHandler* pHandler)
{
    std::optional<Win::CMappedFile> bytes = MapWrittenFile(sFile);
    if (!bytes || !Detail::ParseStrictXml(bytes->GetBytes(), pHandler))
    {
        bytes.reset();
        CXmlSaxParser::Parse(sFile, false, pHandler);
    }
}

void ParseWrittenXmlFile(const std::wstring& sFile, IXmlElementHandler* pHandler, const std::function<void()>& fnForget)
{
    std::optional<Win::CMappedFile> bytes = MapWrittenFile(sFile);
    if (bytes)
    {
        Detail::CheckHandler(pHandler, __LINE__, __FILE__);
        CXmlSaxDispatcher dispatcher(pHandler);
        if (CStrictScanner(bytes->GetBytes()).Read<EPass::CheckAndHand>(&dispatcher))
            return;
        bytes.reset();
        fnForget();
    }
    CXmlSaxParser::Parse(sFile, false, pHandler);
}

} // namespace QM::XML
