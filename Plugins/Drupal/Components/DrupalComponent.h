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
#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"
#include "Plugins/Drupal/Components/DrupalModuleScanner.h"
#include "Plugins/Drupal/Components/DrupalThemeEngine.h"
#include "Plugins/Drupal/Components/DrupalParts.h"

#include <boost/signals2/connection.hpp>

#include <functional>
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
class CDrupalBrowseCtrl;
class CDrupalModuleCreator;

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
    // The menu-path index, shared with the parsers of the documents the project's parse reads
    // on its worker.
    const std::shared_ptr<CDrupalMenuDataKeeper>& GetMenuPathStore() const { return m_pMenuPaths; }
    // The one module scanner, which the site project types and their wizards share.
    CDrupalModuleScanner& GetModuleScanner() { return m_moduleScanner; }
    // The theme finder the site wizards list the Drupal 6 template's themes with.
    CDrupalThemeFinder& GetThemeFinder() { return m_themeFinder; }
    // The "Drupal" bar's tree while its window lives (null before and after).
    CDrupalBrowseCtrl* GetModulesBar() const { return m_pModulesBar; }
    void SetModulesBar(CDrupalBrowseCtrl* pBar) { m_pModulesBar = pBar; }
    // Run once when the plug-in stops (its shutdown, or a start again).
    void OnStop(std::function<void()> fnStop) { m_aOnStop.push_back(std::move(fnStop)); }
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
    std::shared_ptr<CDrupalMenuDataKeeper> m_pMenuPaths = std::make_shared<CDrupalMenuDataKeeper>();
    std::vector<std::function<void()>> m_aOnStop;
    CDrupalModuleScanner m_moduleScanner;
    CDrupalThemeFinder m_themeFinder;
    CDrupalBrowseCtrl* m_pModulesBar = nullptr;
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

// "Create Module": the module generator, one the command keeps for its whole life.
class CCreateModuleCmd : public QM::SDK::CEmptyCmd
{
public:
    CCreateModuleCmd(CDrupalComponent& component, Win::HICON hIcon);
    ~CCreateModuleCmd() override;
    std::wstring GetCommandName() override { return L"CCreateModuleCmd"; }
    void Execute(int) override;
    // Left as the frame has it.
    void UpdateUI(Win::CCmdUI*) override {}
    // Null before the first run.
    CDrupalModuleCreator* GetCreator() const { return m_pCreator.get(); }

private:
    CDrupalComponent& m_component;
    std::unique_ptr<CDrupalModuleCreator> m_pCreator;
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
