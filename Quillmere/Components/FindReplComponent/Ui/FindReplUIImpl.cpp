#include "Quillmere/Components/FindReplComponent/Ui/FindReplUIImpl.h"

#include "Interface/Base/Check.h"
#include "Interface/Controls/IControlService.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Interface/SDK/IToolBar.h"
#include "Kit/MDIFrameWnd.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/SearchCommand.h"
#include "Quillmere/Components/FindReplComponent/Ui/FRDlgRunner.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceTabCtrl.h"
#include "Quillmere/Components/FindReplComponent/Ui/OutputWndContextMenuHandler.h"
#include "Quillmere/Recent/RecentAccess.h"
#include "Win/Gui/Wnd.h"

namespace QM::Find
{

namespace
{

const char* const kUISource = "Components\\FindReplComponent\\Ui\\FindReplUIImpl";
constexpr Win::COLORREF kIconMask = 0x00C0C0C0; // RGB(192, 192, 192)

} // namespace

CFindReplUIImpl::~CFindReplUIImpl() = default;

void CFindReplUIImpl::Init(QM::SDK::IApplication* pApplication, CFinder* pFinder)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), __LINE__, kUISource);
    QM::Base::CheckAlive(QM::Base::IsAlive(pFinder), __LINE__, kUISource);
    m_pApplication = pApplication;
    m_pFinder = pFinder;
    if (Controls::IControlService* pControls = pApplication->GetControlService())
    {
        m_pIcons = pControls->CreateIconList();
        if (m_pIcons)
            m_pIcons->Load(kOutputIcons, 16, 16, kIconMask);
    }
    // A host without a frame (a tool) has no window to build.
    QM::SDK::IMainFrame* pFrame = QM::SDK::MainFrameOrNull(pApplication);
    if (!pFrame)
        return;
    m_aConnections.emplace_back(
        pFrame->sigMainFrameCreated.connect([this](QM::SDK::IMainFrame* p) { OnMainFrameCreated(p); }));
    m_aConnections.emplace_back(pFrame->sigFillMenu.connect([this](QM::SDK::IMenu* p) { OnFillMenu(p); }));
    m_aConnections.emplace_back(pFrame->sigFillDSMenu.connect([this](QM::SDK::IMenu* p) { OnFillDSMenu(p); }));
    m_aConnections.emplace_back(
        pFrame->sigFillCtxMenu.connect([this](QM::SDK::IContextMenuManager* p) { OnFillCtxMenu(p); }));
    m_aConnections.emplace_back(
        pFrame->sigFillToolBar.connect([this](QM::SDK::IToolBar* p) { OnFillToolBar(p); }));
}

void CFindReplUIImpl::Release()
{
    m_aConnections.clear();
    if (QM::Base::IsAlive(m_pOutputWnd))
        m_pOutputWnd->Release();
    m_pOutputWnd = nullptr;
    if (m_pRunner && m_pRunner->m_nValid == QM::Base::kValidAlive)
        delete m_pRunner;
    m_pRunner = nullptr;
    if (m_pDialog && m_pDialog->m_nValid == QM::Base::kValidAlive)
        delete m_pDialog;
    m_pDialog = nullptr;
    if (m_pIcons)
        m_pIcons->Release();
    m_pIcons = nullptr;
    delete this;
}

QM::SDK::IBar* CFindReplUIImpl::GetOutputBar()
{
    QM::Base::CheckAlive(m_nValid == QM::Base::kValidAlive, __LINE__, kUISource);
    return m_pBar;
}

QM::SDK::IOutputWnd* CFindReplUIImpl::GetOutputWnd()
{
    QM::Base::CheckAlive(m_nValid == QM::Base::kValidAlive, __LINE__, kUISource);
    return m_pOutputWnd;
}

void CFindReplUIImpl::CloseDialog()
{
    if (m_pDialog)
        m_pDialog->Close();
}

