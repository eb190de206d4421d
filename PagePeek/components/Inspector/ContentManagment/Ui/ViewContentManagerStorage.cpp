#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSDocOpener.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSRuleChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeContentFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeToBufferCSSChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/HTMLCodeFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/HTMLDOMContentView.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/Utils/StyleSheetPath.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"
#include "Platform/Win/Path.h"

#include <algorithm>

namespace QM::PagePeek
{

namespace
{

void Unregister(CContentFillerManager* pManager, IContentFillerManagerHandler* pHandler)
{
    CHandlerStorage<IContentFillerManagerHandler>* pHandlers = pManager ? pManager->GetHandlerStorage() : nullptr;
    if (pHandlers && pHandler)
        pHandlers->RemoveHandlerFrom(pHandler, pHandlers->GetBroadcastHandlers());
}

void Register(CContentFillerManager* pManager, IContentFillerManagerHandler* pHandler)
{
    CHandlerStorage<IContentFillerManagerHandler>* pHandlers = pManager ? pManager->GetHandlerStorage() : nullptr;
    if (pHandlers && pHandler)
        pHandlers->AddHandlerTo(pHandler, pHandlers->GetBroadcastHandlers());
}

std::wstring PagePathOf(QM::SDK::IView* pView)
{
    QM::SDK::IDocument* pDocument = pView ? pView->GetDocument() : nullptr;
    return pDocument ? pDocument->GetTitle() : std::wstring();
}

} // namespace

CViewContentManagerStorage::CViewContentManagerStorage(CNodeBindStorage* pBindStorage,
                                                       CContentFillerManager* pMainManager, CFrameStorage* pFrame,
                                                       IHandlerStorage<IInspectorHandler>* pInspectorHandlers)
    : m_highLighters(pBindStorage), m_pFrame(pFrame), m_pBindStorage(pBindStorage),
      m_pInspectorHandlers(pInspectorHandlers), m_pMainManager(pMainManager)
{
}

CViewContentManagerStorage::~CViewContentManagerStorage()
{
    if (m_pMainManager)
    {
        for (IContentFiller* pFiller : m_aMainFillers)
            m_pMainManager->RemoveFiller(pFiller);
        for (const std::unique_ptr<IViewContentManager>& p : m_aManagers)
            Unregister(m_pMainManager, p->GetViewController());
    }
    // A later manager may hold parts of an earlier one (the CSS pane's of the source's).
    m_navigators.Clear();
    while (!m_aManagers.empty())
        m_aManagers.pop_back();
}

void CViewContentManagerStorage::CreateManagers()
{
    auto pCode = std::make_unique<CHTMLCodeViewContentManager>(this, m_pMainManager, m_pFrame);
    auto pDOM = std::make_unique<CHTMLDOMViewContentManager>(this, m_pMainManager, GetCSSManager(), m_pInspectorHandlers);
    m_pHTMLCodeManager = pCode.get();
    m_pHTMLDOMManager = pDOM.get();
    AddManager(std::move(pCode));
    AddManager(std::move(pDOM));
}

void CViewContentManagerStorage::Bind(QM::SDK::IView* pView)
{
    if (!dynamic_cast<QM::SDK::IStandartView*>(pView))
        return;
    CreateManagers();
    for (const std::unique_ptr<IViewContentManager>& p : m_aManagers)
    {
        p->Create();
        m_highLighters.AddHighLighter(p->GetHighLighter());
        m_navigators.AddNavigator(p->GetNavigator());
    }
    auto pCodeFiller = std::make_shared<CHTMLCodeContentFiller>(m_pBindStorage, m_pHTMLCodeManager->GetHTMLContent());
    m_aMainFillers.push_back(pCodeFiller.get());
    m_pMainManager->AddFiller(pCodeFiller);
    const std::wstring sPage = PagePathOf(pView);
    const std::wstring sFolder = sPage.empty() ? sPage : Win::Path::FileUrlOfPath(Win::Path::Folder(sPage)) + L"/";
    m_pPageBuilder = std::make_shared<CHTMLCodeToHTMLDOMContentFiller>(
        m_pBindStorage, m_pHTMLCodeManager->GetHTMLContent(), ViewEditOf(m_pHTMLCodeManager->GetView()),
        m_pHTMLDOMManager->GetDOMContent(), sFolder,
        m_pFrame && m_pFrame->GetUIManager() ? m_pFrame->GetUIManager()->GetApplication() : nullptr);
    m_aMainFillers.push_back(m_pPageBuilder.get());
    m_pMainManager->AddFiller(m_pPageBuilder);
}

void CViewContentManagerStorage::Activate()
{
    for (const std::unique_ptr<IViewContentManager>& p : m_aManagers)
    {
        p->Bind();
        Register(m_pMainManager, p->GetViewController());
    }
}

void CViewContentManagerStorage::AddManager(std::unique_ptr<IViewContentManager> pManager)
{
    if (pManager)
        m_aManagers.push_back(std::move(pManager));
}

bool CViewContentManagerStorage::RemoveManager(IViewContentManager* pManager)
{
    const auto it = std::find_if(m_aManagers.begin(), m_aManagers.end(),
                                 [&](const std::unique_ptr<IViewContentManager>& p) { return p.get() == pManager; });
    if (it == m_aManagers.end())
        return false;
    Unregister(m_pMainManager, pManager->GetViewController());
    m_aManagers.erase(it);
    return true;
}

void CViewContentManagerStorage::RefreshAll()
{
    try
    {
        m_navigators.ForgetAll();
    }
    catch (const QM::Base::CException&)
    {
        // A navigator that cannot forget shows its node once more; the refill goes on.
    }
    // Nothing to fill before the panes were wired.
    if (!m_pHTMLCodeManager || !m_pHTMLCodeManager->GetHTMLContent() || !m_pHTMLCodeManager->GetHTMLController())
        return;
    CHTMLCodeContent* pCode = m_pHTMLCodeManager->GetHTMLContent();
    pCode->SetState(2);
    m_pMainManager->Refresh(nullptr, nullptr, true);
    pCode->SetState(0);
    try
    {
        if (CCodeContentNavigator* pNavigator = m_pHTMLCodeManager->GetCodeNavigator())
            if (CHTMLCodeViewController* pController = m_pHTMLCodeManager->GetHTMLController())
                pNavigator->SyncCaret(pController, true);
    }
    catch (const QM::Base::CException&)
    {
        // The caret's element is shown again at its next move.
    }
    if (CHTMLDOMViewContentManager* pDOM = m_pHTMLDOMManager)
        if (CHTMLDOMContentViewController* pController = pDOM->GetDOMController())
            pController->OnContentFilled(pDOM->GetDOMContent(), nullptr);
    pCode->SetState(0);
}

IViewContentManager* CViewContentManagerStorage::FindManager(const std::wstring& sName) const
{
    for (const std::unique_ptr<IViewContentManager>& p : m_aManagers)
        if (p->GetName() == sName)
            return p.get();
    return nullptr;
}

// ---- with CSS -----------------------------------------------------------------------------------

CViewContentManagerStorageWithCSS::CViewContentManagerStorageWithCSS(
    CNodeBindStorage* pBindStorage, CContentFillerManager* pMainManager, CFrameStorage* pFrame,
    IHandlerStorage<IInspectorHandler>* pInspectorHandlers)
    : CViewContentManagerStorage(pBindStorage, pMainManager, pFrame, pInspectorHandlers)
{
}

CViewContentManagerStorageWithCSS::~CViewContentManagerStorageWithCSS()
{
    if (m_pDynManager)
    {
        Unregister(m_pCSSManager.get(), m_pDynManager->GetViewController());
        if (CDynCSSViewController* pController = m_pDynManager->GetDynController())
        {
            CHandlerStorage<ITextChangeHandler>* pHandlers = pController->GetTextChangeHandlerStorage();
            pHandlers->RemoveHandlerFrom(m_pObserver.get(), pHandlers->GetBroadcastHandlers());
        }
    }
    m_viewSignal.disconnect();
    m_frameSignal.disconnect();
    m_frameRefresh.disconnect();
    // The opener takes its fillers out of both managers and leaves the main manager's observers.
    m_pOpener.reset();
    // The CSS manager's fillers hold the observer.
    m_pCSSManager.reset();
    m_pObserver.reset();
    m_pDynFiller.reset();
    m_pDOMChanger.reset();
}

void CViewContentManagerStorageWithCSS::CreateManagers()
{
    CViewContentManagerStorage::CreateManagers();
    auto pDyn = std::make_unique<CDynCSSCodeViewContentManager>(this, m_pCSSManager.get(), m_pFrame);
    m_pDynManager = pDyn.get();
    AddManager(std::move(pDyn));
}

void CViewContentManagerStorageWithCSS::Bind(QM::SDK::IView* pView)
{
    if (!dynamic_cast<QM::SDK::IStandartView*>(pView))
        return;
    const std::wstring sPage = PagePathOf(pView);
    m_viewSignal = pView->sigActivated.connect([this](QM::SDK::IView*) { OnSourceViewSignal(); });
    // While the inspector shows, the frame's active view may be one of its panes: the page's
    // frame coming back is the user coming back to the page as well.
    if (QM::SDK::IChildFrame* pChild = m_pFrame ? m_pFrame->GetFrame() : nullptr; QM::Base::IsAlive(pChild))
        m_frameSignal = pChild->sigActivated.connect([this](QM::SDK::IChildFrame*) { OnSourceViewSignal(); });
    m_pCSSManager = std::make_unique<CContentFillerManager>(
        m_pBindStorage, m_pInspectorHandlers,
        m_pFrame && m_pFrame->GetUIManager() ? m_pFrame->GetUIManager()->GetApplication() : nullptr);
    m_pCSSManager->Init();
    CViewContentManagerStorage::Bind(pView);
    m_pDynFiller = std::make_shared<CDynCSSCodeContentFiller>(m_pBindStorage, m_pDynManager->GetDynContent(),
                                                              m_pDynManager->GetObserver());
    m_pDynFiller->SetDocumentPath(sPage);
    m_pMainManager->SetStrikeCharHandler(m_pDynFiller->GetOverridenMng());
    auto pPageRules = std::make_shared<CHTMLDOMToBufferCSSDOMContentFiller>(
        m_pBindStorage, m_pHTMLDOMManager->GetDOMContent(), m_pDynManager->GetBufferContent(),
        std::wstring(Win::Path::FileName(sPage)));
    m_aMainFillers.push_back(pPageRules.get());
    m_pMainManager->AddFiller(pPageRules);
    m_pCSSManager->AddFiller(m_pDynFiller);
    m_pDynFiller->AddBufferContent(m_pDynManager->GetBufferContent());
    m_pObserver = std::make_unique<CChangedRuleObserver>(m_pDynManager->GetDynContent(),
                                                         m_pDynManager->GetBufferContent(), m_pBindStorage,
                                                         m_pDynFiller.get());
    m_pDOMChanger = std::make_shared<CCSSRuleDOMChanger>(m_pHTMLDOMManager->GetDOMContent());
    m_pPageBuilder->SetChangeList(m_pDOMChanger->GetChangeList());
    m_pCSSManager->AddFiller(std::make_shared<CDynCSSCodeToBufferCSSDOMContentChanger>(
        m_pBindStorage, m_pDynManager->GetDynContent(), m_pDynManager->GetBufferContent(), m_pDOMChanger,
        m_pObserver.get()));
    QM::SDK::IApplication* pApp =
        m_pFrame && m_pFrame->GetUIManager() ? m_pFrame->GetUIManager()->GetApplication() : nullptr;
    m_pOpener = std::make_unique<CCSSDocOpener>(pApp, m_pCSSManager.get(), m_pMainManager, m_pHTMLCodeManager, this,
                                                m_pFrame, m_pHTMLCodeManager->GetHTMLContent(),
                                                m_pHTMLDOMManager->GetDOMContent(), m_pDynManager,
                                                m_pInspectorHandlers, m_pBindStorage, m_pDynFiller);
    m_pObserver->SetContext(m_pHTMLDOMManager->GetDOMContent());
    m_pDynFiller->SetCodeBufferContent(m_pOpener->GetBufferCSSCodeContent());
    if (m_pFrame)
        m_frameRefresh = m_pFrame->sigInspectorShown.connect([this] { OnFrameRefresh(); });
}

void CViewContentManagerStorageWithCSS::OnSourceViewSignal()
{
    if (!m_pOpener)
        return;
    const std::vector<QM::SDK::IDocument*> vDocuments = m_pOpener->GetOpenedDocuments();
    bool bChanged = false;
    for (QM::SDK::IDocument* pDocument : vDocuments)
        if (QM::Base::IsAlive(pDocument) && pDocument->IsDirty(0))
        {
            bChanged = true;
            RestateRuleEdits(pDocument);
        }
    if (bChanged)
        try
        {
            if (m_pPageBuilder)
                m_pPageBuilder->LoadSheetsAnew();
            RefreshAll();
        }
        catch (const QM::Base::CException&)
        {
            // The panes show what they showed; the next change fills them again.
        }
    for (QM::SDK::IDocument* pDocument : vDocuments)
        if (QM::Base::IsAlive(pDocument))
            pDocument->SetDirty(0, false);
}

void CViewContentManagerStorageWithCSS::RestateRuleEdits(QM::SDK::IDocument* pDocument)
{
    CStaticCSSCodeViewContentManager* pManager = m_pOpener->FindManager(pDocument);
    CStaticCSSCodeContent* pSheet = pManager ? pManager->GetStaticContent() : nullptr;
    CCSSChangeList* pChanges = m_pDOMChanger ? m_pDOMChanger->GetChangeList() : nullptr;
    if (!pSheet || !pSheet->GetStyleSheet() || !pChanges)
        return;
    const std::wstring sPath = pDocument->GetPathName();
    pChanges->Restate(
        [&](const std::wstring& sHref) { return SameStyleSheetFile(StyleSheetFilePath(std::wstring(), sHref), sPath); },
        [&](const std::wstring& sSelector, std::wstring& sText)
        {
            for (const std::shared_ptr<CCodeStyleSheetRuleWrap>& pRule : pSheet->GetStyleSheet()->GetCodeRules())
                if (pRule && pRule->GetSelectorText() == sSelector && pRule->GetStyle())
                {
                    // The page's rule takes its declarations without the braces.
                    sText.clear();
                    for (const wchar_t c : pRule->GetStyle()->GetStyleText())
                        if (c != L'{' && c != L'}')
                            sText += (c == L'\t' || c == L'\n' || c == L'\r') ? L' ' : c;
                    return true;
                }
            return false;
        });
}

void CViewContentManagerStorageWithCSS::OnFrameRefresh()
{
    if (!m_pFrame || !m_pFrame->GetRefreshFlag() || !m_pHTMLCodeManager || !m_pHTMLCodeManager->GetHTMLController())
        return;
    RefreshAll();
    m_pFrame->SetRefreshFlag(0);
}

void CViewContentManagerStorageWithCSS::Activate()
{
    if (!m_pDynManager)
        return;
    // The panes are first joined up while the engine starts the inspector's page: the work the
    // engine has queued runs before and after this, not only once the page's build waits for it.
    CViewStorageBrowser* pBrowserStorage = m_pFrame ? m_pFrame->GetBrowserViewStorage() : nullptr;
    if (pBrowserStorage)
        pBrowserStorage->RunPageStartSteps();
    m_pDynManager->SetBufferCSSCodeContent(m_pOpener->GetBufferCSSCodeContent());
    m_pDynManager->SetDynCSSFiller(m_pDynFiller);
    CViewContentManagerStorage::Activate();
    Register(m_pCSSManager.get(), m_pDynManager->GetViewController());
    if (CDynCSSViewController* pController = m_pDynManager->GetDynController())
    {
        CHandlerStorage<ITextChangeHandler>* pHandlers = pController->GetTextChangeHandlerStorage();
        pHandlers->AddHandlerTo(m_pObserver.get(), pHandlers->GetBroadcastHandlers());
    }
    // The files the page names are opened once the page has been shown (see the opener); a
    // build that does not reach the page has them opened from the loop.
    m_pOpener->LeaveFilesForLater();
    m_pOpener->Rebind(true);
    if (m_pPageBuilder)
        m_pPageBuilder->RunOnceShown(m_pOpener->WaitingFilesBinder());
    // A pick before that binds them first.
    GetHighLighterManager()->SetBeforePick(m_pOpener->WaitingFilesBinder());
    if (CDynCSSViewController* pController = m_pDynManager->GetDynController())
        m_pDynFiller->AttachView(ViewEditOf(pController->GetView()));
    if (pBrowserStorage)
        pBrowserStorage->RunPageStartSteps();
}

} // namespace QM::PagePeek
