// The site database connector over real settings files: which "$databases" arrays and "$db_url"
// lines give a connection and the five values they give, and what a failed reading leaves.

#include "Plugins/Drupal/Components/DrupalDBConnector.h"

#include "Interface/Base/Exception.h"
#include "Lib/pluginkit/InstallerRunner.h"
#include "Plugins/Drupal/Components/DrupalSiteFiles.h"
#include "Plugins/Drupal/tests/SiteSettingsRecord.h"

#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Platform/Win/Process.h"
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

// Seeded random texts of the alphabet's characters, nMin to nMin + nSpread - 1 of them.
struct CRandomText
{
    CRandomText(std::wstring sChars, std::size_t nRange, unsigned nSeed) : sAlphabet(std::move(sChars)), nSpread(nRange), random(nSeed) {}
    std::wstring operator()(std::size_t nMin)
    {
        std::wstring s;
        const std::size_t n = nMin + random() % nSpread;
        while (s.size() < n)
            s += sAlphabet[random() % sAlphabet.size()];
        return s;
    }
    std::wstring sAlphabet;
    std::size_t nSpread;
    std::mt19937 random;
};

SSQLConnectionInfo Info(const wchar_t* szUser, const wchar_t* szPassword, const wchar_t* szHost, const wchar_t* szPort,
                        const wchar_t* szDatabase)
{
    return SSQLConnectionInfo{szUser, szPassword, szHost, szPort, L"", szDatabase};
}

// One case of a table: the text as a settings file, whether the connector finds a connection in
// it and which; the file's path.
std::string ReadCase(Drupal::CDrupalDBConnector& connector, const QM::Testing::CTempFolder& folder, int nCase,
                     const std::string& sText, bool bFound, const SSQLConnectionInfo& expected, const char* szWhat)
{
    const std::string sPath = folder.Write("settings" + std::to_string(nCase) + ".php", sText);
    EXPECT_EQ(connector.ReadSettings(Win::FromUtf8(sPath)), bFound) << szWhat;
    EXPECT_EQ(connector.GetConnectionInfo(), expected) << szWhat;
    return sPath;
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
        {"Drupal 7's array form, no $db_url",
         "$databases['default']['default'] = array('driver' => 'mysql', 'database' => 'd', 'username' => 'u');\n", true,
         Info(L"u", L"", L"", L"", L"d")},
    };
    QM::Testing::CTempFolder folder("qm_drupal_connector");
    Drupal::CDrupalDBConnector connector(nullptr);
    int nCase = 0;
    for (const SCase& c : aCases)
        ReadCase(connector, folder, nCase++, c.sText, c.bFound, c.expected, c.szWhat);
}

// The head of Drupal 7's default.settings.php: the documented forms in the comments (a mysql
// array, the keys and targets, a pgsql sample), a "#" line, then the empty array itself.
const std::string kDrupal7Head =
    "<?php\n"
    "\n"
    "/**\n"
    " * @file\n"
    " * Drupal site-specific configuration file.\n"
    " */\n"
    "\n"
    "/**\n"
    " * Database settings:\n"
    " *\n"
    " * The $databases array specifies the database connection or connections\n"
    " * that Drupal may use. Each connection is an array of settings like:\n"
    " * @code\n"
    " * array(\n"
    " *   'driver' => 'mysql',\n"
    " *   'database' => 'databasename',\n"
    " *   'username' => 'username',\n"
    " *   'password' => 'password',\n"
    " *   'host' => 'localhost',\n"
    " *   'port' => 3306,\n"
    " *   'prefix' => 'myprefix_',\n"
    " *   'collation' => 'utf8_general_ci',\n"
    " * );\n"
    " * @endcode\n"
    " *\n"
    " * @code\n"
    " * $databases['default']['default'] = $info_array;\n"
    " * $databases['default']['slave'][] = $info_array;\n"
    " * $databases['extra']['default'] = $info_array;\n"
    " * @endcode\n"
    " *\n"
    " * Sample database configuration for PostgreSQL (pgsql):\n"
    " * @code\n"
    " *   $databases['default']['default'] = array(\n"
    " *     'driver' => 'pgsql',\n"
    " *     'database' => 'databasename',\n"
    " *     'username' => 'username',\n"
    " *     'password' => 'password',\n"
    " *     'host' => 'localhost',\n"
    " *     'prefix' => '',\n"
    " *   );\n"
    " * @endcode\n"
    " */\n"
    "$databases = array();\n"
    "\n"
    "$update_free_access = FALSE;\n"
    "$drupal_hash_salt = '';\n"
    "# $base_url = 'http://www.example.com';  // NO trailing slash!\n"
    "ini_set('session.gc_probability', 1);\n";

