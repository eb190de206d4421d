// The library's entry: the one Tortel component of the process.
#include "Plugins/Tortel/TortelComponent.h"

namespace
{

CTortelComponent g_component;

} // namespace

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_component;
}
