#pragma once
// A document window of the tabbed interface as components see it. The host's document
// template makes one for every opened document; it holds the document's views, may carry its
// own toolbars and keyboard commands, may be hidden while its document stays open, and
// announces its life through the signals below, so components can add their views and react.
// User-interface thread only.

#include "Interface/Base/IBase.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Messages.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <string>

namespace Win
{
class CWnd;
}

namespace QM::SDK
{

class ICommand;
class IDocTemplate;
class IDocument;
class IGridControl;
class IMainFrame;
class IStandartView;
class IToolBar;
class IView;

// What a child frame is created for: the document, its template, and the maker of the view
// that fills the frame (the view class of the class library's creation context).
struct CCreateContext
{
    IDocument* m_pCurrentDoc = nullptr;
    IDocTemplate* m_pNewDocTemplate = nullptr;
    // Makes the view window as a child of the frame's client area; null when it cannot.
    std::function<Win::CWnd*(Win::CWnd* pParent)> m_newView;
};

class IChildFrame : public QM::Base::IBase
{
public:
    boost::signals2::signal<void(IChildFrame*)> sigActivated;
    boost::signals2::signal<void(IChildFrame*)> sigDeactivated;
    // Before every activation change of the frame: the Control key's state (high bit set while
    // it is held).
    boost::signals2::signal<void(int)> sigBeforeActivation;
    // While the window is destroyed, after the frame's commands and toolbars are gone.
    boost::signals2::signal<void(IChildFrame*)> sigDestroyed;
    // When the window's destruction starts, before anything is torn down.
    boost::signals2::signal<void(IChildFrame*)> sigDestroying;
    // A key-down message while the active view is not a host text view; a handler that sets
    // the flag consumes the message.
    boost::signals2::signal<void(Win::MSG*, int&)> sigKeyDown;
    // Whenever the frame is asked to activate itself, even when it then stays hidden.
    boost::signals2::signal<void(IChildFrame*)> sigActivateFrame;
    // Keeps its place among the members; the frame never fires it.
    boost::signals2::signal<void()> sigReserved;
    // The client area is created; a handler that sets the flag made the view itself.
    boost::signals2::signal<void(IChildFrame*, CCreateContext*, int&)> sigCreateClient;
    // The window that fills the client area, which a handler may replace.
    boost::signals2::signal<void(Win::CWnd*&)> sigAdjustClient;
    // The client area of a frame whose document is not a host text document; clearing the
    // flag keeps the default view from being made.
    boost::signals2::signal<void(IChildFrame*, int&)> sigCreateOtherClient;
    // The tooltip of one of the frame's toolbar buttons (command identifier, text, handled).
    boost::signals2::signal<void(Win::UINT, std::wstring&, int&)> sigToolTip;

    // A toolbar of the frame made from a toolbar resource; null when it cannot be made.
    virtual IToolBar* AddToolBar(int nResourceId, const std::wstring& sName) = 0;
    virtual Win::CWnd* GetSplitter() = 0;
    // A host text view inside a frame whose document is not one; null when it cannot be made.
    virtual IStandartView* CreateStandartView() = 0;
    // Ignored while the frame is being destroyed.
    virtual void RecalcLayout() = 0;
    // Comes to the front only while the frame is visible (a hidden frame stays hidden).
    virtual void ActivateFrame(int nShow) = 0;
    // Registers the command with the command storage and keeps it as a frame command: its
    // default hot keys run it while the frame has the keyboard.
    virtual void AddCommand(ICommand* pCmd) = 0;
    virtual IStandartView* GetActiveStandartView() = 0;
    // (The original interface names this operation twice; one slot serves both.)
    virtual IView* GetActiveView() = 0;
    virtual IDocument* GetDocument() = 0;
    virtual void ExecuteCommand(int nId) = 0;
    virtual void UpdateCommandUI(Win::CCmdUI* pCmdUI) = 0;
    // A new data grid whose window is a child of pParent; the frame keeps no reference to it.
    // The grid goes with its window, which goes with the parent.
    virtual IGridControl* CreateGridControl(Win::CWnd* pParent) = 0;
    // The caller owns the list.
    virtual Win::CWnd* CreateListControl(Win::CWnd* pParent) = 0;
    // A static splitter window (Win::CSplitterWnd) of that grid in the frame's client area,
    // hidden; the caller owns it. Null when it cannot be made.
    virtual Win::CWnd* CreateSplitter(int nRows, int nColumns) = 0;
    virtual void SetActiveView(IView* pView) = 0;
    virtual IMainFrame* GetMainFrame() = 0;
    virtual void SetHideOnClose(bool bHide) = 0;

protected:
    ~IChildFrame() override = default;
};

} // namespace QM::SDK
