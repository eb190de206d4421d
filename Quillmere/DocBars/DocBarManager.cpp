#include "Quillmere/DocBars/DocBarManager.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IBarWnd.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Kit/MDIFrameWnd.h"
#include "Kit/ToolBar.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Toolbars/Toolbar.h"
#include "Win/Gui/DC.h"

#include <boost/bind/bind.hpp>

#include <stdexcept>

using namespace Win;
using QM::Polyglot::CPolyglot;

namespace
{

// The style bits of a side code; any unknown side is the left.
DWORD SideStyle(int nSide)
{
    switch (nSide)
    {
    case 1:
        return Kit::CBRS_ALIGN_BOTTOM | Kit::CBRS_BORDER_TOP;
    case 2:
        return Kit::CBRS_ALIGN_RIGHT | Kit::CBRS_BORDER_LEFT;
    case 3:
        return Kit::CBRS_ALIGN_TOP | Kit::CBRS_BORDER_BOTTOM;
    default:
        return Kit::CBRS_ALIGN_LEFT | Kit::CBRS_BORDER_RIGHT;
    }
}

} // namespace

// CBar ----------------------------------------------------------------------------------------------

CBar::CBar(CDocBarManager* pManager, QM::SDK::IBarWnd* pWindow, QM::SDK::IMainFrame* pMainFrame)
    : m_pWindow(pWindow), m_pManager(pManager), m_pMainFrame(pMainFrame)
{
    QM_CHECK_ALIVE(static_cast<QM::Base::IBase*>(pManager));
    QM_CHECK_ALIVE(pWindow);
}

CBar::~CBar()
{
    if (m_pToolBar && m_pToolBar->IsWindow())
        m_pToolBar->DestroyWindow();
    // The component's window is the component's: the bar never releases it, but its window
    // goes with the bar's.
    if (IsWindow())
        DestroyWindow();
}

int CBar::OnCreate()
{
    if (!m_pWindow->Create(this))
        return -1;
    m_nBarFlag = 1;
    Layout();
    return 0;
}

void CBar::OnSize(UINT, int, int)
{
    Layout();
}

void CBar::Layout()
{
    const RECT rc = GetClientRect();
    int nTop = rc.top;
    if (m_pToolBar && m_pToolBar->IsWindow())
    {
        m_pToolBar->MoveWindow(RECT{rc.left, rc.top, rc.right, rc.top + kToolBarHeight});
        nTop = rc.top + kToolBarHeight;
    }
    if (QM::Base::IsAlive(m_pWindow))
        m_pWindow->Move(rc.left, nTop, rc.right, rc.bottom);
}

void CBar::OnPaint()
{
    Win::CPaintDC dc(this);
    const RECT rc = GetClientRect();
    dc.FillSolidRect(0, 0, rc.right, rc.bottom, Win::RGB(255, 255, 255));
}

void CBar::OnContextMenu(CWnd*, POINT pt)
{
    sigContextMenu(pt);
}

void CBar::OnSetFocus(CWnd*)
{
    const std::vector<CWnd*> children = GetChildren();
    if (!children.empty())
        children.front()->SetFocus();
}

QM::SDK::IToolBar* CBar::GetToolBar(int nSide)
{
    if (!m_pToolBar)
    {
        auto pToolBar = std::make_unique<CSimpleToolbar>(SideStyle(nSide));
        QM::SDK::ICommandsStorage* pStorage = m_pMainFrame ? m_pMainFrame->GetCommandsStorage() : nullptr;
        if (!pToolBar->Create(this, pStorage))
            return nullptr;
        // Its buttons share the bar's width with the window below them: at the bar's default
        // width every one of them shows.
        pToolBar->SetCompact(true);
        m_pToolBar = std::move(pToolBar);
        Layout();
    }
    return m_pToolBar.get();
}

void CBar::Show()
{
    m_pManager->ShowBar(this, 1);
}

// CBarCmd -------------------------------------------------------------------------------------------

void CBarCmd::Execute(int)
{
    m_pManager->ToggleBar(m_nBarId);
}

void CBarCmd::UpdateUI(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    // The storage asks with the command's own identifier; the check belongs to the bar's.
    CCmdUI barUI(m_nBarId);
    m_pManager->UpdateBarCheck(&barUI);
    if (barUI.m_bCheckChanged)
        pCmdUI->SetCheck(barUI.m_nCheck);
}

// CDocBarManager ------------------------------------------------------------------------------------

CDocBarManager::CDocBarManager(Kit::CMDIFrameWnd* pFrame, QM::SDK::IMainFrame* pMainFrame,
                               PropertyBarFactory propertyBar)
    : m_pFrame(pFrame), m_pMainFrame(pMainFrame), m_pDock(std::make_unique<Kit::CDockManager>(pFrame)),
      m_aAnchors(4, nullptr), m_propertyBarFactory(std::move(propertyBar))
{
    QM_CHECK_ALIVE(pMainFrame);
    pMainFrame->sigFillMenu.connect(boost::bind(&CDocBarManager::FillMenu, this, boost::placeholders::_1));
    pMainFrame->sigAddBars.connect(boost::bind(&CDocBarManager::AddBars, this, boost::placeholders::_1));
    if (m_propertyBarFactory)
        m_pPropertyWnd = m_propertyBarFactory();
}

