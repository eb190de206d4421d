// The encodings service on this platform as it runs by default: the ANSI page is UTF-8.

#include "Quillmere/Encoding/Encoding.h"

#include "Interface/SDK/IPreferenceVariable.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/tests/FakeStore.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using QM::Encoding::CEncoding;
using QM::Encoding::IEnc;

namespace
{

class EncodingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Win::GetACP() != Win::CP_UTF8)
            GTEST_SKIP() << "QM_ANSI_CODEPAGE is set for this run";
    }

    static std::string Encoded(IEnc* pEnc, const std::wstring& sText, bool* pbLossy = nullptr)
    {
        std::unique_ptr<IEnc::StringBuffer> pBuffer(pEnc->Encode(sText));
        if (pbLossy)
            *pbLossy = pBuffer->m_bLossy;
        EXPECT_EQ(pBuffer->m_pData[pBuffer->m_nLength], '\0');
        return pBuffer->ToString();
    }
    static std::wstring Decoded(IEnc* pEnc, const std::string& bytes)
    {
        return pEnc->Decode(IEnc::StringBuffer(bytes));
    }
    int Detected(const std::string& bytes)
    {
        return m_encoding.DetectEncoding(IEnc::StringBuffer(bytes))->GetCodePage();
    }

    CEncoding m_encoding;
};

} // namespace

TEST_F(EncodingTest, ListHoldsTheCodePagesAscendingThenTheUnicodeEntries)
{
    const std::vector<IEnc*>& aList = m_encoding.GetEncodings();
    ASSERT_GE(aList.size(), 8u);
    std::vector<int> aPages;
    for (IEnc* pEnc : aList)
        aPages.push_back(pEnc->GetCodePage());
    const std::vector<int> aTail(aPages.end() - 4, aPages.end());
    EXPECT_EQ(aTail, (std::vector<int>{-4, -3, -1, -2}));
    EXPECT_TRUE(std::is_sorted(aPages.begin(), aPages.end() - 4));
    EXPECT_TRUE(std::all_of(aPages.begin(), aPages.end() - 4, [](int n) { return n > 0 && n != 65001; }));

    std::vector<std::wstring> aNames;
    for (IEnc* pEnc : aList)
        aNames.push_back(pEnc->GetName());
    for (const wchar_t* pszName :
         {L"1252 (ANSI - Latin I)", L"1251 (ANSI - Cyrillic)", L"850 (OEM - Multilingual Latin I)", L"UTF_8",
          L"UTF_8 With BOM", L"UNICODE-16BE", L"UNICODE-16LE"})
        EXPECT_NE(std::find(aNames.begin(), aNames.end(), pszName), aNames.end()) << Win::ToUtf8(pszName);

    // A second service shares the one list.
    CEncoding second;
    EXPECT_EQ(&second.GetEncodings(), &aList);
    EXPECT_EQ(second.GetEncoding(1252), m_encoding.GetEncoding(1252));
}

TEST_F(EncodingTest, DefaultsOnThisPlatform)
{
    // The ANSI page is UTF-8 here; the list offers it as "UTF_8", and nothing recurses.
    EXPECT_EQ(CEncoding::GetAnsiCodePage(), -4);
    EXPECT_EQ(CEncoding::GetOemCodePage(), 1252);
    EXPECT_EQ(m_encoding.GetDefaultEncoding()->GetName(), L"UTF_8");
    EXPECT_EQ(m_encoding.GetEncoding(65001)->GetCodePage(), -4);
    EXPECT_EQ(m_encoding.GetEncoding(12345)->GetCodePage(), -4);
    EXPECT_EQ(m_encoding.GetEncoding(-3)->GetName(), L"UTF_8 With BOM");
    EXPECT_EQ(m_encoding.GetEncoding(1251)->GetCodePage(), 1251);
    EXPECT_EQ(m_encoding.GetDefaultLineBreak(), L"\n");
}

