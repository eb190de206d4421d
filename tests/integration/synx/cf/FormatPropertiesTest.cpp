// Properties of the code formatter over real code, Debian's wordpress package and the lexer
// tests' own files: formatting changes white space between tokens only (php-cli's own
// tokenizer reads the same tokens before and after), formatting twice gives the text of
// formatting once, and no character other than white space comes or goes.

#include "tests/integration/synx/cf/FormatPropertiesSupport.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Synx/Components/Cf/CodeFormats.h"
#include "Synx/Components/Cf/FormatAreas.h"
#include "Lib/testing/WordPressKit.h"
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
using CfTest::DataFolder;
using CfTest::WithoutWhiteSpace;
using QM::SyntaxParser::kFormatCss;
using QM::SyntaxParser::kFormatHtml;
using QM::SyntaxParser::kFormatJs;
using QM::SyntaxParser::kFormatPhp;
using QM::SyntaxParser::kFormatXml;

// A parser document that only tells its factory, for the per-document handler.
class CNamedDocument : public QM::SyntaxParser::ISynxDocument
{
public:
    QM::SyntaxParser::ISynxStructuresKeeper* GetStructuresKeeper() override { return nullptr; }
    std::wstring GetFactoryName() override { return L"PHPSynxDocFactory"; }
};

class FormatProperties : public CfTest::CFormatPropertiesFixture
{
};

} // namespace

TEST_F(FormatProperties, EveryWordPressPhpFileKeepsItsTokensWithEveryOptionAndWithTheDefaults)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles = QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"});
    ASSERT_GT(aFiles.size(), 100u);
    WithDefaultsAndEveryOption([&] { ExpectNoDifferences(TokenDifferences(FormatAll(aFiles, kFormatPhp))); });
}

TEST_F(FormatProperties, CssJavaScriptAndTheOtherLanguagesFormatToAFixedPointWithTheirCharacters)
{
    SetAllOptions();
    const fs::path data = DataFolder();
    FormatAll(QM::SyntaxParser::Testing::FilesEndingWith(data, {".less"}), kFormatCss, L"LESS");
    FormatAll(QM::SyntaxParser::Testing::FilesEndingWith(data, {".scss"}), kFormatCss, L"SCSS");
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
    // The admin colour schemes' sources: nested rules, mixins, functions and interpolation.
    FormatAll(QM::SyntaxParser::Testing::FilesEndingWith(folder, {".scss"}), kFormatCss, L"SCSS");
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
            bFormat ? manager.CreateFormatDocument(pReader, L"JS")
                    : manager.CreateLanguageDocument(pReader, L"JS");
        SFound found;
        if (!pDocument)
            return found;
        found.aStrings =
            QM::SyntaxParser::CollectProtectedAreas(pDocument, m_pComponent->GetDefRegions()).GetAreas();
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
        EXPECT_TRUE(light.aStrings == full.aStrings)
            << light.aStrings.size() << " strings against " << full.aStrings.size();
    }
}

namespace
{

std::wstring WithNul(const wchar_t* szBefore, const wchar_t* szAfter)
{
    return std::wstring(szBefore) + L'\0' + szAfter;
}

} // namespace

// Texts the formatter once lost or changed the output of: a NUL character is a character like
// any other; the white space between "?>" and "<?php" is the page's output; aligned arrays keep
// a blank before every arrow and the blanks after the commas of a line. Each row with the
// defaults and with every option on, through php-cli's tokenizer, formatted twice.
TEST_F(FormatProperties, FixedRowsKeepTheirTokensTheirOutputAndEveryCharacterAfterANul)
{
    const std::pair<const char*, std::wstring> aRows[] = {
        {"a NUL in a line comment", WithNul(L"<?php\n// a", L"b\n$x = 1;\nif ($x) {\necho $x;\n}\n")},
        {"a NUL in a string", WithNul(L"<?php\n$s = \"a", L"b\";\n$x = 1;\n")},
        {"a NUL in the code", WithNul(L"<?php\n$a = 1;", L"\n$b = 2;\n")},
        {"a NUL in inline HTML", WithNul(L"<p>", L"</p>\n<?php echo 1; ?>\n<b>x</b>\n")},
        {"a close tag alone in a block", L"<?php\nif ( $a ) {\n?>\n<?php\n}\n"},
        {"inline HTML indented inside a block", L"<?php if ($a) { ?>\n  <p>x</p>\n<?php } ?>\n"},
        {"blanks between tags", L"<?php\nforeach ($a as $b) {\n?>\n\t\t<?php echo $b; ?>   \n<?php\n}\n"},
        {"a page of HTML with PHP islands", L"<ul>\n<?php foreach ($items as $item) : ?>\n    <li><?php echo "
                                            L"$item; ?></li>\n<?php endforeach; ?>\n</ul>\n"},
        {"an aligned array", L"<?php\n$x = array(\n'a' => 1,\n'zzz' => 3,\n);\n"},
        {"a one-line array", L"<?php\n$x = array( 'a' => 1, 'bb' => 2 );\n"},
        {"two elements and a nested array on one line",
         L"<?php\n$x = array('a' => 1, 'bb' => array('c' => 1,\n'ddd' => 2),\n'eeee' => 3);\n"},
    };
    WithDefaultsAndEveryOption(
        [&]
        {
            std::vector<SPair> aPairs;
            for (const auto& [szName, sText] : aRows)
            {
                SCOPED_TRACE(szName);
                aPairs.push_back(FormatOne(szName, sText, kFormatPhp));
                // Nothing after a NUL is lost.
                const std::size_t nNul = sText.find(L'\0');
                if (nNul != std::wstring::npos)
                {
                    const std::wstring& sAfter = aPairs.back().sAfter;
                    const std::size_t nNulAfter = sAfter.find(L'\0');
                    if (nNulAfter == std::wstring::npos)
                        ADD_FAILURE() << "the NUL is gone";
                    else
                        EXPECT_EQ(WithoutWhiteSpace(sAfter.substr(nNulAfter)),
                                  WithoutWhiteSpace(sText.substr(nNul)));
                }
            }
            ExpectNoDifferences(TokenDifferences(aPairs));
        });
}

