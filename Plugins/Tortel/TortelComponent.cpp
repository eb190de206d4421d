#include "Plugins/Tortel/TortelComponent.h"

#include "Interface/Projectory/IProjectory.h"
#include "Plugins/Tortel/Components/DB/TortelDBConnectionHandler.h"
#include "Plugins/Tortel/Components/Project/TortelProjectType.h"
#include "Plugins/Tortel/TortelLookups.h"

namespace
{

CTortelComponent& Component(QM::PluginKit::CPluginSpineBase& spine)
{
    return static_cast<CTortelComponent&>(spine);
}

// "Create MVC" before the MVC creator has joined: shown, and disabled.
class CTortelMVCPendingCmd : public QM::SDK::CEmptyCmd
{
public:
    CTortelMVCPendingCmd() : CEmptyCmd(L"Create MVC", nullptr, 1) {}
    std::wstring GetCommandName() override { return L"CTortelMVCCreatorCmd"; }
};

} // namespace

QM::PluginKit::SPluginDescription STortelTraits::Describe()
{
    QM::PluginKit::SPluginDescription d;
    d.sPluginName = L"Tortel Plugin";
    d.sComponentName = L"CTortelComponent";
    d.sResourceModule = L"Tortel";
    d.nIconBitmap = 2000;
    d.crIconMask = 0x00C0C0C0; // grey
    d.sMenuCaption = L"Tortel";
    d.sSettingsSection = L"Tortel";
    d.sSiteSetting = L"WebSite";
    d.sSiteDefault = L"https://tortel.example";
    d.sGoToSiteCaption = L"Go to tortel.example";
    d.sGoToSiteCommandName = L"CGoToTortelSiteCmd";
    d.sGoToSitePath = L"/";
    d.aLibraries = {{L"Tortel", L"Tortel", L"CTortelEnableACCmd", L"TortelData/tortel_ac.xml"}};
    return d;
}

void STortelTraits::AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands)
{
    CTortelComponent& component = Component(spine);
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes;
    if (component.m_pProjectType)
        aTypes.push_back(component.m_pProjectType);
    aCommands.push_back(new CCreateTortwProjectCmd(spine.GetApplication(), std::move(aTypes)));
    QM::SDK::ICommand* pMVC = component.m_parts.fnCreateMVCCommand ? component.m_parts.fnCreateMVCCommand(component) : nullptr;
    aCommands.push_back(pMVC ? pMVC : new CTortelMVCPendingCmd);
}

void STortelTraits::RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine)
{
    CTortelComponent& component = Component(spine);
    // The hook-up first: a project the type creates is one the hook-up hears open.
    component.m_docManager.Init(spine.GetApplication());
    component.m_pProjectType.reset();
    if (component.m_parts.fnCreateProjectType)
        component.m_pProjectType = component.m_parts.fnCreateProjectType(component);
    if (component.m_pProjectType)
        TortelProjectOf(spine.GetApplication())->RegisterProjectType(component.m_pProjectType);
}

void STortelTraits::OnInitPlugin(QM::PluginKit::CPluginSpineBase& spine)
{
    CTortelComponent& component = Component(spine);
    // A start again in this process: the toggle's state of the host before is gone with it.
    component.m_docManager.SetEnabled(spine.IsCompletionEnabled() ? 1 : 0);
    if (component.m_parts.fnInitMVCCreator)
        component.m_parts.fnInitMVCCreator(component);
    if (component.m_parts.fnInitCorrespondingFileHandler)
        component.m_parts.fnInitCorrespondingFileHandler(component);
}

void STortelTraits::HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                                std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager)
{
    CTortelComponent& component = Component(spine);
    if (pManager && component.m_parts.fnHandOverDbConnectionHandler)
        component.m_parts.fnHandOverDbConnectionHandler(component, std::move(pManager));
}

void STortelTraits::OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn)
{
    Component(spine).m_docManager.SetEnabled(bOn ? 1 : 0);
}

void STortelTraits::OnShutdown(QM::PluginKit::CPluginSpineBase& spine)
{
    Component(spine).m_docManager.Disconnect();
    Component(spine).m_fileHandler.Disconnect();
    Component(spine).RunShutdownSteps();
}

CTortelComponent::CTortelComponent()
{
    m_parts.fnHandOverDbConnectionHandler = HandOverTortelDbConnectionHandler;
    m_parts.fnInitMVCCreator = [](CTortelComponent& component) { component.m_mvcCreator.Init(component.GetApplication()); };
    m_parts.fnInitCorrespondingFileHandler = [](CTortelComponent& component)
    { component.m_fileHandler.Init(component.GetApplication()); };
    m_parts.fnCreateMVCCommand = [](CTortelComponent& component) -> QM::SDK::ICommand*
    { return new CTortelMVCCreatorCmd(&component.m_mvcCreator); };
    m_parts.fnCreateProjectType = [](CTortelComponent& component) -> std::shared_ptr<QM::Projectory::IProjectType>
    {
        auto pType = std::make_shared<Tortel::CTortelProjectType>();
        pType->Init(component.GetApplication());
        return pType;
    };
}

void CTortelComponent::RunShutdownSteps()
{
    std::vector<std::function<void()>> aSteps;
    aSteps.swap(m_aAtShutdown);
    for (const auto& fn : aSteps)
        fn();
}

CTortelComponent::~CTortelComponent()
{
    RunShutdownSteps();
    m_docManager.Disconnect();
    m_fileHandler.Disconnect();
    m_pProjectType.reset();
    m_docManager.Slots() = {};
}

void CCreateTortwProjectCmd::Execute(int)
{
    TortelProjectOf(m_pApp)->ShowNewProjectDialog(m_aTypes);
}
