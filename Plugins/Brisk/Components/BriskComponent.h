#pragma once
// The Brisk plug-in's component: the one static object Brisk.so hands the host, made with the
// plug-in kit's spine ("Brisk Plugin", "CBriskComponent"). Its start runs in a fixed order: the
// settings page; the menu builder; the Brisk 1 then Brisk 2 help handlers; the document manager
// (given the icon and the settings); the project type and its registration with the project
// manager; the two preparsed libraries, "Brisk 1" then "Brisk 2" (their paths only). The features
// that later join the plug-in fill the slots of SBriskParts; an empty slot makes nothing, its
// place kept. The project manager is looked up even when no project type is made yet, so that a
// host without one stops the start at the same step whichever features have joined.

#include "Lib/pluginkit/PluginSpine.h"
#include "Plugins/Brisk/Components/BriskDocManager.h"
#include "Plugins/Brisk/Components/BriskSettings.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace QM::Projectory
{
class IProjectType;
}
namespace Brisk
{
class CBriskDBConnectionHandler;
}

class CBriskComponent;

struct SBriskTraits
{
    static QM::PluginKit::SPluginDescription Describe();
    static void AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands);
    // The settings, then the help handlers and the document manager.
    static void RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine);
    static void RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine);
    static void HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                            std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);
    static void OnShutdown(QM::PluginKit::CPluginSpineBase& spine);
    // The Brisk 1 toggle: its documents get the Brisk completion outside Brisk projects too.
    static void OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn);
};

// The steps of the features that join the plug-in's start; each gets the component, whose
// application, icon and settings are set by then.
struct SBriskParts
{
    using Step = std::function<void(CBriskComponent&)>;
    // The help handlers, given to the help manager: Brisk 1's first.
    Step fnRegisterBrisk1Help;
    Step fnRegisterBrisk2Help;
    // What the plug-in attaches to PHP documents and projects.
    Step fnInitDocManager;
    // The project type, registered with the project manager and offered by "Create Project".
    std::function<std::shared_ptr<QM::Projectory::IProjectType>(CBriskComponent&)> fnCreateProjectType;
};

class CBriskComponent : public QM::PluginKit::CPluginSpine<SBriskTraits>
{
public:
    // The document manager and the project type fill their slots.
    CBriskComponent();
    ~CBriskComponent() override;

    SBriskParts& Parts() { return m_parts; }
    Brisk::CBriskSettings& GetSettings() { return m_settings; }
    Brisk::CBriskDocManager& GetDocManager() { return m_docManager; }
    const std::shared_ptr<QM::Projectory::IProjectType>& GetProjectType() const { return m_pProjectType; }
    const std::shared_ptr<Brisk::CBriskDBConnectionHandler>& GetDbConnectionHandler() const { return m_pDbHandler; }
    void SetDbConnectionHandler(std::shared_ptr<Brisk::CBriskDBConnectionHandler> pHandler)
    {
        m_pDbHandler = std::move(pHandler);
    }

    // A signal connection of the plug-in (parser documents, project signals, the code model):
    // ended at the shutdown, or at a start again.
    void KeepConnection(boost::signals2::connection connection) { m_aConnections.emplace_back(std::move(connection)); }
    std::size_t GetConnectionCount() const { return m_aConnections.size(); }
    // Run once when the plug-in stops (its shutdown, or a start again).
    void OnStop(std::function<void()> fnStop) { m_aOnStop.push_back(std::move(fnStop)); }

private:
    friend struct SBriskTraits;
    void Stop();

    SBriskParts m_parts;
    Brisk::CBriskSettings m_settings;
    Brisk::CBriskDocManager m_docManager;
    std::shared_ptr<QM::Projectory::IProjectType> m_pProjectType;
    std::shared_ptr<Brisk::CBriskDBConnectionHandler> m_pDbHandler;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    std::vector<std::function<void()>> m_aOnStop;
};
