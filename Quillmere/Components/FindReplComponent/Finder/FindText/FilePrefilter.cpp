#include "Quillmere/Components/FindReplComponent/Finder/FindText/FilePrefilter.h"

#include "Interface/Encoding/IEncoding.h"
#include "Lib/textfile/TextFile.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/WordDelimiters.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace QM::Find
{

namespace
{

unsigned char FoldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The characters outside ASCII that the matcher's lower-casing turns into an ASCII one, found
// once by asking the lower-casing itself.
const std::vector<wchar_t>& NonAsciiLoweringToAscii()
{
    static const std::vector<wchar_t> s_aChars = []
    {
        std::vector<wchar_t> aChars;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c)
        {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            if (static_cast<unsigned>(Win::ToLowerChar(static_cast<wchar_t>(c))) < 0x80)
                aChars.push_back(static_cast<wchar_t>(c));
        }
        return aChars;
    }();
    return s_aChars;
}

std::string Utf8Of(char32_t c)
{
    std::string s;
    if (c < 0x800)
    {
        s += static_cast<char>(0xC0 | (c >> 6));
    }
    else if (c < 0x10000)
    {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    else
    {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
}

// A pattern whose every character the decoder gives from its UTF-8 form alone: no line break
// or NUL, which the decoder changes, and no escape of a byte that is not UTF-8.
bool IsPlainText(std::wstring_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](wchar_t c) {
        return c > 0 && c != L'\r' && c != L'\n' && (c < 0xD800 || c > 0xDFFF) && static_cast<unsigned>(c) <= 0x10FFFF;
    });
}

bool IsPlainAscii(std::wstring_view s)
{
    // Line breaks and NUL are left to the decoder, which changes them.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](wchar_t c)
                                     { return c > 0 && c < 0x80 && c != L'\r' && c != L'\n'; });
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// UTF-8 as the standard defines it: no overlong form, no surrogate, nothing past U+10FFFF and
// no sequence cut off. The reader decodes each such sequence to one character; anything else
// it may decode otherwise (a byte at a time), so those files are decoded to be searched.
bool IsStrictUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    const auto cont = [&](std::size_t k, unsigned char lo, unsigned char hi)
    { return i + k < n && p[i + k] >= lo && p[i + k] <= hi; };
    while (i < n)
    {
#ifdef __SSE2__
        while (i + 16 <= n && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) == 0)
            i += 16;
        if (i >= n)
            break;
#endif
        const unsigned char b = p[i];
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t nLength = 0;
        if (b >= 0xC2 && b <= 0xDF)
            nLength = cont(1, 0x80, 0xBF) ? 2 : 0;
        else if (b == 0xE0)
            nLength = cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        else if (b == 0xED)
            nLength = cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
        else if (b >= 0xE1 && b <= 0xEF)
            nLength = cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        else if (b == 0xF0)
            nLength = cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        else if (b >= 0xF1 && b <= 0xF3)
            nLength = cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        else if (b == 0xF4)
            nLength = cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        if (nLength == 0)
            return false;
        i += nLength;
    }
    return true;
}

