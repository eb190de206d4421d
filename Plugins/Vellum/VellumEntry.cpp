// The library's entry: the one Vellum component of the process.
#include "Plugins/Vellum/Components/VellumComponent.h"

namespace
{

Vellum::CVellumComponent g_component;

} // namespace

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_component;
}
