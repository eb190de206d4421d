// Token comparers and keyword tables.

#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/CharClass.h"
#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/tests/LexTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace QM::SyntaxParser;
using QM::SyntaxParser::Testing::MakeToken;

namespace
{

CKeywordTable MakeTable()
{
    CKeywordTable table;
    table.AddKeyword(L"function", 7);
    table.AddKeyword(L"if", 8);
    table.AddKeyword(L"404", 9);
    return table;
}

// A comparer of the plain class's kind and text whose own test is another (as the plug-ins'
// comparers derived from it are): what it answers must come from its IsMatch.
class CGluedOnlyComparer : public CTokenComparer
{
public:
    using CTokenComparer::CTokenComparer;
    bool IsMatch(const CToken& token) const override { return !token.HasSpaceBefore(); }
};

} // namespace

TEST(ComparersTest, EachComparerMatchesItsTokens)
{
    const CKeywordTable table = MakeTable();
    const auto word = MakeToken<CWordToken>(L"Style", 4, 0);
    const auto wordAfterBlank = MakeToken<CWordToken>(L"style", 4, 0, 1);
    const auto paren = MakeToken<CPunctToken>(L"(", 4, 0);
    const auto parenAfterBlank = MakeToken<CPunctToken>(L"(", 4, 0, 2);
    const auto trailingSpace = MakeToken<CSpaceToken>(L" ", 9, 0);
    const auto identIF = MakeToken<CIdentToken>(L"IF");
    const auto identIff = MakeToken<CIdentToken>(L"iff");
    const auto digits = MakeToken<CDigitToken>(L"404");
    const auto wordFunction = MakeToken<CWordToken>(L"function");
    const auto wordFUNCTION = MakeToken<CWordToken>(L"FUNCTION");

    using Make = std::function<CTokenComparer*()>;
    struct SCase
    {
        const char* sWhat;
        Make make;
        const CToken& token;
        bool bMatch;
    } cases[] = {
        {"kind and exact text", [] { return new CTokenComparer(TokenWord, L"Style"); }, word, true},
        {"exact text is case-sensitive", [] { return new CTokenComparer(TokenWord, L"style"); }, word, false},
        {"empty text takes any text", [] { return new CTokenComparer(TokenWord, L""); }, word, true},
        {"kind must match", [] { return new CTokenComparer(TokenIdent, L""); }, word, false},
        {"any token", [] { return new CAllTokenComparer; }, paren, true},
        {"no case", [] { return new CTokenComparerNoCase(TokenWord, L"STYLE"); }, word, true},
        {"no case keeps the kind", [] { return new CTokenComparerNoCase(TokenIdent, L"style"); }, word, false},
        {"no space: glued", [] { return new CTokenComparerNoSpace(TokenPunct, L"("); }, paren, true},
        {"no space: after blanks", [] { return new CTokenComparerNoSpace(TokenPunct, L"("); }, parenAfterBlank,
         false},
        {"space: after a blank", [] { return new CSpaceTokenComparer; }, wordAfterBlank, true},
        {"space: a trailing space token", [] { return new CSpaceTokenComparer; }, trailingSpace, true},
        {"space: glued", [] { return new CSpaceTokenComparer; }, paren, false},
        {"keyword exact", [&] { return new CKeywordComparer(&table); }, wordFunction, true},
        {"keyword exact refuses other case", [&] { return new CKeywordComparer(&table); }, wordFUNCTION, false},
        {"keyword ignores the kind", [&] { return new CKeywordComparer(&table); }, digits, true},
        {"keyword no case", [&] { return new CKeywordNoCaseComparer(&table); }, wordFUNCTION, true},
        {"keyword no case refuses others", [&] { return new CKeywordNoCaseComparer(&table); }, word, false},
        {"ident refuses a keyword in any case", [&] { return new CIdentComparer(&table); }, identIF, false},
        {"ident takes a non-keyword", [&] { return new CIdentComparer(&table); }, identIff, true},
        {"ident without table takes identifiers", [] { return new CIdentComparer; }, identIF, true},
        {"ident refuses other kinds", [] { return new CIdentComparer; }, word, false},
        {"a derived class's own test: glued", [] { return new CGluedOnlyComparer(TokenIdent, L"x"); }, paren, true},
        {"a derived class's own test: after blanks", [] { return new CGluedOnlyComparer(TokenWord, L"style"); },
         wordAfterBlank, false},
    };
    for (const SCase& c : cases)
    {
        std::unique_ptr<CTokenComparer> pComparer(c.make());
        EXPECT_EQ(pComparer->IsMatch(c.token), c.bMatch) << c.sWhat;
        // The entry tests' way: the first answer learns how the comparer is asked, the next
        // ones go that way.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(pComparer->Matches(c.token), c.bMatch) << c.sWhat << ", asked " << i + 1 << " times";
    }
}

