#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace Win;

namespace
{

// Pages whose bytes each stand for one character.
const std::vector<unsigned> kSingleBytePages = {
    437,   737,   775,   850,   852,   855,   857,   862,   869,   866,   874,   1250,
    1251,  1252,  1253,  1254,  1255,  1256,  1257,  1258,  10000, 20127, 20866, 21866,
    28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 28603, 28605,
};
const std::vector<unsigned> kMultiBytePages = {932, 936, 949, 950};

std::vector<unsigned> AllPages()
{
    std::vector<unsigned> a = kSingleBytePages;
    a.insert(a.end(), kMultiBytePages.begin(), kMultiBytePages.end());
    a.insert(a.end(), {CP_UTF8, CP_UTF16LE, CP_UTF16BE});
    return a;
}

std::string AllBytes()
{
    std::string s;
    for (int b = 0; b < 256; ++b)
        s.push_back(char(b));
    return s;
}

// The string as hex, so that a failure shows which bytes differ.
std::string Hex(std::string_view s)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : s)
    {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty())
            out.push_back(' ');
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// Decodes and encodes again; the bytes must come back unchanged.
SConversionInfo ExpectRoundTrip(unsigned nCodePage, const std::string& bytes)
{
    SConversionInfo info;
    const std::wstring text = MultiByteToWide(nCodePage, bytes, &info);
    const std::string back = WideToMultiByte(nCodePage, text, &info);
    EXPECT_EQ(Hex(back), Hex(bytes)) << "code page " << nCodePage;
    EXPECT_TRUE(info.Lossless()) << "code page " << nCodePage << ", bytes " << Hex(bytes);
    return info;
}

bool IsEscape(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDCFF;
}

} // namespace

TEST(CodePageTest, EveryByteRoundTripsInEveryPage)
{
    for (const unsigned nCodePage : AllPages())
    {
        SCOPED_TRACE(nCodePage);
        ASSERT_TRUE(IsCodePageSupported(nCodePage));
        for (int b = 0; b < 256; ++b)
        {
            ExpectRoundTrip(nCodePage, std::string(1, char(b)));
            // In UTF-16 also as either half of a unit.
            if (nCodePage == CP_UTF16LE || nCodePage == CP_UTF16BE)
            {
                ExpectRoundTrip(nCodePage, std::string{char(b), '\0'});
                ExpectRoundTrip(nCodePage, std::string{'\0', char(b)});
            }
        }
        ExpectRoundTrip(nCodePage, AllBytes());
    }
}

TEST(CodePageTest, CodePageZeroIsUtf8WithoutEnvironment)
{
    if (std::getenv("QM_ANSI_CODEPAGE"))
        GTEST_SKIP() << "QM_ANSI_CODEPAGE is set for this run";
    EXPECT_EQ(GetACP(), CP_UTF8);
    EXPECT_TRUE(IsCodePageSupported(CP_ACP));
    EXPECT_EQ(MultiByteToWide(CP_ACP, "\xC3\xA9"), L"\u00E9");
    const SConversionInfo info = ExpectRoundTrip(CP_ACP, AllBytes());
    EXPECT_EQ(info.nEscapedBytes, 128u);
}

