#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"

#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlToXmlConverter.h"

#include <algorithm>
#include <utility>

namespace QM::PagePeek
{

namespace
{

constexpr const char* kSource = "components\\Inspector\\DOMElements\\HtmlDomDocumentWrap";

// The page's DOM event behind each of the inspector's event names.
struct SEventName
{
    const wchar_t* pszName;
    const wchar_t* pszDomType;
};
constexpr SEventName kEvents[] = {
    {L"onmouseover", L"mouseover"}, {L"onmouseclick", L"click"}, {L"onmousedoubleclick", L"dblclick"}};
// The window's load.
constexpr SEventName kLoadEvent = {L"onload", L"load"};

// The bridge's events, handed to the storage subscribed for the document they happened in, or
// to the window's handler.
void DeliverEvent(const std::weak_ptr<Web::CPageBridge>& pBridgeRef, const std::wstring& sDomType,
                  Web::CPageBridge::Handle hTarget)
{
    const auto pBridge = pBridgeRef.lock();
    if (!pBridge)
        return;
    const CHtmlEventRegistry::DocumentKey key(pBridge.get(), pBridge->GetGeneration());
    CHtmlHandlerBase* pHandler = nullptr;
    const wchar_t* pszName = nullptr;
    if (sDomType == kLoadEvent.pszDomType)
    {
        pszName = kLoadEvent.pszName;
        pHandler = CHtmlEventRegistry::Get().FindWindowHandler(key, pszName);
    }
    for (const SEventName& event : kEvents)
        if (sDomType == event.pszDomType)
        {
            pszName = event.pszName;
            pHandler = CHtmlEventRegistry::Get().FindEventStorage(key, pszName);
        }
    if (!pHandler)
        return;
    CHTMLEventIE wrapped(CPageLink(pBridgeRef, pBridge->GetGeneration(), hTarget), pszName);
    try
    {
        pHandler->OnEvent(&wrapped);
    }
    catch (const QM::Base::CException&)
    {
        // A page that stopped answering ends the event, as it ends a refresh; the event loop it
        // came from must not see the error.
    }
}

// Has the bridge report the DOM event to the registry's handlers.
void ListenFor(const CPageLink& document, const wchar_t* pszDomType, bool bOnWindow)
{
    Web::CPageBridge* pBridge = document.Live();
    if (!pBridge)
        return;
    std::weak_ptr<Web::CPageBridge> pRef = document.GetBridgeRef();
    pBridge->SetEventHandler([pRef](const std::wstring& sType, Web::CPageBridge::Handle h) { DeliverEvent(pRef, sType, h); });
    pBridge->Listen(pszDomType, bOnWindow);
}

} // namespace

std::wstring CHtmlWindowIE::SetOnLoadHandler(CHtmlHandlerBase* pHandler)
{
    if (const Web::CPageBridge* pBridge = m_document.Live())
    {
        CHtmlEventRegistry::Get().SetWindowHandler({pBridge, m_document.GetGeneration()}, kLoadEvent.pszName, pHandler);
        ListenFor(m_document, kLoadEvent.pszDomType, true);
    }
    return kLoadEvent.pszName;
}

std::shared_ptr<CHtmlElementWraped> CHTMLEventIE::GetSourceElement()
{
    if (!m_source.GetHandle())
        return {};
    return std::make_shared<CHtmlElementIE>(m_source);
}

void CHtmlEventHandlerStorage::OnEvent(CHTMLEventWrap* pEvent)
{
    // Copies: a handler may subscribe another while it runs. One that an earlier handler took
    // out (or destroyed) is not called.
    for (CHtmlHandlerBase* pHandler : HandlerList(m_vBroadcastHandlers))
        if (std::find(m_vBroadcastHandlers.begin(), m_vBroadcastHandlers.end(), pHandler) != m_vBroadcastHandlers.end())
            pHandler->OnEvent(pEvent);
    const HandlerList& vChosen = !m_vHandlers.empty() ? m_vHandlers : m_vSecondaryHandlers;
    if (!vChosen.empty())
        vChosen.front()->OnEvent(pEvent);
}

CHtmlEventRegistry& CHtmlEventRegistry::Get()
{
    // Never destroyed: handlers that go after the program's statics (a frame closed as the
    // program ends) still leave it.
    static CHtmlEventRegistry* s_pRegistry = new CHtmlEventRegistry;
    return *s_pRegistry;
}

void CHtmlEventRegistry::RemoveDocument(const DocumentKey& document)
{
    m_documents.erase(document);
}

CHtmlEventRegistry::EventMap& CHtmlEventRegistry::GetDocumentEvents(const DocumentKey& document)
{
    if (const auto it = m_documents.find(document); it != m_documents.end())
        return *it->second;
    m_aEventMaps.push_back(std::make_unique<EventMap>());
    m_documents[document] = m_aEventMaps.back().get();
    return *m_aEventMaps.back();
}

CHtmlEventHandlerStorage* CHtmlEventRegistry::GetEventStorage(const DocumentKey& document, const std::wstring& sName,
                                                               bool& bCreated)
{
    EventMap& events = GetDocumentEvents(document);
    if (const auto it = events.find(sName); it != events.end())
    {
        bCreated = false;
        return it->second;
    }
    m_aStorages.push_back(std::make_unique<CHtmlEventHandlerStorage>());
    events[sName] = m_aStorages.back().get();
    bCreated = true;
    return m_aStorages.back().get();
}

CHtmlHandlerBase::~CHtmlHandlerBase()
{
    if (!m_aRegistries.empty())
        m_aRegistries.front()->Detach(this);
}

void CHtmlEventRegistry::Detach(CHtmlHandlerBase* pHandler)
{
    // Each registry, this one among them, walked by this code: the copies of the code are the
    // same, and so are their registries.
    std::vector<CHtmlEventRegistry*> aRegistries = std::exchange(pHandler->m_aRegistries, {});
    if (std::find(aRegistries.begin(), aRegistries.end(), this) == aRegistries.end())
        aRegistries.push_back(this);
    for (CHtmlEventRegistry* pRegistry : aRegistries)
    {
        for (const std::unique_ptr<CHtmlEventHandlerStorage>& pStorage : pRegistry->m_aStorages)
            pStorage->RemoveHandlerFrom(pHandler, pStorage->GetBroadcastHandlers());
        std::erase_if(pRegistry->m_windowHandlers, [&](const auto& entry) { return entry.second == pHandler; });
    }
}

void CHtmlEventRegistry::Remember(CHtmlHandlerBase* pHandler)
{
    if (std::find(pHandler->m_aRegistries.begin(), pHandler->m_aRegistries.end(), this) == pHandler->m_aRegistries.end())
        pHandler->m_aRegistries.push_back(this);
}

void CHtmlEventRegistry::Subscribe(CHtmlEventHandlerStorage* pStorage, CHtmlHandlerBase* pHandler)
{
    pStorage->RemoveHandlerFrom(pHandler, pStorage->GetBroadcastHandlers());
    pStorage->AddHandlerTo(pHandler, pStorage->GetBroadcastHandlers());
    Remember(pHandler);
}

void CHtmlEventRegistry::SetWindowHandler(const DocumentKey& document, const std::wstring& sName, CHtmlHandlerBase* pHandler)
{
    m_windowHandlers[{document, sName}] = pHandler;
    Remember(pHandler);
}

CHtmlHandlerBase* CHtmlEventRegistry::FindWindowHandler(const DocumentKey& document, const std::wstring& sName) const
{
    const auto it = m_windowHandlers.find({document, sName});
    return it == m_windowHandlers.end() ? nullptr : it->second;
}

CHtmlEventHandlerStorage* CHtmlEventRegistry::FindEventStorage(const DocumentKey& document, const std::wstring& sName) const
{
    const auto it = m_documents.find(document);
    if (it == m_documents.end())
        return nullptr;
    const auto itEvent = it->second->find(sName);
    return itEvent == it->second->end() ? nullptr : itEvent->second;
}

CHtmlDomDocumentWrapIE::CHtmlDomDocumentWrapIE(const std::weak_ptr<Web::CPageBridge>& pBridge)
    : m_document(pBridge, 0)
{
}

std::shared_ptr<CHtmlElementWraped> CHtmlDomDocumentWrapIE::Element(CPageLink::Handle h) const
{
    return h ? std::make_shared<CHtmlElementIE>(m_document.With(h)) : std::shared_ptr<CHtmlElementWraped>();
}

std::shared_ptr<CHtmlElementWraped> CHtmlDomDocumentWrapIE::CreateElement(const std::wstring& sTag)
{
    Web::CPageBridge* pBridge = m_document.Live();
    if (!pBridge)
        return {};
    return std::make_shared<CHtmlElementIE>(m_document.With(pBridge->Create(sTag)));
}

CHtmlDomNodeIE* CHtmlDomDocumentWrapIE::CreateTextNode(const std::wstring& sText)
{
    Web::CPageBridge* pBridge = m_document.Live();
    return pBridge ? new CHtmlDomNodeIE(m_document.With(pBridge->CreateTextNode(sText))) : nullptr;
}

CPageLink::Handle CHtmlDomDocumentWrapIE::KnownRoot(CPageLink::Handle& hKnown, const wchar_t* pszWhich)
{
    if (m_nRootsGeneration != m_document.GetGeneration())
    {
        m_hRoot = m_hBody = 0;
        m_nRootsGeneration = m_document.GetGeneration();
    }
    // A page without one yet (just written) is asked again next time.
    if (!hKnown)
        hKnown = m_document.Read(kSource, __LINE__, L"root", {std::wstring(pszWhich)}).AsInt();
    return hKnown;
}

std::shared_ptr<CHtmlElementWraped> CHtmlDomDocumentWrapIE::GetDocumentElement()
{
    return Element(KnownRoot(m_hRoot, L"html"));
}

std::shared_ptr<CHtmlElementWraped> CHtmlDomDocumentWrapIE::GetBody()
{
    return Element(KnownRoot(m_hBody, L"body"));
}

CHtmlWindowWrap* CHtmlDomDocumentWrapIE::GetWindow()
{
    return m_document.Live() ? new CHtmlWindowIE(m_document) : nullptr;
}

CHtmlLocationWrap* CHtmlDomDocumentWrapIE::GetLocation()
{
    return m_document.Live() ? new CHtmlLocationIE(m_document) : nullptr;
}

std::vector<std::shared_ptr<CHtmlStyleSheetWrap>> CHtmlDomDocumentWrapIE::GetStyleSheets()
{
    std::vector<std::shared_ptr<CHtmlStyleSheetWrap>> aSheets;
    // The source document's empty page still loading (a sheet open in another frame is refilled
    // as this inspector starts, before its page is built): no sheets, as an empty page has none,
    // and a page not there yet cannot be asked; the page's own fill reads them.
    if (const Web::CPageBridge* pLive = m_document.Live(); !pLive || pLive->IsLoadingBase())
        return aSheets;
    m_document.SettleSheets(kSource, __LINE__);
    const Web::CPageBridge* pBridge = m_document.Live();
    if (pBridge != m_pSnapshotBridge || (pBridge && pBridge->GetGeneration() != m_nSnapshotGeneration))
    {
        // Another page: the rules of the last one say nothing of it.
        m_sheetSnapshots.clear();
        m_pSnapshotBridge = pBridge;
        m_nSnapshotGeneration = pBridge ? pBridge->GetGeneration() : 0;
    }
    for (const Web::SPageValue& h : m_document.Read(kSource, __LINE__, L"sheets", {}).a)
    {
        const CPageLink sheet = m_document.With(h.AsInt());
        std::shared_ptr<SSheetSnapshot>& pSnapshot = m_sheetSnapshots[sheet.GetHandle()];
        if (!pSnapshot)
            pSnapshot = std::make_shared<SSheetSnapshot>();
        aSheets.push_back(
            std::make_shared<CHtmlStyleSheetIE>(sheet, sheet.Get(kSource, __LINE__, L"href").AsString(), pSnapshot));
    }
    return aSheets;
}

CHtmlStyleSheetWrap* CHtmlDomDocumentWrapIE::CreateStyleSheet(const std::wstring& sUrl, int nIndex)
{
    Web::CPageBridge* pBridge = m_document.Live();
    if (!pBridge)
        return nullptr;
    const CPageLink::Handle hOwner = pBridge->Create(sUrl.empty() ? L"style" : L"link");
    if (!sUrl.empty())
    {
        pBridge->Queue(L"attr", {hOwner, std::wstring(L"rel"), std::wstring(L"stylesheet")});
        pBridge->Queue(L"attr", {hOwner, std::wstring(L"href"), sUrl});
    }
    // At nIndex of the document's sheets; an index out of their range (-1) puts it last.
    pBridge->Queue(L"placeSheet", {hOwner, (long long)nIndex});
    if (!sUrl.empty())
        m_document.SettleSheets(kSource, __LINE__);
    const CPageLink::Handle hSheet = m_document.Read(kSource, __LINE__, L"rel", {hOwner, std::wstring(L"sheet")}).AsInt();
    return hSheet ? new CHtmlStyleSheetIE(m_document.With(hSheet), sUrl) : nullptr;
}

CComputedStyleWrap* CHtmlViewIE::GetComputedStyle(const std::shared_ptr<CHtmlElementWraped>& pElement,
                                                  const std::wstring& sPseudoElement)
{
    if (!sPseudoElement.empty())
        throw QM::Base::CNotImplementedYetError(__LINE__, "components\\Inspector\\DOMElements\\HtmlWindowWrap");
    auto* pElementIE = dynamic_cast<CHtmlElementIE*>(pElement.get());
    if (!pElementIE)
        throw QM::Base::CCriticalError(std::string("spElem2"), __LINE__, "components\\Inspector\\DOMElements\\HtmlWindowWrap");
    return pElementIE->GetLink().Live() ? new CComputedStyleIE(pElementIE->GetLink()) : nullptr;
}

std::shared_ptr<CHtmlElementWraped> CHtmlDomDocumentWrapIE::GetElementBySourceIndex(int nIndex)
{
    return Element(m_document.Read(kSource, __LINE__, L"bySourceIndex", {(long long)nIndex}).AsInt());
}

std::wstring CHtmlDomDocumentWrapIE::GetDocumentXml()
{
    const Web::SPageValue tree = m_document.Read(kSource, __LINE__, L"tree", {0LL});
    if (tree.IsNull())
        return {};
    return CHtmlToXmlConverter::ToXml(tree);
}

void CHtmlDomDocumentWrapIE::Write(const std::wstring& sHtml)
{
    if (Web::CPageBridge* pBridge = m_document.Live())
    {
        try
        {
            pBridge->Write(sHtml);
        }
        catch (const Web::CPageBridgeError&)
        {
            // The source document's empty page did not load: nothing was written.
            throw QM::Base::CCriticalError(std::string("SUCCEEDED(hr)"), __LINE__, kSource);
        }
        // This wrapper stands for the page's document, which the write renews.
        m_document = CPageLink(m_document.GetBridgeRef(), 0);
    }
}

bool CHtmlDomDocumentWrapIE::AttachEvent(const std::wstring& sName, CHtmlHandlerBase* pHandler)
{
    Web::CPageBridge* pBridge = m_document.Live();
    if (!pBridge)
        return false;
    const CHtmlEventRegistry::DocumentKey key(pBridge, m_document.GetGeneration());
    // The document's other events and their handlers stay: a pane hears hover, click and double
    // click at once.
    bool bCreated = false;
    CHtmlEventRegistry& registry = CHtmlEventRegistry::Get();
    registry.Subscribe(registry.GetEventStorage(key, sName, bCreated), pHandler);
    return bCreated;
}

std::wstring CHtmlDomDocumentWrapIE::Attach(const std::wstring& sName, const wchar_t* pszDomType, CHtmlHandlerBase* pHandler)
{
    if (AttachEvent(sName, pHandler))
        ListenFor(m_document, pszDomType, false);
    return sName;
}

std::wstring CHtmlDomDocumentWrapIE::AttachMouseOver(CHtmlHandlerBase* pHandler)
{
    return Attach(L"onmouseover", L"mouseover", pHandler);
}

std::wstring CHtmlDomDocumentWrapIE::AttachClick(CHtmlHandlerBase* pHandler)
{
    return Attach(L"onmouseclick", L"click", pHandler);
}

std::wstring CHtmlDomDocumentWrapIE::AttachDoubleClick(CHtmlHandlerBase* pHandler)
{
    return Attach(L"onmousedoubleclick", L"dblclick", pHandler);
}

void CHtmlDomDocumentWrapIE::SendQueued()
{
    if (Web::CPageBridge* pBridge = m_document.Live())
        pBridge->Flush();
}

} // namespace QM::PagePeek
