// The site database connector over real settings files: which "$db_url" lines give a connection
// and the five values they give, and what a failed reading leaves.

#include "Plugins/Drupal/Components/DrupalDBConnector.h"

#include "Interface/Base/Exception.h"
#include "Plugins/Drupal/Components/DrupalSiteFiles.h"
#include "Plugins/Drupal/tests/SiteSettingsRecord.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>
#include <string>

namespace
{

using QM::DbDesk::SSQLConnectionInfo;

// The head of Drupal 6's default.settings.php as a fresh site has it: the documented forms in
// the comment and the sample line itself.
const std::string kFreshHead = "<?php\n"
                               "/**\n"
                               " * Database URL format:\n"
                               " *   $db_url = 'mysql://username:password@localhost/databasename';\n"
                               " *   $db_url = 'mysqli://username:password@localhost/databasename';\n"
                               " *   $db_url = 'pgsql://username:password@localhost/databasename';\n"
                               " */\n"
                               "$db_url = 'mysql://username:password@localhost/databasename';\n"
                               "$db_prefix = '';\n";

SSQLConnectionInfo Info(const wchar_t* szUser, const wchar_t* szPassword, const wchar_t* szHost, const wchar_t* szPort,
                        const wchar_t* szDatabase)
{
    return SSQLConnectionInfo{szUser, szPassword, szHost, szPort, L"", szDatabase};
}

TEST(DrupalConnector, SettingsFilesAndTheConnectionTheyGive)
{
    struct SCase
    {
        const char* szWhat;
        std::string sText;
        bool bFound;
        SSQLConnectionInfo expected;
    };
    const SCase aCases[] = {
        {"a fresh site: only the sample URL", kFreshHead, false, {}},
        {"all five parts", "$db_url = 'mysqli://u:p@dbhost:3307/site';\n", true, Info(L"u", L"p", L"dbhost", L"3307", L"site")},
        {"the installed site's line after the comment",
         kFreshHead + "$db_url = 'mysql://drupal:s3cret@127.0.0.1/drupal6';\n", true,
         Info(L"drupal", L"s3cret", L"127.0.0.1", L"", L"drupal6")},
        {"no password, no port", "$db_url = 'mysql://u@dbhost/site';\n", true, Info(L"u", L"", L"dbhost", L"", L"site")},
        {"an empty password", "$db_url = 'mysql://u:@dbhost/site';\n", true, Info(L"u", L"", L"dbhost", L"", L"site")},
        {"double quotes", "$db_url = \"mysql://u:p@dbhost/site\";\n", false, {}},
        {"an encoded at sign", "$db_url = 'mysql://u:p%40ss@dbhost/site';\n", true, Info(L"u", L"p@ss", L"dbhost", L"", L"site")},
        {"a raw at sign", "$db_url = 'mysql://u:p@ss@dbhost/site';\n", true, Info(L"u", L"p@ss", L"dbhost", L"", L"site")},
        {"the installer's urlencode: plus, colon, slash and UTF-8",
         "$db_url = 'mysql://our+user:a%3Ab%2Fc%2Bd@dbhost/caf%C3%A9';\n", true,
         Info(L"our user", L"a:b/c+d", L"dbhost", L"", L"caf\u00e9")},
        {"a broken escape stays as written", "$db_url = 'mysql://u:100%@dbhost/site';\n", true,
         Info(L"u", L"100%", L"dbhost", L"", L"site")},
        {"a real URL followed by the sample", "$db_url = 'mysql://u:p@dbhost/site';\n" + kFreshHead, false, {}},
        {"a real URL followed by one without a slash",
         "$db_url = 'mysql://u:p@dbhost/site';\n$db_url = 'mysql://v:q@elsewhere';\n", false, {}},
        {"no slash", "$db_url = 'mysql://u:p@dbhost';\n", false, {}},
        {"no at sign", "$db_url = 'mysql://dbhost/site';\n", false, {}},
        {"no database after the slash", "$db_url = 'mysql://u:p@dbhost/';\n", false, {}},
        {"no closing quote", "$db_url = 'mysql://u:p@dbhost/site;\n", false, {}},
        {"the last URL decides, and carries nothing of the one before",
         "$db_url = 'mysqli://a:pa@ha:1/da';\n$db_url = 'mysql://b@hb/db';\n", true, Info(L"b", L"", L"hb", L"", L"db")},
        {"a refused URL, then a real one on the same line",
         "$db_url = 'mysql://username:password@localhost/databasename' or 'mysql://u:p@h/d';\n", true,
         Info(L"u", L"p", L"h", L"", L"d")},
        {"a real URL ends its line's search",
         "$db_url = 'mysql://u:p@h/d'; // not 'mysql://username:password@localhost/databasename'\n", true,
         Info(L"u", L"p", L"h", L"", L"d")},
        {"one sample part changed is a real URL", "$db_url = 'mysql://username:password@localhost/mysite';\n", true,
         Info(L"username", L"password", L"localhost", L"", L"mysite")},
        {"pgsql is not read", "$db_url = 'pgsql://u:p@dbhost/site';\n", false, {}},
        {"a scheme inside a longer word, then the real one", "$x = 'mysqlmysql://u:p@h/d';\r\n", true,
         Info(L"u", L"p", L"h", L"", L"d")},
        {"Drupal 7's array form only",
         "$databases['default']['default'] = array('driver' => 'mysql', 'database' => 'd', 'username' => 'u');\n", false, {}},
    };
    QM::Testing::CTempFolder folder("qm_drupal_connector");
    Drupal::CDrupalDBConnector connector(nullptr);
    int nCase = 0;
    for (const SCase& c : aCases)
    {
        const std::string sPath = folder.Write("settings" + std::to_string(nCase++) + ".php", c.sText);
        EXPECT_EQ(connector.ReadSettings(Win::FromUtf8(sPath)), c.bFound) << c.szWhat;
        EXPECT_EQ(connector.GetConnectionInfo(), c.expected) << c.szWhat;
    }
}

TEST(DrupalConnector, AFailedReadingLeavesNothingOfTheOneBefore)
{
    QM::Testing::CTempFolder folder("qm_drupal_connector");
    const std::string sGood = folder.Write("settings.php", "$db_url = 'mysqli://u:p@dbhost:3307/site';\n");
    const std::string sPipe = folder.Path() + "/pipe.php";
    ASSERT_EQ(::mkfifo(sPipe.c_str(), 0600), 0);
    Drupal::CDrupalDBConnector connector(nullptr);
    EXPECT_EQ(connector.GetRelativePath(), L"sites/default/settings.php");
    for (const std::string& sFailing : {folder.Path() + "/missing.php", folder.Path(), sPipe})
    {
        ASSERT_TRUE(connector.ReadSettings(Win::FromUtf8(sGood)));
        EXPECT_FALSE(connector.ReadSettings(Win::FromUtf8(sFailing))) << sFailing;
        EXPECT_EQ(connector.GetConnectionInfo(), SSQLConnectionInfo{}) << sFailing;
    }
    ASSERT_TRUE(connector.ReadSettings(Win::FromUtf8(sGood)));
    connector.Clear();
    EXPECT_EQ(connector.GetValues(), SSQLConnectionInfo{});

    // Without a project manager the question ends with the storage's error.
    try
    {
        connector.HasProjectConnection();
        ADD_FAILURE() << "HasProjectConnection without IPMComponent returned";
    }
    catch (const QM::Base::CException& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Can't find component IPMComponent");
    }
}

TEST(DrupalConnector, AnExtractorsConnectionWithoutAUserIsNone)
{
    QM::Testing::CTempFolder folder("qm_drupal_connector");
    const std::string sPath = folder.Write("any.ini", "\xEF\xBB\xBFhost=h\r\nuser=\xFF\r\n");
    std::vector<std::wstring> aSeen;
    QM::PluginKit::CConfigDbConnector connector(nullptr, L"any.ini",
                                                [&](const std::vector<std::wstring>& aLines, SSQLConnectionInfo& info)
                                                {
                                                    aSeen = aLines;
                                                    info.Host = L"h";
                                                    return true;
                                                });
    EXPECT_FALSE(connector.ReadSettings(Win::FromUtf8(sPath)));
    EXPECT_EQ(connector.GetValues(), SSQLConnectionInfo{});
    ASSERT_EQ(aSeen.size(), 2u) << "lines without their breaks, the byte-order mark dropped";
    EXPECT_EQ(aSeen[0], L"host=h");
    EXPECT_EQ(Win::ToUtf8(aSeen[1]), "user=\xFF") << "a byte that is no UTF-8 comes back as it was";
}

// What the site creator writes into settings.php, the connector reads back: seeded random
// accounts and database names made of the characters that move a URL's parts or a PHP literal.
TEST(DrupalConnector, WhatTheSiteCreatorWritesComesBackAsTyped)
{
    const std::wstring kAlphabet = L"aZ09_-.~@:/?#[]%+ '\\\"$;=&\u00e9\u4e2d\U0001F600";
    std::mt19937 random(20261231);
    auto text = [&](std::size_t nMin)
    {
        std::wstring s;
        const std::size_t n = nMin + random() % 8;
        while (s.size() < n)
            s += kAlphabet[random() % kAlphabet.size()];
        return s;
    };
    QM::Testing::CTempFolder folder("qm_drupal_connector");
    Drupal::CDrupalDBConnector connector(nullptr);
    for (int nRound = 0; nRound < 300; ++nRound)
    {
        Drupal::Testing::SSiteSettingsRecord settings;
        settings.sDbUser = text(1);
        settings.sDbPassword = text(0);
        settings.sDbName = text(1);
        settings.sDbHost = random() % 2 ? L"127.0.0.1" : L"db.example.test";
        settings.sDbPort = random() % 2 ? L"" : std::to_wstring(1 + random() % 65535);
        const std::string sSite = "site" + std::to_string(nRound) + "/";
        folder.Write(sSite + "sites/default/settings.php", kFreshHead);
        Drupal::CorrectSiteSettings(Win::FromUtf8(folder.Path() + "/" + sSite), settings);
        ASSERT_TRUE(connector.ReadSettings(Win::FromUtf8(folder.Path() + "/" + sSite + "sites/default/settings.php")))
            << "round " << nRound;
        EXPECT_EQ(connector.GetConnectionInfo(), (SSQLConnectionInfo{settings.sDbUser, settings.sDbPassword,
                                                                     settings.sDbHost, settings.sDbPort, L"",
                                                                     settings.sDbName}))
            << "round " << nRound << ": " << Win::ToUtf8(settings.sDbUser) << " / " << Win::ToUtf8(settings.sDbPassword)
            << " / " << Win::ToUtf8(settings.sDbName);
    }
}

} // namespace
