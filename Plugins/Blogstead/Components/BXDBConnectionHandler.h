#pragma once
// The Blogstead site's database for "MySQL Plugin": the DB_HOST, DB_USER, DB_PASSWORD and
// DB_NAME definitions of the open project's "wp-config.php", registered with the plug-in's
// connection manager in the second start-up pass. The file is read as UTF-8 (a byte that is no
// UTF-8 kept as the layer keeps it); the values stay in the handler while the project is open
// and go when it closes. The password goes to the client in the connection record only and is
// never logged.

#include "Lib/pluginkit/ConfigDbConnector.h"

#include <string>
#include <string_view>
#include <vector>

namespace Blogstead
{

class CBXDBConnectionHandler : public QM::PluginKit::CConfigDbConnector
{
public:
    explicit CBXDBConnectionHandler(QM::SDK::IApplication* pApplication);

    // The reading of one configuration file; false, every value empty, without a database.
    bool ParseConfig(const std::wstring& sPath) { return ReadSettings(sPath); }

    // The connection of a configuration, the lines taken as one text joined by blanks: the value
    // of the first define("NAME", "value") of each constant, blanks allowed around each part,
    // either quote around the name and around the value (the kinds need not agree), the value
    // ending at the first quote of either kind. A definition in a comment counts like any
    // other. DB_NAME must give a non-empty value; the user and the password may be empty. A host
    // "name:port" whose port starts with a positive number gives the name and the port;
    // "name:" or "name:abc" stays whole. Alias stays empty.
    static bool ExtractConfiguration(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info);
};

// The value of the first definition of the constant in the text (as ExtractConfiguration reads
// it); false when there is none.
bool FindDefine(std::wstring_view text, std::wstring_view sConstant, std::wstring& sValue);

} // namespace Blogstead
