#include "PagePeek/components/Ui/ViewStorage/SplittersStorage.h"

#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Strings.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "PagePeek/components/Ui/ToolBarButton.h"
#include "Win/Gui/Splitter.h"

#include <algorithm>

namespace QM::PagePeek
{

namespace
{

// The window of a view storage while it lives; null otherwise.
Win::CWnd* LiveWindowOf(IViewStorage* pStorage)
{
    auto* pBase = dynamic_cast<CViewStorageBase*>(pStorage);
    return pBase && pBase->IsWindowAlive() ? pBase->GetWindow() : nullptr;
}

// A splitter whose object goes with its window, as the frame's other windows do.
class CPaneSplitter : public Win::CSplitterWnd
{
protected:
    void PostNcDestroy() override { delete this; }
};

} // namespace

PaneInfo::PaneInfo(IViewStorage* pViewStorage, int nRow, int nColumn, int nWidth, int nHeight)
    : m_nRow(nRow),
      m_nColumn(nColumn),
      m_nRequestedWidth(nWidth),
      m_nRequestedHeight(nHeight),
      m_pViewStorage(pViewStorage),
      m_nHeight(nHeight),
      m_nHeightCopy(nHeight),
      m_nWidth(nWidth),
      m_nWidthCopy(nWidth)
{
}

CSplittersStorage::CSplittersStorage(CUIManager* pUIManager, CFrameStorage* pFrameStorage)
    : CViewStorageBase(pUIManager, pFrameStorage)
{
}

CSplittersStorage::~CSplittersStorage()
{
    ReleasePaneWindows();
    m_vOwnedPanes.clear();
    if (Win::CSplitterWnd* pSplitter = GetSplitter())
        pSplitter->DestroyWindow();
    else if (!m_hMainWnd)
        delete m_pSplitter;
    m_pSplitter = nullptr;
    m_pMainWnd = nullptr;
}

Win::CSplitterWnd* CSplittersStorage::GetSplitter() const
{
    return m_pSplitter && m_pMainWnd == m_pSplitter && IsWindowAlive() ? m_pSplitter : nullptr;
}

void CSplittersStorage::ReleasePaneWindows()
{
    Win::CSplitterWnd* pSplitter = GetSplitter();
    if (!pSplitter)
        return;
    for (PaneInfo* pPane : m_vPanes)
    {
        if (pPane->m_pParent != this)
            continue;
        Win::CWnd* pWnd = LiveWindowOf(pPane->m_pViewStorage);
        if (!pWnd || pWnd->GetParent() != pSplitter)
            continue;
        pWnd->SetParent(m_pParentWnd);
        pWnd->ShowWindow(Win::SW_HIDE);
        pWnd->SetDlgCtrlID(kHiddenPaneId);
    }
}

PaneInfo* CSplittersStorage::OwnPane(std::unique_ptr<PaneInfo> pPane)
{
    m_vOwnedPanes.push_back(std::move(pPane));
    return m_vOwnedPanes.back().get();
}

bool CSplittersStorage::Init()
{
    if (!m_pSplitter)
        m_pSplitter = new CPaneSplitter;
    return true;
}

void CSplittersStorage::AddPane(CSplittersStorage* pParent, PaneInfo* pPane)
{
    if (!pPane || !pPane->m_pViewStorage)
        return;
    pPane->m_pParent = pParent;
    if (pParent != this)
        pParent->AddPane(pParent, pPane);
    m_vPanes.push_back(pPane);
}

void CSplittersStorage::CreateView()
{
    Check(!m_vPanes.empty() && m_vPanes.size() < 256, "m_vPanes.size() != 0 && m_vPanes.size() < 256", 76, kSource);
    m_nCreated = 1;
    int nRows = 0;
    int nColumns = 0;
    for (PaneInfo* pPane : m_vPanes)
    {
        if (pPane->m_pParent != this || !pPane->m_pViewStorage)
            continue;
        Check(m_pFrameStorage == pPane->m_pViewStorage->GetFrameStorage(),
              "m_pCurrentFrameStorage == pPaneInfo->m_pViewStorage->GetFrameStorage()", 87, kSource);
        nRows = std::max(nRows, pPane->m_nRow + 1);
        nColumns = std::max(nColumns, pPane->m_nColumn + 1);
    }
    m_nRows = nRows;
    m_nColumns = nColumns;
    m_pParentWnd = GetFrameWindow();
    if (!m_pSplitter)
        m_pSplitter = new CPaneSplitter;
    if (!m_pParentWnd ||
        !m_pSplitter->CreateStatic(m_pParentWnd, nRows, nColumns, Win::WS_CHILD | Win::WS_VISIBLE, kPaneFirstId))
    {
        delete m_pSplitter;
        m_pSplitter = nullptr;
        m_pMainWnd = nullptr;
        return;
    }
    m_pMainWnd = m_pSplitter;
    m_hMainWnd = m_pMainWnd->GetSafeHwnd();
}

bool CSplittersStorage::Activate(IViewStorage* pPrevious, bool)
{
    CViewStorageBase::Activate(pPrevious, true);
    Win::CSplitterWnd* pSplitter = GetSplitter();
    if (!pSplitter)
        return true;
    for (PaneInfo* pPane : m_vPanes)
    {
        if (!pPane->m_pViewStorage)
            continue;
        if (pPane->m_pParent != this)
        {
            pPane->m_pParent->Activate(pPrevious, true);
            continue;
        }
        pPane->m_pViewStorage->Activate(pPrevious, false);
        Win::CWnd* pWnd = LiveWindowOf(pPane->m_pViewStorage);
        if (!pWnd)
            continue;
        pWnd->SetParent(pSplitter);
        pPane->m_nSavedId = int(pWnd->GetDlgCtrlID());
        pWnd->SetDlgCtrlID(Win::CSplitterWnd::IdFromRowCol(pPane->m_nRow, pPane->m_nColumn));
        pWnd->ShowWindow(Win::SW_SHOW);
    }
    for (PaneInfo* pPane : m_vPanes)
        RestoreSizes(pPane);
    pSplitter->RecalcLayout();
    return true;
}

bool CSplittersStorage::Deactivate(IViewStorage* pNext)
{
    CViewStorageBase::Deactivate(pNext);
    if (!GetSplitter())
        return true;
    for (PaneInfo* pPane : m_vPanes)
        SaveSizes(pPane);
    for (PaneInfo* pPane : m_vPanes)
    {
        if (!pPane->m_pViewStorage)
            continue;
        if (pPane->m_pParent != this)
        {
            pPane->m_pParent->Deactivate(pNext);
            continue;
        }
        pPane->m_pViewStorage->Deactivate(pNext);
        Win::CWnd* pWnd = LiveWindowOf(pPane->m_pViewStorage);
        if (!pWnd || !m_pParentWnd)
            continue;
        pWnd->SetParent(m_pParentWnd);
        pWnd->ShowWindow(Win::SW_HIDE);
        pWnd->SetDlgCtrlID(kHiddenPaneId);
    }
    return true;
}

void CSplittersStorage::SaveSizes(PaneInfo* pPane)
{
    if (pPane->m_pParent && pPane->m_pParent != this)
    {
        pPane->m_pParent->SaveSizes(pPane);
        return;
    }
    Win::CSplitterWnd* pSplitter = GetSplitter();
    if (!pSplitter)
        return;
    pSplitter->GetRowInfo(pPane->m_nRow, pPane->m_nHeight, pPane->m_nMinHeight);
    pPane->m_nHeightCopy = pPane->m_nHeight;
    pSplitter->GetColumnInfo(pPane->m_nColumn, pPane->m_nWidth, pPane->m_nMinWidth);
    pPane->m_nWidthCopy = pPane->m_nWidth;
}

void CSplittersStorage::RestoreSizes(PaneInfo* pPane)
{
    if (pPane->m_pParent && pPane->m_pParent != this)
    {
        pPane->m_pParent->RestoreSizes(pPane);
        return;
    }
    Win::CSplitterWnd* pSplitter = GetSplitter();
    if (!pSplitter)
        return;
    if (pPane->m_nHeight < 0)
        pPane->m_nHeight = pPane->m_nHeightCopy = 0;
    if (pPane->m_nWidth < 0)
        pPane->m_nWidth = pPane->m_nWidthCopy = 0;
    pSplitter->SetRowInfo(pPane->m_nRow, pPane->m_nHeight, pPane->m_nMinHeight);
    pSplitter->SetColumnInfo(pPane->m_nColumn, pPane->m_nWidth, pPane->m_nMinWidth);
}

bool CSplittersStorage::FocusPane(IViewStorage* pStorage)
{
    for (PaneInfo* pPane : m_vPanes)
    {
        if (pPane->m_pParent != this)
        {
            if (pPane->m_pParent && pPane->m_pParent->FocusPane(pStorage))
                return true;
            continue;
        }
        if (auto* pNested = dynamic_cast<CSplittersStorage*>(pPane->m_pViewStorage))
            if (pNested->FocusPane(pStorage))
                return true;
        if (!pStorage || pPane->m_pViewStorage != pStorage)
            continue;
        Win::CWnd* pWnd = LiveWindowOf(pStorage);
        if (Win::CSplitterWnd* pSplitter = GetSplitter())
            pSplitter->SetActivePane(pPane->m_nRow, pPane->m_nColumn, pWnd);
        if (pWnd)
            pWnd->SetFocus();
        return true;
    }
    return false;
}

CSplitterInspectorStorage::CSplitterInspectorStorage(IViewStorage* pBrowserStorage, IViewStorage* pCodeStorage,
                                                     IViewStorage* pCSSStorage, CUIManager* pUIManager,
                                                     CFrameStorage* pFrameStorage, int nOrientation)
    : CSplittersStorage(pUIManager, pFrameStorage),
      m_nOrientation(nOrientation),
      m_pCodeStorage(pCodeStorage),
      m_pBrowserStorage(pBrowserStorage),
      m_pCSSStorage(pCSSStorage)
{
}

CSplitterInspectorStorage::~CSplitterInspectorStorage()
{
    // The nested splitter's window sits in one of this storage's cells: out of it first, then the
    // nested storage goes, and no pane refers to it any more.
    ReleasePaneWindows();
    CSplittersStorage* pNested = m_pNested.get();
    m_pNested.reset();
    for (PaneInfo* pPane : m_vPanes)
        if (pPane->m_pViewStorage == pNested || pPane->m_pParent == pNested)
        {
            pPane->m_pViewStorage = nullptr;
            pPane->m_pParent = nullptr;
        }
}

bool CSplitterInspectorStorage::Init()
{
    CreatePanes(m_pBrowserStorage, m_pCodeStorage, m_pCSSStorage, m_nOrientation);
    if (!CSplittersStorage::Init())
        return false;
    for (PaneInfo* pPane : m_vPanes)
        if (auto* pNested = dynamic_cast<CSplittersStorage*>(pPane->m_pViewStorage))
            if (!pNested->Init())
                return false;
    return true;
}

namespace
{
Win::RECT FrameClientRect(Win::CWnd* pFrameWindow)
{
    return pFrameWindow ? pFrameWindow->GetClientRect() : Win::RECT{0, 0, 0, 0};
}
} // namespace

void CSplitterInspectorStorageWithCSS::CreatePanes(IViewStorage* pBrowserStorage, IViewStorage* pCodeStorage,
                                                   IViewStorage* pCSSStorage, int nOrientation)
{
    const bool bHorizontal = nOrientation == 1;
    m_bShown = false;
    m_pNested = std::make_unique<CSplittersStorage>(m_pUIManager, m_pFrameStorage);
    m_vOwnedPanes.clear();
    m_vPanes.clear();
    m_pCodePane = OwnPane(std::make_unique<PaneInfo>(pCodeStorage, 0, 0, 0, 0));
    m_pCSSPane = OwnPane(std::make_unique<PaneInfo>(pCSSStorage, bHorizontal ? 0 : 1, bHorizontal ? 1 : 0, 0, 0));
    for (PaneInfo* pPane :
         bHorizontal ? std::vector<PaneInfo*>{m_pCodePane, m_pCSSPane} : std::vector<PaneInfo*>{m_pCSSPane, m_pCodePane})
        AddPane(m_pNested.get(), pPane);
    m_pBrowserPane = OwnPane(std::make_unique<PaneInfo>(pBrowserStorage, 0, 0, 0, 0));
    AddPane(this, m_pBrowserPane);
    m_pNestedPane =
        OwnPane(std::make_unique<PaneInfo>(m_pNested.get(), bHorizontal ? 1 : 0, bHorizontal ? 0 : 1, 0, 0));
    AddPane(this, m_pNestedPane);
    const Win::RECT rc = FrameClientRect(GetFrameWindow());
    SizePanes(rc.right - rc.left, rc.bottom - rc.top);
}

void CSplitterInspectorStorageWithCSS::SizePanes(int w, int h)
{
    const bool bHorizontal = m_nOrientation == 1;
    const auto size = [](PaneInfo* pPane, int nWidth, int nHeight)
    {
        pPane->m_nRequestedWidth = pPane->m_nWidth = pPane->m_nWidthCopy = nWidth;
        pPane->m_nRequestedHeight = pPane->m_nHeight = pPane->m_nHeightCopy = nHeight;
    };
    size(m_pCodePane, w / 2, h / 2);
    size(m_pCSSPane, w / 2, h / 2);
    size(m_pBrowserPane, bHorizontal ? w : w / 2, bHorizontal ? h / 2 : h);
    size(m_pNestedPane, bHorizontal ? w / 2 : w / 3, bHorizontal ? h / 2 : h);
}

bool CSplitterInspectorStorageWithCSS::Activate(IViewStorage* pPrevious, bool bSetActiveView)
{
    if (!m_bShown && m_pCodePane && m_pCSSPane && m_pBrowserPane && m_pNestedPane)
    {
        m_bShown = true;
        bool bUntouched = true;
        for (const PaneInfo* pPane : {m_pCodePane, m_pCSSPane, m_pBrowserPane, m_pNestedPane})
            bUntouched = bUntouched && pPane->m_nWidth == pPane->m_nRequestedWidth &&
                         pPane->m_nHeight == pPane->m_nRequestedHeight;
        const Win::RECT rc = FrameClientRect(GetFrameWindow());
        if (bUntouched && rc.right > rc.left && rc.bottom > rc.top)
            SizePanes(rc.right - rc.left, rc.bottom - rc.top);
    }
    return CSplitterInspectorStorage::Activate(pPrevious, bSetActiveView);
}

namespace
{

// The split button of the layout, hidden until the inspector shows it, on the mode toolbar only.
void AddSplitButton(IFrameToolBar* pBar, CUIManager* pUIManager, const std::wstring& sName, int nPosition, int nId)
{
    auto* pToolBar = dynamic_cast<CFrameToolBar*>(pBar);
    if (!pToolBar || pToolBar->GetName() != L"Html toolbar")
        return;
    pToolBar->AddFrameCommand(new CSplitButton(pUIManager, sName), nPosition, nId, sName);
    pToolBar->ShowItem(nPosition, false);
}

} // namespace

CSplitterStorageHoriz::CSplitterStorageHoriz(IViewStorage* pBrowserStorage, IViewStorage* pCodeStorage,
                                             IViewStorage* pCSSStorage, CUIManager* pUIManager,
                                             CFrameStorage* pFrameStorage)
    : CSplitterInspectorStorageWithCSS(pBrowserStorage, pCodeStorage, pCSSStorage, pUIManager, pFrameStorage, 1)
{
    m_sName = LoadTranslated(kStrSplitHorizontal);
}

void CSplitterStorageHoriz::OnFillToolBar(IFrameToolBar* pBar)
{
    AddSplitButton(pBar, m_pUIManager, m_sName, 4, int(kStrSplitHorizontal));
}

CSplitterStorageVert::CSplitterStorageVert(IViewStorage* pBrowserStorage, IViewStorage* pCodeStorage,
                                           IViewStorage* pCSSStorage, CUIManager* pUIManager,
                                           CFrameStorage* pFrameStorage)
    : CSplitterInspectorStorageWithCSS(pBrowserStorage, pCodeStorage, pCSSStorage, pUIManager, pFrameStorage, 0)
{
    m_sName = LoadTranslated(kStrSplitVertical);
}

void CSplitterStorageVert::OnFillToolBar(IFrameToolBar* pBar)
{
    AddSplitButton(pBar, m_pUIManager, m_sName, 5, int(kStrSplitVertical));
}

} // namespace QM::PagePeek
