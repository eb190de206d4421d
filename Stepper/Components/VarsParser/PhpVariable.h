#pragma once
// The variable records of a stop report: one PHP variable, the tree of a frame's variables, a
// frame of the call stack and the report itself. Plain values: a report is copied whole when it
// crosses from the debug session's thread to the windows.

#include "Lib/TreeCtrl/Tree.h"

#include <string>
#include <vector>

namespace QM::Stepper
{

class CPhpVariable
{
public:
    // The type word as the engine sent it ("LONG", "ARRAY", "SERIATED", ...).
    std::wstring m_sType;
    // An array element is named by its key in square brackets.
    std::wstring m_sName;
    std::wstring m_sValue = L"Item not found";
    // 1 for a reference to a container written earlier in the same frame ("SERIATED").
    int m_nReference = 0;
    // -1 when the record has none, and for a reference.
    int m_nId = -1;
    // For a reference, the identifier it refers to; -2 otherwise.
    int m_nReferencedId = -2;

    friend bool operator==(const CPhpVariable&, const CPhpVariable&) = default;
};

// A frame's variables: the top level holds the frame's variables, an array's or an object's
// members are its children. Copies are deep.
class CVariableTree : public tree<CPhpVariable>
{
public:
    CVariableTree() = default;
    CVariableTree(const CVariableTree& other) { CopyChildrenOf(other, iterator(), iterator()); }
    CVariableTree& operator=(const CVariableTree& other)
    {
        if (this != &other)
        {
            clear();
            CopyChildrenOf(other, iterator(), iterator());
        }
        return *this;
    }
    CVariableTree(CVariableTree&& other) noexcept { swap(other); }
    CVariableTree& operator=(CVariableTree&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            swap(other);
        }
        return *this;
    }

    // Appends copies of the children of `from` in `source` (its top level for the end
    // iterator), with their subtrees, as the last children of `to` (the top level for the end
    // iterator). Calls fnCopied(copy) for every node made, in pre-order.
    template <class Fn = void (*)(iterator)>
    void CopyChildrenOf(const tree<CPhpVariable>& source, iterator from, iterator to, Fn fnCopied = [](iterator) {})
    {
        for (iterator it = source.first_of(from); it.node; it = next_sibling(it))
            CopySubtree(it, to, fnCopied);
    }
    // Appends a copy of the node with its subtree as the last child of `to`.
    template <class Fn = void (*)(iterator)>
    iterator CopySubtree(iterator node, iterator to, Fn fnCopied = [](iterator) {})
    {
        iterator copy = insert(to, iterator(), *node);
        fnCopied(copy);
        for (iterator child = first_child(node); child.node; child = next_sibling(child))
            CopySubtree(child, copy, fnCopied);
        return copy;
    }
};

struct SStackFrame
{
    std::wstring m_sFile;
    // "MAIN" for the script's top level.
    std::wstring m_sFunction;
    int m_nLine = 0;
    // 1 when the engine marked the frame as the one that holds the globals.
    int m_nGlobals = 0;
    // Empty until the frame is parsed.
    CVariableTree m_variables;
    // The variables block as the report carried it.
    std::wstring m_sVariablesText;
    int m_nParsed = 0;
};

struct SStopReport
{
    static constexpr int kValid = 10;
    static constexpr int kReleased = 100;

    int m_nValid = kValid;
    // Innermost first, in report order.
    std::vector<SStackFrame> m_aFrames;
    // Where execution stopped.
    std::wstring m_sFile;
    int m_nLine = 0;
};

} // namespace QM::Stepper
