// The matcher on its own: plain text with and without case and whole words, expressions with
// their anchors seeing the whole text, searches up, the replacement format, and the errors of
// a bad or runaway expression.
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/SearchState.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/SearchPass.h"
#include "Win/CharType.h"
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

using Range = std::optional<std::pair<int, int>>;

struct SFindRow
{
    const wchar_t* szPattern;
    const wchar_t* szText;
    int nPosition;
    int nFlags;
    Range expected;
};

Range Found(const CSearchResults& results)
{
    if (results.IsEmpty())
        return std::nullopt;
    return std::make_pair(results.front().nStart, results.front().nEnd);
}

std::string Describe(const SFindRow& row)
{
    std::wstring s = std::wstring(L"'") + row.szPattern + L"' in '" + row.szText + L"' from " +
                     std::to_wstring(row.nPosition) + L" flags " + std::to_wstring(row.nFlags);
    return std::string(s.begin(), s.end());
}

void CheckRows(std::initializer_list<SFindRow> rows)
{
    for (const SFindRow& row : rows)
    {
        SCOPED_TRACE(Describe(row));
        EXPECT_EQ(Found(FindInText(row.szPattern, row.szText, row.nPosition, row.nFlags)), row.expected);
    }
}

constexpr int kWhole = kWholeWords;
constexpr int kCase = kMatchCase;
constexpr int kUp = kSearchUp;
constexpr int kExpr = kRegularExpressions;

} // namespace

TEST(Matcher, PlainTextWholeWordsCaseAndDirection)
{
    CheckRows({
        // Whole words: the Part's delimiters, and code 1, around the occurrence.
        {L"cat", L"a cat.", 0, kWhole, std::make_pair(2, 5)},
        {L"cat", L"cat", 0, kWhole, std::make_pair(0, 3)},
        {L"cat", L"cats", 0, kWhole, std::nullopt},
        {L"cat", L"_cat", 0, kWhole, std::nullopt},
        {L"cat",
         L"\x01"
         L"cat\x01",
         0, kWhole, std::make_pair(1, 4)},
        {L"cat", L"cats cat", 0, kWhole, std::make_pair(5, 8)},
        {L"cat", L"cats", 0, 0, std::make_pair(0, 3)},
        // Case.
        {L"ABC", L"abc", 0, 0, std::make_pair(0, 3)},
        {L"ABC", L"xAbC", 0, 0, std::make_pair(1, 4)},
        {L"ABC", L"abc", 0, kCase, std::nullopt},
        {L"ABC", L"AbC", 0, kCase, std::nullopt},
        {L"ABC", L"abcABC", 0, kCase, std::make_pair(3, 6)},
        {L"\u00c4RGER", L"x \u00e4rger", 0, 0, std::make_pair(2, 7)},
        {L"kelvin", L"0123456 \u212aelvin", 0, 0, std::make_pair(8, 14)},
        {L"abc", L"0123456789ABxABC", 3, 0, std::make_pair(13, 16)},
        {L"$x", L"0123\x04x 5678 $X", 0, 0, std::make_pair(12, 14)},
        // Down from a position: the first occurrence that starts at or after it.
        {L"ab", L"abab", 1, 0, std::make_pair(2, 4)},
        {L"ab", L"abab", 3, 0, std::nullopt},
        {L"ab", L"abab", 99, 0, std::nullopt},
        // Up: the last that ends at or before the position (one further for longer patterns).
        {L"ab", L"abab", 2, kUp, std::make_pair(0, 2)},
        {L"aa", L"aaa", 1, kUp, std::make_pair(0, 2)},
        {L"a", L"aXa", 2, kUp, std::make_pair(0, 1)},
        {L"a", L"aXa", 3, kUp, std::make_pair(2, 3)},
        {L"ab", L"abab", 0, kUp, std::nullopt},
        {L"AB", L"abab", 4, kUp, std::make_pair(2, 4)},
        {L"cat", L"cat cats", 8, kUp | kWhole, std::make_pair(0, 3)},
        // An empty pattern finds nothing.
        {L"", L"abc", 0, 0, std::nullopt},
        {L"", L"abc", 2, kUp, std::nullopt},
        {L"", L"abc", 0, kExpr, std::nullopt},
    });
}

