#pragma once
// The program's one top-level window: the tabbed MDI frame of the kit with the system's main
// frame face. Components shape the user interface through IMainFrame and its fill signals;
// the frame also owns the shut-down question and routes the command, timer and hand-over
// messages of the host. The events of a running frame (files handed over and dropped,
// activation, the title, tab tool tips, the window list, tab groups, full screen, Ctrl+Tab, the
// bar area's menu, the wait cursor) are in MainFrameEvents.cpp.

#include "Common/TimerController.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IMainFrame.h"
#include "Kit/MDIFrameWnd.h"
#include "Quillmere/Toolbars/SharedCommandImages.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocManager;
class IDocument;
class IStandartDocument;
} // namespace QM::SDK
namespace QM::Encoding
{
class IEnc;
}
namespace QM::Browsers
{
class CViewInBrowserManager;
}
class CUpdateCheck;
namespace Win
{
class CImageList;
}
class IFrameShutdown;
class CTabController;
class CAppLookManager;
class CToolTipManager;
class CMainToolbar;
class CMainFrameDynamicToolBar;
class CCommandsStorage;
class CTemplateManager;
class CExtendedMenuManager;
class CQMMenu;
class CContextMenuManager;
class CQMBCGPStatusBar;
class CStatusBarHandler;
class CDocBarManager;
class COutputBar;
namespace Win
{
class CWaitCursor;
}
namespace Kit
{
class CMenuBar;
}

class CMainFrame : public Kit::CMDIFrameWnd, public QM::SDK::IMainFrame, public boost::signals2::trackable
{
public:
    // Window messages of the host, fixed by the code that sends them.
    static constexpr Win::UINT kMsgSaveAllAndExit = 1036;
    static constexpr Win::UINT kMsgInstanceMark = 1253;
    static constexpr Win::UINT kMsgOpenHandedFiles = 1254;
    // Commands of the command storage: images from 20000, temporary commands from 35000.
    static constexpr Win::UINT kFirstImageCommand = 20000;
    static constexpr Win::UINT kLastImageCommand = 30000;
    static constexpr Win::UINT kFirstTempCommand = 35000;
    // The class library's own commands start at 0xE000 (file save is 57603), so the temporary
    // commands end below them.
    static constexpr Win::UINT kLastTempCommand = 0xDFFF;
    // Show commands of the docking bars.
    static constexpr Win::UINT kFirstBarCommand = 1100;
    static constexpr Win::UINT kLastBarCommand = 1200;
    // The class library's standard commands the frame handles.
    static constexpr Win::UINT kFileCloseCommand = 57602;
    static constexpr Win::UINT kFileSaveCommand = 57603;
    static constexpr Win::UINT kFileSaveAsCommand = 57604;
    static constexpr Win::UINT kAppAboutCommand = 57664;
    static constexpr Win::UINT kAppExitCommand = 57665;
    // Longer title texts keep their end, after "...".
    static constexpr std::size_t kMaxTitleText = 133;

    // What message kMsgOpenHandedFiles points to (lParam): the files a later start of the
    // program handed over and their code page (QM::Encoding::kNoCodePage: none).
    struct SHandedFiles
    {
        int nCodePage = QM::Encoding::kNoCodePage;
        std::vector<std::wstring> aFiles;
    };
    // One entry of the recent-files list as the hand-over and drops read it.
    struct SRecentCodePage
    {
        std::wstring sPath;
        int nCodePage = QM::Encoding::kNoCodePage;
    };
    using RecentFilesFn = std::function<std::vector<SRecentCodePage>()>;
    // The open project (empty name: none).
    struct SProjectInfo
    {
        std::wstring sName;
        std::wstring sFolder;
    };
    using ProjectFn = std::function<SProjectInfo()>;

    // The application is not owned (it may be null while no service of it is needed). The
    // shut-down face is not owned either; it must outlive the frame's close query.
    explicit CMainFrame(QM::SDK::IApplication* pApp, IFrameShutdown* pShutdown = nullptr);
    ~CMainFrame() override;

    void SetShutdown(IFrameShutdown* pShutdown) { m_pShutdown = pShutdown; }

    // Creates the window (its creation fires the creation signals) and loads the frame: fills
    // the main toolbar and fires sigMainFrameLoaded. False when the window cannot be made.
    bool LoadFrame(const Win::RECT& rect = Win::RECT{0, 0, 1000, 700},
                   Win::DWORD dwStyle = Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE,
                   const std::wstring& sTitle = L"Quillmere");

    // Toolbars ask this before every change: CErrorChangeGUI unless the frame is in one of its
    // fill signals.
    void CheckChangeGUI() const;
    bool IsGuiChangeAllowed() const { return m_nGuiChange != 0; }

    // The shut-down question the frame asks before it closes; false keeps the program running.
    bool CanCloseFrame();

    // True for a command identifier that belongs to the command storage.
    static bool IsStorageCommand(Win::UINT nID);

