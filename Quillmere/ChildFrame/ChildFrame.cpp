#include "Quillmere/ChildFrame/ChildFrame.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Kit/MDIFrameWnd.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Quillmere/DBGrid/GridControl.h"
#include "Quillmere/DocManager/HostFrameTemplate.h"
#include "Quillmere/Preferences/SortListCtrl.h"
#include "Quillmere/Toolbars/Toolbar.h"
#include "Win/Gui/DocView.h"
#include "Win/Gui/Splitter.h"

#include <unordered_set>
#include <vector>

using namespace Win;

namespace
{

// The class library's main pane of a frame: the window the frame lays out.
constexpr Win::UINT kMainPaneId = 0xE900;
// The frames of this process whose hidden flag is set (one user-interface thread). Never
// freed: frames may go after the process's statics.
std::unordered_set<CChildFrame*>& FlaggedHidden()
{
    static auto* pFrames = new std::unordered_set<CChildFrame*>;
    return *pFrames;
}
} // namespace

using QM::Base::CNotImplementedYetError;

// The client area: the frame's toolbars along its top and the view below them.
class CChildFrame::CBody : public CWnd
{
public:
    explicit CBody(CChildFrame* pFrame) : m_pFrame(pFrame) {}

protected:
    void OnSize(UINT, int, int) override { m_pFrame->LayoutBody(); }
    // A frame behind the others gets its new size while it and its bars are hidden, when the
    // layout passes over them: they are laid out again once they show.
    void OnShowWindow(bool bShow, UINT) override
    {
        if (bShow)
            m_pFrame->LayoutBody();
    }

private:
    CChildFrame* m_pFrame;
};

CChildFrame::CChildFrame(QM::SDK::IApplication* pApp, QM::SDK::IMainFrame* pMainFrame)
    : m_pApp(pApp), m_pMainFrame(pMainFrame ? pMainFrame : (pApp ? pApp->GetMainFrame() : nullptr))
{
    if (m_pMainFrame)
        m_pCommandStorage = dynamic_cast<CCommandsStorage*>(m_pMainFrame->GetCommandsStorage());
    if (!m_pCommandStorage)
        throw QM::Base::CCriticalError(std::string("m_pCommandStorage"), __LINE__, "ChildFrm");
}

CChildFrame::~CChildFrame()
{
    if (IsWindow())
        DestroyWindow();
    FlaggedHidden().erase(this);
}

bool CChildFrame::CreateFrame(Kit::CMDIFrameWnd* pFrame, QM::SDK::CCreateContext* pContext,
                              const std::wstring& sTitle, bool bVisible)
{
    m_pContext = pContext;
    // No system menu: the tab's close button and the frame's commands do its work.
    const DWORD dwStyle = (WS_CHILD | (bVisible ? WS_VISIBLE : 0)) & ~WS_SYSMENU;
    SetVisibleFlag(bVisible);
    // The context lives only for the creation; what the frame needs of it later is kept.
    struct SForget
    {
        QM::SDK::CCreateContext*& p;
        ~SForget() { p = nullptr; }
    } forget{m_pContext};
    if (pContext && pContext->m_pCurrentDoc)
        m_pOwnDocument = pContext->m_pCurrentDoc;
    if (!Create(pFrame, 0, RECT{0, 0, 100, 100}, dwStyle, sTitle))
        return false;
    if (m_pApp)
        m_pApp->sigChildFrameCreated(this, pContext ? pContext->m_pCurrentDoc : nullptr);
    return true;
}

Win::CWnd* CChildFrame::MakeView(QM::SDK::CCreateContext* pContext)
{
    if (!pContext || !pContext->m_newView)
        return nullptr;
    return pContext->m_newView(m_pBody.get());
}

bool CChildFrame::OnCreateClient()
{
    m_pBody = std::make_unique<CBody>(this);
    if (!m_pBody->Create(this, 0, GetClientRect(), WS_CHILD | WS_VISIBLE))
        return false;
    SetClientWnd(m_pBody.get());
    QM::SDK::CCreateContext empty;
    QM::SDK::CCreateContext* pContext = m_pContext ? m_pContext : &empty;
    m_pTemplate = pContext->m_pNewDocTemplate;
    const bool bHostText = dynamic_cast<QM::SDK::IHostDocument*>(pContext->m_pCurrentDoc) != nullptr;
    if (bHostText)
    {
        int nHandled = 0;
        sigCreateClient(this, pContext, nHandled);
        if (!nHandled)
            m_pView = MakeView(pContext);
    }
    else
    {
        int nCreateDefault = 1;
        sigCreateOtherClient(this, nCreateDefault);
        if (nCreateDefault == 1)
            m_pView = MakeView(pContext);
        int nHandled = 0;
        sigCreateClient(this, pContext, nHandled);
    }
    LayoutBody();
    // The class library's client creation always succeeds.
    return true;
}

