#pragma once
// The rules of the engine's installation that the IDE and the small administrator program
// (qmstep-admin) share, so that the program run with the administrator's rights derives every
// path itself by the same code the IDE used: where php.ini's backup, scan folder, section file
// and extension folder are, what the engine's section says, which services may be controlled
// and how.

#include "Lib/helpers/EngineSection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QM::Stepper
{

inline constexpr const wchar_t* kBackupName = L"php.ini.qmbak";
inline constexpr const wchar_t* kAdminProgram = L"qmstep-admin";
// The engine's module name, as `php -m` lists it.
inline constexpr const char* kEngineModuleName = "Quillmere PHP Debugger";
// How long a service's stop or start may take before it counts as failed.
inline constexpr unsigned kServiceTimeoutMs = 60000;

// What the engine's section holds, as the bytes written.
struct SSectionValues
{
    std::string sEngineFile; // the file name alone
    std::string sPort;
    std::string sKey;
};

// The "Path to php.ini:" setting made a path: trimmed; "/php.ini" appended when the text does
// not hold "php.ini", so the setting may name the folder or the file.
std::wstring PhpIniPathOf(const std::wstring& sSetting);
// php.ini's path cut at its first "php.ini", then "php.ini.qmbak".
std::wstring BackupPathOf(const std::wstring& sIni);
// The scan folder beside php.ini ("conf.d", Debian's layout), or empty when there is none.
std::wstring ScanFolderOf(const std::wstring& sIni);
// The engine's own file in a scan folder.
std::wstring SectionFileIn(const std::wstring& sScanFolder);
// The group of the account of the server that reads php.ini, which the engine's file is given
// to: for the configurations of Debian's Apache module, FPM and CGI (php.ini in a folder
// "apache2", "fpm" or "cgi") the group Apache's environment names (/etc/apache2/envvars), else
// "www-data"; for any other (php-cli, PHP's built-in server) the user's own primary group.
std::optional<unsigned> ServerGroupOf(const std::wstring& sIni, unsigned nUser);
// The account of that server (Apache's environment's user, else "www-data"), or nothing for a
// configuration of no server account.
std::optional<std::wstring> ServerAccountOf(const std::wstring& sIni);
// An account name the installation may run PHP as: letters, digits, "_" and "-", at most 32,
// not beginning with "-".
bool IsAccountName(const std::wstring& s);
// Whether `php -m`'s output lists the module: a line that is its name alone.
bool ListsModule(std::string_view sModules, std::string_view sName);
// The first line of what PHP said besides its module list: its error output's, else the output's
// before "[PHP Modules]" (where display_errors puts a start-up warning); empty when it said none.
std::string FirstComplaint(std::string_view sErr, std::string_view sOut);
// Whether an account of the group nGroup that owns none of them may read the file at sPath: the
// file by its group's read bit (when it is the file's group) or everyone's, every folder on its
// real path by the matching search bit. False when the file is not there.
bool IsReadableByGroup(const std::wstring& sPath, unsigned nGroup);

// A line that is the section's header itself, blanks around it allowed (a header named in a
// comment or in a value starts nothing).
bool IsSectionHeader(std::string_view line);
bool HoldsSection(std::string_view text);
// The text with its section's lines made current: the line after the header holds the engine
// file or is replaced, the next is the port's line or is replaced, the next is the key's line
// (replaced when it is a "qmkey" line, otherwise put before it). Lines the file lacks after its
// header are added. Nothing when the section is current, and for a text without a header.
std::optional<std::string> RepairSection(const std::string& text, const SSectionValues& values);
// The engine's file in a scan folder, every line ended.
std::string NewSectionText(const SSectionValues& values);
// The section as it is appended to php.ini: a line break first, none after its last line.
std::string AppendedSectionText(const SSectionValues& values);

// Whether the files, read in order as one configuration, load a Zend extension and name the
// word; empty lines and lines that begin with ";" do not count.
bool HasZendExtensionWith(const std::vector<std::string>& aTexts, std::string_view sWord);
// php.ini, then the scan folder's ".ini" files in name order; unreadable files are skipped.
std::vector<std::string> ReadConfiguration(const std::wstring& sIni);

// The value of the first line of php.ini that sets extension_dir (empty lines and lines that
// begin with ";" skipped), trimmed, one quote removed at either end; nothing when no line does.
std::optional<std::string> FindExtensionDirValue(const std::string& sIniText);
// The folder the value names: itself when absolute, otherwise looked for beside php.ini and
// above it. Raises CStepperPreparativeExeption when nothing exists there.
std::wstring ResolveExtensionDir(const std::wstring& sValue, const std::wstring& sIni);
// The extension folder a PHP interpreter reports for itself, empty when it cannot be asked.
std::wstring AskPhpExtensionDir(const std::wstring& sPhp);
// Step 7 as a whole: php.ini's line, else the folder the interpreter reports (none: empty sPhp).
// Raises CStepperPreparativeExeption with the messages of a missing or invalid folder.
std::wstring DeriveExtensionDir(const std::wstring& sIni, const std::wstring& sPhp);
// The same, with nothing where php.ini has no line and no interpreter tells a folder (an invalid
// line still raises): the question the settings ask at every start while they look for their PHP.
std::optional<std::wstring> FindExtensionDirOf(const std::wstring& sIni, const std::wstring& sPhp);
// Raises the error of an extension folder that neither php.ini nor the interpreter tells.
[[noreturn]] void ThrowNoExtensionDir();

// The version an engine file's mark gives ("QMStepperVersion=5.4.0"); 0.0.0 without a mark.
struct SEngineVersion
{
    int nMajor = 0;
    int nMinor = 0;
    int nThird = 0;
    bool operator==(const SEngineVersion&) const = default;
};
SEngineVersion GetFileVersion(const std::wstring& sPath);

// A service name the installation may stop or start: letters, digits and "@._-", not empty and
// not beginning with "-" (it would read as an option).
bool IsServiceName(const std::wstring& s);

// The folder that stands for "/" where the service rules look at the system's own files
// ("/run/systemd/system", "/etc/init.d"), as the server detection has one: empty for the root
// itself. Returns the previous one.
std::wstring SetSystemRoot(std::wstring sRoot);

// The command that stops or starts the service: systemctl where systemd runs, else service.
std::vector<std::wstring> ServiceCommand(const std::wstring& sName, bool bStart);
// Whether systemd knows a unit of that name, or, where systemd does not run, an init script
// exists.
bool ServiceExists(const std::wstring& sName);
bool ServiceIsRunning(const std::wstring& sName);
// qmstep-admin's exit status when what it was asked for was so already.
inline constexpr int kAdminUnchanged = 3;
// qmstep-admin's exit status when PHP as the server's account does not load the engine.
inline constexpr int kAdminNotLoaded = 4;

// Runs an argument vector with the service time-out; empty on success (exit status 0, or
// nAlsoDone when that is not 0), else the reason. *pExitCode, when given, takes the status, and
// *pErr the error output.
std::wstring RunWithTimeOut(const std::vector<std::wstring>& aArgs, int nAlsoDone = 0, int* pExitCode = nullptr,
                            std::string* pErr = nullptr);

} // namespace QM::Stepper
