#include "Quillmere/Frame/MainFrame.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMenu.h"
#include "Kit/MDIChildWnd.h"
#include "Logger/Logger.h"
#include "Kit/MenuBar.h"
#include "Quillmere/Components/FindReplComponent/Ui/OutputWndContextMenuHandler.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/Browsers/ViewInBrowser.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Quillmere/Components/ExtendedMenu/ExtendedMenuManager.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/SplashWindow/SplashDlg.h"
#include "Quillmere/Controls/HyperLinkMessageBox.h"
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/Preferences/PropertyPages.h"
#include "Quillmere/DocBars/OutputBar.h"
#include "Quillmere/Frame/AppLookManager.h"
#include "Quillmere/Frame/FrameCommands.h"
#include "Quillmere/Frame/FrameShutdown.h"
#include "Quillmere/Frame/TabController.h"
#include "Quillmere/Menus/ContextMenu.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Quillmere/Output/OutputWindow.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Quillmere/StatusBar/StatusBarHandler.h"
#include "Quillmere/Templates/TemplateManager.h"
#include "Quillmere/Toolbars/Toolbar.h"
#include "Quillmere/UpdateCheck/UpdateCheck.h"
#include "Quillmere/View/CodeColapsing/CodeCollapsingCmd.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/DocView.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/MessageBox.h"

#include <boost/make_shared.hpp>

#include <cstdlib>

// The frame's image strips are compiled into this library (cut from the icon theme at build
// time); asking for their registration keeps them in every program that links the frame.
int qInitResources_ThemeImages();

using QM::Base::CNotImplementedYetError;
using namespace Win;

// Components may change toolbars only while the frame runs its fill signals. The window is
// closed again however the signal ends, so a failing handler cannot leave it open for the
// rest of the run.
class CMainFrame::CGuiChangeScope
{
public:
    explicit CGuiChangeScope(CMainFrame* pFrame) : m_pFrame(pFrame) { m_pFrame->m_nGuiChange = 1; }
    ~CGuiChangeScope() { m_pFrame->m_nGuiChange = 0; }
    CGuiChangeScope(const CGuiChangeScope&) = delete;
    CGuiChangeScope& operator=(const CGuiChangeScope&) = delete;

private:
    CMainFrame* m_pFrame;
};

namespace
{

constexpr UINT kFrameBitmap = 219;
constexpr COLORREF kImageMask = RGB(192, 192, 192);

std::unique_ptr<CCommandsStorage> MakeStorage(QM::SDK::IApplication* pApp)
{
    if (pApp)
        return std::make_unique<CRegistryCommandsStorage>(pApp);
    // A frame on its own (its tests): commands work, hot keys are not kept.
    return std::make_unique<CCommandsStorage>(nullptr, nullptr);
}

} // namespace

CMainFrame::CMainFrame(QM::SDK::IApplication* pApp, IFrameShutdown* pShutdown)
    : m_pCommandsStorage(MakeStorage(pApp)), m_pApp(pApp), m_pShutdown(pShutdown), m_timers(this)
{
    static const int s_nImages = qInitResources_ThemeImages();
    (void)s_nImages;
    m_pStatusBar = std::make_unique<CQMBCGPStatusBar>(pApp);
    // The "Properties" bar shows the property pages of the preferences service.
    m_pDocBarManager = std::make_unique<CDocBarManager>(
        this, this,
        [this]() -> QM::SDK::IBarWnd*
        { return new QM::SDK::CPropertyBar([this] { m_pDocBarManager->ShowPropertiesBar(); }); });
    if (pApp)
        m_pDocBarManager->SetRegistryManager(pApp->GetRegistryManager());
    m_pTabController = std::make_unique<CTabController>(pApp);
    m_pLookManager = std::make_unique<CAppLookManager>(this, pApp);
    m_pViewInBrowser = std::make_unique<QM::Browsers::CViewInBrowserManager>(this, pApp);
    m_pTemplateManager = std::make_unique<CTemplateManager>(pApp);
    m_pContextMenuManager = std::make_unique<CContextMenuManager>(m_pCommandsStorage.get());
    m_pTabContextMenu = m_pContextMenuManager->CreateContextMenu(0);
    m_pWindowListMenu = m_pContextMenuManager->CreateContextMenu(1);
    m_pStatusBarHandler = std::make_unique<CStatusBarHandler>(m_pStatusBar.get(), &m_timers);
    m_pCommandsStorage->SetFirstCommandId(int(kFirstImageCommand));
    m_pCommandsStorage->SetFirstTemporaryCommandId(int(kFirstTempCommand));
    m_pCommandsStorage->SetCommandImages(&m_commandImages);
}

