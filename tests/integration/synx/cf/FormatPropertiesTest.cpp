// Properties of the code formatter over real code, Debian's wordpress package and the lexer
// tests' own files: formatting changes white space between tokens only (php-cli's own
// tokenizer reads the same tokens before and after), formatting twice gives the text of
// formatting once, and no character other than white space comes or goes.

#include "tests/integration/synx/cf/FormatterSupport.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Synx/Components/Cf/CodeFormats.h"
#include "Synx/Components/Cf/FormatAreas.h"
#include "Synx/Components/State/tests/WordPressKit.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using QM::SyntaxParser::kFormatCss;
using QM::SyntaxParser::kFormatHtml;
using QM::SyntaxParser::kFormatJs;
using QM::SyntaxParser::kFormatPhp;
using QM::SyntaxParser::kFormatXml;

// Reads pairs of texts (each as its byte count on a line, then the bytes) and answers a line
// for each pair: "ok", or the first token that differs. White space tokens are left out; the
// white space inside comments, inline HTML and the open and close tags does not count.
const char* const kTokenScript = R"php(
function readText($in) {
    $line = fgets($in);
    if ($line === false) return null;
    $n = (int)$line; $s = '';
    while (strlen($s) < $n) { $part = fread($in, $n - strlen($s)); if ($part === '' || $part === false) break; $s .= $part; }
    return $s;
}
function tokens($s) {
    $out = [];
    $loose = [T_COMMENT, T_DOC_COMMENT, T_INLINE_HTML, T_OPEN_TAG, T_CLOSE_TAG, T_OPEN_TAG_WITH_ECHO];
    foreach (token_get_all($s) as $t) {
        if (!is_array($t)) { $out[] = $t; continue; }
        if ($t[0] == T_WHITESPACE) continue;
        $text = $t[1];
        if (in_array($t[0], $loose)) {
            $text = preg_replace('/\s+/', '', $text);
            if ($text === '' && $t[0] == T_INLINE_HTML) continue;
        }
        $out[] = token_name($t[0]) . ' ' . $text;
    }
    return $out;
}
$in = fopen('php://stdin', 'r');
while (($a = readText($in)) !== null) {
    $b = readText($in);
    $ta = tokens($a); $tb = tokens($b);
    $answer = 'ok';
    for ($i = 0, $n = max(count($ta), count($tb)); $i < $n; $i++) {
        if (($ta[$i] ?? null) !== ($tb[$i] ?? null)) {
            $answer = "token $i: " . json_encode($ta[$i] ?? '(end)') . ' became ' . json_encode($tb[$i] ?? '(end)');
            break;
        }
    }
    echo $answer, "\n";
}
)php";

std::wstring WithoutWhiteSpace(const std::wstring& s)
{
    std::wstring sOut;
    for (wchar_t c : s)
        if (!std::iswspace(c))
            sOut += c;
    return sOut;
}

// A parser document that only tells its factory, for the per-document handler.
class CNamedDocument : public QM::SyntaxParser::ISynxDocument
{
public:
    QM::SyntaxParser::ISynxStructuresKeeper* GetStructuresKeeper() override { return nullptr; }
    std::wstring GetFactoryName() override { return L"PHPSynxDocFactory"; }
};

class FormatProperties : public CfTest::CFormatterFixture
{
protected:
    struct SPair
    {
        std::string sName;
        std::wstring sBefore;
        std::wstring sAfter;
    };

    // php-cli's tokenizer over every pair: one message per pair whose tokens differ.
    static std::vector<std::string> TokenDifferences(const std::vector<SPair>& aPairs)
    {
        std::string sInput;
        for (const SPair& pair : aPairs)
            for (const std::wstring* p : {&pair.sBefore, &pair.sAfter})
            {
                const std::string s = Win::ToUtf8(*p);
                sInput += std::to_string(s.size()) + "\n" + s;
            }
        Win::SProcessOptions options;
        options.aArgs = {L"php", L"-d", L"memory_limit=1G", L"-r", Win::FromUtf8(kTokenScript)};
        options.bPipeStdin = options.bPipeStdout = options.bPipeStderr = true;
        const Win::SProcessResult result = Win::RunProcess(options, sInput, 600000);
        std::vector<std::string> aMessages;
        if (result.nExitCode != 0)
        {
            aMessages.push_back("php-cli failed: " + result.sErr);
            return aMessages;
        }
        std::size_t nFrom = 0;
        for (const SPair& pair : aPairs)
        {
            const std::size_t nEnd = result.sOut.find('\n', nFrom);
            const std::string sLine = result.sOut.substr(nFrom, nEnd == std::string::npos ? std::string::npos : nEnd - nFrom);
            nFrom = nEnd == std::string::npos ? result.sOut.size() : nEnd + 1;
            if (sLine != "ok")
                aMessages.push_back(pair.sName + ": " + sLine);
        }
        return aMessages;
    }

