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

#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/ProgressWindow.h"

#include <functional>
#include <string>

namespace QM::SDK
{
class IApplication;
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
    // configuration steps; raises CBriskProjectExeption.
    using FFrameworkStep =
        std::function<void(const std::wstring& sFolder, const Win::CStopFlag& stop, const QM::PluginKit::SWorkReports&)>;

    // Once, by the project type: the application, the wizard whose values the steps read, and the
    // plug-in's settings.
    void Init(QM::SDK::IApplication* pApp, const CBriskProjectWizard* pWizard, CBriskSettings* pSettings);
    void SetFrameworkStep(FFrameworkStep fnStep) { m_fnFramework = std::move(fnStep); }

    // User-interface thread: the whole creation in the folder; 0 when it was made, raises
    // CBriskProjectExeption otherwise ("Cannot create Brisk project" without a framework step).
    int Create(const std::wstring& sFolder);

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
};

} // namespace Brisk
