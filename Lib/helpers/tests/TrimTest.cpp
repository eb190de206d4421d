// Trimming tells printable ASCII apart without asking the C library: its answer must be the
// library's for every character, in the C locale and in the UTF-8 locale the program runs in.
#include "Lib/helpers/Trim.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>

namespace
{

using QM::Base::IsSpaceChar;
using QM::Base::TrimSpaces;
using QM::Base::TrimSpacesView;

class TrimLocale : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        m_sOld = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << "no locale " << GetParam();
    }
    void TearDown() override { std::setlocale(LC_ALL, m_sOld.c_str()); }

private:
    std::string m_sOld;
};

TEST_P(TrimLocale, EveryCharacterIsSpaceExactlyWhenTheLibrarySaysSo)
{
    int nSpaces = 0;
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c)
    {
        const auto ch = static_cast<wchar_t>(c);
        const bool bLibrary = std::iswspace(static_cast<wint_t>(ch)) != 0;
        ASSERT_EQ(IsSpaceChar(ch), bLibrary) << "U+" << std::hex << c;
        nSpaces += bLibrary;
    }
    // Tab to carriage return and the space at least.
    EXPECT_GE(nSpaces, 6);
}

TEST_P(TrimLocale, TextsLoseTheSpaceAtBothEndsAndKeepWhatLiesBetween)
{
    const struct
    {
        std::wstring sText;
        std::wstring sTrimmed;
    } aCases[] = {
        {L"", L""},
        {L"   ", L""},
        {L"name", L"name"},
        {L" \t\r\n\v\fname\f\v\n\r\t ", L"name"},
        {L"  two  words  ", L"two  words"},
        {L"~!x!~", L"~!x!~"},
        {L"\x7f" L"a\x7f", L"\x7f" L"a\x7f"},
        {std::wstring(1, L'\0') + L"a", std::wstring(1, L'\0') + L"a"},
        {L"\u00e9t\u00e9", L"\u00e9t\u00e9"},
    };
    for (const auto& c : aCases)
    {
        EXPECT_EQ(TrimSpacesView(c.sText), c.sTrimmed) << testing::PrintToString(c.sText);
        EXPECT_EQ(TrimSpaces(c.sText), c.sTrimmed);
    }
    // A space the locale knows beyond ASCII goes as the library says.
    const std::wstring sIdeographic = L"\u3000x\u3000";
    EXPECT_EQ(TrimSpacesView(sIdeographic), std::iswspace(0x3000) ? L"x" : sIdeographic);
}

INSTANTIATE_TEST_SUITE_P(Locales, TrimLocale, ::testing::Values("C", "C.UTF-8"));

} // namespace
