#pragma once
// An n-ary tree of values. Nodes know their parent, first and last child and
// both siblings; the top level is a sibling list of its own. A node pointer is
// the position handed around; a walk goes in pre-order (parent, children,
// then the next sibling, then up).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

// Whether a tree of T keeps its nodes in pages of its own, linked by 32-bit numbers (see
// CNodePages): a record type says so with a static member kTreeNodesInPages. The others are heap
// nodes linked by pointers, which any tree may take over from another.
template <class T> constexpr bool TreeNodesInPages()
{
    if constexpr (requires { T::kTreeNodesInPages; })
        return T::kTreeNodesInPages;
    else
        return false;
}

template <class Node> class CNodePages;

// A link of a node kept in pages: the number of the node it names in the pages of the tree that
// holds both (0: none). It reads as, and is written with, the node's address. It finds those
// pages through the page it lies in itself, so it lives only inside a node: a copy elsewhere
// could not read, and is refused (take the address, `node* p = n->parent`).
template <class Node> class CPagedLink
{
public:
    CPagedLink() = default;
    // Explicit, so that `b ? nullptr : n->parent` and the like read as node pointers.
    explicit CPagedLink(std::nullptr_t) {}
    CPagedLink(const CPagedLink&) = delete;
    CPagedLink& operator=(const CPagedLink& other) { return *this = static_cast<Node*>(other); }
    CPagedLink& operator=(Node* p)
    {
        m_n = p ? CNodePages<Node>::NumberOf(p) + 1 : 0;
        return *this;
    }
    operator Node*() const { return m_n ? CNodePages<Node>::PagesOf(this)->At(m_n - 1) : nullptr; }
    Node* operator->() const { return *this; }
    Node& operator*() const { return *static_cast<Node*>(*this); }

private:
    std::uint32_t m_n = 0;
};

template <class T> struct tree_node_
{
    using link = std::conditional_t<TreeNodesInPages<T>(), CPagedLink<tree_node_>, tree_node_*>;

    link parent{};
    link first_child{};
    link last_child{};
    link prev_sibling{};
    link next_sibling{};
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

// The nodes of one tree, in pages of 2 KiB aligned to their size, each page naming at its start
// the pages it belongs to and the number of its first node. A link is a node's number here, read
// through the page the link lies in: five links in 20 bytes, not 40, and no heap block's header
// per node. A large file's bracket pairs and calls, some 150,000 and 70,000 nodes, cost 112 and
// 160 bytes each as heap nodes, 85 and 137 here. Pages come in chunks that grow with the tree
// (one page for a short document's tree, up to 32 at a time for a large file's), freed nodes are
// reused, and the last node freed gives every chunk back. One thread at a time uses a tree, as
// for heap nodes.
template <class Node> class CNodePages
{
public:
    static constexpr std::size_t kPageBytes = 2048;

private:
    struct SHead
    {
        CNodePages* pOwner;
        std::uint32_t nFirst;
    };
    static constexpr std::size_t kHeadBytes = (sizeof(SHead) + alignof(Node) - 1) / alignof(Node) * alignof(Node);

public:
    static constexpr std::uint32_t kPerPage = std::uint32_t((kPageBytes - kHeadBytes) / sizeof(Node));
    static_assert(kPerPage >= 8, "a page holds several nodes");

    CNodePages() = default;
    CNodePages(const CNodePages&) = delete;
    CNodePages& operator=(const CNodePages&) = delete;
    ~CNodePages() { Release(); }

    // A node of the value, with no links.
    template <class V> Node* Make(V&& value)
    {
        Node* n = TakeSlot();
        try
        {
            new (n) Node{{}, {}, {}, {}, {}, std::forward<V>(value)};
        }
        catch (...)
        {
            GiveSlot(n);
            throw;
        }
        ++m_nLive;
        return n;
    }
    void Free(Node* n)
    {
        n->~Node();
        GiveSlot(n);
        if (--m_nLive == 0)
            Release();
    }
    Node* At(std::uint32_t nNumber) const
    {
        return reinterpret_cast<Node*>(m_aPages[nNumber / kPerPage] + kHeadBytes) + nNumber % kPerPage;
    }
    // The pages that hold the node (or the link inside it) at p.
    static CNodePages* PagesOf(const void* p) { return HeadOf(p)->pOwner; }
    static std::uint32_t NumberOf(const Node* n)
    {
        const SHead* pHead = HeadOf(n);
        const char* pFirst = reinterpret_cast<const char*>(pHead) + kHeadBytes;
        return pHead->nFirst + std::uint32_t((reinterpret_cast<const char*>(n) - pFirst) / sizeof(Node));
    }
    std::size_t PageCount() const { return m_aPages.size(); }

private:
    static const SHead* HeadOf(const void* p)
    {
        return reinterpret_cast<const SHead*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(kPageBytes - 1));
    }
    Node* TakeSlot()
    {
        if (m_nFree != 0)
        {
            Node* n = At(m_nFree - 1);
            std::memcpy(&m_nFree, static_cast<void*>(n), sizeof(m_nFree));
            return n;
        }
        if (m_nFresh == m_aPages.size() * kPerPage)
            Grow();
        return At(m_nFresh++);
    }
    // The slot goes first on the list of free ones, which it holds the rest of.
    void GiveSlot(Node* n)
    {
        std::memcpy(static_cast<void*>(n), &m_nFree, sizeof(m_nFree));
        m_nFree = NumberOf(n) + 1;
    }
    void Grow()
    {
        const std::size_t nPages = std::clamp<std::size_t>(m_aPages.size(), 1, 32);
        char* pChunk = static_cast<char*>(::operator new(nPages * kPageBytes, std::align_val_t(kPageBytes)));
        m_aChunks.push_back(pChunk);
        for (std::size_t i = 0; i < nPages; ++i)
        {
            char* pPage = pChunk + i * kPageBytes;
            new (pPage) SHead{this, std::uint32_t(m_aPages.size() * kPerPage)};
            m_aPages.push_back(pPage);
        }
    }
    void Release()
    {
        for (char* pChunk : m_aChunks)
            ::operator delete(pChunk, std::align_val_t(kPageBytes));
        m_aChunks.clear();
        m_aChunks.shrink_to_fit();
        m_aPages.clear();
        m_aPages.shrink_to_fit();
        m_nFresh = m_nFree = 0;
    }

    std::vector<char*> m_aPages;
    std::vector<char*> m_aChunks;
    // Slots handed out from the pages' start, and the first free one (its number + 1; 0: none).
    std::uint32_t m_nFresh = 0;
    std::uint32_t m_nFree = 0;
    std::uint32_t m_nLive = 0;
};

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
    static constexpr bool kPaged = TreeNodesInPages<T>();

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
                DeleteNode(n);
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
        node* n = NewNode(value);
        Link(parent, before, n);
        return n;
    }
    // The same, taking the value over.
    iterator insert(iterator parent, iterator before, T&& value)
    {
        node* n = NewNode(std::move(value));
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
        // Paged nodes stay in their pages, which go with them.
        std::swap(m_pPages, t.m_pPages);
    }
    // The pages the tree's nodes take (0 for heap nodes): what a test reads the tree's memory by.
    std::size_t page_count() const
    {
        if constexpr (kPaged)
            return m_pPages ? m_pPages->PageCount() : 0;
        else
            return 0;
    }

