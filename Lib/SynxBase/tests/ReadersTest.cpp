// The readers over their own copy of a text: walks, positions, ranges and the
// first line, forwards and backwards.

#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxBase/tests/LexTestKit.h"

#include <gtest/gtest.h>

#include <random>

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;
using QM::SyntaxParser::Testing::Walk;

TEST(ReadersTest, ForwardWalkVisitsEveryCharacterOnce)
{
    struct SCase
    {
        std::wstring sText, sWalk, sText2;
        CTextPoint end;
    } cases[] = {
        {L"", L"", L"", {0, 0}},
        {L"ab\nc", L"ab\nc", L"ab\nc", {1, 1}},
        {L"a\r\nb\n", L"a\nb\n", L"a\nb\n", {0, 2}},
        {L"a\r\nb\r\n", L"a\nb\n", L"a\nb\n", {0, 2}},
        // CRs anywhere in a line, only on a later line, and last without a LF.
        {L"a\rb\r\r\nc\r", L"ab\nc", L"ab\nc", {1, 1}},
        {L"x\ny\r\nz", L"x\ny\nz", L"x\ny\nz", {1, 2}},
        // A NUL is a character of its line.
        {std::wstring(L"x\ny\0z", 5), std::wstring(L"x\ny\0z", 5), std::wstring(L"x\ny\0z", 5), {3, 1}},
        {L"\n\n", L"\n\n", L"\n\n", {0, 2}},
    };
    // A fresh reader for each text, and one given every text in turn (it reuses
    // its lines: nothing of a longer earlier text may show).
    CSimpleReader shared;
    shared.SetText(L"a much longer first line\nand a second one\nand a third\n\n");
    for (const SCase& c : cases)
    {
        CSimpleReader fresh;
        for (CSimpleReader* pReader : {&fresh, &shared})
        {
            CSimpleReader& reader = *pReader;
            reader.SetText(c.sText);
            EXPECT_EQ(Walk(reader), c.sWalk);
            EXPECT_EQ(reader.GetText(), c.sText2);
            EXPECT_EQ(reader.GetEndPos(), c.end);
        }
        // A text handed over (its memory taken where it needs no change) reads
        // the same, and the string given comes back empty.
        std::wstring sGiven = c.sText;
        shared.SetText(std::move(sGiven));
        EXPECT_TRUE(sGiven.empty());
        EXPECT_EQ(Walk(shared), c.sWalk);
        EXPECT_EQ(shared.GetText(), c.sText2);
        EXPECT_EQ(shared.GetEndPos(), c.end);
    }
}

// Texts long enough for the line breaks to be looked for many characters at a time: every
// line, its place in the text and its length as a plain split at each LF gives them, whether
// the text is copied or handed over, LFs at either edge of a block of characters, long lines
// and runs of empty ones, and characters that only look like a LF in some of their bytes.
TEST(ReadersTest, LongTextsSplitIntoTheLinesOfAPlainSplit)
{
    const wchar_t kChars[] = {L'a', L'\n', L'\r', L'\0', L' ', wchar_t(0x10000a), wchar_t(0x0a0a), wchar_t(0x0a00), L'\u00e9'};
    std::mt19937 random(134);
    CSimpleReader shared;
    for (int nText = 0; nText < 400; ++nText)
    {
        std::wstring sText;
        const std::size_t nLength = random() % 300;
        // Some texts mostly breaks, some mostly one long line.
        const unsigned nBreakOdds = 1 + random() % 24;
        while (sText.size() < nLength)
            sText += random() % nBreakOdds == 0 ? L'\n' : kChars[random() % std::size(kChars)];
        std::wstring sPlain = sText;
        std::erase(sPlain, L'\r');
        std::vector<std::wstring> aExpected(1);
        for (wchar_t ch : sPlain)
        {
            aExpected.back() += ch;
            if (ch == L'\n')
                aExpected.emplace_back();
        }
        CSimpleReader copied;
        copied.SetText(sText);
        std::wstring sGiven = sText;
        shared.SetText(std::move(sGiven));
        for (CSimpleReader* pReader : {&copied, &shared})
        {
            const std::vector<std::wstring_view>& aLines = pReader->GetLines();
            ASSERT_EQ(aLines.size(), aExpected.size()) << "text " << nText;
            std::size_t nAt = 0;
            for (std::size_t i = 0; i < aLines.size(); ++i)
            {
                ASSERT_EQ(aLines[i], aExpected[i]) << "text " << nText << ", line " << i;
                // The lines lie one after the other in the reader's text.
                EXPECT_EQ(aLines[i].data(), aLines.front().data() + nAt) << "text " << nText << ", line " << i;
                nAt += aLines[i].size();
            }
            EXPECT_EQ(pReader->GetText(), sPlain);
        }
    }
}

