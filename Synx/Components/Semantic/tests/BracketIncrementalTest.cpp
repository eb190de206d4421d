// Incremental equals whole: seeded random edits of real files, lexed by the real lexers and
// followed by the keeper as the editor's buffer makes it follow them, leave the same stored pairs
// as a fresh document that parses the final text whole.
#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"
#include "Synx/Components/Semantic/XmlSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/State/tests/WordPressKit.h"
#include "Synx/Parser/ParserBase.h"

#include <gtest/gtest.h>

#include <random>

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
};

CTextPoint PointAt(const std::wstring& s, std::size_t nOffset)
{
    CTextPoint pt(0, 0);
    for (std::size_t i = 0; i < nOffset; ++i)
        if (s[i] == L'\n')
            pt = CTextPoint(0, pt.y + 1);
        else
            ++pt.x;
    return pt;
}

// Types and deletes at random places, one edit at a time as the editor reports them, and
// compares with a whole parse every few edits.
void EditAtRandom(const std::function<std::unique_ptr<SDocument>(const std::wstring&)>& fnMake, std::wstring sText,
                  const std::vector<std::wstring>& aTyped, unsigned nSeed, int nEdits, int nCheckEvery)
{
    std::mt19937 random(nSeed);
    std::unique_ptr<SDocument> pEdited = fnMake(sText);
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*pEdited->pDocument->GetStructuresKeeper());
    int nPartial = 0;
    for (int i = 1; i <= nEdits; ++i)
    {
        const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, sText.size())(random);
        const CTextPoint from = PointAt(sText, nAt);
        if (random() % 3 == 0 && nAt < sText.size())
        {
            const std::size_t nLength = std::min<std::size_t>(1 + random() % 4, sText.size() - nAt);
            const std::wstring sGone = sText.substr(nAt, nLength);
            const CTextPoint to = PointAt(sText, nAt + nLength);
            keeper.OnTextDeleting(from, to);
            sText.erase(nAt, nLength);
            pEdited->pReader->SetText(sText);
            pEdited->pParser->ParseRange(sGone, from, to, false);
        }
        else
        {
            const std::wstring& sNew = aTyped[random() % aTyped.size()];
            sText.insert(nAt, sNew);
            const CTextPoint to = PointAt(sText, nAt + sNew.size());
            pEdited->pReader->SetText(sText);
            keeper.OnTextInserted(from, to);
            pEdited->pParser->ParseRange(sNew, from, to, true);
        }
        nPartial += pEdited->pBrackets->WasFullPass() ? 0 : 1;
        if (i % nCheckEvery == 0 || i == nEdits)
        {
            SCOPED_TRACE("after edit " + std::to_string(i));
            ASSERT_EQ(pEdited->Stored(), fnMake(sText)->Stored());
        }
    }
    // The point of the partial passes is that they happen.
    EXPECT_GT(nPartial, 0);
}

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
    EditAtRandom(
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
    EditAtRandom(
        [&](const std::wstring& s)
        {
            return std::make_unique<SDocument>(new CXmlParser(&m_regions, false),
                                               std::make_shared<CXmlBracketSemanticParser>(&m_regions, L"XML", false),
                                               std::make_shared<CXmlSemanticParser>(&m_regions, false), s);
        },
        sText, {L"<b>", L"</b>", L"<br/>", L"x", L">", L"<", L"</div>", L"<p>", L"\n", L"/", L"\""}, 64, 120, 6);
}

} // namespace
