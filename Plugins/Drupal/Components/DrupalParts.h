#pragma once
// The objects the plug-in's start makes for its features, each through a factory its feature
// fills (FillDrupalParts); a factory left empty makes nothing, and the start goes on without it.

#include "Interface/SDK/ICommand.h"

#include <functional>
#include <memory>
#include <vector>

namespace QM::SDK
{
class IBar;
class IBarWnd;
class IPlugin;
template <class I> class IComponent1;
} // namespace QM::SDK
namespace QM::Projectory
{
class IProjectType;
}

namespace Drupal
{

class CDrupalComponent;

struct SDrupalParts
{
    // The modules bar's window (its owner is the bar, which releases it).
    std::function<QM::SDK::IBarWnd*(CDrupalComponent&)> fnCreateModulesBar;
    // What the modules bar adds once its bar exists (its toolbar, its context menu).
    std::function<void(CDrupalComponent&, QM::SDK::IBar*)> fnModulesBarAdded;
    // The site project types, the first of which is offered by "Create Project" and registered
    // with the project manager.
    std::function<std::vector<std::shared_ptr<QM::Projectory::IProjectType>>(CDrupalComponent&)> fnCreateProjectTypes;
    // The dynamic-help handlers of Drupal 8, 7 and 6, given to the help manager.
    std::function<void(CDrupalComponent&)> fnRegisterHelpHandlers;
    // The plug-in's own steps after its objects exist: the menu-path commands and their
    // loader, the module scanner, the theme finder, the document slots.
    std::function<void(CDrupalComponent&)> fnInitFeatures;
    // The site database connector given to "MySQL Plugin"'s connection manager.
    std::function<void(CDrupalComponent&, std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>>)> fnHandOverDbConnector;
    // More entries of the "Drupal" submenu, in order, before "Drupal Web Site".
    std::function<void(CDrupalComponent&, std::vector<QM::SDK::ICommand*>&)> fnAddCommands;
};

// Fills the factories of the features built so far.
void FillDrupalParts(SDrupalParts& parts);

} // namespace Drupal
