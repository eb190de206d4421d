#pragma once
// The Brisk project creator behind the wizard's Finish: the framework's files brought into the
// project folder (the framework step), then the cookie-validation key written into a Brisk 2.0
// application's configuration, and with a database wanted the database user and its rights, the
// database, and the connection settings in the chosen template's configuration. The run happens
// on a worker of the host's thread manager under one progress window; Cancel ends it between
// steps with "Cancelled". Nothing already done is taken back by a failure: the user may correct
// the values and finish again over the same folder and server.
//
// Every value is read from the wizard's getters. A configuration file gets each value as the
// content of a PHP single-quoted literal ("\" and "'" escaped), through the kit's rewriter, which
// keeps the file's encoding, byte-order mark, line ends and mode and replaces it atomically. The
// database statements go through the kit's provisioner: literals escaped by the client library,
// names in backticks, a refused grant reported and never widened to any host.

#include "Lib/pluginkit/PackageAcquirer.h"
#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/ProgressWindow.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace QM::SDK
{
class IApplication;
class IOutputBar;
}

namespace Brisk
{

class CBriskProjectWizard;
class CBriskSettings;

// The Brisk plug-in's project error; the name keeps the spelling other code knows it by. Its
// message is "Critical error: " and the text.
class CBriskProjectExeption : public QM::PluginKit::CPluginException
{
public:
    using CPluginException::CPluginException;
};

class CBriskProjectCreator
{
public:
    // On the worker: the framework's or the template's files in the project folder, ready for the
    // configuration steps; raises CBriskProjectExeption. Unset, the creator's own: ObtainFramework,
    // then GenerateApplication for "1" and "2a".
    using FFrameworkStep =
        std::function<void(const std::wstring& sFolder, const Win::CStopFlag& stop, const QM::PluginKit::SWorkReports&)>;

    // Once, by the project type: the application, the wizard whose values the steps read, and the
    // plug-in's settings.
    void Init(QM::SDK::IApplication* pApp, const CBriskProjectWizard* pWizard, CBriskSettings* pSettings);
    void SetFrameworkStep(FFrameworkStep fnStep) { m_fnFramework = std::move(fnStep); }

    // User-interface thread: the whole creation in the folder; 0 when it was made, raises
    // CBriskProjectExeption otherwise. A folder that holds files is used only when the user says so.
    int Create(const std::wstring& sFolder);

    // The chosen template's release in the project folder, from the first source that gives an
    // archive of a known SHA-256 whose layout is right: the archive this run of the program kept
    // for the template, the download page's link (its hash from the table of known releases), the
    // signed download index's entry. Each download is checked before it is kept, unpacked or run;
    // nothing reaches the project folder before the layout check has passed. Raises "Cannot
    // download Brisk" with each source's reason, "Cancelled" at a stop, or the copy's failures.
    void ObtainFramework(const std::wstring& sFolder, const Win::CStopFlag& stop,
                         const QM::PluginKit::SWorkReports& reports);
    // The download page's link for the version code (the last link after the page's first "<a"
    // that fits the code's pattern), accepted over https to the file host only; empty (the reason
    // in *pWhy) when the page cannot be read or has none.
    std::wstring FindReleaseLink(const Win::CStopFlag* pStop = nullptr, std::wstring* pWhy = nullptr) const;
    std::wstring FindReleaseLinkIn(const std::string& sPage, std::wstring* pWhy = nullptr) const;
    // The signed download index's entry of the template; nothing (the reason in sWhy) without one.
    std::optional<QM::PluginKit::SArchiveOffer> ReadIndexEntry(std::wstring& sWhy) const;
    // A verified archive unpacked into a private folder of the plug-in's, its layout checked there,
    // and the template (2.0) or the framework (1.1) copied into the project folder (1.1: its
    // "framework" folder, unless the path holds "/framework" already); the private folder is gone
    // on every way out. Failed lists every path the copy could not make.
    // The steps "Unpacking files" and "Copying files" begin in reports.
    QM::PluginKit::EUnpackVerdict UnpackFramework(const std::wstring& sArchive, const std::wstring& sFolder,
                                                  const Win::CStopFlag* pStop, const QM::PluginKit::SWorkReports& reports,
                                                  QM::PluginKit::SUnpackResult& result, std::wstring& sWhy);
    // The framework's generator run with the interpreter from an argument vector in the project
    // folder, standard input from /dev/null, its lines in the Output bar, 15 minutes at most;
    // raises the three lines "Cannot generate application", "Cannot find php.exe", "You must type
    // it in Tools/Preferences/Brisk" without an interpreter, and the generator's end otherwise
    // unless it exited with 0. The stop flag ends it with its whole process group.
    void GenerateApplication(const std::wstring& sFolder, const std::wstring& sInterpreter,
                             const Win::CStopFlag& stop) const;
    // The folder the framework went into in the last run ("" before one got that far).
    const std::wstring& GetTargetFolder() const { return m_sTarget; }

    // The package the index and the kept archives know the version code by.
    static std::wstring PackageOf(const std::wstring& sVersion);
    // The release's version an archive address names for the code ("brisk-basic-2.0.49.tgz":
    // "2.0.49"); empty for a name of another pattern.
    static std::wstring ReleaseOfArchive(const std::wstring& sUrl, const std::wstring& sVersion);

    // The configuration steps; each raises "Can't correct <file>: ..." for a file it cannot read
    // or replace. The key goes into "config/web.php" ("2b") or "frontend/config/main-local.php"
    // (any other code).
    void WriteCookieKey(const std::wstring& sFolder) const;
    // "common/config/main-local.php" ("2a") or "config/db.php" (any other code): the "dsn",
    // "username" and "password" lines, the data source carrying the port when one was given.
    void WriteBrisk2DbConfig(const std::wstring& sFolder) const;
    // "protected/config/main.php": every 'db' entry outside a block comment commented out and the
    // new entry after the first of them.
    void WriteBrisk1DbConfig(const std::wstring& sFolder) const;
    // With a root login: the user at the database host, with its password, and every right on the
    // database; raises "MyCQL connection failed:: " or "Grant error:: " with the server's text.
    // Without one nothing is done.
    void CreateDbUser() const;
    // Over the user's own login: the database (an existing one is used as it is); raises
    // "MyCQL connection failed:: " or "Create database error:: " with the server's text.
    void CreateDatabase() const;

    // The files the steps rewrite for a version code.
    static std::wstring CookieKeyFile(const std::wstring& sFolder, const std::wstring& sVersion);
    static std::wstring Brisk2DbFile(const std::wstring& sFolder, const std::wstring& sVersion);
    static std::wstring Brisk1DbFile(const std::wstring& sFolder);

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    const CBriskProjectWizard* m_pWizard = nullptr;
    CBriskSettings* m_pSettings = nullptr;
    FFrameworkStep m_fnFramework;
    // Read on the user-interface thread for the run's worker.
    std::wstring m_sInterpreter;
    QM::SDK::IOutputBar* m_pOutput = nullptr;
    std::wstring m_sTarget;
    // The archive kept in this run of the program for each package (its hash and release): a
    // later site of the same template takes it without a request.
    std::map<std::wstring, QM::PluginKit::SArchiveOffer> m_kept;
};

} // namespace Brisk