// Plain text searched down, with and without case and whole words, in random texts of letters
// in both cases, letters whose lower case is ASCII (the Kelvin sign), others beyond ASCII, and
// delimiters, against a scan of every start position: the search sifts the text a few
// characters at a time, and the tail of a text too short for a step is searched on its own.
TEST(Matcher, PlainSearchDownFindsWhatAScanOfEveryPositionFinds)
{
    // Mostly "a" and "b", so that near misses crowd the text.
    const std::wstring kAlphabet = L"aaaaaaaaabbbbAB_ .\n\u212Ak\u00E9\u00C9\U0001F600";
    std::mt19937 rng(2718);
    std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
    const auto randomText = [&](size_t nLength)
    {
        std::wstring s;
        for (size_t i = 0; i < nLength; ++i)
            s += kAlphabet[pick(rng)];
        return s;
    };
    for (int nCase = 0; nCase < 20000; ++nCase)
    {
        const std::wstring sText = randomText(std::uniform_int_distribution<size_t>(0, 64)(rng));
        const std::wstring sPattern = randomText(std::uniform_int_distribution<size_t>(1, 6)(rng));
        const int nFrom = std::uniform_int_distribution<int>(0, static_cast<int>(sText.size()) + 1)(rng);
        const int nFlags = (nCase % 2 ? kCase : 0) | (nCase % 4 >= 2 ? kWhole : 0);
        const std::wstring sFolded = Win::ToLowerCase(sPattern);
        Range expected;
        for (size_t k = static_cast<size_t>(std::min<int>(nFrom, static_cast<int>(sText.size())));
             k + sPattern.size() <= sText.size() && !expected; ++k)
        {
            const std::wstring sAt = sText.substr(k, sPattern.size());
            const bool bEqual = (nFlags & kCase) ? sAt == sPattern : Win::ToLowerCase(sAt) == sFolded;
            const int nStart = static_cast<int>(k);
            const int nEnd = nStart + static_cast<int>(sPattern.size());
            if (bEqual && (!(nFlags & kWhole) || IsWholeWord(sText, nStart, nEnd)))
                expected = std::make_pair(nStart, nEnd);
        }
        ASSERT_EQ(Found(FindInText(sPattern, sText, nFrom, nFlags)), expected)
            << testing::PrintToString(Win::ToUtf8(sPattern)) << " in " << testing::PrintToString(Win::ToUtf8(sText))
            << " from " << nFrom << " flags " << nFlags;
    }
}

