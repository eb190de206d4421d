#include "Lib/dbgchannel/XmlText.h"

#include <cstdint>

namespace QM::DbgChannel
{

std::string EscapeXml(std::string_view text)
{
    std::string sOut;
    sOut.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '&': sOut += "&amp;"; break;
        case '<': sOut += "&lt;"; break;
        case '>': sOut += "&gt;"; break;
        case '"': sOut += "&quot;"; break;
        case '\'': sOut += "&apos;"; break;
        default: sOut += c;
        }
    }
    return sOut;
}

namespace
{

bool IsXmlChar(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendUtf8(std::uint32_t c, std::string& out)
{
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    else
    {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// One reference after its '&' up to and including ';'; false when it is not a valid one.
bool DecodeReference(std::string_view ref, std::string& out)
{
    if (ref == "amp")
        out += '&';
    else if (ref == "lt")
        out += '<';
    else if (ref == "gt")
        out += '>';
    else if (ref == "quot")
        out += '"';
    else if (ref == "apos")
        out += '\'';
    else if (ref.size() >= 2 && ref[0] == '#')
    {
        const bool bHex = ref[1] == 'x';
        const std::string_view digits = ref.substr(bHex ? 2 : 1);
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t c = 0;
        for (const char d : digits)
        {
            int v;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (bHex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (bHex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            else
                return false;
            c = c * (bHex ? 16 : 10) + std::uint32_t(v);
        }
        if (!IsXmlChar(c))
            return false;
        AppendUtf8(c, out);
    }
    else
        return false;
    return true;
}

} // namespace

namespace
{

// The length of the UTF-8 sequence at the start of the bytes, 0 when they do not start one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view s)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return i < s.size() && b(i) >= lo && b(i) <= hi;
    };
    const unsigned c = b(0);
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF)
    {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4)
    {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

std::uint32_t Utf8CodePoint(std::string_view s, std::size_t n)
{
    const auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(s[i])); };
    switch (n)
    {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

// The code points that stand for single bytes of a file name.
constexpr std::uint32_t kByteBase = 0x10FF00;

void AppendByteReference(std::string& out, unsigned char c)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += "&#x10FF";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
    out += ';';
}

} // namespace

std::string EscapeFileName(std::string_view name)
{
    std::string sOut;
    sOut.reserve(name.size());
    for (std::size_t i = 0; i < name.size();)
    {
        const std::size_t n = Utf8Length(name.substr(i));
        const std::uint32_t c = n ? Utf8CodePoint(name.substr(i), n) : 0;
        if (n == 0 || c >= kByteBase || (!IsXmlChar(c)))
        {
            // Not a character XML carries, or one of those standing for bytes: byte by byte.
            for (std::size_t k = 0; k < (n ? n : 1); ++k)
                AppendByteReference(sOut, static_cast<unsigned char>(name[i + k]));
            i += n ? n : 1;
            continue;
        }
        if (c == '\t')
            sOut += "&#9;";
        else if (c == '\n')
            sOut += "&#10;";
        else if (c == '\r')
            sOut += "&#13;";
        else if (n == 1)
            sOut += EscapeXml(name.substr(i, 1));
        else
            sOut.append(name, i, n);
        i += n;
    }
    return sOut;
}

std::string UnescapeFileName(std::string_view text)
{
    std::string sOut;
    sOut.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const std::size_t n = Utf8Length(text.substr(i));
        if (n == 4)
        {
            const std::uint32_t c = Utf8CodePoint(text.substr(i), n);
            if (c >= kByteBase)
            {
                sOut += char(c - kByteBase);
                i += n;
                continue;
            }
        }
        const std::size_t nTake = n ? n : 1;
        sOut.append(text, i, nTake);
        i += nTake;
    }
    return sOut;
}

bool UnescapeXml(std::string_view text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '&')
        {
            out += text[i];
            continue;
        }
        const std::size_t nEnd = text.find(';', i + 1);
        if (nEnd == std::string_view::npos || nEnd - i > 12 || !DecodeReference(text.substr(i + 1, nEnd - i - 1), out))
            return false;
        i = nEnd;
    }
    return true;
}

const std::string* SXmlElement::FindAttribute(std::string_view name) const
{
    for (const auto& [sName, sValue] : aAttributes)
        if (sName == name)
            return &sValue;
    return nullptr;
}

namespace
{

class CReader
{
public:
    explicit CReader(std::string_view text) : m_text(text) {}

    bool Document(SXmlElement& root)
    {
        SkipSpace();
        if (!Element(root, 1))
            return false;
        SkipSpace();
        if (m_nPos != m_text.size())
            return Fail(Peek() == '<' ? "a second root element" : "text after the root element");
        return true;
    }

    std::string m_sError;

private:
    bool Fail(const char* pszWhy)
    {
        if (m_sError.empty())
            m_sError = std::string(pszWhy) + " at byte " + std::to_string(m_nPos);
        return false;
    }

