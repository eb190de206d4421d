#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"

#include "Polyglot/Polyglot.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include "Lib/pcre2/Pcre2Api.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR), "PCRE2's 32-bit code units are our wide characters");

namespace QM::Find
{

namespace
{

// Enough for any expression a person writes and runs in an instant; a catastrophic one (nested
// repeats that fail) reaches it in well under a second instead of holding the window for ever.
constexpr uint32_t kMatchLimit = 10'000'000;
// PCRE2 counts its limit afresh at every start position, so an expression that costs a little
// too much at each of millions of positions passes it everywhere and still runs for minutes.
// The search therefore goes through the start positions a slice at a time and gives up, as at
// the match limit, once one search has run this long. Ordinary expressions search 20 MB in well
// under a tenth of it.
constexpr auto kSearchBudget = std::chrono::seconds(3);
constexpr size_t kSlice = 64 * 1024;

using Clock = std::chrono::steady_clock;

std::wstring ErrorMessage(int nCode)
{
    std::array<PCRE2_UCHAR, 256> buffer{};
    const int nLength = pcre2_get_error_message(nCode, buffer.data(), buffer.size());
    if (nLength < 0)
        return L"PCRE2 error " + std::to_wstring(nCode);
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data()), static_cast<size_t>(nLength));
}

// What an expression becomes for PCRE2, and what its text tells about the search.
struct STranslation
{
    std::wstring sText;
    // For each character of sText, the position in the expression it came from, so that an
    // error points where the user wrote it.
    std::vector<int> aOrigin;
    // The expression names a line feed itself (\n, \x0A, \012, \cJ, \R, a line feed typed in):
    // it means to match across lines.
    bool bNamesLineFeed = false;
    // Where the search starts means more than the first place tried (\G, or a verb such as
    // (*COMMIT) that ends the whole search when it fails): searched in one call, not a slice of
    // start positions at a time.
    bool bOneCall = false;
};

// Whether an item alone (a class, an escape) matches a line feed; false when it does not
// compile alone.
bool MatchesLineFeed(std::wstring_view item)
{
    int nError = 0;
    PCRE2_SIZE nOffset = 0;
    pcre2_code* pCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(item.data()), item.size(), PCRE2_UTF | PCRE2_UCP,
                                      &nError, &nOffset, nullptr);
    if (!pCode)
        return false;
    pcre2_match_data* pData = pcre2_match_data_create_from_pattern(pCode, nullptr);
    const PCRE2_UCHAR lineFeed = L'\n';
    const bool bMatches = pData && pcre2_match(pCode, &lineFeed, 1, 0, PCRE2_ANCHORED, pData, nullptr) >= 0;
    pcre2_match_data_free(pData);
    pcre2_code_free(pCode);
    return bMatches;
}

// The value of the digits of a number in the base, ~0 when there are none or one is not a digit.
unsigned long NumberIn(std::wstring_view digits, unsigned nBase)
{
    if (digits.empty())
        return ~0ul;
    unsigned long n = 0;
    for (const wchar_t c : digits)
    {
        const unsigned nDigit = c >= L'0' && c <= L'9'   ? static_cast<unsigned>(c - L'0')
                                : (c | 0x20) >= L'a' && (c | 0x20) <= L'f' ? static_cast<unsigned>((c | 0x20) - L'a' + 10)
                                                                           : 99u;
        if (nDigit >= nBase)
            return ~0ul;
        n = std::min(n * nBase + nDigit, 0x110000ul);
    }
    return n;
}

// The expression as PCRE2 is to see it. The word start and word end of the dialog's menu, which
// PCRE2 does not know, become a boundary followed (preceded) by a word character. And a search
// is one of lines, as in grep: unless the expression names a line feed itself, a class or an
// escape that would match one (\s, [^;], \W, \p{Any}, ...) is made to match the same characters
// but the line feed, so that a match never runs on into the next line ("^\s*function" does not
// begin on the blank line above). Escapes, \Q...\E quotes and comments are otherwise copied as
// they are.
class CTranslator
{
public:
    static STranslation Translate(std::wstring_view expression)
    {
        STranslation lines = CTranslator(expression, false).Run();
        return lines.bNamesLineFeed ? CTranslator(expression, true).Run() : lines;
    }

private:
    static constexpr size_t npos = std::wstring_view::npos;

    CTranslator(std::wstring_view expression, bool bAcrossLines) : m_e(expression), m_bAcrossLines(bAcrossLines) {}

    STranslation Run()
    {
        for (size_t i = 0; i < m_e.size();)
            i = Item(i);
        return std::move(m_out);
    }

