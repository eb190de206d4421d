// The library's entry: the one Drupal component of the process.
#include "Plugins/Drupal/Components/DrupalComponent.h"

namespace
{

Drupal::CDrupalComponent g_component;

} // namespace

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_component;
}
