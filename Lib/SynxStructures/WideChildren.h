#pragma once
// The lines of the children of a line-indexed tree's nodes that have many of them (a file's
// declarations, calls and bracket pairs all hang from one root each, and a class or a block left
// open holds most of what follows it), side by side in one array per node: an edit within a line
// finds the children it reaches there by a binary search, instead of stepping from node to node
// over thousands of siblings. The lines are those of the children's line index when they were
// taken, or wider: within a line an edit never moves a position to another line, so a cover
// taken before it stays one.
//
// A merge takes away and adds children by the dozen while the keeper's lock is held: a child
// that goes leaves an empty span behind, one that comes (or covers more lines) goes to a short
// list beside the array, and both are folded in only now and then.
//
// Beside the spans each wide node keeps the children whose subtrees the tree marks (a bracket
// pair left open or missing a bracket): such a child may hold a position far from its own
// lines, and a lookup by line must not miss it. A tree that asks which of several children
// comes first (KeepOrder) has each child of a wide node numbered in sibling order, with room
// between the numbers for the children a merge puts between them. The numbers are taken when
// first compared, not with the spans: a store of a large file's tree seldom asks for them (a
// caret between two pairs, several open pairs in sibling order), and numbering the root's
// thousands of children was a fifth of what indexing the tree cost. (The tree's owner, or the
// keeper's lock, keeps one thread at a time on a tree, its reading calls included.)
//
// A tree that defers the moves of an edit across lines (see CCacheTree::DeferLineMoves) moves a
// wide node's later children here, in the array, instead of node by node: their spans move, and
// each span keeps the lines its child (with all it holds) still owes, which the tree hands to
// the child when it reads it. The marked children never owe: a lookup hands them out unread.

#include "Lib/SynxStructures/NodeNumbers.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

