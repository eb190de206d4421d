#pragma once
// A tree of positioned records that outlives re-parses: its nodes follow text
// edits (shift and erase), a re-parse finds its nodes again instead of making
// new ones, and what a re-parse did not confirm is dropped. Each tree gives
// the record-specific rules; this base walks the tree.

#include "Lib/SynxStructures/ChildIndex.h"
#include "Lib/SynxStructures/Tree.h"
#include "Lib/SynxStructures/WideChildren.h"
#include "Lib/buffer/TextPoint.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

// The lines a tree's subtrees still owe (see CCacheTree::DeferLineMoves). It comes before the
// tree's nodes among the bases: a copy or an assignment from a tree has the source's positions
// moved before its nodes are copied, and the copy owes nothing.
template <class Node> class CDeferredLines
{
public:
    CDeferredLines() = default;
    CDeferredLines(const CDeferredLines& other) { other.SettleLines(); }
    CDeferredLines& operator=(const CDeferredLines& other)
    {
        other.SettleLines();
        // The nodes this tree held go or are written over by the copy.
        m_owed.clear();
        return *this;
    }
    virtual ~CDeferredLines() = default;
    // Moves every node that still owes lines.
    virtual void SettleLines() const = 0;

protected:
    // What the descendants of each node (not the node itself) owe: lines to add to every
    // position and to their line index.
    mutable std::unordered_map<Node*, int> m_owed;
    bool m_bDefer = false;
};

