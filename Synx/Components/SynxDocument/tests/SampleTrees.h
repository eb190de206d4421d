#pragma once
// The semantic tree the structures keeper's tests store.

#include "Lib/SynxStructures/CacheTrees.h"

namespace QM::SyntaxParser
{

// root
//   cls  (0,1)-(0,9)
//     fn   (2,2)-(3,4)
//       x    (4,3)-(6,3)
//     gn   (2,6)-(3,8)
//   tail (0,10)-(5,10)
inline CSemanticTree SampleTree()
{
    CSemanticTree tree;
    auto root = tree.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
    auto cls = tree.append_child(root, SSemanticTreeNode(L"cls", nullptr, 0, 1, 0, 9));
    auto fn = tree.append_child(cls, SSemanticTreeNode(L"fn", nullptr, 2, 2, 3, 4));
    tree.append_child(fn, SSemanticTreeNode(L"x", nullptr, 4, 3, 6, 3));
    tree.append_child(cls, SSemanticTreeNode(L"gn", nullptr, 2, 6, 3, 8));
    tree.append_child(root, SSemanticTreeNode(L"tail", nullptr, 0, 10, 5, 10));
    return tree;
}

} // namespace QM::SyntaxParser