template <class Node> class CWideChildren
{
public:
    // Nodes with fewer children are walked.
    static constexpr int kWide = 64;

    CWideChildren() = default;
    // The spans name nodes of one tree: a copied tree takes its own.
    CWideChildren(const CWideChildren& other) : m_bOrder(other.m_bOrder) {}
    CWideChildren& operator=(const CWideChildren& other)
    {
        Clear();
        m_bOrder = other.m_bOrder;
        return *this;
    }
    // Numbers the children in sibling order from the next Build on (see FirstOf).
    void KeepOrder() { m_bOrder = true; }

    // Takes the spans of the children of every wide node of the trees from first on (first and
    // its siblings, with their subtrees).
    void Build(Node* first)
    {
        Clear();
        for (Node* top = first; top; top = NextWithChildren(top))
            Take(top);
    }
    // The same for first and its siblings (the trees' top-level nodes) alone; the wide nodes
    // below are taken when an edit first reaches them (see Take). The walk over every node that
    // finds them all would cost the first edit within a line after an edit across lines as much
    // as that edit's own walk.
    void BuildTops(Node* first)
    {
        Clear();
        for (Node* top = first; top; top = top->next_sibling)
            Take(top);
    }
    bool Holds(const Node* top) const { return Find(top) != nullptr; }
    bool Empty() const { return m_aTops.empty(); }
    // Whether top is wide, its children's spans taken now if they were not yet. The spans are
    // those of the children's line index as it stands.
    bool Take(Node* top)
    {
        if (Holds(top))
            return true;
        int nChildren = 0;
        for (Node* c = top->first_child; c && nChildren < kWide; c = c->next_sibling)
            ++nChildren;
        if (nChildren < kWide)
            return false;
        STop& t = m_aTops[top];
        t.top = top;
        // The spans go in at once: a large file's root holds thousands.
        std::size_t nAll = 0;
        for (const Node* c = top->first_child; c; c = c->next_sibling)
            ++nAll;
        t.aSpans.reserve(nAll);
        for (Node* c = top->first_child; c; c = c->next_sibling)
        {
            t.aSpans.push_back({c->first_line, c->last_line, 0, 0, c->marked, c});
            if (c->marked)
                t.aMarked.push_back(c);
        }
        Sort(t);
        return true;
    }
    // The children of top whose spans meet the line, in no particular order. (Reading, it may
    // complete the spans' reach, which a merge left to be taken again.) Each child that owes
    // lines is handed to fnOwe with them first, and owes nothing after.
    template <class F> void ChildrenAt(const Node* top, int nLine, std::vector<Node*>& aChildren, const F& fnOwe) const
    {
        ChildrenMeeting(top, nLine, nLine, aChildren, fnOwe);
    }
    void ChildrenAt(const Node* top, int nLine, std::vector<Node*>& aChildren) const
    {
        ChildrenAt(top, nLine, aChildren, [](Node*, int) {});
    }
    // The same for the children whose spans meet the lines [nFrom, nTo].
    template <class F>
    void ChildrenMeeting(const Node* top, int nFrom, int nTo, std::vector<Node*>& aChildren, const F& fnOwe) const
    {
        aChildren.clear();
        STop* t = const_cast<CWideChildren*>(this)->Find(top);
        if (!t)
            return;
        if (t->nReachFrom < t->aSpans.size())
            Reach(*t);
        const auto Take = [&](SSpan& s)
        {
            if (s.nOwed != 0)
            {
                fnOwe(s.node, s.nOwed);
                s.nOwed = 0;
            }
            aChildren.push_back(s.node);
        };
        for (SSpan& s : t->aAdded)
            if (s.nFirst <= nTo && nFrom <= s.nLast)
                Take(s);
        // The spans that start on the last line or before it, back as far as one of them may
        // reach the first.
        auto it = std::upper_bound(t->aSpans.begin(), t->aSpans.end(), nTo,
                                   [](int n, const SSpan& s) { return n < s.nFirst; });
        while (it != t->aSpans.begin())
        {
            --it;
            if (it->nReach < nFrom)
                break;
            if (it->node && it->nLast >= nFrom)
                Take(*it);
        }
    }
    // The children of top that may hold a position on the line: those ChildrenAt gives, then
    // the marked ones (a child may stand in both). False, with none, when top is not wide.
    template <class F> bool ChildrenNear(const Node* top, int nLine, std::vector<Node*>& aChildren, const F& fnOwe) const
    {
        const STop* t = Find(top);
        if (!t)
        {
            aChildren.clear();
            return false;
        }
        ChildrenAt(top, nLine, aChildren, fnOwe);
        aChildren.insert(aChildren.end(), t->aMarked.begin(), t->aMarked.end());
        return true;
    }
    // Of children of top, the one that comes first among its siblings; null when top's children
    // are not numbered.
    Node* FirstOf(const Node* top, const std::vector<Node*>& aChildren) const
    {
        const STop* t = m_bOrder ? Find(top) : nullptr;
        if (!t)
            return nullptr;
        Numbered(*t);
        Node* first = nullptr;
        std::uint64_t nFirst = 0;
        for (Node* c : aChildren)
        {
            const std::uint64_t* pNumber = t->order.Find(c);
            if (!pNumber)
                return nullptr;
            if (!first || *pNumber < nFirst)
            {
                first = c;
                nFirst = *pNumber;
            }
        }
        return first;
    }
    // The children of top whose subtrees are marked, in sibling order; false, with none, when
    // top is not wide or its children are not numbered.
    bool MarkedInOrder(const Node* top, std::vector<Node*>& aMarked) const
    {
        aMarked.clear();
        const STop* t = m_bOrder ? Find(top) : nullptr;
        if (!t)
            return false;
        // One marked child, or none, stands in order as it is.
        if (t->aMarked.size() < 2)
        {
            aMarked = t->aMarked;
            return true;
        }
        Numbered(*t);
        std::vector<std::pair<std::uint64_t, Node*>> aNumbered;
        aNumbered.reserve(t->aMarked.size());
        for (Node* c : t->aMarked)
        {
            const std::uint64_t* pNumber = t->order.Find(c);
            if (!pNumber)
                return false;
            aNumbered.emplace_back(*pNumber, c);
        }
        std::sort(aNumbered.begin(), aNumbered.end());
        for (const auto& numbered : aNumbered)
            aMarked.push_back(numbered.second);
        return true;
    }
    // A child of top goes (before it is freed); its first line now is nFirst or later.
    void Removed(const Node* top, const Node* child, int nFirst)
    {
        if (STop* t = Find(top))
        {
            Forget(*t, child, nFirst);
            std::erase(t->aMarked, child);
            t->order.Erase(child);
        }
    }
    // A child of top came, with its subtree indexed.
    void Added(const Node* top, Node* child)
    {
        if (STop* t = Find(top))
        {
            Add(*t, child);
            Marked(*t, child);
            if (m_bOrder)
                Number(*t, child);
        }
    }
    // A child of top now covers more lines (what was added below it); its first line was
    // nOldFirst or later.
    void Widened(const Node* top, Node* child, int nOldFirst)
    {
        if (STop* t = Find(top))
        {
            Forget(*t, child, nOldFirst);
            Add(*t, child);
            Marked(*t, child);
        }
    }
    // An edit may have marked the subtree of a child of top.
    void Touched(const Node* top, Node* child)
    {
        if (STop* t = Find(top))
            Marked(*t, child);
    }
    // A node goes with its subtree (before they are freed): the wide nodes among them are
    // forgotten. (The node's parent learns it through Removed.)
    void SubtreeRemoved(const Node* n)
    {
        if (m_aTops.empty())
            return;
        for (const Node* d = n; d; d = NextWithChildren(d, n))
            if (const auto it = m_aTops.find(d); it != m_aTops.end())
            {
                m_nOwing -= it->second.bOwes ? 1 : 0;
                m_aTops.erase(it);
            }
    }
    // An edit across lines moved top's children: a child whose span starts after nLine moved by
    // nLines lines (its subtree wholly on later lines), and those whose spans meet [nFrom, nLine]
    // were walked and are read again; the others did not move. With nLine INT_MIN every child
    // moved by nLines (what they owed was settled).
    void LinesMoved(const Node* top, int nFrom, int nLine, int nLines)
    {
        if (STop* t = Find(top))
        {
            int nFirst = INT_MAX;
            int nLast = -1;
            Move(*t, nFrom, nLine, nLines, false, [](Node*, int) {}, nFirst, nLast);
        }
    }

    // Whether some child of a wide node owes lines.
    bool Owes() const { return m_nOwing != 0; }
    // An edit across lines at top, whose children it walked where their spans meet [nFrom,
    // nLine] (see ChildrenMeeting): those are read again; a child whose span starts after nLine
    // moves by nLines lines and owes them (a marked one is handed to fnOwe with them at once).
    // The lines that top's children cover now go to nFirst and nLast, and whether one of them is
    // marked to bMarked. With nLine INT_MIN every child moves (what top's children owed as one).
    template <class F>
    void MovedAcross(const Node* top, int nFrom, int nLine, int nLines, const F& fnOwe, int& nFirst, int& nLast,
                     bool& bMarked)
    {
        STop* t = Find(top);
        if (!t)
            return;
        RefreshMarked(*t);
        const bool bOwes = Move(*t, nFrom, nLine, nLines, true, fnOwe, nFirst, nLast);
        Owing(*t, bOwes);
        bMarked = bMarked || !t->aMarked.empty();
    }
    // Hands every child of top that owes lines to fnOwe with them; none owes after.
    template <class F> void SettleChildren(const Node* top, const F& fnOwe)
    {
        if (!m_nOwing)
            return;
        if (STop* t = Find(top); t && t->bOwes)
            SettleTop(*t, fnOwe);
    }
    // The same for every wide node.
    template <class F> void SettleAll(const F& fnOwe)
    {
        if (!m_nOwing)
            return;
        for (auto& [top, t] : m_aTops)
            if (t.bOwes)
                SettleTop(t, fnOwe);
    }
    // Whether top's children owe lines that their spans hold.
    bool OwesAt(const Node* top) const
    {
        const STop* t = m_nOwing ? Find(top) : nullptr;
        return t && t->bOwes;
    }
    void Clear()
    {
        m_aTops.clear();
        m_nOwing = 0;
    }
    void Swap(CWideChildren& other)
    {
        m_aTops.swap(other.m_aTops);
        std::swap(m_nOwing, other.m_nOwing);
    }

private:
    // Added spans wait beside the array up to this many; empty ones up to a quarter of it.
    static constexpr std::size_t kMostAdded = 32;

    // 24 bytes: a large file's root holds thousands of children, and each span is fresh memory
    // at every store of its tree.
    struct SSpan
    {
        int nFirst;
        int nLast;
        // The last line any span up to this one reaches.
        int nReach;
        // The lines the child and what it holds still owe (see MovedAcross): 31 bits hold any
        // text's lines, as a node's own last line.
        int nOwed : 31;
        // Whether the child stands among the marked ones (see RefreshMarked).
        bool bMarked : 1;
        // Null where a child went.
        Node* node;
    };
    static_assert(sizeof(SSpan) == 4 * sizeof(int) + sizeof(Node*));
    struct STop
    {
        const Node* top = nullptr;
        // By their first lines.
        std::vector<SSpan> aSpans;
        std::vector<SSpan> aAdded;
        // The children whose subtrees are marked, in no particular order, each once.
        std::vector<Node*> aMarked;
        // The children's numbers in sibling order, where the order is kept, once bNumbered.
        CNodeNumbers<Node> order;
        bool bNumbered = false;
        std::size_t nEmpty = 0;
        // The reach is that of the spans before this one.
        std::size_t nReachFrom = 0;
        // Some span's child owes lines.
        bool bOwes = false;
        // Children came among the marked whose spans do not say so yet.
        bool bMarkedStale = false;
    };

    const STop* Find(const Node* top) const
    {
        if (m_aTops.empty())
            return nullptr;
        const auto it = m_aTops.find(top);
        return it == m_aTops.end() ? nullptr : &it->second;
    }
    // The next node after n, in a walk over the subtree of `within` (over every node from n on
    // when null), that has children: only those can be wide. Without recursion: brackets nest
    // deeper than a stack would like.
    template <class N> static N* NextWithChildren(N* n, const Node* within = nullptr)
    {
        for (;;)
        {
            if (n->first_child)
                n = n->first_child;
            else
            {
                while (n != within && !n->next_sibling)
                    n = n->parent;
                if (!n || n == within)
                    return nullptr;
                n = n->next_sibling;
            }
            if (n->first_child)
                return n;
        }
    }
    STop* Find(const Node* top)
    {
        return const_cast<STop*>(static_cast<const CWideChildren*>(this)->Find(top));
    }
    static bool ByFirst(const SSpan& a, const SSpan& b) { return a.nFirst < b.nFirst; }
    // Room between two neighbours' numbers: as many children put one after another between
    // them before the siblings are numbered again.
    static constexpr int kOrderBits = 32;
    static void Renumber(STop& t)
    {
        t.bNumbered = true;
        t.order.Clear();
        // The spans stand for the children (and those that went): room enough.
        t.order.Reserve(t.aSpans.size() + t.aAdded.size());
        std::uint64_t n = 0;
        for (const Node* c = t.top->first_child; c; c = c->next_sibling)
            t.order.Set(c, ++n << kOrderBits);
    }
    // The children's numbers, taken now if they were not yet.
    static void Numbered(const STop& t)
    {
        if (!t.bNumbered)
            Renumber(const_cast<STop&>(t));
    }
    // A number between the new child's neighbours' (none while the children are not numbered:
    // the numbering to come takes it in its place).
    static void Number(STop& t, const Node* child)
    {
        if (!t.bNumbered)
            return;
        std::uint64_t nLow = 0;
        if (child->prev_sibling)
        {
            const std::uint64_t* pLow = t.order.Find(child->prev_sibling);
            if (!pLow)
                return Renumber(t);
            nLow = *pLow;
        }
        std::uint64_t nHigh = nLow + (std::uint64_t(2) << kOrderBits);
        if (child->next_sibling)
        {
            const std::uint64_t* pHigh = t.order.Find(child->next_sibling);
            if (!pHigh)
                return Renumber(t);
            nHigh = *pHigh;
        }
        if (nHigh - nLow < 2)
            return Renumber(t);
        t.order.Set(child, nLow + (nHigh - nLow) / 2);
    }
    static void Marked(STop& t, Node* child)
    {
        // Few children are marked (what a file leaves open): the list is searched.
        if (child->marked && std::find(t.aMarked.begin(), t.aMarked.end(), child) == t.aMarked.end())
        {
            t.aMarked.push_back(child);
            t.bMarkedStale = true;
        }
    }
    // The spans learn which children are marked before their lines are deferred.
    static void RefreshMarked(STop& t)
    {
        if (!t.bMarkedStale)
            return;
        std::vector<const Node*> aMarked(t.aMarked.begin(), t.aMarked.end());
        std::sort(aMarked.begin(), aMarked.end());
        for (std::vector<SSpan>* pSpans : {&t.aSpans, &t.aAdded})
            for (SSpan& span : *pSpans)
                span.bMarked = span.node && std::binary_search(aMarked.begin(), aMarked.end(), span.node);
        t.bMarkedStale = false;
    }
    void Owing(STop& t, bool bOwes)
    {
        if (t.bOwes != bOwes)
            m_nOwing += bOwes ? 1 : -1;
        t.bOwes = bOwes;
    }
    // The spans of t after an edit across lines (see LinesMoved and MovedAcross): with bOwe the
    // moved children owe the lines, the marked ones excepted. Answers whether a child owes lines;
    // widens [nFirst, nLast] by every span's lines.
    template <class F>
    static bool Move(STop& t, int nFrom, int nLine, int nLines, bool bOwe, const F& fnOwe, int& nFirst, int& nLast)
    {
        bool bOwes = false;
        const auto MoveSpan = [&](SSpan& span)
        {
            if (!span.node)
                return;
            if (span.nFirst > nLine)
            {
                span.nFirst += nLines;
                span.nLast += nLines;
                if (bOwe && span.bMarked)
                    fnOwe(span.node, nLines);
                else if (bOwe)
                    span.nOwed += nLines;
            }
            else if (span.nLast >= nFrom)
            {
                span.nFirst = span.node->first_line;
                span.nLast = span.node->last_line;
                if (span.node->marked)
                {
                    span.bMarked = true;
                    Marked(t, span.node);
                }
            }
            bOwes = bOwes || span.nOwed != 0;
            nFirst = std::min(nFirst, span.nFirst);
            nLast = std::max(nLast, span.nLast);
        };
        for (SSpan& span : t.aSpans)
            MoveSpan(span);
        for (SSpan& span : t.aAdded)
            MoveSpan(span);
        Sort(t);
        return bOwes;
    }
    template <class F> void SettleTop(STop& t, const F& fnOwe)
    {
        for (std::vector<SSpan>* pSpans : {&t.aSpans, &t.aAdded})
            for (SSpan& span : *pSpans)
                if (span.nOwed != 0)
                {
                    if (span.node)
                        fnOwe(span.node, span.nOwed);
                    span.nOwed = 0;
                }
        Owing(t, false);
    }
    static void Sort(STop& t)
    {
        // The children mostly stand in line order already.
        if (!std::is_sorted(t.aSpans.begin(), t.aSpans.end(), ByFirst))
            std::stable_sort(t.aSpans.begin(), t.aSpans.end(), ByFirst);
        t.nReachFrom = 0;
    }
    static void Reach(STop& t)
    {
        int nReach = t.nReachFrom == 0 ? INT_MIN : t.aSpans[t.nReachFrom - 1].nReach;
        for (std::size_t i = t.nReachFrom; i < t.aSpans.size(); ++i)
        {
            nReach = std::max(nReach, t.aSpans[i].nLast);
            t.aSpans[i].nReach = nReach;
        }
        t.nReachFrom = t.aSpans.size();
    }
    static void Add(STop& t, Node* child)
    {
        t.aAdded.push_back({child->first_line, child->last_line, 0, 0, false, child});
        t.bMarkedStale = t.bMarkedStale || child->marked;
        if (t.aAdded.size() <= kMostAdded)
            return;
        Fold(t);
    }
    // The span of a child goes; the spans at or before nFirst hold it.
    static void Forget(STop& t, const Node* child, int nFirst)
    {
        for (auto it = t.aAdded.begin(); it != t.aAdded.end(); ++it)
            if (it->node == child)
            {
                t.aAdded.erase(it);
                return;
            }
        auto it = std::upper_bound(t.aSpans.begin(), t.aSpans.end(), nFirst,
                                   [](int n, const SSpan& s) { return n < s.nFirst; });
        while (it != t.aSpans.begin())
        {
            --it;
            if (it->node == child)
            {
                it->node = nullptr;
                if (++t.nEmpty > t.aSpans.size() / 4)
                    Fold(t);
                return;
            }
        }
    }
    // The added spans go into the array, the empty ones out of it.
    static void Fold(STop& t)
    {
        std::erase_if(t.aSpans, [](const SSpan& s) { return s.node == nullptr; });
        t.nEmpty = 0;
        std::stable_sort(t.aAdded.begin(), t.aAdded.end(), ByFirst);
        const std::size_t nOld = t.aSpans.size();
        t.aSpans.insert(t.aSpans.end(), t.aAdded.begin(), t.aAdded.end());
        t.aAdded.clear();
        std::inplace_merge(t.aSpans.begin(), t.aSpans.begin() + static_cast<std::ptrdiff_t>(nOld), t.aSpans.end(),
                           ByFirst);
        t.nReachFrom = 0;
    }

    // By their nodes.
    std::unordered_map<const Node*, STop> m_aTops;
    bool m_bOrder = false;
    // The wide nodes some of whose children owe lines.
    std::size_t m_nOwing = 0;
};

} // namespace QM::SyntaxParser
