// Find all and replace all in the running host: over closed files of a folder and over open
// documents, with the lines they leave in the results window, the summaries, stopping a find
// all, and what a replacement does to the bytes of a closed file.
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/tests/FindAllHost.h"

#include "Lib/testing/WordPressKit.h"

#include "Quillmere/Components/FindReplComponent/Finder/FindText/FileFindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/FindAll.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Win/Folders.h"

#include <sys/stat.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <thread>
#include <unistd.h>

using namespace DocTest;
using namespace QM::Find;

namespace
{

std::string Utf16LEWithBom(const std::u16string& s)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t c : s)
    {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string Utf16BEWithBom(const std::u16string& s)
{
    std::string bytes = "\xFE\xFF";
    for (char16_t c : s)
    {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// Lines of every length, each ended by an LF, a CR LF or a lone CR in turn, so that breaks of
// every kind fall at every place of a block of bytes read at once; characters of two to four
// bytes here and there.
std::string MixedBreaks()
{
    static const char* const kBreaks[] = {"\n", "\r\n", "\r"};
    std::string s;
    for (int i = 0; i < 90; ++i)
    {
        s += std::string(static_cast<std::size_t>(i % 37), 'x');
        if (i % 4 == 1)
            s += "\xC3\xA9";
        if (i % 7 == 2)
            s += "\xF0\x9F\x98\x80";
        if (i % 2 == 0)
            s += i % 6 == 0 ? " filter" : "filter";
        s += kBreaks[i % 3];
    }
    return s + "filter";
}

// A line far longer than a result shows, with characters outside ASCII before, between and
// after its matches.
std::string LongLine()
{
    std::string s;
    for (int i = 0; i < 700; ++i)
        s += "\xC3\xA9";
    s += "filter";
    for (int i = 0; i < 300; ++i)
        s += "\xE2\x82\xAC";
    s += " filter ";
    s += std::string(2000, 'y') + "filter\r\nnext filter";
    return s;
}

} // namespace

// Find in files passes over a file whose bytes cannot hold a match without decoding it, and
// searches a file of valid UTF-8 in its bytes, decoding only its results' lines. What it lists
// must be what decoding every file and searching its text lists, whatever the file's encoding,
// byte-order mark or line breaks, and for every kind of search: the same results, each with its
// line, column, offset and shown text.
class CFindAllAsDecoded : public CFindAllInHost
{
protected:
    struct SSearch
    {
        std::wstring sFind;
        int nFlags;
    };

    void ExpectListedAsDecoded(const std::vector<std::wstring>& aNames, const SSearch& search)
    {
        SCOPED_TRACE(Win::ToUtf8(search.sFind) + " flags " + std::to_string(search.nFlags));
        // Every file decoded as a closed file is, and searched from the end of each match on:
        // each result as "line:column:offset:text".
        std::map<std::wstring, std::vector<std::wstring>> expected;
        const CMatcher matcher(search.sFind, search.nFlags);
        for (const std::wstring& sName : aNames)
        {
            CClosedFileFindText text(&Host(), File(sName));
            for (int nAt = 0;;)
            {
                const CSearchResults results = matcher.Find(text.GetText(), nAt);
                if (results.IsEmpty())
                    break;
                const int nStart = results.front().nStart;
                const int nEnd = results.front().nEnd;
                const auto [nColumn, nLine] = text.GetLineCol(nStart);
                // The line shown is the one the match ends on; from its start when the match
                // began on an earlier line.
                const int nEndLine = text.GetLineCol(nEnd).second;
                expected[File(sName)].push_back(std::to_wstring(nLine) + L":" + std::to_wstring(nColumn) + L":" +
                                                std::to_wstring(nStart) + L":" + File(sName) + L"(" +
                                                std::to_wstring(nLine) + L"):" +
                                                text.GetShownLine(nEnd, nEndLine == nLine ? nColumn - 1 : 0));
                nAt = nEnd;
            }
        }
        Ask(search.sFind, search.nFlags, kCustomFolders);
        FindAllAndWait();
        std::map<std::wstring, std::vector<std::wstring>> listed;
        for (const auto& pGroup : Output()->GetGroups())
            for (CFindOutputStatus* pStatus : pGroup->GetStatuses())
                listed[pGroup->GetFileName()].push_back(std::to_wstring(pStatus->GetLine()) + L":" +
                                                        std::to_wstring(pStatus->GetColumn()) + L":" +
                                                        std::to_wstring(pStatus->GetStart()) + L":" +
                                                        pStatus->GetText());
        EXPECT_EQ(listed, expected);
        EXPECT_NE(LastLine().find(L"Total files searched: " + std::to_wstring(aNames.size())), std::wstring::npos)
            << Win::ToUtf8(LastLine());
    }
};

TEST_F(CFindAllAsDecoded, FilesPassedOverUndecodedListWhatSearchingEveryDecodedTextLists)
{
    const std::vector<std::pair<std::wstring, std::string>> aFiles = {
        {L"ascii.php", "<?php\n$a = filter($b);\n// Filter it, refilter\n"},
        {L"crlf.php", "one\r\ntwo filter\r\nFILTER three\r\n"},
        {L"lonecr.txt", "a\rfilter\rb filter"},
        {L"mixed.txt", MixedBreaks()},
        {L"utf8.php", "caf\xC3\xA9 filter\n\xE2\x84\xAA" "elvin and kelvin\n"},
        {L"wide.txt", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 filter \xF0\x9F\x98\x80" "filter\xC3\xA9 Filter\n"},
        {L"long.js", LongLine()},
        {L"kelvin.txt", "only the sign: \xE2\x84\xAA" "elvin\n"},
        {L"dotted.txt", "\xC4\xB0 FILTER and f\xC4\xB0LTER\n"},
        {L"bom8.txt", "\xEF\xBB\xBF" "filter first\nsecond\n"},
        {L"nul.txt", std::string("a\0filter\0b\x01" "filter\x01\n", 19)},
        {L"overlong.txt", "\xC0\xAF filter\n"},
        {L"surrogate.txt", "\xED\xA0\x80 filter\n"},
        {L"cut.txt", "filter \xE2\x82"},
        {L"utf16le.txt", Utf16LEWithBom(u"no\r\nthe filter here\r\nKELVIN\r\n")},
        {L"utf16be.txt", Utf16BEWithBom(u"filter\nx filter\n")},
        {L"cp1252.txt", "r\xE9sum\xE9 filter\nFilter\n"},
        {L"binary.dat", std::string("\0\x01" "filter\0\xFF\xFE", 12)},
        {L"none.txt", "nothing to see\n"},
        {L"zzz.txt", "only zzz here\n"},
        {L"filtr.txt", "filtr and filtter\r\n"},
        {L"greek.txt", "\xCE\xA3\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82 \xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82\r\n"
                      "\xC3\x89T\xC3\x89 \xC3\xA9t\xC3\xA9 filter\r"
                      "\xE2\x84\xAA\n"},
        {L"empty.txt", ""},
        {L"one.txt", "f"},
    };
    std::vector<std::wstring> aNames;
    for (const auto& [sName, bytes] : aFiles)
    {
        WriteFile(sName, bytes);
        aNames.push_back(sName);
    }
    const SSearch aSearches[] = {
        {L"filter", kMatchCase},
        {L"filter", 0},
        {L"filter", kMatchCase | kWholeWords},
        {L"filter", kWholeWords},
        {L"FILTER", kWholeWords},
        {L"kelvin", 0},
        {L"kelvin", kMatchCase},
        {L"f", kMatchCase},
        {L"r\u00E9sum", 0},
        {L"fil(ter)", kRegularExpressions | kMatchCase},
        // Expressions, searched in the bytes of the files of UTF-8 and in the texts of the
        // others; match case and whole words change nothing for them.
        {L"fil(ter)", kRegularExpressions | kWholeWords},
        {L"\\p{L}+", kRegularExpressions},
        {L"\\w+\\s\\w", kRegularExpressions},
        {L"[[:alpha:]]+", kRegularExpressions},
        {L"(?i)\u00E9t\u00E9|(?i)\u03C3\u03AF", kRegularExpressions},
        {L"(?i)KELVIN|(?i)\u00C9T\u00C9", kRegularExpressions},
        {L"(?i)k", kRegularExpressions},
        {L"\\bfilter\\b", kRegularExpressions},
        {L"\\<fil|ter\\>", kRegularExpressions},
        {L"^filter", kRegularExpressions},
        {L"filter$", kRegularExpressions},
        {L"\\w$", kRegularExpressions},
        {L"^$", kRegularExpressions},
        {L"^\\s*$\\n", kRegularExpressions},
        {L"\\r", kRegularExpressions},
        {L"\\R", kRegularExpressions},
        {L"r\\n\\w+", kRegularExpressions},
        {L"[^x]{3,}", kRegularExpressions},
        {L"filter(.|\\n)*?\\w", kRegularExpressions},
        {L"(?<=^)\\w", kRegularExpressions},
        {L"(?<=\\n)f\\w*", kRegularExpressions},
        {L"(?<![a-z])filter", kRegularExpressions},
        {L"x*", kRegularExpressions},
        {L"(?=filter)", kRegularExpressions},
        {L"fi?", kRegularExpressions},
        {L"f.l", kRegularExpressions},
        {L".{2}$", kRegularExpressions},
        {L"\\x{20AC}+ ", kRegularExpressions},
        {L"\\0filter|\\x01", kRegularExpressions},
        // Read a code unit at a time: searched in the decoded texts alone.
        {L"fil\\Cer", kRegularExpressions},
        // The literal text the matches begin with passes over the files without it: none
        // where an alternative, a quantifier or a class lets a match begin otherwise.
        {L"filter\\(", kRegularExpressions},
        {L"\\$a = ", kRegularExpressions},
        {L"xyz|filter", kRegularExpressions},
        {L"fil[(]ter|zzz", kRegularExpressions},
        {L"a\\Q|(\\Ez|zzz", kRegularExpressions},
        {L"filte?r", kRegularExpressions},
        {L"filt{2}er", kRegularExpressions},
        {L"filt*er", kRegularExpressions},
        {L"fil(?x)#(\n|zzz", kRegularExpressions},
        {L"q(?#()n|zzz", kRegularExpressions},
        // ... and those without a literal text every match holds somewhere in it.
        {L"[a-z]ilter\\b", kRegularExpressions},
        {L"\\bx?fil+ter", kRegularExpressions},
        {L"\\x{66}ilter|\\x66", kRegularExpressions},
        {L"\\x66ilter", kRegularExpressions},
        {L"\\p{Ll}ilte\\w", kRegularExpressions},
        {L"f(?i)ILTER", kRegularExpressions},
        {L"(?<n>f)\\k<n>?ilter", kRegularExpressions},
        {L"fil{0}ter|filter", kRegularExpressions},
        {L"fil{0}ter", kRegularExpressions},
        // A pattern beyond ASCII with match case: files of strictly valid UTF-8 are searched in
        // their bytes, others read in their encoding.
        {L"\u00E9", kMatchCase},
        {L"\u00E9t\u00E9", kMatchCase | kWholeWords},
        {L"r\u00E9sum\u00E9", kMatchCase},
        {L"\u212A", kMatchCase},
        {L"\u03C3\u03CD", kMatchCase},
        {L"\U0001F600", kMatchCase | kWholeWords},
        {L"\u20AC", kMatchCase},
    };
    for (const SSearch& search : aSearches)
        ExpectListedAsDecoded(aNames, search);
}

// Files of random pieces (the pattern in both cases, characters of one to four bytes, every
// kind of line break, delimiters, NUL, lines long and short): what the bytes give is what the
// decoded texts give, for plain text and for expressions.
TEST_F(CFindAllAsDecoded, RandomFilesSearchedInTheirBytesListWhatTheirDecodedTextsList)
{
    static const char* const kPieces[] = {"filter", "FiLtEr", "fil", "ter", "x", "yy ", "\n", "\r", "\r\n",
                                          "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "-", ".", "_",
                                          "\t", "" /* NUL */};
    std::mt19937 random(98);
    std::vector<std::wstring> aNames;
    for (int nFile = 0; nFile < 12; ++nFile)
    {
        std::string bytes;
        const int nPieces = static_cast<int>(random() % 3000);
        for (int i = 0; i < nPieces; ++i)
        {
            const std::size_t k = random() % std::size(kPieces);
            // Every fourth file is one long line.
            if (nFile % 4 == 3 && k >= 6 && k <= 8)
                continue;
            // NUL's piece is one byte that its C string cannot hold.
            bytes += k + 1 == std::size(kPieces) ? std::string(1, '\0') : std::string(kPieces[k]);
        }
        aNames.push_back(L"r" + std::to_wstring(nFile) + L".txt");
        WriteFile(aNames.back(), bytes);
    }
    for (const SSearch& search :
         {SSearch{L"filter", kMatchCase}, SSearch{L"filter", 0}, SSearch{L"filter", kWholeWords},
          SSearch{L"ter", kMatchCase | kWholeWords}, SSearch{L"fil(ter)?", kRegularExpressions},
          SSearch{L"(?i)filter\\b", kRegularExpressions}, SSearch{L"[^\\n]{0,3}ter$", kRegularExpressions},
          SSearch{L"x+\\n+", kRegularExpressions}, SSearch{L"(?<=\\n)\\S", kRegularExpressions},
          SSearch{L"\\x{E9}|\\x{20AC}\\W", kRegularExpressions}, SSearch{L"y\\s+\\w{2}", kRegularExpressions}})
        ExpectListedAsDecoded(aNames, search);
}

// Files read as UTF-8 whose bytes are not all UTF-8 (no valid sequence there, as in an image or
// a font, or one here and there in text): a plain search goes through their bytes, each byte
// that begins no valid sequence one character as the decoder's escape of it. Random pieces of
// such bytes beside the pattern's, and the images and fonts of WordPress that hold "é",
// list what their decoded texts list; most of them are searched in their bytes.
TEST_F(CFindAllAsDecoded, FilesReadAsUtf8WithBytesThatAreNoUtf8ListWhatTheirDecodedTextsList)
{
    static const char* const kPieces[] = {
        "filter", "FiLtEr", "\xC3\xA9", "\xC3\xA9t\xC3\xA9", "x", " ", "\n", "\r", "\r\n", "\t", ".",
        "\x80", "\xBF\xA9", "\xC3", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "\xF5", "\xFF\xFE", "\xE2\x82", "\xF0\x9F\x98", "\xF0\x9F\x98\x80", "\xE2\x82\xAC", "\xC3\xC3\xA9",
        "\xE2\x84\xAA", "" /* NUL */};
    std::mt19937 random(2760);
    std::vector<std::wstring> aNames;
    for (int nFile = 0; nFile < 16; ++nFile)
    {
        std::string bytes;
        const int nPieces = 200 + static_cast<int>(random() % 2500);
        for (int i = 0; i < nPieces; ++i)
        {
            const std::size_t k = random() % std::size(kPieces);
            // Every fourth file is one long line.
            if (nFile % 4 == 3 && k >= 6 && k <= 8)
                continue;
            bytes += k + 1 == std::size(kPieces) ? std::string(1, '\0') : std::string(kPieces[k]);
        }
        // A sequence cut off by the end.
        if (nFile % 3 == 0)
            bytes += "\xE2\x82";
        aNames.push_back(L"bad" + std::to_wstring(nFile) + L".dat");
        WriteFile(aNames.back(), bytes);
    }
    if (const std::filesystem::path folder = QM::SyntaxParser::Testing::WordPressFolder(); !folder.empty())
        for (const char* szFile : {"wp-admin/images/about-texture.png", "wp-includes/fonts/dashicons.woff",
                                   "wp-content/themes/twentytwentythree/assets/fonts/dm-sans/DMSans-Bold-Italic.woff2",
                                   "wp-includes/images/w-logo-blue-white-bg.png"})
        {
            std::ifstream in(folder / szFile, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.empty())
                continue;
            aNames.push_back(Win::FromUtf8(std::filesystem::path(szFile).filename().string()));
            WriteFile(aNames.back(), bytes);
        }
    const SSearch aSearches[] = {
        {L"\u00E9", kMatchCase},
        {L"\u00E9t\u00E9", kMatchCase | kWholeWords},
        {L"filter", kMatchCase},
        {L"filter", 0},
        {L"filter", kWholeWords},
        {L"x", kMatchCase | kWholeWords},
        {L"kelvin", 0},
        {L"\u20AC", kMatchCase},
    };
    for (const SSearch& search : aSearches)
        ExpectListedAsDecoded(aNames, search);
    // Most of the files were searched in their bytes, not all through a decoded text.
    const CFilePrefilter filter(L"\u00E9", true, false);
    int nWithEscapes = 0;
    for (const std::wstring& sName : aNames)
        nWithEscapes += CClosedFileFindText(&Host(), File(sName), filter, true).BytesHaveEscapes() ? 1 : 0;
    EXPECT_GE(nWithEscapes, static_cast<int>(aNames.size()) / 2) << aNames.size();
}

TEST_F(CFindAllInHost, FindAllContinuesAtTheEndOfEachMatchInFilesAndDocuments)
{
    struct SCase
    {
        std::wstring sFind;
        std::string text;
        std::vector<int> aStarts;
    };
    const std::vector<SCase> aCases = {
        {L"ab", "abab", {0, 2}},
        {L"aa", "aaaa", {0, 2}},
        {L"aa", "xaaax\naa", {1, 6}},
    };
    for (const bool bOpen : {false, true})
        for (const SCase& c : aCases)
        {
            SCOPED_TRACE(Win::ToUtf8(c.sFind) + " in " + c.text + (bOpen ? " (open)" : " (closed)"));
            const std::wstring sName = bOpen ? L"open.txt" : L"closed.txt";
            if (bOpen)
            {
                ASSERT_NE(Open(sName, c.text), nullptr);
                Ask(c.sFind, kMatchCase, kOpenDocuments);
            }
            else
            {
                WriteFile(sName, c.text);
                Ask(c.sFind, kMatchCase, kCustomFolders);
            }
            FindAllAndWait();
            const std::vector<std::wstring> aLines = Lines();
            ASSERT_EQ(aLines.size(), c.aStarts.size() + 2);
            EXPECT_EQ(aLines[0].rfind(L"Find all \"" + c.sFind + L"\"", 0), 0u);
            for (size_t i = 0; i < c.aStarts.size(); ++i)
            {
                CFindOutputStatus* pResult = Output()->GetResultAt(static_cast<int>(i) + 1);
                ASSERT_NE(pResult, nullptr);
                EXPECT_EQ(pResult->GetStart(), c.aStarts[i]);
                EXPECT_EQ(pResult->GetGroup()->GetFileName(), File(sName));
            }
            EXPECT_EQ(aLines.back(), L"Total found: " + std::to_wstring(c.aStarts.size()) +
                                         L"    Matching files: 1    Total files searched: 1");
            CloseEverything();
            Win::RemoveFile(File(sName));
        }
}

TEST_F(CFindAllInHost, ThreeFilesTwoMatchingEndWithTheSummary)
{
    WriteFile(L"a.php", "<?php\nneedle();\nneedle(); needle();\n");
    WriteFile(L"b.php", "<?php\n// nothing here\n");
    WriteFile(L"c.php", "<?php\n$x = 'needle';\n$y = \"needle\";\n");
    Ask(L"needle", 0, kCustomFolders);
    FindAllAndWait();
    const std::vector<std::wstring> aLines = Lines();
    ASSERT_EQ(aLines.size(), 7u);
    EXPECT_EQ(aLines[0], L"Find all \"needle\", \"" + m_folder.W() + L"\", \"*\"");
    EXPECT_EQ(aLines.back(), L"Total found: 5    Matching files: 2    Total files searched: 3");
    // The line of a result is the line its match is on, from 1.
    EXPECT_NE(std::find(aLines.begin(), aLines.end(), File(L"a.php") + L"(3):needle(); needle();"), aLines.end());
    EXPECT_FALSE(m_pFinder->IsFindAllRunning());
}

TEST_F(CFindAllInHost, TheOptionsTextNamesTheFlagsAndTheScope)
{
    struct SCase
    {
        int nFlags;
        int nScope;
        std::wstring sMasks;
        std::wstring sExpected;
    };
    const std::wstring sFolder = L", \"" + m_folder.W() + L"\"";
    const std::vector<SCase> aCases = {
        {0, kCurrentDocument, L"*.php", L", Current Document"},
        {kMatchCase | kWholeWords, kOpenDocuments, L"*.php", L", Match case, Whole word, All Open Documents, \"*.php\""},
        {kRegularExpressions, kSelectedText, L"", L", Selection"},
        {kSubfolders, kCustomFolders, L"*.php;*.inc", L", Subfolders" + sFolder + L", \"*.php;*.inc\""},
        {kSubfolders | kMatchCase, kCurrentProject, L"*.js", L", Match case, Subfolders, \"*.js\""},
    };
    for (const SCase& c : aCases)
    {
        Ask(L"x", c.nFlags, c.nScope, L"", c.sMasks);
        EXPECT_EQ(m_pFinder->GetFindAll()->GetOptionsText(m_pFinder->GetFindData()), c.sExpected)
            << c.nFlags << " " << c.nScope;
    }
}

// Enough files that a stop asked for as soon as the run is seen running comes before its end.
class CStopFindAll : public CFindAllInHost
{
protected:
    void Fill(const std::string& sBody, int nFiles = 3000)
    {
        std::vector<Win::SNewFile> aFiles;
        for (int i = 0; i < nFiles; ++i)
            aFiles.push_back({L"f" + std::to_wstring(i) + L".php", sBody});
        std::vector<std::string> aErrors;
        ASSERT_EQ(Win::WriteNewFiles(m_folder.W(), aFiles, aErrors), aFiles.size());
    }
    static std::string ManyMatches()
    {
        std::string s = "<?php\n";
        for (int i = 0; i < 20000; ++i)
            s += "needle needle\n";
        return s;
    }
    // A machine that keeps the window's thread from running long enough lets a short run end
    // before the stop is asked: such a run tells nothing of the stop, and a new one is started
    // (each run's output replaces the last). Fails only when every try ended first.
    void StartAndStop()
    {
        for (int nTry = 0; nTry < 10; ++nTry)
        {
            m_pFinder->FindAll();
            ASSERT_TRUE(PumpUntil([this] { return m_pFinder->IsFindAllRunning() || !m_pFinder->IsFindAllStarted(); }));
            if (!m_pFinder->IsFindAllRunning())
            {
                ASSERT_NO_FATAL_FAILURE(WaitForFindAll());
                continue;
            }
            // A second find all while one runs is ignored: no second header, no second thread.
            m_pFinder->FindAll();
            m_pFinder->StopFindAll();
            WaitForFindAll();
            return;
        }
        FAIL() << "every run ended before it could be stopped";
    }
};

TEST_F(CStopFindAll, AStopBetweenTwoFilesEndsWithTheStoppedLine)
{
    Fill("<?php\n// nothing to find\n");
    Ask(L"needle", 0, kCustomFolders);
    StartAndStop();
    const std::vector<std::wstring> aLines = Lines();
    ASSERT_EQ(aLines.size(), 3u);
    EXPECT_EQ(aLines[1].rfind(L"Total found: 0    Matching files: 0    Total files searched: ", 0), 0u);
    EXPECT_NE(aLines[1], L"Total found: 0    Matching files: 0    Total files searched: 3000");
    EXPECT_EQ(aLines[2], L"Find was stopped in progress.");
    EXPECT_FALSE(m_pFinder->IsFindAllRunning());
    // Stop with no run: nothing to stop, and the next run is whole.
    m_pFinder->StopFindAll();
    FindAllAndWait();
    EXPECT_EQ(LastLine(), L"Total found: 0    Matching files: 0    Total files searched: 3000");
}

TEST_F(CStopFindAll, AStopBetweenTwoMatchesEndsWithTheStoppedLine)
{
    // Files of many matches: the worker spends its time between two matches.
    Fill(ManyMatches(), 30);
    Ask(L"needle", 0, kCustomFolders);
    StartAndStop();
    const std::vector<std::wstring> aLines = Lines();
    ASSERT_GE(aLines.size(), 3u);
    EXPECT_EQ(std::count_if(aLines.begin(), aLines.end(), [](const std::wstring& s) { return s.rfind(L"Find all", 0) == 0; }), 1);
    EXPECT_EQ(aLines.back(), L"Find was stopped in progress.");
    EXPECT_EQ(aLines[aLines.size() - 2].rfind(L"Total found: ", 0), 0u);
    // The match that met the stop is counted but has no line.
    const std::wstring sSummary = aLines[aLines.size() - 2];
    const int nTotal = std::stoi(sSummary.substr(13));
    EXPECT_EQ(static_cast<int>(aLines.size()) - 3, nTotal - 1);
    EXPECT_LT(nTotal, 30 * 40000);
}

// A run that finds far more than the window takes in while the user-interface thread is busy
// keeps only a few batches on their way: the lines do not pile up in memory, and a stop asked
// for next is not left waiting behind a million lines.
TEST_F(CStopFindAll, ABusyWindowHoldsTheRunBackAndAStopThenEndsItAtOnce)
{
    Fill(ManyMatches(), 30);
    Ask(L"needle", 0, kCustomFolders);
    m_pFinder->FindAll();
    ASSERT_TRUE(PumpUntil([this] { return m_pFinder->IsFindAllRunning() || !m_pFinder->IsFindAllStarted(); }));
    // The user-interface thread is away; the worker could find every match meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(m_pFinder->IsFindAllRunning());
    EXPECT_LE(Output()->GetPendingBatches(), 9);
    m_pFinder->StopFindAll();
    WaitForFindAll();
    const std::vector<std::wstring> aLines = Lines();
    EXPECT_EQ(aLines.back(), L"Find was stopped in progress.");
    // Far fewer than the 1.2 million matches: the batches on their way, and what a loaded machine
    // lets through while the test waits for the run to start and to end (20 batches were seen).
    EXPECT_LT(aLines.size(), 64u * 256u);
}

TEST_F(CFindAllInHost, ReplaceAllRows)
{
    struct SCase
    {
        std::wstring sFind;
        std::wstring sReplace;
        int nFlags;
        std::string before;
        std::string after;
        int nReplaced;
    };
    const std::vector<SCase> aCases = {
        {L"a", L"aa", kMatchCase, "aaa", "aaaaaa", 3},
        {L"foo", L"", 0, "foo1 Foo2\nfoo3", "1 2\n3", 3},
        {L"absent", L"x", 0, "nothing\n", "nothing\n", 0},
        {L"(\\d+)-(\\d+)", L"$2-$1", kRegularExpressions, "x 12-345\ny 6-7 8-9\n", "x 345-12\ny 7-6 9-8\n", 3},
    };
    for (const bool bOpen : {false, true})
        for (const SCase& c : aCases)
        {
            SCOPED_TRACE(Win::ToUtf8(c.sFind) + (bOpen ? " (open)" : " (closed)"));
            CQuillmereDoc* pDoc = nullptr;
            if (bOpen)
            {
                pDoc = Open(L"r.txt", c.before);
                ASSERT_NE(pDoc, nullptr);
                Ask(c.sFind, c.nFlags, kOpenDocuments, c.sReplace);
            }
            else
            {
                WriteFile(L"r.txt", c.before);
                Ask(c.sFind, c.nFlags, kCustomFolders, c.sReplace);
            }
            const std::vector<std::wstring> aMessages = ReplaceAll();
            EXPECT_EQ(aMessages, std::vector<std::wstring>{std::to_wstring(c.nReplaced) + L" occurence(s) replaced."});
            if (bOpen)
                EXPECT_EQ(Win::ToUtf8(TextOf(pDoc)), c.after);
            else
                EXPECT_EQ(Read(L"r.txt"), c.after);
            const std::vector<std::wstring> aLines = Lines();
            ASSERT_EQ(aLines.size(), static_cast<size_t>(c.nReplaced) + 2);
            EXPECT_EQ(aLines[0].rfind(L"Replace all \"" + c.sFind + L"\", \"" + c.sReplace + L"\"", 0), 0u);
            EXPECT_EQ(aLines.back(), L"Total replaced: " + std::to_wstring(c.nReplaced) + L"    Matching files: " +
                                         (c.nReplaced ? L"1" : L"0") + L"    Total files searched: 1");
            if (c.sFind == L"(\\d+)-(\\d+)")
            {
                // The result lines read the lines as they are after the replacements.
                EXPECT_EQ(aLines[1], File(L"r.txt") + L"(1,3):x 345-12");
                EXPECT_EQ(aLines[3], File(L"r.txt") + L"(2,7):y 7-6 9-8");
            }
            CloseEverything();
            Win::RemoveFile(File(L"r.txt"));
        }
}

TEST_F(CFindAllInHost, ClosedFilesChangeOnlyInTheReplacedSpans)
{
    struct SCase
    {
        const char* szName;
        std::string before;
        std::string after;
    };
    const std::vector<SCase> aCases = {
        {"crlf.php", "<?php\r\necho $old;\r\n$old = 1;\r\n", "<?php\r\necho $newer;\r\n$newer = 1;\r\n"},
        {"mixed.php", "<?php\r\n$old;\n$old;\r$old\r\n", "<?php\r\n$newer;\n$newer;\r$newer\r\n"},
        {"utf16.php", Utf16LEWithBom(u"<?php\r\n// \u00e9t\u00e9 $old\r\n$old;\r\n"),
         Utf16LEWithBom(u"<?php\r\n// \u00e9t\u00e9 $newer\r\n$newer;\r\n")},
    };
    for (const SCase& c : aCases)
        WriteFile(Win::FromUtf8(c.szName), c.before);
    Ask(L"$old", kMatchCase, kCustomFolders, L"$newer");
    EXPECT_EQ(ReplaceAll(), std::vector<std::wstring>{L"7 occurence(s) replaced."});
    for (const SCase& c : aCases)
        EXPECT_EQ(Read(Win::FromUtf8(c.szName)), c.after) << c.szName;
    EXPECT_EQ(LastLine(), L"Total replaced: 7    Matching files: 3    Total files searched: 3");
}

TEST_F(CFindAllInHost, EditingAnOpenDocumentOfTheScopeWhileFindAllRunsChangesNothingOfTheRun)
{
    for (int i = 0; i < 400; ++i)
        WriteFile(L"f" + std::to_wstring(i) + L".php", "<?php\nneedle(); needle();\n" + std::string(2000, 'x') + "\n");
    CQuillmereDoc* pDoc = Open(L"open.php", "<?php\nneedle();\n");
    ASSERT_NE(pDoc, nullptr);
    Ask(L"needle", 0, kCustomFolders);
    m_pFinder->FindAll();
    // The user types while the worker searches: the run reads the text as it was at its start.
    for (int i = 0; i < 20 && m_pFinder->IsFindAllStarted(); ++i)
    {
        TypeLine(ViewOf(pDoc), "needle();");
        Pump(1);
    }
    WaitForFindAll();
    EXPECT_EQ(LastLine(), L"Total found: 801    Matching files: 401    Total files searched: 401");
    EXPECT_EQ(Lines().size(), 803u);
}

// A minified script's line: each result shows the piece of it around its match, for find all
// and replace all alike, and still leads to the match.
TEST_F(CFindAllInHost, AResultOnAVeryLongLineShowsThePieceAroundItsMatch)
{
    struct SCase
    {
        size_t nAt;
        bool bCutBefore;
        bool bCutAfter;
    };
    const std::vector<SCase> aCases = {{0, false, true}, {50000, true, true}, {99994, true, false}, {20, false, true}};
    for (const bool bReplace : {false, true})
        for (const SCase& c : aCases)
        {
            SCOPED_TRACE(std::to_string(c.nAt) + (bReplace ? " replace" : " find"));
            std::string sLine(100000, 'x');
            sLine.replace(c.nAt, 6, "needle");
            WriteFile(L"min.js", sLine + "\nnext\n");
            Ask(L"needle", kMatchCase, kCustomFolders, L"pinpin");
            if (bReplace)
                ReplaceAll();
            else
                FindAllAndWait();
            const std::vector<std::wstring> aLines = Lines();
            ASSERT_EQ(aLines.size(), 3u);
            const std::wstring sPrefix = File(L"min.js") + (bReplace ? L"(1," + std::to_wstring(c.nAt + 1) + L"):" : L"(1):");
            ASSERT_EQ(aLines[1].rfind(sPrefix, 0), 0u);
            const std::wstring sShown = aLines[1].substr(sPrefix.size());
            EXPECT_NE(sShown.find(bReplace ? L"pinpin" : L"needle"), std::wstring::npos);
            EXPECT_LE(sShown.size(), 506u);
            EXPECT_EQ(sShown.rfind(L"...", 0) == 0, c.bCutBefore);
            EXPECT_EQ(sShown.size() >= 3 && sShown.substr(sShown.size() - 3) == L"...", c.bCutAfter);
            EXPECT_EQ(Output()->GetResultAt(1)->GetStart(), static_cast<int>(c.nAt));
            Win::RemoveFile(File(L"min.js"));
        }
}

// The user keeps typing into two open documents of the scope for as long as the run goes on,
// while the worker reads their copies and hands its results over in batches (tools/tsan runs
// this under ThreadSanitizer): the run lists the texts as they were when it began, every batch
// arrives, and the documents keep every line typed.
TEST_F(CFindAllInHost, TypingIntoOpenDocumentsOfTheScopeWhileTheResultsAreHandedOver)
{
    constexpr int nFiles = 1500;
    for (int i = 0; i < nFiles; ++i)
        WriteFile(L"f" + std::to_wstring(i) + L".php",
                  "<?php\nneedle(1);\n$x = needle(2) + needle(3);\n" + std::string(500, 'x') + "\n");
    CQuillmereDoc* aDocs[] = {Open(L"open1.php", "<?php\nneedle();\n"), Open(L"open2.php", "<?php\n")};
    ASSERT_NE(aDocs[0], nullptr);
    ASSERT_NE(aDocs[1], nullptr);
    Ask(L"needle", 0, kCustomFolders);
    m_pFinder->FindAll();
    int nTyped = 0;
    for (const auto tEnd = std::chrono::steady_clock::now() + std::chrono::minutes(2);
         m_pFinder->IsFindAllStarted() && std::chrono::steady_clock::now() < tEnd; ++nTyped)
    {
        TypeLine(ViewOf(aDocs[nTyped % 2]), "needle();");
        Pump(1);
    }
    ASSERT_GT(nTyped, 0);
    WaitForFindAll();
    EXPECT_EQ(LastLine(), L"Total found: " + std::to_wstring(3 * nFiles + 1) + L"    Matching files: " +
                              std::to_wstring(nFiles + 1) + L"    Total files searched: " + std::to_wstring(nFiles + 2));
    const std::vector<std::wstring> aLines = Lines();
    EXPECT_EQ(aLines.size(), static_cast<size_t>(3 * nFiles + 1 + 2));
    EXPECT_EQ(std::count_if(aLines.begin(), aLines.end(),
                            [&](const std::wstring& s) { return s.rfind(File(L"open1.php") + L"(", 0) == 0; }),
              1);
    for (int d = 0; d < 2; ++d)
    {
        const std::wstring sText = TextOf(aDocs[d]);
        int nLines = 0;
        for (size_t n = sText.find(L"needle();\n"); n != std::wstring::npos; n = sText.find(L"needle();\n", n + 1))
            ++nLines;
        EXPECT_EQ(nLines, (nTyped + 1 - d) / 2 + (d == 0 ? 1 : 0)) << "document " << d + 1;
    }
}

// Root writes everywhere: the replace runs as "nobody" for a moment, so that a folder without
// write rights refuses the file.
TEST_F(CFindAllInHost, AFileThatCannotBeWrittenIsListedAndNotCounted)
{
    Win::CreateFolder(File(L"ok"), false);
    Win::CreateFolder(File(L"ro"), false);
    WriteFile(L"ok/good.php", "<?php\nfoo(); foo();\n");
    WriteFile(L"ro/locked.php", "<?php\nfoo();\n");
    ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Win::ToUtf8(File(L"ok")).c_str(), 0777), 0);
    ASSERT_EQ(::chmod(Win::ToUtf8(File(L"ok/good.php")).c_str(), 0666), 0);
    ASSERT_EQ(::chmod(Win::ToUtf8(File(L"ro/locked.php")).c_str(), 0444), 0);
    ASSERT_EQ(::chmod(Win::ToUtf8(File(L"ro")).c_str(), 0555), 0);
    Ask(L"foo", kSubfolders, kCustomFolders, L"bar");
    const bool bRoot = ::geteuid() == 0;
    if (bRoot)
    {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    const std::vector<std::wstring> aMessages = ReplaceAll();
    if (bRoot)
    {
        ASSERT_EQ(::seteuid(0), 0);
    }
    ::chmod(Win::ToUtf8(File(L"ro")).c_str(), 0755);
    EXPECT_EQ(aMessages, std::vector<std::wstring>{L"2 occurence(s) replaced."});
    EXPECT_EQ(Read(L"ok/good.php"), "<?php\nbar(); bar();\n");
    EXPECT_EQ(Read(L"ro/locked.php"), "<?php\nfoo();\n");
    const std::vector<std::wstring> aLines = Lines();
    ASSERT_EQ(aLines.size(), 5u);
    EXPECT_EQ(std::count_if(aLines.begin(), aLines.end(),
                            [&](const std::wstring& s)
                            { return s.rfind(File(L"ro/locked.php") + L": ", 0) == 0 && s.find(L"not written") != std::wstring::npos; }),
              1);
    EXPECT_EQ(aLines.back(), L"Total replaced: 2    Matching files: 1    Total files searched: 2");
}
