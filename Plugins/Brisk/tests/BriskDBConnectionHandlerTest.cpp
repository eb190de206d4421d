// A Brisk project's protected/config/main.php as the database connection is read from it: the
// connection string after "mysql:", its host, port and database, the user and password entries
// after it, the comments that hide an entry and the one that does not, and the file read as
// UTF-8 whatever its line ends. Every fixture is valid PHP, as php-cli's lint says.

#include "Plugins/Brisk/Components/BriskDBConnectionHandler.h"

#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using Brisk::CBriskDBConnectionHandler;
using QM::DbDesk::SSQLConnectionInfo;

struct SCase
{
    const char* szWhat;
    std::string sDb; // the "db" component's entries, inside its array
    bool bFound;
    SSQLConnectionInfo expected; // UserName, Password, Host, Port, Alias, Database
};

// A main.php as the framework's application template lays it out, with the database
// component's entries given.
std::string MainPhp(const std::string& sDb, const std::string& sEnd = "\n")
{
    return "<?php" + sEnd + "// The application's configuration." + sEnd + "return array(" + sEnd +
           "    'basePath' => dirname(__FILE__) . DIRECTORY_SEPARATOR . '..'," + sEnd + "    'name' => 'Shop'," + sEnd +
           "    'components' => array(" + sEnd + "        'db' => array(" + sEnd + sDb + sEnd + "        )," + sEnd +
           "    )," + sEnd + ");" + sEnd;
}

void WriteChecked(const std::string& sPath, const std::string& sText, const char* szWhat)
{
    std::ofstream(sPath, std::ios::binary) << sText;
    const std::string sOut = QM::Testing::RunTool({L"php", L"-l", Win::FromUtf8(sPath)}, L"/");
    EXPECT_NE(sOut.find("No syntax errors"), std::string::npos) << szWhat << ": " << sOut;
}

