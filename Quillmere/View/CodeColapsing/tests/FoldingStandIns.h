#pragma once
// Stand-in for the parser side of folding while the parser's semantic parsers are still to come:
// a parser component whose one parser document answers every host document, with bracket trees
// made from the text by a plain bracket matcher and a markup tree the test gives.

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/testing/StructuresKeeperStub.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FoldingTest
{

using namespace QM::SyntaxParser;

// The bracket pairs of a text: closed pairs for matched brackets, an open one for each left unmatched.
CBracketTree BracketsOf(const std::wstring& sText);

// A semantic parser that only answers its language.
class CNamedSemanticParser : public ISemanticParserBase
{
public:
    explicit CNamedSemanticParser(std::wstring sLanguage) : m_sLanguage(std::move(sLanguage)) {}
    void InitComponent(ISynxDocument*) override {}
    tree<SSemanticTreeNode>* GetSemanticTree() override { return &m_tree; }
    std::wstring GetLanguage() override { return m_sLanguage; }

    std::wstring m_sLanguage;
    CSemanticTree m_tree;
};

class CStandInParser : public IParserComponent,
                       public ISynxDocumentManager,
                       public ISynxDocument,
                       public QM::Testing::CStructuresKeeperStub
{
public:
    // IParserComponent
    void InitComponent(QM::SDK::IApplication*) override {}
    std::wstring GetComponentName() override { return L"IParserComponent"; }
    IACItemFactory* GetACItemFactory() override { return nullptr; }
    ICodeStructure* GetCodeStructure() override { return nullptr; }
    void GoToSymbol(const std::wstring&, ISynRegion*) override {}
    ISynxDocumentManager* GetSynxDocManager() override { return this; }
    CDefRegions* GetDefRegions() override { return nullptr; }
    IRegionsFontManager* GetRegionsFontManager() override { return nullptr; }
    IBaseParserConstructor* GetBaseParserConstructor() override { return nullptr; }
    IObjectInterpreter* GetInterpreter() override { return nullptr; }
    QM::SDK::ICommand* CreateGoToCorrespondingFileCmd() override { return nullptr; }
    ISemanticCodeFormater* GetSemanticCodeFormater() override { return nullptr; }
    IPreparseManager* GetPreparseManager() override { return nullptr; }

    // ISynxDocumentManager: one parser document for every host document.
    std::shared_ptr<ISynxDocument> GetDocument(QM::SDK::IDocument* pDocument) override
    {
        if (!pDocument)
            return {};
        m_pHost = pDocument;
        return std::shared_ptr<ISynxDocument>(static_cast<ISynxDocument*>(this), [](ISynxDocument*) {});
    }

    // ISynxDocument
    ISynxStructuresKeeper* GetStructuresKeeper() override { return this; }
    QM::SDK::IDocument* GetDocument() override { return m_pHost; }
    // None unless a test lists them: the languages are then those the keeper holds.
    std::vector<std::shared_ptr<ISemanticParserBase>> GetSemanticParsers() override { return m_aParsers; }

    // The keeper's answers.
    std::vector<std::wstring> GetLanguages() override;
    void GetBracketTree(const std::wstring& sLanguage, CBracketTree& target) override;
    void GetSemanticTree(const std::wstring& sLanguage, CSemanticTree& target) override;

    // Tells the view that a parse ended.
    void Parsed() { sigParsed(this); }

    QM::SDK::IDocument* m_pHost = nullptr;
    std::map<std::wstring, CBracketTree> m_brackets;
    std::map<std::wstring, CSemanticTree> m_markup;
    std::vector<std::shared_ptr<ISemanticParserBase>> m_aParsers;
};

} // namespace FoldingTest
