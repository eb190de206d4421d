#pragma once
// The Vellum site's database for "MySQL Plugin": the members of the class VEzoder in the open
// project's "configuration.php", registered with the plug-in's connection manager in the second
// start-up pass. The values stay in the connector while the project is open and go when it
// closes; the password goes to the client in the connection record only and is never logged.

#include "Lib/pluginkit/ConfigDbConnector.h"

#include <memory>

namespace QM::SDK
{
class IPlugin;
template <class I> class IComponent1;
} // namespace QM::SDK

namespace Vellum
{

class CVellumDBConnectionHandler : public QM::PluginKit::CConfigDbConnector
{
public:
    explicit CVellumDBConnectionHandler(QM::SDK::IApplication* pApplication);

    // The connection of a configuration: the file must declare the class VEzoder and a non-empty
    // $db; $host, $user and $password are read from their first "public" or "var" declaration,
    // comments passed over. A value is a single- or double-quoted string read as PHP reads it
    // (escapes, "$" in double quotes as written); any other expression ("'a' . 'b'", a constant)
    // gives no value. A host "name:port" whose port starts with a positive number gives the name
    // and the port; "name:" or "name:abc" stays whole. Alias stays empty.
    static bool ExtractConfiguration(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info);
};

} // namespace Vellum
