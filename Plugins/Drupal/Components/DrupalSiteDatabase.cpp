#include "Plugins/Drupal/Components/DrupalSiteDatabase.h"

#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/pluginkit/SqlSplitter.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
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

void Wipe(std::wstring& s)
{
    std::fill(s.begin(), s.end(), L'\0');
    s.clear();
}

} // namespace

void SSiteDatabase::ClearPasswords()
{
    Wipe(sPassword);
    Wipe(sAdminPassword);
}

std::wstring SiteDumpFile(QM::SDK::IApplication* pApp)
{
    return QM::PluginKit::DataFile(pApp, L"DrupalData/Drupal6/dbdump.sql");
}

void CreateSiteDatabaseUser(const SSiteDatabase& site)
{
    if (site.sAdminUser.empty())
        return;
    QM::PluginKit::CMySqlProvisioner provisioner(Texts());
    provisioner.Connect(site.sHost, site.nPort, site.sAdminUser, site.sAdminPassword, site.sSocket);
    provisioner.CreateUser(site.sUser, site.sHost, site.sPassword);
    provisioner.Grant(site.sDatabase, site.sUser, site.sHost);
}

void CreateSiteDatabase(const SSiteDatabase& site)
{
    QM::PluginKit::CMySqlProvisioner provisioner(Texts());
    ConnectAsUser(provisioner, site);
    provisioner.CreateDatabase(site.sDatabase);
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
