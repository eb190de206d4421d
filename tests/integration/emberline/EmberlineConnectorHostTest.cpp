// The Emberline site's database in the running program: Emberline.so and the MySQL plug-in as
// the program loads them from Plugins/, the real project manager, and a MariaDB server the test
// starts on loopback with an account of the site's own. The handler is the one the plug-in gave
// the MySQL plug-in's manager in the second start-up pass.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Emberline/Components/DB/EMDBConnectionHandler.h"
#include "Plugins/Emberline/EmberlineComponent.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/MySQLComponent.h"
#include "Plugins/MySQL/SQLProjectConnectionManager.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"
#include "tests/integration/mysql/DbTreeKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::DbDesk::SSQLConnectionInfo;
using QM::Testing::Pump;

QM_RUNNING_HOST("qm_emberline_connector_host");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

CEMComponent* Plugin()
{
    return dynamic_cast<CEMComponent*>(Host().Get().GetPlugin(L"Emberline Plugin"));
}

CEMDBConnectionHandler* Handler()
{
    return RegisteredHandler<CEMDBConnectionHandler>();
}

SSQLConnectionInfo Info(const std::wstring& sUser, const std::wstring& sPassword, const std::wstring& sHost,
                        const std::wstring& sPort, const std::wstring& sDatabase)
{
    return SSQLConnectionInfo{sUser, sPassword, sHost, sPort, L"", sDatabase};
}

// database.php as the framework writes it, with the group's values given.
std::string DatabasePhp(const std::string& sHost, const std::string& sUser, const std::string& sPassword,
                        const std::string& sDatabase)
{
    return "<?php  if ( ! defined('BASEPATH')) exit('No direct script access allowed');\n"
           "$active_group = \"default\";\n$active_record = TRUE;\n\n"
           "$db['default']['hostname'] = " + sHost + ";\n"
           "$db['default']['username'] = " + sUser + ";\n"
           "$db['default']['password'] = " + sPassword + ";\n"
           "$db['default']['database'] = " + sDatabase + ";\n"
           "$db['default']['dbdriver'] = \"mysql\";\n$db['default']['dbprefix'] = \"\";\n";
}

// An Emberline site with its project file; database.php where the test puts it.
class CSite
{
public:
    void Write(const std::string& sRelative, const std::string& sText) const { m_folder.Write("site/" + sRelative, sText); }
    CSite()
    {
        Write("index.php", "<?php\n$system_folder = \"system\";\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    std::wstring ProjectFile() const { return Win::FromUtf8(m_folder.Path() + "/site/site.qmpprj"); }
    std::string Path(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }

private:
    QM::Testing::CTempFolder m_folder{"qm_emberline_dbsite"};
};

class EmberlineDbConn : public CProjectDbHostTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr) << "Emberline.so from the program's Plugins/";
        ASSERT_NE(MySQL(), nullptr) << "MySQL.so from the program's Plugins/";
        ASSERT_NE(Handler(), nullptr) << "registered in the second start-up pass";
    }
};

