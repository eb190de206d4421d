// The site database connection read from a Blogstead "wp-config.php" over real files: which
// configurations give one and the values they give.

#include "Plugins/Blogstead/Components/BXDBConnectionHandler.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

using QM::DbDesk::SSQLConnectionInfo;

SSQLConnectionInfo Info(const wchar_t* szUser, const wchar_t* szPassword, const wchar_t* szHost, const wchar_t* szPort,
                        const wchar_t* szDatabase)
{
    return SSQLConnectionInfo{szUser, szPassword, szHost, szPort, L"", szDatabase};
}

// A configuration as the CMS's sample writes it, with the host given.
std::string Config(const std::string& sHost, const std::string& sPassword = "pw")
{
    return "<?php\n/** The name of the database */\ndefine( 'DB_NAME', 'blog' );\n\ndefine( 'DB_USER', 'site' );\n"
           "define( 'DB_PASSWORD', '" + sPassword + "' );\ndefine( 'DB_HOST', '" + sHost + "' );\n"
           "define( 'DB_CHARSET', 'utf8' );\n$table_prefix = 'wp_';\nrequire_once ABSPATH . 'wp-settings.php';\n";
}

TEST(BlogsteadDbConn, ConfigurationsAndTheConnectionTheyGive)
{
    struct SCase
    {
        const char* szWhat;
        std::string sText;
        bool bFound;
        SSQLConnectionInfo expected;
    };
    const SCase aCases[] = {
        {"the sample's form", Config("localhost"), true, Info(L"site", L"pw", L"localhost", L"", L"blog")},
        {"host and port", Config("localhost:3307"), true, Info(L"site", L"pw", L"localhost", L"3307", L"blog")},
        {"host and a colon", Config("localhost:"), true, Info(L"site", L"pw", L"localhost:", L"", L"blog")},
        {"host and letters", Config("localhost:abc"), true, Info(L"site", L"pw", L"localhost:abc", L"", L"blog")},
        {"port 0 is no port", Config("db:0"), true, Info(L"site", L"pw", L"db:0", L"", L"blog")},
        {"an empty password", Config("127.0.0.1", ""), true, Info(L"site", L"", L"127.0.0.1", L"", L"blog")},
        {"a non-ASCII password", Config("h", "pässwörd€"), true, Info(L"site", L"p\u00e4ssw\u00f6rd\u20ac", L"h", L"", L"blog")},
        {"double quotes, and quote kinds that do not agree",
         "<?php define(\"DB_NAME\", \"d\"); define('DB_USER\", 'u\"); define(\"DB_PASSWORD', \"it's\"); define('DB_HOST','h');",
         true, Info(L"u", L"it's", L"h", L"", L"d")},
        // As the site creator writes them: PHP literals with their escapes.
        {"escaped quotes and backslashes",
         "<?php define('DB_NAME', 'd\\\\b'); define( 'DB_USER', \"u\\\"s\" ); define('DB_PASSWORD', 'it\\'s\\\\pw');",
         true, Info(L"u\"s", L"it's\\pw", L"", L"", L"d\\b")},
        {"no blanks at all", "<?php define('DB_NAME','d');define('DB_HOST','h');", true, Info(L"", L"", L"h", L"", L"d")},
        {"blanks and line breaks inside the parentheses",
         "<?php\ndefine\n(\n  'DB_NAME'\n  ,\n  'd'\n);\ndefine (\t'DB_USER' ,\t'u' ) ;\n", true, Info(L"u", L"", L"", L"", L"d")},
        {"the first definition counts, a commented one too",
         "<?php\n// define('DB_NAME', 'old');\ndefine('DB_NAME', 'new');\ndefine('DB_USER', 'u');\n", true,
         Info(L"u", L"", L"", L"", L"old")},
        {"a longer constant is another one",
         "<?php define('DB_NAME_OLD', 'x'); define('DB_HOST_2', 'y'); define('DB_NAME', 'd'); define('DB_HOST', 'h');", true,
         Info(L"", L"", L"h", L"", L"d")},
        {"an unclosed value runs to the end of its line",
         "<?php define('DB_HOST', 'h'); define('DB_NAME', 'd", true, Info(L"", L"", L"h", L"", L"d ")},
        {"no DB_NAME", "<?php define('DB_USER', 'u'); define('DB_HOST', 'h');", false, {}},
        {"an empty DB_NAME", "<?php define('DB_NAME', ''); define('DB_USER', 'u');", false, {}},
        {"a DB_NAME that is no string", "<?php define('DB_NAME', getenv('X')); define('DB_USER', 'u');", false, {}},
        {"an empty file", "", false, {}},
    };
    for (const SCase& c : aCases)
    {
        QM::Testing::CTempFolder folder("qm_blogstead_conf");
        const std::string sPath = folder.Path() + "/wp-config.php";
        std::ofstream(sPath, std::ios::binary) << c.sText;
        Blogstead::CBXDBConnectionHandler handler(nullptr);
        EXPECT_EQ(handler.ParseConfig(Win::FromUtf8(sPath)), c.bFound) << c.szWhat;
        const SSQLConnectionInfo info = handler.GetConnectionInfo();
        EXPECT_EQ(info.UserName, c.expected.UserName) << c.szWhat;
        EXPECT_EQ(info.Password, c.expected.Password) << c.szWhat;
        EXPECT_EQ(info.Host, c.expected.Host) << c.szWhat;
        EXPECT_EQ(info.Port, c.expected.Port) << c.szWhat;
        EXPECT_EQ(info.Database, c.expected.Database) << c.szWhat;
        EXPECT_EQ(info.Alias, L"") << c.szWhat;
    }
}

TEST(BlogsteadDbConn, AFailedReadingForgetsTheConnectionBefore)
{
    QM::Testing::CTempFolder folder("qm_blogstead_conf");
    const std::string sPath = folder.Path() + "/wp-config.php";
    std::ofstream(sPath, std::ios::binary) << Config("db:3307", "secret");
    Blogstead::CBXDBConnectionHandler handler(nullptr);
    ASSERT_TRUE(handler.ParseConfig(Win::FromUtf8(sPath)));
    EXPECT_EQ(handler.GetConnectionInfo().Port, L"3307");
    std::ofstream(sPath, std::ios::binary | std::ios::trunc) << "<?php define('DB_NAME', '');\n";
    EXPECT_FALSE(handler.ParseConfig(Win::FromUtf8(sPath)));
    EXPECT_EQ(handler.GetConnectionInfo(), SSQLConnectionInfo{}) << "no password, no port of the file before";
    EXPECT_FALSE(handler.ParseConfig(Win::FromUtf8(folder.Path() + "/missing.php")));
}

} // namespace
