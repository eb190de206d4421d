#pragma once
// What every filler shares: the node tree of its destination content, the bind storage it
// records its binds in, and the operations its manager and its own fill run over them. Two
// families: a creator fills a content from that content's own semantic tree (source and
// destination are the same content); a binder fills a destination content from the node tree of
// another content, and binds each node it makes to the source node it stands for.
// User-interface thread only, inside the manager's refresh.

#include "Interface/Base/Exception.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/ContentBase.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/IContentFiller.h"

#include <memory>
#include <string>
#include <utility>

namespace QM::PagePeek
{

template <class TSrcNode, class TDestNode> class CContentFillerImpl : public IContentFiller
{
public:
    using DestStorage = CContentStorage<TDestNode>;
    using DestTree = typename DestStorage::NodeTree;
    using DestPosition = typename DestStorage::iterator;
    using DestNodePtr = std::shared_ptr<TDestNode>;
    using SrcNodePtr = std::shared_ptr<TSrcNode>;

    CContentFillerImpl(const CContentFillerImpl&) = delete;
    CContentFillerImpl& operator=(const CContentFillerImpl&) = delete;

    // The binds of every node below the destination's root (the root keeps its own). A node
    // whose bind is not there (someone dropped it already) is skipped with its subtree: the
    // nodes below it were bound through it.
    void Unbind() override
    {
        DestTree* pTree = m_pDestStorage->GetContentNodeTree();
        const DestPosition root = pTree->begin();
        if (!root)
            return;
        DestPosition node = root->first_child;
        while (node)
        {
            bool bUnbound = true;
            try
            {
                m_pBindStorage->Unbind(node->data.get(), m_pDestContent);
            }
            catch (const CInspectorException&)
            {
                bUnbound = false;
            }
            node = bUnbound ? NextBelow(root, node) : NextSkipping(root, node);
        }
    }
    IContent* GetDestContent() override { return m_pDestContent; }
    std::wstring GetName() override { return m_sName; }
    void OnRefreshDone() override {}
    void SetDocumentPath(const std::wstring&) override {}

    // Records the bind of a node the fill made.
    virtual void AddNodeBind(const SrcNodePtr& pSource, const DestNodePtr& pDestination) = 0;
    // The node as the last child of the parent in the destination's tree; its position.
    virtual DestPosition AppendNode(DestPosition parent, DestNodePtr pNode)
    {
        return m_pDestStorage->GetContentNodeTree()->append_child(parent, std::move(pNode));
    }
    // Builds the destination's nodes under the root; the filled root.
    virtual std::shared_ptr<IContentNode> Fill(DestPosition root) = 0;
    // Everything below the node goes from the tree; the node stays. A node that is not in the
    // tree is a caller's mistake.
    virtual void RemoveNode(const DestNodePtr& pNode, DestTree* pTree)
    {
        DestPosition it = pTree ? pTree->begin() : nullptr;
        while (it && !(pNode && it->data == pNode))
            it = DestTree::next(it);
        if (!it)
            throw QM::Base::CCriticalError(std::string("it != pTree->end()"), 68, "ContentFillerImpl");
        m_pDestStorage->ClearChildren(it);
    }

    CNodeBindStorage* GetBindStorage() const { return m_pBindStorage; }

protected:
    CContentFillerImpl(CNodeBindStorage* pBindStorage, IContent* pDestContent, DestStorage* pDestStorage,
                       std::wstring sName)
        : m_pBindStorage(pBindStorage), m_pDestContent(pDestContent), m_pDestStorage(pDestStorage),
          m_sName(std::move(sName))
    {
    }

    // The destination's root node (its first top-level node) and its position; null before
    // the content's Init.
    DestPosition DestTop() const { return m_pDestStorage->GetContentNodeTree()->begin(); }
    DestNodePtr DestTopNode() const
    {
        const DestPosition top = DestTop();
        return top ? top->data : nullptr;
    }

    CNodeBindStorage* m_pBindStorage;
    IContent* m_pDestContent;
    DestStorage* m_pDestStorage;
    std::wstring m_sName;

private:
    // Pre-order successors that stay inside the root's subtree.
    static DestPosition NextBelow(DestPosition root, DestPosition node)
    {
        return node->first_child ? node->first_child : NextSkipping(root, node);
    }
    static DestPosition NextSkipping(DestPosition root, DestPosition node)
    {
        for (; node && node != root; node = node->parent)
            if (node->next_sibling)
                return node->next_sibling;
        return nullptr;
    }
};

// Fills a content from its own semantic tree; every node it makes starts a bind of its own.
template <class TNode> class CContentCreatorImpl : public CContentFillerImpl<TNode, TNode>
{
    using Base = CContentFillerImpl<TNode, TNode>;

public:
    IContent* GetSourceContent() override { return this->m_pDestContent; }
    void AddNodeBind(const typename Base::SrcNodePtr&, const typename Base::DestNodePtr& pDestination) override
    {
        this->m_pBindStorage->Bind(nullptr, nullptr, pDestination, this->m_pDestContent);
    }
    // Only the root is left, its map of binds is there, and the fill starts at the root.
    std::shared_ptr<IContentNode> Refill() override
    {
        this->RemoveNode(this->DestTopNode(), this->m_pDestStorage->GetContentNodeTree());
        this->m_pBindStorage->GetOrCreateBindMap(this->m_pDestContent);
        return this->Fill(this->DestTop());
    }

protected:
    CContentCreatorImpl(CNodeBindStorage* pBindStorage, IContent* pContent, typename Base::DestStorage* pStorage,
                        std::wstring sName)
        : Base(pBindStorage, pContent, pStorage, std::move(sName))
    {
    }
};

// Fills a destination content from the node tree of another content.
template <class TSrcNode, class TDestNode>
class CContentToContentBinderImpl : public CContentFillerImpl<TSrcNode, TDestNode>
{
    using Base = CContentFillerImpl<TSrcNode, TDestNode>;

public:
    using SrcStorage = CContentStorage<TSrcNode>;
    using SrcPosition = typename SrcStorage::iterator;

