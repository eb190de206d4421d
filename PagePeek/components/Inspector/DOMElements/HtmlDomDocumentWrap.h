#pragma once
// A shown page's document, its default view and its mouse events as the DOM and style panes read
// them, over the page bridge (Web/PageBridge.h): the abstract wrappers those panes code against,
// and the classes that carry them out over the bridge (their names end in "IE").
//
// Page mouse events reach the panes through a per-document, per-event handler storage kept
// in one process-wide registry. Every handler subscribed to an event of a document hears it until
// it is detached.

#include "Lib/handlers/HandlerStorage.h"
#include "PagePeek/components/Inspector/DOMElements/PageLink.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::PagePeek
{

class CHtmlElementWraped;
struct SSheetSnapshot;
class CHtmlDomNodeIE;
class CHTMLEventWrap;
class CComputedStyleWrap;
class CHtmlWindowWrap;
class CHtmlLocationWrap;
class CHtmlStyleSheetWrap;

class CHtmlEventRegistry;

// A page-event handler. It leaves every storage it was subscribed to when it goes.
class CHtmlHandlerBase
{
public:
    virtual void OnEvent(CHTMLEventWrap* pEvent) = 0;

protected:
    CHtmlHandlerBase() = default;
    // A copy is subscribed nowhere.
    CHtmlHandlerBase(const CHtmlHandlerBase&) {}
    CHtmlHandlerBase& operator=(const CHtmlHandlerBase&) { return *this; }
    virtual ~CHtmlHandlerBase();

private:
    friend class CHtmlEventRegistry;
    // The registries it was subscribed through. A test program holds this code and loads the
    // component module, which holds its own copy with a registry of its own: a handler of the
    // program subscribed through the module's document wrapper and detached from the program's
    // registry stayed in the module's once it was gone, and the page's next event called it.
    std::vector<CHtmlEventRegistry*> m_aRegistries;
};

class CHTMLEventWrap
{
public:
    virtual std::shared_ptr<CHtmlElementWraped> GetSourceElement() = 0;
    virtual std::wstring GetName() = 0;
    // The handle of the source element (0 for none).
    virtual CPageLink::Handle GetRawSourceElement() = 0;
    virtual ~CHTMLEventWrap() = default;

    // Kept for the event's readers; the page's own default action does not wait for it.
    void SetResult(bool bResult) { m_bResult = bResult; }
    bool GetResult() const { return m_bResult; }

private:
    bool m_bResult = false;
};

class CHTMLEventIE : public CHTMLEventWrap
{
public:
    CHTMLEventIE(CPageLink source, std::wstring sName) : m_source(std::move(source)), m_sName(std::move(sName)) {}
    std::shared_ptr<CHtmlElementWraped> GetSourceElement() override;
    std::wstring GetName() override { return m_sName; }
    CPageLink::Handle GetRawSourceElement() override { return m_source.GetHandle(); }

private:
    CPageLink m_source;
    std::wstring m_sName;
};

// One document's storage of one event: the lists of a handler storage, and a handler itself.
// Every broadcast handler hears the event, then the first primary handler or, when there is
// none, the first secondary one; with neither the event simply ends.
class CHtmlEventHandlerStorage : public CHandlerStorageImpl<CHtmlHandlerBase>, public CHtmlHandlerBase
{
public:
    void OnEvent(CHTMLEventWrap* pEvent) override;
};

class CHtmlEventRegistry
{
public:
    // A document: its page bridge and its generation.
    using DocumentKey = std::pair<const Web::CPageBridge*, unsigned>;
    using EventMap = std::map<std::wstring, CHtmlEventHandlerStorage*>;

    static CHtmlEventRegistry& Get();
    void RemoveDocument(const DocumentKey& document);
    EventMap& GetDocumentEvents(const DocumentKey& document);
    CHtmlEventHandlerStorage* GetEventStorage(const DocumentKey& document, const std::wstring& sName, bool& bCreated);
    // The storage subscribed for the document and event; null when there is none.
    CHtmlEventHandlerStorage* FindEventStorage(const DocumentKey& document, const std::wstring& sName) const;
    // The handler taken out of every storage it was subscribed to, of every document and of
    // every registry it was subscribed through; the other handlers stay. A handler does it
    // itself when it goes.
    void Detach(CHtmlHandlerBase* pHandler);
    // The handler subscribed to the storage, which this registry holds.
    void Subscribe(CHtmlEventHandlerStorage* pStorage, CHtmlHandlerBase* pHandler);
    // The handler of an event of the document's window ("onload"): one, replaced by the next
    // (the handler is not owned).
    void SetWindowHandler(const DocumentKey& document, const std::wstring& sName, CHtmlHandlerBase* pHandler);
    CHtmlHandlerBase* FindWindowHandler(const DocumentKey& document, const std::wstring& sName) const;

private:
    // The handler knows it was subscribed through this registry.
    void Remember(CHtmlHandlerBase* pHandler);

    std::map<DocumentKey, EventMap*> m_documents;
    std::map<std::pair<DocumentKey, std::wstring>, CHtmlHandlerBase*> m_windowHandlers;
    // Everything ever made stays until the registry goes: a handler may still run from a
    // storage whose document was replaced.
    std::vector<std::unique_ptr<EventMap>> m_aEventMaps;
    std::vector<std::unique_ptr<CHtmlEventHandlerStorage>> m_aStorages;
};

class CHtmlViewWrap
{
public:
    virtual CComputedStyleWrap* GetComputedStyle(const std::shared_ptr<CHtmlElementWraped>& pElement,
                                                 const std::wstring& sPseudoElement) = 0;
    virtual ~CHtmlViewWrap() = default;
};

class CHtmlViewIE : public CHtmlViewWrap
{
public:
    // A pseudo-element's style is not offered: CNotImplementedYetError.
    CComputedStyleWrap* GetComputedStyle(const std::shared_ptr<CHtmlElementWraped>& pElement,
                                         const std::wstring& sPseudoElement) override;
};

class CHtmlDomDocumentWrap
{
public:
    virtual ~CHtmlDomDocumentWrap() = default;
    virtual std::shared_ptr<CHtmlElementWraped> CreateElement(const std::wstring& sTag) = 0;
    virtual CHtmlDomNodeIE* CreateTextNode(const std::wstring& sText) = 0;
    virtual std::shared_ptr<CHtmlElementWraped> GetDocumentElement() = 0;
    virtual std::shared_ptr<CHtmlElementWraped> GetBody() = 0;
    virtual CHtmlWindowWrap* GetWindow() = 0;
    virtual std::shared_ptr<CHtmlElementWraped> GetElementBySourceIndex(int nIndex) = 0;
    virtual std::wstring GetDocumentXml() = 0;
    virtual void Write(const std::wstring& sHtml) = 0;
    virtual CHtmlStyleSheetWrap* CreateStyleSheet(const std::wstring& sUrl, int nIndex) = 0;
    virtual std::vector<std::shared_ptr<CHtmlStyleSheetWrap>> GetStyleSheets() = 0;
    virtual CHtmlLocationWrap* GetLocation() = 0;
    virtual CHtmlViewWrap* CreateView() = 0;
    virtual std::wstring AttachMouseOver(CHtmlHandlerBase* pHandler) = 0;
    virtual std::wstring AttachClick(CHtmlHandlerBase* pHandler) = 0;
    virtual std::wstring AttachDoubleClick(CHtmlHandlerBase* pHandler) = 0;
    // Sends the changes queued for the page without waiting: they show now, not with the next
    // question to the page.
    virtual void SendQueued() = 0;
};

class CHtmlDomDocumentWrapIE : public CHtmlDomDocumentWrap
{
public:
    // The document of the bridge's page as it is now.
    explicit CHtmlDomDocumentWrapIE(const std::weak_ptr<Web::CPageBridge>& pBridge);
    explicit CHtmlDomDocumentWrapIE(CPageLink document) : m_document(std::move(document)) {}

    std::shared_ptr<CHtmlElementWraped> CreateElement(const std::wstring& sTag) override;
    CHtmlDomNodeIE* CreateTextNode(const std::wstring& sText) override;
    std::shared_ptr<CHtmlElementWraped> GetDocumentElement() override;
    std::shared_ptr<CHtmlElementWraped> GetBody() override;
    CHtmlWindowWrap* GetWindow() override;
    std::shared_ptr<CHtmlElementWraped> GetElementBySourceIndex(int nIndex) override;
    std::wstring GetDocumentXml() override;
    void Write(const std::wstring& sHtml) override;
    // A new sheet, linked from sUrl or an empty STYLE sheet, at nIndex of the document's sheets
    // (its owner goes before the owner of the sheet there), or last for an index out of their
    // range such as -1.
    CHtmlStyleSheetWrap* CreateStyleSheet(const std::wstring& sUrl, int nIndex) override;
    std::vector<std::shared_ptr<CHtmlStyleSheetWrap>> GetStyleSheets() override;
    CHtmlLocationWrap* GetLocation() override;
    CHtmlViewWrap* CreateView() override { return new CHtmlViewIE; }
    std::wstring AttachMouseOver(CHtmlHandlerBase* pHandler) override;
    std::wstring AttachClick(CHtmlHandlerBase* pHandler) override;
    std::wstring AttachDoubleClick(CHtmlHandlerBase* pHandler) override;
    void SendQueued() override;

    // Subscribes the handler (once) to the event for this document, beside the handlers already
    // there; true when the document's listener had to be installed (a new storage was made).
    bool AttachEvent(const std::wstring& sName, CHtmlHandlerBase* pHandler);
    // The page's document in the bridge's current generation (renewed by Write).
    const CPageLink& GetLink() const { return m_document; }

private:
    std::wstring Attach(const std::wstring& sName, const wchar_t* pszDomType, CHtmlHandlerBase* pHandler);
    std::shared_ptr<CHtmlElementWraped> Element(CPageLink::Handle h) const;
    // The root element's or the body's handle ("html", "body"), asked of the page once in each
    // document generation: the inspector's page runs no script, and a new document is a new
    // generation, so they stay the objects they are. Every frame drawn around an element asks
    // for both.
    CPageLink::Handle KnownRoot(CPageLink::Handle& hKnown, const wchar_t* pszWhich);

    CPageLink m_document;
    CPageLink::Handle m_hRoot = 0;
    CPageLink::Handle m_hBody = 0;
    unsigned m_nRootsGeneration = 0;
    // The sheets' rule snapshots of the page's current generation, by the sheet's handle.
    std::map<CPageLink::Handle, std::shared_ptr<SSheetSnapshot>> m_sheetSnapshots;
    const Web::CPageBridge* m_pSnapshotBridge = nullptr;
    unsigned m_nSnapshotGeneration = 0;
};

} // namespace QM::PagePeek
