#include "Lib/textfile/TextFile.h"

#include "Lib/testing/AsNobody.h"
#include "Lib/testing/TempFolder.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <csignal>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QM::TextFile;
using namespace std::string_literals;

namespace
{

class TextFileTest : public ::testing::Test
{
protected:
    std::wstring PathOf(const char* pszName) const { return Win::FromUtf8(m_sFolder + "/" + pszName); }
    std::wstring Fixture(const std::string& bytes, const char* pszName = "f.txt") const
    {
        const std::wstring sPath = PathOf(pszName);
        Win::WriteFileAtomic(sPath, bytes);
        return sPath;
    }

    // Every line the reader gives, and the line-break kind it saw.
    static std::vector<std::wstring> Lines(CTextFileRead& reader)
    {
        std::vector<std::wstring> aLines;
        for (std::wstring sLine; reader.ReadLine(sLine);)
            aLines.push_back(sLine);
        return aLines;
    }

    QM::Testing::CTempFolder m_folder{"qm_textfile"};
    const std::string& m_sFolder = m_folder.Path();
};

using LineList = std::vector<std::wstring>;

// Files of this process may grow to nBytes only while the object lives, as under a quota (it
// binds root too); a write past it fails with EFBIG instead of raising SIGXFSZ.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t nBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = nBytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_previous);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_previous)(int) = nullptr;
};

using QM::Testing::RunAsNobody;

} // namespace

TEST_F(TextFileTest, ByteOrderMarksChooseTheEncodingWhateverTheCallerNamed)
{
    struct SCase
    {
        std::string bytes;
        int nAsked;         // code page handed to the reader
        int nReported;      // code page written back
        std::wstring sText; // whole content read with "\n" between lines
    };
    const SCase aCases[] = {
        {"", 0, 0, L""},
        {"\xEF\xBB\xBF"
         "a\xC3\xA9",
         0, kUtf8, L"a\u00E9"},
        {"\xEF\xBB\xBF"
         "a",
         -4, kUtf8, L"a"}, // read without its mark, the next write would drop it
        {"\xEF\xBB\xBF"
         "a",
         1252, kUtf8, L"a"},
        {"\xEF\xBB"
         "a",
         0, 0,
         L"\xDCEF\xDCBB"
         L"a"}, // no mark; bytes kept
        {"\xFF\xFE"
         "a\0\r\0\n\0b\0"s,
         0, kUtf16LE, L"a\nb"},
        {"\xFE\xFF\0a\0\r\0\n\0b"s, 0, kUtf16BE, L"a\nb"},
        {"\xFF\xFE"
         "a\0b\0"s,
         1252, kUtf16LE, L"ab"},
        {"\xFF\xFE"
         "a\0"s,
         kUtf16BE, kUtf16LE, L"a"}, // the other byte order would turn the mark round
        {"\xFE\xFF\0a"s, kUtf8NoBOM, kUtf16BE, L"a"},
        {"\xFE\xFF\xFF\xFF"s, 28597, kUtf16BE, L"\uFFFF"},
        {"plain", 0, 0, L"plain"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nAsked);
        int nCodePage = c.nAsked;
        CTextFileRead reader(Fixture(c.bytes), nCodePage);
        EXPECT_TRUE(reader.IsOpen());
        EXPECT_EQ(nCodePage, c.nReported);
        EXPECT_EQ(reader.GetEncoding(), c.nReported);
        std::wstring sText;
        EXPECT_TRUE(reader.Read(sText));
        EXPECT_EQ(sText, c.sText);
    }
}