    // Formats every file; checks that twice is once and that only white space changed.
    std::vector<SPair> FormatAll(const std::vector<fs::path>& aFiles, int nLanguage)
    {
        std::vector<SPair> aPairs;
        for (const fs::path& path : aFiles)
        {
            const std::wstring sText = QM::SyntaxParser::Testing::ReadText(path);
            const std::wstring sOnce = CodeFormatter().FormatText(sText, nLanguage, 0);
            EXPECT_EQ(WithoutWhiteSpace(sOnce), WithoutWhiteSpace(sText)) << path.string();
            const std::wstring sTwice = CodeFormatter().FormatText(sOnce, nLanguage, 0);
            if (sTwice != sOnce)
            {
                const auto [a, b] = std::mismatch(sOnce.begin(), sOnce.end(), sTwice.begin(), sTwice.end());
                const std::size_t n = static_cast<std::size_t>(a - sOnce.begin());
                ADD_FAILURE() << path.string() << ": formatting again changes it at character " << n << ": "
                              << Win::ToUtf8(sOnce.substr(n > 40 ? n - 40 : 0, 80)) << " | "
                              << Win::ToUtf8(sTwice.substr(n > 40 ? n - 40 : 0, 80));
            }
            aPairs.push_back({path.string(), sText, sOnce});
        }
        return aPairs;
    }

    static void ExpectNoDifferences(const std::vector<std::string>& aMessages)
    {
        for (std::size_t i = 0; i < aMessages.size() && i < 20; ++i)
            ADD_FAILURE() << aMessages[i];
        EXPECT_TRUE(aMessages.empty()) << aMessages.size() << " files changed their tokens";
    }

    static std::vector<fs::path> Sample(std::vector<fs::path> aFiles, std::size_t n, unsigned nSeed)
    {
        std::mt19937 random(nSeed);
        std::shuffle(aFiles.begin(), aFiles.end(), random);
        if (aFiles.size() > n)
            aFiles.resize(n);
        std::sort(aFiles.begin(), aFiles.end());
        return aFiles;
    }
};

fs::path DataFolder()
{
    return fs::path(QM_FORMAT_DATA);
}

} // namespace

TEST_F(FormatProperties, EveryWordPressPhpFileKeepsItsTokensWithEveryOptionAndWithTheDefaults)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles = QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"});
    ASSERT_GT(aFiles.size(), 100u);
    for (bool bAll : {true, false})
    {
        SCOPED_TRACE(bAll ? "every option on" : "the defaults");
        if (bAll)
            SetAllOptions();
        else
            SetOptions();
        ExpectNoDifferences(TokenDifferences(FormatAll(aFiles, kFormatPhp)));
    }
}

TEST_F(FormatProperties, CssJavaScriptAndTheOtherLanguagesFormatToAFixedPointWithTheirCharacters)
{
    SetAllOptions();
    const fs::path data = DataFolder();
    FormatAll(QM::SyntaxParser::Testing::FilesEndingWith(data, {".less", ".scss"}), kFormatCss);
    FormatAll(QM::SyntaxParser::Testing::FilesEndingWith(data, {".css"}), kFormatCss);
    FormatAll(QM::SyntaxParser::Testing::FilesEndingWith(data, {".html", ".xhtml"}), kFormatHtml);
    FormatAll(QM::SyntaxParser::Testing::FilesEndingWith(data, {".svg"}), kFormatXml);
    FormatAll(QM::SyntaxParser::Testing::FilesEndingWith(data, {".js"}), kFormatJs);
    const fs::path folder = QM::SyntaxParser::Testing::WordPressFolder();
    if (folder.empty())
        GTEST_SKIP() << "Debian's wordpress package is not installed: its CSS and JavaScript were left out";
    std::vector<fs::path> aCss;
    for (const fs::path& path : QM::SyntaxParser::Testing::FilesEndingWith(folder, {".css"}))
        if (path.string().find(".min.") == std::string::npos)
            aCss.push_back(path);
    FormatAll(aCss, kFormatCss);
    std::vector<fs::path> aJs;
    for (const fs::path& path : QM::SyntaxParser::Testing::FilesEndingWith(folder, {".js"}))
        if (path.string().find(".min.") == std::string::npos)
            aJs.push_back(path);
    FormatAll(Sample(aJs, 40, 20261219), kFormatJs);
}

