#pragma once
// A code structure that is only its five trees, for tests that fill the trees themselves and
// answer what else they need.

#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Lib/PhpMember/CodeStructureTrees.h"

namespace QM::Testing
{

class CFakeCodeStructure : public QM::SyntaxParser::ICodeStructure
{
public:
    using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;

    CTree* GetPhpTree() override { return m_trees.GetPhpTree(); }
    CTree* GetJsTree() override { return m_trees.GetJsTree(); }
    CTree* GetCssTree() override { return m_trees.GetCssTree(); }
    CTree* GetScssTree() override { return m_trees.GetScssTree(); }
    CTree* GetLessTree() override { return m_trees.GetLessTree(); }
    QM::SyntaxParser::ICSACItemsGetter* GetMembersGetter() override { return nullptr; }
    void NotifyChanged(int n1, int n2, int n3) override { sigChangeNotified(n1, n2, n3); }
    QM::SyntaxParser::IHtmlACItemsKeeper* GetHtmlACItemsKeeper() override { return nullptr; }
    void LoadPreparsed(const CTree&, const std::wstring&) override {}
    void UnloadPreparsed(const std::wstring&) override {}
    bool HasPreparsed(const std::wstring&) override { return false; }

    QM::SyntaxParser::CCodeStructureTrees m_trees;
};

} // namespace QM::Testing
