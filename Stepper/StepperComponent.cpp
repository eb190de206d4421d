#include "Stepper/StepperComponent.h"

#include "Stepper/Components/DebugStarter/DebugStarter.h"
#include "Stepper/Components/StepperCommands/StepperCommands.h"
#include "Stepper/Components/ToolTips/StepperToolTipManager.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IBarWnd.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IToolTipManager.h"
#include "Interface/SDK/IView.h"
#include "Win/Gui/Image.h"

#include <exception>

namespace QM::Stepper
{

namespace
{
constexpr Win::COLORREF kImageMask = 0x00C0C0C0; // RGB(192, 192, 192)
// The toolbar's style as the main frame passes it on (top alignment with its border).
constexpr Win::DWORD kToolBarStyle = 8448;
constexpr int kBottom = 1;
} // namespace

void* CStepperComponent::m_hInstance = nullptr;

CStepperComponent::CStepperComponent()
{
    m_parts.pBreakpoints = &m_breakpoints;
    m_parts.pLocals = &m_locals;
    m_parts.pLocalsBar = &m_locals;
    m_parts.pWatch = &m_watch;
    m_parts.pWatchBar = &m_watch;
    m_parts.pPreparative = &m_preparative;
    m_parts.fnCreateMargin = [this](QM::SDK::IStandartView* pView) { return CreateMargin(pView); };
}

IStepperLineMarks* CStepperComponent::CreateMargin(QM::SDK::IStandartView* pView)
{
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    QM::Editor::IViewScreen* pScreen = pEdit ? pEdit->GetViewScreen() : nullptr;
    if (!pScreen)
        return nullptr;
    // The screen owns the margin from here on and releases it with the view.
    auto* pMargin = new CBPViewReal(pView, &m_breakpoints, m_pImages.get());
    pScreen->AddItem(pMargin, -1);
    return pMargin;
}

CStepperComponent::~CStepperComponent()
{
    m_viewConnections.clear();
    m_aConnections.clear();
    if (m_pStarter && m_pStarter->m_nValid == CDebugStarter::kValid)
        m_pStarter.reset();
    for (Win::HICON hIcon : m_aImages)
        if (hIcon)
            Win::DestroyIcon(hIcon);
}

Win::HICON CStepperComponent::Image(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_aImages.size()) ? m_aImages[std::size_t(nIndex)] : nullptr;
}

void CStepperComponent::LoadIconList()
{
    m_pImages = std::make_unique<Win::CImageList>();
    m_aImages.clear();
    if (!m_pImages->Create(kImages, 16, 1, kImageMask))
        return;
    for (int i = 0; i < m_pImages->GetImageCount(); ++i)
        m_aImages.push_back(m_pImages->ExtractIcon(i));
}

void CStepperComponent::InitComponent(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    LoadIconList();
    m_pApp = pApp;
    m_breakpoints.SetApplication(pApp);
    // The editor must be there: without it the lookup's error ends the initialisation.
    auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(pApp->GetComponent(L"IEditor"));
    if (pEditor)
        m_aConnections.emplace_back(pEditor->sigFillEditorCtxMenu.connect(
            [this](QM::SDK::IContextMenu* pMenu) { OnEditorAddCtxMenu(pMenu); }));
    QM::SDK::IMainFrame* pFrame = nullptr;
    try
    {
        pFrame = pApp->GetMainFrame();
    }
    catch (const QM::Base::CException&)
    {
        // A host without a frame (a tool run): no bars, menus or toolbars to add.
    }
    if (pFrame)
    {
        m_aConnections.emplace_back(
            pFrame->sigMainFrameCreated.connect([this](QM::SDK::IMainFrame* p) { OnMainFrameCreated(p); }));
        m_aConnections.emplace_back(pFrame->sigFillMenu.connect([this](QM::SDK::IMenu* p) { FillMenu(p); }));
        m_aConnections.emplace_back(
            pFrame->sigFillCtxMenu.connect([this](QM::SDK::IContextMenuManager* p) { FillCtxMenu(p); }));
    }
    m_aConnections.emplace_back(pApp->sigViewCreated.connect([this](QM::SDK::IView* p) { OnCreateView(p); }));
    m_stack.Initialize(&m_controls, pApp);
    m_controls.Init(pApp, &m_margins, &m_stack, m_parts.pLocals, m_parts.pWatch, &m_parser);
    m_settings.CreatePreferencePage(pApp);
    m_parser.Initialize(pApp);
    m_session.Initialize(&m_parser, m_parts.pBreakpoints, &m_stack, &m_settings, pApp);
    m_preparative.SetSettings(&m_settings);
    m_pStarter = std::make_unique<CDebugStarter>();
    m_pStarter->Initialize(&m_session, pApp, &m_settings, m_parts.pPreparative);
}

