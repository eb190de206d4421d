#include "Lib/pluginkit/PluginSpine.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IBarWnd.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/FrameworksPage.h"
#include "Logger/Logger.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Image.h"
#include "Win/Process.h"
#include "Win/Shell.h"

#include <boost/bind/bind.hpp>

namespace QM::PluginKit
{

CPluginSpineBase::CPluginSpineBase(SPluginDescription description) : m_description(std::move(description))
{
    if (std::optional<SSiteAddress> site = ParseHostSetting(m_description.sSiteDefault))
        m_site = *site;
}

CPluginSpineBase::~CPluginSpineBase()
{
    if (m_hIcon)
        Win::DestroyIcon(m_hIcon);
}

void CPluginSpineBase::SetApplication(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    if (m_pIcons || m_description.nIconBitmap == 0)
        return;
    // The plug-in's own picture only: no chain of modules is searched for a picture of the same
    // number, which another plug-in may have.
    const std::wstring sPath = Win::FindResource(L"bitmap", m_description.nIconBitmap, m_description.sResourceModule);
    const std::wstring sOwn = L":/res/" + m_description.sResourceModule + L"/";
    Win::CBitmap bitmap;
    auto pIcons = std::make_unique<Win::CImageList>();
    if (sPath.compare(0, sOwn.size(), sOwn) != 0 || !bitmap.LoadFromFile(sPath) ||
        !pIcons->Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 4) || pIcons->Add(&bitmap, m_description.crIconMask) < 0)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                m_description.sPluginName + L": no picture " +
                                    std::to_wstring(m_description.nIconBitmap) + L" of its own");
        return;
    }
    m_hIcon = pIcons->ExtractIcon(0);
    m_pIcons = std::move(pIcons);
}

Win::HICON CPluginSpineBase::GetIcon()
{
    return m_hIcon;
}

void CPluginSpineBase::InitPlugin(QM::SDK::IApplication* pApp)
{
    Init(pApp, false);
}

void CPluginSpineBase::InitPluginOnFirstUse(QM::SDK::IApplication* pApp)
{
    Init(pApp, true);
}

void CPluginSpineBase::Init(QM::SDK::IApplication* pApp, bool bFirstUse)
{
    m_pApp = pApp;
    m_pBar = nullptr;
    // A start again in this process (the library stays loaded) makes new, unchecked toggles: the
    // flag they share starts off with them.
    m_bCompletionEnabled = false;
    m_site = ReadHostSetting(pApp, m_description.sSettingsSection, m_description.sSiteSetting,
                             m_description.sSiteDefault, m_description.sPluginName);
    AddFrameworksSettingsPage(pApp);
    QM::SDK::IMainFrame* pFrame = nullptr;
    try
    {
        pFrame = bFirstUse ? nullptr : pApp->GetMainFrame();
    }
    catch (const std::exception&)
    {
        // A host without a main frame (a program run for one task) gets no menus and no bar.
    }
    using boost::placeholders::_1;
    if (pFrame)
    {
        pFrame->sigFillMenu.connect(99, boost::bind(&CPluginSpineBase::OnFillMainMenu, this, _1));
        pFrame->sigAddBars.connect(99, boost::bind(&CPluginSpineBase::OnAddBars, this, _1));
    }
    if (!bFirstUse)
        AddNewsFeed(pApp, m_site, Feed(), m_description.sPluginName);
    RegisterHelpProviders();
    RegisterProjectTypes();
    if (!bFirstUse && !m_description.aLibraries.empty())
        RegisterLibraries();
    OnInitPlugin();
}

QM::SDK::SOfferedFeed CPluginSpineBase::Feed() const
{
    return {m_description.sSettingsSection, m_description.sSiteSetting, m_description.sSiteDefault,
            m_description.sNewsPath,        m_description.sNewsPathSetting, m_description.sMenuCaption};
}

std::vector<QM::SDK::ICommand*> CPluginSpineBase::MakeMenuCommands()
{
    std::vector<QM::SDK::ICommand*> aCommands;
    AddCommands(aCommands);
    aCommands.push_back(new CGoToSiteCmd(this));
    return aCommands;
}

