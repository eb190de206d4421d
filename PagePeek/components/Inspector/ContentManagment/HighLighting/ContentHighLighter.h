#pragma once
// What every pane's highlighter shares: the pane's content, the handler chain that a highlight
// runs through (observers hear it, a plug-in's primary handler may take it, else the default
// handler has the highlighter itself show the node) and the kind of pane it serves. The
// highlighted-node observer remembers the last node that went through a highlighter, for the
// CSS pane's filler. User-interface thread only.

#include "Interface/PagePeek/ICodeContentHandler.h"
#include "Lib/handlers/HandlerStorage.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace QM::PagePeek
{

class CBufferCSSContent;
class CContentHighLighter;
class CNodeBind;
class CNodeBindStorage;
class IContent;
class IContentNode;

// The kinds of highlighter, as the panes tell them apart.
enum EHighLighterKind
{
    HIGHLIGHTER_HTML_CODE = -1,
    HIGHLIGHTER_STATIC_CSS = 1,
    HIGHLIGHTER_PAGE = 2,
    HIGHLIGHTER_DYN_CSS = 3,
};

class IContentHighLighter
{
public:
    virtual CHandlerStorage<IContentHighLighterHandler>* GetHandlerStorage() = 0;
    virtual void CreateHandlerStorage() = 0;
    // Answers 0 whatever it is asked; kept in the operations' order.
    virtual int QueryNode(IContentNode*) { return 0; }
    virtual ~IContentHighLighter() = default;
    // Shows the node in the highlighter's pane.
    virtual void HighLight(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason) = 0;
    virtual void Init() = 0;
    virtual void OnInspectorStarted() {}
    virtual void OnInspectorStopped() {}
};

// The last in the chain: has its highlighter show the node, which must be a node of a content.
class CContentHighLighterDefaultHandler : public IContentHighLighterHandler
{
public:
    static constexpr const char* kSource =
        "components\\Inspector\\ContentManagment\\HighLighting\\ContentHighLighter";

    explicit CContentHighLighterDefaultHandler(CContentHighLighter* pHighLighter)
        : m_pHighLighter(pHighLighter)
    {
    }
    bool IsEnabled() override { return true; }
    // A node that is no content node is a failed check ("pCNodeImpl").
    bool OnHighLight(std::shared_ptr<IContentNode> pNode, std::wstring sReason) override;

private:
    CContentHighLighter* m_pHighLighter;
};

class CContentHighLighter : public IContentHighLighter
{
public:
    static constexpr const char* kSource =
        "components\\Inspector\\ContentManagment\\HighLighting\\ContentHighLighter";

    CContentHighLighter(const CContentHighLighter&) = delete;
    CContentHighLighter& operator=(const CContentHighLighter&) = delete;
    // The default handler leaves the storage and goes, then the storage.
    ~CContentHighLighter() override;

    CHandlerStorage<IContentHighLighterHandler>* GetHandlerStorage() override
    {
        return m_pHandlerStorage.get();
    }
    // A fresh, empty storage in place of the last.
    void CreateHandlerStorage() override;
    // The storage, the notice, then the default handler as the storage's secondary handler.
    void Init() override;

    // A null content is a failed check ("pContent").
    void SetContent(IContent* pContent);
    IContent* GetContent() const { return m_pContent; }
    int GetKind() const { return m_nKind; }
    CNodeBindStorage* GetBindStorage() const { return m_pBindStorage; }

    // The bind's node of this highlighter's content through the handler chain, the content's
    // state 3 (highlighting) meanwhile. A bind without such a node highlights nothing.
    void HighLightBind(const std::shared_ptr<CNodeBind>& pBind, const std::wstring& sReason);

    // Fired by Init once the storage is there.
    boost::signals2::signal<void()> sigInit;

protected:
    CContentHighLighter(CNodeBindStorage* pBindStorage, int nKind = HIGHLIGHTER_HTML_CODE)
        : m_pBindStorage(pBindStorage), m_nKind(nKind)
    {
    }

    std::unique_ptr<CHandlerStorage<IContentHighLighterHandler>> m_pHandlerStorage;
    IContent* m_pContent = nullptr;
    std::unique_ptr<CContentHighLighterDefaultHandler> m_pDefaultHandler;
    CNodeBindStorage* m_pBindStorage;
    int m_nKind;
};

// Hears every highlight of its highlighter and keeps the node: the CSS pane's filler asks it
// which element is selected.
class CHighLightedNodeObserver : public IContentHighLighterHandler
{
public:
    // Joins the highlighter's observers and sets up the buffer CSS content (its Init).
    CHighLightedNodeObserver(CContentHighLighter* pHighLighter, CBufferCSSContent* pBufferContent);
    ~CHighLightedNodeObserver() override;
    CHighLightedNodeObserver(const CHighLightedNodeObserver&) = delete;
    CHighLightedNodeObserver& operator=(const CHighLightedNodeObserver&) = delete;

    bool IsEnabled() override { return true; }
    bool OnHighLight(std::shared_ptr<IContentNode> pNode, std::wstring sReason) override;

    // Empty until the first highlight.
    std::shared_ptr<IContentNode> GetHighLightedNode() const { return m_pNode; }
    CBufferCSSContent* GetBufferContent() const { return m_pBufferContent; }

private:
    CContentHighLighter* m_pHighLighter;
    CBufferCSSContent* m_pBufferContent;
    std::shared_ptr<IContentNode> m_pNode;
};

} // namespace QM::PagePeek