TEST_F(EmberlineDbConn, TheDefaultGroupsValuesAsPhpReadsThem)
{
    struct SCase
    {
        const char* szName;
        std::string sFile;
        bool bFound;
        SSQLConnectionInfo expected;
    };
    const std::string q = "'";
    const SCase aCases[] = {
        {"a host with its port", DatabasePhp("'db.local:3307'", "'u'", "'p'", "'site'"), true,
         Info(L"u", L"p", L"db.local", L"3307", L"site")},
        {"a port that is no number", DatabasePhp("'h:abc'", "'u'", "'p'", "'site'"), true, Info(L"u", L"p", L"h:abc", L"", L"site")},
        {"an empty port", DatabasePhp("'h:'", "'u'", "'p'", "'site'"), true, Info(L"u", L"p", L"h:", L"", L"site")},
        {"a port of leading digits", DatabasePhp("'h:3307x'", "'u'", "'p'", "'site'"), true,
         Info(L"u", L"p", L"h", L"3307x", L"site")},
        {"a zero port", DatabasePhp("'h:0'", "'u'", "'p'", "'site'"), true, Info(L"u", L"p", L"h:0", L"", L"site")},
        {"the last colon", DatabasePhp("'a:b:3306'", "'u'", "'p'", "'site'"), true, Info(L"u", L"p", L"a:b", L"3306", L"site")},
        {"an empty password", DatabasePhp("'localhost'", "'root'", "''", "'site'"), true,
         Info(L"root", L"", L"localhost", L"", L"site")},
        {"no user", DatabasePhp("'localhost'", "''", "''", "'site'"), true, Info(L"", L"", L"localhost", L"", L"site")},
        {"an empty database", DatabasePhp("'localhost'", "'u'", "'p'", "''"), false, {}},
        {"no database line", "<?php\n$db['default']['hostname'] = 'h';\n$db['default']['username'] = 'u';\n", false, {}},
        {"the first match, in a comment",
         "<?php\n// $db['default']['database'] = 'old';\n" + DatabasePhp("'h'", "'u'", "'p'", "'site'"), true,
         Info(L"u", L"p", L"h", L"", L"old")},
        {"another group only",
         "<?php\n$db['test']['hostname'] = 'h';\n$db['test']['username'] = 'u';\n$db['test']['database'] = 'd';\n", false, {}},
        {"another group first",
         "<?php\n$db['test']['database'] = 'other';\n$db['default']['database'] = 'mine';\n", true,
         Info(L"", L"", L"", L"", L"mine")},
        {"blanks and line breaks around =",
         "<?php\n$db['default']['database']\n\t =\n  \"site\";\n$db['default']['username']='u';\n", true,
         Info(L"u", L"", L"", L"", L"site")},
        {"blanks inside the brackets", "<?php\n$db[ 'default' ]['database'] = 'site';\n$db['default'][ 'username'] = 'u';\n",
         false, {}},
        {"a single-quoted password with escapes", DatabasePhp("'h'", "'u'", R"('p\'ss\\w\d"x')", "'site'"), true,
         Info(L"u", L"p'ss\\w\\d\"x", L"h", L"", L"site")},
        {"a double-quoted password with escapes",
         DatabasePhp("\"h\"", "\"u\"", R"("a\"b'c\$d$e\\f\q\x41\101\u{e9}\t")", "\"site\""), true,
         Info(L"u", L"a\"b'c$d$e\\f\\qAA\u00e9\t", L"h", L"", L"site")},
        {"a value in quotes of either kind", DatabasePhp("'h'", "\"o'brien\"", "'say \"hi\"'", "'site'"), true,
         Info(L"o'brien", L"say \"hi\"", L"h", L"", L"site")},
        {"an unclosed literal is no value", "<?php\n$db['default']['database'] = 'site;\n", false, {}},
        {"UTF-8 values", DatabasePhp("'h'", "'\xC3\xA9l\xC3\xA8ve'", "'\xE4\xB8\xAD'", "'site'"), true,
         Info(L"\u00e9l\u00e8ve", L"\u4e2d", L"h", L"", L"site")},
    };
    QM::Testing::CTempFolder folder("qm_emberline_dbconfig");
    CEMDBConnectionHandler& handler = *Handler();
    for (const SCase& c : aCases)
    {
        const std::string sPath = folder.Write("database.php", c.sFile);
        EXPECT_EQ(handler.ReadSettings(Win::FromUtf8(sPath)), c.bFound) << c.szName;
        EXPECT_EQ(handler.GetConnectionInfo(), c.expected) << c.szName;
    }
    // A missing file reads as empty and leaves nothing of the reading before.
    EXPECT_FALSE(handler.ReadSettings(Win::FromUtf8(folder.Path() + "/missing.php")));
    EXPECT_EQ(handler.GetConnectionInfo(), SSQLConnectionInfo{});
}

