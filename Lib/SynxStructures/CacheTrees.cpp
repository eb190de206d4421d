#include "Lib/SynxStructures/CacheTrees.h"

#include "Lib/SynxStructures/NodeOrder.h"

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{
// Kinds whose end moves with text typed exactly at it: what is still being
// read grows with what is typed.
bool IsOpenKind(int nKind)
{
    return nKind == XML_ELEMENT || nKind == XML_START_TAG || nKind == XML_TAG_NAME ||
           nKind == XML_ATTRIBUTE || nKind == XML_ATTRIBUTE_VALUE_OPEN;
}
} // namespace

// ---- semantic tree

bool CSemanticTree::IsSameNode(iterator node, const SSemanticTreeNode& value)
{
    const SSemanticTreeNode& n = node->data;
    return n.m_pRegion == value.m_pRegion && n.m_ptStart == value.m_ptStart &&
           (n.m_Data > XML_VOID_ELEMENT || n.m_sName == value.m_sName);
}

void CSemanticTree::UpdateNode(iterator node, const SSemanticTreeNode& value)
{
    node->data.m_sName = value.m_sName;
    node->data.m_bUsed = 1;
    if (value.m_ptStart > m_ptSync)
        m_bResynced = true;
}

bool CSemanticTree::IsInRange(iterator node, const CTextPoint& from, const CTextPoint& to)
{
    // The top (the language's root, at the text's start) holds the tree: text deleted from the
    // start takes the nodes it held, never the tree itself.
    return node->parent && from <= node->data.m_ptStart && node->data.m_ptStart < to;
}

bool CSemanticTree::IsAfterChange(iterator node, const CTextPoint& pos)
{
    return StartsAfterChange(node->data.m_ptStart, pos);
}

void CSemanticTree::ShiftNode(iterator node, const CTextPoint& pos)
{
    CTextPoint& s = node->data.m_ptStart;
    CTextPoint& e = node->data.m_ptEnd;
    if (s.y > pos.y)
    {
        s.y += m_nShiftY;
        e.y += m_nShiftY;
    }
    else if (s.y == pos.y && s.x >= pos.x)
    {
        if (e.y == s.y)
            e.x += m_nShiftX;
        s.x += m_nShiftX;
        s.y += m_nShiftY;
        e.y += m_nShiftY;
    }
    else if (m_nShiftY < 0 || (m_nShiftY == 0 && m_nShiftX < 0))
    {
        // A deletion, pos its end, the node begun before it: an end at the deletion's end or
        // inside what went is now its start (the deleted text's end moves there as the text
        // after it does; left where it was, the end would stand as far past the node's text as
        // the deletion was long, a rule whose body was rewritten lines past its style element).
        if (e >= pos)
            Move(e, pos);
        else if (const CTextPoint from(pos.x + m_nShiftX, pos.y + m_nShiftY); e > from)
            e = from;
    }
    else if (IsOpenKind(node->data.m_Data))
        MoveIfAtOrAfter(e, pos);
    else
        MoveIfAfter(e, pos);
    // The brace that opens a body moves with the text like any position in it.
    // Only a node with details has a body (and its details' block).
    if (node->data.m_Info->m_ptBody != CTextPoint(-1, -1))
        MoveIfAtOrAfter(node->data.m_Info.Edit().m_ptBody, pos);
}

void CSemanticTree::AddLines(const SSemanticTreeNode& value, int& nFirst, int& nLast) const
{
    AddLine(value.m_ptStart, nFirst, nLast);
    AddLine(value.m_ptEnd, nFirst, nLast);
    if (value.m_Info->m_ptBody != CTextPoint(-1, -1))
        AddLine(value.m_Info->m_ptBody, nFirst, nLast);
}

void CSemanticTree::RemoveUnused()
{
    RemoveUnusedWhere([this](const SSemanticTreeNode& n)
                      { return n.m_ptStart >= m_ptRangeStart && n.m_ptEnd <= m_ptRangeEnd; });
}

CSemanticTree::iterator CSemanticTree::AddChild(iterator parent, const SSemanticTreeNode& value)
{
    // Siblings stand in order: a record that sorts after the last one goes to the end at once
    // (a pass adds most of its nodes so).
    if (!parent->last_child || !SortsAfter(parent->last_child->data, value))
        return insert(parent, nullptr, value);
    iterator before = parent->first_child;
    while (before && !SortsAfter(before->data, value))
        before = before->next_sibling;
    return insert(parent, before, value);
}