void CChildFrame::LayoutBody()
{
    if (!m_pBody || !m_pBody->IsWindow())
        return;
    const RECT rc = m_pBody->GetClientRect();
    int nTop = 0;
    int nBottom = int(rc.bottom);
    const int nHeight = 26;
    // Top bars in the order they came, downwards; bottom bars likewise, upwards from the edge.
    for (const auto& pBar : m_aToolBars)
        if (pBar->IsWindow() && pBar->IsWindowVisible() && !(pBar->GetBarStyle() & Kit::CBRS_ALIGN_BOTTOM))
        {
            pBar->MoveWindow(RECT{0, nTop, rc.right, nTop + nHeight});
            nTop += nHeight;
        }
    for (const auto& pBar : m_aToolBars)
        if (pBar->IsWindow() && pBar->IsWindowVisible() && (pBar->GetBarStyle() & Kit::CBRS_ALIGN_BOTTOM))
        {
            nBottom = std::max(nTop, nBottom - nHeight);
            pBar->MoveWindow(RECT{0, nBottom, rc.right, nBottom + nHeight});
        }
    CWnd* pClient = MainPane();
    sigAdjustClient(pClient);
    if (pClient && pClient->IsWindow())
        pClient->MoveWindow(RECT{0, nTop, rc.right, std::max(nTop, nBottom)});
}

CWnd* CChildFrame::MainPane() const
{
    // The window carrying the main pane's identifier fills the client area; the mode windows
    // that carry the hidden one stay out of the layout.
    if (m_pBody)
        for (CWnd* pChild : m_pBody->GetChildren())
            if (pChild->GetDlgCtrlID() == kMainPaneId)
                return pChild;
    return m_pView;
}

CWnd* CChildFrame::GetFocusWnd()
{
    CWnd* pPane = m_bDestroying ? nullptr : MainPane();
    return pPane && pPane->IsWindow() ? pPane : nullptr;
}

void CChildFrame::RecalcLayout()
{
    if (!m_bDestroying)
        LayoutBody();
}

void CChildFrame::SetHidden(bool bHide, bool bRefreshTabs)
{
    SetVisibleFlag(!bHide);
    Kit::CMDIChildWnd::SetHidden(bHide);
    if (auto* pDoc = dynamic_cast<QM::SDK::IHostDocument*>(GetActiveDocument()))
        pDoc->SetHiddenClosed(bHide);
    // The kit's tabs follow the child at once; nothing more to lay out.
    (void)bRefreshTabs;
}

void CChildFrame::ActivateFrame(int)
{
    sigActivateFrame(this);
    if (m_bVisible)
        MDIActivate();
}

QM::SDK::IToolBar* CChildFrame::AddToolBar(int nResourceId, const std::wstring& sName)
{
    // The number carries the bar's docking style (a bottom bar lies below the view); the
    // buttons come from the resource once the frame's owner loads them.
    const DWORD dwDocking = DWORD(nResourceId) & (Kit::CBRS_ALIGN_ANY | Kit::CBRS_BORDER_ANY | Kit::CBRS_FLYBY);
    m_aToolBars.push_back(std::make_unique<CResourceToolBar>(dwDocking));
    CResourceToolBar* pBar = m_aToolBars.back().get();
    if (!m_pBody || !pBar->Create(m_pBody.get(), m_pCommandStorage, sName))
        return nullptr; // the toolbar stays in the list and goes with the frame
    // Its buttons' commands and states go through this frame, which routes them to the
    // command storage (and a frame's multi-commands to this frame's handlers).
    pBar->SetCommandTarget(this);
    pBar->ShowWindow(SW_SHOW);
    PostMessage(WM_SIZE, 0, 0);
    RecalcLayout();
    return pBar;
}