// Whether every character below U+0080 of a text read in the code page is the one byte of its
// value: no other byte, and no sequence of bytes, gives one (bFolded: nor lower-cases to one).
// Then a text whose bytes lack the pattern's holds no match when read in that page. Asked of
// the page's own decoder once.
bool DecodesAsciiAlone(unsigned nCodePage, bool bFolded)
{
    Win::SCodePageInfo info;
    if (!Win::GetCodePageInfo(nCodePage, info))
        return false;
    if (info.nCodePage == Win::CP_UTF8)
        return true; // bytes that are not UTF-8 become escapes outside ASCII
    if (info.nCodePage == Win::CP_UTF16LE || info.nCodePage == Win::CP_UTF16BE)
        return false;
    const auto decoded = [&](std::initializer_list<unsigned char> aBytes)
    {
        const std::string bytes(aBytes.begin(), aBytes.end());
        std::wstring s = Win::MultiByteToWide(nCodePage, bytes);
        // A character that lower-cases to ASCII stands for two ASCII characters no byte gave,
        // which neither test below lets pass.
        if (bFolded && std::any_of(s.begin(), s.end(), [](wchar_t ch) {
                return static_cast<unsigned>(ch) >= 0x80 && static_cast<unsigned>(Win::ToLowerChar(ch)) < 0x80;
            }))
            s = L"\x01\x01";
        return s;
    };
    for (unsigned b = 1; b < 0x80; ++b)
        if (decoded({static_cast<unsigned char>(b)}) != std::wstring(1, static_cast<wchar_t>(b)))
            return false;
    for (unsigned lead = 0x80; lead < 0x100; ++lead)
    {
        const std::wstring sAlone = decoded({static_cast<unsigned char>(lead)});
        if (std::any_of(sAlone.begin(), sAlone.end(), [](wchar_t c) { return static_cast<unsigned>(c) < 0x80; }))
            return false;
        if (info.nMaxCharSize < 2)
            continue;
        // A pair gives one character outside ASCII, or the lead's escape and the trail byte
        // read alone.
        for (unsigned trail = 0; trail < 0x100; ++trail)
        {
            const std::wstring s = decoded({static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)});
            for (std::size_t i = 0; i < s.size(); ++i)
                if (static_cast<unsigned>(s[i]) < 0x80 && (i + 1 != s.size() || static_cast<unsigned>(s[i]) != trail))
                    return false;
        }
    }
    return true;
}

bool DecodesAsciiAloneCached(int nCodePage, bool bFolded)
{
    static std::mutex s_lock;
    static std::map<std::pair<int, bool>, bool> s_verdicts;
    std::lock_guard<std::mutex> lock(s_lock);
    const auto it = s_verdicts.find({nCodePage, bFolded});
    if (it != s_verdicts.end())
        return it->second;
    // The service's own UTF-8 entries (with and without the mark) and its UTF-16 ones.
    const bool bAlone = nCodePage == -3 || nCodePage == -4 ? true
                        : nCodePage < 0                      ? false
                                                             : DecodesAsciiAlone(static_cast<unsigned>(nCodePage), bFolded);
    s_verdicts.emplace(std::make_pair(nCodePage, bFolded), bAlone);
    return bAlone;
}

// Whether a file's bytes without a byte-order mark, not in UTF-8, are read in an encoding that
// reads ASCII characters alone, whichever the detection chooses: one of the service's code
// pages it weighs, or the default encoding.
bool EveryDetectedEncodingReadsAsciiAlone(QM::Encoding::IEncoding* pService, bool bFolded)
{
    if (QM::Encoding::IEnc* pDefault = pService->GetDefaultEncoding();
        !pDefault || !DecodesAsciiAloneCached(pDefault->GetCodePage(), bFolded))
        return false;
    for (QM::Encoding::IEnc* pEnc : pService->GetEncodings())
    {
        const int nCodePage = pEnc->GetCodePage();
        if (nCodePage >= 0 && nCodePage != 21027 && !DecodesAsciiAloneCached(nCodePage, bFolded))
            return false;
    }
    return true;
}

// Whether a text read in the code page from these bytes may hold the pattern: in UTF-8 only
// where they hold its UTF-8 form (a byte that is not UTF-8 is read as an escape), in another
// page only where they hold the page's form of it (each character of a page has one form),
// never in a page that lacks one of its characters; in UTF-16 it may.
bool MayHoldIn(int nCodePage, std::wstring_view sPattern, std::string_view bytes)
{
    Win::SCodePageInfo info;
    if (nCodePage == -3 || nCodePage == -4 ||
        (nCodePage >= 0 && Win::GetCodePageInfo(static_cast<unsigned>(nCodePage), info) && info.nCodePage == Win::CP_UTF8))
        return bytes.find(Win::ToUtf8(std::wstring(sPattern))) != std::string_view::npos;
    if (nCodePage < 0 || info.nCodePage == Win::CP_UTF16LE || info.nCodePage == Win::CP_UTF16BE)
        return true;
    const std::string sForm = Win::WideToMultiByte(info.nCodePage, sPattern);
    return Win::MultiByteToWide(info.nCodePage, sForm) == sPattern && bytes.find(sForm) != std::string_view::npos;
}

