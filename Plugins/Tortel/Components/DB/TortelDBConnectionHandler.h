#pragma once
// The Tortel project's database for "MySQL Plugin": the "$default" configuration of the
// project's "app/config/database.php", registered with the plug-in's connection manager in the
// second start-up pass. The values stay in the handler while the project is open and go when it
// closes; the MySQL plug-in keeps the password, where it keeps one, in the secret store.

#include "Lib/pluginkit/ConfigDbConnector.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IPlugin;
template <class I> class IComponent1;
} // namespace QM::SDK

class CTortelComponent;

inline constexpr wchar_t kTortelDatabaseConfig[] = L"app/config/database.php";

class CTortelDBConnectionHandler : public QM::PluginKit::CConfigDbConnector
{
public:
    explicit CTortelDBConnectionHandler(QM::SDK::IApplication* pApplication);

    // The lines joined with a blank after each. The block is the array of the first
    // "var $default" or "public $default" (blanks between allowed) assigned an "array(...)" or
    // "[...]", up to its own closing bracket (brackets in quoted strings skipped). Within it the
    // first 'host', 'login', 'password' and 'database' key (either quote on each side, exactly
    // that text) followed by "=>" and a quoted PHP literal, read as PHP reads it; a key the block
    // lacks is empty. A host "name:port" whose text after the last ":" starts with a number
    // above 0 gives that text as the port. A connection needs its database; the login and the
    // password may be empty. Alias stays empty.
    static bool ExtractDefaultConfig(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info);
};

// The second pass's hand-over: the component's handler to the manager, following the project's
// close; taken off the manager again when the plug-in shuts down.
void HandOverTortelDbConnectionHandler(CTortelComponent& component,
                                       std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);
