// An expression is searched line by line, as grep and ripgrep search: \s, \W and the classes
// do not match a line break unless the expression names one (\n), and a result is listed at
// the line of its first character. Find in files over real files, side by side with ripgrep
// (Debian's package ripgrep) over the same files; the editor's own find, which shares the
// matcher; and a line longer than a slice of start positions.
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/tests/FindAllHost.h"

#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/FileFindText.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Lib/testing/WordPressKit.h"

#include <QProcess>
#include <QStandardPaths>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

using namespace DocTest;
using namespace QM::Find;

namespace
{

// (file name under the folder, line from 1) of each result, as many times as it was found.
using Hits = std::multiset<std::pair<std::string, int>>;

std::string Under(const std::string& sPath, const std::string& sFolder)
{
    return sPath.compare(0, sFolder.size() + 1, sFolder + "/") == 0 ? sPath.substr(sFolder.size() + 1) : sPath;
}

// ripgrep over the folder as find in files searches it (no ignore files, hidden files, links
// followed, binary files as text), with multi-line matches when the expression names a line
// break (ripgrep refuses "\n" otherwise).
Hits Ripgrep(const std::string& sFolder, const std::wstring& sExpression, bool bMultiLine)
{
    const QString sRg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (sRg.isEmpty())
    {
        ADD_FAILURE() << "ripgrep is not installed (Debian's package ripgrep)";
        return {};
    }
    QStringList args;
    for (const char* szOption : {"-uuu", "-L", "-a", "-j1", "--vimgrep", "--null"})
        args << QString::fromLatin1(szOption);
    if (bMultiLine)
        args << QStringLiteral("-U");
    args << QStringLiteral("-e") << QString::fromStdWString(sExpression) << QString::fromStdString(sFolder);
    QProcess rg;
    rg.start(sRg, args);
    EXPECT_TRUE(rg.waitForFinished(60000));
    const QByteArray out = rg.readAllStandardOutput();
    Hits hits;
    for (const QByteArray& line : out.split('\n'))
    {
        const int nNul = line.indexOf('\0');
        if (nNul < 0)
            continue;
        const std::string sPath = line.left(nNul).toStdString();
        hits.emplace(Under(sPath, sFolder), std::atoi(line.constData() + nNul + 1));
    }
    return hits;
}

bool HasLoneCarriageReturn(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = bytes.find('\r'); i != std::string::npos; i = bytes.find('\r', i + 1))
        if (i + 1 == bytes.size() || bytes[i + 1] != '\n')
            return true;
    return false;
}

} // namespace

class FindAllLines : public CFindAllInHost
{
protected:
    // Find all over a folder with its subfolders; its results as hits.
    Hits FindAll(const std::string& sFolder, const std::wstring& sExpression)
    {
        Ask(sExpression, kRegularExpressions | kSubfolders, kCustomFolders);
        m_pFinder->GetFindData()->m_scopeData.m_lookIn.Add(Win::FromUtf8(sFolder));
        FindAllAndWait();
        Hits hits;
        for (const auto& pGroup : Output()->GetGroups())
            for (const CFindOutputStatus* pStatus : pGroup->GetStatuses())
                hits.emplace(Under(Win::ToUtf8(pGroup->GetFileName()), sFolder), pStatus->GetLine());
        return hits;
    }
};

// A small tree of PHP and text files with blank lines before functions, blanks at line ends,
// tabs, statements over several lines and characters outside ASCII: every expression of the
// table lists the (file, line) pairs ripgrep lists.
TEST_F(FindAllLines, ExpressionsListTheLinesRipgrepLists)
{
    WriteFile(L"a.php", "<?php\n"
                        "\n"
                        "function first($a) {\n"
                        "    return $a;\n"
                        "}\n"
                        "\n"
                        "\n"
                        "  \t\n"
                        "    function second( ) { $x = 1;\n"
                        "        $y = array( 1,\n"
                        "            2 );   \n"
                        "    }\n"
                        "\t\n"
                        "\tfunction   third  ($b)\n"
                        "{}\n");
    WriteFile(L"b.txt", "caf\xC3\xA9 = \xC3\xA9t\xC3\xA9;\n"
                        "\n"
                        "   \n"
                        "x =\n"
                        "  9 ;; end\n"
                        "function(\n"
                        "function f(\n"
                        "last line without a break  ");
    WriteFile(L"c.js", "\n\n\nfunction g() {\n\n}\nvar h = function k(){};\n");
    const std::string sFolder = m_folder.Path();
    struct SRow
    {
        const wchar_t* szExpression;
        bool bMultiLine;
    };
    const SRow aRows[] = {
        {L"^\\s*function\\s+\\w+\\(", false},
        {L"\\s+$", false},
        {L"^\\s+$", false},
        {L"\\s*\\{", false},
        {L"\\)\\s*\\{?", false},
        {L"[^;]+;", false},
        {L"[^a-z]{3}", false},
        {L"\\W{2,}", false},
        {L"\\D+\\d", false},
        {L"=\\s*\\S", false},
        {L"[\\s\\S]{4}", false},
        {L"[[:space:]]+\\w", false},
        {L"\\p{Any}{3}x", false},
        {L"\\s*\\x{e9}", false},
        // Naming a line break searches across lines; the result is at the line it starts on.
        {L"\\}\\s*\\n\\s*function", true},
        {L";\\s*\\n", true},
        {L"=\\n\\s+\\d", true},
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(Win::ToUtf8(row.szExpression));
        const Hits expected = Ripgrep(sFolder, row.szExpression, row.bMultiLine);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(FindAll(sFolder, row.szExpression), expected);
    }
}