TEST_F(TextFileTest, LineBreaksOfEveryKindInEveryEncoding)
{
    constexpr int CRLF = kLineBreakCRLF, LF = kLineBreakLF, CR = kLineBreakCR, None = kLineBreakNone;
    struct SCase
    {
        const char* pszText; // ASCII, written in each encoding
        LineList aLines;
        int nKind;
        std::vector<int> aBreaks; // the break of each line, as the reader reports it
    };
    const SCase aCases[] = {
        {"a\r\nb", {L"a", L"b"}, CRLF, {CRLF, None}},
        {"a\nb", {L"a", L"b"}, LF, {LF, None}},
        {"a\rb", {L"a", L"b"}, CR, {CR, None}},
        {"a\r\nb\rc", {L"a", L"b", L"c"}, CRLF, {CRLF, CR, None}}, // one CR LF decides
        {"a\rb\n", {L"a", L"b", L""}, LF, {CR, LF, None}},          // else the latest
        {"a\r", {L"a", L""}, CR, {CR, None}},                        // a break at the end gives an empty line
        {"a\r\n", {L"a", L""}, CRLF, {CRLF, None}},
        {"a", {L"a"}, None, {None}},
        {"\n\n", {L"", L"", L""}, LF, {LF, LF, None}},
        {"\r\r\n\n\r", {L"", L"", L"", L"", L""}, CRLF, {CR, CRLF, LF, CR, None}},
    };
    for (const int nPage : {0, 1252, kUtf8, kUtf8NoBOM, kUtf16LE, kUtf16BE})
        for (const SCase& c : aCases)
        {
            SCOPED_TRACE(testing::Message()
                         << nPage << " " << testing::PrintToString(std::string(c.pszText)));
            const std::wstring sPath = PathOf("breaks.txt");
            {
                CTextFileWrite writer(sPath, nPage);
                ASSERT_TRUE(writer.IsOpen());
                ASSERT_EQ(writer.Write(Win::FromUtf8(c.pszText)), 1);
                ASSERT_EQ(writer.Close(), 1);
            }
            int nCodePage = nPage;
            CTextFileRead reader(sPath, nCodePage);
            LineList aLines;
            std::vector<int> aBreaks;
            std::wstring sLine;
            while (reader.ReadLine(sLine))
            {
                aLines.push_back(sLine);
                aBreaks.push_back(reader.GetLastLineBreak());
            }
            EXPECT_EQ(aLines, c.aLines);
            EXPECT_EQ(aBreaks, c.aBreaks);
            EXPECT_EQ(reader.GetLineBreak(), c.nKind);
        }
}

TEST_F(TextFileTest, CharactersBeyondTheBasicPlaneTravelAsOneCharacter)
{
    const std::wstring sText = L"x\U0001F600\u20AC";
    struct SCase
    {
        int nPage;
        std::string bytes;
    };
    const SCase aCases[] = {
        {kUtf8NoBOM, "x\xF0\x9F\x98\x80\xE2\x82\xAC"},
        {kUtf8, "\xEF\xBB\xBFx\xF0\x9F\x98\x80\xE2\x82\xAC"},
        {kUtf16BE, std::string("\xFE\xFF\0x\xD8\x3D\xDE\x00\x20\xAC", 10)},
        {kUtf16LE, std::string("\xFF\xFEx\0\x3D\xD8\x00\xDE\xAC\x20", 10)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nPage);
        const std::wstring sPath = PathOf("astral.txt");
        {
            CTextFileWrite writer(sPath, c.nPage);
            writer << sText.c_str();
        }
        EXPECT_EQ(Win::ReadWholeFile(sPath), c.bytes);
        int nCodePage = c.nPage == kUtf8NoBOM ? kUtf8NoBOM : 0;
        CTextFileRead reader(sPath, nCodePage);
        std::wstring sRead;
        reader.Read(sRead);
        EXPECT_EQ(sRead, sText);
    }
}

TEST_F(TextFileTest, InvalidUtf8ComesBackByteForByte)
{
    // Stray continuation bytes, a cut sequence, an over-long form, an encoded surrogate, a lead
    // byte past U+10FFFF, Latin-1 bytes, a NUL, and a lone lead byte at the very end.
    const std::string bytes = "ok \x80\xBF caf\xE9 \xE2\x82 x \xC0\xAF \xED\xA0\x80 \xF5\x80\n"
                              "nul\0here\r\nend \xF0\x9F\x98"s;
    for (const int nPage : {0, kUtf8NoBOM})
    {
        SCOPED_TRACE(nPage);
        int nCodePage = nPage;
        CTextFileRead reader(Fixture(bytes, "invalid.txt"), nCodePage);
        std::vector<std::wstring> aLines = Lines(reader);
        ASSERT_EQ(aLines.size(), 3u);
        EXPECT_EQ(aLines[1], std::wstring(L"nul\0here", 8));

        const std::wstring sCopy = PathOf("copy.txt");
        CTextFileWrite writer(sCopy, nPage);
        for (std::size_t i = 0; i < aLines.size(); ++i)
        {
            EXPECT_EQ(writer.Write(aLines[i]), 1);
            if (i + 1 < aLines.size())
                writer.Write(i == 0 ? L"\n" : L"\r\n");
        }
        ASSERT_EQ(writer.Close(), 1);
        EXPECT_FALSE(writer.IsLossy());
        EXPECT_EQ(Win::ReadWholeFile(sCopy), bytes);
    }
}

