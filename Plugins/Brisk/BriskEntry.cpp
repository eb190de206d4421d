// The library's entry: the one Brisk component of the process.
#include "Plugins/Brisk/Components/BriskComponent.h"

namespace
{

CBriskComponent g_component;

} // namespace

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_component;
}