// Drupal 8's: the short-syntax samples in the comment, then "$databases = [];".
const std::string kDrupal8Head =
    "<?php\n"
    "\n"
    "// @codingStandardsIgnoreFile\n"
    "\n"
    "/**\n"
    " * Database settings:\n"
    " *\n"
    " * @code\n"
    " * $databases['default']['default'] = [\n"
    " *   'database' => 'databasename',\n"
    " *   'username' => 'sqlusername',\n"
    " *   'password' => 'sqlpassword',\n"
    " *   'host' => 'localhost',\n"
    " *   'port' => '3306',\n"
    " *   'driver' => 'mysql',\n"
    " *   'prefix' => '',\n"
    " *   'collation' => 'utf8mb4_general_ci',\n"
    " * ];\n"
    " * @endcode\n"
    " *\n"
    " * @code\n"
    " *   $databases['default']['default'] = [\n"
    " *     'driver' => 'sqlite',\n"
    " *     'database' => '/path/to/databasefilename',\n"
    " *   ];\n"
    " * @endcode\n"
    " */\n"
    "$databases = [];\n"
    "\n"
    "$settings['hash_salt'] = '';\n"
    "# $settings['file_public_path'] = 'sites/default/files';\n"
    "$settings['update_free_access'] = FALSE;\n";

// The array Drupal 7's installer writes in place of "$databases = array();" (var_export's layout).
std::string Drupal7Installed(const std::string& sDatabase, const std::string& sUser, const std::string& sPassword,
                             const std::string& sPort, const std::string& sDriver = "'mysql'")
{
    std::string sHead = kDrupal7Head;
    sHead.replace(sHead.find("$databases = array();"), 21,
                  "$databases = array (\n  'default' => \n  array (\n    'default' => \n    array (\n"
                  "      'database' => " + sDatabase + ",\n      'username' => " + sUser + ",\n      'password' => " +
                      sPassword + ",\n      'host' => 'localhost',\n      'port' => " + sPort +
                      ",\n      'driver' => " + sDriver + ",\n      'prefix' => '',\n    ),\n  ),\n);");
    return sHead;
}

// What Drupal 8's installer appends to the file.
std::string Drupal8Installed(const std::string& sDatabase, const std::string& sPassword)
{
    return kDrupal8Head + "$databases['default']['default'] = array (\n  'database' => " + sDatabase +
           ",\n  'username' => 'd8user',\n  'password' => " + sPassword +
           ",\n  'prefix' => '',\n  'host' => '127.0.0.1',\n  'port' => '3306',\n"
           "  'namespace' => 'Drupal\\\\Core\\\\Database\\\\Driver\\\\mysql',\n  'driver' => 'mysql',\n);\n";
}

std::string Hex(const std::string& s)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string sOut;
    for (unsigned char ch : s)
    {
        sOut += kDigits[ch >> 4];
        sOut += kDigits[ch & 15];
    }
    return sOut;
}

// php itself reading the file: its exit code, and for a file it runs, the five values of the
// connection at sPath ("['default']['default']") as hexadecimal bytes, comma-separated.
Win::SProcessResult PhpReads(const std::string& sFile, const std::string& sPath)
{
    Win::SProcessOptions options;
    options.aArgs = {L"php", L"-d", L"display_errors=stderr", L"-r",
                     Win::FromUtf8("include $argv[1]; $c = $databases" + sPath +
                                   "; foreach (['username', 'password', 'host', 'port', 'database'] as $k)"
                                   " echo bin2hex((string) ($c[$k] ?? '')), ',';"),
                     L"--", Win::FromUtf8(sFile)};
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    return Win::RunProcess(options, {}, 60000);
}

