#pragma once
// The comparison of a shown variable tree with the tree of a new stop, which both debugger tree
// windows (Locals and Watch) use so that rows which stay keep their state, and the sorted copy
// of variables into a shown tree.

#include "Stepper/Components/VarKit/PhpVariableAdapter.h"

#include <functional>
#include <utility>
#include <vector>

namespace QM::Stepper
{

struct SVariableTreeChanges
{
    using iterator = tree<CPhpVariable>::iterator;

    // Shown nodes that the new stop no longer has (each with its subtree).
    std::vector<iterator> m_aRemoved;
    // A shown node and the new node of the same name, top level first, then level by level.
    std::vector<std::pair<iterator, iterator>> m_aMatched;
    // A new node and the shown node it goes under (the end iterator for the top level). The
    // nodes for one parent stand together, in the variable order.
    std::vector<std::pair<iterator, iterator>> m_aAdded;
};

// Walks both trees level by level as sorted sibling lists: a shown and a new sibling of the same
// name (exactly) are a pair whose children are compared in turn; a shown one with no partner
// goes, a new one with no partner comes. Two siblings whose names differ but are equal in the
// variable order ("a01", "a1") are not a pair: the shown one goes and the new one comes. The
// shown tree stands in the variable order already; the new one is taken in that order whatever
// order its lists have.
SVariableTreeChanges CompareSortedTrees(const tree<CPhpVariable>& shown, const tree<CPhpVariable>& next);

// Inserts copies of the source nodes with their subtrees under target (the top level for the
// end iterator), each at its sorted place among target's children, raising the tree's insert
// notification for every node. The sources are put in the variable order first and then merged
// with the children in one pass, so a run of 100,000 array elements costs no more than sorting
// it.
// fnChildren, when given, copies the children of each source under its copy in place of the
// copy's own recursion.
void InsertSortedCopies(
    CVariableSigTree& target, CVariableSigTree::iterator parent, std::vector<tree<CPhpVariable>::iterator> aSources,
    const std::function<void(tree<CPhpVariable>::iterator, CVariableSigTree::iterator)>& fnChildren = {});

// The children of a node, in their order.
std::vector<tree<CPhpVariable>::iterator> ChildrenOf(tree<CPhpVariable>::iterator node);

// Puts nodes in the variable order, keeping the order of records that compare equal.
void SortInVariableOrder(std::vector<tree<CPhpVariable>::iterator>& aNodes);

// The children of a node (the top level for the end iterator) in the variable order, a stable
// order for records that compare equal.
std::vector<tree<CPhpVariable>::iterator> SortedChildren(const tree<CPhpVariable>& source,
                                                         tree<CPhpVariable>::iterator parent);

} // namespace QM::Stepper