CDocBarManager::~CDocBarManager()
{
    m_aBars.clear();
    while (!m_aOwnedBars.empty())
    {
        try
        {
            m_aOwnedBars.pop_back();
        }
        catch (...)
        {
            // One bar failing to go must not keep the others.
        }
    }
    QM::Base::SafeRelease(m_pPropertyWnd);
    m_pDock.reset();
}

void CDocBarManager::AddBars(QM::SDK::IMainFrame*)
{
    if (m_pPropertyWnd)
        m_pPropertiesBar = CreateBar(L"Properties", m_pPropertyWnd, 2, 10);
}

void CDocBarManager::FillMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = pMenu->GetItem({});
    boost::shared_ptr<QM::SDK::IMenuItem> pView = pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"&View"), 1);
    boost::shared_ptr<QM::SDK::IMenuItem> pWindows =
        pView->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Windows"), 1);
    for (std::size_t i = 0; i < m_aBars.size() && kFirstBarId + i <= kLastBarId; ++i)
        pWindows->AddCommand(new CBarCmd(m_aBars[i]->GetBarCaption(), this, kFirstBarId + UINT(i)), int(i),
                             0);
}

QM::SDK::IBar* CDocBarManager::CreateBar(const std::wstring& sCaption, QM::SDK::IBarWnd* pWindow, int nSide,
                                         int)
{
    QM_CHECK_ALIVE(pWindow);
    const DWORD dwStyle = SideStyle(nSide);
    if (m_aBars.size() > kLastBarId - kFirstBarId)
        throw QM::Base::CCriticalError(std::string("nID <= ID_BAR_LAST"), __LINE__, __FILE__);
    const UINT nID = kFirstBarId + UINT(m_aBars.size());
    // A side's first bar is its anchor; later ones become tabs behind it. A bad side is reported
    // once its bar is made (at the left).
    const bool bKnownSide = nSide >= 0 && nSide <= 3;
    CBar* pAnchor = bKnownSide ? m_aAnchors[std::size_t(nSide)] : nullptr;
    auto pBar = std::make_unique<CBar>(this, pWindow, m_pMainFrame);
    // The alignment bits are the kit's sides.
    if (!pBar->CreateBar(m_pDock.get(), sCaption, nID, dwStyle & 0xF000, kDefaultSize, pAnchor))
        return nullptr;
    CBar* p = pBar.get();
    m_aOwnedBars.push_back(std::move(pBar));
    m_aBars.push_back(Kit::MakeFrameBar(static_cast<Kit::CDockingBar*>(p)));
    QM_CHECK_ALIVE(static_cast<QM::SDK::IBar*>(p));
    if (!bKnownSide)
        throw std::out_of_range("invalid vector<T> subscript");
    if (!pAnchor)
        m_aAnchors[std::size_t(nSide)] = p;
    const std::wstring sText = CPolyglot::LoadStr(sCaption);
    p->SetWindowText(sText);
    p->SetCaption(sText);
    return p;
}

int CDocBarManager::ShowBar(QM::SDK::IBar* pBar, int nForce)
{
    QM_CHECK_ALIVE(pBar);
    QM_CHECK_ALIVE(m_pMainFrame);
    auto* pKitBar = dynamic_cast<CBar*>(pBar);
    if (!pKitBar)
        throw QM::Base::CWorkError(std::string("pBCGBar"), __LINE__, __FILE__);
    if (!nForce && !m_pDock->IsBarVisible(pKitBar) && !m_pDock->IsAutoHide(pKitBar))
        return 0;
    m_pDock->ShowBar(pKitBar, true, true);
    pKitBar->SetFocus();
    return 1;
}

void CDocBarManager::AddToolBar(QM::SDK::IToolBar* pToolBar)
{
    auto* pKitBar = dynamic_cast<Kit::CToolBar*>(pToolBar);
    if (!pKitBar)
        throw QM::Base::CCriticalError(std::string("pBar"), __LINE__, __FILE__);
    AddControlBar(Kit::MakeFrameBar(pKitBar));
}

void CDocBarManager::AddControlBar(std::unique_ptr<Kit::IFrameBar> pBar)
{
    if (!pBar)
        throw QM::Base::CCriticalError(std::string("pBar"), __LINE__, __FILE__);
    m_aBars.push_back(std::move(pBar));
}

int CDocBarManager::ShowPropertiesBar()
{
    return m_pPropertiesBar ? ShowBar(m_pPropertiesBar, 1) : 0;
}

int CDocBarManager::SaveBarsState()
{
    if (m_pRegistry)
    {
        const std::vector<unsigned char> state = m_pDock->SaveState();
        m_pRegistry->WriteBinary(kStateKey, kStateValue, state.data(), int(state.size()));
    }
    return int(m_aBars.size());
}

