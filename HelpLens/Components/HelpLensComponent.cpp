#include "HelpLens/Components/HelpLensComponent.h"

#include "HelpLens/Components/HelpLensManager.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Win/Folders.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Messages.h"
#include "Win/Shell.h"

namespace QM::DynHelp
{

namespace
{

constexpr int kRight = 2;

// A help page of our own, from the program folder whatever the document or project.
void OpenOwnHelp(const wchar_t* pszName)
{
    Win::ShellOpen(Win::GetProgramFolder() + L"/Data/Help/" + pszName);
}

} // namespace

CHelpLensComponent::CHelpLensComponent() = default;

CHelpLensComponent::~CHelpLensComponent()
{
    m_aConnections.clear();
    m_pManager.reset();
}

IHelpLensManager* CHelpLensComponent::GetHelpLensManager()
{
    return m_pManager.get();
}

void CHelpLensComponent::InitComponent(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    // Without the editor the lookup's error ends the initialisation.
    m_pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(pApp->GetComponent(L"IEditor"));
    m_aConnections.emplace_back(pApp->sigViewCreated.connect([this](QM::SDK::IView* p) { OnViewCreate(p); }));
    QM::SDK::IMainFrame* pFrame = nullptr;
    try
    {
        pFrame = pApp->GetMainFrame();
    }
    catch (const QM::Base::CException&)
    {
        // A host without a frame (a tool run): no bars or menus.
    }
    if (pFrame)
    {
        m_aConnections.emplace_back(
            pFrame->sigMainFrameLoaded.connect([this](QM::SDK::IMainFrame* p) { OnMainFrameLoaded(p); }));
        m_aConnections.emplace_back(
            pFrame->sigMainFrameCreated.connect([this](QM::SDK::IMainFrame* p) { OnMainFrameCreated(p); }));
        m_aConnections.emplace_back(pFrame->sigFillMenu.connect([this](QM::SDK::IMenu* p) { FillMenu(p); }));
    }
    m_pApp = pApp;
    m_pManager = std::make_unique<CHelpLensManager>(pApp);
}

void CHelpLensComponent::FillMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pHelp = pMenu->GetItem({L"&Help"});
    pHelp->AddCommand(new CContextHelpCmd(m_pManager.get(), m_pApp), -1, 0);
    pHelp->AddCommand(new CProgramHelpCmd(m_pApp), -1, 0);
    pHelp->AddCommand(new CPluginHelpCmd, -1, 0);
}

void CHelpLensComponent::OnEditorAddCtxMenu(QM::SDK::IContextMenu* pMenu)
{
    pMenu->GetItem({})->AddCommand(new CContextHelpCmd(m_pManager.get(), m_pApp), -1, 0);
}

void CHelpLensComponent::OnMainFrameCreated(QM::SDK::IMainFrame* pFrame)
{
    QM_CHECK_ALIVE(pFrame);
    // The editor fills its context menu while the frame fills its menus, after this: connected
    // now, after every component's own handler, "Context Help" comes at the end of it.
    if (m_pEditor)
        m_aConnections.emplace_back(m_pEditor->sigFillEditorCtxMenu.connect(
            [this](QM::SDK::IContextMenu* pMenu) { OnEditorAddCtxMenu(pMenu); }));
    if (QM::SDK::IDocBarManager* pBars = pFrame->GetDocBarManager())
    {
        m_pPaneBar = pBars->CreateBar(L"Dynamic Help", &m_pane, kRight, 0);
        m_pIndexBar = pBars->CreateBar(L"Index", &m_indexBar, kRight, 0);
    }
}

void CHelpLensComponent::OnMainFrameLoaded(QM::SDK::IMainFrame*)
{
    if (m_pManager)
    {
        // The index bar wants the indexes once it is first painted, as a text view or F1 does.
        m_indexBar.SetOnFirstShown([this] { m_pManager->WantIndexes(); });
        m_pManager->Start(m_pApp, m_pIndexBar ? &m_indexBar : nullptr, &m_pane, false);
    }
}

void CHelpLensComponent::OnViewCreate(QM::SDK::IView* pView)
{
    if (m_pManager)
        m_pManager->WatchView(pView);
}

std::vector<QM::SDK::SHotKey> CContextHelpCmd::GetDefaultHotKeys()
{
    return {QM::SDK::SHotKey{Win::VK_F1, 0}};
}

void CContextHelpCmd::Execute(int)
{
    try
    {
        if (m_pApp->GetDocManager()->GetOpenDocumentCount() > 0)
            m_pManager->ShowContextHelp();
    }
    catch (...)
    {
        // No edit view, no parser document: F1 does nothing.
    }
}

void CContextHelpCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_pApp->GetDocManager()->GetOpenDocumentCount() > 0 ? 1 : 0);
}

void CProgramHelpCmd::Execute(int)
{
    OpenOwnHelp(L"index.html");
}

void CPluginHelpCmd::Execute(int)
{
    OpenOwnHelp(L"plugins.html");
}

} // namespace QM::DynHelp
