// The word, delimiter and blank classes.

#include "Editor/Components/View/CommonWordChars.h"

#include <gtest/gtest.h>

namespace QM::Editor
{
namespace
{

enum EClass
{
    Word,
    Delimiter,
    Blank
};

struct SCase
{
    wchar_t ch;
    EClass eClass;
};

TEST(WordChars, EveryCharacterFallsInExactlyOneClass)
{
    CCommonWordChars chars;
    const SCase cases[] = {
        {L'_', Word},       {L'a', Word},      {L'Z', Word},       {L'0', Word},          {L'9', Word},
        {L'\u00e9', Word},  {L'\u0436', Word}, {L'\u4e2d', Word},  {L'\U0001F600', Word}, {L'$', Delimiter},
        {L'+', Delimiter},  {L'-', Delimiter}, {L'@', Delimiter},  {L'\\', Delimiter},    {L'`', Delimiter},
        {L'~', Delimiter},  {L'"', Delimiter}, {L'\'', Delimiter}, {L'?', Delimiter},     {L'\n', Delimiter},
        {L'\r', Delimiter}, {L' ', Blank},     {L'\t', Blank},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.ch));
        ICharType* pExpected = c.eClass == Word        ? chars.GetWordType()
                               : c.eClass == Delimiter ? chars.GetDelimiterType()
                                                       : chars.GetSpaceType();
        EXPECT_EQ(chars.GetCharType(c.ch), pExpected);
        EXPECT_EQ(chars.IsWordChar(c.ch), c.eClass == Word);
        EXPECT_EQ(chars.IsDelimiter(c.ch), c.eClass == Delimiter);
        EXPECT_EQ(chars.IsSpace(c.ch), c.eClass == Blank);
    }
}

TEST(WordChars, TheDelimiterSetIsTheAsciiPunctuationWithoutTheUnderscore)
{
    CCommonWordChars chars;
    const std::wstring sDelimiters = L"+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.? \t\n\r";
    int nDelimiters = 0;
    for (wchar_t ch = 0; ch < 128; ++ch)
        if (!chars.IsWordChar(ch))
        {
            ++nDelimiters;
            EXPECT_NE(sDelimiters.find(ch), std::wstring::npos) << static_cast<int>(ch);
        }
    // 36 entries, the asterisk twice.
    EXPECT_EQ(nDelimiters, 35);
}

TEST(WordChars, OnlyTheAsciiDigitsAreDigits)
{
    CCommonWordChars chars;
    for (wchar_t ch = L'0'; ch <= L'9'; ++ch)
        EXPECT_TRUE(chars.IsDigit(ch));
    // Other scripts' digits, and values far outside any character table.
    for (wchar_t ch : {L'/', L':', L'\u0660', L'\uff10', L'\u00b2', static_cast<wchar_t>(0x10FFFF),
                       static_cast<wchar_t>(0x7FFFFFFF), static_cast<wchar_t>(-1)})
        EXPECT_FALSE(chars.IsDigit(ch)) << static_cast<long>(ch);
}

} // namespace
} // namespace QM::Editor
