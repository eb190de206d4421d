// Tokens and the token-class set: how a text is cut, where tokens end, and the
// identifier class that serves only the first token after it is armed.

#include "Lib/SynxBase/Tokens.h"
#include "Lib/SynxBase/tests/LexTestKit.h"

#include <gtest/gtest.h>

#include <clocale>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace QM::SyntaxParser;
using QM::SyntaxParser::Testing::Scan;
using QM::Base::CTextPoint;

namespace
{

using Cut = std::vector<std::pair<int, std::wstring>>;

Cut CutText(CBaseSyntaxSystem& classes, const std::wstring& sText)
{
    Cut cut;
    Scan(classes, sText, [&](CToken& t) { cut.emplace_back(t.GetType(), t.GetText()); });
    return cut;
}

// The cut as the tokenizer makes it from lines in memory: each token starts at
// a character where it stands and extends over the pieces. Pieces side by side in
// one buffer give views of it; pieces in buffers of their own make a token that
// crosses them copy its text.
Cut CutInPlace(CBaseSyntaxSystem& classes, const std::vector<std::wstring_view>& aPieces)
{
    Cut cut;
    CToken* pToken = nullptr;
    for (std::wstring_view piece : aPieces)
        for (const wchar_t* p = piece.data(); p != piece.data() + piece.size();)
        {
            if (pToken)
            {
                p = pToken->Extend(p, piece.data() + piece.size());
                if (p == piece.data() + piece.size())
                    break;
                if (pToken->GetType() != TokenSpace)
                    cut.emplace_back(pToken->GetType(), pToken->GetText());
            }
            pToken = classes.StartTokenAt(0, 0, p, 0, 0);
            ++p;
        }
    if (pToken)
        cut.emplace_back(pToken->GetType(), pToken->GetText());
    return cut;
}

} // namespace

TEST(TokensTest, TextIsCutIntoTheKindsOfTheBaseClasses)
{
    struct SCase
    {
        std::wstring sText;
        Cut expected;
    } cases[] = {
        {L"0x1F", {{TokenDigit, L"0x1F"}}},
        {L"0X1F", {{TokenDigit, L"0"}, {TokenWord, L"X1F"}}},
        {L"12abc", {{TokenDigit, L"12"}, {TokenWord, L"abc"}}},
        {L".5", {{TokenPunct, L"."}, {TokenDigit, L"5"}}},
        {L"1.2.3", {{TokenDigit, L"1.2.3"}}},
        {L"0xa1x", {{TokenDigit, L"0xa1"}, {TokenWord, L"x"}}},
        {L"10x", {{TokenDigit, L"10"}, {TokenWord, L"x"}}},
        // Without an identifier class the underscore is punctuation.
        {L"foo_bar", {{TokenWord, L"foo"}, {TokenPunct, L"_"}, {TokenWord, L"bar"}}},
        {L"a\r\n\r\nb", {{TokenWord, L"a"}, {TokenLineBreak, L"\r\n\r\n"}, {TokenWord, L"b"}}},
        // A control character only the least-characters class takes.
        {L"a\x01" L"b", {{TokenWord, L"a"}, {TokenLeastChars, L"\x01"}, {TokenWord, L"b"}}},
        {L"((", {{TokenPunct, L"("}, {TokenPunct, L"("}}},
        // Blanks reach the states only at the very end of the text.
        {L"a  b ", {{TokenWord, L"a"}, {TokenWord, L"b"}, {TokenSpace, L" "}}},
    };
    for (const SCase& c : cases)
    {
        const std::string sName(c.sText.begin(), c.sText.end());
        CBaseSyntaxSystem classes;
        EXPECT_EQ(CutText(classes, c.sText), c.expected) << sName;
        // Read in place: from one buffer, and from a buffer per character.
        EXPECT_EQ(CutInPlace(classes, {c.sText}), c.expected) << sName;
        std::vector<std::wstring> aOwn;
        for (wchar_t ch : c.sText)
            aOwn.emplace_back(1, ch);
        EXPECT_EQ(CutInPlace(classes, std::vector<std::wstring_view>(aOwn.begin(), aOwn.end())), c.expected)
            << sName;
    }
}