// A text handed over (a file's, decoded) that has far fewer lines than the last, or lines far
// longer than source lines are, leaves the reader with no more room for line views than a file of
// a few thousand lines takes: a reader emptied or given a minified file would otherwise hold a
// large file's views for good.
TEST(ReadersTest, AHandedOverTextOfFarFewerLinesLetsGoOfTheRoomTheLastOneTook)
{
    std::wstring sLarge;
    for (int i = 0; i < 100000; ++i)
        sLarge += L"$a = 1;\n\n";
    CSimpleReader reader;
    for (const std::wstring& sShort : {std::wstring(), std::wstring(L"<?php\n$b = 2;\n"), std::wstring(1 << 20, L'x')})
    {
        std::wstring sGiven = sLarge;
        reader.SetText(std::move(sGiven));
        ASSERT_EQ(reader.GetLines().size(), 200001u);
        sGiven = sShort;
        reader.SetText(std::move(sGiven));
        EXPECT_LE(reader.GetLines().capacity(), 4096u) << "after a text of " << sShort.size() << " characters";
        EXPECT_EQ(reader.GetText(), sShort);
        const std::size_t nBreak = sShort.rfind(L'\n');
        EXPECT_EQ(reader.GetLines().back(), std::wstring_view(sShort).substr(nBreak == std::wstring::npos ? 0 : nBreak + 1));
    }
}

TEST(ReadersTest, ForwardPositionsAndMovesBack)
{
    CSimpleReader reader;
    reader.SetText(L"ab\nc");
    std::vector<CTextPoint> positions;
    Walk(reader, &positions);
    EXPECT_EQ(positions, (std::vector<CTextPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}}));

    reader.SetPos(0, 1);
    ASSERT_TRUE(reader.MoveNext());
    EXPECT_EQ(reader.GetChar(), L'c');
    reader.SetPos(2, 0);
    ASSERT_TRUE(reader.MoveNext());
    EXPECT_EQ(reader.GetChar(), L'\n');
    reader.SetPos(0, 0);
    ASSERT_TRUE(reader.MoveNext());
    EXPECT_EQ(reader.GetPos(), CTextPoint(0, 0));

    // Back across the line break, then to the start, where it stops.
    reader.SetPos(1, 1);
    EXPECT_TRUE(reader.MovePrev());
    EXPECT_EQ(reader.GetPos(), CTextPoint(2, 0));
    EXPECT_TRUE(reader.MovePrev());
    EXPECT_TRUE(reader.MovePrev());
    EXPECT_FALSE(reader.MovePrev());
    reader.Reset();
    EXPECT_FALSE(reader.MovePrev());
    EXPECT_THROW(reader.SetPos(0, 5), QM::Base::CCriticalError);
}

TEST(ReadersTest, ForwardRangesAndTheirErrors)
{
    CSimpleReader reader;
    reader.SetText(L"ab\ncd\nef");
    EXPECT_EQ(reader.GetTextRange(1, 0, 1, 2), L"b\ncd\ne");
    EXPECT_EQ(reader.GetTextRange(0, 1, 2, 1), L"cd");
    EXPECT_EQ(reader.GetTextRange(1, 1, 1, 1), L"");
    // An end before the start: the library's own error; an end line past the text: the check.
    EXPECT_THROW(reader.GetTextRange(2, 0, 1, 0), QM::SyntaxParser::CCriticalError);
    EXPECT_THROW(reader.GetTextRange(0, 2, 0, 1), QM::SyntaxParser::CCriticalError);
    try
    {
        reader.GetTextRange(0, 0, 0, 3);
        FAIL() << "no error";
    }
    catch (const QM::SyntaxParser::CCriticalError&)
    {
        FAIL() << "wrong error";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"nEnd.y < (int)m_string.size()"), std::wstring::npos);
    }
    // Columns past a line's end read as that end.
    EXPECT_EQ(reader.GetTextRange(1, 0, 9, 0), L"b\n");
}

