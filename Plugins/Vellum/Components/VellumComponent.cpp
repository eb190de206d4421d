#include "Plugins/Vellum/Components/VellumComponent.h"

#include "Interface/DbDesk/IProjectDBConnectionManager.h"
#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Interface/PagePeek/IInspectorManager.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Plugins/Vellum/Components/Generators/VellumGenerators.h"
#include "Plugins/Vellum/Components/Theme/VellumWebBrowserHandlers.h"
#include "Plugins/Vellum/Components/VellumDBConnectionHandler.h"
#include "Plugins/Vellum/Components/VellumDynHelp.h"
#include "Plugins/Vellum/Components/VellumLookups.h"
#include "Plugins/Vellum/Components/Project/VellumProjectCreator.h"
#include "Plugins/Vellum/Components/Project/VellumProjectWizard.h"

#include <boost/bind/bind.hpp>

namespace Vellum
{

namespace
{

CVellumComponent& Component(QM::PluginKit::CPluginSpineBase& spine)
{
    return static_cast<CVellumComponent&>(spine);
}

} // namespace

QM::PluginKit::SPluginDescription SVellumTraits::Describe()
{
    QM::PluginKit::SPluginDescription d;
    d.sPluginName = L"Vellum Plugin";
    d.sComponentName = L"CVellumComponent";
    d.sResourceModule = L"Vellum";
    d.nIconBitmap = 21001;
    d.crIconMask = 0x00C0C0C0; // grey
    d.sMenuCaption = L"Vellum";
    d.sSettingsSection = L"Vellum";
    d.sSiteSetting = L"Site";
    d.sSiteDefault = L"https://www.vellum.example";
    d.sGoToSiteCaption = L"Go to ";
    d.bGoToSiteCaptionNamesHost = true;
    d.sGoToSiteCommandName = L"CGoToVellumSiteCmd";
    d.sGoToSitePath = L"/";
    d.aLibraries = {{L"Vellum3", L"Vellum3", L"CVellum3EnableACCmd", L"VellumData/vellum3_ac.xml"}};
    // Everything it does follows a document (its previews and their frames), a project or one of
    // its commands.
    d.bLoadsOnFirstUse = true;
    return d;
}

void SVellumTraits::AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands)
{
    CVellumComponent& component = Component(spine);
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes;
    if (component.m_pProjectType)
        aTypes.push_back(component.m_pProjectType);
    aCommands.push_back(new CCreateVellumProjectCmd(spine.GetApplication(), std::move(aTypes)));
    aCommands.push_back(
        new CVellumGeneratorCmd(component, L"Create Module", L"CVellumModeuleCreatorCmd", &SVellumParts::fnCreateModule));
    aCommands.push_back(new CVellumGeneratorCmd(component, L"Create Component", L"CVellumComponentCreatorCmd",
                                                &SVellumParts::fnCreateComponent));
}

void SVellumTraits::RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine)
{
    // Unlike the optional help of other plug-ins, a program without the help component stops
    // the start here: the storage's "Can't find component IHelpLensComponent" goes on.
    QM::SDK::IApplication* pApp = spine.GetApplication();
    auto pHelp = std::dynamic_pointer_cast<QM::DynHelp::IHelpLensComponent>(pApp->GetComponent(L"IHelpLensComponent"));
    QM::DynHelp::IHelpLensManager* pManager = pHelp ? pHelp->GetHelpLensManager() : nullptr;
    if (!pManager)
        throw QM::Base::CCriticalError(L"Bad sweak pointer", __LINE__, __FILE__);
    pManager->AddHandler(std::make_shared<CVellumDynHelpHandler>(pApp));
}

void SVellumTraits::RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine)
{
    // The site's objects and the project type in one step, before the spine names the library:
    // the document manager, the preview manager, the reparse rule, the project type, the
    // release detection and the generators, in that order.
    CVellumComponent& component = Component(spine);
    QM::SDK::IApplication* pApp = spine.GetApplication();
    component.Stop();
    component.m_pDocManager = std::make_unique<CVellumDocManager>(pApp);
    component.m_pDocManager->SetItemImage(spine.GetIcon());
    if (component.m_parts.fnRegisterPreviewManager)
        component.m_parts.fnRegisterPreviewManager(component);
    component.m_csManager.Init(pApp);
    if (component.m_parts.fnCreateProjectType)
        component.m_pProjectType = component.m_parts.fnCreateProjectType(component);
    QM::Projectory::IProjectory* pProject = ProjectOf(pApp);
    if (component.m_pProjectType)
        pProject->RegisterProjectType(component.m_pProjectType);
    using boost::placeholders::_1;
    component.m_projectOpened =
        pProject->sigProjectOpened.connect(boost::bind(&CVellumComponent::OnProjectOpened, &component, _1));
    if (component.m_parts.fnInitGenerators)
        component.m_parts.fnInitGenerators(component);
    // A start again in this process: the toggle's state of the host before is gone with it.
    component.m_pDocManager->SetVellum3Completion(spine.IsCompletionEnabled());
}

void SVellumTraits::HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                                std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pComponent)
{
    CVellumComponent& component = Component(spine);
    const auto pManager = std::dynamic_pointer_cast<QM::DbDesk::IProjectDBConnectionManager>(pComponent);
    if (!pManager)
        throw QM::Base::CCriticalError(L"Bad sweak pointer", __LINE__, __FILE__);
    auto pHandler = std::make_shared<CVellumDBConnectionHandler>(spine.GetApplication());
    pHandler->FollowProjectClose();
    pManager->AddHandler(pHandler.get());
    component.m_pDbHandler = std::move(pHandler);
    component.m_wDbManager = pComponent;
}

