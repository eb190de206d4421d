#include "Stepper/Components/VarKit/SeraitedVarsManager.h"

#include "Stepper/Components/VarKit/VariableTreeMerge.h"
#include "Stepper/Components/VarsParser/VariablesSaxParser.h"

namespace QM::Stepper
{

namespace
{
using It = tree<CPhpVariable>::iterator;

// Whether a row above the reference is the container it names, or a reference to it.
bool RepeatsAnAncestor(It reference)
{
    for (It up = tree<CPhpVariable>::parent(reference); up.node; up = tree<CPhpVariable>::parent(up))
        if ((!up->m_nReference && up->m_nId == reference->m_nReferencedId) ||
            (up->m_nReference && up->m_nReferencedId == reference->m_nReferencedId))
            return true;
    return false;
}

// The placeholder a reference row holds for its expand box; none once it was filled.
It PlaceholderOf(It row)
{
    const It first = tree<CPhpVariable>::first_child(row);
    return first.node && first->m_sName.empty() && first->m_sType.empty() ? first : It();
}

// The placeholders of the references below the node that name a row they lie under: the copies'
// own references keep theirs, so that they open in turn, but one of these would only show that
// row again.
std::vector<It> CycleEnds(It node)
{
    std::vector<It> aEnds;
    const It end(It::SkipChildren(node.node));
    for (It it = tree<CPhpVariable>::first_child(node); it.node && it != end; ++it)
        if (it->m_nReference == 1 && RepeatsAnAncestor(it))
            if (const It placeholder = PlaceholderOf(it); placeholder.node)
                aEnds.push_back(placeholder);
    return aEnds;
}
} // namespace

void CSeraitedVarsManager::ExpandReference(iterator node)
{
    if (!m_pTree || !node.node)
        return;
    const iterator first = PlaceholderOf(node);
    if (!first.node)
        return;
    m_pTree->Erase(first);
    if (!m_pSource)
        return;
    const std::optional<CVariableTree> found = m_pSource->FindVariableById(*node);
    if (!found || found->empty())
        return;
    InsertSortedCopies(*m_pTree, node, ChildrenOf(found->begin()));
    EndCycles(node);
}


void CSeraitedVarsManager::EndCycles(iterator node)
{
    for (const iterator& placeholder : CycleEnds(node))
        m_pTree->Erase(placeholder);
}

tree<CPhpVariable>::iterator CSeraitedVarsManager::FindTwin(const tree<CPhpVariable>& t, It row)
{
    std::vector<const std::wstring*> aNames;
    for (It it = row; it.node; it = tree<CPhpVariable>::parent(it))
        aNames.push_back(&it->m_sName);
    It parent;
    for (auto itName = aNames.rbegin(); itName != aNames.rend(); ++itName)
    {
        It found = t.first_of(parent);
        while (found.node && found->m_sName != **itName)
            found = tree<CPhpVariable>::next_sibling(found);
        if (!found.node)
            return It();
        parent = found;
    }
    return parent;
}

bool CSeraitedVarsManager::FillOpenReferences(CVariableTree& next) const
{
    if (!m_pControl || !m_pSource)
        return false;
    bool bAny = false;
    // In pre-order, so that a reference opened inside another is found once its parent is filled.
    for (const iterator& row : m_pControl->GetExpandedNodes())
    {
        if (row->m_nReference != 1)
            continue;
        bAny = true;
        const It twin = FindTwin(next, row);
        const It placeholder = twin.node && twin->m_nReference == 1 ? PlaceholderOf(twin) : It();
        if (!placeholder.node)
            continue;
        next.erase(placeholder);
        const std::optional<CVariableTree> found = m_pSource->FindVariableById(*twin);
        if (!found || found->empty())
            continue;
        next.CopyChildrenOf(*found, found->begin(), twin);
        for (const It& end : CycleEnds(twin))
            next.erase(end);
    }
    return bAny;
}

void CSeraitedVarsManager::ReexpandReferences()
{
    if (!m_pControl || !m_pTree)
        return;
    // The control knows only nodes of the shown tree: a row that the merge removed has no
    // state left and is not among them.
    for (const iterator& node : m_pControl->GetExpandedNodes())
        if (node->m_nReference == 1)
            ExpandReference(node);
}

void CSeraitedVarsManager::OnItemExpanded(iterator node, int, int)
{
    if (node.node && node->m_nReference == 1)
        ExpandReference(node);
}

} // namespace QM::Stepper
