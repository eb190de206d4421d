// The library's entry: the one Emberline component of the process.
#include "Plugins/Emberline/EmberlineComponent.h"

namespace
{

CEMComponent g_component;

} // namespace

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_component;
}