    wchar_t At(size_t i) const { return i < m_e.size() ? m_e[i] : 0; }
    void Put(std::wstring_view s, size_t nFrom)
    {
        m_out.sText += s;
        m_out.aOrigin.insert(m_out.aOrigin.end(), s.size(), static_cast<int>(nFrom));
    }
    // Where a \Q quote at i ends (after its \E, or the end of the expression).
    size_t QuoteEnd(size_t i, bool& bLineFeed) const
    {
        const size_t nClose = m_e.find(L"\\E", i + 2);
        const size_t nEnd = nClose == npos ? m_e.size() : nClose + 2;
        bLineFeed = bLineFeed || m_e.substr(i, nEnd - i).find(L'\n') != npos;
        return nEnd;
    }
    // Where the number in braces at k ends (after its "}"), its digits in [k + 1, the "}").
    size_t BracedEnd(size_t k, std::wstring_view& digits) const
    {
        const size_t nClose = m_e.find(L'}', k);
        if (At(k) != L'{' || nClose == npos)
            return k;
        digits = m_e.substr(k + 1, nClose - k - 1);
        return nClose + 1;
    }
    // Where the escape at i (a backslash before another character) ends, and whether it is a
    // line feed.
    size_t EscapeEnd(size_t i, bool& bLineFeed) const
    {
        const wchar_t c = m_e[i + 1];
        size_t k = i + 2;
        std::wstring_view digits;
        unsigned long nValue = ~0ul;
        switch (c)
        {
        case L'n':
        case L'R':
            bLineFeed = true;
            return k;
        case L'x':
            if (At(k) == L'{')
            {
                k = BracedEnd(k, digits);
                nValue = NumberIn(digits, 16);
                break;
            }
            while (k < i + 4 && NumberIn(m_e.substr(k, 1), 16) != ~0ul)
                ++k;
            nValue = NumberIn(m_e.substr(i + 2, k - i - 2), 16);
            break;
        case L'o':
            k = BracedEnd(k, digits);
            nValue = NumberIn(digits, 8);
            break;
        case L'0':
            while (k < i + 4 && NumberIn(m_e.substr(k, 1), 8) != ~0ul)
                ++k;
            nValue = NumberIn(m_e.substr(i + 1, k - i - 1), 8);
            break;
        case L'c':
            // \cJ is a line feed (the letter upper-cased, its bit 6 flipped).
            bLineFeed = (At(k) | 0x20) == L'j';
            return std::min(k + 1, m_e.size());
        case L'N':
            if (At(k) == L'{' && At(k + 1) == L'U' && At(k + 2) == L'+')
            {
                const size_t nEnd = BracedEnd(k, digits);
                nValue = NumberIn(digits.substr(std::min<size_t>(2, digits.size())), 16);
                k = nEnd;
            }
            break;
        case L'p':
        case L'P':
            return At(k) == L'{' ? BracedEnd(k, digits) : std::min(k + 1, m_e.size());
        default:
            break;
        }
        bLineFeed = bLineFeed || nValue == L'\n';
        return k;
    }

    // Translates the item at i; where the next one begins.
    size_t Item(size_t i)
    {
        const wchar_t c = m_e[i];
        if (c == L'\\' && i + 1 < m_e.size())
            return Escape(i);
        if (c == L'[')
            return Class(i);
        if (c == L'(' && At(i + 1) == L'?' && At(i + 2) == L'#')
        {
            // A comment, to its first ")".
            const size_t nClose = m_e.find(L')', i);
            const size_t nEnd = nClose == npos ? m_e.size() : nClose + 1;
            Put(m_e.substr(i, nEnd - i), i);
            return nEnd;
        }
        if (c == L'(' && At(i + 1) == L'*')
            m_out.bOneCall = true;
        if (c == L'\n')
            m_out.bNamesLineFeed = true;
        Put(m_e.substr(i, 1), i);
        return i + 1;
    }

    size_t Escape(size_t i)
    {
        const wchar_t next = m_e[i + 1];
        if (next == L'Q')
        {
            const size_t nEnd = QuoteEnd(i, m_out.bNamesLineFeed);
            Put(m_e.substr(i, nEnd - i), i);
            return nEnd;
        }
        const size_t nEnd = EscapeEnd(i, m_out.bNamesLineFeed);
        const std::wstring_view escape = m_e.substr(i, nEnd - i);
        static constexpr std::wstring_view kClassEscapes = L"sWDHvpP";
        static constexpr std::wstring_view kOpposites = L"SwdhVPp";
        if (next == L'<')
            Put(L"\\b(?=\\w)", i);
        else if (next == L'>')
            Put(L"\\b(?<=\\w)", i);
        else if (const size_t nClass = kClassEscapes.find(next);
                 nClass != npos && !m_bAcrossLines && MatchesLineFeed(escape))
        {
            // Every character of the escape but the line feed: what the opposite escape and
            // the line feed leave.
            std::wstring sOpposite(escape);
            sOpposite[1] = kOpposites[nClass];
            Put(L"[^" + sOpposite + L"\\n]", i);
        }
        else if ((next == L'X' || next == L'C') && !m_bAcrossLines)
            Put(L"(?:(?!\\n)" + std::wstring(escape) + L")", i);
        else
        {
            if (next == L'G')
                m_out.bOneCall = true;
            Put(escape, i);
        }
        return nEnd;
    }