std::vector<CSemanticTree::iterator> CSemanticTree::ContainmentChain(const CTextPoint& pt) const
{
    std::vector<iterator> aChain;
    // Asked with every edit and caret move: of a file's thousands of top-level declarations (or
    // a class's members) those on the line are found by the index, level by level.
    const auto Holds = [&](const SSemanticTreeNode& n) { return n.m_ptStart <= pt && pt <= n.m_ptEnd; };
    std::vector<iterator> aNear;
    for (iterator parent = begin(); parent;)
    {
        parent = FirstChildWhere(parent, pt.y, Holds, aNear);
        if (parent)
            aChain.push_back(parent);
    }
    return aChain;
}

// ---- functions tree

CFunctionsTree::CFunctionsTree()
{
    append_top(SFunctionCall(std::wstring(), CTextPoint(), CTextPoint()));
}

bool CFunctionsTree::IsSameNode(iterator node, const SFunctionCall& value)
{
    return node->data.m_ptStart == value.m_ptStart;
}

void CFunctionsTree::UpdateNode(iterator node, const SFunctionCall& value)
{
    node->data.m_sName = value.m_sName;
    node->data.m_bUsed = 1;
    if (value.m_ptStart > m_ptSync)
        m_bResynced = true;
    else
        node->data.m_aArgs.clear();
}

bool CFunctionsTree::IsInRange(iterator node, const CTextPoint& from, const CTextPoint& to)
{
    return from <= node->data.m_ptStart && node->data.m_ptEnd < to;
}

bool CFunctionsTree::IsAfterChange(iterator node, const CTextPoint& pos)
{
    return StartsAfterChange(node->data.m_ptStart, pos);
}

void CFunctionsTree::ShiftNode(iterator node, const CTextPoint& pos)
{
    SFunctionCall& call = node->data;
    MoveIfAtOrAfter(call.m_ptStart, pos);
    MoveIfAtOrAfter(call.m_ptEnd, pos);
    MoveIfAfter(call.m_ptOpen, pos);
    MoveIfAtOrAfter(call.m_ptClose, pos);
    for (SArgRange& arg : call.m_aArgs)
    {
        MoveIfAtOrAfter(arg.m_ptStart, pos);
        MoveIfAtOrAfter(arg.m_ptEnd, pos);
    }
}

void CFunctionsTree::AddLines(const SFunctionCall& value, int& nFirst, int& nLast) const
{
    for (const CTextPoint& pt : {value.m_ptStart, value.m_ptEnd, value.m_ptOpen, value.m_ptClose})
        AddLine(pt, nFirst, nLast);
    for (const SArgRange& arg : value.m_aArgs)
    {
        AddLine(arg.m_ptStart, nFirst, nLast);
        AddLine(arg.m_ptEnd, nFirst, nLast);
    }
}

void CFunctionsTree::RemoveUnused()
{
    RemoveUnusedWhere([this](const SFunctionCall& c)
                      { return c.m_ptStart >= m_ptRangeStart && c.m_ptEnd <= m_ptRangeEnd; });
}

CFunctionsTree::iterator CFunctionsTree::AddChild(iterator parent, const SFunctionCall& value)
{
    if (!parent->last_child || parent->last_child->data.m_ptStart < value.m_ptStart)
        return insert(parent, nullptr, value);
    iterator before = parent->first_child;
    while (before && before->data.m_ptStart < value.m_ptStart)
        before = before->next_sibling;
    while (before && before->data.m_sName == value.m_sName && before->data.m_ptStart == value.m_ptStart &&
           before->data.m_ptEnd == value.m_ptEnd)
        before = before->next_sibling;
    return insert(parent, before, value);
}

// ---- bracket tree

CBracketTree::CBracketTree()
{
    m_itCurrent = append_top(SBracketKeeper());
    // The caret's pair is the first of the root's children around it.
    KeepChildOrder();
}

CBracketTree::CBracketTree(const CBracketTree& t) : CCacheTree<SBracketKeeper>(t)
{
    m_itCurrent = t.m_itCurrent ? at_path(index_path(t.m_itCurrent)) : begin();
}

CBracketTree& CBracketTree::operator=(const CBracketTree& t)
{
    if (this != &t)
    {
        CCacheTree<SBracketKeeper>::operator=(t);
        m_itCurrent = t.m_itCurrent ? at_path(index_path(t.m_itCurrent)) : begin();
    }
    return *this;
}

