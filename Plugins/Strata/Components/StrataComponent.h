#pragma once
// The Strata plug-in's component: the one static object Strata.so hands the host, made with the
// plug-in kit's spine ("Strata Plugin", "CStrataComponent"). Its start runs in a fixed order:
// the menu builder; the Strata 3 then Strata 2 help handlers; the YAML document factory and file
// type; the "YAML" new-file template; the document wiring, the corresponding-file navigator, the
// settings page and the console-task runner; the project type and its registration; the two
// preparsed libraries, "Strata3" then "Strata2"; the YAML colours. The features that later join
// the plug-in fill the slots of SStrataParts; an empty slot makes nothing, its place kept.

#include "Interface/SDK/ICommand.h"
#include "Lib/pluginkit/PluginSpine.h"
#include "Lib/pluginkit/template/GuestStyleBinder.h"
#include "Plugins/Strata/Components/StrataDocManager.h"
#include "Plugins/Strata/Components/StrataFileNavigator.h"
#include "Plugins/Strata/Components/StrataSettings.h"
#include "Plugins/Strata/Components/StrataTaskRunner.h"
#include "Plugins/Strata/Parsers/StrataActionsParser.h"
#include "Plugins/Strata/Parsers/StrataAppSynx.h"
#include "Plugins/Strata/Parsers/StrataTasksSynx.h"
#include "Plugins/Strata/Yaml/YamlRegions.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace QM::Projectory
{
class IProjectType;
}
namespace Strata
{
class CStDBConnectionHandler;
class CYamlFileType;
} // namespace Strata

class CStrataComponent;

struct SStrataTraits
{
    static QM::PluginKit::SPluginDescription Describe();
    static void AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands);
    // The steps between the menu builder and the project type, in their order.
    static void RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine);
    static void RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine);
    // "Strata3" before "Strata2", while the toggles stand in the other order.
    static void RegisterLibraries(QM::PluginKit::CPluginSpineBase& spine);
    static void OnInitPlugin(QM::PluginKit::CPluginSpineBase& spine);
    static void HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                            std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);
    static void OnShutdown(QM::PluginKit::CPluginSpineBase& spine);
};

// The steps of the features that join the plug-in's start; each gets the component, whose
// application, icon and settings are set by then.
struct SStrataParts
{
    using Step = std::function<void(CStrataComponent&)>;
    // The help handlers, given to the help manager: Strata 3's first.
    Step fnRegisterStrata3Help;
    Step fnRegisterStrata2Help;
    // The YAML document factory to the parser's document manager, then the YAML file type to
    // the host's.
    Step fnAddYamlFactory;
    Step fnAddYamlFileType;
    Step fnInitDocWiring;
    Step fnInitNavigator;
    Step fnInitTaskRunner;
    // The project type, registered with the project manager and offered by "Create Project".
    std::function<std::shared_ptr<QM::Projectory::IProjectType>(CStrataComponent&)> fnCreateProjectType;
    // The console-task entries of the "Strata" submenu (after "Create Project"), in their order.
    std::function<std::vector<QM::SDK::ICommand*>(CStrataComponent&)> fnCreateTaskCmds;
    Step fnLoadYamlColors;
};

class CStrataComponent : public QM::PluginKit::CPluginSpine<SStrataTraits>
{
public:
    // The YAML steps and the document wiring fill their slots; the other features' slots start empty.
    CStrataComponent();
    ~CStrataComponent() override;

    SStrataParts& Parts() { return m_parts; }
    // The project's tasks, actions and front-controller names, filled by the parsers the document
    // wiring hangs on the project's files and emptied when the project closes.
    CStrataTaskStore& GetTaskStore() { return m_tasks; }
    CStrataActionStore& GetActionStore() { return m_actions; }
    CStrataApplicationStore& GetApplicationStore() { return m_applications; }
    CStrataDocManager& GetDocManager() { return m_docManager; }
    Strata::CStrataFileNavigator& GetFileNavigator() { return m_navigator; }
    Strata::CStrataSettings& GetSettings() { return m_settings; }
    // The console tasks: "Execute Task", "Stop Task" and the project creator's runs. Its runs are
    // stopped and waited for when the plug-in stops.
    Strata::CStrataTaskRunner& GetTaskRunner() { return m_taskRunner; }
    const std::shared_ptr<QM::Projectory::IProjectType>& GetProjectType() const { return m_pProjectType; }
    const std::shared_ptr<Strata::CStDBConnectionHandler>& GetDbConnectionHandler() const { return m_pDbHandler; }
    void SetDbConnectionHandler(std::shared_ptr<Strata::CStDBConnectionHandler> pHandler)
    {
        m_pDbHandler = std::move(pHandler);
    }

    // A signal connection of the plug-in (parser documents, project signals, the code model,
    // the preferences applied): ended at the shutdown, or at a start again.
    void KeepConnection(boost::signals2::connection connection) { m_aConnections.emplace_back(std::move(connection)); }
    std::size_t GetConnectionCount() const { return m_aConnections.size(); }
    // Run once when the plug-in stops (its shutdown, or a start again).
    void OnStop(std::function<void()> fnStop) { m_aOnStop.push_back(std::move(fnStop)); }

    // The ten YAML regions every YAML document shares, for the whole run.
    Strata::CYamlRegionSet& GetYamlRegions() { return m_yamlRegions; }
    // The YAML document factory to the parser's document manager.
    void AddYamlFactory();
    // The ".yml" file type to the host's document manager.
    void AddYamlFileType();
    // The colour preference ("Yaml:<name>", group "Yaml") and the font preference
    // ("Yaml:<name>_fnt") of every YAML region, followed at every apply of the preferences; the
    // colour page's sample of the group from Plugins/StrataData/cp_strata.xml; the regions take
    // the preferences' values at once.
    void LoadYamlColors(QM::SDK::IApplication* pApplication);
    // Each region's text and background colour and its font from its preferences; the style
    // (background transparent) stays the region's own.
    void ApplyYamlColors() { m_yamlStyles.Apply(); }
    const QM::PluginKit::CGuestStyleBinder& GetYamlStyles() const { return m_yamlStyles; }

private:
    friend struct SStrataTraits;
    void Stop();
    // The document wiring to the parser's new documents, the project's open and close and the
    // code model, with the three stores and the plug-in's icon.
    void InitDocWiring();

    SStrataParts m_parts;
    // Before the wiring, whose parsers write into them.
    CStrataTaskStore m_tasks;
    CStrataActionStore m_actions;
    CStrataApplicationStore m_applications;
    CStrataDocManager m_docManager;
    Strata::CStrataFileNavigator m_navigator;
    Strata::CStrataSettings m_settings;
    Strata::CStrataTaskRunner m_taskRunner;
    std::shared_ptr<QM::Projectory::IProjectType> m_pProjectType;
    std::shared_ptr<Strata::CStDBConnectionHandler> m_pDbHandler;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    std::vector<std::function<void()>> m_aOnStop;
    Strata::CYamlRegionSet m_yamlRegions;
    QM::PluginKit::CGuestStyleBinder m_yamlStyles;
    std::unique_ptr<Strata::CYamlFileType> m_pYamlFileType;
};
