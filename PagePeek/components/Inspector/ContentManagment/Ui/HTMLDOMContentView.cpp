#include "PagePeek/components/Inspector/ContentManagment/Ui/HTMLDOMContentView.h"

#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Ui/BrowserBase.h"
#include "PagePeek/components/Ui/ViewStorage/SplittersStorage.h"

namespace QM::PagePeek
{

CHTMLDOMContentNavigator::CHTMLDOMContentNavigator(CNavigatorCollection* pCollection,
                                                   CHighLighterManager* pHighLighters,
                                                   CContentFillerManager* pManager,
                                                   IHandlerStorage<IInspectorHandler>* pInspectorHandlers,
                                                   CHTMLDOMContentViewController* pController,
                                                   CSplitterInspectorStorage* pSplitter)
    : CContentNavigator(pCollection, pHighLighters, pManager),
      m_pInspectorHandler(std::make_unique<CInspectorHandler>(pInspectorHandlers)), m_pSplitter(pSplitter)
{
    m_pController = pController;
    if (auto* pStorage = dynamic_cast<CHandlerStorageImpl<IInspectorHandler>*>(pInspectorHandlers))
        pStorage->AddHandlerTo(m_pInspectorHandler.get(), pStorage->GetBroadcastHandlers());
}

CHTMLDOMContentNavigator::~CHTMLDOMContentNavigator()
{
    if (auto* pStorage =
            dynamic_cast<CHandlerStorageImpl<IInspectorHandler>*>(m_pInspectorHandler->GetStorage()))
        pStorage->RemoveHandlerFrom(m_pInspectorHandler.get(), pStorage->GetBroadcastHandlers());
}

void CHTMLDOMContentNavigator::Start()
{
    if (m_pInspectorHandler->GetJustStarted() != 0)
    {
        m_pInspectorHandler->SetJustStarted(0);
        return;
    }
    CContentNavigator::Start();
}

void CHTMLDOMContentNavigator::Stop()
{
    if (m_pSplitter)
    {
        m_pLastPane = m_pSplitter->GetCodeStorage();
        if (m_pLastPane)
            m_pSplitter->FocusPane(m_pLastPane);
    }
    CContentNavigator::Stop();
}

CHTMLDOMContentViewController::CHTMLDOMContentViewController(CBrowserBase* pView, IViewStorage* pOwnPane,
                                                             CSplitterInspectorStorage* pSplitter,
                                                             CHTMLDOMContentNavigator* pNavigator,
                                                             CHTMLDOMContent* pContent)
    : CContentViewController(nullptr), m_pView(pView), m_pContent(pContent), m_pOwnPane(pOwnPane),
      m_pSplitter(pSplitter), m_pNavigator(pNavigator)
{
    Check(pView != nullptr, "pContentView", 34, kSource);
}

CHTMLDOMContentViewController::~CHTMLDOMContentViewController()
{
    // The page outlives the pane: its events must not reach a controller that is gone.
    CHtmlEventRegistry::Get().Detach(this);
}

void CHTMLDOMContentViewController::Attach()
{
    if (!m_pContent)
        return;
    std::shared_ptr<CHtmlDomDocumentWrap> pNow(m_pView->GetDomDocument());
    // The wrapper of the document the page still shows stays: the page builder changes that
    // document in place only while it is the one it built, and the wrapper keeps what it has
    // read of the document's style sheets.
    const auto* pHeld = dynamic_cast<const CHtmlDomDocumentWrapIE*>(m_pContent->GetDocument().get());
    const auto* pFresh = dynamic_cast<const CHtmlDomDocumentWrapIE*>(pNow.get());
    if (pHeld && pFresh && pHeld->GetLink().Live() && pHeld->GetLink().Live() == pFresh->GetLink().Live())
        return;
    m_pContent->SetDocument(std::move(pNow));
}

void CHTMLDOMContentViewController::OnContentFilled(IContent*, std::shared_ptr<IContentNode>)
{
    // The page filled anew holds new elements: the one the page navigated last goes through
    // again, as after a refresh of every pane. Only that refresh forgot it, so after a fill that
    // followed the source's parse (an edit in the inspector's source, or a return to the
    // inspector before the edit's parse) a click on the element clicked before was dropped.
    if (m_pNavigator)
        m_pNavigator->ForgetLastNode();
    try
    {
        Attach();
    }
    catch (const QM::Base::CException&)
    {
    }
    OnNavigatorStarted();
}

void CHTMLDOMContentViewController::OnNavigatorStarted()
{
    const std::shared_ptr<CHtmlDomDocumentWrap> pDocument = m_pContent ? m_pContent->GetDocument() : nullptr;
    if (!pDocument)
        return;
    // One failed subscription does not keep the others from being tried.
    for (auto attach : {&CHtmlDomDocumentWrap::AttachMouseOver, &CHtmlDomDocumentWrap::AttachClick,
                        &CHtmlDomDocumentWrap::AttachDoubleClick})
        try
        {
            (pDocument.get()->*attach)(this);
        }
        catch (const QM::Base::CException&)
        {
        }
}

namespace
{

// The page content's own wrapper of the event's element, which knows the element's place in the
// page without asking it; the event's wrapper itself when the content has none (an element the
// page made, such as a table's TBODY), made to ask for its place once.
std::shared_ptr<CHtmlElementWraped> ContentElementOf(CHTMLDOMContent* pContent,
                                                     std::shared_ptr<CHtmlElementWraped> pElement)
{
    auto* pTarget = dynamic_cast<CHtmlElementIE*>(pElement.get());
    if (!pTarget)
        return pElement;
    if (pContent && pContent->GetContentNodeTree())
        for (auto n = pContent->GetContentNodeTree()->begin(); n; n = CHTMLDOMContent::NodeTree::next(n))
            if (!n->data->IsRoot())
                if (const auto* pOwn = dynamic_cast<const CHtmlElementIE*>(n->data->GetElement().get());
                    pOwn && pOwn->GetLink().GetHandle() == pTarget->GetLink().GetHandle() &&
                    pOwn->GetLink().GetGeneration() == pTarget->GetLink().GetGeneration())
                    return n->data->GetElement();
    pTarget->KeepSourceIndex(pTarget->GetSourceIndex());
    return pElement;
}

} // namespace

void CHTMLDOMContentViewController::OnEvent(CHTMLEventWrap* pEvent)
{
    if (!pEvent || !m_pNavigator)
        return;
    const std::wstring sType = pEvent->GetName();
    const bool bDouble = sType == L"onmousedoubleclick";
    if (!bDouble && sType != L"onmouseclick" && (sType != L"onmouseover" || m_pNavigator->GetHoverTracking() == 0))
    {
        pEvent->SetResult(false);
        return;
    }
    const std::shared_ptr<CHtmlElementWraped> pElement = ContentElementOf(m_pContent, pEvent->GetSourceElement());
    if (bDouble)
    {
        m_pNavigator->SetHoverTracking(0);
        if (m_pNavigator->IsStopped())
            m_pNavigator->Start();
    }
    else
    {
        if (sType == L"onmouseclick" && pElement)
        {
            const int nId = pElement->GetSourceIndex();
            if (nId != m_nLastClicked)
            {
                m_nLastClicked = nId;
                m_pNavigator->SetHoverTracking(0);
            }
            else
                m_pNavigator->SetHoverTracking(m_pNavigator->GetHoverTracking() != 0 ? 0 : 1);
        }
        if (m_pNavigator->IsStopped())
            m_pNavigator->Start();
    }
    if (pElement)
        m_pNavigator->Navigate(std::make_shared<CHTMLDOMContentNode>(pElement, 0), sType);
    if (bDouble && m_pSplitter && m_pSplitter->GetCodeStorage())
        m_pSplitter->FocusPane(m_pSplitter->GetCodeStorage());
    pEvent->SetResult(true);
}

void CHTMLDOMContentViewController::ActivateOwnPane()
{
    if (m_pSplitter && m_pOwnPane)
        m_pSplitter->FocusPane(m_pOwnPane);
}

} // namespace QM::PagePeek
