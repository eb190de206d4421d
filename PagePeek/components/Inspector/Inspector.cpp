#include "PagePeek/components/Inspector/Inspector.h"

#include "Interface/PagePeek/IInspectorHandler.h"
#include "Lib/handlers/HandlerStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/StateSystem/InspectorStates.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"
#include "Interface/SDK/IDocument.h"

namespace QM::PagePeek
{

void CInspectorModeViewHandler::OnModeActivated(QM::SDK::IDocument*)
{
    m_pInspector->Start();
}

void CInspectorModeViewHandler::OnModeDeactivated(QM::SDK::IDocument*)
{
    try
    {
        m_pInspector->Stop();
    }
    catch (const CNoSuchSynxDataException&)
    {
        // A pane without parser data stops nothing; the frame leaves the mode all the same.
    }
}

CInspector::CInspector(CFrameStorage* pFrame) : m_pFrame(pFrame)
{
    m_pBindStorage = std::make_unique<CNodeBindStorage>();
    CreateHandlerStorage();
    QM::SDK::IApplication* pApp = pFrame && pFrame->GetUIManager() ? pFrame->GetUIManager()->GetApplication() : nullptr;
    m_pFillerManager = std::make_unique<CContentFillerManager>(m_pBindStorage.get(), m_pHandlers.get(), pApp);
    m_pFillerManager->Init();
    m_pStorage = std::make_unique<CViewContentManagerStorageWithCSS>(m_pBindStorage.get(), m_pFillerManager.get(),
                                                                     pFrame, m_pHandlers.get());
    m_pFillerManager->SetViewContentManagerStorage(m_pStorage.get());
}

CInspector::~CInspector()
{
    m_pStorage.reset();
    m_pFillerManager.reset();
    m_pHandlers.reset();
    m_pStateSystem.reset();
    if (m_pModeViewHandler)
    {
        if (CHandlerStorage<IModeViewHandler>* pGroup = GroupHandlers())
            pGroup->RemoveHandlerFrom(m_pModeViewHandler.get(), pGroup->GetBroadcastHandlers());
        m_pModeViewHandler.reset();
    }
    // Everything above held the binds, and some of it lets go of its binds as it goes.
    m_pBindStorage.reset();
}

CHandlerStorage<IModeViewHandler>* CInspector::GroupHandlers() const
{
    CGroupViewStorage* pGroup = m_pFrame ? m_pFrame->GetInspectorGroupStorage() : nullptr;
    return pGroup ? &pGroup->GetHandlerStorage() : nullptr;
}

void CInspector::CreateHandlerStorage()
{
    m_pHandlers = std::make_unique<CHandlerStorage<IInspectorHandler>>();
}

void CInspector::CreateStateSystem()
{
    m_pStateSystem = std::make_unique<CInspectorStateSystem>();
}

void CInspector::Init(QM::SDK::IView* pView)
{
    CreateStateSystem();
    m_pStateSystem->Build(m_pStorage->GetHighLighterManager(), m_pStorage->GetNavigatorCollection(), m_pStorage.get(),
                          m_pFillerManager.get());
    m_pStateSystem->Run();
    if (CHandlerStorage<IModeViewHandler>* pGroup = GroupHandlers())
    {
        m_pModeViewHandler = std::make_unique<CInspectorModeViewHandler>(this, m_pFrame);
        pGroup->AddHandlerTo(m_pModeViewHandler.get(), pGroup->GetBroadcastHandlers());
    }
    m_pStorage->Bind(pView);
    sigInspectorReady();
}

void CInspector::NotifyHandlers(bool bStarted)
{
    try
    {
        m_pHandlers->InvokeHandler(
            [bStarted](IInspectorHandler* pHandler)
            {
                if (bStarted)
                    pHandler->OnInspectorStarted();
                else
                    pHandler->OnInspectorStopped();
            });
    }
    catch (const CMissingHandlersException&)
    {
        // The observers heard it; no component asked to carry it out.
    }
}

void CInspector::Start()
{
    if (!m_pStateSystem)
        return;
    if (CViewStorageBrowserIE* pBrowserStorage = m_pFrame ? m_pFrame->GetBrowserViewStorage() : nullptr)
        pBrowserStorage->PointPageAtSource();
    try
    {
        NotifyHandlers(true);
        m_pStateSystem->MoveNext();
        m_pStateSystem->Run();
    }
    catch (const CNoSuchSynxDataException&)
    {
        // The page has no HTML parse (yet): the panes stay unwired until the next start.
        return;
    }
    m_nStarted = 1;
}

void CInspector::Stop()
{
    if (!m_pStateSystem)
        return;
    NotifyHandlers(false);
    // A first start that found no parser data left the machine before its wiring: a hide keeps
    // it there, so that the inspector follows picks only while it is shown.
    if (m_pStateSystem->GetCurrentState() == m_pStateSystem->GetFirstStartedState() ||
        m_pStateSystem->GetCurrentState() == m_pStateSystem->GetEmptyState())
        return;
    m_pStateSystem->MoveNext();
    m_pStateSystem->Run();
}

IHandlerStorage<IInspectorHandler>* CInspector::GetHandlerStorage()
{
    return m_pHandlers.get();
}

IContentFillerManager* CInspector::GetContentFillerManager()
{
    return m_pFillerManager.get();
}

bool CInspector::IsStarted()
{
    CState* pState = m_pStateSystem ? m_pStateSystem->GetCurrentState() : nullptr;
    return pState && pState->GetName() == CInspectorStartedState::kName;
}

IViewContentManager* CInspector::GetHTMLCodeViewContentManager()
{
    return m_pStorage->GetHTMLCodeManager();
}

IViewContentManager* CInspector::GetHTMLDOMViewContentManager()
{
    return m_pStorage->GetHTMLDOMManager();
}

void CInspector::Refresh()
{
    if (!m_nStarted)
        return;
    CHTMLCodeViewContentManager* pCode = m_pStorage->GetHTMLCodeManager();
    CHTMLCodeContent* pContent = pCode ? pCode->GetHTMLContent() : nullptr;
    if (!pContent)
        return;
    m_pFillerManager->NotifyContentChanging(pContent, pContent->GetRootNode());
    m_pFillerManager->NotifyContentChanged(pContent, pContent->GetRootNode());
}

} // namespace QM::PagePeek