TEST_F(FormatProperties, AlignedArraysPutOneBlankAfterTheLongestKeyAndLeaveALineOfElementsAlone)
{
    SetOptions({{L"cf_align_array", 1}});
    struct SRow
    {
        const char* szName;
        const wchar_t* szIn;
        const wchar_t* szOut;
    };
    const SRow aRows[] = {
        {"the longest key keeps its blank", L"<?php\n$x = array(\n'a' => 1,\n'zzz' => 3,\n);\n",
         L"<?php\n$x = array(\n\t'a'   => 1,\n\t'zzz' => 3,\n);\n"},
        {"a one-line array stays as it is", L"<?php\n$x = array( 'a' => 1, 'bb' => 2 );\n",
         L"<?php\n$x = array( 'a' => 1, 'bb' => 2 );\n"},
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(row.szName);
        const std::wstring sOut = CodeFormatter().FormatText(row.szIn, kFormatPhp, 0);
        EXPECT_EQ(Win::ToUtf8(sOut), Win::ToUtf8(row.szOut));
        EXPECT_EQ(Win::ToUtf8(CodeFormatter().FormatText(sOut, kFormatPhp, 0)), Win::ToUtf8(sOut)) << "twice";
    }
}

// WordPress files changed at seeded places in the ways a file being edited is: a NUL put in, a
// close and an open tag with markup between them put in at a line's start, a line taken away.
// Whatever the result parses as, formatting it keeps PHP's tokens but for white space inside
// PHP, and formats to a fixed point.
TEST_F(FormatProperties, SeededMutationsOfWordPressFilesKeepTheirTokens)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles =
        Sample(QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"}), 40, 20261230);
    std::mt19937 random(20261230);
    const auto Pick = [&](std::size_t n)
    { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::vector<std::pair<std::string, std::wstring>> aTexts;
    for (const fs::path& path : aFiles)
    {
        const std::wstring sText = QM::SyntaxParser::Testing::ReadText(path);
        std::vector<std::size_t> aLineStarts{0};
        for (std::size_t i = 0; i < sText.size(); ++i)
            if (sText[i] == L'\n')
                aLineStarts.push_back(i + 1);
        for (int nKind = 0; nKind < 3; ++nKind)
        {
            std::wstring s = sText;
            const std::size_t nLine = aLineStarts[1 + Pick(aLineStarts.size() - 1) %
                                                          std::max<std::size_t>(1, aLineStarts.size() - 1)];
            std::string sWhat;
            if (nKind == 0)
            {
                const std::size_t nAt = Pick(s.size() + 1);
                s.insert(nAt, 1, L'\0');
                sWhat = "a NUL at " + std::to_string(nAt);
            }
            else if (nKind == 1)
            {
                s.insert(std::min(nLine, s.size()), L"?>\n  <b>x</b>\n\t<?php\n");
                sWhat = "tags at " + std::to_string(nLine);
            }
            else
            {
                const std::size_t nEnd = s.find(L'\n', nLine);
                s.erase(std::min(nLine, s.size()),
                        nEnd == std::wstring::npos ? std::wstring::npos : nEnd + 1 - nLine);
                sWhat = "the line at " + std::to_string(nLine) + " taken away";
            }
            aTexts.emplace_back(path.string() + ", " + sWhat, std::move(s));
        }
    }
    WithDefaultsAndEveryOption(
        [&]
        {
            std::vector<SPair> aPairs;
            for (const auto& [sName, sText] : aTexts)
                aPairs.push_back(FormatOne(sName, sText, kFormatPhp));
            ExpectNoDifferences(TokenDifferences(aPairs));
        });
}