// Where the escape at i (a backslash before a letter or digit) ends: its letter and what it
// takes after it (a number, a name, a property in braces).
std::size_t EscapeEnd(std::wstring_view e, std::size_t i)
{
    const auto at = [&](std::size_t k) { return k < e.size() ? e[k] : L'\0'; };
    const auto closing = [&](std::size_t k, wchar_t close)
    {
        const std::size_t n = e.find(close, k + 1);
        return n == std::wstring_view::npos ? e.size() : n + 1;
    };
    const auto digits = [&](std::size_t k, std::size_t nMax, bool bHex)
    {
        const std::size_t nLast = std::min(e.size(), k + nMax);
        while (k < nLast && ((e[k] >= L'0' && e[k] <= L'9') || (bHex && (e[k] | 0x20) >= L'a' && (e[k] | 0x20) <= L'f')))
            ++k;
        return k;
    };
    const wchar_t c = e[i + 1];
    const std::size_t k = i + 2;
    switch (c)
    {
    case L'x':
        return at(k) == L'{' ? closing(k, L'}') : digits(k, 2, true);
    case L'o':
    case L'N':
        return at(k) == L'{' ? closing(k, L'}') : k;
    case L'p':
    case L'P':
        return at(k) == L'{' ? closing(k, L'}') : std::min(k + 1, e.size());
    case L'c':
        return std::min(k + 1, e.size());
    case L'g':
    case L'k':
        if (at(k) == L'{' || at(k) == L'<' || at(k) == L'\'')
            return closing(k, at(k) == L'{' ? L'}' : at(k) == L'<' ? L'>' : L'\'');
        return digits(at(k) == L'-' || at(k) == L'+' ? k + 1 : k, e.size(), false);
    default:
        return c >= L'0' && c <= L'9' ? digits(k, c == L'0' ? 2 : e.size(), false) : k;
    }
}

// Where the class that opens at i ends (after its "]").
std::size_t ClassEnd(std::wstring_view e, std::size_t i)
{
    std::size_t k = i + 1;
    // A "]" right after "[" or "[^" is a member, not the end.
    if (k < e.size() && e[k] == L'^')
        ++k;
    if (k < e.size() && e[k] == L']')
        ++k;
    while (k < e.size() && e[k] != L']')
    {
        if (e[k] == L'\\' && k + 1 < e.size())
            k += 2;
        else if (e[k] == L'[' && k + 1 < e.size() && e[k + 1] == L':' && e.find(L":]", k + 2) != std::wstring_view::npos)
            k = e.find(L":]", k + 2) + 2; // a POSIX class such as [:alpha:]
        else
            ++k;
    }
    return std::min(k + 1, e.size());
}

// Where the group that opens at i ends (after its ")").
std::size_t GroupEnd(std::wstring_view e, std::size_t i)
{
    int nDepth = 0;
    for (std::size_t k = i; k < e.size();)
    {
        const wchar_t c = e[k];
        if (c == L'\\' && k + 1 < e.size() && e[k + 1] == L'Q')
        {
            const std::size_t nEnd = e.find(L"\\E", k + 2);
            k = nEnd == std::wstring_view::npos ? e.size() : nEnd + 2;
        }
        else if (c == L'\\')
            k += 2;
        else if (c == L'[')
            k = ClassEnd(e, k);
        else
        {
            if (c == L'(')
                ++nDepth;
            else if (c == L')' && --nDepth == 0)
                return k + 1;
            ++k;
        }
    }
    return e.size();
}