QM::SDK::IStandartView* CChildFrame::CreateStandartView()
{
    // The host's document template makes the view with a document of its own.
    QM::SDK::IHostFrameTemplate* pTemplate = dynamic_cast<QM::SDK::IHostFrameTemplate*>(m_pTemplate);
    for (Win::POSITION pos = m_pApp ? m_pApp->GetFirstDocTemplatePosition() : nullptr; pos && !pTemplate;)
        pTemplate = dynamic_cast<QM::SDK::IHostFrameTemplate*>(m_pApp->GetNextDocTemplate(pos));
    if (!pTemplate || !m_pBody)
        return nullptr;
    QM::SDK::IStandartView* pView = pTemplate->CreateAuxiliaryView(this, m_pBody.get());
    if (auto* pWnd = dynamic_cast<CWnd*>(pView); pWnd && !m_pView)
    {
        // A frame without a view of its own shows this one.
        m_pView = pWnd;
        LayoutBody();
    }
    return pView;
}

QM::SDK::IGridControl* CChildFrame::CreateGridControl(CWnd* pParent)
{
    // The long-text editor of the grid's cells shows its keys through the main frame's hot keys.
    return new CGridControl(pParent, m_pMainFrame ? m_pMainFrame->GetHotKeyManager() : nullptr);
}

Win::CWnd* CChildFrame::CreateListControl(CWnd* pParent)
{
    // The list window also has the QM::SDK::IListControl face (re-sorting).
    auto pList = std::make_unique<QM::SDK::CSortListCtrlImpl>();
    if (!pList->CreateIn(pParent))
        return nullptr;
    return pList.release();
}

Win::CWnd* CChildFrame::CreateSplitter(int nRows, int nColumns)
{
    // Made hidden, as a mode window waiting to be shown; the caller owns it.
    auto pSplitter = std::make_unique<Win::CSplitterWnd>();
    if (!m_pBody || !pSplitter->CreateStatic(m_pBody.get(), nRows, nColumns, Win::WS_CHILD, 0xE905))
        return nullptr;
    return pSplitter.release();
}

void CChildFrame::AddCommand(QM::SDK::ICommand* pCmd)
{
    m_pCommandStorage->AddCommand(pCmd, 0);
    m_aCommands.push_back(pCmd);
}

QM::SDK::IStandartView* CChildFrame::GetActiveStandartView()
{
    return dynamic_cast<QM::SDK::IStandartView*>(m_pActiveView);
}

void CChildFrame::SetActiveView(QM::SDK::IView* pView)
{
    m_pActiveView = pView;
}

QM::SDK::IDocument* CChildFrame::GetActiveDocument() const
{
    if (m_pOwnDocument)
        return m_pOwnDocument;
    return m_pContext ? m_pContext->m_pCurrentDoc : nullptr;
}

void CChildFrame::ExecuteCommand(int nId)
{
    m_pCommandStorage->ExecuteCommand(nId);
}

void CChildFrame::UpdateCommandUI(CCmdUI* pCmdUI)
{
    m_pCommandStorage->UpdateCommandUI(pCmdUI);
}

bool CChildFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    if (nID >= kFirstCommand && nID <= kLastCommand)
    {
        ExecuteCommand(int(nID));
        return true;
    }
    return Kit::CMDIChildWnd::OnCommand(wParam, lParam);
}

LRESULT CChildFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_UPDATECOMMANDUI)
    {
        auto* pCmdUI = reinterpret_cast<CCmdUI*>(lParam);
        if (pCmdUI && pCmdUI->m_nID >= kFirstCommand && pCmdUI->m_nID <= kLastCommand)
        {
            UpdateCommandUI(pCmdUI);
            return 1;
        }
    }
    return Kit::CMDIChildWnd::WindowProc(message, wParam, lParam);
}

void CChildFrame::OnMDIActivate(bool bActivate, CWnd*, CWnd*)
{
    if (m_bActivationIgnored)
        return;
    m_bActive = bActivate;
    sigBeforeActivation(GetAsyncKeyState(VK_CONTROL));
    if (bActivate)
        sigActivated(this);
    else
        sigDeactivated(this);
    // The frame's view hears it too (the reopen check runs on every activation of a view).
    if (auto* pView = dynamic_cast<QM::SDK::IView*>(m_pActiveView); QM::Base::IsAlive(pView))
    {
        if (bActivate)
            pView->sigActivated(pView);
        else
            pView->sigDeactivated(pView);
    }
}