    size_t Class(size_t i)
    {
        size_t k = i + 1;
        const bool bNegated = At(k) == L'^';
        if (bNegated)
            ++k;
        // A "]" right after "[" or "[^" is a member, not the end.
        if (At(k) == L']')
            ++k;
        bool bLineFeed = false;
        while (k < m_e.size() && m_e[k] != L']')
        {
            if (m_e[k] == L'\\' && k + 1 < m_e.size())
                k = m_e[k + 1] == L'Q' ? QuoteEnd(k, bLineFeed) : EscapeEnd(k, bLineFeed);
            else if (m_e[k] == L'[' && At(k + 1) == L':' && m_e.find(L":]", k + 2) != npos)
                k = m_e.find(L":]", k + 2) + 2; // a POSIX class such as [:alpha:]
            else
                bLineFeed = bLineFeed || m_e[k++] == L'\n';
        }
        m_out.bNamesLineFeed = m_out.bNamesLineFeed || bLineFeed;
        if (k >= m_e.size())
        {
            // Never closed: PCRE2 says so.
            Put(m_e.substr(i), i);
            return m_e.size();
        }
        const std::wstring_view members = m_e.substr(i, k + 1 - i);
        if (m_bAcrossLines || !MatchesLineFeed(members))
            Put(members, i);
        else if (bNegated)
        {
            Put(members.substr(0, members.size() - 1), i);
            Put(L"\\n]", k);
        }
        else
        {
            Put(L"(?:(?!\\n)", i);
            Put(members, i);
            Put(L")", k);
        }
        return k + 1;
    }

    std::wstring_view m_e;
    bool m_bAcrossLines;
    STranslation m_out;
};

enum class ECase
{
    Copy,
    Lower,
    Upper
};

// The replacement of one match in boost's default (Perl) format syntax, over PCRE2's match data.
class CFormatter
{
public:
    CFormatter(std::wstring& out, std::wstring_view text, pcre2_code* pCode, pcre2_match_data* pData,
               int nGroups, size_t nPrefixFrom, size_t nSuffixTo)
        : m_out(out), m_text(text), m_pCode(pCode), m_pData(pData), m_nGroups(nGroups),
          m_nPrefixFrom(nPrefixFrom), m_nSuffixTo(nSuffixTo)
    {
    }

    void Format(std::wstring_view format)
    {
        m_format = format;
        for (m_nAt = 0; m_nAt < m_format.size();)
        {
            const wchar_t c = m_format[m_nAt];
            if (c == L'$')
                Dollar();
            else if (c == L'\\')
                Escape();
            else
            {
                Put(c);
                ++m_nAt;
            }
        }
    }

private:
    const PCRE2_SIZE* Ovector() const { return pcre2_get_ovector_pointer(m_pData); }

    void Put(wchar_t c)
    {
        if (m_eNext != ECase::Copy)
        {
            c = m_eNext == ECase::Lower ? Win::ToLowerChar(c) : Win::ToUpperChar(c);
            m_eNext = ECase::Copy;
        }
        else if (m_eRun == ECase::Lower)
            c = Win::ToLowerChar(c);
        else if (m_eRun == ECase::Upper)
            c = Win::ToUpperChar(c);
        m_out += c;
    }
    void Put(size_t nFrom, size_t nTo)
    {
        for (size_t i = nFrom; i < nTo; ++i)
            Put(m_text[i]);
    }
    // An unset or missing group puts nothing.
    void PutGroup(int nGroup)
    {
        if (nGroup < 0 || nGroup >= m_nGroups)
            return;
        const PCRE2_SIZE* pOffsets = Ovector();
        const PCRE2_SIZE nFrom = pOffsets[2 * nGroup];
        if (nFrom == PCRE2_UNSET)
            return;
        Put(nFrom, pOffsets[2 * nGroup + 1]);
    }
    void PutPrefix() { Put(m_nPrefixFrom, Ovector()[0]); }
    void PutSuffix() { Put(Ovector()[1], m_nSuffixTo); }

    bool IsDigit(size_t n) const { return n < m_format.size() && m_format[n] >= L'0' && m_format[n] <= L'9'; }
    // The decimal number at m_nAt (every digit), or -1 when there is none.
    int Number()
    {
        if (!IsDigit(m_nAt))
            return -1;
        long n = 0;
        for (; IsDigit(m_nAt); ++m_nAt)
            n = std::min(n * 10 + (m_format[m_nAt] - L'0'), 100000L);
        return static_cast<int>(n);
    }
    bool Next(std::wstring_view word)
    {
        if (m_format.substr(m_nAt, word.size()) != word)
            return false;
        m_nAt += word.size();
        return true;
    }

    void Dollar()
    {
        const size_t nDollar = m_nAt++;
        if (m_nAt >= m_format.size())
        {
            Put(L'$');
            return;
        }
        switch (m_format[m_nAt])
        {
        case L'&':
            ++m_nAt;
            PutGroup(0);
            return;
        case L'`':
            ++m_nAt;
            PutPrefix();
            return;
        case L'\'':
            ++m_nAt;
            PutSuffix();
            return;
        case L'$':
            ++m_nAt;
            Put(L'$');
            return;
        case L'+':
            if (m_nAt + 1 < m_format.size() && m_format[m_nAt + 1] == L'{')
            {
                const size_t nClose = m_format.find(L'}', m_nAt + 2);
                if (nClose != std::wstring_view::npos)
                {
                    const std::wstring sName(m_format.substr(m_nAt + 2, nClose - m_nAt - 2));
                    const int nGroup = pcre2_substring_number_from_name(
                        m_pCode, reinterpret_cast<PCRE2_SPTR>(sName.c_str()));
                    if (nGroup > 0)
                    {
                        m_nAt = nClose + 1;
                        PutGroup(nGroup);
                        return;
                    }
                }
                break;
            }
            ++m_nAt;
            PutGroup(m_nGroups - 1);
            return;
        case L'{':
        {
            ++m_nAt;
            const int nGroup = Number();
            if (nGroup >= 0 && m_nAt < m_format.size() && m_format[m_nAt] == L'}')
            {
                ++m_nAt;
                PutGroup(nGroup);
                return;
            }
            m_nAt = nDollar + 2;
            if (Next(L"^MATCH}"))
                return PutGroup(0);
            if (Next(L"^PREMATCH}"))
                return PutPrefix();
            if (Next(L"^POSTMATCH}"))
                return PutSuffix();
            break;
        }
        default:
        {
            const int nGroup = Number();
            if (nGroup >= 0)
                return PutGroup(nGroup);
            if (Next(L"MATCH"))
                return PutGroup(0);
            if (Next(L"PREMATCH"))
                return PutPrefix();
            if (Next(L"POSTMATCH"))
                return PutSuffix();
            if (Next(L"LAST_PAREN_MATCH"))
                return PutGroup(m_nGroups - 1);
            break;
        }
        }
        // Anything else: the dollar is a character like any other.
        m_nAt = nDollar + 1;
        Put(L'$');
    }