bool CBracketTree::IsInRange(iterator node, const CTextPoint& from, const CTextPoint& to)
{
    SBracketKeeper& pair = node->data;
    if (pair.LiesWithin(from, to))
        return true;
    const auto Hit = [&](const CTextPoint& start, const CTextPoint& end)
    { return (from <= start && start < to) || (from < end && end <= to); };
    if (pair.HasOpening() && Hit(pair.m_ptOpenStart, pair.m_ptOpenEnd))
    {
        pair.m_ptOpenStart = pair.m_ptOpenEnd = CTextPoint();
        pair.m_bClosed = 0;
    }
    if (pair.HasClosing() && Hit(pair.m_ptCloseStart, pair.m_ptCloseEnd))
    {
        pair.m_ptCloseStart = pair.m_ptCloseEnd = CTextPoint();
        pair.m_bClosed = 0;
    }
    return false;
}

bool CBracketTree::IsAfterChange(iterator node, const CTextPoint& pos)
{
    return node->data.HasOpening() && StartsAfterChange(node->data.m_ptOpenStart, pos);
}

void CBracketTree::ShiftNode(iterator node, const CTextPoint& pos)
{
    // Absent brackets stay at (0, 0): moving them would make them look present.
    SBracketKeeper& pair = node->data;
    if (pair.HasOpening())
    {
        MoveIfAtOrAfter(pair.m_ptOpenStart, pos);
        MoveIfAfter(pair.m_ptOpenEnd, pos);
        MoveIfAfter(pair.m_ptContentStart, pos);
    }
    if (pair.m_ptCloseEnd != CTextPoint())
    {
        MoveIfAtOrAfter(pair.m_ptCloseStart, pos);
        MoveIfAfter(pair.m_ptCloseEnd, pos);
    }
}

void CBracketTree::AddLines(const SBracketKeeper& value, int& nFirst, int& nLast) const
{
    // Absent brackets stand at (0, 0): no edit reads or moves them.
    if (value.HasOpening())
    {
        AddLine(value.m_ptOpenStart, nFirst, nLast);
        AddLine(value.m_ptOpenEnd, nFirst, nLast);
        AddLine(value.m_ptContentStart, nFirst, nLast);
    }
    if (value.HasClosing())
    {
        AddLine(value.m_ptCloseStart, nFirst, nLast);
        AddLine(value.m_ptCloseEnd, nFirst, nLast);
    }
}

void CBracketTree::RemoveUnused()
{
    RemoveUnusedWhere(
        [this](const SBracketKeeper& pair)
        {
            const auto Inside = [this](const CTextPoint& pt)
            { return m_ptRangeStart <= pt && pt <= m_ptRangeEnd; };
            return pair.HasOpening() ? Inside(pair.m_ptOpenStart) : Inside(pair.m_ptCloseEnd);
        });
}

CBracketTree::iterator CBracketTree::AddChild(iterator parent, const SBracketKeeper& value)
{
    const CTextPoint key = value.SortKey();
    // A pass adds the pairs in text order: after the last child, without a walk over a level
    // that may hold thousands of siblings.
    if (!parent->last_child || parent->last_child->data.SortKey() < key)
        return insert(parent, nullptr, value);
    iterator before = parent->first_child;
    while (before && (before->data.SortKey() < key || before->data == value))
        before = before->next_sibling;
    return insert(parent, before, value);
}

CBracketTree::iterator CBracketTree::FindOrAddPair(iterator parent, const SBracketKeeper& value)
{
    // The siblings stand by their sort key, and a match has the value's: none when the last one
    // sorts before it.
    const bool bAfterAll = !parent->last_child || parent->last_child->data.SortKey() < value.SortKey();
    for (iterator c = bAfterAll ? nullptr : static_cast<iterator>(parent->first_child); c; c = c->next_sibling)
    {
        SBracketKeeper& pair = c->data;
        if (pair.m_ptOpenStart != value.m_ptOpenStart || pair.m_ptOpenEnd != value.m_ptOpenEnd)
            continue;
        if (pair.HasOpening())
        {
            pair.m_bUsed = 1;
            if (value.m_ptOpenStart > m_ptSync)
                m_bResynced = true;
            return c;
        }
        // Closers without an opener share the empty opening: only the closer itself tells them apart.
        if (value.m_ptCloseStart != pair.m_ptCloseStart || value.m_ptCloseEnd != pair.m_ptCloseEnd)
            continue;
        pair.m_bUsed = 1;
        if (value.m_ptCloseStart > m_ptSync)
            m_bResynced = true;
        return c;
    }
    m_bResynced = false;
    // After every sibling (a pass adding the pairs in text order): where AddChild puts it.
    return bAfterAll ? insert(parent, nullptr, value) : AddChild(parent, value);
}

} // namespace QM::SyntaxParser
