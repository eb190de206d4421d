#include "Lib/xml/XmlEscape.h"

#include "Win/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    if constexpr (sizeof(TChar) == 1)
        sOut.append(psz);
    else
        for (const char* p = psz; *p; ++p)
            sOut += TChar(*p);
}

// The character reference of a line break or a tab, which an attribute value keeps only so (a
// reader turns a plain one into a space); null for the others. A doc comment holds many.
const char* BreakReference(wchar_t ch)
{
    switch (ch)
    {
    case L'\t':
        return "&#9;";
    case L'\n':
        return "&#10;";
    case L'\r':
        return "&#13;";
    default:
        return nullptr;
    }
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

// Copies the plain characters at the start of [pFrom, pEnd) eight at a time, as far as eight in a
// row are plain (the caller's character loop takes the rest); returns how many it copied. The
// test is kPlainAscii's: 0x20 to 0x7f without the markup characters, the apostrophe by bApostrophe.
template <class TChar> std::size_t CopyPlainBlocks(const wchar_t* pFrom, const wchar_t* pEnd, TChar* pTo, bool bApostrophe)
{
    std::size_t nCopied = 0;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    const __m128i sign = _mm_set1_epi32(INT32_MIN);
    const __m128i first = _mm_set1_epi32(0x20);
    // Below this (signed, after the sign flip) lies 0x20 to 0x7f.
    const __m128i limit = _mm_set1_epi32(static_cast<int>(0x80000060u));
    const __m128i amp = _mm_set1_epi32('&'), lt = _mm_set1_epi32('<'), gt = _mm_set1_epi32('>');
    const __m128i quot = _mm_set1_epi32('"');
    // Where the apostrophe stays, its test compares with a value no character has.
    const __m128i apos = _mm_set1_epi32(bApostrophe ? '\'' : -1);
    const auto Plain = [&](__m128i v)
    {
        const __m128i inRange = _mm_cmplt_epi32(_mm_xor_si128(_mm_sub_epi32(v, first), sign), limit);
        const __m128i markup =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(v, amp), _mm_cmpeq_epi32(v, lt)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(v, gt), _mm_cmpeq_epi32(v, quot)),
                                      _mm_cmpeq_epi32(v, apos)));
        return _mm_andnot_si128(markup, inRange);
    };
    // Sixteen at a time first, tested as bytes: the packs saturate, so that every character
    // from 0x80 up (and any value no character has) becomes a byte from 0x80 up, which the
    // signed range test refuses as it refuses the controls below 0x20; a block that passes is
    // its own UTF-8. A member of a code model's cache is mostly such blocks.
    const __m128i firstByte = _mm_set1_epi8(0x1F);
    const __m128i ampByte = _mm_set1_epi8('&'), ltByte = _mm_set1_epi8('<'), gtByte = _mm_set1_epi8('>');
    const __m128i quotByte = _mm_set1_epi8('"');
    // Where the apostrophe stays, a byte that never passes the range test stands for it.
    const __m128i aposByte = _mm_set1_epi8(bApostrophe ? '\'' : char(0xFF));
    while (pEnd - pFrom >= 16)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFrom));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFrom + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFrom + 8));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFrom + 12));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        const __m128i markup =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, ampByte), _mm_cmpeq_epi8(bytes, ltByte)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, gtByte), _mm_cmpeq_epi8(bytes, quotByte)),
                                      _mm_cmpeq_epi8(bytes, aposByte)));
        if (_mm_movemask_epi8(_mm_andnot_si128(markup, _mm_cmpgt_epi8(bytes, firstByte))) != 0xFFFF)
            break;
        if constexpr (sizeof(TChar) == 1)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo), bytes);
        else
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo + 4), b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo + 8), c);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo + 12), d);
        }
        pFrom += 16;
        pTo += 16;
        nCopied += 16;
    }
    while (pEnd - pFrom >= 8)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFrom));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFrom + 4));
        if (_mm_movemask_epi8(_mm_and_si128(Plain(a), Plain(b))) != 0xFFFF)
            break;
        if constexpr (sizeof(TChar) == 1)
        {
            // Every value is below 0x80: both narrowings keep it.
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128());
            _mm_storel_epi64(reinterpret_cast<__m128i*>(pTo), bytes);
        }
        else
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pTo + 4), b);
        }
        pFrom += 8;
        pTo += 8;
        nCopied += 8;
    }
#else
    (void)pFrom, (void)pEnd, (void)pTo, (void)bApostrophe;
#endif
    return nCopied;
}

template <class TString> void AppendAttribute(TString& sOut, std::wstring_view sText, bool bApostrophe)
{
    using TChar = typename TString::value_type;
    const unsigned char nPlainBit = bApostrophe ? 1 : 2;
    for (std::size_t nAt = 0; nAt < sText.size(); ++nAt)
    {
        // A run of plain characters (most of a text: a name, a path) is copied as it is scanned,
        // in one pass: a cache of the code model writes a path into every member's location. It
        // goes a stretch at a time through a buffer of its own and is appended from there (room
        // made in the string would be cleared first, at every entity of the text).
        for (;;)
        {
            const std::size_t nRoom = std::min(sText.size() - nAt, kPlainStretch);
            TChar aRun[kPlainStretch];
            TChar* pTo = aRun;
            const std::size_t nStop = nAt + nRoom;
            std::size_t nPlain = nAt;
            const std::size_t nBlocks = CopyPlainBlocks(sText.data() + nAt, sText.data() + nStop, pTo, bApostrophe);
            nPlain += nBlocks;
            pTo += nBlocks;
            for (; nPlain < nStop; ++nPlain)
            {
                const auto c = static_cast<std::uint32_t>(sText[nPlain]);
                if (c >= kPlainAscii.size() || (kPlainAscii[c] & nPlainBit) == 0)
                    break;
                *pTo++ = TChar(c);
            }
            sOut.append(aRun, nPlain - nAt);
            nAt = nPlain;
            if (nPlain < nStop || nAt == sText.size())
                break;
        }
        if (nAt == sText.size())
            break;
        const wchar_t ch = sText[nAt];
        if (const char* pszEntity = MarkupEntity(ch, bApostrophe))
            AppendAscii(sOut, pszEntity);
        else if (const char* pszReference = BreakReference(ch))
            AppendAscii(sOut, pszReference);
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
