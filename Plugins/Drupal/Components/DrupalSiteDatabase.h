#pragma once
// The site database's set-up before Drupal's installer runs: the empty-site creator makes the
// database user with its rights and the database; for Drupal 5 and 6 sites both creators fill the
// database from the dump shipped with the plug-in. Over the kit's provisioner with the plug-in's
// texts: each step opens its own connection and closes it on every way out, and a failure raises
// CDrupalExeption with the step's text and the server's error. Run on a worker while the
// creator's progress window shows.

#include <functional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::PluginKit
{
class CMySqlProvisioner;
}

namespace Drupal
{

// The creator's database settings.
struct SSiteDatabase
{
    std::wstring sDatabase;
    std::wstring sUser;
    std::wstring sPassword;
    // The privileged account that makes the user; none: the user is not made, and must be allowed
    // to make the database itself.
    std::wstring sAdminUser;
    std::wstring sAdminPassword;
    // The server's host, which is also the host of the user's account.
    std::wstring sHost;
    unsigned nPort = 3306;
    // For the host "localhost": the server's socket (setting "MySQL"/"Socket"); empty: TCP.
    std::wstring sSocket;
    int nDrupalVersion = 7;
    bool bSmarty = false;

    // The passwords wiped, once the creation has run.
    void ClearPasswords();
};

// The dump of the Drupal 5 and 6 templates in the plug-in's data folder.
std::wstring SiteDumpFile(QM::SDK::IApplication* pApp);

// The user (kept with its password when it exists) and every right on the site's database to
// that account alone; nothing without a privileged account. True when the user was made now.
bool CreateSiteDatabaseUser(const SSiteDatabase& site);
// The database, as the site's user; an existing one is used. True when it was made now.
bool CreateSiteDatabase(const SSiteDatabase& site);
// What a failed creation made: the database (as the site's user, else the privileged account)
// and the user (as the privileged account). Raises CDrupalExeption when the server refuses.
void RemoveSiteDatabase(const SSiteDatabase& site, bool bDatabase, bool bUser);
// The dump's statements run in the site's database, an existing table (1050) and a duplicate
// entry (1062) passed over, so that a second run of the same creation goes through. For a
// Drupal 5 site with Smarty, fnAfterImport then runs on the same connection (the theme engine's
// row).
using AfterImportFn = std::function<void(QM::PluginKit::CMySqlProvisioner&)>;
void FillSiteDatabase(const SSiteDatabase& site, const std::wstring& sDump, const AfterImportFn& fnAfterImport = {});
// The dump's statements without their ";", cut by the kit's statement splitter (a statement's
// lines keep their line breaks).
std::vector<std::string> ReadDumpStatements(const std::wstring& sDump);

} // namespace Drupal
