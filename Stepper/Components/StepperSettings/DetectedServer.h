#pragma once
// The local web server as the debugger's settings find it: an Apache server with PHP, first as
// a systemd service, else as a running process; its configuration and the files it includes;
// the PHP build it loads and where that PHP's php.ini lies. Files are read only: no program is
// started, so the detection can run at every start of the IDE.

#include "Interface/Base/Exception.h"

#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace QM::Stepper
{

class IStepperPreparative;

// A "not found" of one reader; the detection answers it with the fallback, so it never reaches
// the user.
class CStepperSettingsExeption : public QM::Base::CWorkError
{
public:
    using CWorkError::CWorkError;
    CStepperSettingsExeption(const CStepperSettingsExeption&) = default;
};

inline constexpr const wchar_t* kServiceNotFound = L"Service not found";
inline constexpr const wchar_t* kFallbackDocumentRoot = L"/var/www/html";
inline constexpr const wchar_t* kFallbackHostUrl = L"http://localhost/";
inline constexpr const wchar_t* kFallbackIniFolder = L"/etc";
// The "Web Server:" of PHP's built-in server ("php -S"), the local server the IDE runs itself:
// no service, nothing to restart.
inline constexpr const wchar_t* kBuiltInServer = L"PHP built-in server (php -S)";
bool IsBuiltInServer(const std::wstring& sWebServer);

// What php-cli tells of itself.
struct SPhpCli
{
    std::wstring sIniFolder;  // the folder of the php.ini it loads (or would load)
    std::wstring sLine;       // "8.2"
    bool bThreadSafe = false;
};

// What `php --ini` tells of the configuration the program reads, run in this process's
// environment, which the programs it starts inherit (PHPRC and PHP_INI_SCAN_DIR count).
struct SPhpIniReport
{
    std::wstring sLoadedIni;   // the php.ini it loads, empty when it loads none
    std::wstring sIniFolder;   // the folder it looks in for php.ini
    std::wstring sScanFolder;  // the first existing folder it scans for more .ini files, empty: none
    bool bScanTold = false;    // the report holds the line of the scanned folders
};
// Reads the report; nothing for a text that is no report of `php --ini`. bExists tells whether a
// scanned folder is there (a list of them is separated by ':').
std::optional<SPhpIniReport> ReadPhpIniReport(const std::string& sReport,
                                              const std::function<bool(const std::wstring&)>& bExists);
// Runs `php --ini` with the program; nothing when it cannot be asked.
std::optional<SPhpIniReport> AskPhpIni(const std::wstring& sPhp);

struct SDetectedServer
{
    std::wstring m_strConfFile;     // the Apache configuration, or empty
    std::wstring m_strPhpVersion;   // the PHP line during a run, the chosen build name after it
    std::wstring m_strHostUrl;      // "http://" + server name + "/", or the fallback
    std::wstring m_strDocumentRoot; // what the server serves, or the fallback
    std::wstring m_strPhpIniFolder; // the folder of php.ini
    std::wstring m_strWebServer;    // the systemd unit, or "Service not found"
    std::vector<std::wstring> m_aServices; // every systemd unit that runs Apache, by name, then kBuiltInServer

    // The folder that stands for "/" (empty on the machine itself): tests hand a fixture tree.
    // Every path above is a path of that machine, without this prefix.
    std::wstring m_sRoot;

    // The whole detection; never raises. Without an Apache, or with bBuiltIn, the server is PHP's
    // built-in one and php-cli gives the php.ini folder and the build.
    void RunDetection(bool bBuiltIn = false);
    // Asks the PHP program (`php --ini`, `php -v`); nothing when it cannot be asked.
    std::optional<SPhpCli> AskPhpCli(const std::wstring& sPhp) const;
    // The engine build for that PHP program.
    std::wstring BuildNameOf(const std::wstring& sPhp, const SPhpCli& cli) const;

    // The systemd units that run Apache, by unit name.
    std::vector<std::wstring> ListApacheServices() const;
    // Always empty: Linux builds of PHP carry no compiler tag.
    std::wstring DetectPhpToolset() const;
    // "x64", "x86" or empty: the processor of the web server's PHP module.
    std::wstring DetectPhpPlatform() const;
    // The PHP command-line interpreter, or empty; pPreparative (may be null) gives PHP's
    // extension folder.
    std::wstring DetectPhpExePath(IStepperPreparative* pPreparative) const;
    // The same with the extension folder asked of fnExtensionDir (null: none asked), which may
    // raise CStepperPreparativeExeption as the preparation does.
    std::wstring DetectPhpExePath(const std::function<std::optional<std::wstring>()>& fnExtensionDir) const;
    // What DetectPhpExePath answers over a preparation whose ExtensionDirSearch gave fnSearch
    // (null: one that raised): the settings' PHP is the one found through the folder php.ini
    // alone names, and that PHP is asked for the folder. Reads files and runs programs only, so
    // any thread may ask it of a copy of the detection's results.
    std::wstring DetectPhpExePathWith(const std::function<std::optional<std::wstring>(const std::wstring&)>& fnSearch) const;

    // The steps, for the settings and the tests.
    std::wstring ServiceExecutable(const std::wstring& sUnit) const;
    // The executable of the first readable running Apache process, or empty.
    std::wstring FindApacheProcess() const;
    // The PHP modules the running Apache processes have loaded, without repeats.
    std::vector<std::wstring> ListApacheProcessModules() const;
    std::wstring FindConfFile(const std::wstring& sExecutable) const;
    std::wstring FindPhpModulePath(const std::wstring& sConf) const;
    std::wstring FindPhpIniDir(const std::wstring& sConf) const;
    std::wstring DetectPhpIniFolder(const std::wstring& sConf, const std::wstring& sModule) const;
    // Raise CStepperSettingsExeption when the configuration names none.
    std::wstring ReadServerName(const std::wstring& sConf) const;
    std::wstring ReadDocumentRoot(const std::wstring& sConf) const;
    // The files of an Include line's pattern, sorted, for the main configuration file.
    std::vector<std::wstring> ResolveInclude(const std::wstring& sMainConf, const std::wstring& sPattern) const;

    // The PHP line a module's file name names ("libphp8.2.so" gives "8.2"), or empty.
    static std::wstring PhpLineOf(const std::wstring& sModule);

private:
    std::wstring OnDisk(const std::wstring& sPath) const { return m_sRoot + sPath; }
    bool IsFileHere(const std::wstring& sPath) const;
    std::wstring FindUpwardsHere(const std::wstring& sBase, const std::wstring& sRelative) const;
    std::optional<std::vector<std::wstring>> ReadLines(const std::wstring& sPath) const;
    // The first capture of the first matching line of the configuration or a file it includes
    // (the file's own lines first, then its includes in order, to any depth, each file once);
    // pFoundIn receives the file of that line.
    std::optional<std::wstring> FindInConf(const std::wstring& sConf, const std::wregex& rule,
                                           std::wstring* pFoundIn) const;
    std::optional<std::wstring> SearchConf(const std::wstring& sMainConf, const std::wstring& sFile,
                                           const std::wregex& rule, std::set<std::wstring>& seen,
                                           std::wstring* pFoundIn) const;
    std::wstring UnitFile(const std::wstring& sUnit) const;
    std::vector<std::wstring> ApacheProcessIds() const;
};

} // namespace QM::Stepper
