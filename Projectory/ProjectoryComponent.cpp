#include "Projectory/ProjectoryComponent.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Polyglot/Polyglot.h"
#include "Projectory/Components/FindSymbolInWorkSpace.h"
#include "Projectory/Components/OpenFileInWorkspace.h"
#include "Projectory/Components/ProjectCommands.h"
#include "Projectory/Components/ProjectTransfer.h"
#include "Projectory/Components/ProjectTreeCommands.h"
#include "Kit/DockingBar.h"
#include "Win/File.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/MessageBox.h"

namespace QM::Projectory
{

namespace
{
constexpr Win::COLORREF kImageMask = 0x00C0C0C0; // RGB(192, 192, 192)
const wchar_t* const kModule = L"Projectory";
} // namespace

CProjectoryComponent::CProjectoryComponent() = default;

CProjectoryComponent::~CProjectoryComponent()
{
    m_aConnections.clear();
    for (Win::HICON hIcon : m_aImages)
        if (hIcon)
            Win::DestroyIcon(hIcon);
    m_nValid = QM::Base::kValidDestroyed;
}

Win::HICON CProjectoryComponent::Image(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_aImages.size()) ? m_aImages[std::size_t(nIndex)] : nullptr;
}

void CProjectoryComponent::LoadIconList()
{
    m_pImages = std::make_unique<Win::CImageList>();
    if (!m_pImages->Create(kCommandImages, 16, 7, kImageMask))
        return;
    for (int i = 0; i < m_pImages->GetImageCount(); ++i)
        m_aImages.push_back(m_pImages->ExtractIcon(i));
}

void CProjectoryComponent::InitComponent(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    LoadIconList();
    // The folder new projects go to by default; failing to make it is no reason to stop.
    try
    {
        std::wstring sProjects = pApp->GetDataFolder() + L"Projects";
        Win::CreateFolder(sProjects, true);
    }
    catch (const std::exception&)
    {
    }
    if (QM::SDK::IMainFrame* pFrame = CProjectory::FrameOf(pApp))
    {
        m_aConnections.emplace_back(
            pFrame->sigMainFrameCreated.connect([this](QM::SDK::IMainFrame* p) { OnMainFrameCreated(p); }));
        m_aConnections.emplace_back(pFrame->sigFillMenu.connect([this](QM::SDK::IMenu* p) { FillMenu(p); }));
        m_aConnections.emplace_back(pFrame->sigFillDSMenu.connect([this](QM::SDK::IMenu* p) { FillDSMenu(p); }));
        m_aConnections.emplace_back(
            pFrame->sigFillTabCtxMenu.connect([this](QM::SDK::IContextMenu* p) { FillMDIMenu(p); }));
        m_aConnections.emplace_back(pFrame->sigFillCtxMenu.connect(
            [this](QM::SDK::IContextMenuManager* p) { m_browser.FillContextMenus(p); }));
    }
    m_aConnections.emplace_back(
        m_projectory.sigItemAdded.connect([this](IProjectory::sibling_iterator it) { m_browser.OnItemAdded(it); }));
    m_aConnections.emplace_back(
        m_projectory.sigItemRemoved.connect([this](IProjectory::sibling_iterator it) { m_browser.OnItemRemoved(it); }));
    m_aConnections.emplace_back(
        m_projectory.sigItemChanged.connect([this](IProjectory::sibling_iterator it) { m_browser.OnItemChanged(it); }));
    m_aConnections.emplace_back(m_projectory.sigProjectClosed.connect([this](IProjectory* p) { m_browser.OnProjectClosed(p); }));
    m_aConnections.emplace_back(m_projectory.sigProjectOpened.connect([this](IProjectory* p) { m_browser.OnProjectOpened(p); }));
    m_aConnections.emplace_back(m_projectory.sigProjectChanged.connect([this](IProjectory* p) { m_browser.OnProjectOpened(p); }));
    m_projectory.SetProjectIcon(Win::LoadIcon(kProjectIcon, kModule));
    m_projectory.Initialise(pApp);
    m_browser.SetApplication(pApp);
    m_pApp = pApp;
    if (QM::SDK::IDocManager* pManager = pApp->GetDocManager())
        m_aConnections.emplace_back(
            pManager->sigPreOpenFile.connect([this](const std::wstring& sPath) { return OnPreOpenFile(sPath); }));
}