TEST_F(EncodingTest, PreferencesChooseTheDefaults)
{
    PrefsTest::CFakeStore store;
    QM::SDK::CASManager manager(nullptr, &store);
    m_encoding.RegisterPreferences(&manager);
    QM::SDK::IPreferenceVariable* pEncoding = manager.GetVariable(L"default_encoding");
    QM::SDK::IPreferenceVariable* pBreak = manager.GetVariable(L"default_linebreak");
    ASSERT_TRUE(pEncoding && pBreak);
    EXPECT_EQ(pEncoding->GetString(false, true), L"UTF_8");
    EXPECT_EQ(pEncoding->GetViewInfo()->GetItems().size(), m_encoding.GetEncodings().size());
    EXPECT_EQ(pBreak->GetViewInfo()->GetItems(), (std::vector<std::wstring>{L"Windows", L"Unix", L"Mac"}));
    // New files get Linux line breaks until the user chooses others.
    EXPECT_EQ(pBreak->GetString(false, true), L"Unix");
    EXPECT_EQ(m_encoding.GetDefaultLineBreak(), L"\n");

    pEncoding->SetString(L"1251 (ANSI - Cyrillic)");
    EXPECT_EQ(m_encoding.GetDefaultEncoding()->GetCodePage(), 1251);
    EXPECT_EQ(m_encoding.GetEncoding(777)->GetCodePage(), 1251);
    pEncoding->SetString(L"utf_8 with bom"); // names compare exactly
    EXPECT_EQ(m_encoding.GetDefaultEncoding()->GetCodePage(), -4);

    const std::pair<const wchar_t*, const wchar_t*> aBreaks[] = {
        {L"Unix", L"\n"}, {L"Mac", L"\r"}, {L"Windows", L"\r\n"}, {L"Amiga", L"\n"}};
    for (const auto& [pszValue, pszBreak] : aBreaks)
    {
        pBreak->SetString(pszValue);
        EXPECT_EQ(m_encoding.GetDefaultLineBreak(), pszBreak);
    }
}

TEST_F(EncodingTest, EncodeGivesTheBytesOfEachEncoding)
{
    struct SCase
    {
        int nCodePage;
        std::wstring sText;
        std::string bytes;
    };
    const SCase aCases[] = {
        {1252, L"", ""},
        {-4, L"", ""},
        {-3, L"", "\xEF\xBB\xBF"},
        {-1, L"", "\xFE\xFF"},
        {-2, L"", "\xFF\xFE"},
        {1252, L"caf\u00E9\u20AC", "caf\xE9\x80"},
        {-4, L"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"},
        {-3, L"a",
         "\xEF\xBB\xBF"
         "a"},
        {-1, L"\u00E9\U0001F600", std::string("\xFE\xFF\x00\xE9\xD8\x3D\xDE\x00", 8)},
        {-2, L"\u00E9\U0001F600", std::string("\xFF\xFE\xE9\x00\x3D\xD8\x00\xDE", 8)},
        {-4, L"x\xDCE9", "x\xE9"}, // an escaped byte goes back as itself
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nCodePage);
        bool bLossy = true;
        EXPECT_EQ(Encoded(m_encoding.GetEncoding(c.nCodePage), c.sText, &bLossy), c.bytes);
        EXPECT_FALSE(bLossy);
    }
}

TEST_F(EncodingTest, DecodeAndRoundTrips)
{
    IEnc* pBE = m_encoding.GetEncoding(-1);
    IEnc* pLE = m_encoding.GetEncoding(-2);
    EXPECT_EQ(Decoded(pBE, std::string("\x00\xE9", 2)), L"\u00E9");
    EXPECT_EQ(Decoded(pBE, std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)), L"\U0001F600");
    EXPECT_EQ(Decoded(pLE, std::string("\x3D\xD8\x00\xDE", 4)), L"\U0001F600");
    EXPECT_EQ(Decoded(pLE, std::string("a\0\0\0b\0", 6)), std::wstring(L"a\0b", 3)); // NUL kept
    // An odd last byte is kept as an escaped byte, never paired with the NUL after the block.
    EXPECT_EQ(Decoded(pLE, std::string("a\0b", 3)), std::wstring(L"a\xDC62"));
    EXPECT_EQ(Decoded(pBE, std::string("\0a\x01", 3)), std::wstring(L"a\xDC01"));
    EXPECT_EQ(Decoded(m_encoding.GetEncoding(1252), std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(Decoded(m_encoding.GetEncoding(-4), "\xEF\xBB\xBFx"), L"\uFEFFx");
    EXPECT_EQ(Decoded(m_encoding.GetEncoding(-3), "\xEF\xBB\xBFx"), L"x");
    EXPECT_EQ(Decoded(m_encoding.GetEncoding(-3), "\xEF\xBB"), L"\xDCEF\xDCBB");

    const std::wstring sText = L"Gr\u00FC\u00DFe \u0416 \u4E2D \U0001F600 \u20AC\r\n";
    for (const int nCodePage : {-1, -2, -3, -4})
    {
        IEnc* pEnc = m_encoding.GetEncoding(nCodePage);
        std::unique_ptr<IEnc::StringBuffer> pBuffer(pEnc->Encode(sText));
        EXPECT_EQ(pEnc->Decode(*pBuffer), sText) << nCodePage;
    }
}

// Whatever bytes follow the mark, decoding and encoding give them back: odd lengths, lone and
// paired surrogates, units whose halves look like escaped bytes.
TEST_F(EncodingTest, Utf16BlocksOfAnyBytesRoundTrip)
{
    std::mt19937 rng(21);
    const char kBytes[] = {'\0', 'a', '\r', '\n', '\x80', '\xD8', '\xDB', '\xDC', '\xDD', '\xDF', '\xFE', '\xFF'};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kBytes) - 1);
    std::uniform_int_distribution<int> length(0, 11);
    for (const int nCodePage : {-1, -2})
    {
        IEnc* pEnc = m_encoding.GetEncoding(nCodePage);
        const std::string sMark = nCodePage == -1 ? "\xFE\xFF" : "\xFF\xFE";
        for (int i = 0; i < 2000 && !HasFailure(); ++i)
        {
            std::string bytes = sMark;
            for (int n = length(rng); n > 0; --n)
                bytes += kBytes[pick(rng)];
            const std::wstring sText = pEnc->Decode(IEnc::StringBuffer(bytes));
            bool bLossy = true;
            EXPECT_EQ(Encoded(pEnc, sText, &bLossy), bytes) << nCodePage << " " << i;
            EXPECT_FALSE(bLossy);
        }
    }
}