// Drupal 7 and 8 settings files as their installers and their users leave them. Every file that
// gives a connection is run by php too, which must read the same five values from the entry the
// connector took; every broken one php refuses.
TEST(DrupalConnector, DatabasesArraysOfDrupal7And8)
{
    struct SCase
    {
        const char* szWhat;
        std::string sText;
        bool bFound;
        SSQLConnectionInfo expected;
        std::string sPhpPath = "['default']['default']"; // "" for a file php does not parse
    };
    const std::string kHostile = R"('p\'w\\;@x')";
    const std::string kMysql = "'driver' => 'mysql', 'username' => 'u', 'host' => 'h'";
    const SCase aCases[] = {
        {"Drupal 7 fresh: the empty array, the samples in comments", kDrupal7Head, false, {}},
        {"Drupal 8 fresh", kDrupal8Head, false, {}},
        {"Drupal 7 installed, a password with ' \\ ; @", Drupal7Installed("'site7'", "'u7'", kHostile, "''"), true,
         Info(L"u7", L"p'w\\;@x", L"localhost", L"", L"site7")},
        {"Drupal 7 installed with a port as a number", Drupal7Installed("'site7'", "'u7'", "'pw'", "3307"), true,
         Info(L"u7", L"pw", L"localhost", L"3307", L"site7")},
        {"Drupal 8 installed: appended after the comment samples", Drupal8Installed("'site8'", kHostile), true,
         Info(L"d8user", L"p'w\\;@x", L"127.0.0.1", L"3306", L"site8")},
        {"double quotes with escapes", Drupal8Installed("\"s\\x69te8\"", R"("p'w\\;@x\$\u{e9}")"), true,
         Info(L"d8user", L"p'w\\;@x$\u00e9", L"127.0.0.1", L"3306", L"site8")},
        {"UTF-8 names", Drupal7Installed("'caf\xC3\xA9'", "'\xC3\xA9l\xC3\xA8ve'", "'\xE4\xB8\xAD'", "''"), true,
         Info(L"\u00e9l\u00e8ve", L"\u4e2d", L"localhost", L"", L"caf\u00e9")},
        {"comment marks inside strings are text",
         kDrupal8Head + "$databases['default']['default'] = ['database' => 'd', 'password' => 'a//b#c/*d', " + kMysql + "];\n",
         true, Info(L"u", L"a//b#c/*d", L"h", L"", L"d")},
        {"a comment between a key and its value",
         kDrupal8Head + "$databases['default']['default'] = [\n  'database' => 'd', // the live one\n"
                        "  'password' => /* was 'old' */ 'new', # rotated\n  " + kMysql + ",\n];\n",
         true, Info(L"u", L"new", L"h", L"", L"d")},
        {"a real connection only in comments",
         kDrupal8Head + "// $databases['default']['default'] = ['database' => 'd', " + kMysql + "];\n"
                        "# $databases['default']['default'] = ['database' => 'd', " + kMysql + "];\n"
                        "/* $databases['default']['default'] = ['database' => 'd', " + kMysql + "]; */\n",
         false, {}},
        {"a later element assignment wins",
         Drupal8Installed("'site8'", "'old'") + "$databases['default']['default']['password'] = 'new';\n", true,
         Info(L"d8user", L"new", L"127.0.0.1", L"3306", L"site8")},
        {"a later whole assignment replaces everything",
         Drupal8Installed("'site8'", "'old'") + "$databases = ['default' => ['default' => ['database' => 'other', " +
             kMysql + "]]];\n",
         true, Info(L"u", L"", L"h", L"", L"other")},
        {"a key given twice: the last value",
         kDrupal8Head + "$databases['default']['default'] = ['database' => 'a', 'database' => 'b', " + kMysql + "];\n",
         true, Info(L"u", L"", L"h", L"", L"b")},
        {"the nested form with another key before default",
         kDrupal8Head + "$databases = array('extra' => array('default' => array('database' => 'x', " + kMysql +
             ")), 'default' => array('default' => array('database' => 'main', " + kMysql + ")));\n",
         true, Info(L"u", L"", L"h", L"", L"main")},
        {"pgsql is not offered", Drupal7Installed("'site7'", "'u7'", "'pw'", "''", "'pgsql'"), false, {}},
        {"sqlite default, a mysql extra database after it",
         kDrupal8Head + "$databases['default']['default'] = ['driver' => 'sqlite', 'database' => '/tmp/x.sqlite'];\n"
                        "$databases['extra']['default'] = ['database' => 'legacy', " + kMysql + "];\n",
         true, Info(L"u", L"", L"h", L"", L"legacy"), "['extra']['default']"},
        {"pgsql default, a mysql replica appended",
         kDrupal7Head + "$databases['default']['default'] = array('driver' => 'pgsql', 'database' => 'p');\n"
                        "$databases['default']['slave'][] = array('database' => 'r0', " + kMysql + ");\n"
                        "$databases['default']['slave'][] = array('database' => 'r1', " + kMysql + ");\n",
         true, Info(L"u", L"", L"h", L"", L"r0"), "['default']['slave'][0]"},
        {"no driver", kDrupal8Head + "$databases['default']['default'] = ['database' => 'd', 'username' => 'u'];\n", false, {}},
        {"a value that is no literal reads as empty",
         kDrupal8Head + "$databases['default']['default'] = ['database' => 'd', 'password' => getenv('QM_NO_SUCH') ?: '', " +
             kMysql + "];\n",
         true, Info(L"u", L"", L"h", L"", L"d")},
        {"a connection that is a variable", kDrupal7Head + "$info = array();\n$databases['default']['default'] = $info;\n",
         false, {}},
        {"a missing comma", kDrupal8Head + "$databases['default']['default'] = ['database' => 'd' 'username' => 'u', "
                                           "'driver' => 'mysql'];\n",
         false, {}, ""},
        {"an unclosed array", kDrupal7Head + "$databases['default']['default'] = array('database' => 'd', " + kMysql + ";\n",
         false, {}, ""},
        {"an unclosed string", kDrupal8Head + "$databases['default']['default'] = ['database' => 'd, " + kMysql + "];\n",
         false, {}, ""},
        {"a broken array after a good one",
         Drupal8Installed("'site8'", "'pw'") + "$databases['extra']['default'] = ['database' => 'x',, ];\n", false, {}, ""},
    };
    QM::Testing::CTempFolder folder("qm_drupal_databases");
    Drupal::CDrupalDBConnector connector(nullptr);
    int nCase = 0;
    for (const SCase& c : aCases)
    {
        const std::string sPath = ReadCase(connector, folder, nCase++, c.sText, c.bFound, c.expected, c.szWhat);
        const Win::SProcessResult php = PhpReads(sPath, c.sPhpPath.empty() ? "['default']['default']" : c.sPhpPath);
        if (c.sPhpPath.empty())
        {
            EXPECT_NE(php.nExitCode, 0) << c.szWhat << ": php runs the broken file";
            continue;
        }
        ASSERT_EQ(php.nExitCode, 0) << c.szWhat << ": " << php.sOut << php.sErr;
        if (c.bFound)
        {
            const SSQLConnectionInfo& e = c.expected;
            EXPECT_EQ(php.sOut, Hex(Win::ToUtf8(e.UserName)) + "," + Hex(Win::ToUtf8(e.Password)) + "," +
                                    Hex(Win::ToUtf8(e.Host)) + "," + Hex(Win::ToUtf8(e.Port)) + "," +
                                    Hex(Win::ToUtf8(e.Database)) + ",")
                << c.szWhat << ": php reads other values";
        }
    }
}

// A settings file cut short anywhere (inside a comment, a string, an escape, between the
// brackets) gives nothing until the statement of the real array is whole, then the connection.
TEST(DrupalConnector, ASettingsFileCutShortGivesNothingUntilTheArraysStatementEnds)
{
    for (const std::string& sFile : {Drupal7Installed("'site7'", "'u7'", R"('p\'w\\;@x')", "3307"),
                                     Drupal8Installed(R"("s\x69te8")", R"('p\'w\\;@x')")})
    {
        const std::wstring sText = Win::FromUtf8(sFile);
        const std::size_t nWhole = sText.find(L";", sText.rfind(L"'driver' => 'mysql'")) + 1;
        ASSERT_NE(nWhole, 0u);
        for (std::size_t nLength = 0; nLength <= sText.size(); ++nLength)
        {
            std::vector<std::wstring> aLines(1);
            for (wchar_t ch : sText.substr(0, nLength))
            {
                if (ch == L'\n')
                    aLines.emplace_back();
                else
                    aLines.back().push_back(ch);
            }
            SSQLConnectionInfo info;
            const bool bFound = Drupal::CDrupalDBConnector::ExtractSettings(aLines, info);
            ASSERT_EQ(bFound, nLength >= nWhole) << "cut after " << nLength << " of " << sText.size() << " characters";
            if (bFound)
                EXPECT_EQ(info.Password, L"p'w\\;@x") << nLength;
            else
                EXPECT_EQ(info, SSQLConnectionInfo{}) << nLength;
        }
    }
}

// What Drupal's installers write, the connector reads back: seeded random accounts written by
// php's own var_export (the installers' writer) into Drupal 7's and Drupal 8's layouts after the
// comment samples, with the characters that end a literal, a comment or a URL in the values.
TEST(DrupalConnector, WhatTheInstallersVarExportWritesComesBackAsTyped)
{
    CRandomText text(L"aZ09_-.@:/?#*[]()%+ ',;=>\\\"$\u00e9\u4e2d\U0001F600", 10, 20270101);
    std::mt19937& random = text.random;
    QM::Testing::CTempFolder folder("qm_drupal_varexport");
    std::vector<SSQLConnectionInfo> aWritten;
    std::string sJson = "[";
    for (int nRound = 0; nRound < 200; ++nRound)
    {
        SSQLConnectionInfo info{text(1), text(0), random() % 2 ? L"127.0.0.1" : L"db.example.test",
                                random() % 2 ? L"" : std::to_wstring(1 + random() % 65535), L"", text(1)};
        sJson += std::string(nRound ? "," : "") + "[" + QM::PluginKit::CInstallerRunner::JsonString(info.UserName) + "," +
                 QM::PluginKit::CInstallerRunner::JsonString(info.Password) + "," +
                 QM::PluginKit::CInstallerRunner::JsonString(info.Host) + "," +
                 QM::PluginKit::CInstallerRunner::JsonString(info.Port) + "," +
                 QM::PluginKit::CInstallerRunner::JsonString(info.Database) + "]";
        aWritten.push_back(info);
    }
    folder.Write("accounts.json", sJson + "]");
    folder.Write("head7.php", kDrupal7Head);
    folder.Write("head8.php", kDrupal8Head);
    QM::Testing::RunTool(
        {L"php", L"-r",
         L"foreach (json_decode(file_get_contents('accounts.json'), true) as $i => [$u, $p, $h, $port, $d]) {\n"
         L"  $db = ['database' => $d, 'username' => $u, 'password' => $p, 'host' => $h, 'port' => $port,\n"
         L"    'driver' => 'mysql', 'prefix' => ''];\n"
         L"  if ($i % 2) $text = file_get_contents('head8.php') . \"\\n\\$databases['default']['default'] = \"\n"
         L"    . var_export($db, true) . \";\\n\";\n"
         L"  else $text = str_replace('$databases = array();', '$databases = '\n"
         L"    . var_export(['default' => ['default' => $db]], true) . ';', file_get_contents('head7.php'));\n"
         L"  file_put_contents(\"settings$i.php\", $text); }"},
        folder.W());
    Drupal::CDrupalDBConnector connector(nullptr);
    for (std::size_t i = 0; i < aWritten.size(); ++i)
    {
        ASSERT_TRUE(connector.ReadSettings(folder.W() + L"/settings" + std::to_wstring(i) + L".php")) << "round " << i;
        EXPECT_EQ(connector.GetConnectionInfo(), aWritten[i])
            << "round " << i << ": " << Win::ToUtf8(aWritten[i].UserName) << " / " << Win::ToUtf8(aWritten[i].Password)
            << " / " << Win::ToUtf8(aWritten[i].Database);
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
    CRandomText text(L"aZ09_-.~@:/?#[]%+ '\\\"$;=&\u00e9\u4e2d\U0001F600", 8, 20261231);
    std::mt19937& random = text.random;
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
