#pragma once
// The children of each parent of a cache tree by their start, so that a re-parse finds the node
// that stands for a new record without comparing it with every sibling: a style sheet's rule
// blocks are all children of its root. The index is built per parent when first asked for, kept
// up to date with the children the tree's own search adds, and dropped whole as soon as the tree
// changes in any other way (a node erased or linked elsewhere, positions shifted).

#include "Lib/buffer/TextPoint.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace QM::SyntaxParser
{

template <class Node> class CChildIndex
{
public:
    CChildIndex() = default;
    // An index belongs to the nodes of one tree: a copied tree builds its own.
    CChildIndex(const CChildIndex&) {}
    CChildIndex& operator=(const CChildIndex&)
    {
        Drop();
        return *this;
    }

    // The children of parent that start at pt, in sibling order as far as the index knows it;
    // nEdits is the tree's edit count, which tells whether what the index holds is still whole.
    template <class F>
    const std::vector<Node*>* Find(Node* parent, const QM::Base::CTextPoint& pt, std::size_t nEdits, F fnStart)
    {
        SParent& entry = For(parent, nEdits, fnStart);
        const auto it = entry.byStart.find(Key(pt));
        return it == entry.byStart.end() ? nullptr : &it->second;
    }
    // The tree's search linked n under parent: the only edit since nEditsBefore.
    void Added(Node* parent, Node* n, const QM::Base::CTextPoint& pt, std::size_t nEditsBefore, std::size_t nEdits)
    {
        if (nEditsBefore != m_nEdits || nEdits != nEditsBefore + 1)
        {
            Drop();
            return;
        }
        m_nEdits = nEdits;
        const auto it = m_parents.find(parent);
        if (it != m_parents.end())
            it->second.Put(n, Key(pt));
    }
    // A node's start was changed in place: it moves to the bucket of its new start.
    void Moved(Node* n, const QM::Base::CTextPoint& pt, std::size_t nEdits)
    {
        if (nEdits != m_nEdits)
        {
            Drop();
            return;
        }
        const auto it = m_parents.find(n->parent);
        if (it == m_parents.end())
            return;
        SParent& entry = it->second;
        const auto key = entry.keyOf.find(n);
        if (key == entry.keyOf.end())
            return;
        const auto bucket = entry.byStart.find(key->second);
        if (bucket != entry.byStart.end())
        {
            std::vector<Node*>& aOld = bucket->second;
            for (std::size_t i = 0; i < aOld.size(); ++i)
                if (aOld[i] == n)
                {
                    aOld.erase(aOld.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            // A start no child has any more goes: a style sheet parser moves its open rule block
            // along every region it cannot place, which on a long page would leave a bucket
            // behind for each of millions of places.
            if (aOld.empty())
                entry.byStart.erase(bucket);
        }
        entry.Put(n, Key(pt));
    }
    void Drop()
    {
        m_parents.clear();
        m_nEdits = static_cast<std::size_t>(-1);
    }

private:
    static long long Key(const QM::Base::CTextPoint& pt)
    {
        return (static_cast<long long>(pt.y) << 32) ^ static_cast<unsigned int>(pt.x);
    }
    struct SParent
    {
        std::unordered_map<long long, std::vector<Node*>> byStart;
        std::unordered_map<Node*, long long> keyOf;

        void Put(Node* n, long long key)
        {
            byStart[key].push_back(n);
            keyOf[n] = key;
        }
    };
    template <class F> SParent& For(Node* parent, std::size_t nEdits, F fnStart)
    {
        if (nEdits != m_nEdits)
        {
            m_parents.clear();
            m_nEdits = nEdits;
        }
        const auto [it, bNew] = m_parents.try_emplace(parent);
        if (bNew)
            for (Node* c = parent ? static_cast<Node*>(parent->first_child) : nullptr; c; c = c->next_sibling)
                it->second.Put(c, Key(fnStart(c)));
        return it->second;
    }

    std::unordered_map<Node*, SParent> m_parents;
    std::size_t m_nEdits = static_cast<std::size_t>(-1);
};

} // namespace QM::SyntaxParser