    IContent* GetSourceContent() override { return m_pSrcContent; }
    // A binder builds through Bind, never through Fill.
    std::shared_ptr<IContentNode> Fill(typename Base::DestPosition) override
    {
        throw QM::Base::CNotImplementedYetError(239, "contentfillerimpl");
    }
    // The destination keeps only its root (a destination without one is let be), its map of
    // binds is there, and the build runs from the two roots.
    std::shared_ptr<IContentNode> Refill() override
    {
        try
        {
            this->RemoveNode(this->DestTopNode(), this->m_pDestStorage->GetContentNodeTree());
        }
        catch (const QM::Base::CException&)
        {
        }
        this->m_pBindStorage->GetOrCreateBindMap(this->m_pDestContent);
        return Bind(m_pSrcStorage->GetContentNodeTree()->begin(), this->DestTop());
    }

    // A new destination node for the source's root, appended at the position.
    virtual typename Base::DestPosition CreateDestRoot(typename Base::DestPosition position) = 0;
    // The destination node that stands for a source node; null leaves the node and everything
    // below it uncopied.
    virtual typename Base::DestNodePtr CreateDestinationNode(const typename Base::SrcNodePtr&) { return nullptr; }
    // The source node's children copied below the destination parent, first to last, each bound
    // to the node it stands for and followed by its own children. A parent that is no position of
    // the destination's tree is a caller's mistake.
    void CopyChildren(SrcPosition source, typename Base::DestPosition destParent)
    {
        if (!destParent)
            throw QM::Base::CCriticalError(
                std::string("itDestParentNodeIter != m_pDestContentStorage->GetContentNodeTree()->end()"), __LINE__,
                "ContentFillerImpl");
        for (SrcPosition child = source ? source->first_child : nullptr; child; child = child->next_sibling)
        {
            typename Base::DestNodePtr pNode = CreateDestinationNode(child->data);
            if (!pNode || pNode == destParent->data)
                continue;
            this->AddNodeBind(child->data, pNode);
            CopyChildren(child, this->AppendNode(destParent, pNode));
        }
    }
    // The build from the source's root into the destination's; the filled root.
    virtual std::shared_ptr<IContentNode> Bind(SrcPosition srcRoot, typename Base::DestPosition destRoot) = 0;

protected:
    CContentToContentBinderImpl(CNodeBindStorage* pBindStorage, IContent* pSrcContent, SrcStorage* pSrcStorage,
                                IContent* pDestContent, typename Base::DestStorage* pDestStorage, std::wstring sName)
        : Base(pBindStorage, pDestContent, pDestStorage, std::move(sName)), m_pSrcContent(pSrcContent),
          m_pSrcStorage(pSrcStorage)
    {
    }

    IContent* m_pSrcContent;
    SrcStorage* m_pSrcStorage;
};

} // namespace QM::PagePeek
