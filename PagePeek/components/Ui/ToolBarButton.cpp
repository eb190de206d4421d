#include "PagePeek/components/Ui/ToolBarButton.h"

#include "Interface/Base/Exception.h"
#include "PagePeek/components/Checks.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/Inspector.h"
#include "PagePeek/components/Strings.h"
#include "PagePeek/components/Ui/BrowserBase.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorage.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/Wnd.h"

namespace QM::PagePeek
{

// ---- CToolBarButton ------------------------------------------------------------------------------

CToolBarButton::CToolBarButton(CUIManager* pUIManager, const std::wstring& sCaption, bool bRightAligned)
    : m_pUIManager(pUIManager), m_sCaption(sCaption), m_bRightAligned(bRightAligned)
{
    Check(pUIManager != nullptr, "pUIManager != NULL", 30, CToolBarButton::kSource);
}

void CToolBarButton::Execute(QM::SDK::IChildFrame*, int)
{
    if (!m_bOrphan)
        OnExecute();
}

void CToolBarButton::Detach()
{
    m_bDetached = true;
    if (m_bOrphan)
        delete this;
}

bool CToolBarButton::Orphan()
{
    if (!m_bBound || m_bDetached)
        return false;
    m_bOrphan = true;
    return true;
}

void CToolBarButton::UpdateUI(QM::SDK::IChildFrame*, Win::CCmdUI* pCmdUI)
{
    if (!pCmdUI || m_bOrphan)
        return;
    OnUpdate(pCmdUI);
    bool bChecked = false;
    if (!GetChecked(&bChecked))
        return;
    // The mark is refreshed on every 31st update, and at once whenever the button shows the
    // other state: a mode switch shows on the next idle pass, not seconds later.
    const bool bDue = m_nUpdateCounter >= kRefreshEvery - 1;
    m_nUpdateCounter = bDue ? 0 : m_nUpdateCounter + 1;
    if (bDue || (pCmdUI->m_nCheck != 0) != bChecked)
        pCmdUI->SetRadio(bChecked ? 1 : 0);
}

CFrameStorage* CToolBarButton::CurrentFrameStorage() const
{
    return m_pUIManager->GetCurrentFrameStorageImpl();
}

CBrowserBase* CToolBarButton::GetBrowser()
{
    Check(m_pUIManager != nullptr, "m_pUIManager != NULL", 42, CToolBarButton::kSource);
    CFrameStorage* pFrameStorage = CurrentFrameStorage();
    Check(pFrameStorage != nullptr, "pFrameStorage != NULL", 44, CToolBarButton::kSource);
    CGroupViewStorage* pGroup = pFrameStorage->FindGroupViewStorage(LoadTranslated(kStrPreview));
    Win::CWnd* pWindow = pGroup ? pGroup->GetCurrentWindow() : nullptr;
    return dynamic_cast<CBrowserBase*>(pWindow);
}

// ---- Mode buttons --------------------------------------------------------------------------------

void CModeSwithButton::OnExecute()
{
    CFrameStorage* pStorage = CurrentFrameStorage();
    if (!pStorage)
        return;
    if (CGroupViewStorage* pGroup = pStorage->FindGroupViewStorage(m_sCaption))
        pStorage->SwitchToGroup(pGroup->GetKey());
}

void CModeSwithButton::OnUpdate(Win::CCmdUI* pCmdUI)
{
    pCmdUI->Enable(1);
}

bool CModeSwithButton::GetChecked(bool* pbChecked)
{
    try
    {
        CFrameStorage* pStorage = CurrentFrameStorage();
        CGroupViewStorage* pGroup = pStorage ? pStorage->GetGroupViewStorage() : nullptr;
        *pbChecked = pGroup && pGroup->GetUniqueName() == m_sCaption;
    }
    catch (...)
    {
        *pbChecked = false;
    }
    return true;
}

CPreviewButton::CPreviewButton(CUIManager* pUIManager) : CModeSwithButton(pUIManager, LoadTranslated(kStrPreview))
{
}

CInspectorModeButton::CInspectorModeButton(CUIManager* pUIManager)
    : CModeSwithButton(pUIManager, LoadTranslated(kStrInspector))
{
}

CToggleInspectorNavigatorButton::CToggleInspectorNavigatorButton(CUIManager* pUIManager)
    : CToolBarButton(pUIManager, QM::Polyglot::CPolyglot::LoadStr(L"Toggle inspect"), false)
{
}

namespace
{

// The navigator of the frame's page pane: preview document, inspector, its storage, the page
// manager; null wherever the chain breaks.
CContentNavigator* PageNavigatorOf(CFrameStorage* pFrame)
{
    CPreviewDocument* pPreview = pFrame ? pFrame->GetPreviewDocument() : nullptr;
    CInspector* pInspector = pPreview ? pPreview->GetInspectorImpl() : nullptr;
    CViewContentManagerStorageWithCSS* pStorage = pInspector ? pInspector->GetViewContentManagerStorage() : nullptr;
    IViewContentManager* pManager = pStorage ? pStorage->FindManager(L"HTMLDOMViewContentManager") : nullptr;
    return pManager ? pManager->GetNavigator() : nullptr;
}

} // namespace

int CToggleInspectorNavigatorButton::GetFlag() const
{
    if (m_pTarget)
        return m_pTarget->GetNavigatorFlag();
    CContentNavigator* pNavigator = PageNavigatorOf(CurrentFrameStorage());
    return pNavigator ? pNavigator->GetHoverTracking() : -1;
}

void CToggleInspectorNavigatorButton::SetFlag(int nFlag)
{
    if (m_pTarget)
        m_pTarget->SetNavigatorFlag(nFlag);
    else if (CContentNavigator* pNavigator = PageNavigatorOf(CurrentFrameStorage()))
        pNavigator->SetHoverTracking(nFlag);
}

void CToggleInspectorNavigatorButton::OnExecute()
{
    const int nFlag = GetFlag();
    if (nFlag >= 0)
        SetFlag(nFlag ? 0 : 1);
}

void CToggleInspectorNavigatorButton::OnUpdate(Win::CCmdUI* pCmdUI)
{
    pCmdUI->Enable(1);
}

bool CToggleInspectorNavigatorButton::GetChecked(bool* pbChecked)
{
    *pbChecked = GetFlag() == 1;
    return true;
}

// ---- View buttons --------------------------------------------------------------------------------

CViewSwitchButton::CViewSwitchButton(CUIManager* pUIManager, const std::wstring& sCaption, bool bRightAligned,
                                     const std::wstring& sGroupName)
    : CToolBarButton(pUIManager, sCaption, bRightAligned), m_sGroupName(sGroupName)
{
}

void CViewSwitchButton::OnExecute()
{
    CFrameStorage* pStorage = CurrentFrameStorage();
    if (CGroupViewStorage* pGroup = pStorage ? pStorage->FindGroupViewStorage(m_sGroupName) : nullptr)
        pGroup->SwitchTo(m_sCaption);
}

void CViewSwitchButton::OnUpdate(Win::CCmdUI* pCmdUI)
{
    pCmdUI->Enable(1);
}

bool CViewSwitchButton::GetChecked(bool* pbChecked)
{
    try
    {
        CFrameStorage* pStorage = CurrentFrameStorage();
        CGroupViewStorage* pGroup = pStorage ? pStorage->GetGroupViewStorage() : nullptr;
        *pbChecked = pGroup && pGroup->GetCurrentViewName() == m_sCaption;
    }
    catch (...)
    {
        *pbChecked = false;
    }
    return true;
}

CSplitButton::CSplitButton(CUIManager* pUIManager, const std::wstring& sCaption)
    : CViewSwitchButton(pUIManager, sCaption, true, LoadTranslated(kStrInspector))
{
}

// ---- Navigation buttons --------------------------------------------------------------------------

CNavBackButton::CNavBackButton(CUIManager* pUIManager) : CToolBarButton(pUIManager, LoadTranslated(kStrBack), false)
{
}

void CNavBackButton::OnExecute()
{
    if (CBrowserBase* pBrowser = GetBrowser())
        pBrowser->NavigateBack();
}

void CNavBackButton::OnUpdate(Win::CCmdUI* pCmdUI)
{
    CBrowserBase* pBrowser = GetBrowser();
    pCmdUI->Enable(pBrowser && pBrowser->CanGoBack() ? 1 : 0);
}

CNavForwardButton::CNavForwardButton(CUIManager* pUIManager)
    : CToolBarButton(pUIManager, LoadTranslated(kStrForward), false)
{
}

void CNavForwardButton::OnExecute()
{
    if (CBrowserBase* pBrowser = GetBrowser())
        pBrowser->NavigateForward();
}

void CNavForwardButton::OnUpdate(Win::CCmdUI* pCmdUI)
{
    CBrowserBase* pBrowser = GetBrowser();
    pCmdUI->Enable(pBrowser && pBrowser->CanGoForward() ? 1 : 0);
}

CNavStopButton::CNavStopButton(CUIManager* pUIManager) : CToolBarButton(pUIManager, LoadTranslated(kStrStop), false)
{
}

void CNavStopButton::OnExecute()
{
    if (CBrowserBase* pBrowser = GetBrowser())
        pBrowser->StopLoading();
}

CNavRefreshButton::CNavRefreshButton(CUIManager* pUIManager)
    : CToolBarButton(pUIManager, LoadTranslated(kStrRefresh), false)
{
}

void CNavRefreshButton::OnExecute()
{
    if (CBrowserBase* pBrowser = GetBrowser())
        pBrowser->RefreshPage();
}

CNavHomeButton::CNavHomeButton(CUIManager* pUIManager) : CToolBarButton(pUIManager, LoadTranslated(kStrHome), false)
{
}

void CNavHomeButton::OnExecute()
{
    if (CBrowserBase* pBrowser = GetBrowser())
        pBrowser->NavigateHome();
}

CNavGoButton::CNavGoButton(CUIManager* pUIManager) : CToolBarButton(pUIManager, LoadTranslated(kStrGoToUrl), true)
{
}

void CNavGoButton::OnExecute()
{
    CFrameStorage* pStorage = CurrentFrameStorage();
    if (CNavigateToolBar* pBar = pStorage ? pStorage->GetNavigateToolBar() : nullptr)
        if (CUrlComboBox* pBox = pBar->GetUrlBox())
            pBox->Go(true);
}

CNavGoHttpButton::CNavGoHttpButton(CUIManager* pUIManager) : CToolBarButton(pUIManager, L"Go to virtual host URL", true)
{
}

void CNavGoHttpButton::OnExecute()
{
    m_nFlag = m_nFlag ? 0 : 1;
    CFrameStorage* pStorage = CurrentFrameStorage();
    CNavigateToolBar* pBar = pStorage ? pStorage->GetNavigateToolBar() : nullptr;
    if (!pBar)
        return;
    pBar->SetViaWebServer(m_nFlag != 0);
    if (!m_nFlag)
    {
        pStorage->ReactivateCurrentGroup();
        return;
    }
    QM::SDK::IApplication* pApp = m_pUIManager->GetApplication();
    QM::SDK::IDocManager* pManager = pApp ? pApp->GetDocManager() : nullptr;
    QM::SDK::IDocument* pDocument = pManager ? pManager->GetActiveDocument() : nullptr;
    const std::wstring sPath = pDocument ? pDocument->GetTitle() : std::wstring();
    if (!sPath.empty())
        pBar->SetUrl(sPath, false);
}

bool CNavGoHttpButton::GetChecked(bool* pbChecked)
{
    *pbChecked = m_nFlag == 1;
    return true;
}

// ---- CCustomButton -------------------------------------------------------------------------------

CCustomButton::CCustomButton(CUIManager* pUIManager, QM::SDK::ICommand* pCmd, std::shared_ptr<void> pOwner,
                             bool bRightAligned, QM::SDK::IChildFrame* pFrame)
    : CToolBarButton(pUIManager, pCmd ? pCmd->GetCaption() : std::wstring(), bRightAligned),
      QM::SDK::CEmptyCmd(pCmd ? pCmd->GetCaption() : std::wstring()), m_pCmd(pCmd), m_pOwner(std::move(pOwner)),
      m_pFrame(pFrame)
{
}

std::vector<QM::SDK::SHotKey> CCustomButton::GetDefaultHotKeys()
{
    return m_pCmd ? m_pCmd->GetDefaultHotKeys() : std::vector<QM::SDK::SHotKey>();
}

std::wstring CCustomButton::GetCaption()
{
    return m_pCmd ? m_pCmd->GetCaption() : std::wstring();
}

Win::HICON CCustomButton::GetImageResourceId()
{
    return m_pCmd ? m_pCmd->GetImageResourceId() : nullptr;
}

void CCustomButton::Execute(int nArg)
{
    if (m_pCmd)
        m_pCmd->Execute(nArg);
}

void CCustomButton::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (m_pCmd)
        m_pCmd->UpdateUI(pCmdUI);
}

void CCustomButton::OnExecute()
{
    Execute(0);
}

void CCustomButton::OnUpdate(Win::CCmdUI* pCmdUI)
{
    UpdateUI(pCmdUI);
}

} // namespace QM::PagePeek