// Letters above U+007F are letters whatever locale the process runs under: a tool or a test
// in the "C" locale cuts a text as the editor does under the user's UTF-8 locale.
TEST(TokensTest, LettersAboveAsciiAreLettersUnderEveryLocale)
{
    const Cut expected = {{TokenWord, L"stra\u00dfe"}, {TokenPunct, L"="},      {TokenWord, L"gr\u00f6\u00dfe"},
                          {TokenPunct, L"("},          {TokenWord, L"\u043f\u0440\u0438"}, {TokenPunct, L"\u2014"},
                          {TokenWord, L"\u4e2d1"},     {TokenPunct, L"\u00d7"}};
    const std::wstring sText = L"stra\u00dfe=gr\u00f6\u00dfe(\u043f\u0440\u0438\u2014\u4e2d1\u00d7";
    const std::string sBefore = std::setlocale(LC_CTYPE, nullptr);
    for (const char* szLocale : {"C", "C.UTF-8"})
    {
        if (!std::setlocale(LC_CTYPE, szLocale))
            continue;
        CBaseSyntaxSystem classes;
        EXPECT_EQ(CutText(classes, sText), expected) << szLocale;
    }
    std::setlocale(LC_CTYPE, sBefore.c_str());
}

// A token handed on may be kept as a copy: the copy's text stays when the class
// object reads the next token, whether it was a view or the token's own.
TEST(TokensTest, CopyOfATokenKeepsItsText)
{
    const std::wstring sLine = L"abc def";
    CWordToken word;
    word.Begin(0, 0, sLine.data(), 0, 0);
    word.Extend(sLine.data() + 1, sLine.data() + sLine.size());
    const CWordToken inPlace = word;
    word.Begin(0, 0, L'x', 0, 0);
    word.Append(L'y');
    CWordToken own(word);
    CWordToken assigned;
    assigned = word;
    word.Begin(0, 0, sLine.data() + 4, 4, 0);
    word.Extend(sLine.data() + 5, sLine.data() + sLine.size());
    EXPECT_EQ(inPlace.GetText(), L"abc");
    EXPECT_EQ(own.GetText(), L"xy");
    EXPECT_EQ(assigned.GetText(), L"xy");
    EXPECT_EQ(word.GetText(), L"def");
    EXPECT_EQ(word.GetEndPos(), CTextPoint(7, 0));
}

TEST(TokensTest, EndPositionCountsLineFeedsAndCarriageReturnsAsOrdinaryCharacters)
{
    struct SCase
    {
        std::wstring sText;
        CTextPoint start, end;
    } cases[] = {
        {L"abc", {4, 2}, {7, 2}},
        {L"\n", {3, 4}, {0, 5}},
        {L"\r\n\r\n", {3, 5}, {0, 7}},
        {L"\n\nab", {1, 0}, {2, 2}},
        {L"\r\r", {2, 1}, {4, 1}},
    };
    for (const SCase& c : cases)
    {
        CLBToken token;
        token.Set(c.sText, c.start, c.start);
        EXPECT_EQ(token.GetEndPos(), c.end);
    }
}

TEST(TokensTest, ReadRefusesAForeignCharacterAndKeepsThePositions)
{
    CDigitToken digit;
    ASSERT_EQ(digit.Read(0, 1, L'7', 2, 1), &digit);
    EXPECT_EQ(digit.GetLeadPos(), CTextPoint(0, 1));
    EXPECT_EQ(digit.GetStartPos(), CTextPoint(2, 1));
    EXPECT_EQ(digit.Read(5, 5, L'a', 5, 5), nullptr);
    EXPECT_TRUE(digit.GetText().empty());
    EXPECT_EQ(digit.GetStartPos(), CTextPoint(2, 1));
}