    // Checks the main toolbar and lets it recompute its layout (start-up, after showing).
    void PrepareWindow();
    // The title from the open project and the active document.
    void OnUpdateFrameTitle(bool bAddToTitle);
    // The title once the project is closed: the active document's path alone.
    void OnProjectClosed();
    void UpdateFrameTitle() override;
    // The title text: the document path, with the project's name in front when the path lies in
    // the project's folder; the project name without a path; at most kMaxTitleText characters.
    static std::wstring ComposeTitleText(const SProjectInfo& project, const std::wstring& sPath);
    // Where the recent-files list and the project come from.
    void SetRecentFiles(RecentFilesFn fnRecentFiles) { m_fnRecentFiles = std::move(fnRecentFiles); }
    void SetProjectSource(ProjectFn fnProject) { m_fnProject = std::move(fnProject); }

    // Opens the handed-over files (message kMsgOpenHandedFiles); answers 0.
    int OpenHandedFiles(const SHandedFiles& files);
    // The window list: (caption, document) in natural order of the captions.
    std::vector<std::pair<std::wstring, QM::SDK::IDocument*>> GetWindowList();
    void ShowWindowList(Win::POINT ptScreen);
    // The menu of the bar area: every bar of the frame with a check mark while it is shown;
    // choosing one shows or hides it.
    void ShowBarMenu(Win::POINT ptScreen);
    // The wait cursor follows the status bar's message: up while it tells of work, down again
    // once it says "Ready"; an empty message changes nothing.
    void UpdateWaitCursor();
    // Digit runs compared by value, everything else by character code.
    static bool NaturalLess(const std::wstring& a, const std::wstring& b);

    // Tab groups. bBackFromSecond: from the second group's active window back to the first
    // (the move command); otherwise always on to the next group.
    int MoveToOtherGroup(bool bBackFromSecond);
    void CloneToOtherGroup();

    CTabController* GetTabController() const { return m_pTabController.get(); }
    CAppLookManager* GetLookManager() const { return m_pLookManager.get(); }
    // The application's document manager; null without one.
    QM::SDK::IDocManager* GetDocManagerOrNull() const;

    bool PreTranslateMessage(Win::MSG* pMsg) override;

    // The frame's members for the host's own code (the child frames route through the storage).
    CCommandsStorage* GetStorage() const { return m_pCommandsStorage.get(); }
    // The marker of the extended menu, which the frame alone keeps (null for a frame without
    // an application).
    CExtendedMenuManager* GetExtendedMenu() const { return m_pExtendedMenu.get(); }
    CQMMenu* GetMainMenu() const { return m_pMainMenu.get(); }
    Kit::CMenuBar* GetMenuBar() const { return m_pMenuBar.get(); }
    CQMBCGPStatusBar* GetQMStatusBar() const { return m_pStatusBar.get(); }
    CDocBarManager* GetBarManager() const { return m_pDocBarManager.get(); }
    COutputBar* GetQMOutputBar() const { return m_pOutputBar.get(); }

    // IBase: the application owns the frame and deletes it after its window is gone.
    void Release() override {}

    // IMainFrame
    QM::SDK::ICommandsStorage* GetCommandsStorage() override;
    QM::SDK::IHotKeyManager* GetHotKeyManager() override;
    std::wstring GetDefaultBrowserPath() override;
    QM::Base::ITimerController* GetTimerController() override;
    QM::SDK::IToolBar* GetMainToolBar() override;
    QM::SDK::IMenu* GetDocumentMenu() override;
    QM::SDK::IMenu* GetDefaultMenu() override;
    void RebuildMenu() override;
    QM::SDK::IStatusBarHandler* GetStatusBarHandler() override;
    QM::SDK::IToolBar* CreateToolBar(std::wstring sName, Win::DWORD dwDockStyle) override;
    void OnFrameShown() override {}
    QM::SDK::IDocBarManager* GetDocBarManager() override;
    Kit::CMDIFrameWnd* GetFrameWnd() override { return this; }
    int ToggleFullScreen() override;
    QM::SDK::IOutputWnd* CreateOutputWindow() override;
    QM::SDK::IDlgPropertyCtrl* CreatePropertyList() override;
    QM::SDK::IContextMenuManager* GetContextMenuManager() override;
    QM::SDK::IContextMenu* GetTabContextMenu() override;
    void BringToForeground() override;
    int MessageBoxWithLink(const std::wstring& sText, Win::UINT nType,
                           const std::wstring& sExtraCaption) override;
    void ReservedOperation() override;
    QM::SDK::IToolTipManager* GetToolTipManager() override;
    std::wstring RunHtmlWizard(const std::wstring& sWizard, QM::SDK::IWizardHandler* pHandler) override;
    QM::SDK::IOutputBar* GetOutputBar() override;
    QM::SDK::ITemplateManager* GetTemplateManager() override;
    QM::SDK::IStatusBar* GetStatusBar() override;
    QM::SDK::IChildFrame* GetActiveChildFrame() override;
    QM::SDK::IChildFrame* GetOtherGroupChildFrame() override;
    std::vector<QM::SDK::IChildFrame*> GetOtherGroupChildFrames() override;
    int MoveToOtherTabGroup() override;

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    int OnCreate() override;
    void OnClose() override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;
    void OnActivateApp(bool bActive) override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    void OnFrameMenuChanged(Win::HMENU hMenu) override;
    void OnTabContextMenu(Kit::CMDIChildWnd* pChild, Win::POINT ptScreen) override;
    void OnDropFiles(const std::vector<std::wstring>& aPaths) override;
    std::wstring OnTabTooltip(Kit::CMDIChildWnd* pChild) override;
    void OnActiveTabChanged(Kit::CMDIChildWnd* pNew, Kit::CMDIChildWnd* pOld) override;
    void OnWindowListRequest(Win::POINT ptScreen) override;
    bool OnBarAreaContextMenu(Win::POINT ptScreen) override;
    bool OnSetCursor(Win::CWnd* pWnd, Win::UINT nHitTest, Win::UINT message) override;

