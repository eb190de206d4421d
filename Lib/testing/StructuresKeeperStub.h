#pragma once
// For tests: a structures keeper that keeps nothing and answers every question
// with nothing. Tests derive from it and override what the code under test asks.

#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"

namespace QM::Testing
{

class CStructuresKeeperStub : public QM::SyntaxParser::ISynxStructuresKeeper
{
public:
    using CTextPoint = QM::Base::CTextPoint;
    using TTextVersion = QM::SyntaxParser::TTextVersion;

    void AddLanguage(const std::wstring&) override {}
    void SetSemanticTree(const std::wstring&, const QM::SyntaxParser::CSemanticTree&, TTextVersion) override
    {
    }
    void MergeSemanticTree(const std::wstring&, const QM::SyntaxParser::CSemanticTree&, int, int, int, int,
                           TTextVersion) override
    {
    }
    void SetFunctionsTree(const std::wstring&, const QM::SyntaxParser::CFunctionsTree&, TTextVersion) override
    {
    }
    void MergeFunctionsTree(const std::wstring&, const QM::SyntaxParser::CFunctionsTree&, int, int, int, int,
                            TTextVersion) override
    {
    }
    void SetCodeArea(const std::wstring&, QM::SyntaxParser::ICodeArea&,
                     QM::SyntaxParser::TTextVersion = QM::SyntaxParser::kLatestTextVersion) override
    {
    }
    void SetBracketTree(const std::wstring&, const QM::SyntaxParser::CBracketTree&, TTextVersion) override {}
    void MergeBracketTree(const std::wstring&, const QM::SyntaxParser::CBracketTree&, int, int, int, int,
                          TTextVersion) override
    {
    }
    void GetSemanticTree(const std::wstring&, QM::SyntaxParser::CSemanticTree&) override {}
    void GetBracketTree(const std::wstring&, QM::SyntaxParser::CBracketTree&) override {}
    void GetFunctionsTree(const std::wstring&, QM::SyntaxParser::CFunctionsTree&) override {}
    std::vector<QM::SyntaxParser::SBracketKeeper> GetUnclosedBrackets(const std::wstring&) override { return {}; }
    std::unique_ptr<QM::SyntaxParser::ICodeArea> GetCodeAreaAt(int, int) override { return nullptr; }
    std::unique_ptr<QM::SyntaxParser::ICodeArea> GetCodeArea(const std::wstring&) override { return nullptr; }
    std::wstring GetLanguageAt(int, int) override { return {}; }
    std::vector<std::wstring> GetLanguages() override { return {}; }
    void OnTextChanged(const QM::SyntaxParser::SChangedRange&) override {}
    QM::SyntaxParser::SBracketKeeper GetBracketAt(const std::wstring&, const CTextPoint&) override
    {
        return {};
    }
    std::vector<QM::SyntaxParser::SSemanticTreeNode> GetSemanticPath(const std::wstring&,
                                                                     const CTextPoint&) override
    {
        return {};
    }
    std::vector<QM::SyntaxParser::SSemanticTreeNode>
    GetChildNodes(const std::wstring&, const QM::SyntaxParser::SSemanticTreeNode&, const CTextPoint&) override
    {
        return {};
    }
    std::vector<QM::SyntaxParser::SBracketKeeper> GetBracketPath(const std::wstring&,
                                                                 const CTextPoint&) override
    {
        return {};
    }
    QM::SyntaxParser::SFunctionCall GetFunctionCallAt(const std::wstring&, const CTextPoint&, bool) override
    {
        return {};
    }
    void GetCssBrowserTree(QM::SyntaxParser::CSemanticTree&) override {}
    void GetCssTreeWithoutBodies(QM::SyntaxParser::CSemanticTree&) override {}
    void FindCssNodes(std::vector<QM::SyntaxParser::SSemanticTreeNode>&, const QM::SyntaxParser::ISynRegion*,
                      int) override
    {
    }
    void FindNodes(const std::wstring&, std::vector<QM::SyntaxParser::SSemanticTreeNode>&,
                   const QM::SyntaxParser::ISynRegion*, int) override
    {
    }
    void Lock() override {}
    const QM::SyntaxParser::CSemanticTree* GetSemanticTreeUnlocked(const std::wstring&) override
    {
        return nullptr;
    }
    void Unlock() override {}
    QM::SyntaxParser::SPendingChanges GetStructures(const std::wstring&) override { return {}; }
    void NoteDeclined(const std::wstring&, QM::SyntaxParser::TTextVersion) override {}
    void GetCssTreeByRegions(QM::SyntaxParser::CSemanticTree&, const QM::SyntaxParser::ISynRegion*,
                             const QM::SyntaxParser::ISynRegion*) override
    {
    }
    void ConnectToDocument(QM::Editor::IDocBuffer*) override {}
    TTextVersion GetTextVersion() override { return 0; }
};

} // namespace QM::Testing
