#include "Lib/xml/XmlEscape.h"

#include "Win/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace QM::XML
{

namespace
{

// The entity of a character with a meaning in markup; null for the others
// (and for the apostrophe when it is to stay as it is).
template <class TChar> const char* MarkupEntity(TChar ch, bool bApostrophe)
{
    switch (ch)
    {
    case TChar('&'):
        return "&amp;";
    case TChar('<'):
        return "&lt;";
    case TChar('>'):
        return "&gt;";
    case TChar('\''):
        return bApostrophe ? "&apos;" : nullptr;
    case TChar('"'):
        return "&quot;";
    default:
        return nullptr;
    }
}

template <class TChar> void AppendAscii(std::basic_string<TChar>& sOut, const char* psz)
{
    for (const char* p = psz; *p; ++p)
        sOut += TChar(*p);
}

template <class TChar> std::basic_string<TChar> Escape(std::basic_string_view<TChar> sText)
{
    std::basic_string<TChar> sOut;
    sOut.reserve(sText.size());
    for (const TChar ch : sText)
    {
        if (const char* pszEntity = MarkupEntity(ch, true))
            AppendAscii(sOut, pszEntity);
        else
            sOut += ch;
    }
    return sOut;
}

// The characters of XML 1.0's Char production.
bool IsXmlChar(wchar_t ch)
{
    const auto c = static_cast<std::uint32_t>(ch);
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    if (c <= 0xD7FF)
        return true;
    if (c < 0xE000)
        return false; // surrogates, also those that stand for undecodable bytes
    if (c <= 0xFFFD)
        return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// A run of characters beyond ASCII that XML carries, in either kind of string: wide as it is,
// in UTF-8 as its bytes (no byte of them has a meaning in markup).
void AppendRun(std::wstring& sOut, std::wstring_view sRun)
{
    sOut += sRun;
}
void AppendRun(std::string& sOut, std::wstring_view sRun)
{
    sOut += Win::ToUtf8(sRun);
}

// The ASCII characters that go out as they are, printable and without a meaning in markup: bit 0
// where the apostrophe is escaped, bit 1 where it is kept.
constexpr std::array<unsigned char, 0x80> kPlainAscii = []
{
    std::array<unsigned char, 0x80> a{};
    for (std::size_t c = 0x20; c < a.size(); ++c)
        a[c] = 3;
    a['&'] = a['<'] = a['>'] = a['"'] = 0;
    a['\''] = 2;
    return a;
}();

// The plain characters copied at a time (a member of a code model's cache is some 300).
constexpr std::size_t kPlainStretch = 256;

template <class TString> void AppendAttribute(TString& sOut, std::wstring_view sText, bool bApostrophe)
{
    using TChar = typename TString::value_type;
    const unsigned char nPlainBit = bApostrophe ? 1 : 2;
    for (std::size_t nAt = 0; nAt < sText.size(); ++nAt)
    {
        // A run of plain characters (most of a text: a name, a path) is copied as it is scanned,
        // in one pass: a cache of the code model writes a path into every member's location. Room
        // is made a stretch at a time and what the run leaves of it dropped, so that a text of
        // many entities does not clear the room for its whole rest at each of them.
        for (;;)
        {
            const std::size_t nRoom = std::min(sText.size() - nAt, kPlainStretch);
            const std::size_t nOld = sOut.size();
            sOut.resize(nOld + nRoom);
            TChar* pTo = sOut.data() + nOld;
            const std::size_t nStop = nAt + nRoom;
            std::size_t nPlain = nAt;
            for (; nPlain < nStop; ++nPlain)
            {
                const auto c = static_cast<std::uint32_t>(sText[nPlain]);
                if (c >= kPlainAscii.size() || (kPlainAscii[c] & nPlainBit) == 0)
                    break;
                *pTo++ = TChar(c);
            }
            sOut.resize(nOld + (nPlain - nAt));
            nAt = nPlain;
            if (nPlain < nStop || nAt == sText.size())
                break;
        }
        if (nAt == sText.size())
            break;
        const wchar_t ch = sText[nAt];
        if (const char* pszEntity = MarkupEntity(ch, bApostrophe))
            AppendAscii(sOut, pszEntity);
        else if (ch == L'\t' || ch == L'\n' || ch == L'\r')
        {
            AppendAscii(sOut, "&#");
            AppendAscii(sOut, std::to_string(static_cast<int>(ch)).c_str());
            AppendAscii(sOut, ";");
        }
        else if (!IsXmlChar(ch))
            continue;
        else if (static_cast<std::uint32_t>(ch) < 0x80)
            sOut += TChar(ch);
        else
        {
            std::size_t nEnd = nAt + 1;
            while (nEnd < sText.size() && static_cast<std::uint32_t>(sText[nEnd]) >= 0x80 && IsXmlChar(sText[nEnd]))
                ++nEnd;
            AppendRun(sOut, sText.substr(nAt, nEnd - nAt));
            nAt = nEnd - 1;
        }
    }
}

} // namespace

std::wstring EscapeXmlAttribute(std::wstring_view sText, bool bApostrophe)
{
    std::wstring sOut;
    sOut.reserve(sText.size());
    AppendAttribute(sOut, sText, bApostrophe);
    return sOut;
}

void AppendEscapedXmlAttribute(std::string& sOut, std::wstring_view sText, bool bApostrophe)
{
    AppendAttribute(sOut, sText, bApostrophe);
}

void AppendEscapedXmlAttribute(std::wstring& sOut, std::wstring_view sText, bool bApostrophe)
{
    AppendAttribute(sOut, sText, bApostrophe);
}

std::wstring EscapeXml(std::wstring_view sText)
{
    return Escape(sText);
}

std::string EscapeXml(std::string_view sText)
{
    return Escape(sText);
}

void AppendEscapedXml(std::string& sOut, std::wstring_view sText)
{
    for (std::size_t nAt = 0; nAt < sText.size(); ++nAt)
    {
        const wchar_t ch = sText[nAt];
        if (static_cast<std::uint32_t>(ch) >= 0x80)
        {
            // No byte of a character beyond ASCII has a meaning in markup: the run goes as it is.
            std::size_t nEnd = nAt + 1;
            while (nEnd < sText.size() && static_cast<std::uint32_t>(sText[nEnd]) >= 0x80)
                ++nEnd;
            sOut += Win::ToUtf8(sText.substr(nAt, nEnd - nAt));
            nAt = nEnd - 1;
        }
        else if (const char* pszEntity = MarkupEntity(ch, true))
            sOut += pszEntity;
        else
            sOut += char(ch);
    }
}

std::wstring WrapInCData(std::wstring_view sText)
{
    std::wstring sOut = L"<![CDATA[";
    std::size_t nFrom = 0;
    for (std::size_t n = sText.find(L"]]>"); n != std::wstring_view::npos; n = sText.find(L"]]>", nFrom))
    {
        sOut.append(sText, nFrom, n + 2 - nFrom);
        sOut += L"]]><![CDATA[";
        nFrom = n + 2;
    }
    sOut.append(sText.substr(nFrom));
    return sOut + L"]]>";
}

} // namespace QM::XML