TEST_F(TextFileTest, ControlCharactersStayInTheirLines)
{
    const std::wstring sText = std::wstring(L"one\nt\x01w\x07o\n\0three", 15);
    for (const int nPage : {kUtf16LE, kUtf16BE, kUtf8NoBOM, 0})
    {
        SCOPED_TRACE(nPage);
        const std::wstring sPath = PathOf("ctl.txt");
        {
            CTextFileWrite writer(sPath, nPage);
            writer.Write(sText);
        }
        int nCodePage = nPage;
        CTextFileRead reader(sPath, nCodePage);
        std::wstring sRead;
        ASSERT_TRUE(reader.Read(sRead));
        EXPECT_EQ(sRead, sText);
    }
}

TEST_F(TextFileTest, LongLinesAndFilesCrossTheBufferUnchanged)
{
    std::wstring sLong(5000, L'\u00E9');
    sLong[1023] = L'\U0001F600'; // a four-byte sequence across the first buffer boundary
    const std::wstring sText = sLong + L"\n" + std::wstring(3000, L'z');
    for (const int nPage : {kUtf8NoBOM, kUtf16LE, 1252})
    {
        SCOPED_TRACE(nPage);
        std::wstring sExpected = sText;
        if (nPage == 1252)
            sExpected[1023] = L'?';
        const std::wstring sPath = PathOf("long.txt");
        {
            CTextFileWrite writer(sPath, nPage);
            writer.Write(sText);
            EXPECT_EQ(writer.IsLossy(), nPage == 1252);
        }
        int nCodePage = nPage;
        CTextFileRead reader(sPath, nCodePage);
        std::wstring sRead;
        reader.Read(sRead);
        EXPECT_EQ(sRead, sExpected);
    }
}