    void Escape()
    {
        if (++m_nAt >= m_format.size())
        {
            Put(L'\\');
            return;
        }
        const wchar_t c = m_format[m_nAt++];
        switch (c)
        {
        case L'a':
            return Put(L'\a');
        case L'e':
            return Put(L'\x1b');
        case L'f':
            return Put(L'\f');
        case L'n':
            return Put(L'\n');
        case L'r':
            return Put(L'\r');
        case L't':
            return Put(L'\t');
        case L'v':
            return Put(L'\v');
        case L'l':
            m_eNext = ECase::Lower;
            return;
        case L'u':
            m_eNext = ECase::Upper;
            return;
        case L'L':
            m_eRun = ECase::Lower;
            return;
        case L'U':
            m_eRun = ECase::Upper;
            return;
        case L'E':
            m_eRun = ECase::Copy;
            return;
        case L'c':
            if (m_nAt < m_format.size())
                return Put(static_cast<wchar_t>(m_format[m_nAt++] % 32));
            return Put(L'c');
        case L'x':
            return Hex();
        default:
            break;
        }
        if (c >= L'1' && c <= L'9')
            return PutGroup(c - L'0');
        if (c == L'0')
        {
            // An octal character: the zero and up to three more octal digits.
            int n = 0;
            for (int i = 0;
                 i < 3 && m_nAt < m_format.size() && m_format[m_nAt] >= L'0' && m_format[m_nAt] <= L'7'; ++i)
                n = n * 8 + (m_format[m_nAt++] - L'0');
            return Put(static_cast<wchar_t>(n));
        }
        Put(c);
    }

    void Hex()
    {
        const bool bBrace = m_nAt < m_format.size() && m_format[m_nAt] == L'{';
        const size_t nStart = bBrace ? m_nAt + 1 : m_nAt;
        size_t n = nStart;
        long nValue = 0;
        for (; n < m_format.size() && (bBrace || n < nStart + 2) && Win::HexDigitValue(m_format[n]) >= 0; ++n)
            nValue = std::min(nValue * 16 + Win::HexDigitValue(m_format[n]), 0x10FFFFL);
        if (bBrace && (n >= m_format.size() || m_format[n] != L'}'))
        {
            // No closing brace: the escape stands for the letter.
            Put(L'x');
            return;
        }
        m_nAt = bBrace ? n + 1 : n;
        Put(static_cast<wchar_t>(nValue));
    }

    std::wstring& m_out;
    std::wstring_view m_text;
    pcre2_code* m_pCode;
    pcre2_match_data* m_pData;
    int m_nGroups;
    size_t m_nPrefixFrom;
    size_t m_nSuffixTo;
    std::wstring_view m_format;
    size_t m_nAt = 0;
    ECase m_eNext = ECase::Copy;
    ECase m_eRun = ECase::Copy;
};

// The ASCII letters through a table, the rest through the layer's case mapping, which does
// not depend on the process locale.
struct SLowerTable
{
    std::array<wchar_t, 128> a{};
    SLowerTable()
    {
        for (int c = 0; c < 128; ++c)
            a[static_cast<size_t>(c)] = static_cast<wchar_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
};
const SLowerTable kLower;

inline wchar_t Lower(wchar_t c)
{
    return static_cast<unsigned>(c) < 128 ? kLower.a[static_cast<size_t>(c)] : Win::ToLowerChar(c);
}

} // namespace

// Results ----------------------------------------------------------------------------------------

bool CSearchResults::IsEmpty() const
{
    return std::all_of(begin(), end(), [](const SSearchResult& r) { return r.nStart == r.nEnd; });
}

CExpressionError::CExpressionError(std::wstring sReason, int nPosition)
    : m_sReason(std::move(sReason)), m_nPosition(nPosition)
{
    Init(L"Invalid regular expression: " + m_sReason + L" at " + std::to_wstring(nPosition), __LINE__,
         __FILE__);
}

std::wstring CExpressionError::GetText() const
{
    std::wstring sText =
        QM::Polyglot::CPolyglot::LoadStr(L"The regular expression is not valid: %s (at position %d).");
    const size_t nReason = sText.find(L"%s");
    if (nReason != std::wstring::npos)
        sText.replace(nReason, 2, m_sReason);
    const size_t nPosition = sText.find(L"%d");
    if (nPosition != std::wstring::npos)
        sText.replace(nPosition, 2, std::to_wstring(m_nPosition));
    return sText;
}