TEST_F(EncodingTest, SubstitutedCharactersAreReported)
{
    bool bLossy = false;
    EXPECT_EQ(Encoded(m_encoding.GetEncoding(1252), L"a\u0416b", &bLossy), "a?b");
    EXPECT_TRUE(bLossy);
    EXPECT_EQ(Encoded(m_encoding.GetEncoding(-4), L"a\xD800", &bLossy), "a?"); // a lone surrogate
    EXPECT_TRUE(bLossy);
}

TEST_F(EncodingTest, ByteOrderMarks)
{
    IEnc* pUtf8 = m_encoding.GetEncoding(-3);
    EXPECT_EQ(pUtf8->SkipBOM(IEnc::StringBuffer("\xEF\xBB\xBF")), 1);
    EXPECT_EQ(pUtf8->SkipBOM(IEnc::StringBuffer("\xEF\xBB")), 0);
    EXPECT_EQ(m_encoding.GetEncoding(-4)->SkipBOM(IEnc::StringBuffer("\xEF\xBB\xBF")), 0);
    EXPECT_EQ(m_encoding.GetEncoding(-1)->SkipBOM(IEnc::StringBuffer("\xFE\xFF")), 1);
    EXPECT_EQ(m_encoding.GetEncoding(-2)->SkipBOM(IEnc::StringBuffer("\xFE\xFF")), 0);
    EXPECT_EQ(m_encoding.GetEncoding(1252)->SkipBOM(IEnc::StringBuffer("ab")), 1);

    IEnc::StringBuffer block(std::string("abcd"));
    pUtf8->WriteBOM(block);
    EXPECT_EQ(block.ToString(), "\xEF\xBB\xBF"
                                "a"); // the text moves on within the block
    IEnc::StringBuffer pair(std::string("xyz"));
    m_encoding.GetEncoding(-2)->WriteBOM(pair);
    EXPECT_EQ(pair.ToString(), "\xFF\xFEz");
}

TEST_F(EncodingTest, DetectionByMarkAndUtf8)
{
    struct SCase
    {
        std::string bytes;
        int nExpected;
    };
    const SCase aCases[] = {
        {"", -4}, // too short: the default (UTF_8 here)
        {"x", -4},
        {"\xFE\xFF\0a", -1},
        {std::string("\xFF\xFE\0\0", 4), -2},
        {"\xEF\xBB\xBFx", -3},
        {"\xEF\xBB", -4}, // passes the UTF-8 test
        {"plain ascii\r\n", -4},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", -4},
        {"caf\xE9 cr\xE8me", 1252}, // not UTF-8: the OEM stand-in wins here
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Detected(c.bytes), c.nExpected) << testing::PrintToString(c.bytes);
}

TEST_F(EncodingTest, SharedObjectsDecodeOnSeveralThreads)
{
    IEnc* pEnc = m_encoding.GetEncoding(-2);
    std::unique_ptr<IEnc::StringBuffer> pBuffer(pEnc->Encode(std::wstring(2000, L'\u00E9') + L"\U0001F600"));
    std::vector<std::thread> aThreads;
    std::vector<int> aOk(4, 0);
    for (int i = 0; i < 4; ++i)
        aThreads.emplace_back([&, i] { aOk[std::size_t(i)] = pEnc->Decode(*pBuffer).size() == 2001; });
    for (std::thread& t : aThreads)
        t.join();
    EXPECT_EQ(aOk, std::vector<int>(4, 1));
}
