#include "Plugins/Brisk/Components/BriskComponent.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Plugins/Brisk/Components/BriskCommands.h"
#include "Plugins/Brisk/Components/BriskDBConnectionHandler.h"
#include "Plugins/Brisk/Components/BriskDynHelp.h"
#include "Plugins/Brisk/Components/BriskEndpoints.h"
#include "Plugins/Brisk/Components/Project/BriskProjectType.h"

namespace
{

CBriskComponent& Component(QM::PluginKit::CPluginSpineBase& spine)
{
    return static_cast<CBriskComponent&>(spine);
}

void Run(const SBriskParts::Step& fnStep, CBriskComponent& component)
{
    if (fnStep)
        fnStep(component);
}

} // namespace

QM::PluginKit::SPluginDescription SBriskTraits::Describe()
{
    QM::PluginKit::SPluginDescription d;
    d.sPluginName = L"Brisk Plugin";
    d.sComponentName = L"CBriskComponent";
    d.sResourceModule = L"Brisk";
    d.nIconBitmap = 1001;
    d.crIconMask = 0x00C0C0C0; // RGB(192, 192, 192)
    d.sMenuCaption = L"Brisk";
    d.sSettingsSection = Brisk::kSettingsSection;
    d.sSiteSetting = Brisk::kSiteUrlSetting;
    d.sSiteDefault = Brisk::kSiteUrlDefault;
    d.sGoToSiteCaption = L"Go to ";
    d.bGoToSiteCaptionNamesHost = true;
    d.sGoToSiteCommandName = L"CGoToBriskSiteCmd";
    // The site's root as the framework's site names it, without a trailing slash.
    d.sGoToSitePath.clear();
    // Only Brisk 1 has a document-manager flag: Brisk 2's toggle leaves it as it stands.
    d.aLibraries = {{Brisk::kBrisk1Library, L"Brisk 1", L"CBrisk1EnableACCmd", L"BriskData/brisk1_ac.xml", true},
                    {Brisk::kBrisk2Library, L"Brisk 2", L"CBrisk2EnableACCmd", L"BriskData/brisk2_ac.xml", false}};
    return d;
}

void SBriskTraits::RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine)
{
    CBriskComponent& component = Component(spine);
    // A start again in this process: what the start before connected goes first.
    component.Stop();
    component.m_settings.Init(spine.GetApplication());
    Run(component.m_parts.fnRegisterBrisk1Help, component);
    Run(component.m_parts.fnRegisterBrisk2Help, component);
    Run(component.m_parts.fnInitDocManager, component);
}

void SBriskTraits::RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine)
{
    CBriskComponent& component = Component(spine);
    component.m_pProjectType.reset();
    if (component.m_parts.fnCreateProjectType)
        component.m_pProjectType = component.m_parts.fnCreateProjectType(component);
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(spine.GetApplication());
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    if (component.m_pProjectType)
        pProject->RegisterProjectType(component.m_pProjectType);
}

void SBriskTraits::HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                               std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager)
{
    Brisk::HandOverBriskDBConnectionHandler(Component(spine), std::move(pManager));
}

void SBriskTraits::OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn)
{
    Component(spine).m_docManager.SetCompletionEnabled(bOn);
}

void SBriskTraits::OnShutdown(QM::PluginKit::CPluginSpineBase& spine)
{
    Component(spine).Stop();
}

void CBriskComponent::Stop()
{
    m_settings.StopWaiting();
    for (boost::signals2::scoped_connection& connection : m_aConnections)
        connection.disconnect();
    m_aConnections.clear();
    for (const std::function<void()>& fnStop : std::exchange(m_aOnStop, {}))
        fnStop();
    m_pDbHandler.reset();
}

CBriskComponent::CBriskComponent()
{
    m_parts.fnRegisterBrisk1Help = &RegisterBrisk1Help;
    m_parts.fnRegisterBrisk2Help = &RegisterBrisk2Help;
    m_parts.fnInitDocManager = [](CBriskComponent& c)
    {
        c.OnStop([&c] { c.m_docManager.Disconnect(); });
        c.m_docManager.Init(c.GetApplication(), c.GetIcon(), &c.m_settings);
    };
    m_parts.fnCreateProjectType = [](CBriskComponent& c) -> std::shared_ptr<QM::Projectory::IProjectType>
    {
        auto pType = std::make_shared<Brisk::CBriskProjectType>();
        pType->Init(c.GetApplication(), &c.m_settings);
        return pType;
    };
}

CBriskComponent::~CBriskComponent()
{
    Stop();
    m_pProjectType.reset();
    m_parts = {};
}