// An 8-bit page decodes to 256 distinct characters; a byte the page leaves undefined becomes a C1
// control character where that is free (as on Windows), otherwise an escape.
TEST(CodePageTest, SingleBytePagesMapBytesOneToOne)
{
    for (const unsigned nCodePage : kSingleBytePages)
    {
        SCOPED_TRACE(nCodePage);
        SConversionInfo info;
        const std::wstring text = MultiByteToWide(nCodePage, AllBytes(), &info);
        ASSERT_EQ(text.size(), 256u);
        EXPECT_EQ(info.nEscapedBytes, std::size_t(std::count_if(text.begin(), text.end(), IsEscape)));
        EXPECT_EQ(std::set<wchar_t>(text.begin(), text.end()).size(), 256u);
        for (int b = 0; b < 0x80; ++b)
            EXPECT_EQ(text[b], wchar_t(b)) << "every page here extends ASCII";
        for (int b = 0; b < 256; ++b)
        {
            const wchar_t c = text[b];
            if (IsEscape(c))
            {
                EXPECT_EQ(c, wchar_t(0xDC00 + b));
                if (b >= 0x80 && b <= 0x9F)
                {
                    EXPECT_NE(text.find(wchar_t(b)), std::wstring::npos) << "byte " << b << " could be C1";
                }
            }
            else
                EXPECT_FALSE(c >= 0xD800 && c <= 0xDFFF) << "byte " << b;
        }
    }
}

