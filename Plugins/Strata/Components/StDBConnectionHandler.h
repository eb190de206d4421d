#pragma once
// A Strata project's database for "MySQL Plugin": the MySQL dsn, user and password that follow
// the first line of "config/databases.yml" beginning with "all:", registered with the plug-in's
// connection manager in the second start-up pass. The file is read as UTF-8 (CR LF and LF both
// end a line); the values stay in the handler while the project is open and go when it closes.
// The password is handed over in memory only: this plug-in never logs or shows it.

#include "Lib/pluginkit/ConfigDbConnector.h"

#include <memory>

namespace QM::SDK
{
class IPlugin;
template <class I> class IComponent1;
} // namespace QM::SDK

class CStrataComponent;

namespace Strata
{

inline constexpr wchar_t kDatabasesYmlPath[] = L"config/databases.yml";

class CStDBConnectionHandler : public QM::PluginKit::CConfigDbConnector
{
public:
    explicit CStDBConnectionHandler(QM::SDK::IApplication* pApplication);

    // The reading of one databases.yml; false, every value empty, when it names no MySQL
    // database (or no user).
    bool ParseDatabasesYml(const std::wstring& sPath) { return ReadSettings(sPath); }

    // The lines after the first that begins with "all:" in its first column, every later line
    // whatever its indentation, each taken as the first that fits of: a line with "dsn:" and
    // "mysql:" (host from "host=" up to a ";" or a quote, a ":" port cut off when what follows
    // the last ":" reads as a positive number; the database from "dbname="), "username:" (all
    // after it, trimmed), "password:" (likewise). A later value replaces an earlier one, a value
    // a later line does not give stays. No database: false. A password of exactly "null" is
    // emptied; quotes around a user or password stay part of it.
    static bool ExtractDatabasesYml(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info);
};

// The second pass's hand-over: a handler to the manager, following the project's close; taken
// off the manager again when the plug-in shuts down.
void HandOverStDBConnectionHandler(CStrataComponent& component,
                                   std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);

} // namespace Strata
