// The library's entry: the one Raptorix component of the process.
#include "Plugins/Raptorix/RaptorixComponent.h"

namespace
{

CRaptorixComponent g_component;

} // namespace

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_component;
}