// A literal text that every match of an expression holds, in ASCII characters (empty when
// there is none to be sure of): the longest run of plain characters at its top level (a
// backslash before punctuation other than the word anchors "<" and ">" quotes one), a character
// that a quantifier lets be absent left out. An alternative at the top level lets a match do
// without it; an option for blanks and comments, or a comment, hides where the alternatives
// are, so those expressions have none either.
std::string RequiredLiteral(std::wstring_view expression)
{
    int nDepth = 0;
    bool bInClass = false;
    for (std::size_t i = 0; i < expression.size(); ++i)
    {
        const wchar_t c = expression[i];
        if (c == L'\\' && i + 1 < expression.size())
        {
            if (expression[i + 1] == L'Q')
            {
                const std::size_t nEnd = expression.find(L"\\E", i + 2);
                if (nEnd == std::wstring_view::npos)
                    break;
                i = nEnd;
            }
            ++i;
            continue;
        }
        if (bInClass)
        {
            if (c == L'[' && i + 1 < expression.size() && expression[i + 1] == L':')
            {
                const std::size_t nClose = expression.find(L":]", i + 2);
                if (nClose != std::wstring_view::npos)
                    i = nClose + 1;
            }
            else if (c == L']')
                bInClass = false;
            continue;
        }
        if (c == L'[')
        {
            bInClass = true;
            // A "]" right after "[" or "[^" is a member, not the end.
            for (const wchar_t member : {L'^', L']'})
                if (i + 1 < expression.size() && expression[i + 1] == member)
                    ++i;
        }
        else if (c == L'(')
        {
            ++nDepth;
            if (i + 1 < expression.size() && expression[i + 1] == L'?')
            {
                std::size_t k = i + 2;
                while (k < expression.size() && ((expression[k] >= L'a' && expression[k] <= L'z') ||
                                                  (expression[k] >= L'A' && expression[k] <= L'Z') ||
                                                  expression[k] == L'^' || expression[k] == L'-'))
                    if (expression[k++] == L'x')
                        return {};
                if (k < expression.size() && expression[k] == L'#')
                    return {};
            }
        }
        else if (c == L')')
            --nDepth;
        else if (c == L'|' && nDepth <= 0)
            return {};
    }
    static constexpr std::wstring_view kSpecial = L"\\^$.[|()?*+{";
    std::string sLongest;
    std::string sRun;
    bool bLastIsChar = false;
    const auto endRun = [&]
    {
        if (sRun.size() > sLongest.size())
            sLongest = sRun;
        sRun.clear();
        bLastIsChar = false;
    };
    const auto dropOptional = [&]
    {
        if (bLastIsChar)
            sRun.pop_back();
        endRun();
    };
    for (std::size_t i = 0; i < expression.size();)
    {
        const wchar_t c = expression[i];
        if (c == L'\\' && i + 1 < expression.size())
        {
            const wchar_t next = expression[i + 1];
            const bool bAlnum = (next >= L'0' && next <= L'9') || ((next | 0x20) >= L'a' && (next | 0x20) <= L'z');
            if (next > 0x20 && next < 0x7F && !bAlnum && next != L'<' && next != L'>')
            {
                sRun += static_cast<char>(next);
                bLastIsChar = true;
                i += 2;
                continue;
            }
            endRun();
            if (next == L'Q')
            {
                const std::size_t nEnd = expression.find(L"\\E", i + 2);
                i = nEnd == std::wstring_view::npos ? expression.size() : nEnd + 2;
            }
            else
                i = bAlnum ? EscapeEnd(expression, i) : i + 2;
            continue;
        }
        switch (c)
        {
        case L'[':
            endRun();
            i = ClassEnd(expression, i);
            continue;
        case L'(':
            // An option set for the rest ((?i)) may change how the characters after it match.
            if (i + 1 < expression.size() && expression[i + 1] == L'?')
            {
                std::size_t k = i + 2;
                while (k < expression.size() && (((expression[k] | 0x20) >= L'a' && (expression[k] | 0x20) <= L'z') ||
                                                  expression[k] == L'-' || expression[k] == L'^'))
                    ++k;
                if (k < expression.size() && expression[k] == L')')
                {
                    endRun();
                    return sLongest;
                }
            }
            endRun();
            i = GroupEnd(expression, i);
            continue;
        case L'?':
        case L'*':
            dropOptional();
            break;
        case L'{':
        {
            // A repeat ({2}, {0,3}, {1,}) of at least one keeps its character, one that allows
            // none does not; a "{" that is no repeat ends the run.
            std::size_t k = i + 1;
            int nMin = 0;
            for (; k < expression.size() && expression[k] >= L'0' && expression[k] <= L'9'; ++k)
                nMin = std::min(nMin * 10 + static_cast<int>(expression[k] - L'0'), 1000);
            const bool bMin = k > i + 1;
            if (bMin && k < expression.size() && expression[k] == L',')
                ++k;
            while (k < expression.size() && expression[k] >= L'0' && expression[k] <= L'9')
                ++k;
            if (!bMin || k >= expression.size() || expression[k] != L'}')
            {
                endRun();
                ++i;
                continue;
            }
            if (nMin > 0)
                endRun();
            else
                dropOptional();
            i = k + 1;
            continue;
        }
        default:
            if (c < 0x20 || c >= 0x7F || kSpecial.find(c) != std::wstring_view::npos)
                endRun();
            else
            {
                sRun += static_cast<char>(c);
                bLastIsChar = true;
            }
            break;
        }
        ++i;
    }
    endRun();
    return sLongest;
}

