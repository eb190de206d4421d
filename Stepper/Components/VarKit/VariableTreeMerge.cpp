#include "Stepper/Components/VarKit/VariableTreeMerge.h"

#include <algorithm>

namespace QM::Stepper
{

namespace
{

using iterator = tree<CPhpVariable>::iterator;

bool Less(const iterator& a, const iterator& b)
{
    return *a < *b;
}

// Compares one level and queues the matched pairs whose children are compared next.
void CompareLevel(const tree<CPhpVariable>& shown, iterator shownParent, const tree<CPhpVariable>& next,
                  iterator nextParent, SVariableTreeChanges& changes,
                  std::vector<std::pair<iterator, iterator>>& aQueue)
{
    const std::vector<iterator> aNew = SortedChildren(next, nextParent);
    iterator old = shown.first_of(shownParent);
    std::size_t n = 0;
    while (old.node && n < aNew.size())
    {
        const iterator cur = aNew[n];
        if (old->m_sName == cur->m_sName)
        {
            changes.m_aMatched.emplace_back(old, cur);
            aQueue.emplace_back(old, cur);
            old = tree<CPhpVariable>::next_sibling(old);
            ++n;
        }
        else if (*cur < *old)
        {
            changes.m_aAdded.emplace_back(cur, shownParent);
            ++n;
        }
        else if (*old < *cur)
        {
            changes.m_aRemoved.push_back(old);
            old = tree<CPhpVariable>::next_sibling(old);
        }
        else
        {
            // Equal in the order under different names: neither side may wait for the other.
            changes.m_aRemoved.push_back(old);
            changes.m_aAdded.emplace_back(cur, shownParent);
            old = tree<CPhpVariable>::next_sibling(old);
            ++n;
        }
    }
    for (; old.node; old = tree<CPhpVariable>::next_sibling(old))
        changes.m_aRemoved.push_back(old);
    for (; n < aNew.size(); ++n)
        changes.m_aAdded.emplace_back(aNew[n], shownParent);
}

} // namespace

std::vector<iterator> ChildrenOf(iterator node)
{
    std::vector<iterator> aNodes;
    for (iterator c = tree<CPhpVariable>::first_child(node); c.node; c = tree<CPhpVariable>::next_sibling(c))
        aNodes.push_back(c);
    return aNodes;
}

void SortInVariableOrder(std::vector<iterator>& aNodes)
{
    if (std::is_sorted(aNodes.begin(), aNodes.end(), Less))
        return;
    // The stop-report reader lists an array's elements last first: a list that strictly falls
    // is turned round instead of sorted.
    const bool bFalling =
        std::adjacent_find(aNodes.begin(), aNodes.end(), [](const iterator& a, const iterator& b) {
            return !(*b < *a);
        }) == aNodes.end();
    if (bFalling)
        std::reverse(aNodes.begin(), aNodes.end());
    else
        std::stable_sort(aNodes.begin(), aNodes.end(), Less);
}

std::vector<iterator> SortedChildren(const tree<CPhpVariable>& source, iterator parent)
{
    std::vector<iterator> aNodes;
    for (iterator it = source.first_of(parent); it.node; it = tree<CPhpVariable>::next_sibling(it))
        aNodes.push_back(it);
    SortInVariableOrder(aNodes);
    return aNodes;
}

SVariableTreeChanges CompareSortedTrees(const tree<CPhpVariable>& shown, const tree<CPhpVariable>& next)
{
    SVariableTreeChanges changes;
    // Breadth first, so the additions under one parent come from one pass and stand together.
    std::vector<std::pair<iterator, iterator>> aQueue;
    CompareLevel(shown, iterator(), next, iterator(), changes, aQueue);
    for (std::size_t i = 0; i < aQueue.size(); ++i)
    {
        const auto [old, cur] = aQueue[i];
        CompareLevel(shown, old, next, cur, changes, aQueue);
    }
    return changes;
}

void InsertSortedCopies(CVariableSigTree& target, CVariableSigTree::iterator parent, std::vector<iterator> aSources,
                        const std::function<void(iterator, CVariableSigTree::iterator)>& fnChildren)
{
    SortInVariableOrder(aSources);
    // Each source goes before the first sibling greater than it, as AppendSorted puts it; the
    // sources rise, so that place only moves on.
    iterator before = target.first_of(parent);
    std::vector<std::pair<iterator, iterator>> aCopies;
    aCopies.reserve(aSources.size());
    for (const iterator& source : aSources)
    {
        while (before.node && !(*source < *before))
            before = tree<CPhpVariable>::next_sibling(before);
        const iterator copy = target.insert(parent, before, *source);
        target.sigInserted(copy);
        aCopies.emplace_back(source, copy);
    }
    for (const auto& [source, copy] : aCopies)
    {
        if (fnChildren)
            fnChildren(source, copy);
        else if (tree<CPhpVariable>::first_child(source).node)
            InsertSortedCopies(target, copy, ChildrenOf(source));
    }
}

} // namespace QM::Stepper