TEST(Matcher, ExpressionsSeeTheWholeText)
{
    CheckRows({
        {L"a(b+)", L"xabbbx", 0, kExpr, std::make_pair(1, 5)},
        // Match case and whole words do not apply to an expression; no case is ignored.
        {L"ABC", L"abc", 0, kExpr, std::nullopt},
        {L"cat", L"cats", 0, kExpr | kWhole, std::make_pair(0, 3)},
        // ^ and $ are the ends of lines, not of the part after the position.
        {L"^b", L"ab", 1, kExpr, std::nullopt},
        {L"^b", L"ab\nb", 1, kExpr, std::make_pair(3, 4)},
        {L"a$", L"ab\na", 0, kExpr, std::make_pair(3, 4)},
        {L"b$", L"ab\na", 0, kExpr, std::make_pair(1, 2)},
        // A word boundary is one in the text.
        {L"\\bcat", L"concat", 3, kExpr, std::nullopt},
        {L"\\bcat", L"concat cat", 3, kExpr, std::make_pair(7, 10)},
        // Look-behind sees the text before the position.
        {L"(?<=con)cat", L"concat", 3, kExpr, std::make_pair(3, 6)},
        {L"(?<!con)cat", L"concat", 3, kExpr, std::nullopt},
        // Word start and word end.
        {L"\\<cat", L"concat cat", 0, kExpr, std::make_pair(7, 10)},
        {L"cat\\>", L"cats cat", 0, kExpr, std::make_pair(5, 8)},
        {L"\\<cat\\>", L"cats concat cat.", 0, kExpr, std::make_pair(12, 15)},
        {L"\\<\u00e9t\u00e9", L"r\u00e9t\u00e9 \u00e9t\u00e9", 0, kExpr, std::make_pair(5, 8)},
        // ... but not inside a class, an escaped backslash or a quote.
        {L"[\\<]b", L"a<b", 0, kExpr, std::make_pair(1, 3)},
        {L"\\\\<", L"a\\<", 0, kExpr, std::make_pair(1, 3)},
        {L"\\Q\\<\\E", L"a\\<", 0, kExpr, std::make_pair(1, 3)},
        {L"[[:digit:]\\<]+", L"a1<2b", 0, kExpr, std::make_pair(1, 4)},
        // Bytes that are not UTF-8 stop nothing.
        {L"b",
         L"a\xdc80"
         L"b",
         0, kExpr, std::make_pair(2, 3)},
        {L".b",
         L"\xdc80"
         L"ab",
         0, kExpr, std::make_pair(1, 3)},
        // An empty match is no match: the search goes on to a real one.
        {L"x*", L"abxx", 0, kExpr, std::make_pair(2, 4)},
        // Up: among the matches that end at or before the limit, the one that starts last.
        {L"a.", L"aaa", 1, kExpr | kUp, std::make_pair(0, 2)},
        {L"ab|b", L"abab", 4, kExpr | kUp, std::make_pair(3, 4)},
        {L"abc|b", L"abc", 1, kExpr | kUp, std::make_pair(1, 2)},
        {L"^\\w", L"ab\ncd", 5, kExpr | kUp, std::make_pair(3, 4)},
        {L"a", L"bbb", 3, kExpr | kUp, std::nullopt},
    });
}

TEST(Matcher, AnExpressionSearchedUpFindsTheLastMatchFarBehindOrJustBefore)
{
    const std::wstring sFar = L"cat" + std::wstring(100000, L'-');
    EXPECT_EQ(Found(FindInText(L"c.t", sFar, static_cast<int>(sFar.size()), kExpr | kUp)),
              std::make_pair(0, 3));
    EXPECT_EQ(Found(FindInText(L"c.t", sFar, 2, kExpr | kUp)), std::make_pair(0, 3))
        << "one past the position";
    EXPECT_EQ(Found(FindInText(L"c.t", sFar, 1, kExpr | kUp)), std::nullopt);
    const std::wstring sNear = std::wstring(5000, L'-') + L"abc" + std::wstring(5000, L'-') + L"b";
    EXPECT_EQ(Found(FindInText(L"abc|b", sNear, 5001, kExpr | kUp)), std::make_pair(5001, 5002));
    EXPECT_EQ(Found(FindInText(L"abc|b", sNear, 10002, kExpr | kUp)), std::make_pair(5001, 5002));
    EXPECT_EQ(Found(FindInText(L"abc|b", sNear, 10003, kExpr | kUp)), std::make_pair(10003, 10004));
    EXPECT_EQ(Found(FindInText(L"(?<=-)abc", sNear, 6000, kExpr | kUp)), std::make_pair(5000, 5003));
}

TEST(Matcher, ABadExpressionSaysWhatIsWrongAndWhere)
{
    struct SRow
    {
        const wchar_t* szExpression;
        int nPosition;
    };
    for (const SRow& row : {SRow{L"a(b", 3}, SRow{L"ab)", 2}, SRow{L"\\<x[", 4}, SRow{L"x{2,1}", 5}})
    {
        SCOPED_TRACE(std::string(row.szExpression, row.szExpression + wcslen(row.szExpression)));
        try
        {
            FindInText(row.szExpression, L"a(b)c", 0, kExpr);
            ADD_FAILURE() << "no error";
        }
        catch (const CExpressionError& e)
        {
            EXPECT_EQ(e.GetPosition(), row.nPosition);
            EXPECT_FALSE(e.GetReason().empty());
            EXPECT_NE(e.GetText().find(e.GetReason()), std::wstring::npos)
                << "the message names PCRE2's reason";
            EXPECT_NE(e.GetText().find(std::to_wstring(row.nPosition)), std::wstring::npos);
        }
    }
    // Plain text takes the same characters literally.
    EXPECT_EQ(Found(FindInText(L"a(b", L"xa(b", 0, 0)), std::make_pair(1, 4));
}