    char Peek() const { return m_nPos < m_text.size() ? m_text[m_nPos] : '\0'; }
    bool AtEnd() const { return m_nPos >= m_text.size(); }
    bool Take(char c)
    {
        if (Peek() != c || AtEnd())
            return false;
        ++m_nPos;
        return true;
    }
    bool Starts(std::string_view s) const { return m_text.substr(m_nPos, s.size()) == s; }

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void SkipSpace()
    {
        while (!AtEnd() && IsSpace(m_text[m_nPos]))
            ++m_nPos;
    }

    static bool IsNameStart(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (std::uint8_t(c) >= 0x80);
    }
    static bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    bool Name(std::string& sName)
    {
        if (AtEnd() || !IsNameStart(m_text[m_nPos]))
            return Fail("a name expected");
        const std::size_t nStart = m_nPos;
        while (!AtEnd() && IsNameChar(m_text[m_nPos]))
            ++m_nPos;
        sName.assign(m_text.substr(nStart, m_nPos - nStart));
        return true;
    }

    bool AttributeValue(std::string& sValue)
    {
        const char cQuote = Peek();
        if (cQuote != '"' && cQuote != '\'')
            return Fail("a quoted value expected");
        ++m_nPos;
        const std::size_t nEnd = m_text.find(cQuote, m_nPos);
        if (nEnd == std::string_view::npos)
            return Fail("an unterminated value");
        const std::string_view raw = m_text.substr(m_nPos, nEnd - m_nPos);
        if (raw.find('<') != std::string_view::npos)
            return Fail("'<' in a value");
        if (!UnescapeXml(raw, sValue))
            return Fail("a malformed reference in a value");
        m_nPos = nEnd + 1;
        return true;
    }

    bool Element(SXmlElement& element, int nDepth)
    {
        if (nDepth > kMaxXmlDepth)
            return Fail("elements nested too deep");
        element.nBegin = m_nPos;
        if (!Take('<'))
            return Fail("'<' expected");
        if (!Name(element.sName))
            return false;
        for (;;)
        {
            const bool bSpace = !AtEnd() && IsSpace(Peek());
            SkipSpace();
            if (Starts("/>"))
            {
                m_nPos += 2;
                element.nEnd = element.nContentBegin = element.nContentEnd = m_nPos;
                return true;
            }
            if (Take('>'))
                break;
            if (!bSpace)
                return Fail("white space expected before an attribute");
            std::pair<std::string, std::string> attribute;
            if (!Name(attribute.first))
                return false;
            SkipSpace();
            if (!Take('='))
                return Fail("'=' expected");
            SkipSpace();
            if (!AttributeValue(attribute.second))
                return false;
            if (element.FindAttribute(attribute.first))
                return Fail("a repeated attribute");
            element.aAttributes.push_back(std::move(attribute));
        }
        element.nContentBegin = m_nPos;
        for (;;)
        {
            if (AtEnd())
                return Fail("an unclosed element");
            if (Starts("</"))
            {
                element.nContentEnd = m_nPos;
                m_nPos += 2;
                std::string sName;
                if (!Name(sName))
                    return false;
                if (sName != element.sName)
                    return Fail("a mismatched end tag");
                SkipSpace();
                if (!Take('>'))
                    return Fail("'>' expected");
                element.nEnd = m_nPos;
                return true;
            }
            if (Starts("<![CDATA["))
            {
                m_nPos += 9;
                const std::size_t nEnd = m_text.find("]]>", m_nPos);
                if (nEnd == std::string_view::npos)
                    return Fail("an unterminated CDATA section");
                element.sText.append(m_text.substr(m_nPos, nEnd - m_nPos));
                m_nPos = nEnd + 3;
                continue;
            }
            if (Peek() == '<')
            {
                if (Starts("<!") || Starts("<?"))
                    return Fail("a declaration, comment or processing instruction");
                SXmlElement child;
                if (!Element(child, nDepth + 1))
                    return false;
                element.sText += child.sText;
                element.aChildren.push_back(std::move(child));
                continue;
            }
            const std::size_t nStart = m_nPos;
            while (!AtEnd() && m_text[m_nPos] != '<')
                ++m_nPos;
            const std::string_view raw = m_text.substr(nStart, m_nPos - nStart);
            if (raw.find("]]>") != std::string_view::npos)
                return Fail("']]>' in text");
            std::string sText;
            if (!UnescapeXml(raw, sText))
                return Fail("a malformed reference in text");
            element.sText += sText;
        }
    }

    std::string_view m_text;
    std::size_t m_nPos = 0;
};

} // namespace

bool ParseXml(std::string_view text, SXmlElement& root, std::string& sError)
{
    root = SXmlElement();
    CReader reader(text);
    if (reader.Document(root))
    {
        sError.clear();
        return true;
    }
    sError = reader.m_sError.empty() ? std::string("not well-formed") : reader.m_sError;
    root = SXmlElement();
    return false;
}

} // namespace QM::DbgChannel
