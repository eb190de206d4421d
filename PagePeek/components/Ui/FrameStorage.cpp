#include "PagePeek/components/Ui/FrameStorage.h"

#include "Interface/Base/Exception.h"
#include "PagePeek/components/Checks.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Inspector/Inspector.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "PagePeek/components/Ui/ToolBarButton.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorage.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorageInspector.h"
#include "PagePeek/components/Ui/ViewStorage/SplittersStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"
#include "PagePeek/components/WebBrowserComponent.h"
#include "Kit/MDIChildWnd.h"
#include "Kit/MDIFrameWnd.h"
#include "PagePeek/components/Ui/BrowserBase.h"

#include <algorithm>
#include <cwctype>

namespace QM::PagePeek
{

namespace
{

// The path's extension is ".php", in any case.
bool IsPhpPath(const std::wstring& sPath)
{
    const std::size_t nSlash = sPath.find_last_of(L"/\\");
    const std::size_t nDot = sPath.rfind(L'.');
    if (nDot == std::wstring::npos || (nSlash != std::wstring::npos && nDot < nSlash))
        return false;
    std::wstring sExtension = sPath.substr(nDot);
    std::transform(sExtension.begin(), sExtension.end(), sExtension.begin(),
                   [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return sExtension == L".php";
}

} // namespace

CFrameStorage::CFrameStorage(CUIManager* pUIManager, QM::SDK::IChildFrame* pFrame)
{
    Check(pUIManager && pUIManager->GetCurrentChildFrame() != nullptr, "pFrame != NULL", 43, CFrameStorage::kSource);
    m_pUIManager = pUIManager;
    m_pFrame = pFrame;
    m_pTextView = pFrame ? pFrame->GetActiveView() : nullptr;
    // Current at once: what is built next reaches the frame through the UI manager.
    m_pUIManager->SetCurrentFrameStorage(this);

    // The views the modes share, then the groups; a frame offers the modes whose Init agrees.
    if (m_pUIManager->BuildsModes())
        BuildModes();
    InitGroups();
    m_pPreviewDocument = std::make_unique<CPreviewDocument>();
    // A frame that can show the inspector gets one; the plug-ins' adapters, made while the frame
    // is announced, join it when it is set up right after.
    const bool bInspects = m_pUIManager->BuildsInspector() && m_pInspectorGroup && m_pInspectorGroup->IsAvailable() &&
                           dynamic_cast<QM::SDK::IStandartView*>(m_pTextView) != nullptr;
    if (bInspects)
        m_pPreviewDocument->SetInspector(std::make_unique<CInspector>(this));

    CWebBrowserComponent* pComponent = m_pUIManager->GetComponent();
    QM::SDK::IDocument* pDocument = GetDocument();
    if (pComponent)
        pComponent->sigFrameAttached(pDocument);
    if (CInspector* pInspector = m_pPreviewDocument->GetInspectorImpl())
        pInspector->Init(m_pTextView);
    m_pUIManager->sigFrameStorageCreated(this);
    if (!m_vGroupStorages.empty() && m_pTextView && m_pTextViewStorage && m_pTextViewStorage->IsAvailable())
        GetModeSelectToolBar();

    // The documents opened from now on are heard by the UI manager, once for all its frames.
}

CFrameStorage::~CFrameStorage()
{
    if (!m_pPreviewDocument)
        return;
    m_pPreviewDocument.reset();
    if (CWebBrowserComponent* pComponent = m_pUIManager->GetComponent())
        pComponent->sigFrameDetached(GetDocument());
    RemoveGroups();
    m_pCSSStorage.reset();
    m_pBrowserStorage.reset();
    m_pModeToolBar.reset();
    m_pNavigateToolBar.reset();
}

QM::SDK::IDocument* CFrameStorage::GetDocument() const
{
    if (!QM::Base::IsAlive(m_pTextView))
        return nullptr;
    return m_pTextView->GetDocument();
}

void CFrameStorage::BuildModes()
{
    m_pBrowserStorage = std::make_unique<CViewStorageBrowserIE>(m_pUIManager, this);
    m_pTextViewStorage = new CViewStorageAnother(m_pUIManager, this, m_pTextView, L"Static code");
    m_pCSSStorage = std::make_unique<CViewStorageCodeCSS>(m_pUIManager, this);
    auto* pCodeGroup = new CGroupViewStorageCode(m_pUIManager, this);
    pCodeGroup->AddViewStorage(m_pTextViewStorage, true);
    AddGroupViewStorage(pCodeGroup);
    m_pCurrentGroup = pCodeGroup;
    auto* pPreviewGroup = new CGroupViewStoragePreview(m_pUIManager, this);
    AddGroupViewStorage(pPreviewGroup);
    m_pPreviewGroup = pPreviewGroup;
    auto* pInspectorGroup = new CGroupViewStorageInspector(m_pUIManager, this, m_pBrowserStorage.get(),
                                                           m_pTextViewStorage, m_pCSSStorage.get());
    AddGroupViewStorage(pInspectorGroup);
    m_pInspectorGroup = pInspectorGroup;
}

void CFrameStorage::RemoveGroups()
{
    m_pCurrentGroup = m_pInspectorGroup = m_pPreviewGroup = nullptr;
    m_pTextViewStorage = nullptr;
    while (!m_vGroupStorages.empty())
        m_vGroupStorages.pop_back();
}

IViewStorage* CFrameStorage::GetTextViewStorage() const
{
    return m_pTextViewStorage;
}

void CFrameStorage::InitGroups()
{
    for (std::size_t i = 0; i < m_vGroupStorages.size();)
    {
        CGroupViewStorage* pGroup = m_vGroupStorages[i].get();
        if (pGroup->Init())
        {
            ++i;
            continue;
        }
        for (CGroupViewStorage** ppMember : {&m_pCurrentGroup, &m_pInspectorGroup, &m_pPreviewGroup})
            if (*ppMember == pGroup)
                *ppMember = nullptr;
        if (pGroup->GetViewStorageByName(m_pTextViewStorage ? m_pTextViewStorage->GetUniqueName() : std::wstring()) ==
            m_pTextViewStorage)
            m_pTextViewStorage = nullptr;
        m_vGroupStorages.erase(m_vGroupStorages.begin() + std::ptrdiff_t(i));
    }
}

IFrameToolBar* CFrameStorage::GetModeToolBar()
{
    return m_pModeToolBar.get();
}

void CFrameStorage::FillToolBar(IFrameToolBar* pBar)
{
    for (const auto& pGroup : m_vGroupStorages)
        pGroup->OnFillToolBar(pBar);
}

void CFrameStorage::AddGroupViewStorage(CGroupViewStorage* pGroup)
{
    Check(pGroup != nullptr, "pGroupViewStorage != NULL", 341, CFrameStorage::kSource);
    std::unique_ptr<CGroupViewStorage> pOwned(pGroup);
    const int nKey = pGroup->GetKey();
    if (nKey >= 0 && std::size_t(nKey) <= m_vGroupStorages.size())
        m_vGroupStorages.insert(m_vGroupStorages.begin() + nKey, std::move(pOwned));
    else
        m_vGroupStorages.push_back(std::move(pOwned));
}

int CFrameStorage::GetGroupIndex(CGroupViewStorage* pGroup) const
{
    for (std::size_t i = 0; i < m_vGroupStorages.size(); ++i)
        if (m_vGroupStorages[i].get() == pGroup)
            return int(i);
    Check(false, "FALSE", 375, CFrameStorage::kSource);
    return -1;
}

CGroupViewStorage* CFrameStorage::FindGroupViewStorage(const std::wstring& sName) const
{
    for (const auto& pGroup : m_vGroupStorages)
        if (pGroup->GetUniqueName() == sName)
            return pGroup.get();
    return nullptr;
}

void CFrameStorage::NotifyInspectorResized()
{
    if (!IsInspectorActive())
        return;
    try
    {
        sigInspectorResized();
    }
    catch (...)
    {
        // A listener that cannot follow the new size must not stop the resize.
    }
}

CNavigateToolBar* CFrameStorage::GetNavigateToolBar()
{
    if (!m_pNavigateToolBar)
    {
        m_pNavigateToolBar = std::make_unique<CNavigateToolBar>(this);
        m_pNavigateToolBar->Create();
    }
    return m_pNavigateToolBar.get();
}

CModeSelectToolBar* CFrameStorage::GetModeSelectToolBar()
{
    if (!m_pModeToolBar)
    {
        m_pModeToolBar = std::make_unique<CModeSelectToolBar>(this);
        m_pModeToolBar->Create();
        sigModeToolBarCreated(m_pModeToolBar.get());
        m_pModeToolBar->FitToWindow();
    }
    return m_pModeToolBar.get();
}

void CFrameStorage::ShowUrlBox(bool bShow)
{
    if (m_pNavigateToolBar)
        m_pNavigateToolBar->ShowUrlBox(bShow);
}

void CFrameStorage::ShowPreviewUrl(const std::wstring& sUrl)
{
    CNavigateToolBar* pBar = GetNavigateToolBar();
    pBar->SetViaWebServer(false);
    pBar->SetUrl(sUrl, false);
}

void CFrameStorage::SwitchToGroup(int nKey)
{
    if (m_vGroupStorages.empty() || nKey < 0 || std::size_t(nKey) >= m_vGroupStorages.size())
        return;
    // A group's activation may add or drop groups: walk by index over what is there.
    for (std::size_t i = 0; i < m_vGroupStorages.size(); ++i)
    {
        CGroupViewStorage* pGroup = m_vGroupStorages[i].get();
        if (pGroup->GetKey() != nKey || !pGroup->IsAvailable())
            continue;
        if (pGroup == m_pCurrentGroup)
            return;
        MakeCurrent(pGroup);
    }
}

void CFrameStorage::MakeCurrent(CGroupViewStorage* pGroup)
{
    if (m_pCurrentGroup)
        m_pCurrentGroup->Deactivate(pGroup);
    m_pCurrentGroup = pGroup;
    if (QM::SDK::IDocument* pDocument = GetDocument(); pDocument && IsPhpPath(pDocument->GetTitle()))
        OnPhpGroupSwitch();
    pGroup->Activate(pGroup, true);
    m_nCurrentIndex = GetGroupIndex(pGroup);
    RecalcFrameLayout();
    FocusCurrentView();
}

void CFrameStorage::FocusCurrentView()
{
    // The view that was hidden kept the keyboard: the keys typed next, Alt+Left and Alt+Right
    // among them, went nowhere. A frame behind the others leaves the keyboard where it is.
    auto* pChild = dynamic_cast<Kit::CMDIChildWnd*>(m_pFrame);
    Kit::CMDIFrameWnd* pMdi = pChild && QM::Base::IsAlive(m_pFrame) ? pChild->GetMDIFrame() : nullptr;
    if (!m_pCurrentGroup || !pMdi || pMdi->ActiveChild() != pChild)
        return;
    Win::CWnd* pWnd = m_pCurrentGroup->GetCurrentWindow();
    if (!pWnd || !pWnd->IsWindow())
        return;
    // The inspector's window is the splitter around its panes, which reads no key itself: the
    // keyboard goes to the source pane, where the user edits what the page shows.
    auto* pSplitter = dynamic_cast<CSplitterInspectorStorage*>(m_pCurrentGroup->GetCurrentChild());
    // After the key that switched: given now, the rest of that key (its press after the
    // shortcut step) would reach the view just shown, and the page hands keys it leaves back to
    // the frame, which would switch again.
    const Win::HWND hWnd = pWnd->GetSafeHwnd();
    Win::PostToUIThread(
        [hWnd, pWnd, pSplitter]
        {
            if (!Win::IsWindow(hWnd) || Win::CWnd::FromHandle(hWnd) != pWnd || !pWnd->IsWindowVisible())
                return;
            // The page's own input widget, where the engine reads keys (and scrolls with them).
            if (auto* pBrowser = dynamic_cast<CBrowserBase*>(pWnd))
                pBrowser->SetBrowserFocus();
            // The splitter's window alive, so is its storage, which takes the window with it.
            else if (!pSplitter || !pSplitter->FocusPane(pSplitter->GetCodeStorage()))
                pWnd->SetFocus();
        });
}

void CFrameStorage::SwitchGroup(bool bForward)
{
    const int n = int(m_vGroupStorages.size());
    if (n == 0)
        return;
    const int c = std::clamp(m_nCurrentIndex, 0, n - 1);
    for (int i = 1; i <= n; ++i)
    {
        int nCandidate = bForward ? (c + i) % n : c - i;
        if (nCandidate < 0)
            nCandidate += n;
        Check(nCandidate < n, "nKey < m_vGroupStorages.size()", 307, CFrameStorage::kSource);
        CGroupViewStorage* pGroup = m_vGroupStorages[std::size_t(nCandidate)].get();
        if (pGroup->IsAvailable())
        {
            SwitchToGroup(pGroup->GetKey());
            return;
        }
    }
}

void CFrameStorage::ShowPreviewAgain()
{
    if (m_pCurrentGroup && m_pCurrentGroup == m_pPreviewGroup)
        ReactivateCurrentGroup();
}

void CFrameStorage::ReactivateCurrentGroup()
{
    if (!m_pCurrentGroup)
        return;
    m_pCurrentGroup->Deactivate(m_pCurrentGroup);
    m_pCurrentGroup->Activate(m_pCurrentGroup, true);
    m_nCurrentIndex = GetGroupIndex(m_pCurrentGroup);
    RecalcFrameLayout();
}

void CFrameStorage::RecalcFrameLayout()
{
    if (QM::Base::IsAlive(m_pFrame))
        m_pFrame->RecalcLayout();
}

void CFrameStorage::OnPhpGroupSwitch()
{
    CNavigateToolBar* pBar = GetNavigateToolBar();
    pBar->SetViaWebServer(true);
    for (CToolBarButton* pCmd : pBar->GetCommands())
        if (auto* pGoHttp = dynamic_cast<CNavGoHttpButton*>(pCmd))
            pGoHttp->SetFlag(1);
}

} // namespace QM::PagePeek