TEST(ReadersTest, FirstLineIsTheFirstThatIsNotBlank)
{
    struct SCase
    {
        std::wstring sText, sFirst;
    } cases[] = {
        {L"\n  \nABC", L"abc"},
        {L"   ", L"   "},
        {L"\t\n  <?XML Version\nrest", L"  <?xml version\n"},
        {L"", L""},
    };
    for (const SCase& c : cases)
    {
        CSimpleReader reader;
        reader.SetText(c.sText);
        EXPECT_EQ(reader.GetFirstLine(), c.sFirst);
    }
}

TEST(ReadersTest, SnapshotReaderIsFilledLineByLine)
{
    CSimpleReader reader;
    reader.Clear();
    EXPECT_EQ(reader.GetEndPos(), CTextPoint(0, 0));
    EXPECT_FALSE(reader.MoveNext());
    EXPECT_EQ(reader.GetText(), L"");
    reader.AppendLine(L"a\n");
    reader.AppendLine(L"bc");
    EXPECT_EQ(Walk(reader), L"a\nbc");
    EXPECT_EQ(reader.GetEndPos(), CTextPoint(2, 1));

    // The lines are views into one text: appending moves it now and then, and
    // every line, earlier ones too, must still read its own characters.
    reader.Clear();
    std::wstring sAll;
    for (int y = 0; y < 300; ++y)
    {
        const std::wstring sLine =
            std::wstring(static_cast<std::size_t>(y % 37), wchar_t(L'a' + y % 26)) + L"\n";
        reader.AppendLine(sLine);
        sAll += sLine;
    }
    EXPECT_EQ(reader.GetText(), sAll);
    EXPECT_EQ(reader.GetTextRange(3, 5, 2, 7), sAll.substr(0 + 1 + 2 + 3 + 4 + 5 + 3, (6 - 3) + 7 + 2));

    // A copy reads its own text after the original has taken another.
    CSimpleReader copy(reader);
    reader.SetText(L"other");
    EXPECT_EQ(copy.GetText(), sAll);
    EXPECT_EQ(Walk(copy), sAll);
    copy = reader;
    reader.SetText(L"third");
    EXPECT_EQ(copy.GetText(), L"other");
}

TEST(ReadersTest, BackwardReaderWalksFromTheEnd)
{
    CBackSimpleReader reader;
    reader.SetText(L"ab\r\ncd");
    EXPECT_EQ(Walk(reader), L"dc\nba");
    EXPECT_EQ(reader.GetText(), L"ab\ncd");
    EXPECT_EQ(reader.GetEndPos(), CTextPoint(0, 0));
    EXPECT_EQ(reader.GetFirstLine(), L"ab\n");

    // Two letters: the second, the first, then the start.
    reader.SetText(L"xy");
    ASSERT_TRUE(reader.MoveNext());
    EXPECT_EQ(reader.GetChar(), L'y');
    ASSERT_TRUE(reader.MoveNext());
    EXPECT_EQ(reader.GetChar(), L'x');
    EXPECT_FALSE(reader.MoveNext());
    // And forwards again until the last character.
    EXPECT_TRUE(reader.MovePrev());
    EXPECT_EQ(reader.GetChar(), L'y');
    EXPECT_FALSE(reader.MovePrev());

    reader.SetText(L"ab\ncd");
    EXPECT_EQ(reader.GetTextRange(1, 0, 1, 1), L"b\nc");
    EXPECT_THROW(reader.GetTextRange(1, 1, 0, 1), QM::SyntaxParser::CCriticalError);
    EXPECT_THROW(reader.GetTextRange(0, 0, 3, 1), QM::SyntaxParser::CCriticalError);
}

TEST(ReadersTest, ReadingOffTheTextIsAnErrorNotACrash)
{
    CSimpleReader reader;
    reader.SetText(L"a");
    reader.Reset();
    EXPECT_THROW(reader.GetChar(), QM::Base::CCriticalError);
    CBackSimpleReader back;
    back.SetText(L"a");
    EXPECT_THROW(back.GetChar(), QM::Base::CCriticalError);
}