TEST(Matcher, ARunawayExpressionEndsWithTheError)
{
    // Nested repeats that cannot match try every way to split the run of a's.
    const std::wstring sText = std::wstring(200000, L'a') + L"!";
    for (const wchar_t* szExpression : {L"(a+)+$", L"(a|a)+$", L"(\\w+\\s?)+$", L"(a|aa)+$"})
    {
        SCOPED_TRACE(std::string(szExpression, szExpression + wcslen(szExpression)));
        CMatcher matcher(szExpression, kExpr);
        EXPECT_THROW(matcher.Find(sText, 0), CExpressionError);
        CMatcher upward(szExpression, kExpr | kUp);
        EXPECT_THROW(upward.Find(sText, static_cast<int>(sText.size())), CExpressionError);
    }
    // Cheap enough at each start position, far too dear over all of a large text's.
    std::wstring sCode;
    while (sCode.size() < 1'000'000)
        sCode += L"abcd efgh ijkl mnop;\n";
    EXPECT_THROW(CMatcher(L"(\\w+\\s*)+_needle", kExpr).Find(sCode, 0), CExpressionError);
    // An ordinary repeat over one very long line is no runaway.
    const std::wstring sLine = L"x" + std::wstring(300000, L'-') + L"y";
    EXPECT_EQ(Found(CMatcher(L"x(-|=)+y", kExpr).Find(sLine, 0)), std::make_pair(0, 300002));
}

