#include "PagePeek/HandlerManagement/InspectorManager.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/handlers/ModeViewHandlerStorage.h"
#include "PagePeek/HandlerManagement/HandlerManager.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/Inspector.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/WebBrowserComponent.h"

#include <boost/bind/bind.hpp>

namespace QM::PagePeek
{

// ---- CHTMLCodeInspectingHandler ------------------------------------------------------------------

CHTMLCodeInspectingHandler::CHTMLCodeInspectingHandler(IHTMLInspectorHandlerWraper* pWrapper,
                                                       CWebBrowserComponent* pComponent)
    : m_pWrapper(pWrapper), m_pComponent(pComponent), m_pFilling(std::make_unique<CContentFillingHandler>(pWrapper))
{
}

CHTMLCodeInspectingHandler::~CHTMLCodeInspectingHandler()
{
    DetachInspector();
    m_pFilling.reset();
    delete m_pWrapper;
}

void CHTMLCodeInspectingHandler::AttachCodeNavigator(CCodeContentNavigator* pNavigator)
{
    DetachCodeNavigator();
    m_pNavigator = pNavigator;
    if (m_pNavigator && m_pNavigator->GetCodeHandlerStorage())
        m_pNavigator->GetCodeHandlerStorage()->AddHandler(this);
}

void CHTMLCodeInspectingHandler::DetachCodeNavigator()
{
    if (m_pNavigator && m_pNavigator->GetCodeHandlerStorage())
        m_pNavigator->GetCodeHandlerStorage()->RemoveHandler(this);
    m_pNavigator = nullptr;
}

void CHTMLCodeInspectingHandler::OnInspectorStarted(CInspector* pInspector)
{
    DetachInspector();
    m_pInspector = pInspector;
    CViewContentManagerStorageWithCSS* pStorage = pInspector ? pInspector->GetViewContentManagerStorage() : nullptr;
    if (!pStorage)
        return;
    if (CHTMLCodeViewContentManager* pCode = pStorage->GetHTMLCodeManager())
        AttachCodeNavigator(pCode->GetCodeNavigator());
    CHandlerStorage<IContentFillerManagerHandler>* pHandlers = pInspector->GetMainFillerManager()->GetHandlerStorage();
    if (pHandlers)
        pHandlers->AddHandlerTo(m_pFilling.get(), pHandlers->GetBroadcastHandlers());
}

void CHTMLCodeInspectingHandler::DetachInspector()
{
    DetachCodeNavigator();
    if (!m_pInspector)
        return;
    if (CContentFillerManager* pManager = m_pInspector->GetMainFillerManager())
        if (CHandlerStorage<IContentFillerManagerHandler>* pHandlers = pManager->GetHandlerStorage())
            pHandlers->RemoveHandlerFrom(m_pFilling.get(), pHandlers->GetBroadcastHandlers());
    m_pInspector = nullptr;
}

void CHTMLCodeInspectingHandler::OnSourcePosition(int x, int y)
{
    if (!m_pNavigator || !m_pWrapper)
        return;
    QM::SyntaxParser::CIterator position(x, y);
    m_pWrapper->MapFromSourcePosition(position, x, y);
    // A missing bind or a node the content does not hold reaches the navigator's caller, which
    // ends the caret move quietly.
    if (const std::shared_ptr<IContentNode> pNode = m_pNavigator->NodeAt(position, 111))
        m_pNavigator->Navigate(pNode, L"");
}

void CHTMLCodeInspectingHandler::MapFromSourcePosition(QM::SyntaxParser::CIterator& position, int x, int y)
{
    if (m_pWrapper)
        m_pWrapper->MapFromSourcePosition(position, x, y);
}

bool CHTMLCodeInspectingHandler::OnHighLight(std::shared_ptr<IContentNode>, std::wstring)
{
    return false;
}

// ---- CContentFillingHandler ----------------------------------------------------------------------

void CContentFillingHandler::OnContentChanging(IContent*, std::shared_ptr<IContentNode> pRoot)
{
    if (m_pWrapper)
        m_pWrapper->OnTextChanged(0, std::move(pRoot));
}

void CContentFillingHandler::OnContentChanged(IContent*, std::shared_ptr<IContentNode>)
{
    ApplyChanges();
}

void CContentFillingHandler::ApplyChanges()
{
    if (m_pWrapper)
        m_pWrapper->ApplyChanges();
}

// ---- CPreviewHandler -----------------------------------------------------------------------------

CPreviewHandler::CPreviewHandler(IHTMLPreviewHandlerWraper* pWrapper, CWebBrowserComponent* pComponent,
                                 QM::SDK::IDocument* pDocument)
    : m_pWrapper(pWrapper), m_pComponent(pComponent), m_pDocument(pDocument)
{
    if (CModeViewHandlerStorage* pStorage = m_pComponent->GetHandlerManagerImpl()
                                                ? m_pComponent->GetHandlerManagerImpl()->GetPreviewHandlers()
                                                : nullptr)
        pStorage->AddHandler(this);
}

CPreviewHandler::~CPreviewHandler()
{
    // A storage never owns its handlers: this one leaves before it goes.
    if (CModeViewHandlerStorage* pStorage = m_pComponent->GetHandlerManagerImpl()
                                                ? m_pComponent->GetHandlerManagerImpl()->GetPreviewHandlers()
                                                : nullptr)
        pStorage->RemoveHandler(this);
    delete m_pWrapper;
}

bool CPreviewHandler::IsEnabled()
{
    try
    {
        QM::SDK::IApplication* pApp = m_pComponent->GetApplication();
        QM::SDK::IDocManager* pManager = pApp ? pApp->GetDocManager() : nullptr;
        return pManager && pManager->GetActiveDocument() == m_pDocument;
    }
    catch (...)
    {
        return false;
    }
}

void CPreviewHandler::OnModeActivated(QM::SDK::IDocument*)
{
    std::wstring sUrl;
    m_pWrapper->GetPreviewUrl(sUrl);
    CUIManager* pUIManager = m_pComponent->GetUIManagerImpl();
    if (CFrameStorage* pStorage = pUIManager ? pUIManager->GetCurrentFrameStorageImpl() : nullptr)
        pStorage->ShowPreviewUrl(sUrl);
}

// ---- CInspectorManager ---------------------------------------------------------------------------

CInspectorManager::CInspectorManager(CWebBrowserComponent* pComponent) : m_pComponent(pComponent)
{
    m_pComponent->sigFrameAttached.connect(
        boost::bind(&CInspectorManager::OnFrameAttached, this, boost::placeholders::_1));
}

CInspectorManager::~CInspectorManager() = default;

void CInspectorManager::AddHandler(std::shared_ptr<IHTMLManager> pManager)
{
    m_vManagers.push_back(std::move(pManager));
}

void CInspectorManager::OnFrameAttached(QM::SDK::IDocument* pDocument)
{
    // The document of the frame being built, as the signal names it: the application's active
    // view may still be another document's while a frame is built in the background.
    if (!pDocument)
        return;
    CUIManager* pUIManager = m_pComponent->GetUIManagerImpl();
    CFrameStorage* pFrameStorage = pUIManager ? pUIManager->GetCurrentFrameStorageImpl() : nullptr;
    const std::vector<std::shared_ptr<IHTMLManager>> vManagers = m_vManagers;
    for (const std::shared_ptr<IHTMLManager>& pManager : vManagers)
    {
        if (!pManager || !pManager->AttachDocument(pDocument))
            continue;
        IHTMLInspectorHandlerWraper* pInspectorWrapper = pManager->CreateInspectorHandler(pDocument);
        IHTMLPreviewHandlerWraper* pPreviewWrapper = pManager->CreatePreviewHandler(pDocument);

        auto pInspecting = std::make_shared<CHTMLCodeInspectingHandler>(pInspectorWrapper, m_pComponent);
        // The frame's inspector holds its adapter (it starts it once it is ready).
        if (pFrameStorage && pFrameStorage->GetPreviewDocument())
            pFrameStorage->GetPreviewDocument()->HoldInspectorHandler(pInspecting);
        m_mapInspectorHandlers.emplace(pDocument, pInspecting);

        // A second adapter for a document that has one already goes at once, leaving the
        // "Preview" storage as it found it.
        m_mapPreviewHandlers.emplace(pDocument,
                                     std::make_shared<CPreviewHandler>(pPreviewWrapper, m_pComponent, pDocument));

        pDocument->sigDestroying.connect(
            boost::bind(&CInspectorManager::OnDocumentClosing, this, boost::placeholders::_1));
    }
}

void CInspectorManager::OnDocumentClosing(QM::SDK::IDocument* pDocument)
{
    m_mapInspectorHandlers.erase(pDocument);
    m_mapPreviewHandlers.erase(pDocument);
}

std::shared_ptr<CHTMLCodeInspectingHandler> CInspectorManager::GetInspectorHandler(QM::SDK::IDocument* pDocument) const
{
    const auto it = m_mapInspectorHandlers.find(pDocument);
    return it == m_mapInspectorHandlers.end() ? nullptr : it->second;
}

std::shared_ptr<CPreviewHandler> CInspectorManager::GetPreviewHandler(QM::SDK::IDocument* pDocument) const
{
    const auto it = m_mapPreviewHandlers.find(pDocument);
    return it == m_mapPreviewHandlers.end() ? nullptr : it->second;
}

} // namespace QM::PagePeek
