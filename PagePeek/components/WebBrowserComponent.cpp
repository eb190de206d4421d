#include "PagePeek/components/WebBrowserComponent.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/PagePeek/IWebBrowserModeView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "PagePeek/components/ClassFinder/ClassFinder.h"
#include "PagePeek/HandlerManagement/HandlerManager.h"
#include "PagePeek/HandlerManagement/InspectorManager.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorage.h"

#include <boost/bind/bind.hpp>

namespace QM::PagePeek
{

using boost::placeholders::_1;

CWebBrowserComponent::CWebBrowserComponent()
    : m_pInspectorManager(std::make_unique<CInspectorManager>(this))
{
}

CWebBrowserComponent::~CWebBrowserComponent()
{
    // The class finder first (it asks the UI manager), the handler manager, then the frames, then the plug-ins' adapters (which leave the
    // handler manager's storages only while it is there).
    m_pClassFinder.reset();
    m_pHandlerManager.reset();
    m_pUIManager.reset();
    m_pInspectorManager.reset();
}

void CWebBrowserComponent::Init(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    m_pUIManager = std::make_unique<CUIManager>(pApp, this);
    m_pHandlerManager = std::make_unique<CHandlerManager>();
    // Raises the storage's "Can't find component" when the parser is missing.
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        pApp->GetComponent(L"IParserComponent"));
    m_includeManager.Init(pParser ? pParser->GetSynxDocManager() : nullptr);
    m_pClassFinder = std::make_unique<CClassFinder>(pApp, pParser ? pParser->GetSynxDocManager() : nullptr);
    m_pClassFinder->SetUIManager(m_pUIManager.get());
    if (QM::SDK::IMainFrame* pMainFrame = pApp->GetMainFrame())
        pMainFrame->sigActivateApp.connect(boost::bind(&CWebBrowserComponent::OnActivateApp, this, _1));
    pApp->sigViewCreated.connect(boost::bind(&CWebBrowserComponent::OnViewCreated, this, _1));
}

QM::SDK::IView* CWebBrowserComponent::GetCurrentEditView()
{
    CFrameStorage* pStorage = m_pUIManager ? m_pUIManager->GetCurrentFrameStorageImpl() : nullptr;
    return pStorage ? pStorage->GetTextView() : nullptr;
}

IHandlerManager* CWebBrowserComponent::GetHandlerManager()
{
    return m_pHandlerManager.get();
}

IClassFinder* CWebBrowserComponent::GetClassFinder()
{
    return m_pClassFinder.get();
}

IInspector* CWebBrowserComponent::GetCurrentInspector()
{
    if (!m_pUIManager)
        throw QM::Base::CCriticalError(std::wstring(L"Empty  Current Frame Storage!"), 157, CUIManager::kSource);
    return m_pUIManager->GetCurrentPreviewDocument()->GetInspector();
}

IWebBrowserModeView* CWebBrowserComponent::GetCurrentWebBrowserView()
{
    CFrameStorage* pStorage = m_pUIManager ? m_pUIManager->GetCurrentFrameStorageImpl() : nullptr;
    if (!pStorage)
        return nullptr;
    return dynamic_cast<IWebBrowserModeView*>(pStorage->GetPreviewGroupStorage());
}

IInspectorManager* CWebBrowserComponent::GetInspectorManager()
{
    return m_pInspectorManager.get();
}

IUIManager* CWebBrowserComponent::GetUIManager()
{
    return m_pUIManager.get();
}

QM::SDK::IChildFrame* CWebBrowserComponent::GetFrameFromDoc(QM::SDK::IDocument* pDocument)
{
    if (!pDocument)
        return nullptr;
    try
    {
        QM::SDK::IView* pView = pDocument->GetActiveView();
        return pView ? pView->GetChildFrame() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr; // a document without a view
    }
}

void CWebBrowserComponent::OnActivateApp(int)
{
}

void CWebBrowserComponent::OnViewCreated(QM::SDK::IView* pView)
{
    QM::SDK::IChildFrame* pFrame = pView ? pView->GetChildFrame() : nullptr;
    if (!pFrame)
        return;
    pFrame->sigActivated.connect(boost::bind(&CWebBrowserComponent::OnChildFrameActivate, this, _1));
    pFrame->sigDestroyed.connect(boost::bind(&CWebBrowserComponent::OnChildFrameDestroy, this, _1));
}

void CWebBrowserComponent::OnChildFrameActivate(QM::SDK::IChildFrame* pFrame)
{
    if (!m_pUIManager)
        return;
    m_pUIManager->SetCurrentChildFrame(pFrame);
    CFrameStorage* pStorage = m_pUIManager->GetCurrentFrameStorageImpl();
    if (!pStorage || !pStorage->GetTextView())
        throw QM::Base::CCriticalError(std::string("pView != NULL"), 144, kSource);
}

void CWebBrowserComponent::OnChildFrameDestroy(QM::SDK::IChildFrame* pFrame)
{
    if (m_pUIManager)
        m_pUIManager->ForgetFrame(pFrame);
}

void CWebBrowserComponent::OnViewActivated(QM::SDK::IView* pView)
{
    if (QM::SDK::IChildFrame* pFrame = pView ? pView->GetChildFrame() : nullptr)
        OnChildFrameActivate(pFrame);
}

void CWebBrowserComponent::OnDocumentCreated(QM::SDK::IDocument* pDocument, int)
{
    QM::SDK::IChildFrame* pFrame = GetFrameFromDoc(pDocument);
    if (!pFrame || !m_pUIManager)
        return;
    pDocument->sigDestroying.connect(boost::bind(&CWebBrowserComponent::OnDocumentDestroy, this, _1));
    m_pUIManager->SetCurrentChildFrame(pFrame);
}

void CWebBrowserComponent::OnDocumentDestroy(QM::SDK::IDocument* pDocument)
{
    if (m_pUIManager)
        m_pUIManager->RemoveFrameStorage(GetFrameFromDoc(pDocument));
}

} // namespace QM::PagePeek
