#pragma once
// A PHP page's parser document as the factories make it for the tests of the PHP consumers: the
// real lexer of pages with PHP, the PHP semantic parser and the consumers under test, parsed
// whole at once (no worker) by the document, which then reports its parse.

#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include "Synx/Components/Semantic/PhpSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Parser/ParserBase.h"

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

} // namespace SemanticHarness
