// Detection as it runs where the ANSI page is an 8-bit page: this program runs with
// QM_ANSI_CODEPAGE=1252, so the OEM page is 850.

#include "Quillmere/Encoding/Encoding.h"

#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using QM::Encoding::CEncoding;
using QM::Encoding::IEnc;
using QM::Encoding::SCodePageScore;

namespace
{

class EncodingCp1252Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Win::GetACP() != 1252)
            GTEST_SKIP() << "needs QM_ANSI_CODEPAGE=1252";
    }
    int Detected(const std::string& bytes)
    {
        return m_encoding.DetectEncoding(IEnc::StringBuffer(bytes))->GetCodePage();
    }

    CEncoding m_encoding;
};

} // namespace

TEST_F(EncodingCp1252Test, DefaultIsTheAnsiPage)
{
    EXPECT_EQ(CEncoding::GetAnsiCodePage(), 1252);
    EXPECT_EQ(CEncoding::GetOemCodePage(), 850);
    EXPECT_EQ(m_encoding.GetDefaultEncoding()->GetName(), L"1252 (ANSI - Latin I)");
    EXPECT_EQ(m_encoding.GetEncoding(-9)->GetCodePage(), 1252);
    // Short blocks take the default; plain ASCII is still UTF-8.
    EXPECT_EQ(Detected("x"), 1252);
    EXPECT_EQ(Detected("plain text"), -4);
}

TEST_F(EncodingCp1252Test, ScoresCountControlsAndSymbolsOutsideLineBreaks)
{
    // 0x81 is undefined in 1252 (a C1 control); 0x80 is the euro sign, a symbol.
    const std::string bytes = "a\x81\r\nb\x80+";
    const SCodePageScore s1252 = CEncoding::Score(1252, bytes.data(), int(bytes.size()));
    EXPECT_EQ(s1252.nControls, 1);
    EXPECT_EQ(s1252.nSymbols, 2);
    // In KOI8-R the same bytes are box-drawing symbols.
    const SCodePageScore sKoi = CEncoding::Score(20866, bytes.data(), int(bytes.size()));
    EXPECT_EQ(sKoi.nControls, 0);
    EXPECT_EQ(sKoi.nSymbols, 3);
    // A byte a double-byte page cannot decode counts as a control.
    const std::string lone = "ab\x81";
    EXPECT_EQ(CEncoding::Score(932, lone.data(), int(lone.size())).nControls, 1);
}

TEST_F(EncodingCp1252Test, ChoiceKeepsTheBestAndAnswersOnlyAnsiOrOem)
{
    struct SCase
    {
        std::vector<SCodePageScore> aScores;
        int nExpected;
    };
    const SCase aCases[] = {
        {{}, 0},
        {{{1252, 0, 0}, {1251, 0, 0}}, 1252},
        {{{1251, 0, 0}, {850, 0, 0}}, 850},               // ANSI absent: the OEM page
        {{{1252, 1, 0}, {850, 0, 0}}, 850},               // ANSI worse
        {{{1252, 0, 0}, {850, 0, 0}}, 1252},              // a tie goes to ANSI
        {{{1251, 0, 0}, {866, 0, 0}}, 0},                 // only other pages: no answer
        {{{1252, 0, 5}, {1251, 3, 0}, {850, 0, 3}}, 850}, // the least excess over both minima wins
        {{{1252, 0, 5}, {1251, 3, 0}, {850, 1, 1}}, 0},   // 850 reaches neither minimum: dropped
        {{{1252, 0, 5}, {1251, 3, 0}}, 0},                // 1252's excess 5 > 1251's 3
        {{{1252, 2, 2}, {1251, 0, 9}, {866, 9, 0}}, 0},   // both minima elsewhere: 1252 dropped
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(CEncoding::ChooseAmong(c.aScores), c.nExpected) << c.aScores.size();
}

TEST_F(EncodingCp1252Test, WesternTextDetectsAsTheAnsiPage)
{
    EXPECT_EQ(Detected("Cr\xE8me br\xFBl\xE9\x65 \x80 5,- \xA9 2024\r\n"), 1252);
    // Every answer is the ANSI page, the OEM page or the default, whatever the bytes.
    std::mt19937 random(1252);
    for (int i = 0; i < 40; ++i)
    {
        std::string bytes(64, '\0');
        for (char& c : bytes)
            c = char(0x80 + int(random() % 128));
        const int nCodePage = Detected(bytes);
        EXPECT_TRUE(nCodePage == 1252 || nCodePage == 850) << nCodePage;
    }
}

TEST_F(EncodingCp1252Test, OnlyTheFirst4096BytesAreScored)
{
    // Valid-looking Western text first, then bytes that are controls in 1252 beyond the sample.
    std::string bytes(4096, '\xE9');
    bytes += std::string(5000, '\x81');
    EXPECT_EQ(Detected(bytes), 1252);
}
