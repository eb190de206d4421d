// The character classes behind word-wise moves.

#include "Lib/buffer/CharTypes.h"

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
    EXPECT_TRUE(types.IsDelimiterNotSpace(L'\n'));
    EXPECT_FALSE(types.IsDelimiterNotSpace(L'\t'));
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
        ASSERT_EQ(int(word.Is(ch)) + int(delimiter.Is(ch)) + int(space.Is(ch)), 1) << int(ch);
        nDelimiters += CCommonCharTypesService::IsDelimiter(ch) ? 1 : 0;
    }
    EXPECT_EQ(nDelimiters, 35);
}
