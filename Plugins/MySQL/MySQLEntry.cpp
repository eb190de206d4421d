// The entry of the plug-in library MySQL.so: the host calls it for the static component and
// never owns it.

#include "Plugins/MySQL/MySQLComponent.h"

namespace
{
DbDesk::CMySQLComponent g_component;
}

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_component;
}
