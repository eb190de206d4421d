#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeContentFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/DynCSSCodeContentHighLighter.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/PaneHighLighters.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/HTMLDOMContentView.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorage.h"
#include "PagePeek/components/Ui/ViewStorage/SplittersStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"

namespace QM::PagePeek
{

namespace
{

QM::Editor::IDocBuffer* BufferOf(QM::SDK::IStandartView* pView)
{
    QM::Editor::IViewEdit* pEdit = ViewEditOf(pView);
    return pEdit ? pEdit->GetDocBuffer() : nullptr;
}

CSplitterInspectorStorage* InspectorSplitter(CFrameStorage* pFrame)
{
    CGroupViewStorage* pGroup = pFrame ? pFrame->GetInspectorGroupStorage() : nullptr;
    return pGroup ? dynamic_cast<CSplitterInspectorStorage*>(pGroup->GetCurrentChild()) : nullptr;
}

} // namespace

CViewContentManager::CViewContentManager(CViewContentManagerStorage* pStorage) : m_pStorage(pStorage) {}

CViewContentManager::~CViewContentManager()
{
    if (m_pStorage)
    {
        m_pStorage->GetNavigatorCollection()->RemoveNavigator(m_pNavigator.get());
        m_pStorage->GetHighLighterManager()->RemoveHighLighter(m_pHighLighter.get());
    }
    m_pNavigator.reset();
    m_pHighLighter.reset();
    m_pContent.reset();
    m_pController.reset();
}

void CViewContentManager::Create()
{
    CreateNavigator();
    m_pNavigator->Init();
    CreateHighLighter();
    m_pHighLighter->Init();
    CreateContent();
    m_pNavigator->SetPaneContent(m_pContent.get());
    sigCreated();
}

void CViewContentManager::Bind()
{
    m_pContent->Init();
    m_pController->Attach();
    m_pNavigator->SetController(m_pController.get());
}

CCodeViewContentManager::~CCodeViewContentManager() = default;
CHTMLCodeViewContentManager::~CHTMLCodeViewContentManager() = default;
CHTMLDOMViewContentManager::~CHTMLDOMViewContentManager() = default;
CStaticCSSCodeViewContentManager::~CStaticCSSCodeViewContentManager() = default;

ICodeContent* CCodeViewContentManager::GetCodeContent()
{
    return GetContent();
}

// The page's source.

CHTMLCodeViewContentManager::CHTMLCodeViewContentManager(CViewContentManagerStorage* pStorage,
                                                         CContentFillerManager* pMainManager, CFrameStorage* pFrame)
    : CCodeViewContentManager(pStorage, pMainManager), m_pFrame(pFrame),
      m_pView(pFrame ? dynamic_cast<QM::SDK::IStandartView*>(pFrame->GetTextView()) : nullptr)
{
    m_sName = L"HTMLCodeViewContentManager";
}

void CHTMLCodeViewContentManager::CreateNavigator()
{
    m_pNavigator = std::make_unique<CCodeContentNavigator>(
        m_pStorage->GetNavigatorCollection(), m_pStorage->GetHighLighterManager(), m_pFillerManager, nullptr);
}

void CHTMLCodeViewContentManager::CreateHighLighter()
{
    m_pHighLighter = std::make_unique<CHTMLCodeContentHighLighter>(
        m_pStorage->GetBindStorage(), m_pStorage->GetNavigatorCollection(), m_pNavigator.get(), m_pView);
}

void CHTMLCodeViewContentManager::CreateContent()
{
    auto pContent = std::make_unique<CHTMLCodeContent>(this);
    pContent->SetDocBuffer(BufferOf(m_pView));
    pContent->SetViewEdit(ViewEditOf(m_pView));
    m_pContent = std::move(pContent);
}

void CHTMLCodeViewContentManager::Create()
{
    CViewContentManager::Create();
    GetCodeNavigator()->SetCodeContent(GetContent());
    m_pHighLighter->SetContent(m_pContent.get());
}

void CHTMLCodeViewContentManager::Bind()
{
    auto pController = std::make_unique<CHTMLCodeViewController>(m_pView, m_pFillerManager, GetContent(), m_pFrame,
                                                                 GetCodeNavigator());
    pController->SetCssFillerLink(m_pDynFiller.get());
    GetContent()->SetDocBuffer(BufferOf(m_pView));
    GetCodeNavigator()->SetHtmlController(pController.get());
    m_pController = std::move(pController);
    CViewContentManager::Bind();
}

CCodeContentImpl* CHTMLCodeViewContentManager::GetContent()
{
    return GetHTMLContent();
}

CHTMLCodeContent* CHTMLCodeViewContentManager::GetHTMLContent() const
{
    return static_cast<CHTMLCodeContent*>(m_pContent.get());
}

CCodeContentNavigator* CHTMLCodeViewContentManager::GetCodeNavigator() const
{
    return static_cast<CCodeContentNavigator*>(m_pNavigator.get());
}

CHTMLCodeViewController* CHTMLCodeViewContentManager::GetHTMLController() const
{
    return static_cast<CHTMLCodeViewController*>(m_pController.get());
}

// The page.

CHTMLDOMViewContentManager::CHTMLDOMViewContentManager(CViewContentManagerStorage* pStorage,
                                                       CContentFillerManager* pMainManager,
                                                       CContentFillerManager* pCSSManager,
                                                       IHandlerStorage<IInspectorHandler>* pInspectorHandlers)
    : CViewContentManager(pStorage), m_pMainManager(pMainManager), m_pCSSManager(pCSSManager),
      m_pInspectorHandlers(pInspectorHandlers)
{
    m_sName = L"HTMLDOMViewContentManager";
}

void CHTMLDOMViewContentManager::CreateNavigator()
{
    m_pNavigator = std::make_unique<CHTMLDOMContentNavigator>(
        m_pStorage->GetNavigatorCollection(), m_pStorage->GetHighLighterManager(), m_pMainManager,
        m_pInspectorHandlers, nullptr, InspectorSplitter(m_pStorage->GetFrameStorage()));
}

void CHTMLDOMViewContentManager::CreateHighLighter()
{
    auto pHighLighter = std::make_unique<CHTMLDOMContentHighLighter>(m_pStorage->GetBindStorage(), m_pNavigator.get(),
                                                                     m_pStorage->GetNavigatorCollection());
    CFrameStorage* pFrame = m_pStorage->GetFrameStorage();
    if (CViewStorageBrowserIE* pBrowser = pFrame ? pFrame->GetBrowserViewStorage() : nullptr)
        pHighLighter->SetView(pBrowser->GetBrowser());
    m_pHighLighter = std::move(pHighLighter);
}

void CHTMLDOMViewContentManager::CreateContent()
{
    m_pContent = std::make_unique<CHTMLDOMContent>(GetDOMNavigator(), this);
}

void CHTMLDOMViewContentManager::Create()
{
    CViewContentManager::Create();
    static_cast<CHTMLDOMContentHighLighter*>(m_pHighLighter.get())->SetContent(GetDOMContent());
}

void CHTMLDOMViewContentManager::Bind()
{
    CFrameStorage* pFrame = m_pStorage->GetFrameStorage();
    CViewStorageBrowserIE* pBrowser = pFrame ? pFrame->GetBrowserViewStorage() : nullptr;
    auto pController = std::make_unique<CHTMLDOMContentViewController>(
        pBrowser ? pBrowser->GetBrowser() : nullptr, pBrowser, InspectorSplitter(pFrame), GetDOMNavigator(),
        GetDOMContent());
    m_pController = std::move(pController);
    CViewContentManager::Bind();
}

CHTMLDOMContent* CHTMLDOMViewContentManager::GetDOMContent() const
{
    return static_cast<CHTMLDOMContent*>(m_pContent.get());
}

CHTMLDOMContentNavigator* CHTMLDOMViewContentManager::GetDOMNavigator() const
{
    return static_cast<CHTMLDOMContentNavigator*>(m_pNavigator.get());
}

CHTMLDOMContentViewController* CHTMLDOMViewContentManager::GetDOMController() const
{
    return static_cast<CHTMLDOMContentViewController*>(m_pController.get());
}

// The CSS pane.

CDynCSSCodeViewContentManager::CDynCSSCodeViewContentManager(CViewContentManagerStorage* pStorage,
                                                             CContentFillerManager* pCSSManager, CFrameStorage* pFrame)
    : CViewContentManager(pStorage), m_pCSSManager(pCSSManager), m_pFrame(pFrame)
{
}

CDynCSSCodeViewContentManager::~CDynCSSCodeViewContentManager()
{
    m_pReadOnly.reset();
    m_pObserver.reset();
    // The controller keeps a pointer to the pane's content but never reads it while it goes.
    m_pDynContent.reset();
}

void CDynCSSCodeViewContentManager::CreateNavigator()
{
    m_pNavigator = std::make_unique<CContentNavigator>(m_pStorage->GetNavigatorCollection(),
                                                       m_pStorage->GetHighLighterManager(), m_pCSSManager);
}

void CDynCSSCodeViewContentManager::CreateHighLighter()
{
    m_pHighLighter = std::make_unique<CDynCSSCodeContentHighLighter>(m_pStorage->GetBindStorage());
}

void CDynCSSCodeViewContentManager::CreateContent()
{
    m_pContent = std::make_unique<CBufferCSSContent>();
    m_pDynContent = std::make_unique<CDynCSSCodeContent>(nullptr);
}

void CDynCSSCodeViewContentManager::Create()
{
    CViewContentManager::Create();
    m_pObserver = std::make_unique<CHighLightedNodeObserver>(m_pHighLighter.get(), GetBufferContent());
    GetDynHighLighter()->SetCodeContent(m_pDynContent.get());
}

void CDynCSSCodeViewContentManager::Bind()
{
    CViewStorageCodeCSS* pCSS = m_pFrame ? m_pFrame->GetCSSViewStorage() : nullptr;
    QM::SDK::IStandartView* pView = pCSS ? pCSS->GetStandartView() : nullptr;
    if (!pView || !ViewEditOf(pView))
        return;
    GetDynHighLighter()->SetViewHolder(pView);
    m_pDynContent->SetDocBuffer(BufferOf(pView));
    m_pDynContent->Init();
    auto pController = std::make_unique<CDynCSSViewController>(pView, m_pCSSManager, m_pDynContent.get());
    m_pReadOnly = std::make_unique<CCodeReadOnlyManager>(m_pDynContent.get(), pController.get());
    pController->SetCssFillerLink(m_pDynFiller.get());
    if (m_pCodeBuffer)
        GetDynHighLighter()->SetSourceContent(m_pCodeBuffer);
    m_pController = std::move(pController);
    CViewContentManager::Bind();
}

CBufferCSSContent* CDynCSSCodeViewContentManager::GetBufferContent() const
{
    return static_cast<CBufferCSSContent*>(m_pContent.get());
}

CDynCSSCodeContentHighLighter* CDynCSSCodeViewContentManager::GetDynHighLighter() const
{
    return static_cast<CDynCSSCodeContentHighLighter*>(m_pHighLighter.get());
}

CDynCSSViewController* CDynCSSCodeViewContentManager::GetDynController() const
{
    return static_cast<CDynCSSViewController*>(m_pController.get());
}

// A CSS text.

CStaticCSSCodeViewContentManager::CStaticCSSCodeViewContentManager(CViewContentManagerStorage* pStorage,
                                                                   CContentFillerManager* pFillerManager,
                                                                   CFrameStorage* pFrame, QM::SDK::IStandartView* pView,
                                                                   CBufferCSSCodeContent* pCodeBuffer)
    : CCodeViewContentManager(pStorage, pFillerManager), m_pCodeBuffer(pCodeBuffer), m_pView(pView),
      m_pEdit(ViewEditOf(pView)), m_pFrame(pFrame)
{
}

void CStaticCSSCodeViewContentManager::CreateNavigator()
{
    m_pNavigator = std::make_unique<CContentNavigator>(m_pStorage->GetNavigatorCollection(),
                                                       m_pStorage->GetHighLighterManager(), m_pFillerManager);
}

void CStaticCSSCodeViewContentManager::CreateHighLighter()
{
    m_pHighLighter = std::make_unique<CStaticCodeContentHighLighter>(m_pStorage->GetBindStorage());
}

void CStaticCSSCodeViewContentManager::CreateContent()
{
    m_pContent = std::make_unique<CStaticCSSCodeContent>();
}

void CStaticCSSCodeViewContentManager::Bind()
{
    auto pController = std::make_unique<CStaticCSSCodeViewController>(m_pView, m_pFillerManager, GetContent());
    GetContent()->SetDocBuffer(BufferOf(m_pView));
    GetContent()->SetViewEdit(m_pEdit);
    pController->SetCssFillerLink(m_pDynFiller.get());
    if (QM::SDK::IDocument* pDocument = m_pView ? m_pView->GetDocument() : nullptr)
        GetStaticContent()->SetHRef(pDocument->GetTitle());
    m_pController = std::move(pController);
    CViewContentManager::Bind();
}

CCodeContentImpl* CStaticCSSCodeViewContentManager::GetContent()
{
    return GetStaticContent();
}

CStaticCSSCodeContent* CStaticCSSCodeViewContentManager::GetStaticContent() const
{
    return static_cast<CStaticCSSCodeContent*>(m_pContent.get());
}

} // namespace QM::PagePeek