TEST_F(EmberlineDbConn, TheOlderReleasesFileIsReadFirstAndTheNewerOneWithoutIt)
{
    CEMDBConnectionHandler& handler = *Handler();
    {
        CSite site;
        site.Write("system/application/config/database.php", DatabasePhp("'h'", "'u'", "'p'", "'older'"));
        site.Write("application/config/database.php", DatabasePhp("'h'", "'u'", "'p'", "'newer'"));
        Project().OpenProject(site.ProjectFile());
        ASSERT_TRUE(Project().IsOpened());
        Pump();
        EXPECT_TRUE(handler.HasProjectConnection());
        EXPECT_EQ(handler.GetConnectionInfo().Database, L"older");
        // The older file decides even when it names no database.
        site.Write("system/application/config/database.php", DatabasePhp("'h'", "'u'", "'p'", "''"));
        EXPECT_FALSE(handler.HasProjectConnection());
        EXPECT_EQ(handler.GetConnectionInfo(), SSQLConnectionInfo{});
        Project().CloseProject(false);
        Pump();
    }
    {
        CSite site;
        site.Write("application/config/database.php", DatabasePhp("'h'", "'u'", "'p'", "'newer'"));
        Project().OpenProject(site.ProjectFile());
        ASSERT_TRUE(Project().IsOpened());
        Pump();
        EXPECT_TRUE(handler.HasProjectConnection());
        EXPECT_EQ(handler.GetConnectionInfo().Database, L"newer");
        Project().CloseProject(false);
        Pump();
        EXPECT_EQ(handler.GetConnectionInfo(), SSQLConnectionInfo{}) << "the close forgets the values";
    }
    {
        CSite site;
        Project().OpenProject(site.ProjectFile());
        ASSERT_TRUE(Project().IsOpened());
        Pump();
        EXPECT_FALSE(handler.HasProjectConnection()) << "neither file";
        EXPECT_FALSE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    }
}

TEST_F(EmberlineDbConn, OpeningTheSiteConnectsMySQLToItsDatabaseAndClosingForgetsThePassword)
{
    ASSERT_TRUE(Server().IsRunning());
    const std::string sDatabase = Server().NewDatabase("emberline");
    Server().Sql("CREATE TABLE " + sDatabase + ".em_sessions (session_id VARCHAR(40) PRIMARY KEY)");
    const std::string sUser = "em_" + sDatabase.substr(sDatabase.rfind('_') + 1);
    // A password PHP gives through escapes: the quote and the backslash.
    const std::string sPassword = "p'ss\\w\"d";
    Server().Sql("CREATE USER '" + sUser + "'@'127.0.0.1' IDENTIFIED BY 'p\\'ss\\\\w\"d'; GRANT SELECT ON " + sDatabase +
                 ".* TO '" + sUser + "'@'127.0.0.1'");
    CSite site;
    site.Write("system/application/config/database.php",
               DatabasePhp("'127.0.0.1:" + std::to_string(Server().Port()) + "'", "'" + sUser + "'", R"('p\'ss\\w"d')",
                           "'" + sDatabase + "'"));

    Project().OpenProject(site.ProjectFile());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_EQ(Handler()->GetConnectionInfo(), Info(Win::FromUtf8(sUser), Win::FromUtf8(sPassword), L"127.0.0.1",
                                                   std::to_wstring(Server().Port()), Win::FromUtf8(sDatabase)));
    EXPECT_TRUE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    const std::wstring sLabel = L"127.0.0.1/" + Win::FromUtf8(sDatabase);
    EXPECT_EQ(DbTreeKit::Labels(Bar(), nullptr), VS{sLabel});
    const Win::HTREEITEM hHost = DbTreeKit::Find(Bar(), nullptr, sLabel);
    ASSERT_NE(hHost, nullptr);
    const Win::HTREEITEM hDatabase = DbTreeKit::Find(Bar(), hHost, Win::FromUtf8(sDatabase));
    ASSERT_NE(hDatabase, nullptr);
    EXPECT_EQ(Bar().NodeOf(hDatabase)->Connected, 1) << "logged in with the password as PHP reads it";
    EXPECT_EQ(DbTreeKit::Labels(Bar(), hDatabase), VS{L"em_sessions"});

    // The client's own connection, as the server sees it: the site's account, in the site's database.
    DbDesk::CSQLConnection* pConnection = Bar().FindConnection(Bar().NodeOf(hDatabase));
    ASSERT_NE(pConnection, nullptr);
    ASSERT_NE(pConnection->GetHandle(), nullptr);
    const unsigned long nId = pConnection->GetHandle()->GetServerThreadId();
    ASSERT_NE(nId, 0u);
    std::string sSeen = Server().Sql("SELECT CONCAT(USER, ' ', DB) FROM information_schema.PROCESSLIST WHERE ID = " +
                                     std::to_string(nId));
    while (!sSeen.empty() && (sSeen.back() == '\n' || sSeen.back() == '\r'))
        sSeen.pop_back();
    EXPECT_EQ(sSeen.substr(sSeen.rfind('\n') + 1), sUser + " " + sDatabase);

    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(DbTreeKit::Labels(Bar(), nullptr), VS{});
    EXPECT_EQ(Handler()->GetConnectionInfo(), SSQLConnectionInfo{}) << "nothing of the site's account after the close";
}

} // namespace