void CChildFrame::OnClose()
{
    if (m_bHideOnClose)
    {
        auto* pDoc = dynamic_cast<QM::SDK::IHostDocument*>(GetActiveDocument());
        if (!pDoc || pDoc->SaveModified())
            SetHidden(true, true);
        return;
    }
    // The class library's document of the frame asks its save question when this frame shows
    // its last view, and closes with it.
    auto* pDocument = dynamic_cast<Win::CDocument*>(GetActiveDocument());
    if (pDocument && !pDocument->CanCloseFrame(this))
        return;
    HideHiddenFramesAgain();
    // The document no longer has this frame. A second window of the document (a clone) leaves
    // the record alone: it names the document's own frame, which stays.
    if (auto* pDoc = dynamic_cast<QM::SDK::IHostDocument*>(GetActiveDocument()))
        if (pDoc->GetHostFrame() == static_cast<QM::SDK::IHostChildFrame*>(this))
            pDoc->ClearHostFrame();
    if (pDocument && pDocument->m_bAutoDelete && !pDocument->HasViewOutside(this))
    {
        pDocument->OnCloseDocument(); // destroys this frame too
        return;
    }
    if (pDocument)
        pDocument->PreCloseFrame(this);
    Kit::CMDIChildWnd::OnClose();
}

void CChildFrame::SetVisibleFlag(bool bVisible)
{
    m_bVisible = bVisible;
    if (bVisible)
        FlaggedHidden().erase(this);
    else
        FlaggedHidden().insert(this);
}

void CChildFrame::HideHiddenFramesAgain()
{
    // A copy: hiding a frame may close or open others.
    const std::vector<CChildFrame*> aFlagged(FlaggedHidden().begin(), FlaggedHidden().end());
    for (CChildFrame* pFrame : aFlagged)
    {
        if (!FlaggedHidden().count(pFrame) || pFrame->m_pApp != m_pApp || pFrame->m_bDestroying)
            continue;
        try
        {
            // Only the frame its document names as its own, as the document's own record says.
            auto* pDoc = dynamic_cast<QM::SDK::IHostDocument*>(pFrame->GetActiveDocument());
            if (pDoc && pDoc->GetHostFrame() == static_cast<QM::SDK::IHostChildFrame*>(pFrame) &&
                !pFrame->IsHidden())
                pFrame->SetHidden(true, false);
        }
        catch (const std::exception&)
        {
            // One document that cannot answer must not keep this window open.
        }
    }
}

void CChildFrame::OnDestroy()
{
    m_bDestroying = true;
    sigDestroying(this);
    m_pCommandStorage->WithdrawCommandsOf(
        reinterpret_cast<std::intptr_t>(static_cast<QM::SDK::IChildFrame*>(this)));
    m_aCommands.clear();
    // Last first; their windows go with the frame's, the objects right after.
    while (!m_aToolBars.empty())
    {
        m_aGoneToolBars.push_back(std::move(m_aToolBars.back()));
        m_aToolBars.pop_back();
    }
    sigDestroyed(this);
    Kit::CMDIChildWnd::OnDestroy();
}

void CChildFrame::PostNcDestroy()
{
    m_aGoneToolBars.clear();
    Kit::CMDIChildWnd::PostNcDestroy();
}

bool CChildFrame::IsHostTextView() const
{
    return dynamic_cast<QM::SDK::IStandartView*>(m_pActiveView) != nullptr;
}

bool CChildFrame::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN)
        return Kit::CMDIChildWnd::PreTranslateMessage(pMsg);
    const bool bCtrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool bShift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool bAlt = (GetKeyState(VK_MENU) & 0x8000) != 0 || pMsg->message == WM_SYSKEYDOWN;
    const UINT nKey = UINT(pMsg->wParam);
    if (!IsHostTextView() && !bAlt)
    {
        // The tab switch and save keys belong to the main frame.
        if (bCtrl && (nKey == VK_TAB || nKey == 'S'))
            return false;
        int nHandled = 0;
        sigKeyDown(pMsg, nHandled);
        if (nHandled)
            return true;
    }
    const int nModifiers = (bShift ? QM::SDK::kHotKeyShift : 0) | (bCtrl ? QM::SDK::kHotKeyCtrl : 0) |
                           (bAlt ? QM::SDK::kHotKeyAlt : 0);
    bool bRan = false;
    // Every command whose hot key matches runs, even when two share one.
    const std::vector<QM::SDK::ICommand*> aCommands = m_aCommands;
    for (QM::SDK::ICommand* pCmd : aCommands)
        for (const QM::SDK::SHotKey& key : pCmd->GetDefaultHotKeys())
            if (UINT(key.m_nKey) == nKey && key.m_nModifiers == nModifiers)
            {
                pCmd->Execute(1);
                bRan = true;
            }
    if (bRan)
        return true;
    return Kit::CMDIChildWnd::PreTranslateMessage(pMsg);
}