void CStepperComponent::OnMainFrameCreated(QM::SDK::IMainFrame* pFrame)
{
    QM_CHECK_ALIVE(pFrame);
    if (QM::SDK::IDocBarManager* pBars = pFrame->GetDocBarManager())
    {
        pBars->CreateBar(L"Call Stack", &m_stack, kBottom, 3);
        if (m_parts.pLocalsBar)
            pBars->CreateBar(L"Locals", m_parts.pLocalsBar, kBottom, 4);
        if (m_parts.pWatchBar)
            pBars->CreateBar(L"Watch", m_parts.pWatchBar, kBottom, 5);
    }
    // Other parts of the IDE ("Add Watch") reach the watch window through the application.
    if (m_pApp)
        m_pApp->SetWatchCtrl(&m_watch);
    if (QM::SDK::IToolTipManager* pToolTips = pFrame->GetToolTipManager())
    {
        auto pHandler = std::make_shared<CStepperToolTipManager>();
        pHandler->Initialize(&m_controls, &m_session, m_pApp);
        m_pToolTips = pHandler;
        pToolTips->AddHandler(std::move(pHandler));
    }
    m_pToolBar = pFrame->CreateToolBar(L"Debug Toolbar", kToolBarStyle);
    if (!m_pToolBar)
        return;
    CVarReceivier* pSession = &m_session;
    CDebugStarter* pStarter = m_pStarter.get();
    IStepperBreakpointSet* pBreakpoints = m_parts.pBreakpoints;
    const std::vector<QM::SDK::ICommand*> aCommands = {
        new CStepperStartCmd(pSession, pStarter, m_pApp, Image(0)),
        new CStepperStepIntoCmd(pSession, pStarter, m_pApp, Image(1)),
        new CStepperStepOverCmd(pSession, pStarter, m_pApp, Image(2)),
        new CStepperStopDebugCmd(pSession, Image(3)),
        new CAddRemoveBPCmd(m_pApp, pBreakpoints, Image(4)),
        new CClearAllBPCmd(m_pApp, pBreakpoints, Image(5)),
        new CStepperStartUrlCmd(pSession, pStarter, m_pApp, Image(10)),
        new CStepperStartHomeUrlCmd(pSession, pStarter, m_pApp, Image(11)),
        new CStepperBreakCmd(pSession, Image(8)),
        new CStepperStopRequestCmd(pSession, Image(9)),
    };
    for (std::size_t i = 0; i < aCommands.size(); ++i)
        m_pToolBar->AddButton(aCommands[i], int(i), Win::RECT{}, 0);
    m_pToolBar->AdjustLayout();
}

void CStepperComponent::FillMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = pMenu->GetItem({});
    boost::shared_ptr<QM::SDK::IMenuItem> pDebug = pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Debug"), 3);
    CVarReceivier* pSession = &m_session;
    CDebugStarter* pStarter = m_pStarter.get();
    IStepperBreakpointSet* pBreakpoints = m_parts.pBreakpoints;
    // New objects of the toolbar's commands: the storage keeps the toolbar's and releases these.
    pDebug->AddCommand(new CStepperStartCmd(pSession, pStarter, m_pApp, Image(0)), 0, 0);
    pDebug->AddCommand(new CStepperStepIntoCmd(pSession, pStarter, m_pApp, Image(1)), 1, 0);
    pDebug->AddCommand(new CStepperStepOverCmd(pSession, pStarter, m_pApp, Image(2)), 2, 0);
    pDebug->AddCommand(new CStepperStopDebugCmd(pSession, Image(3)), 3, 0);
    pDebug->AddCommand(new CAddRemoveBPCmd(m_pApp, pBreakpoints, Image(4)), 4, 0);
    pDebug->AddCommand(new CClearAllBPCmd(m_pApp, pBreakpoints, Image(5)), 5, 0);
    pDebug->AddCommand(new CStepperStartUrlCmd(pSession, pStarter, m_pApp, Image(10)), 6, 0);
    pDebug->AddCommand(new CStepperStartHomeUrlCmd(pSession, pStarter, m_pApp, Image(11)), 7, 0);
    pDebug->AddCommand(new CStepperBreakCmd(pSession, Image(8)), 8, 0);
    pDebug->AddCommand(new CStepperStopRequestCmd(pSession, Image(9)), 9, 0);
}