// A file of UTF-8 is searched with an expression in its bytes: from every position, the match
// found there is the one the wide expression finds in the decoded text, start and end, in
// characters; a search that gives up does so in the bytes too.
TEST(Matcher, AnExpressionInUtf8BytesFindsWhatItFindsInTheDecodedText)
{
    struct SRow
    {
        const wchar_t* szExpression;
        std::string text;
    };
    const std::string sMixed = "caf\xC3\xA9 \xE2\x82\xAC" "5 \xF0\x9F\x98\x80x\n\xC3\x89T\xC3\x89 \xCE\xA3\xCE\xB1\n\nk \xE2\x84\xAA" "elvin";
    const SRow aRows[] = {
        {L"\\w+", sMixed},
        {L"\\p{Lu}\\p{Ll}*", sMixed},
        {L"[[:alpha:]]+", sMixed},
        {L"\\W", sMixed},
        {L".", sMixed},
        {L".$", sMixed},
        {L"^.", sMixed},
        {L"^$\\n?", sMixed},
        {L"\\s+", sMixed},
        {L"(?i)\u00e9t\u00e9", sMixed},
        {L"(?i)k", sMixed},
        {L"(?i)\u03c3", sMixed},
        {L"\\b\\w", sMixed},
        {L"\\<\\w|\\w\\>", sMixed},
        {L"(?<=\\n)\\S+", sMixed},
        {L"(?<=\\x{20AC})\\d", sMixed},
        {L"(?<!\\w)\\w{2}", sMixed},
        {L"\\X", sMixed},
        {L"[^\\n]{2}\\n", sMixed},
        {L"x*|\u00c9", sMixed},
        {L"(?=\\w)", sMixed},
        {L"\\x{1F600}.", sMixed},
        {L"a\\0b", std::string("a\0b a\0c\0", 8)},
        // A slice of start positions ends inside a character.
        {L".x", [] { std::string s; for (int i = 0; i < 40000; ++i) s += "\xC3\xA9"; return s + "x"; }()},
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(Win::ToUtf8(row.szExpression));
        const std::wstring sText = Win::FromUtf8(row.text);
        std::vector<int> aCharAt; // the character each byte belongs to, and one past the end
        for (std::size_t i = 0, n = 0; i <= row.text.size(); ++i)
        {
            if (i < row.text.size() && (static_cast<unsigned char>(row.text[i]) & 0xC0) != 0x80 && i > 0)
                ++n;
            aCharAt.push_back(static_cast<int>(i == row.text.size() ? sText.size() : n));
        }
        std::unique_ptr<CByteExpression> pBytes = CByteExpression::Make(row.szExpression);
        ASSERT_NE(pBytes, nullptr);
        CMatcher wide(row.szExpression, kExpr);
        std::size_t nFromByte = 0;
        for (int nFrom = 0; nFrom <= static_cast<int>(sText.size()); ++nFrom)
        {
            while (nFromByte < row.text.size() && aCharAt[nFromByte] < nFrom)
                ++nFromByte;
            while (nFromByte < row.text.size() && (static_cast<unsigned char>(row.text[nFromByte]) & 0xC0) == 0x80)
                ++nFromByte;
            if (row.text.size() > 1000 && nFrom % 997 != 0 && nFrom + 2 < static_cast<int>(sText.size()))
                continue; // a long text from some of its positions
            std::size_t nStart = 0;
            std::size_t nEnd = 0;
            const Range inBytes = pBytes->Match(row.text, nFromByte, nStart, nEnd)
                                      ? Range(std::make_pair(aCharAt[nStart], aCharAt[nEnd]))
                                      : std::nullopt;
            ASSERT_EQ(inBytes, Found(wide.Find(sText, nFrom))) << "from " << nFrom;
        }
    }
    // \C is one byte here and one character there: such an expression is left to the text.
    EXPECT_EQ(CByteExpression::Make(L"a\\Cb"), nullptr);
    EXPECT_EQ(CByteExpression::Make(L"a(b"), nullptr);
    EXPECT_NE(CMatcher(L"a\\Cb", kExpr).Find(L"a\u00e9b", 0).size(), 0u);
    EXPECT_EQ(CMatcher(L"a\\Cb", kExpr).GetByteExpression(), nullptr);
    EXPECT_EQ(CMatcher(L"ab", 0).GetByteExpression(), nullptr);
    const std::string sRunaway = std::string(200000, 'a') + "!";
    std::size_t nStart = 0;
    std::size_t nEnd = 0;
    EXPECT_THROW(CByteExpression::Make(L"(a+)+$")->Match(sRunaway, 0, nStart, nEnd), CExpressionError);
}

TEST(Matcher, OnePreparedPatternServesManySearches)
{
    const std::wstring sText = L"Foo foo FOO";
    CMatcher plain(L"foo", 0);
    EXPECT_EQ(Found(plain.Find(sText, 0)), std::make_pair(0, 3));
    EXPECT_EQ(Found(plain.Find(sText, 1)), std::make_pair(4, 7));
    EXPECT_EQ(Found(plain.Find(sText, 5)), std::make_pair(8, 11));
    CMatcher expression(L"\\w+", kExpr);
    EXPECT_EQ(Found(expression.Find(sText, 2)), std::make_pair(2, 3));
    EXPECT_EQ(Found(expression.Find(sText, 3)), std::make_pair(4, 7));
    EXPECT_TRUE(IsWholeWord(sText, 4, 7));
    EXPECT_FALSE(IsWholeWord(sText, 4, 6));
}

