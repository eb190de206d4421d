// The character classes behind word-wise moves, and the two moves that grow an empty selection
// to the word at the caret.

#include "Lib/buffer/CharTypes.h"
#include "Lib/buffer/DocText.h"

#include <gtest/gtest.h>

using namespace QM::Base;

TEST(CharTypesTest, ClassOfCharacters)
{
    const CCharTypes<CCommonCharTypesService> types;
    const ICharType* pWord = types.GetCharType(L'a');
    const ICharType* pDelimiter = types.GetCharType(L'+');
    const ICharType* pSpace = types.GetCharType(L' ');
    ASSERT_TRUE(pWord != pDelimiter && pDelimiter != pSpace && pWord != pSpace);
    struct SCase
    {
        wchar_t ch;
        const ICharType* pClass;
    };
    const SCase cases[] = {
        {L'_', pWord},       {L'0', pWord},       {L'9', pWord},      {L'Z', pWord},      {L'\u00e9', pWord},
        {L'\u0416', pWord},  {L'\u05D0', pWord},  {1, pWord},         {127, pWord},       {L'$', pDelimiter},
        {L'\n', pDelimiter}, {L'\r', pDelimiter}, {L'@', pDelimiter}, {L'`', pDelimiter}, {L'~', pDelimiter},
        {L'[', pDelimiter},  {L'^', pDelimiter},  {L'{', pDelimiter}, {L'/', pDelimiter}, {L':', pDelimiter},
        {L'\t', pSpace},     {L' ', pSpace},
    };
    for (const auto& c : cases)
        EXPECT_EQ(types.GetCharType(c.ch), c.pClass) << int(c.ch);
    EXPECT_FALSE(types.IsWordChar(L'\r'));
    EXPECT_FALSE(types.IsWordChar(L' '));
    EXPECT_TRUE(types.IsWordChar(L'_'));
    EXPECT_TRUE(types.IsDigit(L'7'));
    EXPECT_FALSE(types.IsDigit(L'a'));
    EXPECT_TRUE(types.IsDelimiter(L'\n'));
    EXPECT_FALSE(types.IsDelimiter(L'\t'));
    EXPECT_TRUE(types.IsSpace(L'\t'));
    EXPECT_FALSE(types.IsSpace(L'\n'));
}

TEST(CharTypesTest, EveryCharacterIsInExactlyOneClassAndThereAre35Delimiters)
{
    const CWordCharType<CCommonCharTypesService> word;
    const CDelimetersCharType<CCommonCharTypesService> delimiter;
    const CSpaceCharType<CCommonCharTypesService> space;
    int nDelimiters = 0;
    for (wchar_t ch = 0; ch < 0x3000; ++ch)
    {
        ASSERT_EQ(int(word.Includes(ch)) + int(delimiter.Includes(ch)) + int(space.Includes(ch)), 1) << int(ch);
        nDelimiters += CCommonCharTypesService::IsDelimiter(ch) ? 1 : 0;
    }
    EXPECT_EQ(nDelimiters, 35);
}

TEST(CharTypesTest, SpaceAndLineFeedByEachQuestion)
{
    const CCharTypes<CCommonCharTypesService> types;
    struct SCase
    {
        wchar_t ch;
        bool bWord;
        bool bDelimiter;
        bool bSpace;
    };
    const SCase cases[] = {
        {L' ', false, false, true},
        {L'\n', false, true, false},
        {L'\t', false, false, true},
        {L'_', true, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(types.IsWordChar(c.ch), c.bWord) << int(c.ch);
        EXPECT_EQ(types.IsDelimiter(c.ch), c.bDelimiter) << int(c.ch);
        EXPECT_EQ(types.IsSpace(c.ch), c.bSpace) << int(c.ch);
    }
}

// Both moves on one empty selection, as the find window's text at the caret uses them.
TEST(WordMovesTest, GrowAnEmptySelectionOnlyWhenTheCaretFollowsAPartOfTheRun)
{
    using QM::Base::CTextPoint;
    QM::Editor::CDocTextBuffer buffer(L"word is here\na++b\n  x\nlast");
    struct SCase
    {
        const char* szWhat;
        CTextPoint caret;
        CTextPoint start;
        CTextPoint end;
    };
    const SCase cases[] = {
        {"inside a word that starts a line", {2, 0}, {0, 0}, {4, 0}},
        {"column 0: neither moves", {0, 0}, {0, 0}, {0, 0}},
        {"line end: neither moves", {12, 0}, {12, 0}, {12, 0}},
        {"right before a word after a space", {5, 0}, {5, 0}, {5, 0}},
        {"between two plus signs between letters", {2, 1}, {1, 1}, {3, 1}},
        {"inside a run of spaces", {1, 2}, {0, 2}, {2, 2}},
        {"a column past the line end", {40, 1}, {4, 1}, {4, 1}},
        {"a line past the last goes to the last line", {2, 9}, {0, 3}, {4, 3}},
    };
    for (const auto& c : cases)
    {
        // Set directly: a position off the text is what the moves must first bring into it.
        QM::Editor::CTextIterator start(buffer.Begin());
        start.m_pos = c.caret;
        QM::Editor::CTextIterator end(buffer.Begin());
        end.m_pos = c.caret;
        start.MoveToWordStart();
        end.MoveToWordEnd();
        EXPECT_EQ(start.m_pos, c.start) << c.szWhat;
        EXPECT_EQ(end.m_pos, c.end) << c.szWhat;
    }
}

// The end move takes the class before the iterator: at column 0 there is none, so the position
// stays as given even on a line past the last.
TEST(WordMovesTest, EndMoveAtColumnZeroLeavesThePositionAlone)
{
    QM::Editor::CDocTextBuffer buffer(L"ab\ncd");
    QM::Editor::CTextIterator it(buffer.Begin());
    it.m_pos = QM::Base::CTextPoint{0, 7};
    it.MoveToWordEnd();
    EXPECT_EQ(it.m_pos, (QM::Base::CTextPoint{0, 7}));
}
