#pragma once
// The Strata project creator behind the wizard's Finish. On a worker of the host's thread manager
// under one progress window (Cancel stops the step under way, "Cancelled"):
//   1. the framework's installer (a PHP program) fetched: the signed download index's "strata3"
//      entry gives the SHA-256 that either source must match, the framework's site ("https://" +
//      the InstallerHost setting + "/installer") tried first, then the index's link; the verified
//      download becomes "stratainstall-<sha256>.php" in the plug-in's private state folder. With
//      no hash there is no installer;
//   2. the installer run with php-cli as [php, installer, "new", folder] (and "2.8" for Strata 2)
//      in the project folder, its output in the Output bar; anything but exit status 0 ends the
//      creation;
//   3. with a database wanted: the database user and its rights (only with a root login), the
//      database over the user's own login, and the connection values in app/config/parameters.yml.
// Nothing already done is taken back by a failure: the user may correct the values and finish
// again over the same folder and server.
//
// The database statements go through the kit's provisioner: literals escaped by the client
// library, names in backticks, utf8mb4, a refused grant reported and never widened to any host.
// parameters.yml gets each value as a YAML double-quoted scalar through the kit's rewriter, which
// keeps the file's encoding, byte-order mark and line ends and replaces it atomically. Passwords
// never reach the Output bar.

#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/ProgressWindow.h"

#include <cstdint>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace Strata
{

class CStProjectWizard;
class CStrataTaskRunner;

// The Strata plug-in's project error; the name keeps the spelling other code knows it by. Its
// message is "Critical error: " and the text.
class CStProjectExeption : public QM::PluginKit::CPluginException
{
public:
    using CPluginException::CPluginException;
};

// The download index's entry of the installer.
struct SInstallerEntry
{
    // The entry's link below the index's folder, and that address (empty when the link is unsafe).
    std::wstring sLink;
    std::wstring sUrl;
    // The entry's size (0 when it gives none) and its SHA-256 (empty when it gives none).
    std::uint64_t nSize = 0;
    std::string sSha256;
};

class CStrataProjectCreator
{
public:
    // The installer's run ends after this long as a stop ends it.
    static constexpr unsigned kInstallerTimeoutMs = 15u * 60u * 1000u;
    // The bar's total of a download whose size is not known.
    static constexpr std::uint64_t kDefaultInstallerSize = 5600000;

    // Once, by the project type: the application, the wizard whose values the steps read, and the
    // plug-in's console runner, which runs the installer.
    void Init(QM::SDK::IApplication* pApp, const CStProjectWizard* pWizard, CStrataTaskRunner* pRunner);

    // User-interface thread: the whole creation in the folder; 0 when it was made, raises
    // CStProjectExeption otherwise.
    int Create(const std::wstring& sFolder);

    // The steps, on the worker. The installer's path in the state folder; raises "Cannot download
    // strata" when no source gave the file the index's hash names.
    std::wstring FetchInstaller(const Win::CStopFlag& stop, const QM::PluginKit::SWorkReports& reports) const;
    // The framework's installer address: "https://" + the InstallerHost setting + "/installer".
    std::wstring GetInstallerUrl() const;
    // The signed index's "strata3" entry; an empty entry when there is no index or no such entry.
    SInstallerEntry ReadIndexEntry() const;
    // Runs the installer in the folder; raises "The installer ended with exit code N" (or the
    // stop) unless it ended with 0.
    void RunInstaller(const std::wstring& sInstaller, const std::wstring& sFolder, const Win::CStopFlag& stop) const;
    // With a root login: the user at the database host, with its password, and every right on the
    // database; raises "MySQL connection failed:: " or "Grant error:: " with the server's text.
    // Without one nothing is done.
    void CreateDbUser() const;
    // Over the user's own login: the database (an existing one is used as it is); raises
    // "MyCQL connection failed:: " or "Create database error:: " with the server's text.
    void CreateDatabase() const;
    // The five database keys of app/config/parameters.yml; raises "Can't correct parameters.yml:
    // can't open file" (or the write's reason) and leaves the old file when it cannot be rewritten.
    void WriteParameters(const std::wstring& sFolder) const;

    static std::wstring ParametersFile(const std::wstring& sFolder);
    // The folder the installer is kept in: "Plugins/Strata" of the per-user data folder (0700).
    static std::wstring InstallerFolder();

private:
    void AddOutputLine(const std::wstring& sLine, int nKind = -1) const;

    QM::SDK::IApplication* m_pApp = nullptr;
    const CStProjectWizard* m_pWizard = nullptr;
    CStrataTaskRunner* m_pRunner = nullptr;
};

} // namespace Strata