// WordPress as the user searches it: each function declaration is listed at its own line,
// never at the blank line above it. Files where a lone carriage return ends lines (not a line
// break for ripgrep) are compared by their number of results.
TEST_F(FindAllLines, FunctionDeclarationsOfWordPressAreListedAtTheirLines)
{
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (wordpress.empty())
        GTEST_SKIP() << "no WordPress files (tools/common.sh unpacks Debian's package)";
    const std::string sFolder = wordpress.string();
    const std::wstring sExpression = L"^\\s*function\\s+\\w+\\(";
    const Hits expected = Ripgrep(sFolder, sExpression, false);
    const Hits found = FindAll(sFolder, sExpression);
    ASSERT_GT(expected.size(), 10000u);
    std::map<std::string, int> aOurs;
    std::map<std::string, int> aTheirs;
    for (const auto& [sFile, nLine] : found)
        ++aOurs[sFile];
    for (const auto& [sFile, nLine] : expected)
        ++aTheirs[sFile];
    std::vector<std::string> aDiffering;
    for (const auto& [sFile, n] : aTheirs)
    {
        Hits ours;
        Hits theirs;
        for (auto it = found.lower_bound({sFile, 0}); it != found.end() && it->first == sFile; ++it)
            ours.insert(*it);
        for (auto it = expected.lower_bound({sFile, 0}); it != expected.end() && it->first == sFile; ++it)
            theirs.insert(*it);
        if (ours == theirs || (HasLoneCarriageReturn(sFolder + "/" + sFile) && aOurs[sFile] == n))
            continue;
        aDiffering.push_back(sFile);
    }
    for (const auto& [sFile, n] : aOurs)
        if (!aTheirs.count(sFile))
            aDiffering.push_back(sFile);
    EXPECT_TRUE(aDiffering.empty()) << aDiffering.size() << " files differ, the first " << aDiffering.front();
}

// The editor's own find shares the matcher: Find Next selects the declaration from its own
// line's indent, not from the blank lines above, and a run of blanks stops at the line's end.
TEST_F(FindAllLines, FindNextInADocumentStaysOnOneLine)
{
    const std::string sText = "<?php\n\n\n    function foo() {\n  \n}\n";
    CQuillmereDoc* pDoc = Open(L"doc.php", sText);
    ASSERT_NE(pDoc, nullptr);
    const auto selection = [&]
    {
        std::pair<int, int> r;
        EditorText::GetSelection(ViewOf(pDoc)->GetViewEdit(), r.first, r.second);
        return r;
    };
    Ask(L"^\\s*function\\s+\\w+\\(", kRegularExpressions, kCurrentDocument);
    m_pFinder->FindNext();
    Pump(5);
    const int nFunction = static_cast<int>(sText.find("    function"));
    EXPECT_EQ(selection(), std::make_pair(nFunction, static_cast<int>(sText.find('(') + 1)));
    // From the caret after the brace: the blanks of the next line, not the line break before.
    const int nBrace = static_cast<int>(sText.find('{'));
    EditorText::Select(ViewOf(pDoc)->GetViewEdit(), nBrace + 1, nBrace + 1, false);
    Pump(5);
    Ask(L"\\s+", kRegularExpressions, kCurrentDocument);
    m_pFinder->FindNext();
    Pump(5);
    const int nBlanks = static_cast<int>(sText.find("  \n"));
    EXPECT_EQ(selection(), std::make_pair(nBlanks, nBlanks + 2));
}

class FindAllSlices : public CFindAllInHost
{
};

// A line of over 64 Ki characters holding a byte that is not UTF-8, in a file of UTF-8: ".*$"
// matches nowhere in it, as PCRE2 finds over the whole text (the byte is a barrier no match crosses, and the
// expression is tried at line starts alone), and the next line matches as a whole.
TEST_F(FindAllSlices, ALongLineWithABadByteHasNoMatchOfDotStarFromASliceBoundary)
{
    // Its mark has the file read as UTF-8, the byte as its escape.
    WriteFile(L"long.txt",
              "\xEF\xBB\xBF" + std::string(70000, 'q') + "\xFF" + "abcd" + std::string(66000, ' ') + "\ntail\n");
    ASSERT_EQ(CClosedFileFindText(&Host(), File(L"long.txt")).GetText().substr(69999, 3), L"q\xDCFF" L"a");
    Ask(L".*$", kRegularExpressions, kCustomFolders);
    FindAllAndWait();
    std::vector<std::pair<int, int>> aLines;
    for (const auto& pGroup : Output()->GetGroups())
        for (const CFindOutputStatus* pStatus : pGroup->GetStatuses())
            aLines.emplace_back(pStatus->GetLine(), pStatus->GetColumn());
    EXPECT_EQ(aLines, (std::vector<std::pair<int, int>>{{2, 1}}));
}