void CFindReplUIImpl::EnableFindAll(bool bEnable)
{
    if (m_pDialog)
        m_pDialog->EnableFindAll(bEnable);
}

void CFindReplUIImpl::OnMainFrameCreated(QM::SDK::IMainFrame* pFrame)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pFrame), __LINE__, kUISource);
    m_pDialog = new CFindReplaceTabCtrl(m_pFinder);
    m_pDialog->Create(pFrame->GetFrameWnd(), m_pApplication);
    m_pRunner = new CFRDlgRunner(m_pApplication, m_pDialog, m_pFinder);
    m_pOutputWnd = pFrame->CreateOutputWindow();
    if (QM::SDK::IDocBarManager* pBars = pFrame->GetDocBarManager())
        m_pBar = pBars->CreateBar(L"Search Result", m_pOutputWnd, 1, 0);
    if (m_pBar)
        m_aConnections.emplace_back(m_pBar->sigContextMenu.connect([this](Win::POINT) { ShowOutputMenu(); }));
    m_pFinder->SetFindUI(this);
}

void CFindReplUIImpl::OnFillDSMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pSearch =
        pMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Search"), 1);
    if (m_pRunner)
    {
        pSearch->AddCommand(new CFindCommand(m_pApplication, m_pRunner), 0, 0);
        pSearch->AddCommand(new CReplaceCommand(m_pApplication, m_pRunner), 1, 0);
    }
    pSearch->AddCommand(new CFindNextCommand(m_pApplication, m_pFinder), 2, 0);
    pSearch->AddCommand(new CFindPreviousCommand(m_pApplication, m_pFinder), 3, 0);
    pSearch->AddCommand(new CGoToLineCommand(m_pApplication), 4, 0);
}

void CFindReplUIImpl::OnFillMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pSearch =
        pMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Search"), 1);
    if (!m_pRunner)
        return;
    pSearch->AddCommand(new CFindAllCommand(m_pApplication, m_pRunner), -1, 0);
    pSearch->AddCommand(new CReplaceAllCommand(m_pApplication, m_pRunner), -1, 0);
}

void CFindReplUIImpl::OnFillToolBar(QM::SDK::IToolBar* pToolBar)
{
    if (!m_pRunner)
        return;
    pToolBar->InsertSeparator(10);
    pToolBar->AddButton(new CFindCommand(m_pApplication, m_pRunner), 11, Win::RECT{}, 0);
    pToolBar->AddButton(new CReplaceCommand(m_pApplication, m_pRunner), 12, Win::RECT{}, 0);
    pToolBar->AddButton(new CFindAllCommand(m_pApplication, m_pRunner), 13, Win::RECT{}, 0);
}

void CFindReplUIImpl::OnFillCtxMenu(QM::SDK::IContextMenuManager* pManager)
{
    if (!pManager)
        return;
    m_pContextMenu = pManager->CreateContextMenu(0);
    if (!m_pContextMenu)
        return;
    auto icon = [this](int nIndex) -> Win::HICON { return m_pIcons ? m_pIcons->GetIcon(nIndex) : nullptr; };
    CFindOutputMgr* pOutput = m_pFinder->GetOutputManager();
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = m_pContextMenu->GetItem({});
    pRoot->AddCommand(new CFindOutputCopySelCmd(pOutput, icon(0)), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(new CFindOutputCopyCmd(pOutput, icon(4)), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(new CFindOutputClearAllCmd(pOutput, icon(1)), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(new CFindOutputGotoTagCmd(pOutput, icon(3)), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(new CFindOutputStopFindAllCmd(m_pFinder, icon(2)), -1, 0);
    pRoot->AddSeparator(-1);
}

void CFindReplUIImpl::ShowOutputMenu()
{
    if (!m_pContextMenu)
        return;
    const Win::POINT pt = Win::GetCursorPos();
    m_pContextMenu->Show(pt.x, pt.y, -1, -1);
}

} // namespace QM::Find
