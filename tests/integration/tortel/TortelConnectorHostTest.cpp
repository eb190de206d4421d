// The Tortel project's database in the running program: Tortel.so and the MySQL plug-in as the
// program loads them from Plugins/, the real project manager, and a MariaDB server the test
// starts on loopback with an account of the project's own. The handler is the one the plug-in
// gave the MySQL plug-in's manager in the second start-up pass.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/MySQLComponent.h"
#include "Plugins/MySQL/SQLProjectConnectionManager.h"
#include "Plugins/Tortel/Components/DB/TortelDBConnectionHandler.h"
#include "Plugins/Tortel/TortelComponent.h"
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

QM_RUNNING_HOST("qm_tortel_connector_host");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

CTortelComponent* Plugin()
{
    return dynamic_cast<CTortelComponent*>(Host().Get().GetPlugin(L"Tortel Plugin"));
}

CTortelDBConnectionHandler* Handler()
{
    return RegisteredHandler<CTortelDBConnectionHandler>();
}

SSQLConnectionInfo Info(const std::wstring& sLogin, const std::wstring& sPassword, const std::wstring& sHost,
                        const std::wstring& sPort, const std::wstring& sDatabase)
{
    return SSQLConnectionInfo{sLogin, sPassword, sHost, sPort, L"", sDatabase};
}

// One configuration of the framework's DATABASE_CONFIG class, its values as PHP source.
std::string Config(const std::string& sName, const std::string& sHost, const std::string& sLogin,
                   const std::string& sPassword, const std::string& sDatabase)
{
    return "\tpublic $" + sName + " = array(\n\t\t'datasource' => 'Database/Mysql',\n\t\t'persistent' => false,\n"
           "\t\t'host' => " + sHost + ",\n\t\t'login' => " + sLogin + ",\n\t\t'password' => " + sPassword +
           ",\n\t\t'database' => " + sDatabase + ",\n\t\t'prefix' => '',\n\t);\n";
}

std::string DatabasePhp(const std::string& sBlocks)
{
    return "<?php\n/**\n * The database configuration (array(...) of each).\n */\nclass DATABASE_CONFIG {\n\n" + sBlocks + "}\n";
}

std::string Default(const std::string& sHost, const std::string& sLogin = "'u'", const std::string& sPassword = "'p'",
                    const std::string& sDatabase = "'site'")
{
    return DatabasePhp(Config("default", sHost, sLogin, sPassword, sDatabase));
}

// A Tortel project with its project file; database.php where the test puts it.
class CSite
{
public:
    CSite()
    {
        Write("lib/Tortel/tortel.php", "<?php\n// The framework's front.\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) const { m_folder.Write("site/" + sRelative, sText); }
    std::wstring ProjectFile() const { return Win::FromUtf8(m_folder.Path() + "/site/site.qmpprj"); }

private:
    QM::Testing::CTempFolder m_folder{"qm_tortel_dbsite"};
};

class TortelDbConn : public CProjectDbHostTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr) << "Tortel.so from the program's Plugins/";
        ASSERT_NE(MySQL(), nullptr) << "MySQL.so from the program's Plugins/";
        ASSERT_NE(Handler(), nullptr) << "registered in the second start-up pass";
    }
};

