#include "Plugins/Emberline/EmberlineComponent.h"
#include "Plugins/Emberline/Components/Project/EMProjectType.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Plugins/Emberline/Components/DB/EMDBConnectionHandler.h"
#include "Plugins/Emberline/Components/Help/EMDynHelpHandler.h"
#include "Plugins/Emberline/EMLookups.h"

namespace
{

CEMComponent& Component(QM::PluginKit::CPluginSpineBase& spine)
{
    return static_cast<CEMComponent&>(spine);
}

} // namespace

QM::PluginKit::SPluginDescription SEMTraits::Describe()
{
    QM::PluginKit::SPluginDescription d;
    d.sPluginName = L"Emberline Plugin";
    d.sComponentName = L"CEMComponent";
    d.sResourceModule = L"Emberline";
    d.nIconBitmap = 24003;
    d.crIconMask = 0x00C0C0C0; // grey
    d.sMenuCaption = L"Emberline";
    d.sSettingsSection = L"Emberline";
    d.sSiteSetting = L"WebSite";
    d.sSiteDefault = L"https://emberline.example";
    d.sGoToSiteCaption = L"Go to emberline.example";
    d.sGoToSiteCommandName = L"CGoToEMSiteCmd";
    d.sGoToSitePath = L"/";
    d.aLibraries = {{L"Emberline", L"Emberline", L"CEmberlineEnableACCmd", L"EmberlineData/emberline_ac.xml"}};
    return d;
}

void SEMTraits::AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands)
{
    CEMComponent& component = Component(spine);
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes;
    if (component.m_pProjectType)
        aTypes.push_back(component.m_pProjectType);
    aCommands.push_back(new CCreateEMProjectCmd(spine.GetApplication(), std::move(aTypes)));
}

void SEMTraits::RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine)
{
    CEMComponent& component = Component(spine);
    if (component.m_parts.fnRegisterHelpHandler)
        component.m_parts.fnRegisterHelpHandler(component);
}

void SEMTraits::RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine)
{
    CEMComponent& component = Component(spine);
    component.m_pProjectType.reset();
    if (component.m_parts.fnCreateProjectType)
        component.m_pProjectType = component.m_parts.fnCreateProjectType(component);
    if (component.m_pProjectType)
        EMProjectOf(spine.GetApplication())->RegisterProjectType(component.m_pProjectType);
}

void SEMTraits::OnInitPlugin(QM::PluginKit::CPluginSpineBase& spine)
{
    CEMComponent& component = Component(spine);
    component.m_docManager.Init(spine.GetApplication());
    // A start again in this process: the toggle's state of the host before is gone with it.
    component.m_docManager.SetForcedEnabled(spine.IsCompletionEnabled() ? 1 : 0);
}

void SEMTraits::HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                            std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager)
{
    CEMComponent& component = Component(spine);
    if (pManager && component.m_parts.fnHandOverDbConnectionHandler)
        component.m_parts.fnHandOverDbConnectionHandler(component, std::move(pManager));
}

void SEMTraits::OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn)
{
    Component(spine).m_docManager.SetForcedEnabled(bOn ? 1 : 0);
}

void SEMTraits::OnShutdown(QM::PluginKit::CPluginSpineBase& spine)
{
    Component(spine).m_docManager.Disconnect();
    Component(spine).RunShutdownSteps();
}

CEMComponent::CEMComponent()
{
    m_parts.fnRegisterHelpHandler = RegisterEMHelpHandler;
    m_parts.fnHandOverDbConnectionHandler = HandOverEMDbConnectionHandler;
    m_parts.fnCreateProjectType = [](CEMComponent& component) -> std::shared_ptr<QM::Projectory::IProjectType>
    {
        auto pType = std::make_shared<Emberline::CEMProjectType>();
        pType->Init(component.GetApplication());
        return pType;
    };
}

void CEMComponent::RunShutdownSteps()
{
    std::vector<std::function<void()>> aSteps;
    aSteps.swap(m_aAtShutdown);
    for (const auto& fn : aSteps)
        fn();
}

CEMComponent::~CEMComponent()
{
    RunShutdownSteps();
    m_docManager.Disconnect();
    m_pProjectType.reset();
    m_docManager.Slots() = {};
}

void CCreateEMProjectCmd::Execute(int)
{
    EMProjectOf(m_pApp)->ShowNewProjectDialog(m_aTypes);
}