CMainFrame::~CMainFrame()
{
    sigMainFrameDestroyed(this);
    m_viewCreatedForToolTips.disconnect();
    if (m_pToolTipManager && m_pToolTipManager->m_nValid == 10)
        delete m_pToolTipManager;
    m_pToolTipManager = nullptr;
    // The output bar and the status-bar handler go before the bars and windows they use, and the
    // update check and the status-bar handler before the timers they registered with (a member
    // declared after them, so destroyed before them otherwise).
    m_pOutputBar.reset();
    m_pStatusBarHandler.reset();
    m_pUpdateCheck.reset();
    m_pDocBarManager.reset();
    // The toolbars withdraw their commands while the storage still holds them.
    m_aToolbars.clear();
    m_pMainToolbar.reset();
    // The context menus go with their manager; their commands stay with the storage.
    m_pTabContextMenu = nullptr;
    m_pWindowListMenu = nullptr;
    m_pContextMenuManager.reset();
    m_pExtendedMenu.reset();
    // The window goes while this object is still whole, so its last messages still reach the
    // frame's own handling rather than a half-destroyed one.
    if (IsWindow())
        DestroyWindow();
    // A component may still hold the main menu's root; the menu must not reach the bar then.
    if (m_pMainMenu)
        m_pMainMenu->DetachMenuBar();
    m_pMainMenu.reset();
    DestroyMenu(m_hDefaultMenu);
    DestroyMenu(m_hDocumentMenu);
    if (m_hFullScreenImage)
        DestroyIcon(m_hFullScreenImage);
}

bool CMainFrame::LoadFrame(const RECT& rect, DWORD dwStyle, const std::wstring& sTitle)
{
    if (!Create(nullptr, 0, rect, dwStyle, sTitle))
        return false;
    // The first menu the main menu sees is the default one; from now on it follows every switch.
    // The bar takes it whole now that the components have filled it.
    m_bMenuFollowsFrame = true;
    m_pMainMenu->SelectMenu(GetFrameMenu(), true);
    {
        CGuiChangeScope guiChange(this);
        if (m_pMainToolbar)
            m_pMainToolbar->RemoveAllButtons();
        sigFillToolBar(m_pMainToolbar.get());
        m_pTemplateManager->FillToolBar(m_pMainToolbar.get());
        if (m_pMainToolbar)
            m_pMainToolbar->AddButton(new QM::SDK::CFullScreenCmd(m_pApp, m_hFullScreenImage), -1,
                                      Win::RECT{}, 0);
    }
    sigMainFrameLoaded(this);
    return true;
}