TEST_F(TortelDbConn, TheDefaultConfigurationsValuesAsPhpReadsThem)
{
    struct SCase
    {
        const char* szName;
        std::string sFile;
        bool bFound;
        SSQLConnectionInfo expected;
    };
    const std::string sTest = Config("test", "'other.host'", "'tu'", "'tp'", "'testdb'");
    const SCase aCases[] = {
        {"a configuration after $default stays out",
         DatabasePhp(Config("default", "'h'", "'u'", "'p'", "'site'") + sTest), true, Info(L"u", L"p", L"h", L"", L"site")},
        {"a configuration before $default stays out",
         DatabasePhp(sTest + Config("default", "'h'", "'u'", "'p'", "'site'")), true, Info(L"u", L"p", L"h", L"", L"site")},
        {"a key $default lacks is empty, not the later block's",
         DatabasePhp("\tpublic $default = array('login' => 'u', 'database' => 'site');\n" + sTest), true,
         Info(L"u", L"", L"", L"", L"site")},
        {"a database only in the later block is none",
         DatabasePhp("\tpublic $default = array('login' => 'u', 'host' => 'h');\n" + sTest), false, {}},
        {"var and the short array syntax",
         DatabasePhp("\tvar   $default = [ 'host' => 'h', 'login' => 'u', 'database' => 'site' ];\n" + sTest), true,
         Info(L"u", L"", L"h", L"", L"site")},
        {"brackets in quoted values do not end the block",
         DatabasePhp("\tpublic $default = array('password' => 'a);]b', 'login' => \"(u\", 'database' => 'site');\n" + sTest),
         true, Info(L"(u", L"a);]b", L"", L"", L"site")},
        {"nested arrays inside the block",
         DatabasePhp("\tpublic $default = array('flags' => array(1, 2), 'database' => 'site', 'host' => 'h');\n" + sTest),
         true, Info(L"", L"", L"h", L"", L"site")},
        {"a host with its port", Default("'h:3307'"), true, Info(L"u", L"p", L"h", L"3307", L"site")},
        {"a port that is no number", Default("'h:abc'"), true, Info(L"u", L"p", L"h:abc", L"", L"site")},
        {"an empty port", Default("'h:'"), true, Info(L"u", L"p", L"h:", L"", L"site")},
        {"a port of leading digits", Default("'h:3307x'"), true, Info(L"u", L"p", L"h", L"3307x", L"site")},
        {"an empty password", Default("'localhost'", "'root'", "''"), true, Info(L"root", L"", L"localhost", L"", L"site")},
        {"an empty database", Default("'localhost'", "'u'", "'p'", "''"), false, {}},
        {"keys of other spelling do not match",
         DatabasePhp("\tpublic $default = array('myhost' => 'a', 'Host' => 'b', 'database' => 'site');\n"), true,
         Info(L"", L"", L"", L"", L"site")},
        {"an escaped quote in a password", Default("'h'", "'u'", R"('p\'ss\\w"d')"), true,
         Info(L"u", L"p'ss\\w\"d", L"h", L"", L"site")},
        {"a double-quoted value with escapes", Default("\"h\"", "\"o'brien\"", R"("a\"b\x41\$c")"), true,
         Info(L"o'brien", L"a\"bA$c", L"h", L"", L"site")},
        {"quotes of either kind around a key", DatabasePhp("\tpublic $default = array(\"database' => 'site');\n"), true,
         Info(L"", L"", L"", L"", L"site")},
        {"no $default", DatabasePhp(sTest), false, {}},
        {"$default that is no array", DatabasePhp("\tpublic $default = null;\n" + sTest), false, {}},
        {"UTF-8 values", Default("'h'", "'\xC3\xA9l\xC3\xA8ve'", "'\xE4\xB8\xAD'"), true,
         Info(L"\u00e9l\u00e8ve", L"\u4e2d", L"h", L"", L"site")},
    };
    QM::Testing::CTempFolder folder("qm_tortel_dbconfig");
    CTortelDBConnectionHandler& handler = *Handler();
    for (const SCase& c : aCases)
    {
        const std::string sPath = folder.Write("database.php", c.sFile);
        EXPECT_EQ(handler.ReadSettings(Win::FromUtf8(sPath)), c.bFound) << c.szName;
        EXPECT_EQ(handler.GetConnectionInfo(), c.expected) << c.szName;
    }
    EXPECT_FALSE(handler.ReadSettings(Win::FromUtf8(folder.Path() + "/missing.php")));
    EXPECT_EQ(handler.GetConnectionInfo(), SSQLConnectionInfo{});
}

TEST_F(TortelDbConn, OnlyTheProjectsAppConfigFileCounts)
{
    CTortelDBConnectionHandler& handler = *Handler();
    CSite site;
    site.Write("config/database.php", Default("'h'"));
    Project().OpenProject(site.ProjectFile());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_FALSE(handler.HasProjectConnection()) << "no app/config/database.php";
    EXPECT_FALSE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    site.Write("app/config/database.php", Default("'h'"));
    EXPECT_TRUE(handler.HasProjectConnection());
    EXPECT_EQ(handler.GetConnectionInfo(), Info(L"u", L"p", L"h", L"", L"site"));
    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(handler.GetConnectionInfo(), SSQLConnectionInfo{}) << "the close forgets the values";
}

TEST_F(TortelDbConn, OpeningTheProjectConnectsMySQLToItsDatabaseWithTheReadAccount)
{
    ASSERT_TRUE(Server().IsRunning());
    const std::string sDatabase = Server().NewDatabase("tortel");
    Server().Sql("CREATE TABLE " + sDatabase + ".posts (id INT PRIMARY KEY)");
    const std::string sUser = "tw_" + sDatabase.substr(sDatabase.rfind('_') + 1);
    Server().Sql("CREATE USER '" + sUser + "'@'127.0.0.1' IDENTIFIED BY 'p\\'ss\\\\w\"d'; GRANT SELECT ON " + sDatabase +
                 ".* TO '" + sUser + "'@'127.0.0.1'");
    CSite site;
    site.Write("app/config/database.php",
               DatabasePhp(Config("default", "'127.0.0.1:" + std::to_string(Server().Port()) + "'", "'" + sUser + "'",
                                  R"('p\'ss\\w"d')", "'" + sDatabase + "'") +
                           Config("test", "'elsewhere'", "'nobody'", "'x'", "'nothing'")));

    Project().OpenProject(site.ProjectFile());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_EQ(Handler()->GetConnectionInfo(), Info(Win::FromUtf8(sUser), L"p'ss\\w\"d", L"127.0.0.1",
                                                   std::to_wstring(Server().Port()), Win::FromUtf8(sDatabase)));
    EXPECT_TRUE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    const std::wstring sLabel = L"127.0.0.1/" + Win::FromUtf8(sDatabase);
    EXPECT_EQ(DbTreeKit::Labels(Bar(), nullptr), VS{sLabel});
    const Win::HTREEITEM hHost = DbTreeKit::Find(Bar(), nullptr, sLabel);
    ASSERT_NE(hHost, nullptr);
    const Win::HTREEITEM hDatabase = DbTreeKit::Find(Bar(), hHost, Win::FromUtf8(sDatabase));
    ASSERT_NE(hDatabase, nullptr);
    EXPECT_EQ(Bar().NodeOf(hDatabase)->Connected, 1) << "logged in with the password as PHP reads it";
    EXPECT_EQ(DbTreeKit::Labels(Bar(), hDatabase), VS{L"posts"});

    // The client's own connection, as the server sees it: the project's account, in its database.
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
    EXPECT_EQ(Handler()->GetConnectionInfo(), SSQLConnectionInfo{});
}

} // namespace
