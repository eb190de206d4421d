#include "Quillmere/Frame/MainFrame.h"

#include "Interface/Base/Check.h"
#include "Quillmere/Frame/FrameShutdown.h"
#include "Quillmere/Toolbars/Toolbar.h"
#include "Win/Gui/MessageBox.h"

#include <cstdlib>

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

CMainFrame::CMainFrame(QM::SDK::IApplication* pApp, IFrameShutdown* pShutdown)
    : m_pApp(pApp), m_pShutdown(pShutdown), m_timers(this)
{
    // Still to come here, in this order: the command storage with the application (first
    // identifiers 20000 with image, 35000 without), the status bar, the bar manager, the
    // browser finder, the template manager, the tab controller, the look manager, the
    // context-menu manager with the tab and window-list menus, the status-bar handler.
}

CMainFrame::~CMainFrame()
{
    sigMainFrameDestroyed(this);
    // The toolbars withdraw their commands while the storage still holds them.
    m_aToolbars.clear();
    m_pMainToolbar.reset();
    // The window goes while this object is still whole, so its last messages still reach the
    // frame's own handling rather than a half-destroyed one.
    if (IsWindow())
        DestroyWindow();
}

bool CMainFrame::LoadFrame(const RECT& rect, DWORD dwStyle, const std::wstring& sTitle)
{
    if (!Create(nullptr, 0, rect, dwStyle, sTitle))
        return false;
    // Still to come: pass the menu bar's current frame menu to the main menu (SelectMenu).
    {
        CGuiChangeScope guiChange(this);
        if (m_pMainToolbar)
            m_pMainToolbar->RemoveAllButtons();
        sigFillToolBar(m_pMainToolbar.get());
        // Still to come: the template manager's buttons and the full-screen command.
    }
    sigMainFrameLoaded(this);
    return true;
}

int CMainFrame::OnCreate()
{
    if (CMDIFrameWnd::OnCreate() == -1)
        return -1;
    // Still to come before the components are asked: the menu bar and main menu; the stored
    // application look; the image list; the menu bar and status bar windows (with their
    // "Failed to create ...\n" failures); the tool-tip and extended-menu managers; the
    // templates.
    if (m_pCommandsStorage)
    {
        m_pMainToolbar = std::make_unique<CMainToolbar>();
        if (!m_pMainToolbar->Create(this, m_pCommandsStorage))
        {
            const std::wstring sText = L"Failed to create toolbar\n";
            MessageBox(this, sText, L"Quillmere", MB_OK | MB_ICONERROR);
            throw QM::Base::CCriticalError(sText, __LINE__, __FILE__);
        }
        // Still to come: the bar manager that registers and docks the bars.
        m_pMainToolbar->SetWindowText(L"MainToolbar");
        m_pMainToolbar->SetChangeGuard([this] { CheckChangeGUI(); });
    }
    {
        CGuiChangeScope guiChange(this);
        sigMainFrameCreated(this);
        // Still to come: the output bar.
        sigAddBars(this);
        // Still to come: the top-level popups "&File" ... "&Help" in all-states mode.
        // The menu signals carry the main menu once it exists.
        sigFillMainFrameAmplaMenu(nullptr);
        sigFillMenu(nullptr);
        sigFillMenuSecondPass(nullptr);
        // Still to come: the frame's image strip and the template manager's menu entries.
        sigFillDSMenu(nullptr);
        // Still to come: the group commands in "&View" and "Code collapsing" in "&Edit".
        sigFillCtxMenu(nullptr);
        sigFillTabCtxMenu(nullptr);
        // Still to come: the group commands of the tab context menu, custom tab tool tips.
    }
    // Still to come: the update-check starter, accepting dropped files, "Visual Style" and the
    // full-screen command, the status bar's stop button, the project manager's title handlers.
    return 0;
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
    if (CanCloseFrame())
        CMDIFrameWnd::OnClose();
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (!m_timers.OnTimer(nIDEvent))
        Default();
}

void CMainFrame::OnActivateApp(bool bActive)
{
    // Still to come: the checks of changed files on activation.
    sigActivateApp(bActive ? 1 : 0);
}

