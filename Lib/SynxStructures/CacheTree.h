#pragma once
// A tree of positioned records that outlives re-parses: its nodes follow text
// edits (shift and erase), a re-parse finds its nodes again instead of making
// new ones, and what a re-parse did not confirm is dropped. Each tree gives
// the record-specific rules; this base walks the tree.

#include "Lib/SynxStructures/ChildIndex.h"
#include "Lib/SynxStructures/Tree.h"
#include "Lib/buffer/TextPoint.h"

namespace QM::SyntaxParser
{

template <class T> class CCacheTree : public tree<T>
{
public:
    using iterator = typename tree<T>::iterator;
    using CTextPoint = QM::Base::CTextPoint;

    // Whether an existing node stands for the new record.
    virtual bool IsSameNode(iterator node, const T& value) = 0;
    // Refreshes a matched node from the new record and marks it used.
    virtual void UpdateNode(iterator node, const T& value) = 0;
    // Whether deleting [from, to) takes the node away (may trim the node).
    virtual bool IsInRange(iterator node, const CTextPoint& from, const CTextPoint& to) = 0;
    // Whether the node starts on a later line than pos with no line shift pending.
    virtual bool IsAfterChange(iterator node, const CTextPoint& pos) = 0;
    // Moves the node's positions for a change at pos by the pending shifts.
    virtual void ShiftNode(iterator node, const CTextPoint& pos) = 0;
    // Erases the nodes of the re-parse range that the pass did not confirm; unmarks the others.
    virtual void RemoveUnused() = 0;

    // The child of parent that stands for value (refreshed), or a new sorted child. Trees whose
    // nodes match only at their own start find the candidates through the child index.
    virtual iterator FindOrAddChild(iterator parent, const T& value)
    {
        CTextPoint pt;
        const bool bKeyed = StartKey(value, pt);
        if (!bKeyed || HasFewChildren(parent))
        {
            for (iterator c = parent->first_child; c; c = c->next_sibling)
            {
                if (IsSameNode(c, value))
                {
                    UpdateNode(c, value);
                    return c;
                }
            }
            m_bResynced = false;
            const std::size_t nBefore = this->edit_count();
            const iterator n = AddChild(parent, value);
            // The index of the parents it holds stays whole across this addition.
            if (bKeyed)
                m_index.Added(parent, n, pt, nBefore, this->edit_count());
            return n;
        }
        const auto NodeStart = [this](iterator c)
        {
            CTextPoint at;
            StartKey(c->data, at);
            return at;
        };
        if (const std::vector<iterator>* pSame = m_index.Find(parent, pt, this->edit_count(), NodeStart))
        {
            iterator found = nullptr;
            int nFound = 0;
            for (iterator c : *pSame)
                if (IsSameNode(c, value))
                {
                    found = c;
                    ++nFound;
                }
            // Several matches: the first in sibling order stands for the record.
            if (nFound > 1)
                for (iterator c = parent->first_child; c; c = c->next_sibling)
                    if (NodeStart(c) == pt && IsSameNode(c, value))
                    {
                        found = c;
                        break;
                    }
            if (found)
            {
                UpdateNode(found, value);
                return found;
            }
        }
        m_bResynced = false;
        const std::size_t nBefore = this->edit_count();
        const iterator n = AddChild(parent, value);
        m_index.Added(parent, n, pt, nBefore, this->edit_count());
        return n;
    }
    // Whether parent's children are few enough to be searched by a walk: an index of every
    // parent would cost more memory than the walks cost time (a large file's brackets).
    static bool HasFewChildren(iterator parent)
    {
        constexpr int kIndexedChildren = 32;
        int n = 0;
        for (iterator c = parent->first_child; c; c = c->next_sibling)
            if (++n >= kIndexedChildren)
                return false;
        return true;
    }
    // A parser moved the node's start in place: the index finds it at its new start.
    void OnStartMoved(iterator node)
    {
        CTextPoint pt;
        if (StartKey(node->data, pt))
            m_index.Moved(node, pt, this->edit_count());
    }
    // Adds value as a child of parent in the tree's sibling order.
    virtual iterator AddChild(iterator parent, const T& value) = 0;

    // Text from..to was inserted.
    void OnTextInserted(const CTextPoint& from, const CTextPoint& to)
    {
        m_nShiftX = to.x - from.x;
        m_nShiftY = to.y - from.y;
        ShiftAll(from);
    }
    // Text from..to was (or is about to be) deleted.
    void OnTextDeleted(const CTextPoint& from, const CTextPoint& to)
    {
        m_nShiftX = from.x - to.x;
        m_nShiftY = from.y - to.y;
        // One walk, as every keystroke in a large file pays for it: a node the deletion takes
        // away goes with what it holds, the others move. Each node's answers depend on its own
        // positions only, so this is what erasing everything first and then moving gives.
        m_index.Drop();
        for (iterator n = this->begin(); n;)
        {
            if (IsInRange(n, from, to))
            {
                n = this->erase(n);
                continue;
            }
            if (!IsAfterChange(n, to))
                ShiftNode(n, to);
            n = tree<T>::next(n);
        }
    }

    int m_nShiftX = 0;
    int m_nShiftY = 0;
    // Set when a re-parse matches a node after m_ptSync; cleared when it must add one.
    bool m_bResynced = false;
    CTextPoint m_ptRangeStart;
    CTextPoint m_ptRangeEnd;
    CTextPoint m_ptSync;

protected:
    // Trees whose nodes match a record only when both start at the same place (what the child
    // index relies on) give that start here.
    virtual bool StartKey(const T&, CTextPoint&) const { return false; }

    void ShiftAll(const CTextPoint& pos)
    {
        m_index.Drop();
        for (iterator n = this->begin(); n; n = tree<T>::next(n))
            if (!IsAfterChange(n, pos))
                ShiftNode(n, pos);
    }
    // Erases the unmarked nodes for which bInRange holds, unmarks the rest.
    // Top-level nodes are the roots a parser keeps for the whole life of the
    // tree: they stay.
    template <class F> void RemoveUnusedWhere(F bInRange)
    {
        for (iterator n = this->begin(); n;)
        {
            if (n->parent && !n->data.m_bUsed && bInRange(n->data))
                n = this->erase(n);
            else
            {
                n->data.m_bUsed = 0;
                n = tree<T>::next(n);
            }
        }
    }
    // Moves one position for a change at pos: columns only on pos's line.
    void Move(CTextPoint& pt, const CTextPoint& pos) const
    {
        if (pt.y == pos.y)
            pt.x += m_nShiftX;
        pt.y += m_nShiftY;
    }
    void MoveIfAtOrAfter(CTextPoint& pt, const CTextPoint& pos) const
    {
        if (pt >= pos)
            Move(pt, pos);
    }
    void MoveIfAfter(CTextPoint& pt, const CTextPoint& pos) const
    {
        if (pt > pos)
            Move(pt, pos);
    }
    bool StartsAfterChange(const CTextPoint& start, const CTextPoint& pos) const
    {
        return start >= pos && m_nShiftY == 0 && start.y != pos.y;
    }

private:
    CChildIndex<tree_node_<T>> m_index;
};

} // namespace QM::SyntaxParser
