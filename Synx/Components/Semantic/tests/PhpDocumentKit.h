#pragma once
// A PHP page's parser document as the factories make it for the tests of the PHP consumers: the
// real lexer of pages with PHP, the PHP semantic parser, the consumers under test and the PHP
// bracket parser (whose stored pairs a partial pass resumes by), parsed whole at once (no
// worker) by the document, which then reports its parse.

#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include "Synx/Components/Semantic/BracketSemanticParser.h"
#include "Synx/Components/Semantic/PhpSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace SemanticHarness
{

struct SPhpDocument
{
    using TPart = std::shared_ptr<QM::SDK::IComponent1<ISynxDocument>>;

    std::shared_ptr<CSynxDocument> pDocument = std::make_shared<CSynxDocument>();
    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CParserBase> pParser;
    std::shared_ptr<CPhpSemanticParser> pSemantic;

    SPhpDocument(CDefRegions& regions, const std::wstring& sText, bool bFileMode, std::vector<TPart> aParts = {})
        : pParser(std::make_shared<CParserBase>(pReader, new CXmlPhpParser(&regions, false))),
          pSemantic(std::make_shared<CPhpSemanticParser>(&regions, bFileMode))
    {
        pParser->SetDocument(pDocument);
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(pParser);
        pSemantic->SetReader(pReader);
        pSemantic->SetParser(pParser);
        pDocument->AddComponent(pSemantic);
        for (const TPart& pPart : aParts)
            pDocument->AddComponent(pPart);
        pDocument->AddComponent(std::make_shared<CPhpBracketSemanticParser>(&regions, L"PHP"));
        pDocument->InitComponents();
        Reparse(sText);
    }
    ~SPhpDocument() { pDocument->Close(); }

    // The text becomes sText, parsed whole.
    void Reparse(const std::wstring& sText)
    {
        pReader->SetText(sText);
        pDocument->Parse(true);
    }

    CSemanticTree Stored()
    {
        CSemanticTree tree;
        pDocument->GetStructuresKeeper()->GetSemanticTree(L"PHP", tree);
        return tree;
    }
    CFunctionsTree StoredCalls()
    {
        CFunctionsTree tree;
        pDocument->GetStructuresKeeper()->GetFunctionsTree(L"PHP", tree);
        return tree;
    }
};

// The position of a character offset in a text.
inline CTextPoint PointIn(const std::wstring& s, std::size_t nOffset)
{
    CTextPoint pt(0, 0);
    for (std::size_t i = 0; i < nOffset; ++i)
        pt = s[i] == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
    return pt;
}

// Inserts sNew (or, with nDelete, deletes that many characters) at the offset as the editor's
// buffer does: the keeper follows the edit, then the parser lexes it. TDocument: any document of
// these tests with pDocument, pReader and pParser.
template <class TDocument>
void EditAt(TDocument& document, std::wstring& sText, std::size_t nAt, const std::wstring& sNew,
            std::size_t nDelete = 0)
{
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*document.pDocument->GetStructuresKeeper());
    const CTextPoint from = PointIn(sText, nAt);
    if (nDelete)
    {
        const CTextPoint to = PointIn(sText, nAt + nDelete);
        const std::wstring sGone = sText.substr(nAt, nDelete);
        keeper.OnTextDeleting(from, to);
        sText.erase(nAt, nDelete);
        document.pReader->SetText(sText);
        document.pParser->ParseRange(sGone, from, to, false);
        return;
    }
    sText.insert(nAt, sNew);
    const CTextPoint to = PointIn(sText, nAt + sNew.size());
    document.pReader->SetText(sText);
    keeper.OnTextInserted(from, to);
    document.pParser->ParseRange(sNew, from, to, true);
}

// One seeded random edit inside the code (after the open tag, as typing goes): a third of them
// delete 1 to 6 characters, the others type one of the texts. Answers the edit as
// "LINE:COL delete N; " or "LINE:COL type TEXT; ".
inline std::string EditAtRandom(SPhpDocument& document, std::wstring& sText, std::mt19937& random,
                                const std::vector<std::wstring>& aTyped)
{
    const std::size_t nAt = std::uniform_int_distribution<std::size_t>(6, sText.size())(random);
    const CTextPoint at = PointIn(sText, nAt);
    std::string sEdit = std::to_string(at.y) + ":" + std::to_string(at.x);
    if (random() % 3 == 0 && nAt < sText.size())
    {
        const std::size_t nGone = std::min<std::size_t>(1 + random() % 6, sText.size() - nAt);
        EditAt(document, sText, nAt, L"", nGone);
        return sEdit + " delete " + std::to_string(nGone) + "; ";
    }
    const std::wstring& sTyped = aTyped[random() % aTyped.size()];
    EditAt(document, sText, nAt, sTyped);
    return sEdit + " type " + Win::ToUtf8(sTyped) + "; ";
}

} // namespace SemanticHarness
