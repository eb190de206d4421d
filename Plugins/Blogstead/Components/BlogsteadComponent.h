#pragma once
// The Blogstead plug-in's component: the one static object Blogstead.so hands the host, made
// with the plug-in kit's spine. Its news feed ("/news/feed/" on the site's host), its
// "Plug&ins" > "Blogstead" submenu (Create Project, "Go to " and the site's host, a separator),
// the "View" > "Autocomplete for ..." > "Blogstead" toggle of its preparsed library, the help
// provider, the document manager with the site detection and the completion table, the theme
// reparse rule and, in the second start pass, the site database connection for "MySQL Plugin".
//
// The start's steps run in this order: the news feed, the menu, the help provider, the document
// manager, the theme preview manager, the reparse rule, the include navigation, the project type,
// the "Blogstead" library. The preview manager, the include navigation and the project type are
// made by the features that build them, through the slots of SBlogsteadParts; an empty slot
// makes nothing.

#include "Interface/SDK/ICommand.h"
#include "Lib/pluginkit/PluginSpine.h"
#include "Plugins/Blogstead/Components/BXDocManager.h"
#include "Plugins/Blogstead/Components/Theme/BXThemeGoToInclude.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace QM::Projectory
{
class IProjectory;
class IProjectType;
} // namespace QM::Projectory

namespace Blogstead
{

class CBlogsteadComponent;
class CBXDBConnectionHandler;
class CBXThemeWBManager;

struct SBlogsteadTraits
{
    static QM::PluginKit::SPluginDescription Describe();
    static void AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands);
    static void RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine);
    static void RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine);
    static void HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                            std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);
    static void LoadTables(QM::PluginKit::CPluginSpineBase& spine);
    static void OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn);
    static void OnShutdown(QM::PluginKit::CPluginSpineBase& spine);
};

// The objects of the features that join the plug-in's start; an empty slot makes nothing.
struct SBlogsteadParts
{
    // The theme preview manager, given to the web-browser preview's inspector manager.
    std::function<void(CBlogsteadComponent&)> fnRegisterPreviewManager;
    // The navigation from a theme's include tag to the file it names.
    std::function<void(CBlogsteadComponent&)> fnInitGoToInclude;
    // The Blogstead project type, initialised with the application; registered with the project
    // manager and offered by "Create Project".
    std::function<std::shared_ptr<QM::Projectory::IProjectType>(CBlogsteadComponent&)> fnCreateProjectType;
};

class CBlogsteadComponent : public QM::PluginKit::CPluginSpine<SBlogsteadTraits>
{
public:
    // Fills the project type's slot.
    CBlogsteadComponent();
    ~CBlogsteadComponent() override;

    SBlogsteadParts& Parts() { return m_parts; }
    // Null before InitPlugin.
    CBXDocManager* GetDocManager() const { return m_pDocManager.get(); }
    // The theme files' preview manager; null without the web-browser preview.
    CBXThemeWBManager* GetWBManager() const { return m_pWBManager.get(); }
    CBlogsteadCSManager& GetCSManager() { return m_csManager; }
    CBXThemeGoToInclude& GetGoToInclude() { return m_goToInclude; }
    const std::shared_ptr<QM::Projectory::IProjectType>& GetProjectType() const { return m_pProjectType; }
    // The connection handler given to "MySQL Plugin"; null without one.
    CBXDBConnectionHandler* GetDbConnectionHandler() const { return m_pDbHandler.get(); }

    // A site opened is a first use of the tables.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);

private:
    friend struct SBlogsteadTraits;
    void Stop();

    SBlogsteadParts m_parts;
    std::shared_ptr<QM::Projectory::IProjectType> m_pProjectType;
    std::unique_ptr<CBXDocManager> m_pDocManager;
    std::shared_ptr<CBXThemeWBManager> m_pWBManager;
    CBlogsteadCSManager m_csManager;
    CBXThemeGoToInclude m_goToInclude;
    std::shared_ptr<CBXDBConnectionHandler> m_pDbHandler;
    std::function<void()> m_fnTakeBackDbHandler;
    boost::signals2::scoped_connection m_projectOpened;
};

} // namespace Blogstead
