#pragma once
// The three cache trees: semantic nodes, bracket pairs and function calls.

#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxStructures/CacheTree.h"

namespace QM::SyntaxParser
{

class CSemanticTree : public CCacheTree<SSemanticTreeNode>
{
public:
    CSemanticTree() = default;
    CSemanticTree(const CSemanticTree&) = default;
    CSemanticTree& operator=(const CSemanticTree&) = default;
    ~CSemanticTree() override { m_nValid = 100; }

    bool IsSameNode(iterator node, const SSemanticTreeNode& value) override;
    void UpdateNode(iterator node, const SSemanticTreeNode& value) override;
    bool IsInRange(iterator node, const CTextPoint& from, const CTextPoint& to) override;
    bool IsAfterChange(iterator node, const CTextPoint& pos) override;
    void ShiftNode(iterator node, const CTextPoint& pos) override;
    void RemoveUnused() override;
    iterator AddChild(iterator parent, const SSemanticTreeNode& value) override;

    // The chain of nested nodes that contain pt, outermost first, below the
    // top-level root (the root itself is not part of it).
    std::vector<iterator> ContainmentChain(const CTextPoint& pt) const;

    int m_nValid = 10;

protected:
    bool StartKey(const SSemanticTreeNode& value, CTextPoint& pt) const override
    {
        pt = value.m_ptStart;
        return true;
    }
    void AddLines(const SSemanticTreeNode& value, int& nFirst, int& nLast) const override;
};

class CFunctionsTree : public CCacheTree<SFunctionCall>
{
public:
    // Starts with the empty call that is the parent of all calls.
    CFunctionsTree();

    bool IsSameNode(iterator node, const SFunctionCall& value) override;
    void UpdateNode(iterator node, const SFunctionCall& value) override;
    bool IsInRange(iterator node, const CTextPoint& from, const CTextPoint& to) override;
    bool IsAfterChange(iterator node, const CTextPoint& pos) override;
    void ShiftNode(iterator node, const CTextPoint& pos) override;
    void RemoveUnused() override;
    iterator AddChild(iterator parent, const SFunctionCall& value) override;

protected:
    bool StartKey(const SFunctionCall& value, CTextPoint& pt) const override
    {
        pt = value.m_ptStart;
        return true;
    }
    void AddLines(const SFunctionCall& value, int& nFirst, int& nLast) const override;
};

class CBracketTree : public CCacheTree<SBracketKeeper>
{
public:
    // Starts with the empty root pair, which is also the current pair.
    CBracketTree();
    CBracketTree(const CBracketTree& t);
    CBracketTree& operator=(const CBracketTree& t);

    // Pairs are never matched by the generic search: FindOrAddPair does it.
    bool IsSameNode(iterator, const SBracketKeeper&) override { return false; }
    void UpdateNode(iterator, const SBracketKeeper&) override {}
    // Takes a pair away when the deletion covers it whole; a pair that loses
    // only one bracket keeps the other and is no longer complete.
    bool IsInRange(iterator node, const CTextPoint& from, const CTextPoint& to) override;
    bool IsAfterChange(iterator node, const CTextPoint& pos) override;
    void ShiftNode(iterator node, const CTextPoint& pos) override;
    void RemoveUnused() override;
    iterator AddChild(iterator parent, const SBracketKeeper& value) override;
    virtual iterator FindOrAddPair(iterator parent, const SBracketKeeper& value);
    // As the base's, with the pair under which pairs are added.
    void Exchange(CBracketTree& other)
    {
        CCacheTree<SBracketKeeper>::Exchange(other);
        std::swap(m_itCurrent, other.m_itCurrent);
    }

    // The pair under which a bracket parser adds the next pairs.
    iterator m_itCurrent = nullptr;

protected:
    void AddLines(const SBracketKeeper& value, int& nFirst, int& nLast) const override;
    // A pair left open, or missing a bracket: what the validators mark, and a pair that may
    // enclose positions far from its own lines.
    bool Marked(const SBracketKeeper& pair) const override
    {
        return !pair.m_bClosed || !pair.HasOpening() || !pair.HasClosing();
    }
};

} // namespace QM::SyntaxParser