TEST(ComparersTest, EqualMeansSameKindAndTextAndACopyOfATokenIsOne)
{
    const auto quote = MakeToken<CPunctToken>(L"'");
    const CTokenComparer copy(quote);
    EXPECT_TRUE(copy.IsEqual(CTokenComparer(TokenPunct, L"'")));
    EXPECT_FALSE(copy.IsEqual(CTokenComparer(TokenPunct, L"\"")));
    EXPECT_FALSE(copy.IsEqual(CTokenComparer(TokenWord, L"'")));
    EXPECT_TRUE(copy.IsMatch(quote));
}

// The comparers the rule tables share: one a class, kind and text for the whole process, each
// testing as one of its own class does; deleting one (as every rule and state deletes its
// comparers) leaves it for the others, while a comparer of a rule's own is still destroyed,
// derived ones through their own destructor.
TEST(ComparersTest, SharedComparersAreOneForTheProcessAndOutliveTheirHoldersDeletes)
{
    CTokenComparer* pSemicolon = SharedComparer<CTokenComparer>(TokenPunct, L";");
    EXPECT_EQ(SharedComparer<CTokenComparer>(TokenPunct, L";"), pSemicolon);
    EXPECT_NE(SharedComparer<CTokenComparerNoSpace>(TokenPunct, L";"), pSemicolon);
    EXPECT_NE(SharedComparer<CTokenComparer>(TokenPunct, L","), pSemicolon);
    EXPECT_NE(SharedComparer<CTokenComparer>(TokenWord, L";"), pSemicolon);

    const auto semicolon = MakeToken<CPunctToken>(L";", 4, 0);
    const auto glued = MakeToken<CPunctToken>(L";", 4, 0, 0);
    const auto spaced = MakeToken<CPunctToken>(L";", 4, 0, 1);
    const auto ident = MakeToken<CIdentToken>(L"Foo");
    const auto upper = MakeToken<CIdentToken>(L"FOO");
    EXPECT_TRUE(pSemicolon->Matches(semicolon));
    EXPECT_TRUE(SharedComparer<CTokenComparerNoSpace>(TokenPunct, L";")->Matches(glued));
    EXPECT_FALSE(SharedComparer<CTokenComparerNoSpace>(TokenPunct, L";")->Matches(spaced));
    EXPECT_TRUE(SharedComparer<CAllTokenComparer>(-1, L"")->Matches(ident));
    EXPECT_TRUE(SharedComparer<CIdentComparer>(TokenIdent, L"")->Matches(ident));
    EXPECT_TRUE(SharedComparer<CTokenComparerNoCase>(TokenIdent, L"foo")->Matches(upper));
    EXPECT_FALSE(SharedComparer<CTokenComparer>(TokenIdent, L"foo")->Matches(upper));

    delete pSemicolon;
    EXPECT_EQ(pSemicolon->m_nValid, 10);
    EXPECT_TRUE(pSemicolon->Matches(semicolon));
    EXPECT_EQ(SharedComparer<CTokenComparer>(TokenPunct, L";"), pSemicolon);

    struct CCounted : CTokenComparer
    {
        explicit CCounted(int& nDestroyed) : CTokenComparer(TokenPunct, L";"), m_nDestroyed(nDestroyed) {}
        ~CCounted() override { ++m_nDestroyed; }
        int& m_nDestroyed;
    };
    int nDestroyed = 0;
    CTokenComparer* pOwn = new CCounted(nDestroyed);
    delete pOwn;
    EXPECT_EQ(nDestroyed, 1);
}

