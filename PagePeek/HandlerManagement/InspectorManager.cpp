#include "PagePeek/HandlerManagement/InspectorManager.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Lib/handlers/ModeViewHandlerStorage.h"
#include "PagePeek/HandlerManagement/HandlerManager.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/PaneHighLighters.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/Inspector.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/WebBrowserComponent.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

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
    {
        m_pCodeManager = pCode;
        AttachCodeNavigator(pCode->GetCodeNavigator());
        // The plug-in's page is read before the document's own text; setting the pane's content
        // up again puts the document's text back behind it.
        if (m_pWrapper && pCode->GetHTMLContent())
        {
            CHandlerStorage<ICodeContentHandler>* pSources = pCode->GetHTMLContent()->GetHandlerStorage();
            std::vector<ICodeContentHandler*>& vSources = pSources->GetHandlers();
            if (std::find(vSources.begin(), vSources.end(), m_pWrapper) == vSources.end())
                vSources.insert(vSources.begin(), m_pWrapper);
        }
        if (CContentHighLighter* pHighLighter = pCode->GetHighLighter())
            if (CHandlerStorage<IContentHighLighterHandler>* pHandlers = pHighLighter->GetHandlerStorage())
                pHandlers->AddHandler(this);
    }
    CContentFillerManager* pManager = pInspector->GetMainFillerManager();
    CHandlerStorage<IContentFillerManagerHandler>* pHandlers = pManager->GetHandlerStorage();
    if (pHandlers)
        pHandlers->AddHandlerTo(m_pFilling.get(), pHandlers->GetBroadcastHandlers());
    // The page is made anew as a change is announced, before the refresh that the announcement
    // starts reads it.
    m_changes = pManager->sigChangeNotificationBegins.connect([this] { m_pFilling->ApplyChanges(); });
    // The page is made when the inspector fills its panes, not only when the preview was shown.
    if (m_pWrapper)
        m_pWrapper->OnTextChanged(0, nullptr);
    if (pInspector->IsStarted())
        pInspector->Refresh();
}

void CHTMLCodeInspectingHandler::DetachInspector()
{
    DetachCodeNavigator();
    m_changes.disconnect();
    if (m_pCodeManager)
    {
        if (m_pWrapper && m_pCodeManager->GetHTMLContent())
            m_pCodeManager->GetHTMLContent()->GetHandlerStorage()->RemoveHandler(m_pWrapper);
        if (CContentHighLighter* pHighLighter = m_pCodeManager->GetHighLighter())
            if (CHandlerStorage<IContentHighLighterHandler>* pHandlers = pHighLighter->GetHandlerStorage())
                pHandlers->RemoveHandler(this);
        m_pCodeManager = nullptr;
    }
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

bool CHTMLCodeInspectingHandler::OnHighLight(std::shared_ptr<IContentNode> pNode, std::wstring)
{
    if (!m_pWrapper || !m_pCodeManager)
        return false;
    CContentNavigator* pOwn = m_pCodeManager->GetNavigator();
    if (pOwn && pOwn->GetCollection() && pOwn->GetCollection()->GetInProgress() == pOwn)
        return true;
    try
    {
        auto* pCode = dynamic_cast<CHTMLCodeContentNode*>(pNode.get());
        const CodePosition element = pCode ? pCode->GetCodeIterator() : nullptr;
        CHTMLCodeViewController* pController = m_pCodeManager->GetHTMLController();
        QM::SDK::IStandartView* pView = pController ? pController->GetView() : nullptr;
        QM::Editor::IViewEdit* pEdit = pView ? pView->GetViewEdit() : nullptr;
        auto* pHighLighter = dynamic_cast<ICodeContentHighLighter*>(m_pCodeManager->GetHighLighter());
        if (!element || !pEdit || !pHighLighter)
            return false;
        QM::SyntaxParser::CIterator source(0, 0);
        m_pWrapper->MapToSourcePosition(source, element->data.m_ptStart.x, element->data.m_ptStart.y);
        QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
        if (pBuffer->GetLinesCount() <= 0)
            return false;
        // The page may be older than the text (lines deleted since): a place past the end is
        // held to the last line.
        const int nLine = std::clamp(source.y, 0, pBuffer->GetLinesCount() - 1);
        QM::Editor::CTextIterator at = pBuffer->Begin();
        at.SetPos(0, nLine);
        at.SetPos(std::clamp(source.x, 0, at.GetCurLineLength()), nLine);
        pHighLighter->SelectRange(QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at)));
        return true;
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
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
    m_pComponent->sigFrameDetached.connect(
        boost::bind(&CInspectorManager::OnFrameDetached, this, boost::placeholders::_1));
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
    if (!Attach(pDocument, pUIManager ? pUIManager->GetCurrentFrameStorageImpl() : nullptr) &&
        std::find(m_vUntaken.begin(), m_vUntaken.end(), pDocument) == m_vUntaken.end())
    {
        m_vUntaken.push_back(pDocument);
        pDocument->sigDestroying.connect(
            boost::bind(&CInspectorManager::OnDocumentClosing, this, boost::placeholders::_1));
    }
}

void CInspectorManager::OnFrameDetached(QM::SDK::IDocument* pDocument)
{
    std::erase(m_vUntaken, pDocument);
}

void CInspectorManager::OfferDocumentsAgain()
{
    CUIManager* pUIManager = m_pComponent->GetUIManagerImpl();
    if (!pUIManager)
        return;
    for (QM::SDK::IDocument* pDocument : std::vector<QM::SDK::IDocument*>(m_vUntaken))
    {
        auto* pFrameStorage = dynamic_cast<CFrameStorage*>(pUIManager->FindFrameStorageOf(pDocument));
        if (pFrameStorage && Attach(pDocument, pFrameStorage))
            std::erase(m_vUntaken, pDocument);
    }
}

bool CInspectorManager::Attach(QM::SDK::IDocument* pDocument, CFrameStorage* pFrameStorage)
{
    bool bTaken = false;
    const std::vector<std::shared_ptr<IHTMLManager>> vManagers = m_vManagers;
    for (const std::shared_ptr<IHTMLManager>& pManager : vManagers)
    {
        if (!pManager || !pManager->AttachDocument(pDocument))
            continue;
        bTaken = true;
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
    return bTaken;
}

void CInspectorManager::OnDocumentClosing(QM::SDK::IDocument* pDocument)
{
    std::erase(m_vUntaken, pDocument);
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