int CMainFrame::OnCreate()
{
    if (CMDIFrameWnd::OnCreate() == -1)
        return -1;
    m_pMenuBar = std::make_unique<Kit::CMenuBar>(this);
    m_pMainToolbar = std::make_unique<CMainToolbar>();
    m_pMainMenu = boost::make_shared<CQMMenu>(m_pCommandsStorage.get(), m_pMenuBar.get());
    m_pMainMenu->SetRootItem(m_pMainMenu);
    m_pLookManager->SelectStoredLook();
    // Still to come: the image list.
    if (!m_pMenuBar->Create(GetMainWindow()))
    {
        Win::MessageBox(this, L"Failed to create menubar\n");
        throw QM::Base::CCriticalError(std::string("Failed to create menubar\n"), __LINE__, __FILE__);
    }
    // The first menu shown is the default one: popups added for every menu show in both.
    m_hDefaultMenu = Win::CreateMenu();
    m_hDocumentMenu = Win::CreateMenu();
    SetFrameMenus(m_hDefaultMenu, m_hDocumentMenu);
    if (!m_pMainToolbar->Create(this, m_pCommandsStorage.get()))
    {
        const std::wstring sText = L"Failed to create toolbar\n";
        Win::MessageBox(this, sText);
        throw QM::Base::CCriticalError(sText, __LINE__, __FILE__);
    }
    if (!m_pStatusBar->CreateBar(this))
    {
        const std::wstring sText = L"Failed to create status bar\n";
        Win::MessageBox(this, sText);
        throw QM::Base::CCriticalError(sText, __LINE__, __FILE__);
    }
    m_pStatusBar->SetupPanes();
    m_pMainToolbar->SetWindowText(L"MainToolbar");
    m_pDocBarManager->AddControlBar(Kit::MakeFrameBar(m_pMenuBar.get(), L"Menu Bar"));
    m_pDocBarManager->AddToolBar(m_pMainToolbar.get());
    m_pDocBarManager->DockAllBars();
    if (m_pApp)
    {
        m_pToolTipManager = new CToolTipManager(m_pApp, this);
        m_viewCreatedForToolTips = m_pApp->sigViewCreated.connect(
            [this](QM::SDK::IView* pView) { m_pToolTipManager->AttachView(pView); });
    }
    if (m_pApp && m_pApp->GetControlService())
        m_pExtendedMenu = std::make_unique<CExtendedMenuManager>(m_pApp, this);
    m_pMainToolbar->SetChangeGuard([this] { CheckChangeGUI(); });
    {
        CGuiChangeScope guiChange(this);
        sigMainFrameCreated(this);
        // The find-output manager takes the bar's window: results and its context commands.
        std::unique_ptr<IOutputBarExtension> pFindOutput;
        if (QM::Base::IsAlive(m_pApp))
            pFindOutput = std::make_unique<QM::Find::CFindOutputBarExtension>(m_pApp);
        m_pOutputBar = std::make_unique<COutputBar>(this, std::move(pFindOutput));
        sigAddBars(this);
        const std::pair<const wchar_t*, int> aPopups[] = {
            {L"&File", 0},    {L"&Search", 1}, {L"&View", 2},    {L"&Debug", 3}, {L"&Project", 4},
            {L"Plug&ins", 5}, {L"&Tools", 6},  {L"&Windows", 7}, {L"&Help", 8},
        };
        QM::SDK::IMenu* pEveryMenu = GetDocumentMenu();
        for (const auto& [pCaption, nPos] : aPopups)
            pEveryMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(pCaption), nPos);
        sigFillMainFrameAmplaMenu(GetDocumentMenu());
        sigFillMenu(GetDocumentMenu());
        sigFillMenuSecondPass(GetDocumentMenu());
        // The frame's image strip; image 0 is the full-screen image.
        m_pFrameImages = std::make_unique<CImageList>();
        if (m_pFrameImages->Create(kFrameBitmap, 16, 0, kImageMask))
            m_hFullScreenImage = m_pFrameImages->ExtractIcon(0);
        if (m_pApp)
        {
            // The templates are the user's files: a folder that cannot be read leaves "&New"
            // without them, never the program without its window.
            try
            {
                m_pTemplateManager->LoadTemplates();
            }
            catch (const QM::Base::CException& e)
            {
                QM::Log::CMessageWriter(__FILE__, __LINE__, L"Templates not loaded: " + e.GetMessage());
            }
            m_pTemplateManager->FillNewMenu(GetDocumentMenu());
        }
        sigFillDSMenu(GetDefaultMenu());
        AddTabGroupCommands(false);
        AddCodeCollapsingCommands();
        sigFillCtxMenu(GetContextMenuManager());
        sigFillTabCtxMenu(GetTabContextMenu());
        AddTabGroupCommands(true);
    }
    // Once per run: the frame is loaded once.
    if (m_pApp && !m_pUpdateCheck)
        m_pUpdateCheck = std::make_unique<CUpdateCheck>(m_pApp, &m_timers);
    DragAcceptFiles(true);
    AddViewCommands();
    m_pStatusBar->CreateStopButton();
    return 0;
}

