#include "Lib/PhpMember/CodeStructureTree.h"

namespace QM::SyntaxParser
{

template class CCodeStructureTree<CPhpMember>;

} // namespace QM::SyntaxParser