    // Ends the process at once with the code; a test stands in its own.
    virtual void EndProcess(int nCode);

private:
    // Opens the GUI-change window for its lifetime; it closes again even when a handler throws.
    class CGuiChangeScope;

    // The main menu in one of its fill modes; CAccessViolation before the window exists.
    QM::SDK::IMenu* MainMenuInMode(int nMode);
    // The frame's additions to the menus while its window is made.
    // The move and clone commands: in "&View" of the document menus, or in the tab menu.
    void AddTabGroupCommands(bool bTabMenu);
    // "Code collapsing" in "&Edit".
    void AddCodeCollapsingCommands();
    void AddViewCommands();
    // The encoding the recent-files list remembers for the path; null when none.
    QM::Encoding::IEnc* RecentEncoding(const std::wstring& sPath);
    // Opens one file visibly, with the encoding or detection; failures are the document
    // manager's to report and leave the other files alone.
    void OpenFile(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding);
    // The active document's path (its title without a file); empty with none.
    std::wstring ActiveDocumentPath();
    // The active host text document, or null.
    QM::SDK::IStandartDocument* ActiveStandartDocument();
    // The file-save command: saves the active standard document; nothing without one.
    void SaveActiveDocument();
    // Has the active document ask for a name and save under it.
    void SaveActiveDocumentAs();
    // Activates another window of the active view's document; false when there is none.
    bool ActivateOtherViewOfActiveDocument();

    int m_nGuiChange = 0;
    std::unique_ptr<CCommandsStorage> m_pCommandsStorage;
    std::unique_ptr<Kit::CMenuBar> m_pMenuBar;
    QM::SDK::IApplication* m_pApp = nullptr;
    IFrameShutdown* m_pShutdown = nullptr;
    // Its commands in the menus and toolbars point at it: it goes after them.
    std::unique_ptr<CTemplateManager> m_pTemplateManager;
    std::unique_ptr<QM::Browsers::CViewInBrowserManager> m_pViewInBrowser;
    std::unique_ptr<CUpdateCheck> m_pUpdateCheck;
    std::unique_ptr<CExtendedMenuManager> m_pExtendedMenu;
    boost::shared_ptr<CQMMenu> m_pMainMenu;
    std::unique_ptr<CContextMenuManager> m_pContextMenuManager;
    QM::SDK::IContextMenu* m_pTabContextMenu = nullptr;
    QM::SDK::IContextMenu* m_pWindowListMenu = nullptr;
    QM::Base::CTimerController m_timers;
    // The command images go into the kit's shared toolbar list, where toolbars draw them.
    CSharedCommandImages m_commandImages;
    // The frame's own image strip (its image 0 is the full-screen image) and that image as the
    // icon its commands carry.
    std::unique_ptr<Win::CImageList> m_pFrameImages;
    Win::HICON m_hFullScreenImage = nullptr;
    std::unique_ptr<CMainToolbar> m_pMainToolbar;
    // The status bar before its handler, the bar manager before the output bar: each goes after
    // what uses it.
    std::unique_ptr<CQMBCGPStatusBar> m_pStatusBar;
    // One level of the wait cursor, held while the status bar tells of work.
    std::unique_ptr<Win::CWaitCursor> m_pWaitCursor;
    std::unique_ptr<CStatusBarHandler> m_pStatusBarHandler;
    std::unique_ptr<CDocBarManager> m_pDocBarManager;
    std::unique_ptr<COutputBar> m_pOutputBar;
    // Toolbars components asked for (CreateToolBar); they live as long as the frame.
    std::vector<std::unique_ptr<CMainFrameDynamicToolBar>> m_aToolbars;
    // The frame's own menus: the default one (no document window) and the one shown with
    // document windows. They only tell the main menu which of its lists to show.
    Win::HMENU m_hDefaultMenu = nullptr;
    Win::HMENU m_hDocumentMenu = nullptr;
    // Set once the frame is loaded: the menus are filled and the bar follows the frame menu.
    bool m_bMenuFollowsFrame = false;
    std::unique_ptr<CTabController> m_pTabController;
    std::unique_ptr<CAppLookManager> m_pLookManager;
    // Made when the window is created (with an application); deleted here while it is alive.
    CToolTipManager* m_pToolTipManager = nullptr;
    boost::signals2::scoped_connection m_viewCreatedForToolTips;
    RecentFilesFn m_fnRecentFiles;
    ProjectFn m_fnProject;
};
