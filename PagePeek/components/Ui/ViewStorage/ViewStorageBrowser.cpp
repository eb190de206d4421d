#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"

#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Strings.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"
#include "PagePeek/components/Ui/WebBrowserView.h"
#include "Web/EngineWork.h"
#include "Web/PageBridge.h"
#include "Win/Gui/BoundedWait.h"
#include "Win/Gui/DocView.h"

namespace QM::PagePeek
{

namespace
{

constexpr unsigned kStrPreviewInBrowser = 30503;

// The engine starts a page's process in a burst of small steps on this thread (a hundred or
// two, a few milliseconds in all), then steps as the process answers. Held up by the source's
// parse and the panes' making that follow, they waited, and the inspector's empty page came
// 25-30 ms later than with them run first and between those pieces; the parse and the panes
// cost the same either way.
// Never longer than this for one run of the steps.
constexpr unsigned kStepsMostMs = 20;
// Nor for the turn that waits for the engine to tell of the load, whether it does or not.
constexpr unsigned kPageStartMostMs = 150;

bool PageStarting(Web::CWebView& view)
{
    return view.HasEngine() && view.GetPageBridge().IsLoadingBase();
}

// Runs the burst of the engine's steps, then turns the loop, as a wait for the page does (input
// held until after), until the engine has told that the load of the page's empty document has
// begun, or it has loaded. Not inside another wait: its own would refuse to run.
void LetPageStart(Web::CWebView& view)
{
    Web::CPageBridge& bridge = view.GetPageBridge();
    if (!PageStarting(view) || Win::CBoundedWait::IsWaiting())
        return;
    Web::RunEngineSteps(kStepsMostMs);
    Win::CBoundedWait wait;
    auto check = [&]
    {
        if (!bridge.IsLoadingBase() || view.IsLoading())
            wait.Finish();
    };
    check();
    wait.OnSlow(1, check, {}, 1);
    try
    {
        wait.Wait(kPageStartMostMs);
    }
    catch (const Win::CBoundedWaitError&)
    {
        // Not the thread's to turn now: the panes are made at once, as before.
    }
}

} // namespace

CViewStorageBrowser::CViewStorageBrowser(CUIManager* pUIManager, CFrameStorage* pFrameStorage)
    : CViewStorageBase(pUIManager, pFrameStorage)
{
    m_sName = L"ViewStorageBrowser";
}

CViewStorageBrowser::~CViewStorageBrowser()
{
    if (!m_nCreated)
    {
        delete m_pMainWnd;
        return;
    }
    if (IsWindowAlive() && m_pBrowser)
        m_pBrowser->SetViewStorage(nullptr);
}

bool CViewStorageBrowser::MakeBrowser()
{
    // Once: a second Init must not put a fresh browser in place of the one on show.
    if (m_pMainWnd)
        return m_pBrowser != nullptr;
    auto* pView = new CWebBrowserView(m_pUIManager ? m_pUIManager->GetApplication() : nullptr);
    m_pMainWnd = pView;
    m_pBrowser = pView;
    return true;
}

void CViewStorageBrowser::CreateView()
{
    CViewStorageBase::CreateView();
    m_pBrowser = dynamic_cast<CBrowserBase*>(m_pMainWnd);
    Check(m_pBrowser != nullptr, "m_pBrowser != NULL", 61, kSource);
    if (!IsWindowAlive())
        return;
    m_pBrowser->NavigateTo(L"about:blank", true);
    m_pBrowser->SetShowStatusText(false);
    // The browser view belongs to the text view's document, as a second view of it.
    auto* pTextView = m_pFrameStorage ? dynamic_cast<Win::CView*>(m_pFrameStorage->GetTextView()) : nullptr;
    if (auto* pView = dynamic_cast<Win::CView*>(m_pMainWnd); pView && pTextView && pTextView->GetDocumentObject())
        pTextView->GetDocumentObject()->AddView(pView);
    if (m_pFrameStorage && m_pFrameStorage->IsInspectorActive())
    {
        m_pBrowser->SetLockNavigation(true);
        if (auto* pCode = dynamic_cast<CViewStorageCode*>(m_pFrameStorage->GetTextViewStorage()))
            m_pBrowser->SetLinkedView(pCode->GetStandartView());
        // The frame's inspector will write its page there: the engine's page process starts with
        // that page's load, while the panes are made.
        if (CPreviewDocument* pPreview = m_pFrameStorage->GetPreviewDocument(); pPreview && pPreview->GetInspectorImpl())
            PointPageAtSource();
    }
}

void CViewStorageBrowser::PointPageAtSource()
{
    QM::SDK::IDocument* pDocument = m_pFrameStorage ? m_pFrameStorage->GetDocument() : nullptr;
    auto* pView = dynamic_cast<Web::CWebView*>(m_pBrowser);
    if (!pView || !pDocument || pDocument->GetPathName().empty() || !IsWindowAlive())
        return;
    Web::CPageBridge& bridge = pView->GetPageBridge();
    bridge.SetSourceUrl(pDocument->GetPathName());
    bridge.PrepareBase();
}

void CViewStorageBrowser::RunPageStartSteps()
{
    auto* pView = dynamic_cast<Web::CWebView*>(m_pBrowser);
    if (pView && IsWindowAlive() && PageStarting(*pView))
        Web::RunEngineSteps(kStepsMostMs);
}

bool CViewStorageBrowser::Activate(IViewStorage* pPrevious, bool bSetActiveView)
{
    if (auto* pBrowser = dynamic_cast<CBrowserBase*>(m_pMainWnd))
    {
        m_pBrowser = pBrowser;
        m_pBrowser->SetViewStorage(this);
    }
    const bool bFirst = !m_nCreated;
    CViewStorageBase::Activate(pPrevious, bSetActiveView);
    // Once the storage is whole: a storage activated again meanwhile finds its view made.
    if (bFirst && m_pFrameStorage && m_pFrameStorage->IsInspectorActive() && IsWindowAlive())
        if (auto* pView = dynamic_cast<Web::CWebView*>(m_pBrowser))
            LetPageStart(*pView);
    return m_pBrowser && m_pBrowser->IsAttached();
}

CViewStorageBrowserPreview::CViewStorageBrowserPreview(CUIManager* pUIManager, CFrameStorage* pFrameStorage)
    : CViewStorageBrowser(pUIManager, pFrameStorage)
{
    m_sName = LoadTranslated(kStrPreviewInBrowser);
}

void CViewStorageBrowserPreview::CreateView()
{
    CViewStorageBrowser::CreateView();
    if (m_pBrowser)
        m_pBrowser->SetShowStatusText(true);
}

bool CViewStorageBrowserPreview::Activate(IViewStorage* pPrevious, bool)
{
    const bool bAttached = CViewStorageBrowser::Activate(pPrevious, true);
    if (!m_pFrameStorage || !m_pBrowser)
        return bAttached;
    if (CUrlComboBox* pBox = m_pFrameStorage->GetNavigateToolBar()->GetUrlBox())
        pBox->SetTarget(m_pBrowser);
    m_pFrameStorage->ShowUrlBox(true);
    m_pBrowser->UpdateFromDocument();
    return bAttached;
}

bool CViewStorageBrowserPreview::Deactivate(IViewStorage* pNext)
{
    if (m_pBrowser && IsWindowAlive())
    {
        m_pBrowser->SaveScrollPosition();
        m_pBrowser->StopLoading();
        // What the status bar said about the page leaves with it.
        m_pBrowser->ShowNote({});
    }
    CViewStorageBase::Deactivate(pNext);
    if (m_pFrameStorage)
        m_pFrameStorage->ShowUrlBox(false);
    return true;
}

} // namespace QM::PagePeek
