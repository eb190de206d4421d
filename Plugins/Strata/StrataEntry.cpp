// The library's entry: the one Strata component of the process.
#include "Plugins/Strata/Components/StrataComponent.h"

namespace
{

CStrataComponent g_component;

} // namespace

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_component;
}
