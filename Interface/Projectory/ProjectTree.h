#pragma once
// The project's tree of files and folders: an n-ary tree of SProjectNode with parent, child and
// sibling links. A position in it (sibling_iterator) is the pair (node, parent); the end of a
// sibling list is (none, parent). Top-level nodes hang below a hidden head node, so every
// position has a parent.

#include <cstddef>
#include <string>
#include <utility>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::Projectory
{

// Kinds of node, in the order the tree sorts them (higher first).
enum EProjectNodeKind : unsigned
{
    kProjectFileNode = 0,
    kProjectFolderNode = 1,
    kProjectRootNode = 2,
};

struct SProjectNode
{
    std::wstring path;         // absolute path; for the root, the project file's path
    Win::HICON icon = nullptr; // small icon (shared, owned by the project model's caches)
    unsigned kind = kProjectFileNode;
    int expanded = 0; // written by the project tree bar
};

class CProjectTree
{
public:
    struct SNode
    {
        SProjectNode data;
        SNode* parent = nullptr;
        SNode* first = nullptr;
        SNode* last = nullptr;
        SNode* prev = nullptr;
        SNode* next = nullptr;
    };

    class sibling_iterator
    {
    public:
        sibling_iterator() = default;
        sibling_iterator(SNode* pNode, SNode* pParent) : m_pNode(pNode), m_pParent(pParent) {}

        SProjectNode& operator*() const { return m_pNode->data; }
        SProjectNode* operator->() const { return &m_pNode->data; }
        sibling_iterator& operator++()
        {
            m_pNode = m_pNode ? m_pNode->next : nullptr;
            return *this;
        }
        sibling_iterator& operator--()
        {
            m_pNode = m_pNode ? m_pNode->prev : (m_pParent ? m_pParent->last : nullptr);
            return *this;
        }
        bool operator==(const sibling_iterator& other) const
        {
            return m_pNode == other.m_pNode && (m_pNode || m_pParent == other.m_pParent);
        }
        bool operator!=(const sibling_iterator& other) const { return !(*this == other); }

        // The children of this node.
        sibling_iterator begin() const { return sibling_iterator(m_pNode ? m_pNode->first : nullptr, m_pNode); }
        sibling_iterator end() const { return sibling_iterator(nullptr, m_pNode); }
        std::size_t number_of_children() const
        {
            std::size_t n = 0;
            for (SNode* p = m_pNode ? m_pNode->first : nullptr; p; p = p->next)
                ++n;
            return n;
        }
        // The parent's position (the end of the top level's parent for a top-level node).
        sibling_iterator parent_position() const
        {
            return m_pParent ? sibling_iterator(m_pParent, m_pParent->parent) : sibling_iterator();
        }
        bool is_valid() const { return m_pNode != nullptr; }

        SNode* node() const { return m_pNode; }
        SNode* parent_node() const { return m_pParent; }

    private:
        SNode* m_pNode = nullptr;
        SNode* m_pParent = nullptr;
    };

    CProjectTree() = default;
    ~CProjectTree() { clear(); }
    CProjectTree(const CProjectTree&) = delete;
    CProjectTree& operator=(const CProjectTree&) = delete;

    // The top-level nodes.
    sibling_iterator begin() const { return sibling_iterator(m_head.first, const_cast<SNode*>(&m_head)); }
    sibling_iterator end() const { return sibling_iterator(nullptr, const_cast<SNode*>(&m_head)); }
    // The position of the head: append_child at it adds a top-level node.
    sibling_iterator head() const { return sibling_iterator(const_cast<SNode*>(&m_head), nullptr); }
    bool empty() const { return m_head.first == nullptr; }

    // A new last child of the node at parent.
    sibling_iterator append_child(sibling_iterator parent, SProjectNode data)
    {
        return insert(sibling_iterator(nullptr, parent.node()), std::move(data));
    }
    // A new node before position (at the end of position's sibling list for an end position).
    sibling_iterator insert(sibling_iterator position, SProjectNode data)
    {
        SNode* pParent = position.parent_node();
        SNode* pNew = new SNode;
        pNew->data = std::move(data);
        pNew->parent = pParent;
        SNode* pBefore = position.node();
        if (pBefore)
        {
            pNew->next = pBefore;
            pNew->prev = pBefore->prev;
            if (pBefore->prev)
                pBefore->prev->next = pNew;
            else
                pParent->first = pNew;
            pBefore->prev = pNew;
        }
        else
        {
            pNew->prev = pParent->last;
            if (pParent->last)
                pParent->last->next = pNew;
            else
                pParent->first = pNew;
            pParent->last = pNew;
        }
        return sibling_iterator(pNew, pParent);
    }
    // Removes the node with its subtree; returns the position of its next sibling.
    sibling_iterator erase(sibling_iterator position)
    {
        SNode* pNode = position.node();
        if (!pNode)
            return position;
        SNode* pParent = pNode->parent;
        SNode* pNext = pNode->next;
        if (pNode->prev)
            pNode->prev->next = pNode->next;
        else
            pParent->first = pNode->next;
        if (pNode->next)
            pNode->next->prev = pNode->prev;
        else
            pParent->last = pNode->prev;
        pNode->prev = pNode->next = nullptr;
        FreeSubtree(pNode);
        return sibling_iterator(pNext, pParent);
    }
    void clear()
    {
        while (m_head.first)
            erase(begin());
    }
    // Exchanges the contents of two trees.
    void swap(CProjectTree& other)
    {
        std::swap(m_head.first, other.m_head.first);
        std::swap(m_head.last, other.m_head.last);
        for (SNode* p = m_head.first; p; p = p->next)
            p->parent = &m_head;
        for (SNode* p = other.m_head.first; p; p = p->next)
            p->parent = &other.m_head;
    }

    // Calls fn(position) for every node in pre-order: a node, then its children in sibling
    // order, depth first. Without recursion, so a deep tree cannot exhaust the stack.
    template <class Fn> void pre_order(Fn&& fn) const
    {
        SNode* pNode = m_head.first;
        while (pNode)
        {
            fn(sibling_iterator(pNode, pNode->parent));
            if (pNode->first)
            {
                pNode = pNode->first;
                continue;
            }
            while (pNode && !pNode->next)
            {
                pNode = pNode->parent;
                if (pNode == &m_head)
                    pNode = nullptr;
            }
            if (pNode)
                pNode = pNode->next;
        }
    }

    std::size_t size() const
    {
        std::size_t n = 0;
        pre_order([&n](sibling_iterator) { ++n; });
        return n;
    }

private:
    static void FreeSubtree(SNode* pTop)
    {
        // Deepest first, without recursion.
        SNode* pNode = pTop;
        while (pNode)
        {
            if (pNode->first)
            {
                pNode = pNode->first;
                continue;
            }
            SNode* pParent = pNode->parent;
            if (pNode == pTop)
            {
                delete pNode;
                return;
            }
            pParent->first = pNode->next;
            delete pNode;
            pNode = pParent->first ? pParent->first : pParent;
            if (pNode == pParent)
                pParent->last = nullptr;
        }
    }

    SNode m_head;
};

} // namespace QM::Projectory