TEST(Matcher, TheReplacementFormat)
{
    struct SRow
    {
        const wchar_t* szExpression;
        const wchar_t* szText;
        const wchar_t* szFormat;
        const wchar_t* szExpected;
    };
    const SRow rows[] = {
        {L"(\\w+)=(\\w+)", L"key=value", L"$2=$1", L"value=key"},
        {L"b+", L"abbbc", L"[$&]", L"a[bbb]c"},
        {L"b+", L"abbbc", L"[$0]", L"a[bbb]c"},
        {L"b", L"abc", L"$$", L"a$c"},
        {L"b", L"abc", L"$x$", L"a$x$c"},
        {L"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", L"abcdefghij", L"${10}-$1-${1}0", L"j-a-a0"},
        {L"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", L"abcdefghij", L"$10", L"j"},
        {L"(b)", L"abc", L"[$2][$9]", L"a[][]c"},
        {L"(x)?b", L"abc", L"[$1]", L"a[]c"},
        {L"b", L"abc", L"$`|$'", L"aa|cc"},
        {L"b", L"abcb", L"<$`>", L"a<a>c<c>"},
        {L"(?<word>\\w+)", L"hi", L"$+{word}!", L"hi!"},
        {L"(a)(b)?", L"a", L"[$+]", L"[]"},
        {L"b", L"abc", L"\\n\\t\\\\\\$", L"a\n\t\\$c"},
        {L"b", L"abc", L"\\x41\\x{263a}\\0101\\q", L"aA\u263aAqc"},
        {L"(\\w+)", L"hello", L"\\u$1", L"Hello"},
        {L"(\\w+)", L"HELLO", L"\\l$1", L"hELLO"},
        {L"(\\w+) (\\w+)", L"hello World", L"\\U$1\\E $2", L"HELLO World"},
        {L"(\\w+)", L"HeLLo", L"\\L$1", L"hello"},
        {L"(\\w)(\\w)", L"ab", L"\\2\\1", L"ba"},
        {L"b", L"abc", L"x\\", L"ax\\c"},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.szFormat, row.szFormat + wcslen(row.szFormat)));
        CExpression expression(row.szExpression);
        const std::wstring sText = row.szText;
        EXPECT_EQ(expression.ReplaceIn(sText, 0, static_cast<int>(sText.size()), row.szFormat),
                  row.szExpected);
    }
}

TEST(Matcher, ReplacingInsideARangeKeepsTheTextAroundIt)
{
    CExpression behind(L"(?<=con)cat");
    EXPECT_EQ(behind.ReplaceIn(L"concat", 3, 6, L"dog"), L"dog") << "the context before the range counts";
    CExpression line(L"^x|x$");
    EXPECT_EQ(line.ReplaceIn(L"axa\nx", 1, 2, L"y"), L"x") << "mid-line x is neither at a start nor an end";
    EXPECT_EQ(line.ReplaceIn(L"axa\nx", 4, 5, L"y"), L"y");
    // A match that runs past the range is not taken; a later one inside it is.
    CExpression alternatives(L"abc|b");
    EXPECT_EQ(alternatives.ReplaceIn(L"abc", 0, 2, L"X"), L"aX");
    // The suffix ends where the range ends.
    CExpression b(L"b");
    EXPECT_EQ(b.ReplaceIn(L"abcdef", 0, 3, L"[$']"), L"a[c]c");
    // Nothing inside: the range as it is.
    EXPECT_EQ(b.ReplaceIn(L"xyz", 0, 3, L"Q"), L"xyz");
}

TEST(Matcher, APassPreparesItsPatternOnceAndAgainWhenItBeginsAnew)
{
    CSearchState state;
    CFindData request(&state);
    request.m_findOptions.m_find.Add(L"a+b");
    request.m_findOptions.m_nFlags = kExpr;
    CSearchPass pass;
    pass.m_nTotalFound = 3;
    pass.Reset(&request);
    EXPECT_EQ(pass.m_nTotalFound, 0);
    EXPECT_EQ(pass.m_sFind, L"a+b");
    CMatcher* pFirst = &pass.GetMatcher();
    EXPECT_EQ(&pass.GetMatcher(), pFirst);
    ASSERT_NE(pFirst->GetExpression(), nullptr);
    request.m_findOptions.m_find.Add(L"c");
    request.m_findOptions.m_nFlags = 0;
    EXPECT_EQ(pass.GetMatcher().GetPattern(), L"a+b") << "the pass keeps its copy of the request";
    pass.Reset(&request);
    EXPECT_EQ(pass.GetMatcher().GetPattern(), L"c");
    EXPECT_EQ(pass.GetMatcher().GetExpression(), nullptr);
    EXPECT_THROW(pass.Reset(nullptr), QM::Base::CAccessViolation);
}