TEST(CodePageTest, RandomBytesRoundTripInEveryPage)
{
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 48);
    for (const unsigned nCodePage : AllPages())
    {
        SCOPED_TRACE(nCodePage);
        for (int i = 0; i < 300; ++i)
        {
            std::string s(std::size_t(length(rng)), '\0');
            for (char& c : s)
                c = char(byte(rng));
            ExpectRoundTrip(nCodePage, s);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Two bytes make every lead/trail combination of the double-byte pages and every UTF-16 unit.
TEST(CodePageTest, EveryTwoBytesRoundTripInMultiBytePages)
{
    std::vector<unsigned> aPages = kMultiBytePages;
    aPages.insert(aPages.end(), {CP_UTF8, CP_UTF16LE, CP_UTF16BE});
    for (const unsigned nCodePage : aPages)
    {
        SCOPED_TRACE(nCodePage);
        for (int n = 0; n < 0x10000 && !::testing::Test::HasFailure(); ++n)
            ExpectRoundTrip(nCodePage, std::string{char(n >> 8), char(n & 0xFF)});
    }
}

TEST(CodePageTest, InvalidUtf8IsEscapedAndRoundTrips)
{
    struct SCase
    {
        const char* pszName;
        std::string bytes;
        std::wstring expected;
    };
    const SCase aCases[] = {
        {"overlong slash", "\xC0\xAF", L"\xDCC0\xDCAF"},
        {"encoded surrogate", "\xED\xA0\x80", L"\xDCED\xDCA0\xDC80"},
        {"truncated euro sign", "\xE2\x82", L"\xDCE2\xDC82"},
        {"beyond U+10FFFF", "\xF5\x80\x80\x80", L"\xDCF5\xDC80\xDC80\xDC80"},
        {"lone continuation bytes",
         "a\x80"
         "b\xBF",
         L"a\xDC80"
         L"b\xDCBF"},
        {"truncated before a valid one", "\xE2\x82\xE2\x82\xAC", L"\xDCE2\xDC82\x20AC"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SConversionInfo info;
        EXPECT_EQ(MultiByteToWide(CP_UTF8, c.bytes, &info), c.expected);
        std::size_t nEscapes = 0;
        for (const wchar_t wc : c.expected)
            nEscapes += IsEscape(wc);
        EXPECT_EQ(info.nEscapedBytes, nEscapes);
        ExpectRoundTrip(CP_UTF8, c.bytes);
    }
}

TEST(CodePageTest, Utf8AsciiRunsOfAnyLengthMeetOtherBytesIntact)
{
    // ASCII is widened sixteen and eight bytes at a time, and narrowed back a run
    // at a time: a multi-byte or broken sequence may sit at any offset of such a
    // block, or in the tail shorter than one.
    struct SCase
    {
        const char* pszName;
        std::string bytes;
        std::wstring expected;
    };
    const SCase aMiddles[] = {
        {"two-byte", "\xC3\xA9", L"\xE9"},
        {"four-byte", "\xF0\x9F\x98\x80", std::wstring(1, wchar_t(0x1F600))},
        {"truncated euro sign", "\xE2\x82", L"\xDCE2\xDC82"},
        {"nothing", "", L""},
    };
    for (const SCase& m : aMiddles)
        for (std::size_t nBefore = 0; nBefore <= 33; ++nBefore)
            for (std::size_t nAfter : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 25u})
            {
                SCOPED_TRACE(testing::Message()
                             << m.pszName << ", " << nBefore << " bytes before, " << nAfter << " after");
                const std::string bytes = std::string(nBefore, 'a') + m.bytes + std::string(nAfter, 'z');
                const std::wstring expected =
                    std::wstring(nBefore, L'a') + m.expected + std::wstring(nAfter, L'z');
                SConversionInfo info;
                EXPECT_EQ(FromUtf8(bytes, &info), expected);
                EXPECT_EQ(info.nEscapedBytes, m.expected.size() == 2 && IsEscape(m.expected[0]) ? 2u : 0u);
                EXPECT_EQ(ToUtf8(expected), bytes);
            }
}

TEST(CodePageTest, Utf8SequencesStraddlingTheDecodingBlocksStayWhole)
{
    // Decoding goes a block of some thousand characters at a time: a sequence,
    // whole or broken, may straddle a block's end.
    const std::pair<std::string, std::wstring> aMiddles[] = {
        {"\xF0\x9F\x98\x80", std::wstring(1, wchar_t(0x1F600))},
        {"\xE2\x82", L"\xDCE2\xDC82"},
        {"\xC3\xA9\xC3\xA9", L"\xE9\xE9"},
    };
    // Also appended to a buffer kept from text to text, after what it holds.
    std::wstring kept;
    std::vector<std::size_t> aBefore;
    for (std::size_t nBefore = 2030; nBefore <= 2060; ++nBefore)
        aBefore.push_back(nBefore);
    // Encoding narrows ASCII a block of 4096 characters at a time.
    for (std::size_t nBefore = 4080; nBefore <= 4100; ++nBefore)
        aBefore.push_back(nBefore);
    for (const std::size_t nBefore : aBefore)
        for (const auto& [middle, expectedMiddle] : aMiddles)
        {
            SCOPED_TRACE(testing::Message() << nBefore << " bytes before");
            const std::string bytes = std::string(nBefore, 'a') + middle + std::string(3000, 'z') + middle;
            const std::wstring expected =
                std::wstring(nBefore, L'a') + expectedMiddle + std::wstring(3000, L'z') + expectedMiddle;
            SConversionInfo info;
            EXPECT_EQ(FromUtf8(bytes, &info), expected);
            EXPECT_EQ(info.nEscapedBytes, IsEscape(expectedMiddle[0]) ? 4u : 0u);
            kept.assign(L"<");
            SConversionInfo appendInfo;
            AppendFromUtf8(bytes, kept, &appendInfo);
            EXPECT_EQ(kept, L"<" + expected);
            EXPECT_EQ(appendInfo.nEscapedBytes, info.nEscapedBytes);
            EXPECT_EQ(ToUtf8(expected), bytes);
        }
}

TEST(CodePageTest, Utf8FourByteCharacterIsOneCodePoint)
{
    const std::string bytes = "\xF0\x9F\x98\x80";
    SConversionInfo info;
    const std::wstring text = MultiByteToWide(CP_UTF8, bytes, &info);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0], wchar_t(0x1F600));
    EXPECT_EQ(info.nEscapedBytes, 0u);
    EXPECT_EQ(WideToMultiByte(CP_UTF8, text), bytes);
}

