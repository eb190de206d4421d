#pragma once
// The Emberline plug-in's component: the one static object Emberline.so hands the host, made
// with the plug-in kit's spine. Its "Plug&ins" > "Emberline" submenu ("Create Project", the
// go-to-site command, a separator), the "View" > "Autocomplete for ..." > "Emberline" toggle of
// the framework's preparsed library (which also forces the document hook-up on outside a site),
// the document and project hook-up, and the slots through which the help handler, the project
// type and the database connection handler join the start.

#include "Interface/SDK/ICommand.h"
#include "Lib/pluginkit/PluginSpine.h"
#include "Plugins/Emberline/Components/DocManager/EMDocManager.h"

#include <functional>
#include <memory>
#include <vector>

namespace QM::Projectory
{
class IProjectType;
}

class CEMComponent;

struct SEMTraits
{
    static QM::PluginKit::SPluginDescription Describe();
    static void AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands);
    static void RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine);
    static void RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine);
    static void OnInitPlugin(QM::PluginKit::CPluginSpineBase& spine);
    static void HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                            std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);
    static void OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn);
    static void OnShutdown(QM::PluginKit::CPluginSpineBase& spine);
};

// The objects of the features that join the plug-in's start; an empty slot makes nothing.
struct SEMParts
{
    // The help handler, given to the help manager.
    std::function<void(CEMComponent&)> fnRegisterHelpHandler;
    // The Emberline project type, initialised with the application; registered with the
    // project manager and offered by "Create Project".
    std::function<std::shared_ptr<QM::Projectory::IProjectType>(CEMComponent&)> fnCreateProjectType;
    // The site database connection handler given to "MySQL Plugin"'s connection manager.
    std::function<void(CEMComponent&, std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>>)> fnHandOverDbConnectionHandler;
};

class CEMComponent : public QM::PluginKit::CPluginSpine<SEMTraits>
{
public:
    // The parts are those of the plug-in's features; a test may empty or replace a slot before
    // the start.
    CEMComponent();
    ~CEMComponent() override;

    SEMParts& Parts() { return m_parts; }
    CEMDocManager& GetDocManager() { return m_docManager; }
    const std::shared_ptr<QM::Projectory::IProjectType>& GetProjectType() const { return m_pProjectType; }
    // Runs at shutdown, in the order given, once.
    void AtShutdown(std::function<void()> fn) { m_aAtShutdown.push_back(std::move(fn)); }

private:
    friend struct SEMTraits;

    void RunShutdownSteps();

    SEMParts m_parts;
    std::vector<std::function<void()>> m_aAtShutdown;
    std::shared_ptr<QM::Projectory::IProjectType> m_pProjectType;
    CEMDocManager m_docManager;
};

// "Create Project": the project manager's New Project dialog offering the Emberline type.
class CCreateEMProjectCmd : public QM::SDK::CEmptyCmd
{
public:
    CCreateEMProjectCmd(QM::SDK::IApplication* pApp, std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes)
        : CEmptyCmd(L"Create Project"), m_pApp(pApp), m_aTypes(std::move(aTypes))
    {
    }
    std::wstring GetCommandName() override { return L"CCreateEMProjectCmd"; }
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> m_aTypes;
};