private:
    using CPages = CNodePages<node>;
    // A node of the tree with no links yet.
    template <class V> node* NewNode(V&& value)
    {
        if constexpr (kPaged)
        {
            if (!m_pPages)
                m_pPages = std::make_unique<CPages>();
            return m_pPages->Make(std::forward<V>(value));
        }
        else
            return new node{nullptr, nullptr, nullptr, nullptr, nullptr, std::forward<V>(value)};
    }
    static void DeleteNode(node* n)
    {
        if constexpr (kPaged)
            CPages::PagesOf(n)->Free(n);
        else
            delete n;
    }
    void SetFirst(node* parent, node* n)
    {
        if (parent)
            parent->first_child = n;
        else
            m_pFirst = n;
    }
    void SetLast(node* parent, node* n)
    {
        if (parent)
            parent->last_child = n;
        else
            m_pLast = n;
    }
    void Link(node* parent, node* before, node* n)
    {
        ++m_nEdits;
        if (!parent || !parent->parent)
            m_nTopStamp = NextTreeTopStamp();
        n->parent = parent;
        n->next_sibling = before;
        node* prev = before ? static_cast<node*>(before->prev_sibling) : parent ? static_cast<node*>(parent->last_child) : m_pLast;
        n->prev_sibling = prev;
        if (prev)
            prev->next_sibling = n;
        else
            SetFirst(parent, n);
        if (before)
            before->prev_sibling = n;
        else
            SetLast(parent, n);
    }
    void Unlink(node* n)
    {
        ++m_nEdits;
        node* parent = n->parent;
        if (!parent || !parent->parent)
            m_nTopStamp = NextTreeTopStamp();
        node* prev = n->prev_sibling;
        node* next = n->next_sibling;
        if (prev)
            prev->next_sibling = next;
        else
            SetFirst(parent, next);
        if (next)
            next->prev_sibling = prev;
        else
            SetLast(parent, prev);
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
        DeleteNode(n);
    }
    void CopyInto(node* parent, const node* from, std::vector<node*>& aSpare)
    {
        node* n = nullptr;
        if (aSpare.empty())
            n = NewNode(from->data);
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
    // The pages of a tree whose nodes are kept in pages, made with its first node.
    std::conditional_t<kPaged, std::unique_ptr<CPages>, std::nullptr_t> m_pPages = nullptr;
};

} // namespace QM::SyntaxParser