void CMainFrame::AddCodeCollapsingCommands()
{
    // The document-mode menu: the editor makes its "&Edit" when it fills that menu; until it
    // does, the popup is made here so the folding commands and their hot keys are there all
    // the same.
    QM::SDK::IMenu* pMenu = GetDefaultMenu();
    boost::shared_ptr<QM::SDK::IMenuItem> pEdit;
    try
    {
        pEdit = pMenu->GetItem({L"&Edit"});
    }
    catch (const QM::Base::CException&)
    {
        pMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Edit"), 1);
        pEdit = pMenu->GetItem({L"&Edit"});
    }
    auto pFolding = pEdit->AddSubMenu(new QM::SDK::CEmptyCmd(L"Code collapsing"), -1);
    pFolding->AddCommand(new CCollapseBlockCmd(m_pApp), -1, 0);
    pFolding->AddCommand(new CExpandBlockCmd(m_pApp), -1, 0);
    pFolding->AddCommand(new CCollapseAllBlocksCmd(m_pApp), -1, 0);
    pFolding->AddCommand(new CExpandAllBlocksCmd(m_pApp), -1, 0);
}

void CMainFrame::CheckChangeGUI() const
{
    if (m_nGuiChange == 0)
        throw QM::SDK::CErrorChangeGUI(__LINE__, __FILE__);
}

bool CMainFrame::IsStorageCommand(UINT nID)
{
    // Commands with images are numbered from 20000, temporary ones from 35000: both are the
    // storage's, or a temporary command in a menu would never run.
    return (nID >= kFirstImageCommand && nID <= kLastImageCommand) ||
           (nID >= kFirstTempCommand && nID <= kLastTempCommand);
}

bool CMainFrame::CanCloseFrame()
{
    if (!m_pShutdown)
        // Missing: the document manager's close session, the application's session record
        // and the stop/close manager, which the application hands over once they exist.
        throw CNotImplementedYetError(__LINE__, __FILE__);
    std::unique_ptr<IFrameShutdown::ICloseSession> pSession = m_pShutdown->CloseAll();
    m_pShutdown->CaptureSession();
    // A missing session means no document manager to ask; nothing can be saved, so nothing
    // may be lost by going on.
    if (pSession && !pSession->Close())
        return false; // cancelled: the program stays open and the session is left as it was
    m_pShutdown->SaveSession();
    if (m_pShutdown->CanClose())
        return true;
    return m_pShutdown->ShowStopCloseDialog();
}

void CMainFrame::OnClose()
{
    if (!CanCloseFrame())
        return;
    // The layout as the user left it: the frame's close hides and destroys what it shows.
    if (m_pDocBarManager)
        m_pDocBarManager->KeepLayout(false);
    CMDIFrameWnd::OnClose();
}

QM::SDK::IStandartDocument* CMainFrame::ActiveStandartDocument()
{
    QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!pManager)
        return nullptr;
    try
    {
        return pManager->GetActiveStandartDocument();
    }
    catch (const QM::SDK::CNoSuchDocumentException&)
    {
        return nullptr; // no document window is active
    }
}

void CMainFrame::SaveActiveDocument()
{
    if (QM::SDK::IStandartDocument* pDocument = ActiveStandartDocument())
        pDocument->Save();
}

void CMainFrame::SaveActiveDocumentAs()
{
    // An empty name has the document ask for one.
    if (auto* pDocument = dynamic_cast<Win::CDocument*>(ActiveStandartDocument()))
        pDocument->DoSave(std::wstring(), true);
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (!m_timers.OnTimer(nIDEvent))
        Default();
}

