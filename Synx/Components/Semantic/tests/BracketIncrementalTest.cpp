// Incremental equals whole: seeded random edits of real files, lexed by the real lexers and
// followed by the keeper as the editor's buffer makes it follow them, leave the same stored pairs
// as a fresh document that parses the final text whole.
#include "Synx/Components/Semantic/tests/RandomEdits.h"
#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"
#include "Synx/Components/Semantic/XmlSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/State/tests/WordPressKit.h"
#include "Synx/Parser/ParserBase.h"

#include <gtest/gtest.h>


using namespace SemanticHarness;

namespace
{

// A parser document of one language as the factories make it for a text no view shows,
// served at once (no worker).
struct SDocument
{
    std::shared_ptr<CSynxDocument> pDocument = std::make_shared<CSynxDocument>();
    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CParserBase> pParser;
    std::shared_ptr<CBracketSemanticParser> pBrackets;

    SDocument(CParserImpl* pImpl, std::shared_ptr<CBracketSemanticParser> pPairs,
              std::shared_ptr<CSemanticParserBase> pSemantic, const std::wstring& sText)
        : pParser(std::make_shared<CParserBase>(pReader, pImpl)), pBrackets(std::move(pPairs))
    {
        pParser->SetDocument(pDocument);
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(pParser);
        if (pSemantic)
        {
            pSemantic->SetReader(pReader);
            pSemantic->SetParser(pParser);
            pDocument->AddComponent(pSemantic);
        }
        pDocument->AddComponent(pBrackets);
        pDocument->InitComponents();
        pReader->SetText(sText);
        pParser->Parse(true);
    }
    ~SDocument() { pDocument->Close(); }

    std::wstring Stored()
    {
        CBracketTree tree;
        pDocument->GetStructuresKeeper()->GetBracketTree(pBrackets->GetLanguage(), tree);
        return DumpBrackets(tree);
    }
    bool WasPartial() const { return !pBrackets->WasFullPass(); }
};

class BracketIncrementalTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;
};

TEST_F(BracketIncrementalTest, RandomEditsOfJQueryLeaveTheTreeOfAWholeParse)
{
    QM_NEED_WORDPRESS(folder);
    const std::wstring sText = QM::SyntaxParser::Testing::ReadText(folder / "wp-includes/js/jquery/jquery.js");
    ASSERT_FALSE(sText.empty());
    // The script's semantic parser is still to come: a stand-in stores for its language. (Quotes
    // and comment openers are not typed here: they change how the lexer re-lexes, which its own
    // tests look after.)
    EditAtRandom<SDocument>(
        [&](const std::wstring& s)
        {
            return std::make_unique<SDocument>(new CJSParser(&m_regions, false),
                                               std::make_shared<CJSBracketSemanticParser>(&m_regions, L"JS"),
                                               std::make_shared<CStoringParser>(L"JS"), s);
        },
        sText, {L"(", L")", L"{", L"}", L"[", L"]", L"a", L"f(x)", L"});", L"\n", L"{\n}"}, 63, 24, 8);
}

TEST_F(BracketIncrementalTest, RandomEditsOfAnXhtmlPageLeaveTheTreeOfAWholeParse)
{
    std::wstring sText = QM::SyntaxParser::Testing::ReadText(QM_STATE_DATA "/libxslt-index.xhtml");
    ASSERT_FALSE(sText.empty());
    EditAtRandom<SDocument>(
        [&](const std::wstring& s)
        {
            return std::make_unique<SDocument>(new CXmlParser(&m_regions, false),
                                               std::make_shared<CXmlBracketSemanticParser>(&m_regions, L"XML", false),
                                               std::make_shared<CXmlSemanticParser>(&m_regions, false), s);
        },
        sText, {L"<b>", L"</b>", L"<br/>", L"x", L">", L"<", L"</div>", L"<p>", L"\n", L"/", L"\""}, 64, 120, 6);
}

} // namespace
