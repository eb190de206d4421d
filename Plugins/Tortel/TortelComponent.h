#pragma once
// The Tortel plug-in's component: the one static object Tortel.so hands the host, made with the
// plug-in kit's spine. Its "Plug&ins" > "Tortel" submenu ("Create Project", "Create MVC", the
// go-to-site command, a separator), the "View" > "Autocomplete for ..." > "Tortel" toggle of
// the framework's preparsed library (which also switches the document hook-up on outside a
// Tortel project), the document and project hook-up with its project cache, and the slots
// through which the project type, the MVC creator, the navigation between views and controllers
// and the database connection handler join the start.

#include "Interface/SDK/ICommand.h"
#include "Lib/pluginkit/PluginSpine.h"
#include "Plugins/Tortel/Components/DocManager/TortelDocManager.h"
#include "Plugins/Tortel/Components/MVC/TortelMVCCreator.h"
#include "Plugins/Tortel/Components/Navigation/TortelCorrespondingFileHandler.h"

#include <functional>
#include <memory>
#include <vector>

namespace QM::Projectory
{
class IProjectType;
}

class CTortelComponent;

struct STortelTraits
{
    static QM::PluginKit::SPluginDescription Describe();
    static void AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands);
    static void RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine);
    static void OnInitPlugin(QM::PluginKit::CPluginSpineBase& spine);
    static void HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                            std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);
    static void OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn);
    static void OnShutdown(QM::PluginKit::CPluginSpineBase& spine);
};

// The objects of the features that join the plug-in's start; an empty slot makes nothing.
struct STortelParts
{
    // The Tortel project type, initialised with the application; registered with the project
    // manager and offered by "Create Project".
    std::function<std::shared_ptr<QM::Projectory::IProjectType>(CTortelComponent&)> fnCreateProjectType;
    // The MVC creator's set-up, and its "Create MVC" command (empty: an entry that is disabled).
    std::function<void(CTortelComponent&)> fnInitMVCCreator;
    std::function<QM::SDK::ICommand*(CTortelComponent&)> fnCreateMVCCommand;
    // The navigation between a controller's actions and their views.
    std::function<void(CTortelComponent&)> fnInitCorrespondingFileHandler;
    // The project database connection handler given to "MySQL Plugin"'s connection manager.
    std::function<void(CTortelComponent&, std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>>)> fnHandOverDbConnectionHandler;
};

class CTortelComponent : public QM::PluginKit::CPluginSpine<STortelTraits>
{
public:
    CTortelComponent();
    ~CTortelComponent() override;

    STortelParts& Parts() { return m_parts; }
    CTortelDocManager& GetDocManager() { return m_docManager; }
    CTortelMVCCreator& GetMVCCreator() { return m_mvcCreator; }
    CTortelCorrespondingFileHandler& GetCorrespondingFileHandler() { return m_fileHandler; }
    const std::shared_ptr<QM::Projectory::IProjectType>& GetProjectType() const { return m_pProjectType; }
    // A step the plug-in's shutdown runs (in the order added), for the objects it handed to others.
    void AtShutdown(std::function<void()> fn) { m_aAtShutdown.push_back(std::move(fn)); }
    void RunShutdownSteps();

private:
    friend struct STortelTraits;

    STortelParts m_parts;
    std::shared_ptr<QM::Projectory::IProjectType> m_pProjectType;
    CTortelDocManager m_docManager;
    CTortelMVCCreator m_mvcCreator;
    CTortelCorrespondingFileHandler m_fileHandler;
    std::vector<std::function<void()>> m_aAtShutdown;
};

// "Create Project": the project manager's New Project dialog offering the Tortel type.
class CCreateTortwProjectCmd : public QM::SDK::CEmptyCmd
{
public:
    CCreateTortwProjectCmd(QM::SDK::IApplication* pApp, std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes)
        : CEmptyCmd(L"Create Project"), m_pApp(pApp), m_aTypes(std::move(aTypes))
    {
    }
    ~CCreateTortwProjectCmd() override { m_aTypes.clear(); }
    std::wstring GetCommandName() override { return L"CCreateTortwProjectCmd"; }
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> m_aTypes;
};
