#pragma once
// A holder of five member trees of one's own (PHP, JavaScript, CSS, SCSS, LESS), answering the
// face that the code structure and the parse threads' private keepers share.

#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Lib/PhpMember/CodeStructureTree.h"

namespace QM::SyntaxParser
{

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
