#pragma once
// For editor tests: the parser component as the editor reaches it, standing in for what the
// parser library's code model and structure passes will deliver. One parser document, whose
// keeper answers what the test set, with the parser's real default regions.

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Lib/testing/FakeCodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Lib/testing/StructuresKeeperStub.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::Editor::Test
{

class CFakeKeeper : public QM::Testing::CStructuresKeeperStub
{
public:
    std::wstring GetLanguageAt(int, int) override { return m_sLanguage; }
    void GetSemanticTree(const std::wstring& sLanguage, QM::SyntaxParser::CSemanticTree& target) override
    {
        m_aAsked.push_back(sLanguage);
        target = m_tree;
    }
    QM::SyntaxParser::SBracketKeeper GetBracketAt(const std::wstring& sLanguage,
                                                  const CTextPoint& pt) override
    {
        m_aAsked.push_back(sLanguage);
        m_ptAsked = pt;
        return m_bracket;
    }
    std::vector<QM::SyntaxParser::SSemanticTreeNode> GetSemanticPath(const std::wstring& sLanguage,
                                                                     const CTextPoint& pt) override
    {
        m_aAsked.push_back(sLanguage);
        m_ptAsked = pt;
        return m_aPath;
    }

    std::wstring m_sLanguage = L"PHP";
    QM::SyntaxParser::CSemanticTree m_tree;
    QM::SyntaxParser::SBracketKeeper m_bracket;
    std::vector<QM::SyntaxParser::SSemanticTreeNode> m_aPath;
    // What the code under test asked for.
    std::vector<std::wstring> m_aAsked;
    CTextPoint m_ptAsked{-1, -1};
};

class CFakeSemanticParser : public QM::SyntaxParser::ISemanticParserBase
{
public:
    explicit CFakeSemanticParser(std::wstring sLanguage) : m_sLanguage(std::move(sLanguage)) {}
    void InitComponent(QM::SyntaxParser::ISynxDocument*) override {}
    QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>* GetSemanticTree() override
    {
        return &m_tree;
    }
    std::wstring GetLanguage() override { return m_sLanguage; }

    std::wstring m_sLanguage;
    QM::SyntaxParser::CSemanticTree m_tree;
};

class CFakeParserComponent : public QM::Testing::CParserComponentStub,
                             public QM::Testing::CFakeCodeStructure,
                             public QM::SyntaxParser::ISynxDocumentManager,
                             public QM::SyntaxParser::ISynxDocument
{
public:
    QM::SyntaxParser::ICodeStructure* GetCodeStructure() override { return this; }
    QM::SyntaxParser::ISynxDocumentManager* GetSynxDocManager() override { return this; }
    QM::SyntaxParser::CDefRegions* GetDefRegions() override { return &m_regions; }

    // ICodeStructure
    void GetErrorRanges(const std::wstring&, int, int, int, int,
                        std::vector<QM::SyntaxParser::SErrorRange>&) override
    {
    }

    // The one parser document, whatever the host document.
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> GetDocument(QM::SDK::IDocument*) override
    {
        return std::shared_ptr<QM::SyntaxParser::ISynxDocument>(std::shared_ptr<void>(), this);
    }
    QM::SDK::IDocument* GetDocument() override { return nullptr; }
    QM::SyntaxParser::ISynxStructuresKeeper* GetStructuresKeeper() override { return &m_keeper; }
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase>
    GetSemanticParserAt(const QM::Base::CTextPoint&) override
    {
        return m_pSemantic;
    }

    QM::SyntaxParser::CDefRegions m_regions;
    CFakeKeeper m_keeper;
    std::shared_ptr<CFakeSemanticParser> m_pSemantic = std::make_shared<CFakeSemanticParser>(L"PHP");
};

using QM::Testing::CScopedComponent;

} // namespace QM::Editor::Test