TEST(KeywordTableTest, LookupsFollowTheCaseRules)
{
    const CKeywordTable table = MakeTable();
    EXPECT_EQ(table.FindKeyword(L"function"), 7);
    EXPECT_EQ(table.FindKeyword(L"Function"), 0);
    EXPECT_EQ(table.FindKeywordNoCase(L"FUNCTION"), 7);
    EXPECT_EQ(table.FindKeywordNoCase(L"functions"), 0);
    EXPECT_EQ(table.FindKeyword(L""), 0);
    EXPECT_EQ(table.FindKeywordNoCase(L""), 0);
}

TEST(KeywordTableTest, WordsUpToThirtyCharactersAreTaken)
{
    CKeywordTable table;
    const std::wstring s30(30, L'a'), s31(31, L'a');
    table.AddKeyword(s30, 1);
    EXPECT_EQ(table.FindKeyword(s30), 1);
    EXPECT_THROW(table.AddKeyword(s31, 2), CHashException);
    EXPECT_EQ(table.FindKeyword(s31), 0);
    EXPECT_EQ(table.FindKeywordNoCase(s31), 0);
    EXPECT_EQ(table.GetCount(), 1u);
}

TEST(KeywordTableTest, ARepeatedWordIsRefusedAndTheTableKeepsTheFirst)
{
    CKeywordTable table;
    table.AddKeyword(L"echo", 3);
    table.AddKeyword(L"", 5); // ignored
    try
    {
        table.AddKeyword(L"echo", 4);
        FAIL() << "no error";
    }
    catch (const QM::Base::CException& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Hash exception:\r\necho\r\n");
    }
    EXPECT_EQ(table.FindKeyword(L"echo"), 3);
    EXPECT_EQ(table.GetCount(), 1u);
    // Words that differ in case are different words.
    table.AddKeyword(L"ECHO", 6);
    EXPECT_EQ(table.FindKeyword(L"ECHO"), 6);
    EXPECT_EQ(table.FindKeywordNoCase(L"Echo"), 3);
}

// Tables of a few to a few thousand words, in lengths of one to thirty, from a small alphabet (so
// that many words share their first, middle and last letters, and words differ only in case),
// against a scan of the words in the order they were added: the search ignoring case finds the
// first word added that equals the text ignoring case.
TEST(KeywordTableTest, ASearchIgnoringCaseFindsWhatAScanOfTheWordsFinds)
{
    std::mt19937 random(178);
    const std::wstring sLetters = L"aAbB_\u00e9\u00c9";
    const auto RandomWord = [&]
    {
        std::wstring s(1 + random() % (random() % 4 == 0 ? 30 : 4), L'a');
        for (wchar_t& ch : s)
            ch = sLetters[random() % sLetters.size()];
        return s;
    };
    for (const int nWords : {3, 40, 3000})
    {
        CKeywordTable table;
        std::vector<std::pair<std::wstring, CKeywordTable::Value>> aAdded;
        for (int n = 0; n < nWords; ++n)
        {
            const std::wstring sWord = RandomWord();
            const bool bThere = std::any_of(aAdded.begin(), aAdded.end(), [&](const auto& added) { return added.first == sWord; });
            if (bThere)
                EXPECT_THROW(table.AddKeyword(sWord, n + 1), CHashException);
            else
            {
                table.AddKeyword(sWord, n + 1);
                aAdded.emplace_back(sWord, n + 1);
            }
        }
        EXPECT_EQ(table.GetCount(), aAdded.size());
        for (int n = 0; n < 4000; ++n)
        {
            const std::wstring sText = n % 2 ? aAdded[random() % aAdded.size()].first : RandomWord();
            CKeywordTable::Value nExpected = 0, nExact = 0;
            for (const auto& [sWord, nValue] : aAdded)
            {
                if (!nExpected && Chars::EqualNoCase(sWord, sText))
                    nExpected = nValue;
                if (sWord == sText)
                    nExact = nValue;
            }
            ASSERT_EQ(table.FindKeywordNoCase(sText), nExpected) << nWords << " words, " << n;
            ASSERT_EQ(table.FindKeyword(sText), nExact) << nWords << " words, " << n;
        }
    }
}