TEST(TokensTest, IdentifierClassServesOnlyTheFirstTokenThatIsNotWhitespace)
{
    CBaseSyntaxSystem classes;
    classes.SetIdentTokenClass(new CIdentToken);
    EXPECT_EQ(CutText(classes, L"  foo bar"), (Cut{{TokenIdent, L"foo"}, {TokenWord, L"bar"}}));

    classes.SetIdentTokenClass(new CIdentToken);
    EXPECT_EQ(CutText(classes, L"$foo"), (Cut{{TokenPunct, L"$"}, {TokenWord, L"foo"}}));

    classes.SetIdentTokenClass(new CIdentToken);
    EXPECT_EQ(CutText(classes, L"foo_bar1 x"), (Cut{{TokenIdent, L"foo_bar1"}, {TokenWord, L"x"}}));

    classes.SetIdentTokenKind(TokenXmlName);
    EXPECT_EQ(CutText(classes, L"xsl:value-of.x_1"), (Cut{{TokenXmlName, L"xsl:value-of.x_1"}}));

    classes.SetIdentTokenKind(TokenCSSIdent);
    EXPECT_EQ(CutText(classes, L"-moz-box_1 x"), (Cut{{TokenCSSIdent, L"-moz-box_1"}, {TokenWord, L"x"}}));

    // Line breaks leave the class armed, like blanks.
    classes.SetIdentTokenKind(TokenIdent);
    EXPECT_EQ(CutText(classes, L"\n_a"), (Cut{{TokenLineBreak, L"\n"}, {TokenIdent, L"_a"}}));

    EXPECT_EQ(classes.ClearIdentTokenClass(), CBaseSyntaxSystem::kDigitEntry);
    EXPECT_EQ(classes.GetIdentTokenClass(), nullptr);
    EXPECT_EQ(CutText(classes, L"_a"), (Cut{{TokenPunct, L"_"}, {TokenWord, L"a"}}));
}

TEST(TokensTest, InstallingAnIdentifierClassKeepsAnInstalledOneOfTheSameKind)
{
    CBaseSyntaxSystem classes;
    auto* pFirst = new CIdentToken;
    classes.SetIdentTokenClass(pFirst);
    CutText(classes, L"a"); // the class drops out
    EXPECT_FALSE(classes.IsIdentActive());

    classes.SetIdentTokenClass(new CIdentToken); // deleted at once
    EXPECT_EQ(classes.GetIdentTokenClass(), pFirst);
    EXPECT_TRUE(classes.IsIdentActive());

    // Re-arming by kind makes no object when the kind is installed already.
    CutText(classes, L"a");
    classes.SetIdentTokenKind(TokenIdent);
    EXPECT_EQ(classes.GetIdentTokenClass(), pFirst);
    EXPECT_TRUE(classes.IsIdentActive());
    CutText(classes, L"a");
    classes.ArmIdentKind(TokenIdent);
    EXPECT_EQ(classes.GetIdentTokenClass(), pFirst);
    EXPECT_TRUE(classes.IsIdentActive());
    // Arming another kind replaces the class, and arming it again keeps that one.
    classes.ArmIdentKind(TokenCSSIdent);
    CToken* pCss = classes.GetIdentTokenClass();
    ASSERT_NE(pCss, nullptr);
    EXPECT_EQ(pCss->GetType(), TokenCSSIdent);
    CutText(classes, L"a");
    classes.ArmIdentKind(TokenCSSIdent);
    EXPECT_EQ(classes.GetIdentTokenClass(), pCss);
    EXPECT_TRUE(classes.IsIdentActive());

    classes.SetIdentTokenClass(new CXmlNameToken);
    ASSERT_NE(classes.GetIdentTokenClass(), nullptr);
    EXPECT_EQ(classes.GetIdentTokenClass()->GetType(), TokenXmlName);

    // A kind that is no identifier kind changes nothing.
    classes.SetIdentTokenKind(TokenWord);
    EXPECT_EQ(classes.GetIdentTokenClass()->GetType(), TokenXmlName);
}

TEST(TokensTest, UnexpectedCharacterIsASystemException)
{
    const CBaseTokens::CUnexpectedChar error(L'\x7f', 3, 9);
    const QM::Base::CException& base = error;
    EXPECT_EQ(base.GetMessage(), L"Critical error:\r\nUnexpected char: \x7f (127) in position: Line 3, Pos 9\r\n");
}

