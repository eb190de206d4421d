#include "Plugins/Blogstead/Components/BlogsteadComponent.h"
#include "Plugins/Blogstead/Components/BXFuncArgs.h"
#include "Plugins/Blogstead/Components/Theme/BXThemePhpParser.h"
#include "Plugins/Blogstead/Components/Theme/BXWebBrowserHandlers.h"

#include "Interface/Base/Exception.h"
#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/PagePeek/IInspectorManager.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Lib/pluginkit/CreateProjectCmd.h"
#include "Logger/Logger.h"
#include "Plugins/Blogstead/Components/BXDBConnectionHandler.h"
#include "Plugins/Blogstead/Components/BlogsteadDynHelp.h"
#include "Plugins/Blogstead/Components/Project/BXProjectWizard.h"
#include "Plugins/Blogstead/Components/Project/BXProjectCreator.h"

#include <boost/bind/bind.hpp>

namespace Blogstead
{

namespace
{

CBlogsteadComponent& Component(QM::PluginKit::CPluginSpineBase& spine)
{
    return static_cast<CBlogsteadComponent&>(spine);
}

QM::Projectory::IProjectory* ProjectOf(QM::SDK::IApplication* pApp)
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApp);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    return pProject;
}

} // namespace

QM::PluginKit::SPluginDescription SBlogsteadTraits::Describe()
{
    QM::PluginKit::SPluginDescription d;
    d.sPluginName = L"Blogstead Plugin";
    d.sComponentName = L"CBlogsteadComponent";
    d.sResourceModule = L"Blogstead";
    d.nIconBitmap = 19002;
    d.crIconMask = 0x00C0C0C0; // grey
    d.sMenuCaption = L"Blogstead";
    d.sSettingsSection = L"Blogstead";
    d.sSiteSetting = L"Site";
    d.sSiteDefault = L"https://www.blogstead.example";
    d.sNewsPath = L"/news/feed/";
    d.sNewsPathSetting = L"FeedPath";
    d.sGoToSiteCaption = L"Go to ";
    d.bGoToSiteCaptionNamesHost = true;
    d.sGoToSiteCommandName = L"CGoToBXSiteCmd";
    d.sGoToSitePath = L"/";
    d.aLibraries = {{L"Blogstead", L"Blogstead", L"CBlogsteadEnableACCmd", L"BlogsteadData/blogstead_ac.xml"}};
    // Everything it does follows a document, a project or one of its commands.
    d.bLoadsOnFirstUse = true;
    return d;
}

void SBlogsteadTraits::AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands)
{
    CBlogsteadComponent& component = Component(spine);
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes;
    if (component.m_pProjectType)
        aTypes.push_back(component.m_pProjectType);
    aCommands.push_back(new QM::PluginKit::CCreateProjectCmd(spine.GetApplication(), std::move(aTypes), L"CCreateBXProjectCmd"));
}

void SBlogsteadTraits::RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine)
{
    // The help component is an optional library of the program: without it the plug-in has no
    // pane to answer, and the rest of its start still runs.
    QM::SDK::IApplication* pApp = spine.GetApplication();
    QM::DynHelp::IHelpLensManager* pManager = QM::PluginKit::FindHelpManager(pApp);
    if (!pManager)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"Blogstead: no help component, no help provider");
        return;
    }
    pManager->AddHandler(std::make_shared<CBlogsteadDynHelpHandler>(pApp));
}

void SBlogsteadTraits::RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine)
{
    // The site's objects and the project type in one step, before the spine names the library:
    // the document manager, the preview manager, the reparse rule, the include navigation and the
    // project type, in that order.
    CBlogsteadComponent& component = Component(spine);
    QM::SDK::IApplication* pApp = spine.GetApplication();
    component.Stop();
    component.m_pDocManager = std::make_unique<CBXDocManager>(pApp);
    InstallArgumentSlots(*component.m_pDocManager);
    InstallThemeSlots(*component.m_pDocManager);
    if (component.m_parts.fnRegisterPreviewManager)
        component.m_parts.fnRegisterPreviewManager(component);
    component.m_csManager.Init(pApp);
    if (component.m_parts.fnInitGoToInclude)
        component.m_parts.fnInitGoToInclude(component);
    if (component.m_parts.fnCreateProjectType)
        component.m_pProjectType = component.m_parts.fnCreateProjectType(component);
    QM::Projectory::IProjectory* pProject = ProjectOf(pApp);
    if (component.m_pProjectType)
        pProject->RegisterProjectType(component.m_pProjectType);
    using boost::placeholders::_1;
    component.m_projectOpened =
        pProject->sigProjectOpened.connect(boost::bind(&CBlogsteadComponent::OnProjectOpened, &component, _1));
    component.m_pDocManager->SetBlogsteadCompletion(spine.IsCompletionEnabled());
    // A start again in this process: the spine read the tables for the manager before, so this
    // one reads its own now.
    if (spine.AreTablesLoaded())
        component.m_pDocManager->LoadCompletionTable();
}

