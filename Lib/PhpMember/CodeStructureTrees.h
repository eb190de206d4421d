#pragma once
// The five member trees of a code model, one per language (PHP, JavaScript,
// CSS, SCSS, LESS): the face that the code structure and the parse threads'
// private keepers share, and a holder of five trees of one's own.

#include "Lib/PhpMember/CodeStructureTree.h"

namespace QM::SyntaxParser
{

class ICodeStructureTrees
{
public:
    virtual CCodeStructureTree<CPhpMember>* GetPhpTree() = 0;
    virtual CCodeStructureTree<CPhpMember>* GetJsTree() = 0;
    virtual CCodeStructureTree<CPhpMember>* GetCssTree() = 0;
    virtual CCodeStructureTree<CPhpMember>* GetScssTree() = 0;
    virtual CCodeStructureTree<CPhpMember>* GetLessTree() = 0;

protected:
    virtual ~ICodeStructureTrees() = default;
};

class CCodeStructureTrees : public ICodeStructureTrees
{
public:
    CCodeStructureTree<CPhpMember>* GetPhpTree() override { return &m_aTrees[0]; }
    CCodeStructureTree<CPhpMember>* GetJsTree() override { return &m_aTrees[1]; }
    CCodeStructureTree<CPhpMember>* GetCssTree() override { return &m_aTrees[2]; }
    CCodeStructureTree<CPhpMember>* GetScssTree() override { return &m_aTrees[3]; }
    CCodeStructureTree<CPhpMember>* GetLessTree() override { return &m_aTrees[4]; }

    CCodeStructureTree<CPhpMember> m_aTrees[5];
};

} // namespace QM::SyntaxParser
