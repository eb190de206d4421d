#pragma once
// An n-ary tree of values. Nodes know their parent, first and last child and
// both siblings; the top level is a sibling list of its own. A node pointer is
// the position handed around; a walk goes in pre-order (parent, children,
// then the next sibling, then up).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

template <class T> struct tree_node_
{
    tree_node_* parent = nullptr;
    tree_node_* first_child = nullptr;
    tree_node_* last_child = nullptr;
    tree_node_* prev_sibling = nullptr;
    tree_node_* next_sibling = nullptr;
    T data;
    // The lines the node's subtree covers, for a tree that indexes them (see CCacheTree): left
    // as they are by every other tree. 31 bits hold the last line of any text; the bit beside
    // them says that the subtree may hold a node the tree marks (see CCacheTree::Marked), so
    // that the index costs a large file's nodes no more than the two lines. A code-structure
    // tree keeps a node's place among its siblings in first_line instead (CCodeStructureTree).
    int first_line = 0;
    int last_line : 31 = -1;
    bool marked : 1 = false;
};
static_assert(sizeof(tree_node_<long long>) == 5 * sizeof(void*) + sizeof(long long) + 2 * sizeof(int));

// A value no tree's top_stamp() had before, whatever the tree and thread.
inline std::uint64_t NextTreeTopStamp()
{
    static std::atomic<std::uint64_t> nLast = 0;
    return nLast.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <class T> class tree
{
public:
    using node = tree_node_<T>;
    using iterator = node*;

    tree() = default;
    tree(const tree& t) { CopyFrom(t); }
    tree& operator=(const tree& t)
    {
        if (this != &t)
        {
            // The copy goes into the nodes this tree holds as far as they last: a result stored
            // over the last one again and again allocates only for the nodes it gained.
            std::vector<node*> aSpare;
            for (iterator n = m_pFirst; n; n = next(n))
                aSpare.push_back(n);
            m_pFirst = m_pLast = nullptr;
            ++m_nEdits;
            m_nTopStamp = NextTreeTopStamp();
            for (iterator n = t.m_pFirst; n; n = n->next_sibling)
                CopyInto(nullptr, n, aSpare);
            for (node* n : aSpare)
                delete n;
        }
        return *this;
    }
    virtual ~tree() { clear(); }

    // The first top-level node (null when empty).
    iterator begin() const { return m_pFirst; }
    iterator top_last() const { return m_pLast; }
    bool empty() const { return m_pFirst == nullptr; }

    // The node after n in pre-order; null at the end.
    static iterator next(iterator n)
    {
        if (n->first_child)
            return n->first_child;
        return next_skip_children(n);
    }
    // The node after n's subtree in pre-order.
    static iterator next_skip_children(iterator n)
    {
        while (n)
        {
            if (n->next_sibling)
                return n->next_sibling;
            n = n->parent;
        }
        return nullptr;
    }
    static std::size_t depth(iterator n)
    {
        std::size_t d = 0;
        for (n = n->parent; n; n = n->parent)
            ++d;
        return d;
    }
    std::size_t size() const
    {
        std::size_t nCount = 0;
        for (iterator n = begin(); n; n = next(n))
            ++nCount;
        return nCount;
    }

    // Adds a value as the last top-level node.
    iterator append_top(const T& value) { return insert(nullptr, nullptr, value); }
    // Adds a value before the first top-level node.
    iterator prepend_top(const T& value) { return insert(nullptr, m_pFirst, value); }
    iterator append_child(iterator parent, const T& value) { return insert(parent, nullptr, value); }
    iterator append_child(iterator parent, T&& value) { return insert(parent, nullptr, std::move(value)); }
    // Inserts among parent's children before `before` (null: at the end).
    iterator insert(iterator parent, iterator before, const T& value)
    {
        node* n = new node{nullptr, nullptr, nullptr, nullptr, nullptr, value};
        Link(parent, before, n);
        return n;
    }
    // The same, taking the value over.
    iterator insert(iterator parent, iterator before, T&& value)
    {
        node* n = new node{nullptr, nullptr, nullptr, nullptr, nullptr, std::move(value)};
        Link(parent, before, n);
        return n;
    }
    // Copies the subtree of `from` (from any tree) before `before` among parent's children.
    iterator insert_subtree(iterator parent, iterator before, iterator from)
    {
        iterator n = insert(parent, before, from->data);
        for (iterator c = from->first_child; c; c = c->next_sibling)
            insert_subtree(n, nullptr, c);
        return n;
    }

    // Erases n with its subtree; answers the node that followed the subtree in pre-order.
    iterator erase(iterator n)
    {
        iterator pNext = next_skip_children(n);
        Unlink(n);
        Free(n);
        return pNext;
    }
    // Takes n with its subtree out of the tree, unfreed: relink puts it back (among parent's
    // children before `before`, null: at the end), discard frees it.
    void unlink(iterator n) { Unlink(n); }
    void relink(iterator parent, iterator before, iterator n) { Link(parent, before, n); }
    static void discard(iterator n) { Free(n); }
    void erase_children(iterator n)
    {
        while (n->first_child)
            erase(n->first_child);
    }
    void clear()
    {
        while (m_pFirst)
            erase(m_pFirst);
    }

    // The chain of child indices from the top level down to n: a position that
    // stays meaningful in a copy of the tree.
    static std::vector<int> index_path(iterator n)
    {
        std::vector<int> aPath;
        for (; n; n = n->parent)
        {
            int i = 0;
            for (iterator s = n->prev_sibling; s; s = s->prev_sibling)
                ++i;
            aPath.insert(aPath.begin(), i);
        }
        return aPath;
    }
    // The node an index path names; null when the tree has no such node.
    iterator at_path(const std::vector<int>& aPath) const
    {
        iterator n = nullptr;
        for (std::size_t i = 0; i < aPath.size(); ++i)
        {
            n = i == 0 ? m_pFirst : n->first_child;
            for (int k = 0; n && k < aPath[i]; ++k)
                n = n->next_sibling;
            if (!n)
                return nullptr;
        }
        return n;
    }

    // Reorders the children of parent by less, keeping the order of equal ones: what inserting
    // them one by one at their sorted places gives, at the cost of one sort.
    template <class L> void sort_children(iterator parent, L less)
    {
        std::vector<node*> aChildren;
        for (node* c = parent->first_child; c; c = c->next_sibling)
            aChildren.push_back(c);
        std::stable_sort(aChildren.begin(), aChildren.end(), [&](node* a, node* b) { return less(a->data, b->data); });
        parent->first_child = parent->last_child = nullptr;
        for (node* c : aChildren)
            Link(parent, nullptr, c);
    }

    // Grows with every node linked into or unlinked from the tree: what an index of the tree's
    // nodes compares to know it is still whole.
    std::size_t edit_count() const { return m_nEdits; }
    // Changes with every node linked into or unlinked from the top level or below a top-level
    // node, to a value that no tree had before: a reader of those two levels that finds it as it
    // was finds the same nodes there (their positions aside, which edits move in place). Deeper
    // links leave it: a keystroke's partial result goes below the top-level node it lies in.
    std::uint64_t top_stamp() const { return m_nTopStamp; }
    // Trades nodes with t, each tree's edit count and top stamp going with its nodes.
    void swap_nodes(tree& t)
    {
        std::swap(m_pFirst, t.m_pFirst);
        std::swap(m_pLast, t.m_pLast);
        std::swap(m_nEdits, t.m_nEdits);
        std::swap(m_nTopStamp, t.m_nTopStamp);
    }

private:
    void Link(node* parent, node* before, node* n)
    {
        ++m_nEdits;
        if (!parent || !parent->parent)
            m_nTopStamp = NextTreeTopStamp();
        n->parent = parent;
        node*& first = parent ? parent->first_child : m_pFirst;
        node*& last = parent ? parent->last_child : m_pLast;
        n->next_sibling = before;
        n->prev_sibling = before ? before->prev_sibling : last;
        if (n->prev_sibling)
            n->prev_sibling->next_sibling = n;
        else
            first = n;
        if (before)
            before->prev_sibling = n;
        else
            last = n;
    }
    void Unlink(node* n)
    {
        ++m_nEdits;
        if (!n->parent || !n->parent->parent)
            m_nTopStamp = NextTreeTopStamp();
        node*& first = n->parent ? n->parent->first_child : m_pFirst;
        node*& last = n->parent ? n->parent->last_child : m_pLast;
        if (n->prev_sibling)
            n->prev_sibling->next_sibling = n->next_sibling;
        else
            first = n->next_sibling;
        if (n->next_sibling)
            n->next_sibling->prev_sibling = n->prev_sibling;
        else
            last = n->prev_sibling;
    }
    static void Free(node* n)
    {
        node* c = n->first_child;
        while (c)
        {
            node* pNext = c->next_sibling;
            Free(c);
            c = pNext;
        }
        delete n;
    }
    void CopyInto(node* parent, const node* from, std::vector<node*>& aSpare)
    {
        node* n = nullptr;
        if (aSpare.empty())
            n = new node{nullptr, nullptr, nullptr, nullptr, nullptr, from->data};
        else
        {
            n = aSpare.back();
            aSpare.pop_back();
            n->data = from->data;
            n->first_child = n->last_child = nullptr;
        }
        Link(parent, nullptr, n);
        for (const node* c = from->first_child; c; c = c->next_sibling)
            CopyInto(n, c, aSpare);
    }
    void CopyFrom(const tree& t)
    {
        for (iterator n = t.m_pFirst; n; n = n->next_sibling)
            insert_subtree(nullptr, nullptr, n);
    }

    node* m_pFirst = nullptr;
    node* m_pLast = nullptr;
    std::size_t m_nEdits = 0;
    std::uint64_t m_nTopStamp = 0;
};

} // namespace QM::SyntaxParser
