#pragma once
// A plain n-ary tree: each node knows its parent, first and last child and its
// previous and next sibling. An iterator is a node handle; ++ walks in
// pre-order (a node, then its subtree, then its next sibling), and
// NextSibling/Parent/FirstChild walk the structure. Nodes are owned by the tree.

#include <cstddef>
#include <utility>

template <class T> struct tree_node
{
    tree_node* parent = nullptr;
    tree_node* first_child = nullptr;
    tree_node* last_child = nullptr;
    tree_node* prev_sibling = nullptr;
    tree_node* next_sibling = nullptr;
    T data;

    explicit tree_node(T value) : data(std::move(value)) {}
};

template <class T> class tree
{
public:
    using node_type = tree_node<T>;

    class iterator
    {
    public:
        iterator() = default;
        explicit iterator(node_type* p) : node(p) {}
        T& operator*() const { return node->data; }
        T* operator->() const { return &node->data; }
        friend bool operator==(const iterator& a, const iterator& b) { return a.node == b.node; }
        // Pre-order: the first child, else the next sibling of the node or of its nearest ancestor.
        iterator& operator++()
        {
            if (node->first_child)
                node = node->first_child;
            else
                node = SkipChildren(node);
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++*this;
            return old;
        }
        // The node after this one's whole subtree.
        static node_type* SkipChildren(node_type* p)
        {
            while (p && !p->next_sibling)
                p = p->parent;
            return p ? p->next_sibling : nullptr;
        }

        node_type* node = nullptr;
    };

    tree() = default;
    tree(const tree&) = delete;
    tree& operator=(const tree&) = delete;
    virtual ~tree() { clear(); }

    iterator begin() const { return iterator(m_pFirst); }
    iterator end() const { return iterator(); }
    bool empty() const { return m_pFirst == nullptr; }

    static iterator parent(iterator it) { return iterator(it.node ? it.node->parent : nullptr); }
    static iterator first_child(iterator it) { return iterator(it.node ? it.node->first_child : nullptr); }
    static iterator next_sibling(iterator it) { return iterator(it.node ? it.node->next_sibling : nullptr); }
    static iterator prev_sibling(iterator it) { return iterator(it.node ? it.node->prev_sibling : nullptr); }
    static int depth(iterator it)
    {
        int n = 0;
        for (node_type* p = it.node ? it.node->parent : nullptr; p; p = p->parent)
            ++n;
        return n;
    }
    static std::size_t number_of_children(iterator it)
    {
        std::size_t n = 0;
        for (node_type* p = it.node ? it.node->first_child : nullptr; p; p = p->next_sibling)
            ++n;
        return n;
    }
    // The first node of a level: the first top-level node for the end iterator.
    iterator first_of(iterator parentIt) const { return parentIt.node ? first_child(parentIt) : begin(); }

    // Inserts value among the children of parentIt (top level for the end iterator) before
    // `before` (at the end for the end iterator).
    iterator insert(iterator parentIt, iterator before, T value)
    {
        auto* p = new node_type(std::move(value));
        p->parent = parentIt.node;
        link(p, before);
        return iterator(p);
    }

    // Moves the node, with its subtree, among its siblings to stand before `before` (a sibling;
    // at the end for the end iterator). Iterators keep pointing at the same nodes.
    void move_before(iterator it, iterator before)
    {
        node_type* p = it.node;
        if (!p || p == before.node)
            return;
        unlink(p);
        link(p, before);
    }

    // Removes the node with its subtree; returns the node that followed it in pre-order.
    iterator erase(iterator it)
    {
        node_type* p = it.node;
        if (!p)
            return end();
        iterator next(iterator::SkipChildren(p));
        erase_children(it);
        unlink(p);
        delete p;
        return next;
    }

    void erase_children(iterator it)
    {
        if (!it.node)
            return;
        while (it.node->first_child)
            erase(iterator(it.node->first_child));
    }

    void clear()
    {
        while (m_pFirst)
            erase(iterator(m_pFirst));
    }

    // Exchanges the nodes of the two trees; iterators keep pointing at the same nodes.
    void swap(tree& other) noexcept
    {
        std::swap(m_pFirst, other.m_pFirst);
        std::swap(m_pLast, other.m_pLast);
    }

private:
    // Puts p, whose parent is set, among its parent's children before `before` (at the end for
    // the end iterator).
    void link(node_type* p, iterator before)
    {
        node_type*& first = p->parent ? p->parent->first_child : m_pFirst;
        node_type*& last = p->parent ? p->parent->last_child : m_pLast;
        p->prev_sibling = nullptr;
        p->next_sibling = nullptr;
        if (before.node)
        {
            p->next_sibling = before.node;
            p->prev_sibling = before.node->prev_sibling;
            if (before.node->prev_sibling)
                before.node->prev_sibling->next_sibling = p;
            else
                first = p;
            before.node->prev_sibling = p;
        }
        else
        {
            p->prev_sibling = last;
            if (last)
                last->next_sibling = p;
            else
                first = p;
            last = p;
        }
    }

    // Takes p out of its parent's children; its own children stay with it.
    void unlink(node_type* p)
    {
        node_type*& first = p->parent ? p->parent->first_child : m_pFirst;
        node_type*& last = p->parent ? p->parent->last_child : m_pLast;
        if (p->prev_sibling)
            p->prev_sibling->next_sibling = p->next_sibling;
        else
            first = p->next_sibling;
        if (p->next_sibling)
            p->next_sibling->prev_sibling = p->prev_sibling;
        else
            last = p->prev_sibling;
    }

    node_type* m_pFirst = nullptr;
    node_type* m_pLast = nullptr;
};
