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
using CfTest::DataFolder;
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