TEST(CodePageTest, Utf16DecodesPairsAndKeepsLoneSurrogatesAndOddBytes)
{
    struct SCase
    {
        const char* pszName;
        unsigned nCodePage;
        std::string bytes;
        std::wstring expected;
        std::size_t nEscapedBytes;
    };
    const std::wstring emoji(1, wchar_t(0x1F600));
    auto w = [](std::initializer_list<unsigned> a)
    {
        std::wstring s;
        for (const unsigned c : a)
            s.push_back(wchar_t(c));
        return s;
    };
    const SCase aCases[] = {
        {"LE pair", CP_UTF16LE, std::string("\x3D\xD8\x00\xDE", 4), emoji, 0},
        {"BE pair", CP_UTF16BE, std::string("\xD8\x3D\xDE\x00", 4), emoji, 0},
        {"LE text", CP_UTF16LE, std::string("A\0\x14\x04", 4), L"A\u0414", 0},
        {"BE text", CP_UTF16BE, std::string("\0A\x04\x14", 4), L"A\u0414", 0},
        {"LE lone high", CP_UTF16LE,
         std::string("\x00\xD8"
                     "A\0",
                     4),
         w({0xD800, 'A'}), 2},
        {"BE lone high at end", CP_UTF16BE, std::string("\0A\xDB\xFF", 4), w({'A', 0xDBFF}), 2},
        {"LE lone low", CP_UTF16LE, std::string("\x00\xDD", 2), w({0xDD00}), 2},
        {"BE low before high", CP_UTF16BE, std::string("\xDF\x00\xD8\x00", 4), w({0xDF00, 0xD800}), 4},
        // A lone unit that would read as an escaped byte is its two bytes, escaped, in file order.
        {"LE lone DCxx", CP_UTF16LE, std::string("\xAB\xDC", 2), w({0xDCAB, 0xDCDC}), 2},
        {"BE lone DCxx", CP_UTF16BE, std::string("\xDC\x05", 2), w({0xDCDC, 0xDC05}), 2},
        // An odd last byte is kept as an escaped byte, whatever its value.
        {"LE odd byte", CP_UTF16LE, std::string("A\0B", 3), w({'A', 0xDC42}), 1},
        {"BE odd byte", CP_UTF16BE, std::string("\0A\0", 3), w({'A', 0xDC00}), 1},
        {"LE one byte", CP_UTF16LE, std::string("\xAB", 1), w({0xDCAB}), 1},
        {"LE high then odd byte", CP_UTF16LE, std::string("\x3D\xD8\x00", 3), w({0xD83D, 0xDC00}), 3},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SConversionInfo info;
        const std::wstring text = MultiByteToWide(c.nCodePage, c.bytes, &info);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(info.nEscapedBytes, c.nEscapedBytes);
        SConversionInfo back;
        EXPECT_EQ(Hex(WideToMultiByte(c.nCodePage, text, &back)), Hex(c.bytes));
        EXPECT_TRUE(back.Lossless());
    }
}

// Bytes made of the units where decoding has choices to make: surrogates of each kind, units
// whose halves look like escapes, and odd lengths.
TEST(CodePageTest, Utf16OfSurrogatesAndOddLengthsRoundTrips)
{
    std::mt19937 rng(2112);
    const unsigned char kHigh[] = {0x00, 0x05, 0x41, 0x80, 0xD8, 0xDB, 0xDC, 0xDD, 0xDF, 0xFE, 0xFF};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kHigh) - 1);
    std::uniform_int_distribution<int> length(0, 13);
    for (const unsigned nCodePage : {CP_UTF16LE, CP_UTF16BE})
        for (int i = 0; i < 3000 && !::testing::Test::HasFailure(); ++i)
        {
            std::string s(std::size_t(length(rng)), '\0');
            for (char& c : s)
                c = char(kHigh[pick(rng)]);
            ExpectRoundTrip(nCodePage, s);
        }
}

TEST(CodePageTest, Utf16CannotEncodeBeyondUnicode)
{
    SConversionInfo info;
    const std::wstring text{L'A', wchar_t(0x110000)};
    EXPECT_EQ(WideToMultiByte(CP_UTF16LE, text, &info, '*'), std::string("A\0*\0", 4));
    EXPECT_EQ(info.nUnrepresentable, 1u);
}

