#pragma once
// The help component "IHelpLensComponent": it owns the help manager, the help pane and the index
// bar, docks the pane ("Dynamic Help") and the bar ("Index") at the right of the main frame,
// starts the loading of the help indexes once the frame has loaded, watches every new text view's caret, and puts
// "Context Help" (F1), "&Help" and "Help for plug-ins" at the end of "&Help" and "Context Help"
// at the end of the editor's context menu.

#include "HelpLens/Components/DynHelpSearchCtrl.h"
#include "HelpLens/Components/HelpLensCtrl.h"
#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Interface/SDK/ICommand.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace QM::SDK
{
class IBar;
class IContextMenu;
class IMainFrame;
class IMenu;
class IView;
} // namespace QM::SDK

namespace QM::Editor
{
class IEditor;
}

namespace QM::DynHelp
{

class CHelpLensManager;

class CHelpLensComponent : public IHelpLensComponent
{
public:
    CHelpLensComponent();
    ~CHelpLensComponent() override;
    CHelpLensComponent(const CHelpLensComponent&) = delete;
    CHelpLensComponent& operator=(const CHelpLensComponent&) = delete;

    void InitComponent(QM::SDK::IApplication* pApp) override;
    std::wstring GetComponentName() override { return L"IHelpLensComponent"; }
    IHelpLensManager* GetHelpLensManager() override;
    IHelpLensCtrl* GetHelpLensCtrl() override { return &m_pane; }

    CHelpLensManager* GetManager() { return m_pManager.get(); }
    CHelpLensCtrl& GetPane() { return m_pane; }
    QM::SDK::IBar* GetPaneBar() { return m_pPaneBar; }
    CDynHelpSearchCtrl& GetIndexBar() { return m_indexBar; }
    QM::SDK::IBar* GetIndexBarBar() { return m_pIndexBar; }

    void FillMenu(QM::SDK::IMenu* pMenu);
    void OnEditorAddCtxMenu(QM::SDK::IContextMenu* pMenu);
    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);
    void OnMainFrameLoaded(QM::SDK::IMainFrame* pFrame);
    void OnViewCreate(QM::SDK::IView* pView);

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    std::shared_ptr<QM::Editor::IEditor> m_pEditor;
    std::unique_ptr<CHelpLensManager> m_pManager;
    CHelpLensCtrl m_pane;
    CDynHelpSearchCtrl m_indexBar;
    QM::SDK::IBar* m_pPaneBar = nullptr;
    QM::SDK::IBar* m_pIndexBar = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

// F1: the page of the symbol at the caret, or the choice among several; greyed without documents.
class CContextHelpCmd : public QM::SDK::CEmptyCmd
{
public:
    CContextHelpCmd(CHelpLensManager* pManager, QM::SDK::IApplication* pApp)
        : CEmptyCmd(L"Context Help"), m_pManager(pManager), m_pApp(pApp)
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CContextHelpCmd"; }
    std::wstring GetCategory() override { return L"Help"; }
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

private:
    CHelpLensManager* m_pManager;
    QM::SDK::IApplication* m_pApp;
};

// "&Help": the IDE's own help, Data/Help/index.html of the program folder, in the desktop's
// browser (the help file of the Windows program cannot be shown here).
class CProgramHelpCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CProgramHelpCmd(QM::SDK::IApplication* pApp) : CEmptyCmd(L"&Help"), m_pApp(pApp) {}
    std::wstring GetCommandName() override { return L"CProgramHelpCmd"; }
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
};

// "Help for plug-ins": Data/Help/plugins.html, how a plug-in adds a help provider.
class CPluginHelpCmd : public QM::SDK::CEmptyCmd
{
public:
    CPluginHelpCmd() : CEmptyCmd(L"Help for plug-ins") {}
    std::wstring GetCommandName() override { return L"CPluginHelpCmd"; }
    std::wstring GetCategory() override { return L"Help"; }
    void Execute(int) override;
};

} // namespace QM::DynHelp
