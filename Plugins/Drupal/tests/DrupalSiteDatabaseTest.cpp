// Drupal's site database steps against a real MariaDB server of the test's own: the user made by
// the privileged account and the database made by that user, the shipped dump's import run twice,
// the theme-engine hook on the same connection for a Drupal 5 site with Smarty only, and the
// plug-in's own error with the Part's texts.

#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/pluginkit/MySqlModule.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalSiteDatabase.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace DrupalSiteDbTests
{

QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

Drupal::SSiteDatabase Site(const std::string& sDatabase)
{
    Drupal::SSiteDatabase site;
    site.sDatabase = Win::FromUtf8(sDatabase);
    site.sUser = L"qm_drupal_site";
    site.sPassword = L"s'ite;pw\\";
    site.sAdminUser = L"qm_admin";
    site.sAdminPassword = Win::FromUtf8(Server().AdminPassword());
    site.sHost = Win::FromUtf8(Server().Address());
    site.nPort = static_cast<unsigned>(Server().Port());
    return site;
}

std::wstring RaisedBy(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const Drupal::CDrupalExeption& e)
    {
        return e.GetMessage();
    }
    catch (...)
    {
        return L"another error";
    }
    return {};
}

TEST(DrupalSiteDatabase, TheUserMakesTheDatabaseAndTheDumpFillsItTwiceWithTheHookForDrupal5AndSmartyAlone)
{
    ASSERT_TRUE(Server().IsRunning());
    QM::Testing::CTempFolder folder("qm_drupal_db");
    const std::string sDump = folder.Path() + "/dbdump.sql";
    std::ofstream(sDump, std::ios::binary) << "-- Drupal 6 template\n"
                                              "CREATE TABLE system (name VARCHAR(64) PRIMARY KEY, info TEXT);\n"
                                              "INSERT INTO system VALUES ('garland', 'a;\n"
                                              "b'),\n"
                                              "('minnelli', 'c');\n";
    // A database name the server has none of yet, made by the site's user.
    Drupal::SSiteDatabase site = Site("qm_drupal_site_db");
    Drupal::CreateSiteDatabaseUser(site);
    Drupal::CreateSiteDatabase(site);
    int nHooks = 0;
    const auto hook = [&nHooks](QM::PluginKit::CMySqlProvisioner& provisioner)
    {
        ++nHooks;
        std::vector<std::string> aRows;
        // The same connection, in the site's database.
        EXPECT_FALSE(provisioner.GetSession()->Query("SELECT COUNT(*) FROM system", aRows).Failed());
        EXPECT_EQ(aRows, std::vector<std::string>{"2"});
    };
    const std::pair<int, bool> runs[] = {{6, true}, {5, false}, {5, true}};
    for (const auto& [nVersion, bSmarty] : runs)
    {
        site.nDrupalVersion = nVersion;
        site.bSmarty = bSmarty;
        EXPECT_NO_THROW(Drupal::FillSiteDatabase(site, Win::FromUtf8(sDump), hook)) << nVersion;
    }
    EXPECT_EQ(nHooks, 1);
    EXPECT_EQ(Server().Sql("SELECT name, HEX(info) FROM qm_drupal_site_db.system ORDER BY name;"),
              "garland\t" + std::string("613B0A62") + "\nminnelli\t63\n");
    // Without a privileged account no user is made (the database user is then its own).
    Drupal::SSiteDatabase own = site;
    own.sAdminUser.clear();
    own.sUser = L"qm_drupal_nobody";
    Drupal::CreateSiteDatabaseUser(own);
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE user = 'qm_drupal_nobody';"), "0\n");

    const std::wstring sRefused = RaisedBy(
        [&]
        {
            Drupal::SSiteDatabase wrong = site;
            wrong.sPassword = L"not-the-password";
            Drupal::CreateSiteDatabase(wrong);
        });
    EXPECT_EQ(sRefused.rfind(L"Critical error: MySQL connection failed:: ", 0), 0u) << Win::ToUtf8(sRefused);
    EXPECT_EQ(sRefused.find(L"not-the-password"), std::wstring::npos);
    site.ClearPasswords();
    EXPECT_TRUE(site.sPassword.empty() && site.sAdminPassword.empty());
    Server().Sql("DROP DATABASE qm_drupal_site_db;\nDROP USER 'qm_drupal_site'@'" + Server().Address() + "';");
}

// The Part joined a statement's lines with nothing between them ("SELECT a" "FROM b" gave
// "SELECT aFROM b") and ended a statement at a ";" ending a line inside a string.
TEST(DrupalSiteDatabase, TheDumpsStatementsKeepTheirLineBreaksAndAStringsSemicolonEndsNothing)
{
    QM::Testing::CTempFolder folder("qm_drupal_dump");
    const std::string sDump = folder.Path() + "/dbdump.sql";
    std::ofstream(sDump, std::ios::binary) << "-- header\nSELECT a\nFROM b;\n  -- indented\nINSERT INTO t VALUES ('x;\ny');\n";
    EXPECT_EQ(Drupal::ReadDumpStatements(Win::FromUtf8(sDump)),
              (std::vector<std::string>{"-- header\nSELECT a\nFROM b", "-- indented\nINSERT INTO t VALUES ('x;\ny')"}));
    EXPECT_EQ(RaisedBy([&] { Drupal::ReadDumpStatements(Win::FromUtf8(folder.Path() + "/none.sql")); }),
              L"Critical error: cannot open dump file");
}

} // namespace DrupalSiteDbTests