bool CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    // A withdrawn or unknown identifier goes on through the frame's routing.
    if (IsStorageCommand(nID) && m_pCommandsStorage->ExecuteCommand(int(nID)))
        return true;
    if (nID >= kFirstBarCommand && nID <= kLastBarCommand)
    {
        if (nID - kFirstBarCommand >= m_pDocBarManager->GetBarCount())
            return false;
        m_pDocBarManager->ToggleBar(nID);
        return true;
    }
    switch (nID)
    {
    case kFileSaveCommand:
        SaveActiveDocument();
        return true;
    case kFileSaveAsCommand:
        SaveActiveDocumentAs();
        return true;
    case kFileCloseCommand:
        // The child decides: its close asks about a modified document and may stay open.
        if (Kit::CMDIChildWnd* pChild = ActiveChild())
            pChild->SendMessage(WM_CLOSE);
        return true;
    case kAppExitCommand:
        SendMessage(WM_CLOSE);
        return true;
    case kAppAboutCommand:
    {
        CAboutDlg about;
        about.Show();
        return true;
    }
    default:
        return CMDIFrameWnd::OnCommand(wParam, lParam);
    }
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_UPDATECOMMANDUI:
    {
        auto* pCmdUI = reinterpret_cast<CCmdUI*>(lParam);
        if (pCmdUI && IsStorageCommand(pCmdUI->m_nID))
            return m_pCommandsStorage->UpdateCommandUI(pCmdUI) ? 1 : 0;
        if (pCmdUI && pCmdUI->m_nID >= kFirstBarCommand && pCmdUI->m_nID <= kLastBarCommand)
        {
            m_pDocBarManager->UpdateBarCheck(pCmdUI);
            return 1;
        }
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
    case kMsgInstanceMark:
        // A second instance recognises the running frame by this answer.
        return kMsgInstanceMark;
    case kMsgOpenHandedFiles:
        return lParam ? OpenHandedFiles(*reinterpret_cast<const SHandedFiles*>(lParam)) : 0;
    case kMsgSaveAllAndExit:
        // Window messages here travel only through this process's own queue (a second
        // instance reaches us through the local socket, which never forwards this number), so
        // whatever arrives here was sent by our own code. No other process can make us end.
        if (!m_pShutdown)
            // Missing: the application's SaveAllDocuments.
            throw CNotImplementedYetError(__LINE__, __FILE__);
        m_pShutdown->SaveAllDocuments();
        EndProcess(-1);
        return 0;
    default:
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
}

void CMainFrame::OnFrameMenuChanged(HMENU hMenu)
{
    if (m_pMainMenu && m_bMenuFollowsFrame)
        m_pMainMenu->SelectMenu(hMenu, false);
}

void CMainFrame::OnTabContextMenu(Kit::CMDIChildWnd*, POINT ptScreen)
{
    QM_CHECK_ALIVE(m_pTabContextMenu);
    m_pTabContextMenu->Show(ptScreen.x, ptScreen.y, -1, -1);
}

void CMainFrame::EndProcess(int nCode)
{
    std::_Exit(nCode);
}

void CMainFrame::PrepareWindow()
{
    QM_CHECK_ALIVE(m_pMainToolbar.get());
    m_pMainToolbar->AdjustLayout();
}

QM::Base::ITimerController* CMainFrame::GetTimerController()
{
    return &m_timers;
}

void CMainFrame::BringToForeground()
{
    BringWindowToTop();
}

