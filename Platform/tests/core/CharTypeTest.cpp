#include "Win/CharType.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <QChar>

using namespace Win;

namespace
{

struct SCharCase
{
    wchar_t ch;
    WORD nType1;
    WORD nType3;
};

// The classes Windows gives these characters, which the general categories must reproduce.
const SCharCase kCases[] = {
    {L'A', C1_UPPER | C1_ALPHA | C1_XDIGIT | C1_DEFINED, C3_ALPHA},
    {L'g', C1_LOWER | C1_ALPHA | C1_DEFINED, C3_ALPHA},
    {L'7', C1_DIGIT | C1_XDIGIT | C1_DEFINED, 0},
    {L' ', C1_SPACE | C1_BLANK | C1_DEFINED, 0},
    {L'\t', C1_SPACE | C1_BLANK | C1_CNTRL | C1_DEFINED, 0},
    {L'\n', C1_SPACE | C1_CNTRL | C1_DEFINED, 0},
    {0x0001, C1_CNTRL | C1_DEFINED, 0},
    {0x0081, C1_CNTRL | C1_DEFINED, 0}, // what an undefined byte of an 8-bit page decodes to
    {L',', C1_PUNCT | C1_DEFINED, 0},
    {L'+', C1_PUNCT | C1_DEFINED, C3_SYMBOL},
    {L'^', C1_PUNCT | C1_DEFINED, C3_SYMBOL | C3_DIACRITIC},
    {0x20AC, C1_PUNCT | C1_DEFINED, C3_SYMBOL},               // euro sign
    {0x2500, C1_PUNCT | C1_DEFINED, C3_SYMBOL},               // box drawing, as the OEM pages have them
    {0x00E9, C1_LOWER | C1_ALPHA | C1_DEFINED, C3_ALPHA},     // é
    {0x0416, C1_UPPER | C1_ALPHA | C1_DEFINED, C3_ALPHA},     // Ж
    {0x0663, C1_DIGIT | C1_DEFINED, 0},                       // Arabic-Indic three
    {0x0301, C1_DEFINED, C3_NONSPACING | C3_ALPHA},           // combining acute
    {0x4E2D, C1_ALPHA | C1_DEFINED, C3_IDEOGRAPH | C3_ALPHA}, // 中
    {0x3042, C1_ALPHA | C1_DEFINED, C3_HIRAGANA | C3_ALPHA},
    {0x30AB, C1_ALPHA | C1_DEFINED, C3_KATAKANA | C3_ALPHA},
    {0xFF21, C1_UPPER | C1_ALPHA | C1_DEFINED, C3_FULLWIDTH | C3_ALPHA},
    {0x00A0, C1_SPACE | C1_BLANK | C1_DEFINED, 0},
    {0x1F600, C1_PUNCT | C1_DEFINED, C3_SYMBOL}, // beyond the BMP
    {0x0378, 0, 0},                              // unassigned
    {0xDC81, C1_DEFINED, 0},                     // an escaped byte
};

} // namespace

TEST(CharType, ClassesFollowTheUnicodeCategoriesAsWindowsReportsThem)
{
    for (const SCharCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << unsigned(c.ch));
        EXPECT_EQ(GetCharType(CT_CTYPE1, c.ch), c.nType1);
        EXPECT_EQ(GetCharType(CT_CTYPE3, c.ch), c.nType3);
    }
}

TEST(CharType, StringFormFillsOneWordPerCharacterAndRefusesOtherTypes)
{
    const std::wstring text = L"a\x0081+";
    WORD aTypes[3] = {};
    ASSERT_TRUE(GetStringTypeEx(CT_CTYPE1, text, aTypes));
    EXPECT_TRUE(aTypes[1] & C1_CNTRL);
    EXPECT_FALSE(aTypes[0] & C1_CNTRL);
    ASSERT_TRUE(GetStringTypeEx(CT_CTYPE3, text, aTypes));
    EXPECT_EQ(aTypes[2], C3_SYMBOL);
    EXPECT_FALSE(GetStringTypeEx(2, text, aTypes));
}

TEST(CodePageList, ListsTheConvertiblePagesAscendingWithWindowsStyleNames)
{
    const std::vector<unsigned> aPages = EnumCodePages();
    EXPECT_TRUE(std::is_sorted(aPages.begin(), aPages.end()));
    for (const unsigned n : {437u, 850u, 866u, 932u, 1251u, 1252u, 28591u, 65001u})
        EXPECT_NE(std::find(aPages.begin(), aPages.end(), n), aPages.end()) << n;
    EXPECT_EQ(std::find(aPages.begin(), aPages.end(), CP_UTF16LE), aPages.end());

    SCodePageInfo info;
    ASSERT_TRUE(GetCodePageInfo(1252, info));
    EXPECT_EQ(info.sName, L"1252  (ANSI - Latin I)");
    EXPECT_EQ(info.nMaxCharSize, 1u);
    ASSERT_TRUE(GetCodePageInfo(932, info));
    EXPECT_EQ(info.nMaxCharSize, 2u);
    ASSERT_TRUE(GetCodePageInfo(CP_UTF8, info));
    EXPECT_EQ(info.nMaxCharSize, 4u);
    EXPECT_FALSE(GetCodePageInfo(12345, info));
}

TEST(CodePageList, OemPageFollowsTheAnsiPage)
{
    // Without QM_ANSI_CODEPAGE the ANSI page is UTF-8, which has no OEM partner; the other
    // pairs are checked in fresh processes by CodePageTest.AnsiCodePageFromEnvironment.
    if (GetACP() != CP_UTF8)
        GTEST_SKIP() << "QM_ANSI_CODEPAGE is set for this run";
    EXPECT_EQ(GetOEMCP(), 1252u);
}

// The lower-casing table is the toolkit's mapping, code point for code point (the table is ours so
// that headless tools lower as the program does): every code point, surrogates and values past
// U+10FFFF kept as they are.
TEST(CharType, LowerCasingIsTheToolkitsMappingForEveryCodePoint)
{
    std::wstring all;
    for (char32_t c = 0; c <= 0x110010; ++c)
    {
        const auto expected = static_cast<wchar_t>(QChar::toLower(c));
        ASSERT_EQ(ToLowerChar(static_cast<wchar_t>(c)), expected) << "U+" << std::hex << unsigned(c);
        all += static_cast<wchar_t>(c);
    }
    const std::wstring lower = ToLowerCase(all);
    ASSERT_EQ(lower.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(lower[i], ToLowerChar(all[i]));
    // One code point for one: the dotted capital I, whose small form takes two, stays; a titlecase
    // digraph becomes its small form, a capital beyond the BMP its small letter.
    EXPECT_EQ(ToLowerCase(L"\u0130STANBUL \u01C5 \u03A3\u039F\u03A6\u0399\u0391 \U00010400"),
              L"\u0130stanbul \u01C6 \u03C3\u03BF\u03C6\u03B9\u03B1 \U00010428");
    EXPECT_EQ(ToLowerChar(static_cast<wchar_t>(-1)), static_cast<wchar_t>(-1));
}
