#include "Stepper/Components/VarKit/SeraitedVarsManager.h"

#include "Stepper/Components/VarKit/VariableTreeMerge.h"
#include "Stepper/Components/VarsParser/VariablesSaxParser.h"

namespace QM::Stepper
{

void CSeraitedVarsManager::ExpandReference(iterator node)
{
    if (!m_pTree || !node.node)
        return;
    const iterator first = tree<CPhpVariable>::first_child(node);
    if (!first.node)
        return;
    if (!first->m_sName.empty() || !first->m_sType.empty())
        return;
    m_pTree->Erase(first);
    if (!m_pSource)
        return;
    const std::optional<CVariableTree> found = m_pSource->FindVariableById(*node);
    if (!found || found->empty())
        return;
    InsertSortedCopies(*m_pTree, node, ChildrenOf(found->begin()));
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
