#include "Quillmere/Components/StdComponent/StdComponent.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentFilesManager.h"
#include "Interface/SDK/IResourceManager.h"
#include "Interface/SDK/IToolBar.h"
#include "Quillmere/Components/StdComponent/Commands/ChangeEncoding.h"
#include "Quillmere/Components/StdComponent/Commands/CloseAll.h"
#include "Quillmere/Components/StdComponent/Commands/CopyPath.h"
#include "Quillmere/Components/StdComponent/Commands/OpenFile.h"
#include "Quillmere/Components/StdComponent/Commands/SaveCommands.h"
#include "Quillmere/Components/StdComponent/Commands/SendMessageCmd.h"
#include "Quillmere/Components/StdComponent/Commands/Windows.h"
#include "Quillmere/Components/StdComponent/Recent/RecentDocs.h"

#include <algorithm>

namespace
{

constexpr int kCtrlF4Key = 115;
constexpr int kAboutIcon = 26;
// The most entries the recent-files list may be set to keep.
constexpr int kMaxRecentLimit = 100;

CAboutCmd* NewAboutCmd(QM::SDK::IApplication* pApp)
{
    QM::SDK::IResourceManager* pResources = pApp->GetResourceManager();
    return new CAboutCmd(pResources ? pResources->GetMainIcon(kAboutIcon) : nullptr);
}

} // namespace

CStdComponent::CStdComponent() = default;
CStdComponent::~CStdComponent() = default;

void CStdComponent::InitComponent(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    m_pApp = pApp;
    if (QM::SDK::IASManager* pPrefs = pApp->GetASManager())
    {
        QM::SDK::IPreferenceTab* pPage = pPrefs->AddPreferenceTab(L"IDE/General");
        pPage->AddGroup(0, L"General:");
        m_pMaxRecent = pPrefs->AddNumberVariable(L"qm_maxrecfilessize", pPage, 10, L"Maximum recent files/projects",
                                                 Win::RECT{10, 45, 400, 65});
        m_pMaxRecent->GetViewInfo()->SetControlWidth(50);
        // A File menu holds a readable list; a number beyond it is refused, not stored.
        m_pMaxRecent->GetViewInfo()->SetLimits(0, kMaxRecentLimit);
        ApplyMaxRecent();
        m_aConnections.emplace_back(
            m_pMaxRecent->m_sigChanged.connect([this](QM::SDK::IPreferenceVariable*) { ApplyMaxRecent(); }));
    }
    // A host without a frame (a tool, a test) has no menus to fill.
    QM::SDK::IMainFrame* pFrame = nullptr;
    try
    {
        pFrame = pApp->GetMainFrame();
    }
    catch (const QM::Base::CAccessViolation&)
    {
        return;
    }
    if (!pFrame)
        return;
    m_aConnections.emplace_back(pFrame->sigFillMenu.connect([this](QM::SDK::IMenu* p) { FillMainMenu(p); }));
    m_aConnections.emplace_back(pFrame->sigFillDSMenu.connect([this](QM::SDK::IMenu* p) { FillDocumentMenu(p); }));
    m_aConnections.emplace_back(
        pFrame->sigFillToolBar.connect([this](QM::SDK::IToolBar* p) { FillToolBar(p); }));
    m_aConnections.emplace_back(
        pFrame->sigFillTabCtxMenu.connect([this](QM::SDK::IContextMenu* p) { FillTabMenu(p); }));
}

void CStdComponent::ApplyMaxRecent()
{
    QM::SDK::IQMRegistryManager* pRegistry = m_pApp->GetRegistryManager();
    QM::SDK::IRecentFilesManager* pRecent = pRegistry ? pRegistry->GetRecentFilesManager() : nullptr;
    if (pRecent && m_pMaxRecent)
        pRecent->SetMaxCount(unsigned(std::clamp(m_pMaxRecent->GetInt(), 0, kMaxRecentLimit)));
}

void CStdComponent::FillMainMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = pMenu->GetItem({});
    boost::shared_ptr<QM::SDK::IMenuItem> pFile = pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"&File"), 0);
    // "&New" is filled by the components that own the file types.
    pFile->AddSubMenu(new QM::SDK::CEmptyCmd(L"&New"), 0);
    pFile->AddCommand(new COpenDocCommand(m_pApp), 1, 0);
    pFile->AddSeparator(2);
    // The recent lists put their submenus at position 3, between these two separators: the
    // projects ahead of the files.
    if (!m_pRecentFiles)
        m_pRecentFiles = std::make_unique<CRecentFiles>(m_pApp, m_pMaxRecent);
    pFile->AddSeparator(4);
    if (!m_pRecentProjects)
        m_pRecentProjects = std::make_unique<CRecentProjects>(m_pApp, m_pMaxRecent);
    pFile->AddCommand(new CSendMessageCommand(L"E&xit", kCmdAppExit), 5, 0);
    pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"Plug&ins"), 6);
    if (!m_pWindows)
        m_pWindows = std::make_unique<CWindowsCtrl>(m_pApp);
    boost::shared_ptr<QM::SDK::IMenuItem> pHelp = pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Help"), 8);
    pHelp->AddCommand(NewAboutCmd(m_pApp), 0, 0);
}

void CStdComponent::FillDocumentMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pFile = pMenu->GetItem({L"&File"});
    pFile->AddCommand(new CSendMessageCommand(L"&Close", kCmdFileClose, kCtrlF4Key, QM::SDK::kHotKeyCtrl), 2, 0);
    pFile->AddCommand(new CCloseAllCommand(m_pApp), 3, 0);
    pFile->AddSeparator(4);
    pFile->AddCommand(new CSaveCommand(m_pApp), 5, 0);
    pFile->AddCommand(new CSaveAllCommand(m_pApp), 6, 0);
    pFile->AddCommand(new CSaveASCommand(m_pApp), 7, 0);
    pFile->AddCommand(new CChangeEncoding(m_pApp), 8, 0);
}

void CStdComponent::FillToolBar(QM::SDK::IToolBar* pToolBar)
{
    pToolBar->AddMenuButton(new COpenDocCommand(m_pApp), 0);
    pToolBar->AddButton(new CSaveCommand(m_pApp), 1, Win::RECT{}, 0);
    pToolBar->AddButton(new CSaveAllCommand(m_pApp), 2, Win::RECT{}, 0);
    pToolBar->InsertSeparator(3);
    pToolBar->AddButton(NewAboutCmd(m_pApp), -1, Win::RECT{}, 0);
}

void CStdComponent::FillTabMenu(QM::SDK::IContextMenu* pMenu)
{
    QM_CHECK_ALIVE(pMenu);
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = pMenu->GetItem({});
    pRoot->AddCommand(new CSaveCommand(m_pApp), -1, 0);
    pRoot->AddCommand(new CSaveAllCommand(m_pApp), -1, 0);
    pRoot->AddCommand(new CSaveASCommand(m_pApp), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(new CSendMessageCommand(L"&Close", kCmdFileClose), -1, 0);
    pRoot->AddCommand(new CCloseAllCommand(m_pApp), -1, 0);
    pRoot->AddCommand(new CCloseAllButThisCommand(m_pApp), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(new CCopyFileNameCommand(m_pApp), -1, 0);
    pRoot->AddCommand(new CCopyFilePathCommand(m_pApp), -1, 0);
    pRoot->AddCommand(new CCopyFileNameNPathCommand(m_pApp), -1, 0);
    pRoot->AddSeparator(-1);
}