TEST(BriskDBConnectionHandler, TheConnectionStringAndTheEntriesAfterItGiveTheConnection)
{
    const std::vector<SCase> aCases = {
        {"single quotes, user root, an empty password",
         "'connectionString' => 'mysql:host=dbhost;dbname=shop',\n'emulatePrepare' => true,\n"
         "'username' => 'root',\n'password' => '',\n'charset' => 'utf8',",
         true, {L"root", L"", L"dbhost", L"", L"", L"shop"}},
        {"a positive port is cut off the host",
         "'connectionString' => 'mysql:host=dbhost:3307;dbname=shop',\n'username' => 'u',", true,
         {L"u", L"", L"dbhost", L"3307", L"", L"shop"}},
        {"what is no number stays part of the host",
         "'connectionString' => 'mysql:host=dbhost:x;dbname=shop',\n'username' => 'u',", true,
         {L"u", L"", L"dbhost:x", L"", L"", L"shop"}},
        {"no dbname: no connection, whatever else is there",
         "'connectionString' => 'mysql:host=dbhost',\n'username' => 'root',\n'password' => 'pw',", false, {}},
        {"the entry inside a block comment is not read",
         "/* 'connectionString' => 'mysql:host=old;dbname=old', */\n'username' => 'root',", false, {}},
        {"the entry after // on its line is not read",
         "// 'connectionString' => 'mysql:host=old;dbname=old',\n'username' => 'root',", false, {}},
        {"a comment opening with two stars stays, and its entry is read",
         "/** 'connectionString' => 'mysql:host=doc;dbname=docs', */\n'username' => 'u',", true,
         {L"u", L"", L"doc", L"", L"", L"docs"}},
        {"a comment between the entries goes, the entry after it is read",
         "'connectionString' => 'mysql:host=h;dbname=d',\n/* 'username' => 'old', */\n'username' => 'new',", true,
         {L"new", L"", L"h", L"", L"", L"d"}},
        {"a username before the connection string is not seen",
         "'username' => 'early',\n'password' => 'pw',\n'connectionString' => 'mysql:host=h;dbname=d',", true,
         {L"", L"", L"h", L"", L"", L"d"}},
        {"double quotes around keys and values",
         "\"connectionString\" => \"mysql:host=dq;port=1;dbname=dqdb\",\n\"username\" => \"dquser\",\n"
         "\"password\" => \"dqpass\",",
         true, {L"dquser", L"dqpass", L"dq", L"", L"", L"dqdb"}},
        {"a quote and a backslash escaped in the literals come back as typed",
         "'connectionString' => 'mysql:host=h;dbname=d',\n'username' => 'o\\'brien',\n"
         "'password' => 'it\\'s\\\\pw',\n\"charset\" => 'utf8mb4',",
         true, {L"o'brien", L"it's\\pw", L"h", L"", L"", L"d"}},
        {"a // inside a literal is part of it, the comment after the entry is not",
         "'connectionString' => 'mysql:host=h;dbname=d', // the shop's\n'username' => 'u', /* it's */ // old: 'x'\n"
         "'password' => 'pa//ss\\'//', // changed in May",
         true, {L"u", L"pa//ss'//", L"h", L"", L"", L"d"}},
        {"another driver is no connection",
         "'connectionString' => 'pgsql:host=pg;dbname=other',\n'username' => 'u',", false, {}},
        {"the first entry of each counts",
         "'connectionString' => 'mysql:host=one;dbname=first',\n'username' => 'u1',\n'password' => 'p1',\n"
         "'username' => 'u2',\n'password' => 'p2',",
         true, {L"u1", L"p1", L"one", L"", L"", L"first"}},
    };
    QM::Testing::CTempFolder folder("qm_brisk_main");
    const std::string sPath = folder.Path() + "/main.php";
    for (const SCase& c : aCases)
    {
        WriteChecked(sPath, MainPhp(c.sDb), c.szWhat);
        CBriskDBConnectionHandler handler(nullptr);
        // What an earlier reading found goes at every reading.
        std::ofstream(folder.Path() + "/good.php", std::ios::binary)
            << MainPhp("'connectionString' => 'mysql:host=stale;dbname=stale',\n'username' => 'stale',");
        ASSERT_TRUE(handler.ParseConfig(Win::FromUtf8(folder.Path() + "/good.php")));
        EXPECT_EQ(handler.ParseConfig(Win::FromUtf8(sPath)), c.bFound) << c.szWhat;
        EXPECT_EQ(handler.GetConnectionInfo(), c.bFound ? c.expected : SSQLConnectionInfo{}) << c.szWhat;
    }
}

TEST(BriskDBConnectionHandler, TheFileIsReadAsUtf8WithCrLfOrLfLineEnds)
{
    QM::Testing::CTempFolder folder("qm_brisk_utf8");
    const std::string sPath = folder.Path() + "/main.php";
    const std::wstring sPassword = L"p\u00e4ssw\u00f6rt\u20ac";
    for (const char* szEnd : {"\r\n", "\n"})
    {
        const std::string sEnd = szEnd;
        WriteChecked(sPath,
                     MainPhp("'connectionString' => 'mysql:host=127.0.0.1:3306;dbname=l\xC3\xA4" "den', // the shop" +
                                 sEnd + "'username' => 'r\xC3\xBC" "t'," + sEnd + "'password' => '" +
                                 Win::ToUtf8(sPassword) + "',",
                             sEnd),
                     szEnd);
        CBriskDBConnectionHandler handler(nullptr);
        ASSERT_TRUE(handler.ParseConfig(Win::FromUtf8(sPath))) << (sEnd.size() == 2 ? "CR LF" : "LF");
        EXPECT_EQ(handler.GetConnectionInfo(),
                  (SSQLConnectionInfo{L"r\u00fct", sPassword, L"127.0.0.1", L"3306", L"", L"l\u00e4den"}))
            << "no CR left in a value, the letters as written";
    }
    CBriskDBConnectionHandler handler(nullptr);
    EXPECT_FALSE(handler.ParseConfig(Win::FromUtf8(folder.Path() + "/missing.php")));
    EXPECT_FALSE(handler.ParseConfig(Win::FromUtf8(folder.Path())));
}

} // namespace
