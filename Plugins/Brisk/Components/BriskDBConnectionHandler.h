#pragma once
// A Brisk project's database for "MySQL Plugin": the "connectionString" entry of
// "protected/config/main.php" and the "username" and "password" entries after it, registered
// with the plug-in's connection manager in the second start-up pass. The file is read as UTF-8
// (CR LF and LF both end a line), so a password with a non-ASCII letter reaches the server as
// written; the values stay in the handler while the project is open and go when it closes. The
// password is handed over in memory only: this plug-in never logs or shows it.

#include "Lib/pluginkit/ConfigDbConnector.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IPlugin;
template <class I> class IComponent1;
} // namespace QM::SDK

class CBriskComponent;

namespace Brisk
{

inline constexpr wchar_t kMainConfigPath[] = L"protected/config/main.php";

class CBriskDBConnectionHandler : public QM::PluginKit::CConfigDbConnector
{
public:
    explicit CBriskDBConnectionHandler(QM::SDK::IApplication* pApplication);

    // The reading of one main.php; false, every value empty, when it names no database.
    bool ParseConfig(const std::wstring& sPath) { return ReadSettings(sPath); }

    // The file's lines as one line: each cut at its first "//", followed by a blank; then every
    // block comment with no star between its marks erased, again until none is left (a "/** */"
    // comment stays, and what it holds is read).
    static std::wstring ReadStripped(const std::vector<std::wstring>& aLines);
    // The connection in the stripped text: after "'connectionString' => 'mysql:" (either quote)
    // up to the last ")" of the text, the first "host=" (a ":" port cut off when what follows the
    // last ":" reads as a positive number), "dbname=", "'username' => '...'" and
    // "'password' => '...'", each searched from the start of that text. No database: false.
    static bool ExtractMainConfig(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info);
};

// The second pass's hand-over: a handler to the manager, following the project's close; taken
// off the manager again when the plug-in shuts down.
void HandOverBriskDBConnectionHandler(CBriskComponent& component,
                                      std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);

} // namespace Brisk