void CStepperComponent::FillCtxMenu(QM::SDK::IContextMenuManager* pManager)
{
    m_ctxMenu.Init(m_pApp, pManager);
    m_ctxMenu.AddCommand(new CAddRemoveBPCtxCmd(m_pApp, m_parts.pBreakpoints, &m_ctxMenu, Image(4)), -1);
    m_ctxMenu.AddCommand(new CClearAllBPCmd(m_pApp, m_parts.pBreakpoints, Image(5)), -1);
    if (m_parts.pLocals)
        m_parts.pLocals->CreateContextMenu(pManager);
    if (m_parts.pWatch)
        m_parts.pWatch->CreateContextMenu(pManager);
    m_stack.CreateContextMenu(pManager);
}

void CStepperComponent::OnEditorAddCtxMenu(QM::SDK::IContextMenu* pMenu)
{
    if (!pMenu || !m_pApp)
        return;
    try
    {
        auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(m_pApp->GetComponent(L"IEditor"));
        // A new object each time the menu is built; the menu releases it.
        pMenu->GetItem({})->AddCommand(new CAddWatchCmd(m_pApp->GetWatchCtrl(), pEditor.get(), m_pApp), -1, 0);
    }
    catch (const QM::Base::CException&)
    {
        // Without the editor there is no edit view to take a watch from.
    }
}

void CStepperComponent::OnCreateView(QM::SDK::IView* pView)
{
    auto* pStandard = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (!pStandard)
        return;
    IStepperLineMarks* pMargin = m_parts.fnCreateMargin ? m_parts.fnCreateMargin(pStandard) : nullptr;
    std::vector<boost::signals2::scoped_connection>& aConnections = m_viewConnections[pView];
    aConnections.emplace_back(pView->sigViewDestroyed.connect([this](QM::SDK::IView* p) { OnDestroyView(p); }));
    try
    {
        aConnections.emplace_back(pStandard->GetViewEdit()->GetWnd()->sigContextMenu.connect(
            [this](int x, int y) { ShowContextMenu(x, y); }));
    }
    catch (const QM::Base::CException&)
    {
        // A view without its edit window has no right click to answer.
    }
    m_margins[pView] = pMargin;
}

void CStepperComponent::OnDestroyView(QM::SDK::IView* pView)
{
    m_margins.erase(pView);
    // Disconnecting from within the destroy signal's own slot is safe, and so is disconnecting
    // from an edit window that has gone first.
    m_viewConnections.erase(pView);
}

void CStepperComponent::ShowContextMenu(int x, int y)
{
    m_ctxMenu.Show(Win::POINT{x, y});
}

std::wstring CStepperComponent::GetPhpVersion()
{
    return m_settings.GetPhpVersion();
}

std::wstring CStepperComponent::GetUrlForFile(const std::wstring& sPath)
{
    try
    {
        return m_pStarter ? m_pStarter->WebServerUrlForFile(sPath) : std::wstring();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

std::wstring CStepperComponent::GetPhpIniPath()
{
    return m_settings.GetPhpIniFolder() + L"/php.ini";
}

std::wstring CStepperComponent::GetPhpExePath()
{
    try
    {
        return m_settings.GetPhpExePath();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

void CStepperComponent::FindPhpExePathLater(std::function<void(const std::wstring&)> fnFound)
{
    m_settings.FindPhpExePathLater(std::move(fnFound));
}

} // namespace QM::Stepper