bool CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    if (IsStorageCommand(nID))
        // Missing: the command storage's ExecuteCommand.
        throw CNotImplementedYetError(__LINE__, __FILE__);
    if (nID >= kFirstBarCommand && nID <= kLastBarCommand)
        // Missing: the bar manager's show/hide of bar nID - 1100.
        throw CNotImplementedYetError(__LINE__, __FILE__);
    if (nID == kFileSaveCommand)
        // Missing: the document manager's active standard document and its save.
        throw CNotImplementedYetError(__LINE__, __FILE__);
    return CMDIFrameWnd::OnCommand(wParam, lParam);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kMsgInstanceMark:
        // A second instance recognises the running frame by this answer.
        return kMsgInstanceMark;
    case kMsgOpenHandedFiles:
        // Missing: opening the files a second instance handed over.
        throw CNotImplementedYetError(__LINE__, __FILE__);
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

void CMainFrame::EndProcess(int nCode)
{
    std::_Exit(nCode);
}

void CMainFrame::PrepareWindow()
{
    QM_CHECK_ALIVE(m_pMainToolbar.get());
    m_pMainToolbar->AdjustLayout();
}

void CMainFrame::OnUpdateFrameTitle(bool)
{
    // Still to come: the project's name and folder in front of the document path.
    UpdateFrameTitle();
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
    if (!m_pCommandsStorage)
        // Missing: the frame's own command storage.
        throw CNotImplementedYetError(__LINE__, __FILE__);
    return m_pCommandsStorage;
}
QM::SDK::IHotKeyManager* CMainFrame::GetHotKeyManager()
{
    // Missing: the command storage's hot-key manager.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
std::wstring CMainFrame::GetDefaultBrowserPath()
{
    // Missing: the browser finder.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IToolBar* CMainFrame::GetMainToolBar()
{
    QM_CHECK_ALIVE(m_pMainToolbar.get());
    return m_pMainToolbar.get();
}
QM::SDK::IMenu* CMainFrame::GetDocumentMenu()
{
    // Missing: the main menu (all-states mode).
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IMenu* CMainFrame::GetDefaultMenu()
{
    // Missing: the main menu (document mode).
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
void CMainFrame::RebuildMenu()
{
    // Missing: the main menu and the menu bar.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IStatusBarHandler* CMainFrame::GetStatusBarHandler()
{
    // Missing: the status-bar handler.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IToolBar* CMainFrame::CreateToolBar(std::wstring sName, DWORD dwDockStyle)
{
    auto pToolbar = std::make_unique<CMainFrameDynamicToolBar>();
    if (!pToolbar->Create(this, GetCommandsStorage(), sName))
        return nullptr;
    pToolbar->SetChangeGuard([this] { CheckChangeGUI(); });
    // Still to come: registering the bar with the bar manager.
    pToolbar->EnableDocking(dwDockStyle);
    pToolbar->SetWindowText(sName);
    pToolbar->DockInFrame();
    m_aToolbars.push_back(std::move(pToolbar));
    return m_aToolbars.back().get();
}
QM::SDK::IDocBarManager* CMainFrame::GetDocBarManager()
{
    // Missing: the bar manager.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
int CMainFrame::ToggleFullScreen()
{
    // Missing: full-screen mode with its toolbar and command.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IOutputWnd* CMainFrame::CreateOutputWindow()
{
    // Missing: the output window.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::CQMPropertyList* CMainFrame::CreatePropertyList()
{
    // Missing: the property-list control.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IContextMenuManager* CMainFrame::GetContextMenuManager()
{
    // Missing: the context-menu manager.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IContextMenu* CMainFrame::GetTabContextMenu()
{
    // Missing: the context-menu manager's tab context menu.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
int CMainFrame::MessageBoxWithLink(const std::wstring&, UINT, const std::wstring&)
{
    // Missing: the link message box.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IToolTipManager* CMainFrame::GetToolTipManager()
{
    // Missing: the tool-tip manager.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
std::wstring CMainFrame::RunHtmlWizard(const std::wstring&, QM::SDK::IWizardHandler*)
{
    // Missing: the HTML wizard dialog.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IOutputBar* CMainFrame::GetOutputBar()
{
    // Missing: the output bar.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::ITemplateManager* CMainFrame::GetTemplateManager()
{
    // Missing: the template manager.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IStatusBar* CMainFrame::GetStatusBar()
{
    // Missing: the status bar.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IChildFrame* CMainFrame::GetActiveChildFrame()
{
    // Missing: the host child frame, which the kit's children are told apart by.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
QM::SDK::IChildFrame* CMainFrame::GetOtherGroupChildFrame()
{
    // Missing: the host child frame.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
std::vector<QM::SDK::IChildFrame*> CMainFrame::GetOtherGroupChildFrames()
{
    // Missing: the host child frame.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
int CMainFrame::MoveToOtherTabGroup()
{
    // Missing: moving a document to the other tab group with its commands.
    throw CNotImplementedYetError(__LINE__, __FILE__);
}