void CMainFrame::ReservedOperation()
{
    // The slot is kept free in the interface; there is nothing to do here.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}

// The members behind these operations are built later; each names what is missing.

QM::SDK::ICommandsStorage* CMainFrame::GetCommandsStorage()
{
    return m_pCommandsStorage.get();
}

QM::SDK::IHotKeyManager* CMainFrame::GetHotKeyManager()
{
    return m_pCommandsStorage->GetHotKeyManager();
}

QM::SDK::IMenu* CMainFrame::MainMenuInMode(int nMode)
{
    if (!m_pMainMenu)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pMainMenu->SetFillMode(nMode);
    return m_pMainMenu.get();
}

QM::SDK::IMenu* CMainFrame::GetDocumentMenu()
{
    return MainMenuInMode(CQMMenu::kModeEveryMenu);
}

QM::SDK::IMenu* CMainFrame::GetDefaultMenu()
{
    return MainMenuInMode(CQMMenu::kModeDocument);
}

void CMainFrame::RebuildMenu()
{
    if (!m_pMainMenu)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pMainMenu->SelectMenu(GetFrameMenu(), true);
    m_pMenuBar->AdjustLayout();
}

QM::SDK::IContextMenuManager* CMainFrame::GetContextMenuManager()
{
    QM_CHECK_ALIVE(m_pContextMenuManager.get());
    return m_pContextMenuManager.get();
}

QM::SDK::IContextMenu* CMainFrame::GetTabContextMenu()
{
    QM_CHECK_ALIVE(m_pTabContextMenu);
    return m_pTabContextMenu;
}

std::wstring CMainFrame::GetDefaultBrowserPath()
{
    return QM::Browsers::CViewInBrowserManager::GetDefaultBrowserPath();
}
QM::SDK::IToolBar* CMainFrame::GetMainToolBar()
{
    QM_CHECK_ALIVE(m_pMainToolbar.get());
    return m_pMainToolbar.get();
}
QM::SDK::IStatusBarHandler* CMainFrame::GetStatusBarHandler()
{
    return m_pStatusBarHandler.get();
}
QM::SDK::IToolBar* CMainFrame::CreateToolBar(std::wstring sName, DWORD dwDockStyle)
{
    auto pToolbar = std::make_unique<CMainFrameDynamicToolBar>();
    if (!pToolbar->Create(this, GetCommandsStorage(), sName))
        return nullptr;
    pToolbar->SetChangeGuard([this] { CheckChangeGUI(); });
    m_pDocBarManager->AddToolBar(pToolbar.get());
    pToolbar->EnableDocking(dwDockStyle);
    pToolbar->SetWindowText(sName);
    pToolbar->DockInFrame();
    m_aToolbars.push_back(std::move(pToolbar));
    return m_aToolbars.back().get();
}
QM::SDK::IDocBarManager* CMainFrame::GetDocBarManager()
{
    return m_pDocBarManager.get();
}
QM::SDK::IOutputWnd* CMainFrame::CreateOutputWindow()
{
    return new COutputWindow;
}
QM::SDK::IDlgPropertyCtrl* CMainFrame::CreatePropertyList()
{
    return new QM::SDK::CQMPropertyList;
}
int CMainFrame::MessageBoxWithLink(const std::wstring& sText, UINT nType, const std::wstring& sCustomCaption)
{
    const CHyperLinkMessageBox box(sText, nType, sCustomCaption, this);
    return box.GetResult();
}
QM::SDK::IToolTipManager* CMainFrame::GetToolTipManager()
{
    // Null for a frame without an application (its own tests).
    return m_pToolTipManager;
}
std::wstring CMainFrame::RunHtmlWizard(const std::wstring& sWizard, QM::SDK::IWizardHandler* pHandler)
{
    // A pages document that is not well formed leaves the constructor with the reader's error,
    // before any window shows; the dialog's files go with it.
    CHtmlWizard wizard(m_pApp, sWizard, pHandler);
    return wizard.DoModal() == IDOK ? wizard.GetResult() : std::wstring();
}
QM::SDK::IOutputBar* CMainFrame::GetOutputBar()
{
    return m_pOutputBar.get();
}
QM::SDK::ITemplateManager* CMainFrame::GetTemplateManager()
{
    return m_pTemplateManager.get();
}
QM::SDK::IStatusBar* CMainFrame::GetStatusBar()
{
    return m_pStatusBar.get();
}