TEST_F(FormatProperties, ThePerDocumentPhpHandlerKeepsTheTokensOfFiftyWordPressFiles)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles =
        Sample(QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"}), 50, 90);
    CNamedDocument document;
    for (int nFlag : {0, 1})
    {
        SCOPED_TRACE(nFlag ? "reflow" : "re-indent only");
        std::vector<SPair> aPairs;
        for (const fs::path& path : aFiles)
        {
            QM::SyntaxParser::CPHPCodeFormat handler(&document);
            const std::wstring sText = QM::SyntaxParser::Testing::ReadText(path);
            std::wstring sOut = sText;
            handler.Format(sOut, nFlag);
            aPairs.push_back({path.string(), sText, sOut});
        }
        ExpectNoDifferences(TokenDifferences(aPairs));
    }
}

// The document a JavaScript text is formatted in has no semantic parser: the pairs its bracket
// parser keeps and the strings its lexer marks must be those of the full language document, or
// the passes would indent or protect other places.
TEST_F(FormatProperties, TheJavaScriptFormatDocumentFindsThePairsAndStringsOfTheLanguageDocument)
{
    QM::SyntaxParser::ISynxDocumentManager& manager = *m_pComponent->GetSynxDocManager();
    std::vector<fs::path> aFiles = QM::SyntaxParser::Testing::FilesEndingWith(DataFolder(), {".js"});
    const fs::path folder = QM::SyntaxParser::Testing::WordPressFolder();
    if (!folder.empty())
    {
        std::vector<fs::path> aJs;
        for (const fs::path& path : QM::SyntaxParser::Testing::FilesEndingWith(folder, {".js"}))
            if (path.string().find(".min.") == std::string::npos)
                aJs.push_back(path);
        const std::vector<fs::path> aSample = Sample(aJs, 20, 20261220);
        aFiles.insert(aFiles.end(), aSample.begin(), aSample.end());
    }
    ASSERT_FALSE(aFiles.empty());
    struct SFound
    {
        std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> aStrings;
        std::vector<QM::SyntaxParser::SBracketKeeper> aPairs;
    };
    auto Find = [&](const std::wstring& sText, bool bFormat)
    {
        auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
        pReader->SetText(sText);
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument =
            bFormat ? manager.CreateFormatDocument(pReader, L"JS") : manager.CreateLanguageDocument(pReader, L"JS");
        SFound found;
        if (!pDocument)
            return found;
        found.aStrings = QM::SyntaxParser::CollectProtectedAreas(pDocument, m_pComponent->GetDefRegions()).GetAreas();
        QM::SyntaxParser::CBracketTree tree;
        pDocument->GetStructuresKeeper()->GetBracketTree(L"JS", tree);
        for (auto n = tree.begin(); n; n = QM::SyntaxParser::CBracketTree::next(n))
            found.aPairs.push_back(n->data);
        pDocument->Close();
        return found;
    };
    for (const fs::path& path : aFiles)
    {
        SCOPED_TRACE(path.string());
        const std::wstring sText = QM::SyntaxParser::Testing::ReadText(path);
        const SFound full = Find(sText, false);
        const SFound light = Find(sText, true);
        EXPECT_GT(full.aPairs.size(), 1u);
        EXPECT_EQ(light.aPairs.size(), full.aPairs.size());
        EXPECT_TRUE(light.aPairs == full.aPairs);
        EXPECT_TRUE(light.aStrings == full.aStrings) << light.aStrings.size() << " strings against " << full.aStrings.size();
    }
}
