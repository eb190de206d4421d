#include "Plugins/Drupal/Components/DrupalSiteDatabase.h"

#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/pluginkit/SqlSplitter.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalSiteSettings.h"
#include "Win/File.h"

#include <algorithm>

namespace Drupal
{

namespace
{

constexpr unsigned kTableExists = 1050;
constexpr unsigned kDuplicateEntry = 1062;
constexpr const wchar_t* kCannotOpenDump = L"cannot open dump file";

void Raise(const std::wstring& sText, int nLine, const char* pszFile)
{
    throw CDrupalExeption(sText, nLine, pszFile);
}

QM::PluginKit::SMySqlTexts Texts()
{
    QM::PluginKit::SMySqlTexts texts;
    texts.sCannotOpenDump = kCannotOpenDump;
    texts.fnRaise = &Raise;
    return texts;
}

void ConnectAsUser(QM::PluginKit::CMySqlProvisioner& provisioner, const SSiteDatabase& site)
{
    provisioner.Connect(site.sHost, site.nPort, site.sUser, site.sPassword, site.sSocket);
}

} // namespace

void SSiteDatabase::ClearPasswords()
{
    WipeText(sPassword);
    WipeText(sAdminPassword);
}

std::wstring SiteDumpFile(QM::SDK::IApplication* pApp)
{
    return QM::PluginKit::DataFile(pApp, L"DrupalData/Drupal6/dbdump.sql");
}

bool CreateSiteDatabaseUser(const SSiteDatabase& site)
{
    if (site.sAdminUser.empty())
        return false;
    QM::PluginKit::CMySqlProvisioner provisioner(Texts());
    provisioner.Connect(site.sHost, site.nPort, site.sAdminUser, site.sAdminPassword, site.sSocket);
    const bool bMade = provisioner.CreateUser(site.sUser, site.sHost, site.sPassword);
    try
    {
        provisioner.Grant(site.sDatabase, site.sUser, site.sHost);
    }
    catch (const CDrupalExeption&)
    {
        if (bMade)
            provisioner.DropUser(site.sUser, site.sHost);
        throw;
    }
    return bMade;
}

bool CreateSiteDatabase(const SSiteDatabase& site)
{
    QM::PluginKit::CMySqlProvisioner provisioner(Texts());
    ConnectAsUser(provisioner, site);
    return provisioner.CreateDatabase(site.sDatabase);
}

void RemoveSiteDatabase(const SSiteDatabase& site, bool bDatabase, bool bUser)
{
    if (bDatabase)
    {
        QM::PluginKit::CMySqlProvisioner provisioner(Texts());
        if (site.sAdminUser.empty())
            ConnectAsUser(provisioner, site);
        else
            provisioner.Connect(site.sHost, site.nPort, site.sAdminUser, site.sAdminPassword, site.sSocket);
        provisioner.DropDatabase(site.sDatabase);
    }
    if (bUser && !site.sAdminUser.empty())
    {
        QM::PluginKit::CMySqlProvisioner provisioner(Texts());
        provisioner.Connect(site.sHost, site.nPort, site.sAdminUser, site.sAdminPassword, site.sSocket);
        provisioner.DropUser(site.sUser, site.sHost);
    }
}

void FillSiteDatabase(const SSiteDatabase& site, const std::wstring& sDump, const AfterImportFn& fnAfterImport)
{
    QM::PluginKit::CMySqlProvisioner provisioner(Texts());
    ConnectAsUser(provisioner, site);
    provisioner.SelectDatabase(site.sDatabase);
    provisioner.ImportSql(sDump, {kTableExists, kDuplicateEntry});
    if (site.nDrupalVersion == 5 && site.bSmarty && fnAfterImport)
        fnAfterImport(provisioner);
}

std::vector<std::string> ReadDumpStatements(const std::wstring& sDump)
{
    std::string text;
    try
    {
        text = Win::ReadWholeFile(sDump);
    }
    catch (const std::exception&)
    {
        throw CDrupalExeption(kCannotOpenDump, __LINE__, __FILE__);
    }
    std::vector<std::string> aStatements;
    QM::PluginKit::CSqlSplitter splitter(
        [&aStatements](std::string&& s)
        {
            const std::size_t nFirst = s.find_first_not_of(" \t\r\n");
            aStatements.push_back(s.substr(nFirst, s.find_last_not_of(" \t\r\n") - nFirst + 1));
        });
    splitter.Feed(text);
    splitter.Finish();
    return aStatements;
}

} // namespace Drupal