void SBlogsteadTraits::HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                                   std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pComponent)
{
    CBlogsteadComponent& component = Component(spine);
    auto pHandler = std::make_shared<CBXDBConnectionHandler>(spine.GetApplication());
    std::function<void()> fnTakeBack = QM::PluginKit::HandOverConnector(pHandler, pComponent);
    if (!fnTakeBack)
        throw QM::Base::CCriticalError(L"Bad sweak pointer", __LINE__, __FILE__);
    component.m_pDbHandler = std::move(pHandler);
    component.m_fnTakeBackDbHandler = std::move(fnTakeBack);
}

void SBlogsteadTraits::LoadTables(QM::PluginKit::CPluginSpineBase& spine)
{
    if (CBXDocManager* pDocs = Component(spine).GetDocManager())
        pDocs->LoadCompletionTable();
}

void SBlogsteadTraits::OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn)
{
    if (CBXDocManager* pDocs = Component(spine).GetDocManager())
        pDocs->SetBlogsteadCompletion(bOn);
}

void SBlogsteadTraits::OnShutdown(QM::PluginKit::CPluginSpineBase& spine)
{
    Component(spine).Stop();
}

void CBlogsteadComponent::Stop()
{
    m_projectOpened.disconnect();
    // The inspector manager keeps the preview manager, and the preview its pages: none reaches
    // the builder that goes with the document manager.
    if (m_pWBManager)
        m_pWBManager->Detach();
    m_pWBManager.reset();
    m_csManager.Disconnect();
    m_goToInclude.Disconnect();
    if (m_pDocManager)
        m_pDocManager->Disconnect();
    // The manager keeps a plain pointer: the handler leaves it before it goes.
    if (m_fnTakeBackDbHandler)
        std::exchange(m_fnTakeBackDbHandler, {})();
    m_pDbHandler.reset();
    m_pProjectType.reset();
}

CBlogsteadComponent::CBlogsteadComponent()
{
    // A program without the preview has no preview to give the theme files to.
    m_parts.fnRegisterPreviewManager = [](CBlogsteadComponent& component)
    {
        std::shared_ptr<QM::PagePeek::IWebBrowserComponent> pWeb;
        try
        {
            pWeb = std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(
                component.GetApplication()->GetComponent(L"IWebBrowserComponent"));
        }
        catch (const QM::Base::CException&)
        {
        }
        QM::PagePeek::IInspectorManager* pInspectors = pWeb ? pWeb->GetInspectorManager() : nullptr;
        if (!pInspectors)
            return;
        component.m_pWBManager = std::make_shared<CBXThemeWBManager>(*component.m_pDocManager);
        pInspectors->AddHandler(component.m_pWBManager);
    };
    m_parts.fnInitGoToInclude = [](CBlogsteadComponent& component)
    {
        component.m_goToInclude.Init(component.GetApplication(),
                                     [&component]
                                     {
                                         CBXDocManager* pDocs = component.GetDocManager();
                                         return pDocs ? pDocs->GetSiteFolder() : std::wstring();
                                     });
    };
    m_parts.fnCreateProjectType = [](CBlogsteadComponent& component) -> std::shared_ptr<QM::Projectory::IProjectType>
    {
        auto pType = std::make_shared<CBXProjectType>();
        pType->Init(component.GetApplication());
        auto pCreator = std::make_shared<CBXProjectCreator>();
        pCreator->Init(component.GetApplication());
        pType->SetCreator(std::move(pCreator));
        return pType;
    };
}

CBlogsteadComponent::~CBlogsteadComponent()
{
    Stop();
    m_pDocManager.reset();
}

void CBlogsteadComponent::OnProjectOpened(QM::Projectory::IProjectory*)
{
    if (m_pDocManager && m_pDocManager->IsSiteOpen())
        EnsureTablesLoaded();
}

} // namespace Blogstead
