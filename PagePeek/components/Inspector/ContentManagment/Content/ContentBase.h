#pragma once
// What every pane's content shares: its name, the state word its controllers keep in it and
// the reset notice of Init (CContentBase); and the store of its node tree (CContentStorage), whose
// first top-level node is the content's root: it stands for nothing, and the fillers hang the
// real nodes below it. The tree holds one reference to each node; binders, highlighters and
// navigators may hold more, and a node lives until the last goes.

#include "Interface/PagePeek/IContent.h"
#include "Lib/SynxStructures/Tree.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace QM::PagePeek
{

class CContentBase : public IContent
{
public:
    std::wstring GetName() override { return m_sName; }
    // The root, then the reset notice.
    void Init() override
    {
        CreateRootNode();
        sigReset();
    }
    void SetState(int nState) override { m_nState = nState; }
    int GetState() const { return m_nState; }
    void NotifyBindSelected(std::shared_ptr<CNodeBind>, std::wstring) override {}

    boost::signals2::signal<void()> sigReset;

protected:
    CContentBase() = default;

    int m_nState = 0;
    std::wstring m_sName = L"Content";
};

template <class TNode> class CContentStorage
{
public:
    using NodePtr = std::shared_ptr<TNode>;
    using NodeTree = QM::SyntaxParser::tree<NodePtr>;
    using iterator = typename NodeTree::iterator;

    CContentStorage() : m_pContentNodeTree(std::make_unique<NodeTree>()) {}
    CContentStorage(const CContentStorage&) = delete;
    CContentStorage& operator=(const CContentStorage&) = delete;
    // The root's subtree first, then every other top-level node with its own.
    virtual ~CContentStorage()
    {
        while (!m_pContentNodeTree->empty())
        {
            iterator top = m_pContentNodeTree->begin();
            ClearChildren(top);
            m_pContentNodeTree->erase(top);
        }
    }

    // Every child of the node goes with its subtree, deepest nodes first; the node stays. Walks
    // without recursion, so that no nesting of a page runs out of stack, and visits each node
    // once: linear in the nodes cleared.
    virtual void ClearChildren(iterator node)
    {
        if (!node)
            return;
        iterator current = node;
        while (true)
        {
            if (current->first_child)
            {
                current = current->first_child;
                continue;
            }
            if (current == node)
                return;
            // A leaf now: taken out and freed without erase, which looks for the next node and
            // would walk up the ancestors from every leaf of a deep tree.
            iterator parent = current->parent;
            m_pContentNodeTree->unlink(current);
            NodeTree::discard(current);
            current = parent;
        }
    }

    NodeTree* GetContentNodeTree() const { return m_pContentNodeTree.get(); }

protected:
    // A new root before the first top-level node.
    void InsertRootNode(NodePtr pRoot) { m_pContentNodeTree->insert(nullptr, m_pContentNodeTree->begin(), std::move(pRoot)); }
    NodePtr FirstNode() const { return m_pContentNodeTree->empty() ? nullptr : m_pContentNodeTree->begin()->data; }
    bool IsTreeEmpty() const { return m_pContentNodeTree->empty(); }
    // "RootNode", then a line per node in pre-order, those with the root flag left out: four
    // spaces per ancestor, the node's own dump with that indent.
    std::wstring DumpTree() const
    {
        std::wstring s = L"RootNode\r\n";
        for (iterator n = m_pContentNodeTree->begin(); n; n = NodeTree::next(n))
        {
            if (!n->data || n->data->IsRoot())
                continue;
            const std::wstring sIndent(4 * NodeTree::depth(n), L' ');
            s += sIndent + n->data->Dump(sIndent) + L"\r\n";
        }
        return s;
    }

    std::unique_ptr<NodeTree> m_pContentNodeTree;
};

} // namespace QM::PagePeek