template <class T> class CCacheTree : private CDeferredLines<tree_node_<T>>, public tree<T>
{
    using CDeferredLines<tree_node_<T>>::m_owed;
    using CDeferredLines<tree_node_<T>>::m_bDefer;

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
        SettleLines();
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
        // Positions before from stay; without a line shift, those on later lines too.
        if (LinesIndexed())
        {
            ShiftIndexed(from, nullptr, from.y, m_nShiftY == 0 ? from.y : INT_MAX);
            return;
        }
        SettleLines();
        ShiftAll(from);
    }
    // Text from..to was (or is about to be) deleted.
    void OnTextDeleted(const CTextPoint& from, const CTextPoint& to)
    {
        m_nShiftX = from.x - to.x;
        m_nShiftY = from.y - to.y;
        if (LinesIndexed())
        {
            const CTextPoint aDeleted[2] = {from, to};
            ShiftIndexed(to, aDeleted, from.y, m_nShiftY == 0 ? to.y : INT_MAX);
            return;
        }
        // One walk, as every keystroke in a large file pays for it: a node the deletion takes
        // away goes with what it holds, the others move. Each node's answers depend on its own
        // positions only, so this is what erasing everything first and then moving gives.
        SettleLines();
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

    // Moves one node as the edit's walk over its tree moves it, for a copy of the node made
    // before the edit reached the node it was copied from. Answers false where the walk takes
    // the node away (a copier sees that its source changed shape and begins again).
    bool MoveForEdit(iterator n, const CTextPoint& from, const CTextPoint& to, bool bInsert)
    {
        SettleLines();
        m_nShiftX = bInsert ? to.x - from.x : from.x - to.x;
        m_nShiftY = bInsert ? to.y - from.y : from.y - to.y;
        if (!bInsert && IsInRange(n, from, to))
            return false;
        const CTextPoint& pos = bInsert ? from : to;
        if (!IsAfterChange(n, pos))
            ShiftNode(n, pos);
        return true;
    }

    // The line index: every node knows the lines its subtree's positions lie on (a cover: wider
    // is allowed), so that an edit walks only into the subtrees it moves or takes away, not over
    // every node of a large file. A tree keeps it once built, through its own edits and the
    // changes below; any other change to its nodes drops it, and edits walk every node again.
    void IndexLines()
    {
        SettleLines();
        if (m_built.nEdits == this->edit_count())
        {
            // The builder indexed every node as it went (see IndexBuilt): only the wide nodes'
            // spans are taken, from the nodes it found wide.
            m_wide.Clear();
            for (const iterator n : m_built.aWide)
                m_wide.Take(n);
        }
        else
        {
            for (iterator n = this->begin(); n; n = n->next_sibling)
                IndexSubtree(n);
            m_wide.Build(this->begin());
        }
        m_built = SBuiltIndex();
        m_linesIndexed.nEdits = this->edit_count();
        m_wideMark.nEdits = this->edit_count();
    }
    // The line index made as the tree is built, while its nodes are fresh in the cache, instead
    // of by a walk over every node at the next IndexLines (a large file's thousands of bracket
    // pairs): the builder hands each node here once its children are all handed here and
    // nothing of it changes any more (and again after any later change), then calls Built. The
    // index is trusted while the tree links and unlinks nothing after Built; a builder that
    // drops or moves nodes before it forgets it (ForgetBuilt).
    void IndexBuilt(iterator n)
    {
        if (IndexNode(n) >= CWideChildren<tree_node_<T>>::kWide)
            m_built.aWide.push_back(n);
    }
    void Built() { m_built.nEdits = this->edit_count(); }
    void ForgetBuilt() { m_built = SBuiltIndex(); }
    bool LinesIndexed() const { return m_linesIndexed.nEdits == this->edit_count(); }
    // The children of a node that may hold a position on the line, by the index: those whose
    // lines meet it and those whose subtrees are marked, in no particular order and perhaps more
    // than once. False when the index cannot tell (not whole, or a node with few children,
    // which a walk over them serves as well).
    bool ChildrenNear(iterator top, int nLine, std::vector<iterator>& aChildren) const
    {
        aChildren.clear();
        if (!(LinesIndexed() && WideWhole()))
        {
            SettleChildren(top);
            return false;
        }
        // Only the children handed out are read: those a line break left owing lines settle
        // here, the others stay as they are.
        PushOwed(top);
        if (m_wide.ChildrenNear(top, nLine, aChildren, OweFn()))
            return true;
        SettleChildren(top);
        return false;
    }
    // Of children of a node that ChildrenNear gave, the first in sibling order; null when the
    // tree keeps no such order (see KeepChildOrder).
    iterator FirstChildOf(iterator top, const std::vector<iterator>& aChildren) const
    {
        return WideWhole() ? m_wide.FirstOf(top, aChildren) : nullptr;
    }
    // The first child of parent, in sibling order, that fnHolds accepts; null when none does.
    // fnHolds may accept only children with a position on nLine or a marked subtree: those are
    // found by the index where it knows them, the others are walked. aNear is room for the
    // search.
    template <class F>
    iterator FirstChildWhere(iterator parent, int nLine, const F& fnHolds, std::vector<iterator>& aNear) const
    {
        if (ChildrenNear(parent, nLine, aNear))
        {
            std::erase_if(aNear, [&](iterator c) { return !fnHolds(c->data); });
            if (aNear.empty())
                return nullptr;
            std::sort(aNear.begin(), aNear.end());
            aNear.erase(std::unique(aNear.begin(), aNear.end()), aNear.end());
            if (aNear.size() == 1)
                return aNear.front();
            if (const iterator first = FirstChildOf(parent, aNear))
                return first;
            // The walk below reads every child.
            SettleChildren(parent);
        }
        for (iterator c = parent->first_child; c; c = c->next_sibling)
            if (fnHolds(c->data))
                return c;
        return nullptr;
    }
    // Calls fn, in the order of a walk over every node, with each node whose record Marked
    // accepts, stepping over the subtrees the index knows hold none. False, calling nothing,
    // when the index is not whole. Asked after every pass: of a wide node (the root of a file's
    // thousands of blocks) only the marked children are met, not every child to learn which.
    template <class F> bool ForEachMarked(F&& fn) const
    {
        if (!LinesIndexed())
            return false;
        const bool bWide = WideWhole();
        // The nodes still to meet, the next one last; without recursion, as brackets nest deep.
        std::vector<iterator> aPending;
        std::vector<iterator> aChildren;
        const auto PushReversed = [&](iterator first)
        {
            const std::size_t nFrom = aPending.size();
            for (iterator c = first; c; c = c->next_sibling)
                if (c->marked)
                    aPending.push_back(c);
            std::reverse(aPending.begin() + static_cast<std::ptrdiff_t>(nFrom), aPending.end());
        };
        PushReversed(this->begin());
        while (!aPending.empty())
        {
            const iterator n = aPending.back();
            aPending.pop_back();
            if (Marked(n->data))
                fn(n);
            if (!n->first_child)
                continue;
            // The marked children never owe lines (see CWideChildren): the others stay unread.
            PushOwed(n);
            if (bWide && m_wide.MarkedInOrder(n, aChildren))
            {
                for (auto it = aChildren.rbegin(); it != aChildren.rend(); ++it)
                    if ((*it)->marked)
                        aPending.push_back(*it);
            }
            else
            {
                SettleChildren(n);
                PushReversed(n->first_child);
            }
        }
        return true;
    }
    // Puts a copy of from's subtree (from any tree) among parent's children before `before`, as
    // tree::insert_subtree does, and keeps the line index.
    iterator InsertIndexed(iterator parent, iterator before, iterator from)
    {
        SettleLines();
        const bool bIndexed = LinesIndexed();
        const bool bWide = bIndexed && WideWhole();
        const iterator n = this->insert_subtree(parent, before, from);
        if (bIndexed)
        {
            IndexSubtree(n);
            if (bWide && parent)
                m_wide.Added(parent, n);
            for (iterator p = parent; p; p = p->parent)
            {
                const int nOldFirst = p->first_line;
                const int nOldLast = p->last_line;
                const bool bOldMarked = p->marked;
                p->first_line = std::min(p->first_line, n->first_line);
                p->last_line = std::max<int>(p->last_line, n->last_line);
                p->marked = p->marked || n->marked;
                // A wide node above learns that its child on the way up now covers more.
                if (bWide && p->parent &&
                    (p->first_line != nOldFirst || p->last_line != nOldLast || p->marked != bOldMarked))
                    m_wide.Widened(p->parent, p, nOldFirst);
            }
            m_linesIndexed.nEdits = this->edit_count();
        }
        if (bWide)
            m_wideMark.nEdits = this->edit_count();
        return n;
    }
    // Erases n with its subtree, as tree::erase does, and keeps the line index: what is left
    // lies within the lines it did.
    iterator EraseIndexed(iterator n)
    {
        SettleLines();
        const bool bIndexed = LinesIndexed();
        const bool bWide = bIndexed && WideWhole();
        if (bWide)
            ForgetWide(n, n->parent);
        const iterator pNext = this->erase(n);
        if (bIndexed)
            m_linesIndexed.nEdits = this->edit_count();
        if (bWide)
            m_wideMark.nEdits = this->edit_count();
        return pNext;
    }

    // An edit across lines in a large file would move every node after it, up to millions of
    // them in the user-interface thread's keystroke. A tree that defers those moves (the
    // keeper's stored trees) moves only the nodes the edit's walk meets: a subtree that lies
    // wholly on later lines has its top node moved (positions and line index) and its
    // descendants owe the lines, a sum over the edits, until something reads them. So an edit
    // meets the children of the nodes on the way to its line, not what lies below them. Every
    // reading of a node's children here settles what they owe first (SettleChildren), and what
    // reads the nodes otherwise (walks over every node, copies, merges) settles the whole tree
    // first (SettleLines). Only the line index's readers are served without that; nodes read in
    // place from outside must be settled by whoever hands them out.
    void DeferLineMoves() { m_bDefer = true; }
    void SettleLines() const override
    {
        // What wide nodes' children owe in their spans becomes what those children's
        // descendants owe, their own positions moved: the walk below passes it on.
        WideMutable().SettleAll(OweFn());
        if (m_owed.empty())
            return;
        std::unordered_map<iterator, int> owed;
        owed.swap(m_owed);
        // Each subtree that owes lines once, from its highest owing node down: a descendant that
        // owes lines itself passes those on besides (it owes them from an earlier edit, when its
        // ancestors were moved already).
        std::vector<std::pair<iterator, int>> aPending;
        for (const auto& [top, nLines] : owed)
        {
            bool bWithin = false;
            for (iterator p = top->parent; p && !bWithin; p = p->parent)
                bWithin = owed.contains(p);
            if (bWithin)
                continue;
            aPending.clear();
            for (iterator c = top->first_child; c; c = c->next_sibling)
                aPending.emplace_back(c, nLines);
            SpansMoved(top, nLines);
            while (!aPending.empty())
            {
                const auto [n, nOwed] = aPending.back();
                aPending.pop_back();
                MoveLines(n, nOwed);
                int nBelow = nOwed;
                if (const auto it = owed.find(n); it != owed.end())
                    nBelow += it->second;
                if (!n->first_child)
                    continue;
                for (iterator c = n->first_child; c; c = c->next_sibling)
                    aPending.emplace_back(c, nBelow);
                SpansMoved(n, nBelow);
            }
        }
    }
    // Moves what n's children owe (n's own positions are current whenever n can be reached
    // without passing a node that owes lines); their descendants owe it now.
    void SettleChildren(iterator n) const
    {
        PushOwed(n);
        WideMutable().SettleChildren(n, OweFn());
    }
    // The node after n in the tree's order for a reader that reads the nodes in place while edits'
    // lines are still owed: n's children are settled before the walk goes into them. A walk from
    // the root that reads every node it is handed reads current positions, without the whole tree
    // settled at once first (a large file's pairs, in one hold of the lock, after a line break).
    iterator NextSettled(iterator n) const
    {
        if (n->first_child)
            SettleChildren(n);
        return tree<T>::next(n);
    }
    // Moves what n's children owe as one to them: a wide n's spans take it when its children's
    // spans are whole (each child owing it until it is read), every other n's children now.
    void PushOwed(iterator n) const
    {
        if (m_owed.empty())
            return;
        const auto it = m_owed.find(n);
        if (it == m_owed.end())
            return;
        const int nLines = it->second;
        m_owed.erase(it);
        if (m_bDefer && WideWhole() && m_wide.Holds(n))
        {
            int nFirst = INT_MAX;
            int nLast = -1;
            bool bMarked = false;
            WideMutable().MovedAcross(n, INT_MIN, INT_MIN, nLines, OweFn(), nFirst, nLast, bMarked);
            return;
        }
        for (iterator c = n->first_child; c; c = c->next_sibling)
            Owe(c, nLines);
        SpansMoved(n, nLines);
    }
    // The children of n moved by nLines lines: a wide n's spans with them.
    void SpansMoved(iterator n, int nLines) const
    {
        if (nLines != 0 && !m_wide.Empty())
            const_cast<CWideChildren<tree_node_<T>>&>(m_wide).LinesMoved(n, INT_MIN, INT_MIN, nLines);
    }
    // Whether some node still owes lines.
    bool OwesLines() const { return !m_owed.empty() || m_wide.Owes(); }

    // Trades nodes and settings with other, each side's line index going with its nodes: a tree
    // copied and indexed elsewhere goes in without a copy while a lock is held.
    void Exchange(CCacheTree& other)
    {
        this->swap_nodes(other);
        // What the nodes owe goes with them.
        m_owed.swap(other.m_owed);
        std::swap(m_linesIndexed.nEdits, other.m_linesIndexed.nEdits);
        m_wide.Swap(other.m_wide);
        std::swap(m_wideMark.nEdits, other.m_wideMark.nEdits);
        std::swap(m_built.nEdits, other.m_built.nEdits);
        m_built.aWide.swap(other.m_built.aWide);
        // The child index names nodes: each side builds its own again.
        m_index.Drop();
        other.m_index.Drop();
        std::swap(m_nShiftX, other.m_nShiftX);
        std::swap(m_nShiftY, other.m_nShiftY);
        std::swap(m_bResynced, other.m_bResynced);
        std::swap(m_ptRangeStart, other.m_ptRangeStart);
        std::swap(m_ptRangeEnd, other.m_ptRangeEnd);
        std::swap(m_ptSync, other.m_ptSync);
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
    // Widens [nFirst, nLast] by the lines of every position of the record that IsInRange,
    // IsAfterChange or ShiftNode reads or moves.
    virtual void AddLines(const T& value, int& nFirst, int& nLast) const = 0;
    // The records the index marks: its subtrees that hold one are told apart (see ForEachMarked
    // and ChildrenNear). None by default.
    virtual bool Marked(const T&) const { return false; }
    // The tree asks which of several children comes first (FirstChildOf): a wide node's children
    // are numbered in sibling order from the next index on.
    void KeepChildOrder() { m_wide.KeepOrder(); }
    static void AddLine(const CTextPoint& pt, int& nFirst, int& nLast)
    {
        nFirst = std::min(nFirst, pt.y);
        nLast = std::max(nLast, pt.y);
    }

    void ShiftAll(const CTextPoint& pos)
    {
        SettleLines();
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
        SettleLines();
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
    // Moves n's own positions and line index down by nLines lines: what the edits' walks would
    // have done to a node on a later line than each of their changes, whose positions only
    // change lines. A node with no position at all stays.
    void MoveLines(iterator n, int nLines) const
    {
        if (nLines == 0 || n->first_line > n->last_line)
            return;
        auto* pSelf = const_cast<CCacheTree*>(this);
        const int nShiftX = m_nShiftX;
        const int nShiftY = m_nShiftY;
        pSelf->m_nShiftX = 0;
        pSelf->m_nShiftY = nLines;
        // A change on the line before the node's first: every position it has moves.
        pSelf->ShiftNode(n, CTextPoint(0, n->first_line - 1));
        pSelf->m_nShiftX = nShiftX;
        pSelf->m_nShiftY = nShiftY;
        n->first_line += nLines;
        n->last_line = n->last_line + nLines;
    }
    // Moves n by nLines, its descendants owing them.
    void Owe(iterator n, int nLines) const
    {
        MoveLines(n, nLines);
        if (n->first_child && nLines != 0 && n->first_line <= n->last_line)
            if ((m_owed[n] += nLines) == 0)
                m_owed.erase(n);
    }
    // Before n goes with its subtree: nothing it holds owes lines any more.
    void ForgetOwed(iterator n) const
    {
        if (m_owed.empty())
            return;
        for (iterator d = n;;)
        {
            m_owed.erase(d);
            if (d->first_child)
            {
                d = d->first_child;
                continue;
            }
            while (d != n && !d->next_sibling)
                d = d->parent;
            if (d == n)
                return;
            d = d->next_sibling;
        }
    }
    // A node's lines from its own positions and its children's (indexed already); answers how
    // many children it has.
    int IndexNode(iterator n) const
    {
        // The children's lines are read.
        if (n->first_child && m_wide.Owes())
            SettleChildren(n);
        int nFirst = INT_MAX;
        // No line at all ends before the first: what the node's field holds of "none".
        int nLast = -1;
        bool bMarked = Marked(n->data);
        AddLines(n->data, nFirst, nLast);
        int nChildren = 0;
        for (iterator c = n->first_child; c; c = c->next_sibling)
        {
            nFirst = std::min(nFirst, c->first_line);
            nLast = std::max<int>(nLast, c->last_line);
            bMarked = bMarked || c->marked;
            ++nChildren;
        }
        n->first_line = nFirst;
        n->last_line = nLast;
        n->marked = bMarked;
        return nChildren;
    }
    // Indexes top's subtree, children before their parent, without recursion: a file's
    // brackets may nest deeper than a stack would like.
    void IndexSubtree(iterator top) const
    {
        for (iterator n = top;;)
        {
            while (n->first_child)
                n = n->first_child;
            for (;;)
            {
                IndexNode(n);
                if (n == top)
                    return;
                if (n->next_sibling)
                {
                    n = n->next_sibling;
                    break;
                }
                n = n->parent;
            }
        }
    }
    // The edit's walk over an indexed tree: what the walk over every node does, erasing (when
    // aDeleted names a deletion) and moving, but only in the subtrees whose lines meet [nFirst,
    // nLast]; positions on other lines the edit does not touch. Each node's answers depend on
    // its own positions only, so the order of the subtrees does not matter.
    void ShiftIndexed(const CTextPoint& pos, const CTextPoint* aDeleted, int nFirst, int nLast)
    {
        m_index.Drop();
        // Within one line the children of a wide node are found by their spans, which such an
        // edit leaves covers; an edit across lines moves them, and they are taken again at the
        // next edit within a line (those of a wide node below the top level when it reaches it).
        const bool bOneLine = nFirst == nLast;
        // Across lines the wide nodes' spans move with their children, as the walk leaves a wide
        // node it went into, or when what its children owe is settled (a large file's roots hold
        // thousands: taking them again cost the next edit within a line, and the caret's lookups
        // walked the roots meanwhile).
        const bool bWideAcross = !bOneLine && WideWhole();
        if (!bOneLine && !bWideAcross)
        {
            // What children owe in the spans goes to the nodes before the spans go.
            WideMutable().SettleAll(OweFn());
            m_wide.Clear();
        }
        m_bWideAcross = bWideAcross;
        m_nAcrossFrom = nFirst;
        m_nAcrossLine = pos.y;
        if (bOneLine && !WideWhole())
        {
            // The spans are taken from the children's lines, which must be current.
            WideMutable().SettleAll(OweFn());
            for (iterator top = this->begin(); top; top = top->next_sibling)
                SettleChildren(top);
            m_wide.BuildTops(this->begin());
        }
        for (iterator top = this->begin(); top;)
        {
            const iterator next = top->next_sibling;
            if (!(top->last_line < nFirst || top->first_line > nLast))
            {
                if (bOneLine && m_wide.Holds(top))
                    ShiftWide(top, nullptr, pos, aDeleted, nFirst, nLast);
                else
                    ShiftSubtree(top, nullptr, pos, aDeleted, nFirst, nLast);
            }
            top = next;
        }
        m_bWideAcross = false;
        m_linesIndexed.nEdits = this->edit_count();
        m_wideMark.nEdits = bOneLine || bWideAcross ? this->edit_count() : SIndexMark::kNone;
    }
    // An edit within a line at a wide node: the node and those of its children whose spans meet
    // the line. The node's own lines stay as they were: a cover still. A wide node above it
    // (wideTop) learns when it goes; false when it went.
    bool ShiftWide(iterator top, iterator wideTop, const CTextPoint& pos, const CTextPoint* aDeleted,
                   int nFirst, int nLast)
    {
        // Of the children only those the edit reaches are read (settled as they are found).
        PushOwed(top);
        if (aDeleted && IsInRange(top, aDeleted[0], aDeleted[1]))
        {
            ForgetWide(top, wideTop);
            ForgetOwed(top);
            this->erase(top);
            return false;
        }
        if (!IsAfterChange(top, pos))
            ShiftNode(top, pos);
        top->marked = top->marked || Marked(top->data);
        // Wide nodes nest (a class in a block left open): each level its own list of the reached.
        if (m_aReached.size() <= m_nReachedDepth)
            m_aReached.emplace_back();
        std::vector<iterator>& aReached = m_aReached[m_nReachedDepth++];
        m_wide.ChildrenAt(top, nFirst, aReached, OweFn());
        for (const iterator c : aReached)
            if (!(c->last_line < nFirst || c->first_line > nLast) &&
                ShiftSubtree(c, top, pos, aDeleted, nFirst, nLast) && c->marked)
            {
                // The edit may have marked what it reached (a pair that lost a bracket): the
                // node above learns it, as its index would.
                top->marked = true;
                m_wide.Touched(top, c);
            }
        --m_nReachedDepth;
        return true;
    }
    // An edit across lines at a wide node of a tree that defers: the node, the children whose
    // spans meet the lines from the edit's first to the line after which whole subtrees move
    // (walked as the walk over every node would), and the later children, which move in the
    // spans and owe the lines there, unread. The node's lines are taken from the spans.
    void ShiftWideAcross(iterator top, const CTextPoint& pos, const CTextPoint* aDeleted, int nFirst, int nLast)
    {
        if (!IsAfterChange(top, pos))
            ShiftNode(top, pos);
        if (m_aReached.size() <= m_nReachedDepth)
            m_aReached.emplace_back();
        std::vector<iterator>& aReached = m_aReached[m_nReachedDepth++];
        m_wide.ChildrenMeeting(top, nFirst, pos.y, aReached, OweFn());
        for (const iterator c : aReached)
            ShiftSubtree(c, top, pos, aDeleted, nFirst, nLast);
        --m_nReachedDepth;
        int nTopFirst = INT_MAX;
        int nTopLast = -1;
        bool bMarked = Marked(top->data);
        AddLines(top->data, nTopFirst, nTopLast);
        m_wide.MovedAcross(top, nFirst, pos.y, m_nShiftY, OweFn(), nTopFirst, nTopLast, bMarked);
        top->first_line = nTopFirst;
        top->last_line = nTopLast;
        top->marked = bMarked;
    }
    // Hands a child the lines its span said it owes (see CWideChildren::MovedAcross).
    struct SOwe
    {
        const CCacheTree* pTree;
        void operator()(iterator c, int nLines) const { pTree->Owe(c, nLines); }
    };
    SOwe OweFn() const { return SOwe{this}; }
    CWideChildren<tree_node_<T>>& WideMutable() const { return const_cast<CWideChildren<tree_node_<T>>&>(m_wide); }
    // Before n goes with its subtree: its wide parent, and the wide nodes it holds, forget it.
    void ForgetWide(iterator n, iterator wideParent)
    {
        if (wideParent)
            m_wide.Removed(wideParent, n, n->first_line);
        m_wide.SubtreeRemoved(n);
    }
    // The walk over top's subtree; a wide node above top (wideTop) learns when top goes, and the
    // wide nodes within are left to ShiftWide. False when top went.
    bool ShiftSubtree(iterator top, iterator wideTop, const CTextPoint& pos, const CTextPoint* aDeleted,
                      int nFirst, int nLast)
    {
        for (iterator n = top; n;)
        {
            if (n->last_line < nFirst || n->first_line > nLast)
            {
                n = LeaveWithin(n, top);
                continue;
            }
            // A subtree on later lines than an edit across lines only changes lines: its top
            // node moves now, what it holds when read (see DeferLineMoves).
            if (m_bDefer && m_nShiftY != 0 && n->first_line > pos.y)
            {
                Owe(n, m_nShiftY);
                n = LeaveWithin(n, top);
                continue;
            }
            // A wide node that an edit within a line or (in a tree that defers) across lines
            // reaches has only the children read that the edit reaches; any other has its
            // children read now.
            const bool bHeld = n->first_child && m_wide.Holds(n);
            const bool bAcrossWide = bHeld && m_bWideAcross && m_bDefer;
            if ((bHeld && nFirst == nLast) || bAcrossWide)
                PushOwed(n);
            else
                SettleChildren(n);
            // A node below the top level with many children is met here first: its children's
            // spans are taken now, and this edit and the next find them by their lines.
            const bool bWideHere = nFirst == nLast && n->first_child && m_wide.Take(n);
            if (bAcrossWide && !(aDeleted && IsInRange(n, aDeleted[0], aDeleted[1])))
            {
                ShiftWideAcross(n, pos, aDeleted, nFirst, nLast);
                n = LeaveWithin(n, top);
                continue;
            }
            if (bWideHere || (aDeleted && IsInRange(n, aDeleted[0], aDeleted[1])))
            {
                const iterator parent = n->parent;
                const iterator sibling = n->next_sibling;
                if (bWideHere)
                {
                    if (ShiftWide(n, n == top ? wideTop : nullptr, pos, aDeleted, nFirst, nLast))
                    {
                        n = LeaveWithin(n, top);
                        continue;
                    }
                    if (n == top)
                        return false;
                }
                else if (n == top)
                {
                    ForgetWide(top, wideTop);
                    ForgetOwed(top);
                    this->erase(top);
                    return false;
                }
                else
                {
                    // A wide node whose child goes across lines learns it (see ShiftIndexed).
                    ForgetWide(n, m_bWideAcross && m_wide.Holds(parent) ? parent : nullptr);
                    ForgetOwed(n);
                    this->erase(n);
                }
                if (sibling)
                    n = sibling;
                else
                {
                    Left(parent);
                    n = LeaveWithin(parent, top);
                }
                continue;
            }
            if (!IsAfterChange(n, pos))
                ShiftNode(n, pos);
            if (n->first_child)
            {
                n = n->first_child;
                continue;
            }
            IndexNode(n);
            n = LeaveWithin(n, top);
        }
        return true;
    }
    // The node after n's subtree in pre-order within top's subtree, null past its end; the
    // parents whose last subtree that was are indexed again on the way up, top included.
    iterator LeaveWithin(iterator n, iterator top) const
    {
        while (n != top)
        {
            if (n->next_sibling)
                return n->next_sibling;
            n = n->parent;
            Left(n);
        }
        return nullptr;
    }
    // The edit's walk leaves n, whose subtree it went into: n is indexed again, and a wide n's
    // spans move with the children the edit across lines moved.
    void Left(iterator n) const
    {
        IndexNode(n);
        if (m_bWideAcross && !m_wide.Empty())
            const_cast<CWideChildren<tree_node_<T>>&>(m_wide).LinesMoved(n, m_nAcrossFrom, m_nAcrossLine, m_nShiftY);
    }
    bool WideWhole() const { return m_wideMark.nEdits == this->edit_count(); }

    // The tree's edit count when the line index was last whole. A copy builds its own.
    struct SIndexMark
    {
        static constexpr std::size_t kNone = ~std::size_t(0);
        std::size_t nEdits = kNone;
        SIndexMark() = default;
        SIndexMark(const SIndexMark&) {}
        SIndexMark& operator=(const SIndexMark&)
        {
            nEdits = kNone;
            return *this;
        }
    };

    // What a builder indexed (see IndexBuilt): the edit count at its Built and the nodes it
    // found wide. A copy builds its own.
    struct SBuiltIndex
    {
        std::size_t nEdits = SIndexMark::kNone;
        std::vector<iterator> aWide;
        SBuiltIndex() = default;
        SBuiltIndex(const SBuiltIndex&) {}
        SBuiltIndex& operator=(const SBuiltIndex&)
        {
            nEdits = SIndexMark::kNone;
            aWide = std::vector<iterator>();
            return *this;
        }
    };

    CChildIndex<tree_node_<T>> m_index;
    SIndexMark m_linesIndexed;
    SBuiltIndex m_built;
    CWideChildren<tree_node_<T>> m_wide;
    // The tree's edit count when the wide nodes' spans were last whole.
    SIndexMark m_wideMark;
    // The children an edit within a line reaches at each level of wide nodes, kept to spare an
    // allocation per edit.
    std::vector<std::vector<iterator>> m_aReached;
    std::size_t m_nReachedDepth = 0;
    // While an edit across lines walks a tree whose wide nodes' spans are whole: the lines it
    // reached from and the line after which whole subtrees moved (see Left).
    bool m_bWideAcross = false;
    int m_nAcrossFrom = 0;
    int m_nAcrossLine = 0;
};

} // namespace QM::SyntaxParser
