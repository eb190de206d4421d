// The site database connection read from a Vellum configuration over real files: which
// configurations give one and the values they give.

#include "Plugins/Vellum/Components/VellumDBConnectionHandler.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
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

std::string Configuration(const std::string& sHost, const std::string& sMembers = "")
{
    return "<?php\nclass VEzoder {\n  public $offline = '0';\n  public $host = '" + sHost +
           "';\n  public $user = 'site';\n  public $password = 'pw';\n  public $db = 'vellum';\n" + sMembers + "}\n";
}

TEST(VellumDbConn, ConfigurationsAndTheConnectionTheyGive)
{
    struct SCase
    {
        const char* szWhat;
        std::string sText;
        bool bFound;
        SSQLConnectionInfo expected;
    };
    const SCase aCases[] = {
        {"host and port", Configuration("db.local:3307"), true, Info(L"site", L"pw", L"db.local", L"3307", L"vellum")},
        {"host alone", Configuration("localhost"), true, Info(L"site", L"pw", L"localhost", L"", L"vellum")},
        {"host and a colon", Configuration("localhost:"), true, Info(L"site", L"pw", L"localhost:", L"", L"vellum")},
        {"host and letters", Configuration("localhost:abc"), true, Info(L"site", L"pw", L"localhost:abc", L"", L"vellum")},
        {"port 0 is no port", Configuration("localhost:0"), true, Info(L"site", L"pw", L"localhost:0", L"", L"vellum")},
        {"the last colon decides", Configuration("[::1]:3306"), true, Info(L"site", L"pw", L"[::1]", L"3306", L"vellum")},
        // A single quote inside double quotes is part of the value, as PHP reads it.
        {"double quotes",
         "<?php class VEzoder { public $host = \"h\"; public $user = \"it's\"; public $password = \"p\"; public $db = \"d\"; }",
         true, Info(L"it's", L"p", L"h", L"", L"d")},
        // The password as the site creator writes it: a single-quoted literal with \' and \\.
        {"a single-quoted password with a quote and a backslash",
         R"(<?php class VEzoder { public $host = 'h'; public $user = 'u'; public $password = 'p\'w\\x'; public $db = 'd'; })",
         true, Info(L"u", LR"(p'w\x)", L"h", L"", L"d")},
        {"single quotes keep other backslashes and a double quote",
         R"(<?php class VEzoder { public $host = 'h'; public $user = 'u'; public $password = 'a\nb"c\\'; public $db = 'd'; })",
         true, Info(L"u", LR"(a\nb"c\)", L"h", L"", L"d")},
        {"double quotes: escapes read, \"$\" as written",
         R"(<?php class VEzoder { public $host = 'h'; public $user = 'u'; public $password = "p\"w\\x$y\$z'\x41"; public $db = 'd'; })",
         true, Info(L"u", LR"(p"w\x$y$z'A)", L"h", L"", L"d")},
        {"comments: after a value, inside a declaration, and a member commented out",
         "<?php\nclass VEzoder {\n  // public $db = 'old';\n  # public $user = 'old';\n  public $host = 'h'; // 'h2'\n"
         "  public $user /* who */ = 'u'; /* 'x' */\n  public $password = 'p#w//x'; # last year's was 'q'\n  public $db = 'd';\n}\n",
         true, Info(L"u", L"p#w//x", L"h", L"", L"d")},
        {"a value that is no literal gives nothing",
         "<?php class VEzoder { public $host = HOST; public $user = 'u'; public $password = 'p' . 'w'; public $db = 'd'; }",
         true, Info(L"u", L"", L"", L"", L"d")},
        // Without a user or a database there is no connection to offer.
        {"a user that is no literal",
         "<?php class VEzoder { public $host = 'h'; public $user = USER_NAME; public $db = 'd'; }", false, {}},
        {"a database that is no literal",
         "<?php class VEzoder { public $host = 'h'; public $user = 'u'; public $db = \"d\" . SUFFIX; }", false, {}},
        {"public and var mixed, the escapes in each",
         R"(<?php class VEzoder { var $host = "h:3307"; public $user = 'o\'neil'; var $password = "\\"; public $db = 'd'; })",
         true, Info(L"o'neil", LR"(\)", L"h", L"3307", L"d")},
        {"var members", "<?php\nclass VEzoder {\n var $host = 'h';\n var $user = 'u';\n var $password = 'p';\n var $db = 'd';\n}\n",
         true, Info(L"u", L"p", L"h", L"", L"d")},
        {"over several lines", "<?php\nclass\nVEzoder\n{\npublic\n$host\n=\n'h';\npublic $user =\n  'u';\npublic $db\n= 'd';\n}\n",
         true, Info(L"u", L"", L"h", L"", L"d")},
        {"an empty password", "<?php class VEzoder { public $host = 'h'; public $user = 'u'; public $password = ''; public $db = 'd'; }",
         true, Info(L"u", L"", L"h", L"", L"d")},
        {"the first declaration of a member; $hostname is another",
         "<?php class VEzoder { public $hostname = 'x'; public $host = 'h1'; public $host = 'h2'; public $user = 'u'; public $db = 'd'; }",
         true, Info(L"u", L"", L"h1", L"", L"d")},
        {"a non-ASCII password", "<?php class VEzoder { public $host = 'h'; public $user = 'u'; public $password = 'pässwörd€'; public $db = 'd'; }",
         true, Info(L"u", L"p\u00e4ssw\u00f6rd\u20ac", L"h", L"", L"d")},
        {"an empty database", "<?php class VEzoder { public $host = 'h'; public $user = 'u'; public $db = ''; }", false, {}},
        {"no database", "<?php class VEzoder { public $host = 'h'; public $user = 'u'; }", false, {}},
        {"no VEzoder", "<?php class JConfig { public $host = 'h'; public $user = 'u'; public $db = 'd'; }", false, {}},
        {"an assignment is no member", "<?php class VEzoder {}\n$host = 'h'; $user = 'u'; $db = 'd';\n", false, {}},
    };
    for (const SCase& c : aCases)
    {
        QM::Testing::CTempFolder folder("qm_vellum_conf");
        const std::string sPath = folder.Path() + "/configuration.php";
        std::ofstream(sPath, std::ios::binary) << c.sText;
        Vellum::CVellumDBConnectionHandler handler(nullptr);
        EXPECT_EQ(handler.ReadSettings(Win::FromUtf8(sPath)), c.bFound) << c.szWhat;
        const SSQLConnectionInfo info = handler.GetConnectionInfo();
        EXPECT_EQ(info.UserName, c.expected.UserName) << c.szWhat;
        EXPECT_EQ(info.Password, c.expected.Password) << c.szWhat;
        EXPECT_EQ(info.Host, c.expected.Host) << c.szWhat;
        EXPECT_EQ(info.Port, c.expected.Port) << c.szWhat;
        EXPECT_EQ(info.Database, c.expected.Database) << c.szWhat;
        EXPECT_EQ(info.Alias, L"") << c.szWhat;
    }
}

TEST(VellumDbConn, FailedReadingForgetsTheLastConnection)
{
    QM::Testing::CTempFolder folder("qm_vellum_conf");
    const std::string sGood = folder.Path() + "/good.php";
    const std::string sBad = folder.Path() + "/bad.php";
    std::ofstream(sGood, std::ios::binary) << Configuration("h");
    std::ofstream(sBad, std::ios::binary) << "<?php class JConfig {}\n";
    Vellum::CVellumDBConnectionHandler handler(nullptr);
    ASSERT_TRUE(handler.ReadSettings(Win::FromUtf8(sGood)));
    EXPECT_EQ(handler.GetConnectionInfo().Password, L"pw");
    EXPECT_FALSE(handler.ReadSettings(Win::FromUtf8(sBad)));
    EXPECT_EQ(handler.GetConnectionInfo().Password, L"");
    EXPECT_EQ(handler.GetConnectionInfo().Database, L"");
    EXPECT_FALSE(handler.ReadSettings(Win::FromUtf8(folder.Path() + "/missing.php")));
}

} // namespace
