#pragma once
// The correspondences between the nodes of the page view's panes. A bind is one group of nodes
// that stand for the same thing (a source tag, the page element it made, the CSS section built
// for that element), at most one node per content. The storage indexes the binds by content and
// by the node's bind key, so that any pane finds the group of a node it shows and asks the group
// for the node of another pane. It also carries the panes' selection: whoever navigates to
// a node fires it with the node's bind and the reason, and the CSS fillers rebuild the section
// for that bind. One storage per page view; user-interface thread only.

#include "Interface/PagePeek/IContent.h"
#include "PagePeek/components/Inspector/ContentManagment/InspectorException.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <string>

namespace QM::PagePeek
{

class CNoSuchNodeBindMapException : public CInspectorException
{
public:
    explicit CNoSuchNodeBindMapException(const std::wstring& sMessage = {}, int nLine = 0,
                                         const std::string& sFile = {})
        : CInspectorException(L"No such node - bind map:\r\n%s\r\n", sMessage, nLine, sFile)
    {
    }
    CNoSuchNodeBindMapException(const CNoSuchNodeBindMapException&) = default;
};

class CNoSuchNodeBindException : public CInspectorException
{
public:
    explicit CNoSuchNodeBindException(const std::wstring& sMessage = {}, int nLine = 0,
                                      const std::string& sFile = {})
        : CInspectorException(L"No such node bind:\r\n%s\r\n", sMessage, nLine, sFile)
    {
    }
    CNoSuchNodeBindException(const CNoSuchNodeBindException&) = default;
};

class CNoSuchNodeInBindException : public CInspectorException
{
public:
    explicit CNoSuchNodeInBindException(const std::wstring& sMessage = {}, int nLine = 0,
                                        const std::string& sFile = {})
        : CInspectorException(L"No such node in bind:\r\n%s\r\n", sMessage, nLine, sFile)
    {
    }
    CNoSuchNodeInBindException(const CNoSuchNodeInBindException&) = default;
};

class CNodeBind
{
public:
    static constexpr const char* kSource = "components\\Inspector\\ContentManagment\\Binding\\NodeBindStorage";

    // CNoSuchNodeInBindException when the bind holds no node of the content.
    std::shared_ptr<IContentNode> GetNode(const IContent* pContent) const;
    // Replaces the content's node.
    void SetNode(const IContent* pContent, std::shared_ptr<IContentNode> pNode);
    void RemoveNode(const IContent* pContent);
    bool IsEmpty() const { return m_mNodes.empty(); }

private:
    std::map<const IContent*, std::shared_ptr<IContentNode>> m_mNodes;
};

class CNodeBindStorage
{
public:
    static constexpr const char* kSource = "components\\Inspector\\ContentManagment\\Binding\\NodeBindStorage";

    using BindPtr = std::shared_ptr<CNodeBind>;
    // A content's binds by the bind key of their node in it.
    using BindMap = std::map<ContentBindKey, BindPtr>;
    using SelectedSignal = boost::signals2::signal<void(BindPtr, std::wstring)>;

    CNodeBindStorage() = default;
    CNodeBindStorage(const CNodeBindStorage&) = delete;
    CNodeBindStorage& operator=(const CNodeBindStorage&) = delete;
    ~CNodeBindStorage();

    // The destination node joins the bind of the source node (a new bind without a source):
    // chains grow one link at a time. A source node without a bind gets a new one entered for
    // it, which does not hold the source node itself. The destination content's entry for the
    // node's key is replaced.
    BindPtr Bind(const std::shared_ptr<IContentNode>& pSource, const IContent* pSourceContent,
                 const std::shared_ptr<IContentNode>& pDestination, const IContent* pDestinationContent);
    // The content's node leaves its bind; a bind left empty leaves the content's map, and a map
    // left empty leaves the storage. The lookup's exceptions reach the caller.
    void Unbind(IContentNode* pNode, const IContent* pContent);
    // CNoSuchNodeBindMapException when the content has no map, CNoSuchNodeBindException when its
    // map has no entry for the node.
    BindPtr FindBind(IContentNode* pNode, const IContent* pContent);
    // CNoSuchNodeBindMapException when the content has none.
    BindMap& GetBindMap(const IContent* pContent);
    // The fillers prepare their destination's map before every fill.
    BindMap& GetOrCreateBindMap(const IContent* pContent);

    // A slot made by boost::bind to a trackable object is let go of with it.
    boost::signals2::connection ConnectSelected(const SelectedSignal::slot_type& slot);
    // Every slot in the order of connection, each with the bind and the reason.
    void FireSelected(BindPtr pBind, std::wstring sReason);

private:
    std::map<const IContent*, std::unique_ptr<BindMap>> m_mGlobalNodeBinds;
    SelectedSignal m_sigSelected;
};

} // namespace QM::PagePeek
