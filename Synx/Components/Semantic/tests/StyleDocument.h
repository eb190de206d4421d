#pragma once
// A parser document of one style-sheet language (or a page) as the factories make it for a text
// no view shows: the real lexer, the semantic parsers under test, served at once (no worker);
// and the stored trees as short text.

#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include "Synx/Parser/ParserBase.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace SemanticHarness
{

struct SStyleDocument
{
    std::shared_ptr<CSynxDocument> pDocument = std::make_shared<CSynxDocument>();
    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CParserBase> pParser;
    std::shared_ptr<CSemanticParserBase> pSemantic;

    // The parts join the document in the order given; pSemantic is the one Stored() reads.
    SStyleDocument(CParserImpl* pImpl, std::shared_ptr<CSemanticParserBase> pParserUnderTest,
                   const std::wstring& sText,
                   std::vector<std::shared_ptr<QM::SDK::IComponent1<ISynxDocument>>> aOthers = {})
        : pParser(std::make_shared<CParserBase>(pReader, pImpl)), pSemantic(std::move(pParserUnderTest))
    {
        pParser->SetDocument(pDocument);
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(pParser);
        pDocument->AddComponent(pSemantic);
        for (auto& pOther : aOthers)
            pDocument->AddComponent(pOther);
        pDocument->InitComponents();
        pReader->SetText(sText);
        pParser->Parse(true);
    }
    ~SStyleDocument() { pDocument->Close(); }

    CSemanticTree StoredTree()
    {
        CSemanticTree tree;
        pDocument->GetStructuresKeeper()->GetSemanticTree(pSemantic->GetLanguage(), tree);
        return tree;
    }
    std::wstring Stored() { return DumpSemantic(StoredTree()); }
};

// nMin to nMin + nSpread - 1 pieces, each drawn at random: a seeded text made of parts that
// matter to the parser under test.
inline std::wstring JoinedAtRandom(std::mt19937& random, const std::vector<std::wstring>& aPieces, int nMin,
                                   int nSpread)
{
    std::wstring sText;
    for (int n = nMin + static_cast<int>(random() % static_cast<unsigned>(nSpread)); n > 0; --n)
        sText += aPieces[random() % aPieces.size()];
    return sText;
}

// One node a line: depth, kind, name in quotes, start-end (the root left out).
inline std::wstring Brief(const CSemanticTree& tree)
{
    std::wstring s;
    for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
        if (n->parent)
            s += std::to_wstring(CSemanticTree::depth(n)) + L" " + std::to_wstring(n->data.m_Data) + L" \"" +
                 n->data.m_sName + L"\" " + Pt(n->data.m_ptStart) + L"-" + Pt(n->data.m_ptEnd) + L"\n";
    return s;
}

} // namespace SemanticHarness