int CDocBarManager::LoadBarsState()
{
    if (m_pRegistry)
        if (const auto state = m_pRegistry->ReadBinaryData(kStateKey, kStateValue))
            m_pDock->LoadState(*state);
    for (const auto& pBar : m_aOwnedBars)
        pBar->Invalidate();
    return int(m_aBars.size());
}

bool CDocBarManager::LoadLayout()
{
    if (!m_pRegistry)
        return false;
    bool bPlaced = false;
    if (const auto frame = m_pRegistry->ReadBinaryData(kLayoutKey, kLayoutFrameValue))
        bPlaced = m_pDock->LoadPlacement(*frame);
    if (const auto bars = m_pRegistry->ReadBinaryData(kLayoutKey, kLayoutBarsValue))
        bPlaced = m_pDock->LoadState(*bars) || bPlaced;
    return bPlaced;
}

void CDocBarManager::SaveLayout()
{
    if (!m_pRegistry || m_pFrame->IsFullScreen() || !m_pFrame->IsWindow())
        return;
    const std::vector<unsigned char> bars = m_pDock->SaveState();
    const std::vector<unsigned char> frame = m_pDock->SavePlacement();
    m_pRegistry->WriteBinary(kLayoutKey, kLayoutFrameValue, frame.data(), int(frame.size()));
    m_pRegistry->WriteBinary(kLayoutKey, kLayoutBarsValue, bars.data(), int(bars.size()));
}

void CDocBarManager::KeepLayout(bool bOn)
{
    if (bOn)
    {
        m_pDock->WatchLayout(kLayoutDelayMs, [this] { SaveLayout(); });
        return;
    }
    m_pDock->FlushLayoutChange();
    m_pDock->WatchLayout(0, {});
}

Kit::IFrameBar* CDocBarManager::GetBar(std::size_t nIndex) const
{
    return nIndex < m_aBars.size() ? m_aBars[nIndex].get() : nullptr;
}

CBar* CDocBarManager::GetAnchor(int nSide) const
{
    return nSide >= 0 && nSide < 4 ? m_aAnchors[std::size_t(nSide)] : nullptr;
}

void CDocBarManager::ToggleBar(UINT nID)
{
    if (nID < kFirstBarId || nID - kFirstBarId >= m_aBars.size())
        throw QM::Base::CCriticalError(
            std::string("nID >= ID_BAR_FIRST && nID - ID_BAR_FIRST < m_aBars.size()"), __LINE__, __FILE__);
    Kit::IFrameBar* pBar = m_aBars[nID - kFirstBarId].get();
    if (!pBar)
        throw QM::Base::CCriticalError(std::string("pBar"), __LINE__, __FILE__);
    pBar->ShowBar(!pBar->IsBarVisible(), true);
    if (!pBar->IsBarVisible() && !pBar->IsAutoHide())
        return;
    // A bar shown again with almost no room gets a usable size back, as moving its splitter by
    // 100 pixels does.
    Kit::CDockingBar* pDocking = pBar->GetDockingBar();
    if (!pDocking || pBar->IsAutoHide())
        return;
    const SIZE size = m_pDock->GetBarSize(pDocking);
    const DWORD dwSide = m_pDock->GetSide(pDocking);
    if (size.cy < 20 && dwSide == Kit::DOCK_BOTTOM)
        m_pDock->ResizeBar(pDocking, int(size.cy) + 100);
    else if (size.cx < 20 && (dwSide == Kit::DOCK_LEFT || dwSide == Kit::DOCK_RIGHT))
        m_pDock->ResizeBar(pDocking, int(size.cx) + 100);
}

HMENU CDocBarManager::CreateBarMenu() const
{
    HMENU hMenu = CreatePopupMenu();
    for (std::size_t i = 0; i < m_aBars.size(); ++i)
        AppendMenu(hMenu, MF_STRING | (m_aBars[i]->IsBarVisible() ? MF_CHECKED : MF_UNCHECKED),
                   kFirstBarId + i, m_aBars[i]->GetBarCaption());
    return hMenu;
}

void CDocBarManager::UpdateBarCheck(CCmdUI* pCmdUI)
{
    const UINT nID = pCmdUI->m_nID;
    if (nID < kFirstBarId || nID - kFirstBarId >= m_aBars.size())
        return;
    Kit::IFrameBar* pBar = m_aBars[nID - kFirstBarId].get();
    if (!pBar)
        throw QM::Base::CCriticalError(std::string("pBar"), __LINE__, __FILE__);
    pCmdUI->SetCheck(pBar->IsBarVisible() ? 1 : 0);
}

void CDocBarManager::DockAllBars()
{
    for (const auto& pBar : m_aBars)
        if (Kit::CDockingBar* pDocking = pBar->GetDockingBar())
            if (!m_pDock->IsAutoHide(pDocking))
                m_pDock->DockBar(pDocking, m_pDock->GetSide(pDocking));
}
