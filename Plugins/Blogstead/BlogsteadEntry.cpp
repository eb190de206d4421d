// The library's entry: the one Blogstead component of the process.
#include "Plugins/Blogstead/Components/BlogsteadComponent.h"

namespace
{

Blogstead::CBlogsteadComponent g_component;

} // namespace

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_component;
}