TEST_F(TextFileTest, WriterBytesPerEncoding)
{
    struct SCase
    {
        int nPage;
        std::string bytes; // U+20AC, then WriteEndl
    };
    const SCase aCases[] = {
        {kUtf8NoBOM, "\xE2\x82\xAC\r\n"},
        {kUtf8, "\xEF\xBB\xBF\xE2\x82\xAC\r\n"},
        {kUtf16BE, std::string("\xFE\xFF\x20\xAC\0\r\0\n", 8)},
        {kUtf16LE, std::string("\xFF\xFE\xAC\x20\r\0\n\0", 8)},
        {1252, "\x80\r\n"},
        {1251, "\x88\r\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nPage);
        const std::wstring sPath = PathOf("euro.txt");
        {
            CTextFileWrite writer(sPath, c.nPage);
            writer << L'\u20AC';
            EXPECT_EQ(writer.WriteEndl(), 1);
        }
        EXPECT_EQ(Win::ReadWholeFile(sPath), c.bytes);
    }
    // The 8-bit writer follows the line-break kind it is given.
    const std::wstring sPath = PathOf("lf.txt");
    {
        CTextFileWrite writer(sPath, 1252);
        writer.SetLineBreak(kLineBreakLF);
        writer << L"a";
        writer.WriteEndl();
        writer.SetLineBreak(kLineBreakCR);
        writer.WriteEndl();
    }
    EXPECT_EQ(Win::ReadWholeFile(sPath), "a\n\r");
}

TEST_F(TextFileTest, CharactersTheCodePageLacksAreSubstitutedAndReported)
{
    const std::wstring sPath = PathOf("lossy.txt");
    CTextFileWrite writer(sPath, 1252);
    EXPECT_EQ(writer.Write(L"caf\u00E9"), 1);
    EXPECT_FALSE(writer.IsLossy());
    EXPECT_EQ(writer.Write(L" \u0416"), 1); // Cyrillic: not in 1252; Write still succeeds
    EXPECT_TRUE(writer.IsLossy());
    ASSERT_EQ(writer.Close(), 1);
    EXPECT_EQ(Win::ReadWholeFile(sPath), "caf\xE9 ?");
}

TEST_F(TextFileTest, FindUtfEncAndIsUtf8)
{
    struct SCase
    {
        std::string bytes;
        int nExpected;
    };
    const SCase aCases[] = {
        {"A", kUnknownEncoding},
        {"", kUnknownEncoding},
        {"plain ascii", kUtf8NoBOM},
        {"A\xE9"
         "A",
         kUnknownEncoding},
        {std::string("\xFF\xFE\0\0", 4), kUtf16LE},
        {"\xFE\xFF", kUtf16BE},
        {"\xEF\xBB\xBFx", kUtf8},
        {"\xEF\xBB", kUtf8NoBOM},                    // a sequence cut off by the end passes
        {"x\xF0\x9F\x98\x80", kUtf8NoBOM},           // four bytes
        {"x\xF8\x88\x80\x80\x80", kUnknownEncoding}, // five
        {"x\x80", kUnknownEncoding},
        {"\xC0\x80", kUtf8NoBOM}, // over-long forms are not checked
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const std::wstring sPath = Fixture(c.bytes);
        int nCodePage = 1252;
        CTextFileRead plain(sPath, nCodePage);
        std::wstring sExpected;
        plain.ReadLine(sExpected);

        nCodePage = 1252;
        CTextFileRead reader(sPath, nCodePage);
        EXPECT_EQ(reader.FindUtfEnc(), c.nExpected);
        std::wstring sFirst;
        reader.ReadLine(sFirst); // the position was kept
        EXPECT_EQ(sFirst, sExpected);
        if (c.nExpected == kUtf8NoBOM || c.nExpected == kUnknownEncoding)
        {
            EXPECT_EQ(CTextFileRead::IsUtf8(c.bytes.data(), int(c.bytes.size())),
                      c.nExpected == kUtf8NoBOM || c.bytes.size() < 2 ? 1 : 0);
        }
    }
}

// Asked in the middle of a file, the guess leaves reading where it stood: the character read
// ahead after a lone CR, a byte given back and a buffer that holds the next bytes all survive.
TEST_F(TextFileTest, FindUtfEncMidwayKeepsTheReadingPosition)
{
    const std::wstring sLong(1500, L'l'); // the second line starts in the second buffer
    const LineList aLines = {L"x", L"ab", sLong, L"\u00E9t\u00E9", L"", L"end"};
    // Lone CRs between the lines, an LF and a CR LF.
    const std::wstring sText = L"x\rab\r" + sLong + L"\n\u00E9t\u00E9\r\r\nend";
    for (const int nPage : {1252, kUtf8NoBOM, kUtf8, kUtf16LE, kUtf16BE})
    {
        SCOPED_TRACE(nPage);
        const std::wstring sPath = PathOf("midway.txt");
        {
            CTextFileWrite writer(sPath, nPage);
            writer.Write(sText);
        }
        for (std::size_t nBefore = 0; nBefore <= aLines.size(); ++nBefore)
        {
            int nCodePage = nPage;
            CTextFileRead reader(sPath, nCodePage);
            LineList aRead;
            std::wstring sLine;
            for (std::size_t i = 0; i < nBefore && reader.ReadLine(sLine); ++i)
                aRead.push_back(sLine);
            const int nFound = reader.FindUtfEnc();
            EXPECT_EQ(nFound, nPage == 1252 ? kUnknownEncoding : nPage == kUtf8NoBOM ? kUtf8NoBOM : nPage);
            for (const std::wstring& s : Lines(reader))
                aRead.push_back(s);
            EXPECT_EQ(aRead, aLines) << nBefore << " lines before";
        }
    }
}

// UTF-16 files of any bytes read and write back unchanged: an odd last byte, lone surrogates of
// each kind, units whose halves look like escaped bytes. Lines end in LF only, so joining the
// lines with LF is the file's own text.
TEST_F(TextFileTest, Utf16FilesOfAnyBytesRoundTrip)
{
    std::mt19937 rng(1110);
    const char kBytes[] = {'\0', 'a', '\n', '\x80', '\xD8', '\xDB', '\xDC', '\xDD', '\xDF', '\xFF'};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kBytes) - 1);
    std::uniform_int_distribution<int> length(0, 9);
    const std::wstring sPath = PathOf("odd.txt");
    const std::wstring sCopy = PathOf("odd-copy.txt");
    for (const int nPage : {kUtf16LE, kUtf16BE})
    {
        const std::string sMark = nPage == kUtf16BE ? "\xFE\xFF" : "\xFF\xFE";
        std::vector<std::string> aFiles = {
            sMark + "a"s,                                                 // one odd byte
            sMark + (nPage == kUtf16LE ? "a\0\x3D\xD8\n"s : "\0a\xD8\x3D\n"s), // high, then odd
            sMark + (nPage == kUtf16LE ? "\xAB\xDC"s : "\xDC\xAB"s),      // a lone DCAB unit
        };
        for (int i = 0; i < 400; ++i)
        {
            std::string bytes = sMark;
            for (int n = length(rng); n > 0; --n)
                bytes += kBytes[pick(rng)];
            aFiles.push_back(bytes);
        }
        for (const std::string& bytes : aFiles)
        {
            Win::WriteFileAtomic(sPath, bytes);
            int nCodePage = 0;
            CTextFileRead reader(sPath, nCodePage);
            ASSERT_EQ(nCodePage, nPage);
            std::wstring sText;
            reader.Read(sText, L"\n");
            {
                CTextFileWrite writer(sCopy, nPage);
                writer.Write(sText);
                EXPECT_FALSE(writer.IsLossy());
            }
            ASSERT_EQ(testing::PrintToString(Win::ReadWholeFile(sCopy)), testing::PrintToString(bytes));
        }
    }
}

