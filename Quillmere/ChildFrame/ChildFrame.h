#pragma once
// A document window of the tabbed interface: the kit's MDI child with the host's IChildFrame
// face. It holds the views of one document in its client area (under its own toolbars, if it
// has any), runs its own keyboard commands, may be hidden while its document stays open (then
// it has no tab and is not listed), and announces its life through IChildFrame's signals.

#include "Interface/SDK/IChildFrame.h"
#include "Kit/MDIChildWnd.h"
#include "Quillmere/DocManager/HostDocument.h"

#include <memory>
#include <vector>

namespace Kit
{
class CMDIFrameWnd;
}
namespace QM::SDK
{
class IApplication;
}
class CCommandsStorage;
class CResourceToolBar;

class CChildFrame : public Kit::CMDIChildWnd, public QM::SDK::IChildFrame, public QM::SDK::IHostChildFrame
{
public:
    // Command identifiers the frame runs through the command storage.
    static constexpr Win::UINT kFirstCommand = 2000;
    static constexpr Win::UINT kLastCommand = 40000;

    // The main frame is pMainFrame, or else the application's. CCriticalError
    // "m_pCommandStorage" when its command storage is not the host's.
    explicit CChildFrame(QM::SDK::IApplication* pApp, QM::SDK::IMainFrame* pMainFrame = nullptr);
    ~CChildFrame() override;

    // Creates the window in the frame for the context (kept for the client area); then the
    // application hears sigChildFrameCreated.
    bool CreateFrame(Kit::CMDIFrameWnd* pFrame, QM::SDK::CCreateContext* pContext, const std::wstring& sTitle,
                     bool bVisible = true);

    // IHostChildFrame
    void SetHidden(bool bHide, bool bRefreshTabs) override;
    bool IsVisibleFlag() const { return m_bVisible; }
    // Stores the hidden flag alone (the window is left as it is).
    void SetHiddenFlag(bool bHidden) { SetVisibleFlag(!bHidden); }
    // Set by the document while it closes the frame: activation changes are not reported.
    void SetActivationIgnored(bool bIgnore) { m_bActivationIgnored = bIgnore; }

    // IChildFrame
    void Release() override { delete this; }
    QM::SDK::IToolBar* AddToolBar(int nResourceId, const std::wstring& sName) override;
    Win::CWnd* GetSplitter() override { return nullptr; }
    QM::SDK::IStandartView* CreateStandartView() override;
    void RecalcLayout() override;
    void ActivateFrame(int nShow) override;
    void AddCommand(QM::SDK::ICommand* pCmd) override;
    QM::SDK::IStandartView* GetActiveStandartView() override;
    QM::SDK::IView* GetActiveView() override { return m_pActiveView; }
    QM::SDK::IDocument* GetDocument() override { return m_pOwnDocument; }
    void ExecuteCommand(int nId) override;
    void UpdateCommandUI(Win::CCmdUI* pCmdUI) override;
    QM::SDK::IGridControl* CreateGridControl(Win::CWnd* pParent) override;
    Win::CWnd* CreateListControl(Win::CWnd* pParent) override;
    Win::CWnd* CreateSplitter(int nRows, int nColumns) override;
    void SetActiveView(QM::SDK::IView* pView) override;
    QM::SDK::IMainFrame* GetMainFrame() override { return m_pMainFrame; }
    void SetHideOnClose(bool bHide) override { m_bHideOnClose = bHide; }

    // The document of the creation context (the class library's active document).
    QM::SDK::IDocument* GetActiveDocument() const;
    const std::vector<QM::SDK::ICommand*>& GetCommands() const { return m_aCommands; }
    std::size_t GetToolBarCount() const { return m_aToolBars.size(); }

    bool PreTranslateMessage(Win::MSG* pMsg) override;
    // The pane the client area shows (the keyboard goes there when the frame becomes active).
    Win::CWnd* GetFocusWnd() override;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    bool OnCreateClient() override;
    void OnMDIActivate(bool bActivate, Win::CWnd* pActivate, Win::CWnd* pDeactivate) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    class CBody;
    // Lays the frame's toolbars out along the top of the client area and the view below them.
    void LayoutBody();
    // The window carrying the main pane's identifier, else the frame's view.
    Win::CWnd* MainPane() const;
    bool IsHostTextView() const;
    // Closing a window can bring another one up; frames whose documents are hidden must stay
    // hidden.
    void HideHiddenFramesAgain();
    // Every change of m_bVisible goes through here, so that the frames whose documents are
    // hidden are known without asking every open document.
    void SetVisibleFlag(bool bVisible);
    Win::CWnd* MakeView(QM::SDK::CCreateContext* pContext);

    QM::SDK::IApplication* m_pApp;
    QM::SDK::IMainFrame* m_pMainFrame = nullptr;
    CCommandsStorage* m_pCommandStorage = nullptr;
    std::unique_ptr<CBody> m_pBody;
    Win::CWnd* m_pView = nullptr;
    std::vector<std::unique_ptr<CResourceToolBar>> m_aToolBars;
    // Toolbars taken off the frame while its window goes; deleted once every window is gone.
    std::vector<std::unique_ptr<CResourceToolBar>> m_aGoneToolBars;
    std::vector<QM::SDK::ICommand*> m_aCommands;
    QM::SDK::CCreateContext* m_pContext = nullptr;
    QM::SDK::IDocTemplate* m_pTemplate = nullptr;
    QM::SDK::IDocument* m_pOwnDocument = nullptr;
    QM::SDK::IView* m_pActiveView = nullptr;
    bool m_bVisible = true;
    bool m_bHideOnClose = false;
    bool m_bDestroying = false;
    bool m_bActive = false;
    bool m_bActivationIgnored = false;
};