void SVellumTraits::LoadTables(QM::PluginKit::CPluginSpineBase& spine)
{
    if (CVellumDocManager* pDocs = Component(spine).GetDocManager())
        pDocs->GetFuncTypesLoader().LoadFuncTypes();
}

void SVellumTraits::OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn)
{
    if (CVellumDocManager* pDocs = Component(spine).GetDocManager())
        pDocs->SetVellum3Completion(bOn);
}

void SVellumTraits::OnShutdown(QM::PluginKit::CPluginSpineBase& spine)
{
    Component(spine).Stop();
}

void CVellumComponent::Stop()
{
    m_projectOpened.disconnect();
    // The inspector manager keeps the preview manager, and the preview its pages: none reaches
    // the builder that goes with the document manager.
    if (m_pWBManager)
        m_pWBManager->Detach();
    m_pWBManager.reset();
    m_csManager.Disconnect();
    if (m_pDocManager)
        m_pDocManager->Disconnect();
    if (m_pDbHandler)
    {
        // The manager keeps a plain pointer: the handler leaves it before it goes.
        if (const auto pManager = std::dynamic_pointer_cast<QM::DbDesk::IProjectDBConnectionManager>(m_wDbManager.lock()))
            pManager->RemoveHandler(m_pDbHandler.get());
        m_pDbHandler->StopFollowing();
        m_pDbHandler->Clear();
        m_pDbHandler.reset();
    }
    m_wDbManager.reset();
    m_pProjectType.reset();
}

CVellumComponent::CVellumComponent()
    : m_ModuleCreator(std::make_unique<CVellumModuleCreator>()),
      m_ComponentWizard(std::make_unique<CVellumComponentWizard>())
{
    // A program without the preview has no preview to give the templates to.
    m_parts.fnRegisterPreviewManager = [](CVellumComponent& component)
    {
        QM::SDK::IApplication* pApp = component.GetApplication();
        std::shared_ptr<QM::PagePeek::IWebBrowserComponent> pWeb;
        try
        {
            pWeb = std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(pApp->GetComponent(L"IWebBrowserComponent"));
        }
        catch (const QM::Base::CException&)
        {
        }
        QM::PagePeek::IInspectorManager* pInspectors = pWeb ? pWeb->GetInspectorManager() : nullptr;
        if (!pInspectors)
            return;
        QM::SyntaxParser::ISynxDocumentManager* pDocuments = nullptr;
        try
        {
            pDocuments = ParserOf(pApp)->GetSynxDocManager();
        }
        catch (const QM::Base::CException&)
        {
            // The pages are shown without the inspector's tree then.
        }
        component.m_pWBManager = std::make_shared<CVellumThemeWBManager>(
            pApp, pDocuments, component.GetDocManager()->GetPreviewBuilder(), pWeb->GetUIManager());
        pInspectors->AddHandler(component.m_pWBManager);
    };
    m_parts.fnCreateProjectType = [](CVellumComponent& component) -> std::shared_ptr<QM::Projectory::IProjectType>
    {
        auto pType = std::make_shared<CVellumProjectType>();
        pType->Init(component.GetApplication());
        auto pCreator = std::make_shared<CVellumProjectCreator>();
        pCreator->Init(component.GetApplication());
        pType->SetCreator(std::move(pCreator));
        return pType;
    };
    // The module wizard first, then the component's; both propose the release of the site
    // opened last.
    m_parts.fnInitGenerators = [](CVellumComponent& component)
    {
        const auto release = [&component] { return component.GetDetectedRelease(); };
        component.m_ModuleCreator->Init(component.GetApplication());
        component.m_ModuleCreator->SetReleaseSource(release);
        component.m_ComponentWizard->Init(component.GetApplication());
        component.m_ComponentWizard->SetReleaseSource(release);
    };
    m_parts.fnCreateModule = [](CVellumComponent& component) { component.m_ModuleCreator->RunWizard(); };
    m_parts.fnCreateComponent = [](CVellumComponent& component) { component.m_ComponentWizard->RunWizard(); };
}

CVellumComponent::~CVellumComponent()
{
    Stop();
    m_pDocManager.reset();
}

void CVellumComponent::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    if (!pProject)
        return;
    std::wstring sFolder = pProject->GetProjectFilePath();
    const std::size_t nSlash = sFolder.find_last_of(L"/\\");
    if (nSlash == std::wstring::npos)
        return;
    sFolder.erase(nSlash);
    if (sFolder.empty())
        sFolder = L"/";
    DetectVellumVersion(sFolder);
    if (m_pDocManager && m_pDocManager->IsSite())
        EnsureTablesLoaded();
}

std::wstring CVellumComponent::GetDetectedRelease() const
{
    return GetVellumVersion();
}

void CCreateVellumProjectCmd::Execute(int)
{
    ProjectOf(m_pApp)->ShowNewProjectDialog(m_aTypes);
}

void CVellumGeneratorCmd::Execute(int)
{
    if (const auto& fn = m_component.Parts().*m_pSlot)
        fn(m_component);
}

} // namespace Vellum