namespace
{

QM::SDK::SOfferedCommand DescribeCommand(QM::SDK::ICommand* pCmd)
{
    return {pCmd->GetCommandName(), pCmd->GetCaption(), pCmd->GetCategory(), pCmd->GetDefaultHotKeys(),
            pCmd->GetExtraData(),  pCmd->GetImageResourceId()};
}

} // namespace

bool CPluginSpineBase::DescribeOffer(QM::SDK::SPluginOffer& offer)
{
    offer = {};
    // A bar is made while the frame is created, and a command drawn from a bitmap has an image
    // the offer cannot keep: such a plug-in is loaded at the start.
    offer.bLoadsAtStart = !m_description.bLoadsOnFirstUse || !m_description.sBarCaption.empty();
    offer.sMenuCaption = m_description.sMenuCaption;
    for (QM::SDK::ICommand* pCmd : MakeMenuCommands())
    {
        if (pCmd->GetIcon())
            offer.bLoadsAtStart = true;
        offer.aMenu.push_back(DescribeCommand(pCmd));
        // The site setting may name another host at the next start.
        if (dynamic_cast<CGoToSiteCmd*>(pCmd) && m_description.bGoToSiteCaptionNamesHost)
        {
            offer.aMenu.back().sCaption = m_description.sGoToSiteCaption;
            offer.aMenu.back().bCaptionNamesSiteHost = true;
        }
        pCmd->Release();
    }
    offer.aMenu.emplace_back();
    for (const SPreparsedLibrary& library : m_description.aLibraries)
    {
        CEnableLibraryCmd toggle(this, library, GetIcon());
        offer.aToggles.push_back(DescribeCommand(&toggle));
        offer.aLibraries.push_back({library.sName, library.sFile});
    }
    offer.feed = Feed();
    return true;
}

QM::SDK::ICommand* CPluginSpineBase::CreateOfferedCommand(const std::wstring& sName)
{
    QM::SDK::ICommand* pFound = nullptr;
    for (QM::SDK::ICommand* pCmd : MakeMenuCommands())
    {
        if (!pFound && pCmd->GetCommandName() == sName)
            pFound = pCmd;
        else
            pCmd->Release();
    }
    if (pFound)
        return pFound;
    for (const SPreparsedLibrary& library : m_description.aLibraries)
        if (library.sCommandName == sName)
            return new CEnableLibraryCmd(this, library, GetIcon());
    return nullptr;
}

void CPluginSpineBase::RegisterLibraries()
{
    // Registration names the files only: nothing is read until a toggle is switched on.
    QM::SyntaxParser::IPreparseManager* pManager = GetPreparseManager();
    for (const SPreparsedLibrary& library : m_description.aLibraries)
        pManager->AddLibrary(library.sName, LibraryPath(library));
}

std::wstring CPluginSpineBase::LibraryPath(const SPreparsedLibrary& library) const
{
    return DataFile(m_pApp, library.sFile);
}

QM::SyntaxParser::IPreparseManager* CPluginSpineBase::GetPreparseManager()
{
    // The storage raises "Can't find component" when the parser is missing.
    auto* pParser = dynamic_cast<QM::SyntaxParser::IParserComponent*>(m_pApp->GetComponent(L"IParserComponent").get());
    QM::SyntaxParser::IPreparseManager* pManager = pParser ? pParser->GetPreparseManager() : nullptr;
    if (!pManager)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    return pManager;
}

void CPluginSpineBase::EnsureTablesLoaded()
{
    if (m_bTablesLoaded)
        return;
    m_bTablesLoaded = true;
    LoadTables();
}

void CPluginSpineBase::OnPluginsInitialized(QM::SDK::IApplication* pApp)
{
    m_bHandedOver = false;
    if (!HasDbConnectionHandler() || !pApp)
        return;
    // The plug-in works without a site database connection when anything here fails.
    try
    {
        QM::SDK::IPlugin* pMySQL = pApp->GetPlugin(L"MySQL Plugin");
        if (!pMySQL)
            return;
        HandOverDbConnectionHandler(pMySQL->GetComponent(L"IProjectDBConnectionManager"));
        m_bHandedOver = true;
    }
    catch (...)
    {
    }
}

void CPluginSpineBase::OnShutdown()
{
    OnPluginShutdown();
}