bool IsDelimiterByte(unsigned char c)
{
    // A byte of a longer sequence is part of a character outside ASCII: a word character.
    return c < 0x80 && IsDelimiter(static_cast<wchar_t>(c));
}

} // namespace

CFilePrefilter::CFilePrefilter(std::wstring_view sPattern, bool bMatchCase, bool bExpression, bool bWholeWords)
    : m_bMatchCase(bMatchCase), m_bWholeWords(bWholeWords), m_bExpression(bExpression)
{
    if (bExpression)
    {
        // An expression knows neither match case nor whole words. Every file of UTF-8 is
        // searched in its bytes; one that lacks a literal text every match holds is passed
        // over.
        m_bMatchCase = true;
        m_bWholeWords = false;
        m_sBytes = RequiredLiteral(sPattern);
        m_bActive = true;
        return;
    }
    if (bMatchCase && !IsPlainAscii(sPattern) && IsPlainText(sPattern))
    {
        // With match case, the pattern occurs in a text of strictly valid UTF-8 exactly where
        // its UTF-8 bytes occur (no sequence starts inside another). A file in another
        // encoding may hold its characters in other bytes: it is decoded.
        m_sBytes = Win::ToUtf8(std::wstring(sPattern));
        m_bAscii = false;
        m_bActive = true;
        return;
    }
    const std::wstring sSought = bMatchCase ? std::wstring(sPattern) : Win::ToLowerCase(std::wstring(sPattern));
    if (!IsPlainAscii(sSought) || sSought.size() != sPattern.size())
        return;
    if (!bMatchCase)
    {
        // The byte comparison folds ASCII letters alone: it must be the matcher's lower-casing there.
        for (wchar_t c = 1; c < 0x80; ++c)
            if (Win::ToLowerChar(c) != static_cast<wchar_t>(FoldAscii(static_cast<unsigned char>(c))))
                return;
        for (const wchar_t c : NonAsciiLoweringToAscii())
            if (sSought.find(Win::ToLowerChar(c)) != std::wstring::npos)
                m_aOtherForms.push_back(Utf8Of(static_cast<char32_t>(c)));
    }
    m_sBytes.assign(sSought.begin(), sSought.end());
    m_bActive = true;
}

bool CFilePrefilter::EqualAt(const unsigned char* p) const
{
    const auto* q = reinterpret_cast<const unsigned char*>(m_sBytes.data());
    const std::size_t nLength = m_sBytes.size();
    if (m_bMatchCase)
        return std::memcmp(p, q, nLength) == 0;
    for (std::size_t i = 0; i < nLength; ++i)
        if (FoldAscii(p[i]) != q[i])
            return false;
    return true;
}

std::size_t CFilePrefilter::Find(std::string_view bytes, std::size_t nFrom) const
{
    const std::size_t nLength = m_sBytes.size();
    if (nFrom > bytes.size() || bytes.size() - nFrom < nLength)
        return std::string_view::npos;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t nLast = bytes.size() - nLength; // the last start
    std::size_t k = nFrom;
#ifdef __SSE2__
    // Sixteen start positions at a time, those where the pattern's first and last bytes both
    // stand (a letter in either case without match case, the case bit set on both sides):
    // a common first letter alone would stop the search every few bytes.
    const auto first = static_cast<unsigned char>(m_sBytes.front());
    const auto last = static_cast<unsigned char>(m_sBytes.back());
    const auto isLetter = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
    const __m128i foldFirst = _mm_set1_epi8(!m_bMatchCase && isLetter(first) ? 0x20 : 0);
    const __m128i foldLast = _mm_set1_epi8(!m_bMatchCase && isLetter(last) ? 0x20 : 0);
    const __m128i wantFirst = _mm_set1_epi8(static_cast<char>(first));
    const __m128i wantLast = _mm_set1_epi8(static_cast<char>(last));
    for (; k + 16 <= nLast + 1; k += 16)
    {
        const __m128i heads = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), foldFirst);
        const __m128i tails =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + nLength - 1)), foldLast);
        auto nMask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, wantFirst), _mm_cmpeq_epi8(tails, wantLast))));
        for (; nMask != 0; nMask &= nMask - 1)
        {
            const std::size_t j = k + static_cast<std::size_t>(__builtin_ctz(nMask));
            if (EqualAt(p + j))
                return j;
        }
    }
