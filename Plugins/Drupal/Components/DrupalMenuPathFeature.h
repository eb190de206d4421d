#pragma once
// The menu-path index's pieces put together at the plug-in's start: its loader among the
// code-structure loaders, a menu-path parser on every parser document (those of the editor and
// those the project's parse reads on its worker), and the two searches in the "Drupal" submenu.

#include <memory>
#include <vector>

namespace QM::SDK
{
class ICommand;
}

namespace Drupal
{

class CDrupalComponent;

void InitMenuPathFeature(CDrupalComponent& component);
// The two searches, at positions 3 and 4 of the submenu (after the plug-in's first three).
void AddMenuPathCommands(CDrupalComponent& component, std::vector<QM::SDK::ICommand*>& aCommands);

} // namespace Drupal