TEST_F(TextFileTest, SetEncodingRereadsFromTheStart)
{
    int nCodePage = 0;
    CTextFileRead reader(Fixture("\xEF\xBB\xBF"
                                 "caf\xC3\xA9\nx"),
                         nCodePage);
    std::wstring sLine;
    ASSERT_TRUE(reader.ReadLine(sLine));
    EXPECT_EQ(sLine, L"caf\u00E9");
    EXPECT_EQ(reader.GetEncoding(), kUtf8);
    reader.SetEncoding(1252);
    ASSERT_TRUE(reader.ReadLine(sLine));
    EXPECT_EQ(sLine, L"\u00EF\u00BB\u00BF"
                     L"caf\u00C3\u00A9");
    EXPECT_EQ(reader.GetEncoding(), 1252);
}

TEST_F(TextFileTest, ReaderOverTheCallersFileLeavesItOpen)
{
    const std::wstring sPath = Fixture("\xFF\xFEh\0i\0"s);
    Win::CFile file(sPath, Win::CFile::EMode::Read);
    {
        CTextFileRead reader(&file, 1252); // a UTF-16 mark wins over the caller's page
        EXPECT_EQ(reader.GetEncoding(), kUtf16LE);
        std::wstring sText;
        reader.Read(sText);
        EXPECT_EQ(sText, L"hi");
        EXPECT_EQ(reader.Close(), 1);
    }
    EXPECT_TRUE(file.IsOpen());
}

TEST_F(TextFileTest, MovingHandsTheFileOverSoOnlyOneObjectClosesIt)
{
    int nCodePage = 0;
    CTextFileRead first(Fixture("a\nb"), nCodePage);
    std::wstring sLine;
    ASSERT_TRUE(first.ReadLine(sLine));
    CTextFileRead second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    ASSERT_TRUE(second.ReadLine(sLine));
    EXPECT_EQ(sLine, L"b");
    static_assert(!std::is_copy_constructible_v<CTextFileRead>);
    static_assert(!std::is_copy_assignable_v<CTextFileWrite>);

    const std::wstring sPath = PathOf("moved.txt");
    CTextFileWrite writer(sPath, kUtf8NoBOM);
    writer << L"x";
    CTextFileWrite other = std::move(writer);
    other << L"y";
    EXPECT_EQ(other.Close(), 1);
    EXPECT_EQ(Win::ReadWholeFile(sPath), "xy");
}

TEST_F(TextFileTest, MissingFileLeavesTheReaderClosedAndAtItsEnd)
{
    int nCodePage = 0;
    CTextFileRead reader(PathOf("missing.txt"), nCodePage);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.Eof());
    std::wstring sText = L"old";
    EXPECT_FALSE(reader.ReadLine(sText));
    EXPECT_FALSE(reader.Read(sText));
    EXPECT_EQ(reader.FindUtfEnc(), kUnknownEncoding);
}

TEST_F(TextFileTest, FailedSaveLeavesTheOldFileWhole)
{
    const std::wstring sPath = Fixture("old content", "keep.txt");
    // A writer that cannot create its file is not open and writes nothing.
    {
        CTextFileWrite writer(PathOf("no/such/folder/x.txt"), 0);
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_EQ(writer.Write(L"x"), 0);
        EXPECT_EQ(writer.Close(), 0); // the save did not happen, and the caller hears so
    }
    {
        CTextFileWrite writer(Win::FromUtf8(m_sFolder), 0); // a folder
        EXPECT_FALSE(writer.IsOpen());
    }
    // The disk takes no more than 1000 bytes of a file (as a quota would, and binding root too):
    // the save fails at Close, says why, and the old content stays.
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    {
        CTextFileWrite writer(sPath, 0);
        ASSERT_TRUE(writer.IsOpen());
        writer.Write(std::wstring(5000, L'n'));
        CFileSizeLimit limit(1000);
        EXPECT_EQ(writer.Close(), 0);
    }
    EXPECT_EQ(Win::ReadWholeFile(sPath), "old content");
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_NE(responder.GetRequests()[0].sText.find(L"keep.txt"), std::wstring::npos);
    // Into the caller's file the buffer goes out every 1024 bytes; the first that fails makes
    // Write answer 0, is shown, and closes the file.
    responder.Push(Win::IDOK);
    {
        Win::CFile file(PathOf("callers.txt"), Win::CFile::EMode::CreateTruncate);
        CTextFileWrite writer(&file, kUtf8NoBOM);
        CFileSizeLimit limit(1000);
        EXPECT_EQ(writer.Write(std::wstring(1024, L'x')), 1); // fills the buffer
        EXPECT_EQ(writer.Write(L"y"), 0);                     // makes it go out, which fails
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(writer.Close(), 0);
    }
    EXPECT_EQ(responder.GetRequests().size(), 2u);
    // A writer left by an exception does not replace the file with a partial text.
    try
    {
        CTextFileWrite writer(sPath, 0);
        writer.Write(L"partial");
        throw std::runtime_error("stop");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(Win::ReadWholeFile(sPath), "old content");
}

// The step of an ordinary user runs as nobody in a child under root, and the child ends with what
// the step gives, also when it throws: a step's exception went on through the child's copy of the
// test program (its exit status then the program's, after its other tests ran a second time).
TEST(RunAsNobody, TheChildEndsWithTheStepsResultAlsoWhenTheStepThrows)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: the step runs in this process";
    EXPECT_EQ(RunAsNobody([] { return ::geteuid() == 65534 && ::getegid() == 65534 ? 7 : 1; }), 7);
    EXPECT_EQ(RunAsNobody([]() -> int { throw std::runtime_error("the step failed"); }), 91);
}