void CProjectoryComponent::OnMainFrameCreated(QM::SDK::IMainFrame* pFrame)
{
    QM_CHECK_ALIVE(pFrame);
    m_aConnections.emplace_back(m_projectory.sigProjectOpened.connect([this](IProjectory* p) { OnProjectOpen(p); }));
    if (QM::SDK::IDocBarManager* pBars = pFrame->GetDocBarManager())
    {
        m_pBar = pBars->CreateBar(L"Project", &m_browser, 0, 0);
        if (m_pBar)
        {
            m_aConnections.emplace_back(
                m_pBar->sigContextMenu.connect([this](Win::POINT pt) { m_browser.ShowContextMenu(pt); }));
            try
            {
                QM::SDK::IToolBar* pToolBar = m_pBar->GetToolBar(3);
                if (!pToolBar)
                    throw QM::Base::CWorkError(L"no toolbar", __LINE__, __FILE__);
                pToolBar->AddButton(new CCreateProjectCmd(&m_projectory, m_pApp, L"Create &Project...", Image(0)), 0,
                                    Win::RECT{}, 0);
                pToolBar->AddButton(new COpenProjectCmd(&m_projectory, m_pApp, Image(1)), 1, Win::RECT{}, 0);
                pToolBar->AddButton(new CReloadProjectCmd(&m_projectory, m_pApp, Image(3)), 2, Win::RECT{}, 0);
                pToolBar->AddButton(new CPropertiesCmd(&m_projectory, m_pApp, Image(2),
                                                       [this] { m_projectory.ShowProjectProperties(); }),
                                    3, Win::RECT{}, 0);
                pToolBar->AddButton(new CUploadPrjNoHotkeyCmd(m_pApp, &m_projectory, Image(4)), 4, Win::RECT{}, 0);
                pToolBar->AddButton(new CDownloadPrjNoHotkeyCmd(m_pApp, &m_projectory, Image(5)), 5, Win::RECT{}, 0);
                pToolBar->AddButton(new CCollapseAllFolders(m_pApp, &m_projectory, &m_browser, Image(6)), 6,
                                    Win::RECT{}, 0);
            }
            catch (const QM::Base::CException&)
            {
                // A bar without its toolbar still shows the project.
            }
            // Without a project the bar stays out of the way until one opens (OnProjectOpen
            // shows it): an empty tree would only take room from the documents.
            if (!m_projectory.IsOpened())
                if (auto* pDocking = dynamic_cast<Kit::CDockingBar*>(m_pBar))
                    if (Kit::CDockManager* pDock = pDocking->GetDockManager())
                        pDock->ShowBar(pDocking, false, false);
        }
    }
    sigProjectoryReady(&m_projectory);
}

void CProjectoryComponent::OnProjectOpen(IProjectory*)
{
    QM::SDK::IMainFrame* pFrame = CProjectory::FrameOf(m_pApp);
    if (m_pBar && pFrame && pFrame->GetDocBarManager())
        pFrame->GetDocBarManager()->ShowBar(m_pBar, 1);
}

void CProjectoryComponent::FillMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = pMenu->GetItem({});
    // The frame has made the popup: this gives it back.
    boost::shared_ptr<QM::SDK::IMenuItem> pProject = pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Project"), 3);
    pProject->AddCommand(new CCreateProjectCmd(&m_projectory, m_pApp, L"Create &Project...", Image(0)), 0, 0);
    pProject->AddCommand(new COpenProjectCmd(&m_projectory, m_pApp, Image(1)), 1, 0);
    pProject->AddCommand(new CCloseProjectCmd(&m_projectory, m_pApp), 2, 0);
    pProject->AddCommand(new CReloadProjectCmd(&m_projectory, m_pApp, Image(3)), 3, 0);
    pProject->AddCommand(new CPropertiesCmd(&m_projectory, m_pApp, Image(2), [this] { m_projectory.ShowProjectProperties(); }),
                         4, 0);
    pProject->AddCommand(new CCollapseAllFolders(m_pApp, &m_projectory, &m_browser, Image(6)), 5, 0);
    pProject->AddSeparator(6);
    pProject->AddCommand(new CUploadPrjCmd(m_pApp, &m_projectory, Image(4)), 7, 0);
    pProject->AddCommand(new CDownloadPrjCmd(m_pApp, &m_projectory, Image(5)), 8, 0);
    pProject->AddSeparator(9);
    pProject->AddCommand(new COpenFileInWorkspace(m_pApp), 10, 0);
    pProject->AddCommand(new CFindSymbolInWorkSpace(m_pApp), 11, 0);
    pMenu->GetItem({L"&File"})->AddCommand(new COpenProjectCmd(&m_projectory, m_pApp, Image(1)), 2, 0);
    try
    {
        pMenu->GetItem({L"&File", L"&New"})
            ->AddCommand(new CCreateProjectCmd(&m_projectory, m_pApp, L"&Project...", Image(0)), 0, 0);
    }
    catch (const QM::Base::CException&)
    {
        // A menu without "&New" offers creation from the "&Project" menu only.
    }
}

void CProjectoryComponent::FillDSMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pFile = pMenu->GetItem({L"&File"});
    pFile->AddSeparator(10);
    pFile->AddSeparator(11);
    pFile->AddCommand(new COpenInExplorerFreeCmd(m_pApp), 11, 0);
}

void CProjectoryComponent::FillMDIMenu(QM::SDK::IContextMenu* pMenu)
{
    pMenu->GetItem({})->AddCommand(new COpenInExplorerFreeCmd(m_pApp), -1, 0);
}

int CProjectoryComponent::OnPreOpenFile(const std::wstring& sPath)
{
    static const std::wstring kSuffix = L"qmpprj";
    if (sPath.size() < kSuffix.size() || sPath.compare(sPath.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return 0;
    if (sPath == m_projectory.GetProjectFilePath())
    {
        const int nAnswer = Win::MessageBox(
            nullptr, QM::Polyglot::CPolyglot::LoadStr(std::string("This project is open. Do you want to reload it?")),
            std::wstring(), Win::MB_YESNO | Win::MB_ICONQUESTION);
        if (nAnswer != Win::IDYES)
            return 1;
    }
    m_projectory.OpenProject(sPath);
    return 1;
}

} // namespace QM::Projectory
