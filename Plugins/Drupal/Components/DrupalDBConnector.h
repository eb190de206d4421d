#pragma once
// The Drupal site's database for "MySQL Plugin": the "$databases" array of a Drupal 7 or 8 site
// or the URL of "$db_url" of a Drupal 5 or 6 one in the open project's
// "sites/default/settings.php", registered with the plug-in's connection manager in the second
// start-up pass. The values stay in the connector while the project is open and go when it
// closes; the MySQL plug-in keeps the password, where it keeps one, in the secret store.

#include "Lib/pluginkit/ConfigDbConnector.h"

#include <memory>

namespace QM::SDK
{
class IPlugin;
template <class I> class IComponent1;
} // namespace QM::SDK

namespace Drupal
{

class CDrupalComponent;

inline constexpr wchar_t kDrupalSettingsPath[] = L"sites/default/settings.php";

class CDrupalDBConnector : public QM::PluginKit::CConfigDbConnector
{
public:
    explicit CDrupalDBConnector(QM::SDK::IApplication* pApplication);

    // The settings file's connection: the one of "$databases" where it gives one, else the one
    // of "$db_url".
    static bool ExtractSettings(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info);

    // The connection of "$databases" as PHP leaves it after the file's assignments, comments
    // passed over: "$databases = <array>" and "$databases[<key>]...[<key>] = <value>" (a "[]"
    // appending), in either array syntax, keys and values as literals (quoted strings read as PHP
    // reads them, numbers as written). The "default" target of the "default" key comes first,
    // then the others in their order (a target holding a list of replicas gives each); the first
    // whose "driver" is "mysql" decides, with its "username", "password", "host", "port" and
    // "database" (a value that is no literal reads as empty). False when none is mysql or has a
    // database, and for a file whose "$databases" statement is broken (PHP would not run it).
    // Alias stays empty.
    static bool ExtractDatabases(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info);

    // The connection of the lines' "mysql://" or "mysqli://" URLs in single quotes: the last URL
    // decides, and one that lacks a user, a host or a database, or is the sample URL of a fresh
    // settings file ("username:password@localhost/databasename"), clears what came before it. The
    // account part ends at the body's last "@" (a password may hold one), the user at its first
    // ":"; the server part gives the host, an optional ":" port, and after the first "/" the
    // database. User, password, host and database are decoded as Drupal decodes them ("%XX",
    // "+" for a blank). Alias stays empty.
    static bool ExtractDbUrl(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info);
};

// The second pass's hand-over: the component's connector to the manager, following the
// project's close; taken off the manager again when the plug-in stops.
void HandOverDrupalDbConnector(CDrupalComponent& component, std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);

} // namespace Drupal
