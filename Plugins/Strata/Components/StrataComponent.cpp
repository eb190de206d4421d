#include "Plugins/Strata/Components/StrataComponent.h"
#include "Plugins/Strata/Components/StrataTemplatesACHandler.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/ITemplateManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Plugins/Strata/Components/StDBConnectionHandler.h"
#include "Plugins/Strata/Components/StrataCommands.h"
#include "Plugins/Strata/Components/StrataEndpoints.h"
#include "Plugins/Strata/Yaml/YamlFileType.h"

namespace
{

CStrataComponent& Component(QM::PluginKit::CPluginSpineBase& spine)
{
    return static_cast<CStrataComponent&>(spine);
}

void Run(const SStrataParts::Step& fnStep, CStrataComponent& component)
{
    if (fnStep)
        fnStep(component);
}

} // namespace

QM::PluginKit::SPluginDescription SStrataTraits::Describe()
{
    QM::PluginKit::SPluginDescription d;
    d.sPluginName = L"Strata Plugin";
    d.sComponentName = L"CStrataComponent";
    d.sResourceModule = L"Strata";
    d.nIconBitmap = 37101;
    d.crIconMask = 0x00FFFFFF; // white
    d.sMenuCaption = L"Strata";
    d.sSettingsSection = Strata::kSettingsSection;
    d.sSiteSetting = Strata::kSiteUrlSetting;
    d.sSiteDefault = Strata::kSiteUrlDefault;
    d.sGoToSiteCaption = L"Go to ";
    d.bGoToSiteCaptionNamesHost = true;
    d.sGoToSiteCommandName = L"CGoToStrataSiteCmd";
    d.sGoToSitePath = L"/";
    // The toggles' order; the libraries are registered Strata 3 first (RegisterLibraries).
    d.aLibraries = {{Strata::kStrata2Library, L"Strata2", L"CStrata2EnableACCmd", L"StrataData/strata2_ac.xml"},
                    {Strata::kStrata3Library, L"Strata3", L"CStrata3EnableACCmd", L"StrataData/strata3_ac.xml"}};
    return d;
}

void SStrataTraits::RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine)
{
    CStrataComponent& component = Component(spine);
    // A start again in this process: what the start before connected goes first.
    component.Stop();
    Run(component.m_parts.fnRegisterStrata3Help, component);
    Run(component.m_parts.fnRegisterStrata2Help, component);
    Run(component.m_parts.fnAddYamlFactory, component);
    Run(component.m_parts.fnAddYamlFileType, component);
    QM::SDK::IMainFrame* pFrame = nullptr;
    try
    {
        pFrame = spine.GetApplication()->GetMainFrame();
    }
    catch (const std::exception&)
    {
        // A host without a main frame has no new-file templates.
    }
    if (QM::SDK::ITemplateManager* pTemplates = pFrame ? pFrame->GetTemplateManager() : nullptr)
        pTemplates->AddTemplate(L"YAML", std::wstring(), L"yml", std::wstring(), spine.GetIcon());
    Run(component.m_parts.fnInitDocWiring, component);
    Run(component.m_parts.fnInitNavigator, component);
    component.m_settings.Init(spine.GetApplication());
    Run(component.m_parts.fnInitTaskRunner, component);
}

void SStrataTraits::RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine)
{
    CStrataComponent& component = Component(spine);
    component.m_pProjectType.reset();
    if (component.m_parts.fnCreateProjectType)
        component.m_pProjectType = component.m_parts.fnCreateProjectType(component);
    if (!component.m_pProjectType)
        return;
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(spine.GetApplication());
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    pProject->RegisterProjectType(component.m_pProjectType);
}

void SStrataTraits::RegisterLibraries(QM::PluginKit::CPluginSpineBase& spine)
{
    QM::SyntaxParser::IPreparseManager* pManager = spine.GetPreparseManager();
    const std::vector<QM::PluginKit::SPreparsedLibrary>& aLibraries = spine.GetDescription().aLibraries;
    for (auto it = aLibraries.rbegin(); it != aLibraries.rend(); ++it)
        pManager->AddLibrary(it->sName, spine.LibraryPath(*it));
}

void SStrataTraits::OnInitPlugin(QM::PluginKit::CPluginSpineBase& spine)
{
    CStrataComponent& component = Component(spine);
    Run(component.m_parts.fnLoadYamlColors, component);
}

void SStrataTraits::HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                                std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager)
{
    Strata::HandOverStDBConnectionHandler(Component(spine), std::move(pManager));
}

void SStrataTraits::OnShutdown(QM::PluginKit::CPluginSpineBase& spine)
{
    Component(spine).Stop();
}

void CStrataComponent::InitDocWiring()
{
    m_docManager.Init(GetApplication(), &m_tasks, &m_actions, &m_applications, GetIcon());
    m_docManager.TemplateSlot() = [](SStrataTemplateContext& context)
    {
        context.pCompletion->AddHandler(std::make_shared<CStrataTemplatesACHandler>(context.pActions, context.pDocument,
                                                                                    context.pApp, context.hIcon));
    };
}

void CStrataComponent::Stop()
{
    // A run's worker must not outlive the plug-in's objects it writes to.
    m_taskRunner.Shutdown();
    m_docManager.Disconnect();
    m_navigator.Disconnect();
    m_settings.StopWaiting();
    m_yamlStyles.Unbind();
    for (boost::signals2::scoped_connection& connection : m_aConnections)
        connection.disconnect();
    m_aConnections.clear();
    for (const std::function<void()>& fnStop : std::exchange(m_aOnStop, {}))
        fnStop();
    m_pDbHandler.reset();
}

CStrataComponent::~CStrataComponent()
{
    Stop();
    m_pProjectType.reset();
    m_parts = {};
    m_pYamlFileType.reset();
}