#endif
    for (; k <= nLast; ++k)
        if (EqualAt(p + k))
            return k;
    return std::string_view::npos;
}

std::string_view CFilePrefilter::TextBytes(std::string_view bytes)
{
    return bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark ? bytes.substr(kUtf8Mark.size()) : bytes;
}

bool CFilePrefilter::CanSearchBytes(std::string_view bytes) const
{
    return CanSearchInBytes(bytes) && IsStrictUtf8(bytes);
}

bool CFilePrefilter::CanSearchEscapedBytes(std::string_view bytes) const
{
    return !m_bExpression && !m_sBytes.empty() && CanSearchInBytes(bytes);
}

bool CFilePrefilter::CanSearchInBytes(std::string_view bytes) const
{
    // A text of fewer than two bytes is read in the default encoding; positions past INT32_MAX
    // are beyond the texts' offsets.
    if (!m_bActive || bytes.size() < 2 || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    return std::none_of(m_aOtherForms.begin(), m_aOtherForms.end(),
                        [&](const std::string& sForm) { return bytes.find(sForm) != std::string_view::npos; });
}

std::size_t CFilePrefilter::FindIn(std::string_view text, std::size_t nFrom) const
{
    const std::size_t nLength = m_sBytes.size();
    for (std::size_t k = Find(text, nFrom); k != std::string_view::npos; k = Find(text, k + 1))
    {
        if (!m_bWholeWords)
            return k;
        const bool bBefore = k == 0 || IsDelimiterByte(static_cast<unsigned char>(text[k - 1]));
        const bool bAfter = k + nLength >= text.size() || IsDelimiterByte(static_cast<unsigned char>(text[k + nLength]));
        if (bBefore && bAfter)
            return k;
    }
    return std::string_view::npos;
}

bool CFilePrefilter::MayMatchIn(std::string_view bytes, int nCodePage) const
{
    return m_bAscii || MayHoldIn(nCodePage, Win::FromUtf8(m_sBytes), bytes);
}

bool CFilePrefilter::MayMatch(std::string_view bytes, QM::Encoding::IEncoding* pService) const
{
    // A text of fewer than two bytes is read in the default encoding, whatever that is.
    if (!m_bActive || m_sBytes.empty() || bytes.size() < 2 || bytes.size() > static_cast<std::size_t>(INT32_MAX) || Contains(bytes))
        return true;
    for (const std::string& sForm : m_aOtherForms)
        if (bytes.find(sForm) != std::string_view::npos)
            return true;
    // Beyond ASCII: a text read as UTF-8 (valid, or after its mark, its bad bytes escapes)
    // holds the pattern in those bytes alone; any other may (MayMatchIn tells once its
    // encoding is known).
    if (!m_bAscii)
    {
        if (TextBytes(bytes).size() != bytes.size() ||
            CTextFileRead::IsUtf8(bytes.data(), static_cast<int>(bytes.size())) != 0)
            return false;
        return true;
    }
    // The pattern's bytes are not there: no match when the text is these bytes read as UTF-8.
    if (CTextFileRead::IsUtf8(bytes.data(), static_cast<int>(bytes.size())) != 0)
        return false;
    // A UTF-16 mark has the text read in UTF-16, where ASCII characters take two bytes each.
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF))
        return true;
    // Otherwise in UTF-8 (after its mark), in the code page the detection chooses or in the
    // default encoding. Without match case no character outside ASCII of such a page may
    // lower-case to an ASCII one either: only the UTF-8 forms of those were looked for.
    return !pService || !EveryDetectedEncodingReadsAsciiAlone(pService, !m_bMatchCase);
}

} // namespace QM::Find