TEST_F(TextFileTest, AWritableFileInAFolderThatTakesNoNewFilesIsSavedInPlace)
{
    // The user may write the file but not create files beside it (a shared web root, say):
    // the save goes into the file itself, and the text passes through a checked copy elsewhere.
    ASSERT_EQ(::chmod(m_sFolder.c_str(), 0755), 0);
    const std::string sFolder = m_sFolder + "/site";
    const std::string sSpare = m_sFolder + "/spare"; // the folder for temporary files
    ASSERT_EQ(::mkdir(sFolder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(sSpare.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(sSpare.c_str(), 0777), 0);
    const std::wstring sPath = Win::FromUtf8(sFolder + "/index.php");
    const std::string sOld = "<?php echo 'old, and longer than the new text';";
    Win::WriteFileAtomic(sPath, sOld);
    const std::string sOs = sFolder + "/index.php";
    ASSERT_EQ(::chmod(sOs.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(sFolder.c_str(), 0555), 0);
    struct stat before = {};
    ASSERT_EQ(::stat(sOs.c_str(), &before), 0);
    const char* pszOldTmp = std::getenv("TMPDIR");
    const std::string sOldTmp = pszOldTmp ? pszOldTmp : "";
    ::setenv("TMPDIR", sSpare.c_str(), 1);
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);

    // Saved in place: the same file (hard links and owner stay), shorter content, no copy left.
    const int nSaved = RunAsNobody(
        [&]
        {
            CTextFileWrite writer(sPath, kUtf8);
            if (!writer.IsOpen())
                return 1;
            writer << L"<?php echo 'n\u00e9w';";
            return writer.Close() == 1 ? 0 : 2;
        });
    EXPECT_EQ(nSaved, 0);
    EXPECT_EQ(Win::ReadWholeFile(sPath), "\xEF\xBB\xBF<?php echo 'n\xC3\xA9w';");
    struct stat after = {};
    ASSERT_EQ(::stat(sOs.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(Win::ListDirectory(Win::FromUtf8(sFolder)).size(), 1u);
    EXPECT_TRUE(Win::ListDirectory(Win::FromUtf8(sSpare)).empty());

    // The copy elsewhere cannot be made (the disk takes no file above 100 bytes): the save
    // fails before the file is touched, says so, and the old content stays.
    const int nRefused = RunAsNobody(
        [&]
        {
            CTextFileWrite writer(sPath, kUtf8NoBOM);
            writer.Write(std::wstring(500, L'x'));
            CFileSizeLimit limit(100);
            return writer.Close() == 0 ? 0 : 3;
        });
    EXPECT_EQ(nRefused, 0);
    EXPECT_EQ(Win::ReadWholeFile(sPath), "\xEF\xBB\xBF<?php echo 'n\xC3\xA9w';");
    EXPECT_TRUE(Win::ListDirectory(Win::FromUtf8(sSpare)).empty());

    // A file in that folder that the user may not write, or a new file there: no save at all.
    const std::string sLocked = sFolder + "/locked.php";
    ASSERT_EQ(::chmod(sFolder.c_str(), 0755), 0);
    Win::WriteFileAtomic(Win::FromUtf8(sLocked), "locked");
    ASSERT_EQ(::chmod(sLocked.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(sFolder.c_str(), 0555), 0);
    const int nClosed = RunAsNobody(
        [&]
        {
            CTextFileWrite locked(Win::FromUtf8(sLocked), 0);
            CTextFileWrite fresh(Win::FromUtf8(sFolder + "/new.php"), 0);
            return !locked.IsOpen() && !fresh.IsOpen() && locked.Close() == 0 && fresh.Close() == 0 ? 0 : 4;
        });
    EXPECT_EQ(nClosed, 0);
    EXPECT_EQ(Win::ReadWholeFile(Win::FromUtf8(sLocked)), "locked");

    ::chmod(sFolder.c_str(), 0755);
    if (pszOldTmp)
        ::setenv("TMPDIR", sOldTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

namespace
{

// The lines of a text and the break that ends each, as the reader is to report them: CR LF,
// LF or a lone CR ends a line, and the end of the text ends the last one.
struct SSplit
{
    LineList aLines;
    std::vector<int> aBreaks;
    bool operator==(const SSplit&) const = default;
};

SSplit SplitLines(const std::wstring& sText)
{
    SSplit split;
    std::wstring sLine;
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        const wchar_t c = sText[i];
        if (c != L'\r' && c != L'\n')
        {
            sLine += c;
            continue;
        }
        int nBreak = c == L'\n' ? kLineBreakLF : kLineBreakCR;
        if (c == L'\r' && i + 1 < sText.size() && sText[i + 1] == L'\n')
        {
            nBreak = kLineBreakCRLF;
            ++i;
        }
        split.aLines.push_back(std::exchange(sLine, {}));
        split.aBreaks.push_back(nBreak);
    }
    split.aLines.push_back(sLine);
    split.aBreaks.push_back(kLineBreakNone);
    return split;
}

// What the reader is to make of a file's bytes in a page, after any byte-order mark: the
// layer's conversion of the whole text, split into lines; a page of more than one byte per
// character is converted a line at a time (a lead byte before a break stands alone).
SSplit ExpectedRead(const std::string& bytes, int nPage, bool bPerLine)
{
    if (!bPerLine)
    {
        const unsigned nConversion = nPage == kUtf16LE ? Win::CP_UTF16LE
                                     : nPage == kUtf16BE ? Win::CP_UTF16BE
                                     : nPage < 0         ? Win::CP_UTF8
                                                         : unsigned(nPage);
        return SplitLines(Win::MultiByteToWide(nConversion, bytes));
    }
    std::wstring sText;
    std::string sLine;
    for (const char b : bytes)
    {
        if (b != '\r' && b != '\n')
        {
            sLine += b;
            continue;
        }
        sText += Win::MultiByteToWide(unsigned(nPage), sLine) + wchar_t(b);
        sLine.clear();
    }
    return SplitLines(sText + Win::MultiByteToWide(unsigned(nPage), sLine));
}

SSplit ReadByLines(CTextFileRead& reader)
{
    SSplit split;
    for (std::wstring sLine; reader.ReadLine(sLine);)
    {
        split.aLines.push_back(sLine);
        split.aBreaks.push_back(reader.GetLastLineBreak());
    }
    return split;
}

// Read whole with each break's kind: the text split at its separators gives the lines.
SSplit ReadWhole(CTextFileRead& reader)
{
    std::wstring sText;
    std::vector<std::uint8_t> aKinds;
    reader.Read(sText, L"\n", &aKinds);
    SSplit split;
    std::size_t nFrom = 0;
    for (const std::uint8_t nKind : aKinds)
    {
        const std::size_t nAt = sText.find(L'\n', nFrom);
        split.aLines.push_back(sText.substr(nFrom, nAt - nFrom));
        split.aBreaks.push_back(nKind);
        nFrom = nAt + 1;
    }
    split.aLines.push_back(sText.substr(nFrom));
    split.aBreaks.push_back(kLineBreakNone);
    return split;
}

} // namespace

// The reader decodes a block of 64 KiB at a time: characters of several bytes, CR LF pairs,
// surrogate pairs and double-byte characters that a block boundary cuts read as if the file
// were one piece, whether it is read from disk line by line or from memory whole. Random files
// of such pieces, a little over two blocks long, against the layer's conversion of the whole.
TEST_F(TextFileTest, BlockBoundariesCutNoCharacterNorLineBreak)
{
    constexpr std::size_t kBlock = 64 * 1024;
    struct SPage
    {
        int nPage;
        bool bPerLine;
        std::string sMark;
        std::vector<std::string> aPieces;
    };
    const std::vector<std::string> aUtf8 = {"a", "\r", "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                            "\x80", "\xC3", "\xE2\x82", "\xF0\x9F", "\xED\xA0\x80", "\xFF"};
    std::vector<SPage> aPages = {
        {kUtf8NoBOM, false, "", aUtf8},
        {kUtf8, false, "\xEF\xBB\xBF", aUtf8},
        {0, false, "", aUtf8}, // the ANSI page, UTF-8 here
        {kUtf16LE, false, "\xFF\xFE",
         {"a\0"s, "\r\0"s, "\n\0"s, "\r\0\n\0"s, "\x3D\xD8"s, "\x00\xDE"s, "\x3D\xD8\x00\xDE"s, "\xAB\xDC"s, "\x0A\x0D"s}},
        {kUtf16BE, false, "\xFE\xFF",
         {"\0a"s, "\0\r"s, "\0\n"s, "\0\r\0\n"s, "\xD8\x3D"s, "\xDE\x00"s, "\xD8\x3D\xDE\x00"s, "\xDC\xAB"s, "\x0D\x0A"s}},
        {1252, false, "", {"a", "\r", "\n", "\r\n", "\xE9", "\x81", "\xFF"}},
    };
    if (Win::IsCodePageSupported(932))
        aPages.push_back({932, true, "", {"a", "\r", "\n", "\r\n", "\x82\xA0", "\x82", "\xA0", "\x81\x40"}});
    std::mt19937 rng(4096);
    const std::wstring sPath = PathOf("blocks.txt");
    for (const SPage& page : aPages)
    {
        std::uniform_int_distribution<std::size_t> pick(0, page.aPieces.size() - 1);
        for (int nFile = 0; nFile < 12; ++nFile)
        {
            std::string content;
            while (content.size() < 2 * kBlock + 8)
                content += page.aPieces[pick(rng)];
            // An odd last byte for UTF-16 now and then.
            if (nFile % 3 == 2)
                content += 'z';
            SCOPED_TRACE(testing::Message() << "page " << page.nPage << ", file " << nFile);
            const SSplit expected = ExpectedRead(content, page.nPage, page.bPerLine);
            const std::string bytes = page.sMark + content;
            Win::WriteFileAtomic(sPath, bytes);
            {
                int nCodePage = page.nPage;
                CTextFileRead reader(sPath, nCodePage);
                EXPECT_EQ(nCodePage, page.nPage);
                EXPECT_TRUE(ReadByLines(reader) == expected);
            }
            {
                int nCodePage = page.nPage;
                CTextFileRead reader(std::string_view(bytes), nCodePage);
                EXPECT_EQ(nCodePage, page.nPage);
                EXPECT_TRUE(ReadWhole(reader) == expected);
            }
        }
    }
}

// Bytes in memory read as the file that holds them: the byte-order mark decides the page and
// is skipped, SetEncoding starts again from the first byte, FindUtfEnc judges the bytes, and
// Close (or a move) leaves nothing to read.
TEST_F(TextFileTest, BytesInMemoryReadAsTheirFile)
{
    const std::string bytes = "\xEF\xBB\xBF"
                              "caf\xC3\xA9\r\nx";
    int nCodePage = 1252;
    CTextFileRead reader(std::string_view(bytes), nCodePage);
    EXPECT_EQ(nCodePage, kUtf8);
    EXPECT_TRUE(reader.IsOpen());
    std::wstring sLine;
    ASSERT_TRUE(reader.ReadLine(sLine));
    EXPECT_EQ(sLine, L"caf\u00E9");
    EXPECT_EQ(reader.GetLastLineBreak(), kLineBreakCRLF);
    EXPECT_EQ(reader.FindUtfEnc(), kUtf8);
    reader.SetEncoding(1252);
    std::wstring sText;
    ASSERT_TRUE(reader.Read(sText));
    EXPECT_EQ(sText, L"\u00EF\u00BB\u00BF"
                     L"caf\u00C3\u00A9\nx");
    EXPECT_FALSE(reader.ReadLine(sLine));

    CTextFileRead moved(std::move(reader));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.Close(), 1);
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_FALSE(moved.Read(sText));

    int nEmpty = kUtf8NoBOM;
    CTextFileRead empty(std::string_view(), nEmpty);
    EXPECT_EQ(empty.FindUtfEnc(), kUnknownEncoding);
    ASSERT_TRUE(empty.ReadLine(sLine));
    EXPECT_EQ(sLine, L"");
    EXPECT_EQ(empty.GetLastLineBreak(), kLineBreakNone);
    EXPECT_FALSE(empty.ReadLine(sLine));
}
