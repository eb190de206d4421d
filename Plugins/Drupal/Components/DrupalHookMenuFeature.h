#pragma once
// Hook completion of module files, menu completion and the menu callback tooltip, hung on a
// Drupal document by its steps.

namespace Drupal
{

class CDrupalComponent;

void InitHookMenuFeature(CDrupalComponent& component);

} // namespace Drupal