TEST(CodePageTest, KnownCharactersOfPages)
{
    struct SCase
    {
        unsigned nCodePage;
        std::string bytes;
        std::wstring text;
    };
    const SCase aCases[] = {
        {1252, "\x80", L"\u20AC"},
        {1252, "\x81\x8D\x8F\x90\x9D", L"\u0081\u008D\u008F\u0090\u009D"}, // undefined: C1 controls
        {1252, "caf\xE9", L"caf\u00E9"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {1251, "\x88\xB9", L"\u20AC\u2116"},
        {866, "\x8F\xE0\xA8\xA2\xA5\xE2", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {20866, "\xF0\xD2\xC9\xD7\xC5\xD4", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {28605, "\xA4", L"\u20AC"},
        {28591, "\x80\xA4", L"\u0080\u00A4"},
        {20127, "A\x85\xC0", L"A\u0085\xDCC0"}, // ASCII: 0x80..0x9F as C1, the rest escaped
        {28593, "\xA5", L"\xDCA5"},             // undefined outside 0x80..0x9F: escaped
        {932, "\x93\xFA\x96\x7B\x8C\xEA", L"\u65E5\u672C\u8A9E"},
        {932, "\x81\xE0", L"\u2252"},
        {932, "\xFA\x5C", L"\u7E8A"},              // not ED 40, its NEC-selected twin: Windows saves it so
        {1258, "Vi\xEA\xF2t", L"Vi\u00EA\u0323t"}, // combining marks stay apart, as on Windows
        {932, "\xB1", L"\uFF71"},                  // half-width katakana: one byte
        {936, "\xD6\xD0\xCE\xC4", L"\u4E2D\u6587"},
        {949, "\xC7\xD1\xB1\xB9\xBE\xEE", L"\uD55C\uAD6D\uC5B4"},
        {950, "\xA4\xA4\xA4\xE5", L"\u4E2D\u6587"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << c.nCodePage << ": " << Hex(c.bytes));
        EXPECT_EQ(MultiByteToWide(c.nCodePage, c.bytes), c.text);
        EXPECT_EQ(Hex(WideToMultiByte(c.nCodePage, c.text)), Hex(c.bytes));
    }
}

TEST(CodePageTest, MultiByteInvalidBytesAreEscaped)
{
    struct SCase
    {
        const char* pszName;
        unsigned nCodePage;
        std::string bytes;
        std::wstring expected;
    };
    const SCase aCases[] = {
        {"lead byte with a bad trail", 932, "\x81\x20x", L"\xDC81 x"},
        {"lead byte at the end", 932, "\x93\xFA\x96", L"\u65E5\xDC96"},
        {"undefined single byte", 932, "\xFF\x41", L"\xDCFF\x41"},
        // Both 87 90 and 81 E0 are the same character; only the one it is saved as decodes to it.
        {"second spelling of a character", 932, "\x87\x90", L"\xDC87\xDC90"},
        {"NEC-selected twin", 932, "\xED\x40", L"\xDCED\x40"},
        {"lead byte with a bad trail before a pair", 936, "\x81\x7F\x81\x40", L"\xDC81\x7F\u4E02"},
        {"undefined lead byte", 950, "\x81\x40", L"\xDC81\x40"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SConversionInfo info;
        EXPECT_EQ(MultiByteToWide(c.nCodePage, c.bytes, &info), c.expected);
        std::size_t nEscapes = 0;
        for (const wchar_t wc : c.expected)
            nEscapes += IsEscape(wc);
        EXPECT_EQ(info.nEscapedBytes, nEscapes);
        ExpectRoundTrip(c.nCodePage, c.bytes);
    }
}

TEST(CodePageTest, UnrepresentableCharactersBecomeDefault)
{
    struct SCase
    {
        unsigned nCodePage;
        std::wstring text;
        char cDefault;
        std::string expected;
        std::size_t nUnrepresentable;
    };
    const SCase aCases[] = {
        {1252, L"a\u4E2Db", '?', "a?b", 1},
        {1252, L"\u4E2D\u0416", '*', "**", 2},
        {1251, L"\u00E9", '?', "?", 1},
        {932, L"\u0E01x", '?', "?x", 1},
        {CP_UTF8, std::wstring{L'a', wchar_t(0xD800), wchar_t(0x110000)}, '#', "a##", 2},
        {CP_UTF8, std::wstring{wchar_t(0xDFFF)}, '?', "?", 1},
        // Beyond Unicode at any place of a run of ASCII narrowed sixteen characters at once,
        // the sign bit set too.
        {CP_UTF8, std::wstring(17, L'a') + wchar_t(0x80000041) + std::wstring(14, L'b'), '?',
         std::string(17, 'a') + '?' + std::string(14, 'b'), 1},
        {CP_UTF8, std::wstring(3, L'a') + wchar_t(0x7FFFFF41) + std::wstring(28, L'b'), '?',
         std::string(3, 'a') + '?' + std::string(28, 'b'), 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nCodePage);
        SConversionInfo info;
        EXPECT_EQ(WideToMultiByte(c.nCodePage, c.text, &info, c.cDefault), c.expected);
        EXPECT_EQ(info.nUnrepresentable, c.nUnrepresentable);
        EXPECT_FALSE(info.Lossless());
    }
}

TEST(CodePageTest, UnknownCodePageThrows)
{
    EXPECT_FALSE(IsCodePageSupported(12345));
    EXPECT_FALSE(IsCodePageSupported(1259));
    try
    {
        MultiByteToWide(12345, "abc");
        FAIL() << "no exception";
    }
    catch (const CSystemError& e)
    {
        EXPECT_NE(std::string(e.what()).find("12345"), std::string::npos) << e.what();
    }
    EXPECT_THROW(WideToMultiByte(12345, L"abc"), CSystemError);
}

// Tables are built on first use; threads racing for one page must all get the finished table.
TEST(CodePageTest, ConcurrentFirstUseGivesOneTable)
{
    const std::string bytes = AllBytes() + "\x88\xA4\x82\xA0";
    std::vector<std::wstring> aResults(8);
    std::vector<std::thread> aThreads;
    for (std::size_t i = 0; i < aResults.size(); ++i)
        aThreads.emplace_back([&aResults, &bytes, i] { aResults[i] = MultiByteToWide(949, bytes); });
    for (std::thread& t : aThreads)
        t.join();
    for (const std::wstring& s : aResults)
        EXPECT_EQ(s, aResults[0]);
    EXPECT_EQ(WideToMultiByte(949, aResults[0]), bytes);
}

// Pages are listed and described without building their tables (which waits for a page's first
// use), so what the description says of a page must hold for its table when it is built.
TEST(CodePageTest, ListedPagesAreDescribedAsTheirTablesBehave)
{
    const std::vector<unsigned> aPages = EnumCodePages();
    EXPECT_GE(aPages.size(), 30u);
    for (const unsigned nPage : aPages)
    {
        SCodePageInfo info;
        ASSERT_TRUE(GetCodePageInfo(nPage, info)) << nPage;
        EXPECT_EQ(info.nCodePage, nPage);
        EXPECT_FALSE(info.sName.empty());
    }

    // The width of the widest character is what the page really holds: a known pair of bytes
    // is one character in the double-byte pages, two in every other page.
    const std::map<unsigned, std::string> kPairs = {
        {932, "\x82\xA0"}, {936, "\xB0\xA1"}, {949, "\xB0\xA1"}, {950, "\xA4\x40"}};
    for (const unsigned nPage : aPages)
    {
        SCOPED_TRACE(nPage);
        SCodePageInfo info;
        GetCodePageInfo(nPage, info);
        const auto it = kPairs.find(nPage);
        if (nPage == CP_UTF8)
            EXPECT_EQ(info.nMaxCharSize, 4u);
        else if (it != kPairs.end())
        {
            EXPECT_EQ(info.nMaxCharSize, 2u);
            EXPECT_EQ(MultiByteToWide(nPage, it->second).size(), 1u);
        }
        else
        {
            EXPECT_EQ(info.nMaxCharSize, 1u);
            EXPECT_EQ(MultiByteToWide(nPage, "\xB0\xA1").size(), 2u);
        }
    }
}

// GetACP reads QM_ANSI_CODEPAGE once per process, so each value is tried in a fresh process: this
// test starts the test program again, running only CodePageAcpChild with the variable set.
namespace
{

constexpr int kChildPassed = 42;

int RunAcpChild(const char* pszValue, unsigned nExpected)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (pszValue)
            setenv("QM_ANSI_CODEPAGE", pszValue, 1);
        else
            unsetenv("QM_ANSI_CODEPAGE");
        setenv("QM_TEST_EXPECTED_ACP", std::to_string(nExpected).c_str(), 1);
        unsetenv("GTEST_OUTPUT"); // the report is the parent's to write
        execl("/proc/self/exe", "qmpl_core_tests", "--gtest_filter=CodePageAcpChild.ReadsEnvironmentOnce",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return -1;
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus))
        return -1;
    return WEXITSTATUS(nStatus);
}

} // namespace

TEST(CodePageTest, AnsiCodePageFromEnvironment)
{
    struct SCase
    {
        const char* pszValue;
        unsigned nExpected;
    };
    const SCase aCases[] = {
        {nullptr, CP_UTF8}, {"1252", 1252},
        {"1251", 1251},     {" 28605 ", 28605},
        {"932", 932},       {"65001", CP_UTF8},
        {"", CP_UTF8},      {"abc", CP_UTF8},
        {"1252x", CP_UTF8}, {"-1252", CP_UTF8},
        {"0", CP_UTF8},     {"1200", CP_UTF8},
        {"12345", CP_UTF8}, {"99999999999999999999", CP_UTF8},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(RunAcpChild(c.pszValue, c.nExpected), kChildPassed)
            << "QM_ANSI_CODEPAGE=" << (c.pszValue ? c.pszValue : "(unset)");
}

TEST(CodePageAcpChild, ReadsEnvironmentOnce)
{
    const char* pszExpected = std::getenv("QM_TEST_EXPECTED_ACP");
    if (!pszExpected)
        GTEST_SKIP() << "runs only when CodePageTest.AnsiCodePageFromEnvironment starts it";
    const auto nExpected = unsigned(std::strtoul(pszExpected, nullptr, 10));
    EXPECT_EQ(GetACP(), nExpected);
    EXPECT_TRUE(IsCodePageSupported(CP_ACP));
    // The OEM page pairs with the ANSI page as on Windows, or is the ANSI page itself.
    const std::map<unsigned, unsigned> kOem = {
        {CP_UTF8, 1252}, {1252, 850}, {1251, 866}, {28605, 28605}, {932, 932}};
    EXPECT_EQ(GetOEMCP(), kOem.at(nExpected));
    // Code page 0 converts exactly as the page it stands for.
    const std::string bytes = AllBytes();
    EXPECT_EQ(MultiByteToWide(CP_ACP, bytes), MultiByteToWide(nExpected, bytes));
    const std::wstring text = MultiByteToWide(CP_ACP, bytes);
    EXPECT_EQ(WideToMultiByte(CP_ACP, text), bytes);
    // Later changes of the environment do not count.
    setenv("QM_ANSI_CODEPAGE", nExpected == 1251 ? "1252" : "1251", 1);
    EXPECT_EQ(GetACP(), nExpected);
    if (!::testing::Test::HasFailure())
        std::_Exit(kChildPassed);
}
