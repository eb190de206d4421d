#pragma once
// The main frame as components see it: the hub through which they reach the command storage,
// the menus, toolbars, docking bars, status bar and output services, and whose signals are
// fired while the frame is built so that components can fill menus, toolbars and bars.
//
// Signal order over a start: sigMainFrameCreated, sigAddBars, sigFillMainFrameAmplaMenu,
// sigFillMenu, sigFillMenuSecondPass, sigFillDSMenu, sigFillCtxMenu, sigFillTabCtxMenu (all
// while the window is created), then sigFillToolBar and sigMainFrameLoaded (while the frame
// loads); sigActivateApp at each activation change; sigMainFrameDestroyed first when the
// frame goes. User-interface thread only.

#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace Kit
{
class CMDIFrameWnd;
}

namespace QM::Base
{
class ITimerController;
}

namespace QM::SDK
{

class ICommandsStorage;
class IHotKeyManager;
class IToolBar;
class IMenu;
class IStatusBarHandler;
class IDocBarManager;
class IOutputWnd;
class IDlgPropertyCtrl;
class IContextMenuManager;
class IContextMenu;
class IToolTipManager;
class IWizardHandler;
class IOutputBar;
class ITemplateManager;
class IStatusBar;
class IChildFrame;

class IMainFrame : public QM::Base::IBase
{
public:
    boost::signals2::signal<void(IMainFrame*)> sigMainFrameCreated;
    boost::signals2::signal<void(IMainFrame*)> sigMainFrameDestroyed;
    boost::signals2::signal<void(IMainFrame*)> sigAddBars;
    // The main menu in all-states mode: entries show whether or not a document is open.
    boost::signals2::signal<void(IMenu*)> sigFillMenu;
    boost::signals2::signal<void(IMenu*)> sigFillMenuSecondPass;
    boost::signals2::signal<void(IMenu*)> sigFillMainFrameAmplaMenu;
    // The main menu in document mode: entries show only with a document window's menu.
    boost::signals2::signal<void(IMenu*)> sigFillDSMenu;
    boost::signals2::signal<void(IToolBar*)> sigFillToolBar;
    // Keeps its place among the signals (plug-ins are built against this layout); the frame
    // never fires it.
    boost::signals2::signal<void(IMainFrame*)> sigReserved;
    boost::signals2::signal<void(IMainFrame*)> sigMainFrameLoaded;
    boost::signals2::signal<void(IContextMenuManager*)> sigFillCtxMenu;
    boost::signals2::signal<void(IContextMenu*)> sigFillTabCtxMenu;
    // Non-zero when the application becomes active.
    boost::signals2::signal<void(Win::BOOL)> sigActivateApp;

    virtual ICommandsStorage* GetCommandsStorage() = 0;
    virtual IHotKeyManager* GetHotKeyManager() = 0;
    virtual std::wstring GetDefaultBrowserPath() = 0;
    virtual QM::Base::ITimerController* GetTimerController() = 0;
    // CAccessViolation when the toolbar does not exist or is not alive.
    virtual IToolBar* GetMainToolBar() = 0;
    // The main menu in all-states mode.
    virtual IMenu* GetDocumentMenu() = 0;
    // The main menu in document mode.
    virtual IMenu* GetDefaultMenu() = 0;
    virtual void RebuildMenu() = 0;
    virtual IStatusBarHandler* GetStatusBarHandler() = 0;
    // A new dockable toolbar; buttons may be added to it only from the frame's fill signals.
    virtual IToolBar* CreateToolBar(std::wstring sName, Win::DWORD dwDockStyle) = 0;
    virtual void OnFrameShown() = 0;
    virtual IDocBarManager* GetDocBarManager() = 0;
    virtual Kit::CMDIFrameWnd* GetFrameWnd() = 0;
    virtual int ToggleFullScreen() = 0;
    // Not yet created as a window; the caller owns it.
    virtual IOutputWnd* CreateOutputWindow() = 0;
    // A property grid for a dialog of the caller's, not yet created as a window; the caller owns
    // it and ends it with Destroy.
    virtual IDlgPropertyCtrl* CreatePropertyList() = 0;
    virtual IContextMenuManager* GetContextMenuManager() = 0;
    virtual IContextMenu* GetTabContextMenu() = 0;
    virtual void BringToForeground() = 0;
    virtual int MessageBoxWithLink(const std::wstring& sText, Win::UINT nType,
                                   const std::wstring& sExtraCaption) = 0;
    // Holds its slot; always CNotImplementedYetError.
    virtual void ReservedOperation() = 0;
    virtual IToolTipManager* GetToolTipManager() = 0;
    // The wizard's page data when it ends with OK, else empty.
    virtual std::wstring RunHtmlWizard(const std::wstring& sWizard, IWizardHandler* pHandler) = 0;
    virtual IOutputBar* GetOutputBar() = 0;
    virtual ITemplateManager* GetTemplateManager() = 0;
    virtual IStatusBar* GetStatusBar() = 0;
    // The active window of the first tab group; null when it is not a host child frame.
    virtual IChildFrame* GetActiveChildFrame() = 0;
    // The active window of the second tab group; null with fewer than two groups.
    virtual IChildFrame* GetOtherGroupChildFrame() = 0;
    // The host child frames of the second tab group in tab order; empty with fewer than two.
    virtual std::vector<IChildFrame*> GetOtherGroupChildFrames() = 0;
    virtual int MoveToOtherTabGroup() = 0;

protected:
    ~IMainFrame() override { m_nValid = QM::Base::kValidDestroyed; }
};

// A toolbar was changed while the frame did not allow it: toolbars take buttons only from the
// frame's fill signals, when every component builds its part of the interface.
class CErrorChangeGUI : public QM::Base::CCriticalError
{
public:
    CErrorChangeGUI(int nLine, const std::string& sFile)
        : QM::Base::CCriticalError(std::string("Impossible change gui now"), nLine, sFile)
    {
    }
    CErrorChangeGUI(const CErrorChangeGUI&) = default;
};

} // namespace QM::SDK
