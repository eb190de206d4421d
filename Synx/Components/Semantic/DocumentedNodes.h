#pragma once
// The node of a PHP tree that a doc comment documents, as the PHPDoc parser attaches its comments.

#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxStructures/Tree.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

// The node a doc comment ending at p documents: the nearest child, starting after p, of the
// innermost node around p. Where several children would do, the first in sibling order: the
// first around p, and of those nearest p (a later line is as near from any column left of p's).
// A function declared in another's body is a child of the top: a child of the top that starts
// after p inside the innermost node's range is as much a candidate, and nearer ones win (on
// equal places the innermost node's own child).
// Each parent's children are sorted by their start once, when first asked for: a file of many
// functions has as many comments as children of its root, and a walk over the children for
// each comment took a minute for 60 MB.
class CDocumentedNodes
{
public:
    using iterator = tree<SSemanticTreeNode>::iterator;
    using CTextPoint = QM::Base::CTextPoint;

    explicit CDocumentedNodes(const tree<SSemanticTreeNode>& t) : m_tree(t) {}

    iterator Of(const CTextPoint& p)
    {
        const iterator scope = ScopeOf(p);
        if (!scope)
            return nullptr;
        iterator node = After(scope, p);
        const iterator root = m_tree.begin();
        if (scope != root)
            if (const iterator top = After(root, p);
                top && top->data.m_ptStart < scope->data.m_ptEnd && (!node || Nearer(top, node, p)))
                node = top;
        return node;
    }
    // The innermost node around p (the root when no other is); null for an empty tree.
    iterator ScopeOf(const CTextPoint& p)
    {
        iterator scope = m_tree.begin();
        for (iterator parent = scope; parent;)
        {
            const iterator found = Around(parent, p);
            if (found)
                scope = found;
            parent = found;
        }
        return scope;
    }
    // Children were added under parent: it is sorted again when next asked for.
    void Forget(iterator parent) { m_children.erase(parent); }

private:
    struct SChild
    {
        CTextPoint start, end;
        std::size_t nOrder;
        iterator node;
        CTextPoint reach; // the furthest end of this child and those that start before it
    };

    const std::vector<SChild>& Children(iterator parent)
    {
        const auto [it, bNew] = m_children.try_emplace(parent);
        std::vector<SChild>& a = it->second;
        if (bNew)
        {
            std::size_t n = 0;
            for (iterator c = parent->first_child; c; c = c->next_sibling)
                a.push_back({c->data.m_ptStart, c->data.m_ptEnd, n++, c, {}});
            std::stable_sort(a.begin(), a.end(),
                             [](const SChild& x, const SChild& y) { return x.start < y.start; });
            for (std::size_t i = 0; i < a.size(); ++i)
                a[i].reach = i == 0 ? a[i].end : std::max(a[i - 1].reach, a[i].end);
        }
        return a;
    }
    static std::size_t FirstAfter(const std::vector<SChild>& a, const CTextPoint& p)
    {
        return static_cast<std::size_t>(std::upper_bound(a.begin(), a.end(), p,
                                                         [](const CTextPoint& q, const SChild& c)
                                                         { return q < c.start; }) -
                                        a.begin());
    }
    // The first child in sibling order with start <= p <= end.
    iterator Around(iterator parent, const CTextPoint& p)
    {
        const std::vector<SChild>& a = Children(parent);
        const SChild* pBest = nullptr;
        for (std::size_t i = FirstAfter(a, p); i > 0 && !(a[i - 1].reach < p); --i)
            if (!(a[i - 1].end < p) && (!pBest || a[i - 1].nOrder < pBest->nOrder))
                pBest = &a[i - 1];
        return pBest ? pBest->node : nullptr;
    }
    // Whether a lies nearer after p than b, as After weighs places.
    static bool Nearer(iterator a, iterator b, const CTextPoint& p)
    {
        const auto Distance = [&](iterator n)
        { return std::make_pair(n->data.m_ptStart.y - p.y, std::max(n->data.m_ptStart.x - p.x, 0)); };
        return Distance(a) < Distance(b);
    }
    // The child nearest after p: the least (lines down, columns right but at least 0).
    iterator After(iterator parent, const CTextPoint& p)
    {
        const std::vector<SChild>& a = Children(parent);
        const std::size_t nFirst = FirstAfter(a, p);
        if (nFirst == a.size())
            return nullptr;
        const CTextPoint first = a[nFirst].start;
        // On p's own line the nearest is the least start; on a later line every start up to p's
        // column is as near as any other.
        const bool bLaterLine = first.y > p.y;
        const auto Ties = [&](const SChild& c)
        {
            if (c.start == first)
                return true;
            return bLaterLine && c.start.y == first.y && c.start.x <= p.x;
        };
        const SChild* pBest = &a[nFirst];
        for (std::size_t i = nFirst + 1; i < a.size() && Ties(a[i]); ++i)
            if (a[i].nOrder < pBest->nOrder)
                pBest = &a[i];
        return pBest->node;
    }

    const tree<SSemanticTreeNode>& m_tree;
    std::unordered_map<iterator, std::vector<SChild>> m_children;
};

} // namespace QM::SyntaxParser
