#pragma once
// The Drupal plug-in's component: the one static object Drupal.so hands the host, made with the
// plug-in kit's spine. Its "Plug&ins" > "Drupal" submenu (Create Project, Create Module, Modules
// Structure, Drupal Web Site, a separator), the "View" > "Autocomplete for ..." toggles of the
// Drupal 8, 7 and 6 libraries, the "Drupal" bar, the news feed of the CMS's site, the version
// detection of each project opened, the per-document Drupal objects, the Go To Definition of
// theme functions and the code-structure loaders. The tables are read at their first use.

#include "Interface/SDK/ICommand.h"
#include "Lib/pluginkit/PluginSpine.h"
#include "Plugins/Drupal/Components/DrupalCSLoaderManager.h"
#include "Plugins/Drupal/Components/DrupalDocComponentsManager.h"
#include "Plugins/Drupal/Components/DrupalParts.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace QM::Projectory
{
class IProjectory;
class IProjectType;
} // namespace QM::Projectory

namespace Drupal
{

class CDrupalComponent;

struct SDrupalTraits
{
    static QM::PluginKit::SPluginDescription Describe();
    static void AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands);
    static QM::SDK::IBarWnd* CreateBarWindow(QM::PluginKit::CPluginSpineBase& spine);
    static void OnBarAdded(QM::PluginKit::CPluginSpineBase& spine, QM::SDK::IBar* pBar);
    static void RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine);
    static void RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine);
    static void OnInitPlugin(QM::PluginKit::CPluginSpineBase& spine);
    static void HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                            std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);
    static void LoadTables(QM::PluginKit::CPluginSpineBase& spine);
    static void OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn);
    static void OnShutdown(QM::PluginKit::CPluginSpineBase& spine);
};

class CDrupalComponent : public QM::PluginKit::CPluginSpine<SDrupalTraits>
{
public:
    CDrupalComponent();
    ~CDrupalComponent() override;

    SDrupalParts& Parts() { return m_parts; }
    // Null before InitPlugin.
    CDrupalDocComponentsManager* GetDocComponentsManager() const { return m_pDocs.get(); }
    CDrupalCSLoaderManager& GetCSLoaderManager() { return *m_pLoaders; }
    CDrupalGoToSymbol& GetGoToSymbol() { return m_goToSymbol; }
    const std::vector<std::shared_ptr<QM::Projectory::IProjectType>>& GetProjectTypes() const { return m_aProjectTypes; }
    // The version the last project opened gave (-1: none read).
    int GetLastDetectedVersion() const { return m_nLastVersion; }

    void OnProjectOpened(QM::Projectory::IProjectory* pProject);

private:
    friend struct SDrupalTraits;
    void Start();
    void Stop();

    SDrupalParts m_parts;
    std::unique_ptr<CDrupalDocComponentsManager> m_pDocs;
    std::unique_ptr<CDrupalCSLoaderManager> m_pLoaders = std::make_unique<CDrupalCSLoaderManager>();
    CDrupalGoToSymbol m_goToSymbol;
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> m_aProjectTypes;
    boost::signals2::scoped_connection m_projectOpened;
    int m_nLastVersion = -1;
};

// "Create Project": the project manager's New Project dialog with the empty-site type.
class CCreateDrupalProjectCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CCreateDrupalProjectCmd(CDrupalComponent& component) : CEmptyCmd(L"Create Project"), m_component(component) {}
    std::wstring GetCommandName() override { return L"CCreateDrupalProjectCmd"; }
    void Execute(int) override;

private:
    CDrupalComponent& m_component;
};

// "Create Module": the module generator.
class CCreateModuleCmd : public QM::SDK::CEmptyCmd
{
public:
    CCreateModuleCmd(CDrupalComponent& component, Win::HICON hIcon)
        : CEmptyCmd(L"Create Module", hIcon), m_component(component)
    {
    }
    std::wstring GetCommandName() override { return L"CCreateModuleCmd"; }
    void Execute(int) override;
    // Left as the frame has it.
    void UpdateUI(Win::CCmdUI*) override {}

private:
    CDrupalComponent& m_component;
};

// "Modules Structure": shows the "Drupal" bar.
class CShowModulesBarCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CShowModulesBarCmd(CDrupalComponent& component) : CEmptyCmd(L"Modules Structure"), m_component(component) {}
    std::wstring GetCommandName() override { return L"CShowModulesBarCmd"; }
    void Execute(int) override;

private:
    CDrupalComponent& m_component;
};

} // namespace Drupal