// Whole words ------------------------------------------------------------------------------------

bool IsWholeWord(std::wstring_view text, int nStart, int nEnd)
{
    const bool bBefore = nStart <= 0 || IsDelimiter(text[static_cast<size_t>(nStart - 1)]);
    const bool bAfter =
        nEnd < 0 || static_cast<size_t>(nEnd) >= text.size() || IsDelimiter(text[static_cast<size_t>(nEnd)]);
    return bBefore && bAfter;
}

// Expressions ------------------------------------------------------------------------------------

namespace
{

// PCRE2's functions and types of one code unit width: 32 bits for our wide texts, 8 for UTF-8
// bytes. The search around them is the same for both. Functions, not constants: the 32-bit ones
// are found when the library is first opened (Lib/pcre2/Pcre2Api.h).
#define QM_PCRE2_WIDTH(W, TUnit)                                                                  \
    struct SPcre##W                                                                             \
    {                                                                                           \
        using Unit = TUnit;                                                                     \
        using Code = pcre2_code_##W;                                                            \
        using Data = pcre2_match_data_##W;                                                      \
        using MatchContext = pcre2_match_context_##W;                                           \
        using CompileContext = pcre2_compile_context_##W;                                       \
        using JitStack = pcre2_jit_stack_##W;                                                   \
        using Units = PCRE2_SPTR##W;                                                            \
        static auto kCompile(auto... a) { return pcre2_compile_##W(a...); }                             \
        static auto kCompileContextCreate(auto... a) { return pcre2_compile_context_create_##W(a...); } \
        static auto kCompileContextFree(auto... a) { return pcre2_compile_context_free_##W(a...); }     \
        static auto kSetNewline(auto... a) { return pcre2_set_newline_##W(a...); }                      \
        static auto kCodeFree(auto... a) { return pcre2_code_free_##W(a...); }                          \
        static auto kJitCompile(auto... a) { return pcre2_jit_compile_##W(a...); }                      \
        static auto kMatch(auto... a) { return pcre2_match_##W(a...); }                                 \
        static auto kDataCreate(auto... a) { return pcre2_match_data_create_from_pattern_##W(a...); }   \
        static auto kDataFree(auto... a) { return pcre2_match_data_free_##W(a...); }                    \
        static auto kOvector(auto... a) { return pcre2_get_ovector_pointer_##W(a...); }                 \
        static auto kContextCreate(auto... a) { return pcre2_match_context_create_##W(a...); }          \
        static auto kContextFree(auto... a) { return pcre2_match_context_free_##W(a...); }              \
        static auto kSetMatchLimit(auto... a) { return pcre2_set_match_limit_##W(a...); }               \
        static auto kSetOffsetLimit(auto... a) { return pcre2_set_offset_limit_##W(a...); }             \
        static auto kPatternInfo(auto... a) { return pcre2_pattern_info_##W(a...); }                    \
        static auto kJitStackCreate(auto... a) { return pcre2_jit_stack_create_##W(a...); }             \
        static auto kJitStackAssign(auto... a) { return pcre2_jit_stack_assign_##W(a...); }             \
        static auto kJitStackFree(auto... a) { return pcre2_jit_stack_free_##W(a...); }                 \
    };
QM_PCRE2_WIDTH(32, wchar_t)
QM_PCRE2_WIDTH(8, char)
#undef QM_PCRE2_WIDTH

// A compiled expression with its match data and limits, searched a slice of start positions at
// a time.
template <class P>
struct SEngine
{
    using Unit = typename P::Unit;
    using Text = std::basic_string_view<Unit>;

    typename P::Code* pCode = nullptr;
    typename P::Data* pData = nullptr;
    typename P::MatchContext* pContext = nullptr;
    typename P::JitStack* pJitStack = nullptr;
    // PCRE2 tries such an expression where its search starts and after each line break alone
    // (one that begins with ^, or with .* which it anchors so).
    bool bStartsLines = false;
    // Only where the search starts.
    bool bAnchored = false;
    bool bOneCall = false;

    SEngine() = default;
    SEngine(const SEngine&) = delete;
    SEngine& operator=(const SEngine&) = delete;
    ~SEngine()
    {
        P::kContextFree(pContext);
        P::kJitStackFree(pJitStack);
        P::kDataFree(pData);
        P::kCodeFree(pCode);
    }

    // False with PCRE2's error and where in the expression it lies when it does not compile.
    bool Compile(std::basic_string_view<Unit> expression, const STranslation& shape, uint32_t nOptions, int& nError,
                 PCRE2_SIZE& nOffset)
    {
        bOneCall = shape.bOneCall;
        typename P::CompileContext* pCompile = P::kCompileContextCreate(nullptr);
        // The texts break their lines with "\n" alone.
        P::kSetNewline(pCompile, PCRE2_NEWLINE_LF);
        // \w and \b know the letters of every script; anchors see every line.
        pCode = P::kCompile(reinterpret_cast<typename P::Units>(expression.data()), expression.size(),
                            PCRE2_MULTILINE | PCRE2_UTF | PCRE2_UCP | PCRE2_USE_OFFSET_LIMIT | nOptions, &nError,
                            &nOffset, pCompile);
        P::kCompileContextFree(pCompile);
        if (!pCode)
            return false;
        // The compiled machine code is many times faster on large files; without it the
        // interpreter gives the same matches.
        P::kJitCompile(pCode, PCRE2_JIT_COMPLETE);
        uint32_t nFirst = 0;
        uint32_t nAllOptions = 0;
        bStartsLines = P::kPatternInfo(pCode, PCRE2_INFO_FIRSTCODETYPE, &nFirst) == 0 && nFirst == 2;
        bAnchored = P::kPatternInfo(pCode, PCRE2_INFO_ALLOPTIONS, &nAllOptions) == 0 && (nAllOptions & PCRE2_ANCHORED);
        pData = P::kDataCreate(pCode, nullptr);
        pContext = P::kContextCreate(nullptr);
        P::kSetMatchLimit(pContext, kMatchLimit);
        pJitStack = P::kJitStackCreate(32 * 1024, 1024 * 1024, nullptr);
        if (pJitStack)
            P::kJitStackAssign(pContext, nullptr, pJitStack);
        return true;
    }

    // The first match that starts in [nFrom, nLastStart]: true and its range, false for none;
    // CExpressionError when the search gives up. nFrom starts a character, as does each slice.
    template <class TPos>
    bool Run(Text text, size_t nFrom, size_t nLastStart, TPos& nStart, TPos& nEnd, Clock::time_point deadline,
             uint32_t nOptions = 0)
    {
        nLastStart = std::min(nLastStart, text.size());
        for (size_t nSliceFrom = nFrom; nSliceFrom <= nLastStart;)
        {
            // Matches may start up to the limit, on it included; the subject is still the whole
            // text.
            const size_t nLimit = bOneCall ? nLastStart : std::min(nLastStart, nSliceFrom + kSlice);
            P::kSetOffsetLimit(pContext, nLimit);
            int nResult = Match(text, nSliceFrom, nOptions);
            // The compiled code keeps its backtracking on a stack of fixed size, which an
            // ordinary repeat over a very long line can fill; the interpreter keeps it on the heap.
            if (nResult == PCRE2_ERROR_JIT_STACKLIMIT)
                nResult = Match(text, nSliceFrom, nOptions | PCRE2_NO_JIT);
            if (nResult >= 0)
            {
                const PCRE2_SIZE* pOffsets = P::kOvector(pData);
                nStart = static_cast<TPos>(pOffsets[0]);
                nEnd = static_cast<TPos>(pOffsets[1]);
                return true;
            }
            if (nResult != PCRE2_ERROR_NOMATCH)
                throw CExpressionError(ErrorMessage(nResult), static_cast<int>(nSliceFrom));
            if (nLimit >= nLastStart || bAnchored)
                break;
            if (Clock::now() > deadline)
                throw CExpressionError(ErrorMessage(PCRE2_ERROR_MATCHLIMIT), static_cast<int>(nLimit));
            nSliceFrom = nLimit + 1;
            // A slice of bytes starts on a character's first byte.
            while (sizeof(Unit) == 1 && nSliceFrom < text.size() &&
                   (static_cast<unsigned char>(text[nSliceFrom]) & 0xC0) == 0x80)
                ++nSliceFrom;
            // PCRE2 would try the slice's first position as the start of its search, where a
            // search of the whole text never starts such an expression: inside a line, the
            // next slice starts at the next line ("^.*$" or ".*x" never matches from the middle
            // of a line because the line is long).
            if (bStartsLines && nSliceFrom <= text.size() && text[nSliceFrom - 1] != Unit('\n'))
            {
                const size_t nBreak = text.find(Unit('\n'), nSliceFrom);
                if (nBreak == Text::npos)
                    break;
                nSliceFrom = nBreak + 1;
            }
        }
        return false;
    }

    int Match(Text text, size_t nFrom, uint32_t nOptions)
    {
        return P::kMatch(pCode, reinterpret_cast<typename P::Units>(text.data()), text.size(), nFrom,
                         PCRE2_NOTEMPTY | nOptions, pData, pContext);
    }
};

} // namespace

struct CExpression::SImpl : SEngine<SPcre32>
{
};

struct CByteExpression::SImpl : SEngine<SPcre8>
{
};

CExpression::CExpression(std::wstring_view sExpression) : m_p(std::make_unique<SImpl>())
{
    const STranslation translated = CTranslator::Translate(sExpression);
    int nError = 0;
    PCRE2_SIZE nOffset = 0;
    // Texts hold U+DC80..U+DCFF for the bytes of a file that are not UTF-8: they match nothing,
    // but they do not stop the search.
    if (!m_p->Compile(translated.sText, translated, PCRE2_MATCH_INVALID_UTF, nError, nOffset))
    {
        const std::vector<int>& aOrigin = translated.aOrigin;
        const int nAt = nOffset < aOrigin.size() ? aOrigin[nOffset] : static_cast<int>(sExpression.size());
        throw CExpressionError(ErrorMessage(nError), nAt);
    }
}

CExpression::~CExpression() = default;

bool CExpression::Match(std::wstring_view text, int nFrom, int& nStart, int& nEnd)
{
    return m_p->Run(text, static_cast<size_t>(std::max(nFrom, 0)), text.size(), nStart, nEnd,
                    Clock::now() + kSearchBudget);
}

bool CExpression::MatchBefore(std::wstring_view text, int nLimit, int& nStart, int& nEnd)
{
    // Forward matches one after another, each attempt one position after the previous start, so
    // that every start position with a match is seen: a later start may end sooner (an
    // alternation), so a match past the limit ends nothing. Only a match that starts before the
    // limit can end at or before it (none is empty). The starts are taken in windows below the
    // limit, each four times the one before, and the first window with a match holds the one
    // that starts last: a search up costs what lies near the position, not the whole text.
    const Clock::time_point deadline = Clock::now() + kSearchBudget;
    size_t nTop = static_cast<size_t>(std::clamp(nLimit, 0, static_cast<int>(text.size())));
    for (size_t nWindow = 4096; nTop > 0; nWindow *= 4)
    {
        const size_t nBottom = nTop > nWindow ? nTop - nWindow : 0;
        bool bFound = false;
        int s = 0;
        int e = 0;
        for (size_t nFrom = nBottom; nFrom < nTop && m_p->Run(text, nFrom, nTop - 1, s, e, deadline);
             nFrom = static_cast<size_t>(s) + 1)
            if (e <= nLimit)
            {
                nStart = s;
                nEnd = e;
                bFound = true;
            }
        if (bFound)
            return true;
        nTop = nBottom;
    }
    return false;
}

std::wstring CExpression::ReplaceIn(std::wstring_view text, int nFrom, int nTo, std::wstring_view format)
{
    nFrom = std::clamp(nFrom, 0, static_cast<int>(text.size()));
    nTo = std::clamp(nTo, nFrom, static_cast<int>(text.size()));
    const Clock::time_point deadline = Clock::now() + kSearchBudget;
    std::wstring out;
    size_t nCopied = static_cast<size_t>(nFrom);
    int s = 0;
    int e = 0;
    for (int nAt = nFrom;
         nAt < nTo && m_p->Run(text, static_cast<size_t>(nAt), static_cast<size_t>(nTo - 1), s, e, deadline);)
    {
        if (e > nTo)
        {
            // Only matches inside the range count; one that starts later may still end in it.
            nAt = s + 1;
            continue;
        }
        const size_t nPrefixFrom = nCopied;
        out.append(text.substr(nCopied, static_cast<size_t>(s) - nCopied));
        // The match data was made for the expression: one pair for the match and one per group.
        const int nGroups = static_cast<int>(pcre2_get_ovector_count(m_p->pData));
        CFormatter(out, text, m_p->pCode, m_p->pData, nGroups, nPrefixFrom, static_cast<size_t>(nTo))
            .Format(format);
        nCopied = static_cast<size_t>(e);
        nAt = e;
    }
    out.append(text.substr(nCopied, static_cast<size_t>(nTo) - nCopied));
    return out;
}

// Expressions over bytes ---------------------------------------------------------------------------

CByteExpression::CByteExpression() : m_p(std::make_unique<SImpl>()) {}

CByteExpression::~CByteExpression() = default;

std::unique_ptr<CByteExpression> CByteExpression::Make(std::wstring_view sExpression)
{
    const STranslation translated = CTranslator::Translate(sExpression);
    // A character without a UTF-8 form (a lone surrogate) is left to the wide expression.
    const std::string sBytes = Win::ToUtf8(translated.sText);
    if (Win::FromUtf8(sBytes) != translated.sText)
        return nullptr;
    std::unique_ptr<CByteExpression> pExpression(new CByteExpression);
    int nError = 0;
    PCRE2_SIZE nOffset = 0;
    // The texts are strictly valid UTF-8, checked before: PCRE2 need not check them again.
    if (!pExpression->m_p->Compile(sBytes, translated, PCRE2_NEVER_BACKSLASH_C, nError, nOffset))
        return nullptr;
    return pExpression;
}

bool CByteExpression::Match(std::string_view text, std::size_t nFrom, std::size_t& nStart, std::size_t& nEnd)
{
    return m_p->Run(text, std::min(nFrom, text.size()), text.size(), nStart, nEnd, Clock::now() + kSearchBudget,
                    PCRE2_NO_UTF_CHECK);
}

// The matcher ------------------------------------------------------------------------------------

CMatcher::CMatcher(std::wstring sPattern, int nFlags) : m_sPattern(std::move(sPattern)), m_nFlags(nFlags)
{
    if (m_nFlags & kRegularExpressions)
        m_pExpression = std::make_unique<CExpression>(m_sPattern);
    else if (!(m_nFlags & kMatchCase))
        m_sLower = Win::ToLowerCase(m_sPattern);
}

CMatcher::~CMatcher() = default;

CByteExpression* CMatcher::GetByteExpression()
{
    if (m_pExpression && !std::exchange(m_bByteExpressionMade, true))
        m_pByteExpression = CByteExpression::Make(m_sPattern);
    return m_pByteExpression.get();
}

bool CMatcher::EqualAt(std::wstring_view text, size_t nAt) const
{
    for (size_t i = 0; i < m_sLower.size(); ++i)
        if (Lower(text[nAt + i]) != m_sLower[i])
            return false;
    return true;
}

int CMatcher::FindPlainDown(std::wstring_view text, int nFrom) const
{
    const size_t nLength = m_sPattern.size();
    if (nFrom < 0 || static_cast<size_t>(nFrom) + nLength > text.size())
        return -1;
    const size_t nLast = text.size() - nLength;
    size_t n = static_cast<size_t>(nFrom);
    if (m_nFlags & kMatchCase)
    {
        if (nLength == 1)
        {
            const size_t nAt = text.find(m_sPattern[0], n);
            return nAt == std::wstring_view::npos ? -1 : static_cast<int>(nAt);
        }
#ifdef __SSE2__
        // Four start positions at a time, those where the pattern's first and last characters
        // both stand: a common first letter alone would stop the search every few characters.
        const __m128i first = _mm_set1_epi32(m_sPattern.front());
        const __m128i last = _mm_set1_epi32(m_sPattern.back());
        for (; n + 4 <= nLast + 1; n += 4)
        {
            const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + n));
            const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + n + nLength - 1));
            unsigned nMask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(heads, first), _mm_cmpeq_epi32(tails, last))));
            for (; nMask != 0; nMask &= nMask - 1)
            {
                const size_t k = n + (static_cast<size_t>(__builtin_ctz(nMask)) >> 2);
                nMask &= ~(0xEu << ((k - n) * 4)); // the other three bits of the same position
                if (text.compare(k, nLength, m_sPattern) == 0)
                    return static_cast<int>(k);
            }
        }
#endif
        for (; n <= nLast; ++n)
            if (text[n] == m_sPattern.front() && text.compare(n, nLength, m_sPattern) == 0)
                return static_cast<int>(n);
        return -1;
    }
    const wchar_t first = m_sLower[0];
#ifdef __SSE2__
    if (static_cast<unsigned>(first) < 128)
    {
        // Four characters at a time, passing over those that cannot lower to an ASCII first
        // character: an ASCII one is that character in either case (or a few others that the
        // exact test below turns down), and anything else is tested one by one. The character
        // where the pattern would end is sifted the same way when the pattern's last is ASCII.
        const __m128i caseBit = _mm_set1_epi32(0x20);
        const __m128i ascii = _mm_set1_epi32(127);
        const __m128i folded = _mm_set1_epi32(first | 0x20);
        const wchar_t lastChar = m_sLower.back();
        const bool bSiftLast = nLength > 1 && static_cast<unsigned>(lastChar) < 128;
        const __m128i foldedLast = _mm_set1_epi32(lastChar | 0x20);
        const auto sift = [&](const wchar_t* p, const __m128i& target)
        {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            return _mm_or_si128(_mm_cmpeq_epi32(_mm_or_si128(chars, caseBit), target), _mm_cmpgt_epi32(chars, ascii));
        };
        for (; n + 4 <= nLast + 1; n += 4)
        {
            __m128i candidates = sift(text.data() + n, folded);
            if (bSiftLast)
                candidates = _mm_and_si128(candidates, sift(text.data() + n + nLength - 1, foldedLast));
            if (_mm_movemask_epi8(candidates) == 0)
                continue;
            for (size_t k = n; k < n + 4; ++k)
                if (Lower(text[k]) == first && EqualAt(text, k))
                    return static_cast<int>(k);
        }
    }
#endif
    for (; n <= nLast; ++n)
        if (Lower(text[n]) == first && EqualAt(text, n))
            return static_cast<int>(n);
    return -1;
}

int CMatcher::FindPlainUp(std::wstring_view text, int nLastStart) const
{
    const size_t nLength = m_sPattern.size();
    if (nLastStart < 0 || nLength > text.size())
        return -1;
    const size_t nFrom = std::min(static_cast<size_t>(nLastStart), text.size() - nLength);
    if (m_nFlags & kMatchCase)
    {
        const size_t n = text.rfind(m_sPattern, nFrom);
        return n == std::wstring_view::npos ? -1 : static_cast<int>(n);
    }
    for (size_t n = nFrom + 1; n-- > 0;)
        if (EqualAt(text, n))
            return static_cast<int>(n);
    return -1;
}

CSearchResults CMatcher::Find(std::wstring_view text, int nPosition) const
{
    CSearchResults results;
    const int nLength = static_cast<int>(text.size());
    const int nPattern = static_cast<int>(m_sPattern.size());
    if (nPattern == 0)
        return results;
    nPosition = std::clamp(nPosition, 0, nLength);
    const bool bUp = (m_nFlags & kSearchUp) != 0;
    // Up, a match may end one character past the position when the pattern is longer than one.
    const int nLimit = std::min(nLength, nPosition + (nPattern != 1 ? 1 : 0));
    if (m_pExpression)
    {
        int s = 0;
        int e = 0;
        if (bUp ? m_pExpression->MatchBefore(text, nLimit, s, e)
                : m_pExpression->Match(text, nPosition, s, e))
            results.Add(s, e, m_sPattern);
        return results;
    }
    const bool bWhole = (m_nFlags & kWholeWords) != 0;
    int f = bUp ? FindPlainUp(text, nLimit - nPattern) : FindPlainDown(text, nPosition);
    while (f >= 0 && bWhole && !IsWholeWord(text, f, f + nPattern))
        f = bUp ? FindPlainUp(text, f - 1) : FindPlainDown(text, f + 1);
    if (f >= 0)
        results.Add(f, f + nPattern, m_sPattern);
    return results;
}

CSearchResults FindInText(const std::wstring& sPattern, std::wstring_view text, int nPosition, int nFlags)
{
    return CMatcher(sPattern, nFlags).Find(text, nPosition);
}

} // namespace QM::Find