void CPluginSpineBase::OnFillMainMenu(QM::SDK::IMenu* pMenu)
{
    // A menu path the frame does not have leaves this plug-in without those entries, never the
    // frame without the handlers after this one.
    try
    {
        const boost::shared_ptr<QM::SDK::IMenuItem> pPlugins = pMenu->GetItem({L"Plug&ins"});
        const boost::shared_ptr<QM::SDK::IMenuItem> pSub =
            pPlugins->AddSubMenu(new QM::SDK::CEmptyCmd(m_description.sMenuCaption), -1);
        for (QM::SDK::ICommand* pCmd : MakeMenuCommands())
            pSub->AddCommand(pCmd, -1, 0);
        pSub->AddSeparator(-1);
    }
    catch (const QM::SDK::CMenuException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, m_description.sPluginName + L": " + e.GetMessage());
    }
    if (m_description.aLibraries.empty())
        return;
    try
    {
        const boost::shared_ptr<QM::SDK::IMenuItem> pToggles = pMenu->GetItem({L"&View", L"Autocomplete for ..."});
        for (const SPreparsedLibrary& library : m_description.aLibraries)
            pToggles->AddCommand(new CEnableLibraryCmd(this, library, GetIcon()), -1, 0);
    }
    catch (const QM::SDK::CMenuException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, m_description.sPluginName + L": " + e.GetMessage());
    }
}

void CPluginSpineBase::OnAddBars(QM::SDK::IMainFrame* pFrame)
{
    QM::SDK::IBarWnd* pWindow = CreateBarWindow();
    if (!pWindow)
        return;
    QM::SDK::IDocBarManager* pBars = pFrame ? pFrame->GetDocBarManager() : nullptr;
    if (!pBars)
    {
        pWindow->Release();
        return;
    }
    m_pBar = pBars->CreateBar(m_description.sBarCaption, pWindow, 0, 45);
    if (m_pBar)
        OnBarAdded(m_pBar);
}

CEnableLibraryCmd::CEnableLibraryCmd(CPluginSpineBase* pSpine, SPreparsedLibrary library, Win::HICON hIcon)
    : CEmptyCmd(library.sCaption, hIcon), m_pSpine(pSpine), m_library(std::move(library))
{
}

void CPluginSpineBase::SwitchLibrary(const SPreparsedLibrary& library, bool bOn)
{
    QM::SyntaxParser::IPreparseManager* pManager = GetPreparseManager();
    if (bOn)
        pManager->AttachLibrary(library.sName);
    else
        pManager->DetachLibrary(library.sName);
}

void CEnableLibraryCmd::Execute(int)
{
    m_pSpine->SwitchLibrary(m_library, !m_bChecked);
    if (m_library.bSetsCompletion)
        m_pSpine->SetCompletionEnabled(!m_bChecked);
    m_bChecked = !m_bChecked;
}

void CEnableLibraryCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->SetCheck(m_bChecked ? 1 : 0);
}

CGoToSiteCmd::CGoToSiteCmd(CPluginSpineBase* pSpine) : CEmptyCmd(pSpine->GetDescription().sGoToSiteCaption), m_pSpine(pSpine)
{
    if (pSpine->GetDescription().bGoToSiteCaptionNamesHost)
        m_sCaption += pSpine->GetSite().sHost;
}

void CGoToSiteCmd::Execute(int)
{
    QM::SDK::IApplication* pApp = m_pSpine->GetApplication();
    const std::wstring sBrowser = pApp ? pApp->GetMainFrame()->GetDefaultBrowserPath() : std::wstring();
    const std::wstring& sPath = m_pSpine->GetDescription().sGoToSitePath;
    const std::wstring sUrl = sPath.empty() ? m_pSpine->GetSite().Root() : m_pSpine->GetSite().Url(sPath);
    if (!OpenInBrowser(sBrowser, sUrl))
        QM::Log::CMessageWriter(__FILE__, __LINE__, m_pSpine->GetPluginName() + L": no browser opened " + sUrl);
}

bool OpenInBrowser(const std::wstring& sBrowser, const std::wstring& sUrl)
{
    if (sBrowser.empty())
        return Win::ShellOpen(sUrl);
    return Win::StartDetachedProgram({sBrowser, sUrl});
}

} // namespace QM::PluginKit
