#pragma once
// Fills in the members of reference variables ("SERIATED": a variable that stands for another
// of the same frame) in a debugger tree window. The stop report gives such a row only a
// placeholder child, for its expand box; the members are copied from the variable it refers to
// when the row is opened, and again after each new stop for the rows still open.

#include "Stepper/Components/VarKit/PhpVariableAdapter.h"
#include "Stepper/Components/VarsParser/PhpVariable.h"

namespace QM::Stepper
{

class CVariablesSaxParser;

class CSeraitedVarsManager
{
public:
    using iterator = CVariableSigTree::iterator;

    explicit CSeraitedVarsManager(CVariablesSaxParser* pSource = nullptr) : m_pSource(pSource) {}
    virtual ~CSeraitedVarsManager() = default;
    CSeraitedVarsManager(const CSeraitedVarsManager&) = delete;
    CSeraitedVarsManager& operator=(const CSeraitedVarsManager&) = delete;

    // None of the three is owned. The reader's current variables hold what references refer to.
    void SetSource(CVariablesSaxParser* pSource) { m_pSource = pSource; }
    void SetTree(CVariableSigTree* pTree) { m_pTree = pTree; }
    void SetControl(CVariableTreeCtrl* pControl) { m_pControl = pControl; }
    CVariablesSaxParser* GetSource() const { return m_pSource; }
    CVariableSigTree* GetTree() const { return m_pTree; }
    CVariableTreeCtrl* GetControl() const { return m_pControl; }

    // Replaces the node's placeholder child by copies of the members of the variable its record
    // refers to, at their sorted places. Members already there stay; a referred variable that is
    // not in the current frame leaves the node with no children.
    virtual void ExpandReference(iterator node);
    // After a merge: every open reference row of the control is filled again.
    virtual void ReexpandReferences();
    // The control's notice before a row opens or closes: a reference row is filled.
    virtual void OnItemExpanded(iterator node, int nColumn, int nFlags);
    // Before a new stop is merged in: each reference row open in the control gets, in the new
    // stop's tree, the members the record it names has now (a reference there has only its
    // placeholder), so that the merge compares them and shows the changed ones. False when no
    // open row is a reference (nothing changed).
    bool FillOpenReferences(CVariableTree& next) const;
    // The node at the row's place in t: the names from the row up to its top-level ancestor,
    // followed down t through the first sibling of each name. None when a level has no such name.
    static tree<CPhpVariable>::iterator FindTwin(const tree<CPhpVariable>& t, tree<CPhpVariable>::iterator row);

protected:
    // Under the node just filled: the references that name a row they lie under lose their
    // placeholder, so that a cycle shows its repeated node once.
    void EndCycles(iterator node);

    CVariablesSaxParser* m_pSource = nullptr;
    CVariableSigTree* m_pTree = nullptr;
    CVariableTreeCtrl* m_pControl = nullptr;
};

} // namespace QM::Stepper
