#pragma once
// The Emberline site's database for "MySQL Plugin": the "default" group of the site's
// "database.php", in the older releases' "system/application/config" or the newer
// "application/config" (the older one first), registered with the plug-in's connection manager
// in the second start-up pass. The values stay in the handler while the project is open and go
// when it closes; the MySQL plug-in keeps the password, where it keeps one, in the secret store.

#include "Lib/pluginkit/ConfigDbConnector.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IPlugin;
template <class I> class IComponent1;
} // namespace QM::SDK

class CEMComponent;

inline constexpr wchar_t kEMOldDatabaseConfig[] = L"system/application/config/database.php";
inline constexpr wchar_t kEMDatabaseConfig[] = L"application/config/database.php";

class CEMDBConnectionHandler : public QM::PluginKit::CConfigDbConnector
{
public:
    explicit CEMDBConnectionHandler(QM::SDK::IApplication* pApplication);

    // The "default" group of the lines joined with a blank after each: the first
    // $db['default']['hostname'|'username'|'password'|'database'] followed by "=" (blanks around
    // it allowed, none inside the brackets) and a quoted PHP literal, read as PHP reads it. A host
    // "name:port" whose text after the last ":" starts with a number above 0 gives that text as
    // the port. A connection needs its database; the user and the password may be empty. Alias
    // stays empty.
    static bool ExtractDefaultGroup(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info);
};

// The second pass's hand-over: the component's handler to the manager, following the project's
// close; taken off the manager again when the plug-in shuts down.
void HandOverEMDbConnectionHandler(CEMComponent& component, std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);
