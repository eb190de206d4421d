// The matcher goes through the start positions of a long text a slice at a time, so that a
// runaway expression is stopped in time. What it finds must be what PCRE2 finds searching the
// whole text in one call, from the same position: over lines longer than a slice, with bytes
// that are not UTF-8 (decoded to U+DC80..U+DCFF), in decoded texts and in the bytes of UTF-8
// files, whose slices are of characters and of bytes.
#define PCRE2_CODE_UNIT_WIDTH 0
#include "Lib/pcre2/Pcre2Api.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace QM::Find;

namespace
{

using Span = std::optional<std::pair<std::size_t, std::size_t>>;

// The slice of start positions the matcher takes at a time, in characters or bytes.
constexpr std::size_t kSliceLength = 64 * 1024;

// PCRE2's functions of one code unit width.
#define QM_SLICES_PCRE2(W, TText, nExtraOptions)                                                    \
    struct SPcre##W                                                                                \
    {                                                                                              \
        using Text = TText;                                                                        \
        static constexpr uint32_t kOptions = nExtraOptions;                                        \
        static auto Compile(auto... a) { return pcre2_compile_##W(a...); }                         \
        static auto CompileContext() { return pcre2_compile_context_create_##W(nullptr); }         \
        static auto SetNewline(auto... a) { return pcre2_set_newline_##W(a...); }                  \
        static auto FreeCompileContext(auto... a) { return pcre2_compile_context_free_##W(a...); } \
        static auto Jit(auto... a) { return pcre2_jit_compile_##W(a...); }                         \
        static auto Data(auto... a) { return pcre2_match_data_create_from_pattern_##W(a...); }     \
        static auto Context() { return pcre2_match_context_create_##W(nullptr); }                  \
        static auto SetLimit(auto... a) { return pcre2_set_match_limit_##W(a...); }                \
        static auto Stack(auto... a) { return pcre2_jit_stack_create_##W(a...); }                  \
        static auto AssignStack(auto... a) { return pcre2_jit_stack_assign_##W(a...); }            \
        static auto Match(auto... a) { return pcre2_match_##W(a...); }                             \
        static auto Ovector(auto... a) { return pcre2_get_ovector_pointer_##W(a...); }             \
        static void Free(auto* pCode, auto* pData, auto* pContext, auto* pStack)                   \
        {                                                                                          \
            pcre2_jit_stack_free_##W(pStack);                                                      \
            pcre2_match_context_free_##W(pContext);                                                \
            pcre2_match_data_free_##W(pData);                                                      \
            pcre2_code_free_##W(pCode);                                                            \
        }                                                                                          \
    };
QM_SLICES_PCRE2(32, std::wstring_view, PCRE2_MATCH_INVALID_UTF)
QM_SLICES_PCRE2(8, std::string_view, 0)
#undef QM_SLICES_PCRE2

// PCRE2 itself, with the options the matcher compiles with, over the whole text in one call:
// the match, nullopt for none; bGaveUp when it did not compile or reached its match limit.
template <class P>
Span First(const std::wstring& sExpression, typename P::Text text, std::size_t nFrom, bool& bGaveUp)
{
    using Unit = typename P::Text::value_type;
    using CodeUnit = std::conditional_t<sizeof(Unit) == 1, PCRE2_UCHAR8, PCRE2_UCHAR32>;
    std::basic_string<Unit> sUnits;
    if constexpr (sizeof(Unit) == 1)
        sUnits = Win::ToUtf8(sExpression);
    else
        sUnits = sExpression;
    int nError = 0;
    PCRE2_SIZE nOffset = 0;
    auto* pCompile = P::CompileContext();
    P::SetNewline(pCompile, PCRE2_NEWLINE_LF);
    auto* pCode = P::Compile(reinterpret_cast<const CodeUnit*>(sUnits.data()), sUnits.size(),
                             PCRE2_MULTILINE | PCRE2_UTF | PCRE2_UCP | P::kOptions, &nError, &nOffset, pCompile);
    P::FreeCompileContext(pCompile);
    if (!pCode)
    {
        bGaveUp = true;
        return std::nullopt;
    }
    P::Jit(pCode, PCRE2_JIT_COMPLETE);
    auto* pData = P::Data(pCode, nullptr);
    auto* pContext = P::Context();
    P::SetLimit(pContext, 10'000'000);
    auto* pStack = P::Stack(32 * 1024, 64 * 1024 * 1024, nullptr);
    P::AssignStack(pContext, nullptr, pStack);
    const int nResult =
        P::Match(pCode, reinterpret_cast<const CodeUnit*>(text.data()), text.size(), nFrom, PCRE2_NOTEMPTY, pData, pContext);
    Span found;
    if (nResult >= 0)
        found = std::make_pair(P::Ovector(pData)[0], P::Ovector(pData)[1]);
    else if (nResult != PCRE2_ERROR_NOMATCH)
        bGaveUp = true;
    P::Free(pCode, pData, pContext, pStack);
    return found;
}

Span Wide(const std::wstring& sExpression, const std::wstring& sText, std::size_t nFrom)
{
    const CSearchResults results = CMatcher(sExpression, kRegularExpressions).Find(sText, static_cast<int>(nFrom));
    if (results.IsEmpty())
        return std::nullopt;
    return std::make_pair(static_cast<std::size_t>(results.front().nStart),
                          static_cast<std::size_t>(results.front().nEnd));
}

Span InBytes(const std::wstring& sExpression, const std::string& text, std::size_t nFrom)
{
    std::unique_ptr<CByteExpression> pExpression = CByteExpression::Make(sExpression);
    EXPECT_NE(pExpression, nullptr) << Win::ToUtf8(sExpression);
    std::size_t nStart = 0;
    std::size_t nEnd = 0;
    if (!pExpression || !pExpression->Match(text, nFrom, nStart, nEnd))
        return std::nullopt;
    return std::make_pair(nStart, nEnd);
}

// 70,000 "q", a byte that is not UTF-8, "abcd" and 66,000 blanks, decoded.
std::wstring LongLineWithBadByte()
{
    return std::wstring(70000, L'q') + L"\xDCFF" + L"abcd" + std::wstring(66000, L' ');
}

// Pieces of random expressions, none of which matches a line break (so the matcher takes them
// as they are): ".*" at the start has PCRE2 try the expression at line starts alone.
const wchar_t* const kAtoms[] = {L".", L"q", L"a", L"b", L" ", L"[ab]", L"[^a\\n]", L"\\w", L"\\d", L"\\S",
                                 L"\\b", L"^", L"$", L"(?=a)", L"(?<=b)", L"(?:a|bq)", L"\\x{e9}", L"(?:.*)"};
const wchar_t* const kQuantifiers[] = {L"", L"", L"", L"*", L"+", L"?", L"{2,5}", L"*?"};

std::wstring RandomExpression(std::mt19937& random)
{
    std::wstring s;
    const int nStart = static_cast<int>(random() % 4);
    if (nStart == 0)
        s = L".*";
    else if (nStart == 1)
        s = L"^";
    const int nAtoms = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < nAtoms; ++i)
    {
        s += kAtoms[random() % std::size(kAtoms)];
        s += kQuantifiers[random() % std::size(kQuantifiers)];
    }
    if (random() % 3 == 0)
        s += L"$";
    return s;
}

// Texts of 60,000 to 260,000 characters in a few long lines: long runs of one letter, blanks,
// digits, "é" and, in decoded texts, the characters of bytes that are not UTF-8, which no match
// crosses.
std::wstring RandomText(std::mt19937& random, bool bBadBytes)
{
    std::wstring s;
    const std::size_t nLength = 60000 + random() % 200000;
    while (s.size() < nLength)
    {
        const unsigned nKind = random() % 100;
        if (nKind < 30)
            s.append(1 + random() % 30000, L'q');
        else if (nKind < 45)
            s.append(1 + random() % 3000, L' ');
        else if (nKind < 60)
            s += L"ab";
        else if (nKind < 70)
            s += static_cast<wchar_t>(L'0' + random() % 10);
        else if (nKind < 75)
            s += L'\u00e9';
        else if (nKind < 78)
            s += L'\n';
        else if (nKind < 90 && bBadBytes)
            s += static_cast<wchar_t>(0xDC80 + random() % 0x80);
        else
            s += L'b';
    }
    return s;
}

// Where to search from: the start, near a slice's end, anywhere.
std::size_t RandomFrom(std::mt19937& random, std::size_t nSize)
{
    switch (random() % 4)
    {
    case 0:
        return 0;
    case 1:
        return std::min(nSize, (1 + random() % 3) * (kSliceLength + 1) - 2 + random() % 4);
    default:
        return random() % (nSize + 1);
    }
}

// The matcher's match from nFrom against PCRE2's, in characters or bytes: 1 when compared, 0
// when either gave up.
template <int W, class TText>
int Compared(const std::wstring& sExpression, const TText& text, std::size_t nFrom)
{
    bool bGaveUp = false;
    const Span expected = First<std::conditional_t<W == 8, SPcre8, SPcre32>>(sExpression, text, nFrom, bGaveUp);
    if (bGaveUp)
        return 0;
    Span found;
    try
    {
        if constexpr (W == 8)
            found = InBytes(sExpression, text, nFrom);
        else
            found = Wide(sExpression, text, nFrom);
    }
    catch (const CExpressionError&)
    {
        return 0;
    }
    EXPECT_EQ(found, expected) << Win::ToUtf8(sExpression) << " from " << nFrom << " of " << text.size()
                               << (W == 8 ? " bytes" : " characters");
    return 1;
}

} // namespace

TEST(MatchSlices, AnExpressionBeginningWithDotStarNeverBeginsAtASliceBoundaryInsideALine)
{
    const std::wstring sText = LongLineWithBadByte();
    bool bGaveUp = false;
    for (const wchar_t* szExpression : {L".*$", L".*c", L"(?:.*) $", L"^.*d"})
    {
        SCOPED_TRACE(Win::ToUtf8(szExpression));
        const Span pcre = First<SPcre32>(szExpression, sText, 0, bGaveUp);
        ASSERT_FALSE(bGaveUp);
        EXPECT_EQ(pcre, std::nullopt) << "PCRE2 tries the expression at the start and after line breaks alone";
        EXPECT_EQ(Wide(szExpression, sText, 0), pcre);
    }
    // After a line break further on, the next line matches from its start.
    const std::wstring sTwoLines = sText + L"\nzz";
    EXPECT_EQ(Wide(L".*$", sTwoLines, 0), std::make_pair(sText.size() + 1, sText.size() + 3));
    EXPECT_EQ(Wide(L".*$", sTwoLines, 0), First<SPcre32>(L".*$", sTwoLines, 0, bGaveUp));
    // From a position inside the line, PCRE2 tries that position, as a search begun there does.
    EXPECT_EQ(Wide(L".*$", sText, 70001), std::make_pair(std::size_t{70001}, sText.size()));
    // Where the caller starts is tried, every slice boundary after it is not.
    EXPECT_EQ(Wide(L".*$", sText, 3), std::nullopt);
    // In the bytes of a file of UTF-8, a slice ends inside a character too.
    std::string sBytes;
    for (int i = 0; i < 40000; ++i)
        sBytes += "q\xC3\xA9";
    sBytes += "\xE2\x82\xAC" + std::string(70000, ' ') + "\nnext";
    EXPECT_EQ(InBytes(L".*\\x{20AC}", sBytes, 0), std::make_pair(std::size_t{0}, std::size_t{120003}));
    EXPECT_EQ(InBytes(L".*\\x{20AC} +$", sBytes, 1), std::make_pair(std::size_t{1}, sBytes.size() - 5));
    EXPECT_EQ(InBytes(L".*t$", sBytes, 5), std::make_pair(sBytes.size() - 4, sBytes.size()));
}

// Random expressions over random long lines, from the start, around slice boundaries and from
// anywhere: the matcher's match is PCRE2's over the whole text, in decoded texts with bytes
// that are not UTF-8 and in bytes of UTF-8. Searches that give up are left out; most do not.
TEST(MatchSlices, RandomExpressionsOverLongLinesFindWhatPcre2FindsInOneCall)
{
    std::mt19937 random(138);
    int nCompared = 0;
    for (int nCase = 0; nCase < 300; ++nCase)
    {
        const bool bBytes = nCase % 3 == 2;
        const std::wstring sExpression = RandomExpression(random);
        const std::wstring sText = RandomText(random, !bBytes);
        const std::string sBytes = bBytes ? Win::ToUtf8(sText) : std::string();
        for (int nSearch = 0; nSearch < 3; ++nSearch)
        {
            std::size_t nFrom = RandomFrom(random, bBytes ? sBytes.size() : sText.size());
            // A position in bytes starts a character.
            while (bBytes && nFrom < sBytes.size() && (static_cast<unsigned char>(sBytes[nFrom]) & 0xC0) == 0x80)
                ++nFrom;
            nCompared += bBytes ? Compared<8>(sExpression, sBytes, nFrom) : Compared<32>(sExpression, sText, nFrom);
            ASSERT_FALSE(HasFailure()) << "case " << nCase;
        }
    }
    EXPECT_GT(nCompared, 600);
}
