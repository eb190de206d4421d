#pragma once
// The Vellum plug-in's component: the one static object Vellum.so hands the host, made with the
// plug-in kit's spine. Its "Plug&ins" > "Vellum" submenu (Create Project, Create Module, Create
// Component, "Go to " and the site's host, a separator), the "View" > "Autocomplete for ..." >
// "Vellum3" toggle of the release-3 library, the help provider, the document manager with the
// site detection, the template reparse rule, the release detection of each project opened and,
// in the second start pass, the site database connection for "MySQL Plugin".
//
// The start's steps run in this order: the menu, the help provider (a program without the help
// component stops the start here), the document manager, the template preview manager, the
// reparse rule, the project type, the release detection, the generators, the "Vellum3" library.
// The preview manager, the project type and the generators are made by the features that build
// them, through the slots of SVellumParts; an empty slot makes nothing.

#include "Interface/SDK/ICommand.h"
#include "Lib/pluginkit/PluginSpine.h"
#include "Plugins/Vellum/Components/VellumDocManager.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace QM::Projectory
{
class IProjectory;
class IProjectType;
} // namespace QM::Projectory

namespace Vellum
{

class CVellumComponent;
class CVellumComponentWizard;
class CVellumDBConnectionHandler;
class CVellumModuleCreator;
class CVellumThemeWBManager;

struct SVellumTraits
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
struct SVellumParts
{
    // The template preview manager, given to the web-browser preview's inspector manager.
    std::function<void(CVellumComponent&)> fnRegisterPreviewManager;
    // The Vellum project type, initialised with the application; registered with the project
    // manager and offered by "Create Project".
    std::function<std::shared_ptr<QM::Projectory::IProjectType>(CVellumComponent&)> fnCreateProjectType;
    // The module and component generators' set-up with the application.
    std::function<void(CVellumComponent&)> fnInitGenerators;
    // "Create Module" and "Create Component".
    std::function<void(CVellumComponent&)> fnCreateModule;
    std::function<void(CVellumComponent&)> fnCreateComponent;
};

class CVellumComponent : public QM::PluginKit::CPluginSpine<SVellumTraits>
{
public:
    // Fills the project type's slot with the Vellum site type and the generators' slots with the
    // module and component wizards.
    CVellumComponent();
    ~CVellumComponent() override;

    SVellumParts& Parts() { return m_parts; }
    // Null before InitPlugin.
    CVellumDocManager* GetDocManager() const { return m_pDocManager.get(); }
    // The templates' preview manager; null without the web-browser preview.
    CVellumThemeWBManager* GetWBManager() const { return m_pWBManager.get(); }
    CVellumCSManager& GetCSManager() { return m_csManager; }
    const std::shared_ptr<QM::Projectory::IProjectType>& GetProjectType() const { return m_pProjectType; }
    // The connection handler given to "MySQL Plugin"; null without one.
    CVellumDBConnectionHandler* GetDbConnectionHandler() const { return m_pDbHandler.get(); }
    // The wizards behind "Create Module" and "Create Component", for the plug-in's whole life.
    CVellumModuleCreator& GetModuleCreator() const { return *m_ModuleCreator; }
    CVellumComponentWizard& GetComponentWizard() const { return *m_ComponentWizard; }

    // Reads the release of the site whose project file was opened (its folder).
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    // GetVellumVersion of the library the component lives in (a test linking the plug-in's
    // classes has a cache of its own).
    virtual std::wstring GetDetectedRelease() const;

private:
    friend struct SVellumTraits;
    void Stop();

    SVellumParts m_parts;
    std::shared_ptr<QM::Projectory::IProjectType> m_pProjectType;
    std::unique_ptr<CVellumDocManager> m_pDocManager;
    // Given to the preview's inspector manager, which keeps it.
    std::shared_ptr<CVellumThemeWBManager> m_pWBManager;
    CVellumCSManager m_csManager;
    std::shared_ptr<CVellumDBConnectionHandler> m_pDbHandler;
    std::weak_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> m_wDbManager;
    boost::signals2::scoped_connection m_projectOpened;
    std::unique_ptr<CVellumModuleCreator> m_ModuleCreator;
    std::unique_ptr<CVellumComponentWizard> m_ComponentWizard;
};

// "Create Project": the project manager's New Project dialog offering the Vellum type only.
class CCreateVellumProjectCmd : public QM::SDK::CEmptyCmd
{
public:
    CCreateVellumProjectCmd(QM::SDK::IApplication* pApp, std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes)
        : CEmptyCmd(L"Create Project"), m_pApp(pApp), m_aTypes(std::move(aTypes))
    {
    }
    std::wstring GetCommandName() override { return L"CCreateVellumProjectCmd"; }
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> m_aTypes;
};

// "Create Module" and "Create Component": the generators of the component's slots.
class CVellumGeneratorCmd : public QM::SDK::CEmptyCmd
{
public:
    CVellumGeneratorCmd(CVellumComponent& component, std::wstring sCaption, std::wstring sCommandName,
                        std::function<void(CVellumComponent&)> SVellumParts::*pSlot)
        : CEmptyCmd(std::move(sCaption)), m_component(component), m_sCommandName(std::move(sCommandName)), m_pSlot(pSlot)
    {
    }
    std::wstring GetCommandName() override { return m_sCommandName; }
    void Execute(int) override;

private:
    CVellumComponent& m_component;
    std::wstring m_sCommandName;
    std::function<void(CVellumComponent&)> SVellumParts::*m_pSlot;
};

} // namespace Vellum