// A page's states switch between markup names and PHP identifiers at every PHP block: a class made
// for a kind is kept aside and armed again, and one handed in never stands in for a kind later.
TEST(TokensTest, KindsArmedInTurnReuseTheirClassesButAClassHandedInIsNotKeptForItsKind)
{
    class CHandedIdent final : public CIdentToken
    {
    };
    CBaseSyntaxSystem classes;
    classes.SetIdentTokenKind(TokenIdent);
    CToken* pIdent = classes.GetIdentTokenClass();
    classes.SetIdentTokenKind(TokenXmlName);
    CToken* pName = classes.GetIdentTokenClass();
    for (int i = 0; i < 3; ++i)
    {
        classes.ArmIdentKind(TokenIdent);
        EXPECT_EQ(classes.GetIdentTokenClass(), pIdent);
        EXPECT_EQ(CutText(classes, L"a-b"), (Cut{{TokenIdent, L"a"}, {TokenPunct, L"-"}, {TokenWord, L"b"}}));
        classes.ArmIdentKind(TokenXmlName);
        EXPECT_EQ(classes.GetIdentTokenClass(), pName);
        EXPECT_EQ(CutText(classes, L"a-b"), (Cut{{TokenXmlName, L"a-b"}}));
    }

    auto* pHanded = new CHandedIdent;
    classes.SetIdentTokenClass(pHanded);
    EXPECT_EQ(classes.GetIdentTokenClass(), pHanded);
    // The kind is installed: arming it keeps the class handed in.
    classes.ArmIdentKind(TokenIdent);
    EXPECT_EQ(classes.GetIdentTokenClass(), pHanded);
    classes.ArmIdentKind(TokenXmlName);
    EXPECT_EQ(classes.GetIdentTokenClass(), pName);
    // The class handed in went when it was replaced; the kind comes back with the class made here.
    classes.ArmIdentKind(TokenIdent);
    EXPECT_EQ(classes.GetIdentTokenClass(), pIdent);
    EXPECT_EQ(dynamic_cast<CHandedIdent*>(classes.GetIdentTokenClass()), nullptr);
    EXPECT_EQ(CutText(classes, L"_x1 y"), (Cut{{TokenIdent, L"_x1"}, {TokenWord, L"y"}}));

    EXPECT_EQ(classes.ClearIdentTokenClass(), CBaseSyntaxSystem::kDigitEntry);
    classes.ArmIdentKind(TokenXmlName);
    EXPECT_EQ(classes.GetIdentTokenClass(), pName);
}

// Which ASCII characters start an identifier: in every set, each character of the three kinds the
// sets make as a class of the kind itself reads it, in sets made one after another (the sets share
// what they know of their own classes); a class handed in is asked itself, and what it takes
// beyond its kind's own characters reaches no set that makes its class of the kind.
TEST(TokensTest, EverySetStartsAnIdentifierAtTheCharactersItsKindsClassTakes)
{
    for (int nSet = 0; nSet < 2; ++nSet)
        for (const int nKind : {TokenXmlName, TokenIdent, TokenCSSIdent})
        {
            CBaseSyntaxSystem classes;
            const std::unique_ptr<CToken> pFresh{CreateIdentToken(nKind)};
            for (int ch = 0; ch < 0x80; ++ch)
            {
                classes.ArmIdentKind(nKind);
                const bool bTakes = pFresh->Read(0, 0, wchar_t(ch), 0, 0) != nullptr;
                CToken* pStarted = classes.StartToken(0, 0, wchar_t(ch), 0, 0);
                EXPECT_EQ(pStarted->GetType() == nKind, bTakes) << "set " << nSet << ", kind " << nKind << ", " << ch;
            }
        }

    class CDollarIdent final : public CIdentToken
    {
    public:
        bool IsTokenChar(wchar_t ch) const override { return (m_text.empty() && ch == L'$') || CIdentToken::IsTokenChar(ch); }
    };
    CBaseSyntaxSystem handed;
    handed.SetIdentTokenClass(new CDollarIdent);
    EXPECT_EQ(CutText(handed, L"$a"), (Cut{{TokenIdent, L"$a"}}));
    CBaseSyntaxSystem made;
    made.SetIdentTokenKind(TokenIdent);
    EXPECT_EQ(CutText(made, L"$a"), (Cut{{TokenPunct, L"$"}, {TokenWord, L"a"}}));
    made.SetIdentTokenKind(TokenIdent);
    EXPECT_EQ(CutText(made, L"b1"), (Cut{{TokenIdent, L"b1"}}));
}
