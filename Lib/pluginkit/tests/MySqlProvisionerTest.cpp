// The database set-up of the site creators against a real MariaDB server of the test's own: the
// dump's statement splitter, hostile wizard values stored exactly (read back from the server),
// an existing user and database, a refused grant that widens nothing, the import with the
// tolerated errors and batches, and every connection closed on every way out.

#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/SqlSplitter.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ProvisionTests
{

using QM::PluginKit::CMySqlProvisioner;
using QM::PluginKit::CPluginException;
using VS = std::vector<std::string>;

QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server;
    return s_server;
}

std::string Trim(const std::string& s)
{
    const std::size_t nFirst = s.find_first_not_of(" \t\r\n");
    return nFirst == std::string::npos ? std::string() : s.substr(nFirst, s.find_last_not_of(" \t\r\n") - nFirst + 1);
}

// The statements of the text fed in the pieces given, each trimmed.
VS Split(const std::vector<std::string_view>& aPieces)
{
    VS aOut;
    QM::PluginKit::CSqlSplitter splitter([&aOut](std::string&& s) { aOut.push_back(Trim(s)); });
    for (std::string_view piece : aPieces)
        splitter.Feed(piece);
    splitter.Finish();
    return aOut;
}

TEST(SqlSplitter, AStatementEndsAtASemicolonOutsideQuotesAndCommentsWhereverTheTextIsCut)
{
    const std::pair<std::string, VS> cases[] = {
        {"SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
        {"INSERT INTO t VALUES ('a;\n');\nSELECT 2;", {"INSERT INTO t VALUES ('a;\n')", "SELECT 2"}},
        {"SELECT 'it''s;';", {"SELECT 'it''s;'"}},
        {"SELECT 'a\\';b', \"c\\\";d\";", {"SELECT 'a\\';b', \"c\\\";d\""}},
        {"SELECT `a;``b` FROM x;", {"SELECT `a;``b` FROM x"}},
        {"-- a; b\nSELECT 1;", {"-- a; b\nSELECT 1"}},
        {"# a; b\nSELECT 1;", {"# a; b\nSELECT 1"}},
        {"/* a; b */ SELECT 1;", {"/* a; b */ SELECT 1"}},
        // "--" before anything but a blank is two minus signs.
        {"SELECT 1--2; SELECT 3;", {"SELECT 1--2", "SELECT 3"}},
        // Statements the server reads inside a comment stay statements.
        {"/*!40101 SET NAMES utf8mb4 */;", {"/*!40101 SET NAMES utf8mb4 */"}},
        // Nothing but blanks and comments is no statement.
        {"-- only a comment;\n /* and; this */ ;;  ;\n# end", {}},
        // The last statement without its ";" is run, as the client runs it.
        {"SELECT 1; SELECT 2", {"SELECT 1", "SELECT 2"}},
        {"SELECT 'é😀;';", {"SELECT 'é😀;'"}},
    };
    for (const auto& [sText, aExpected] : cases)
    {
        EXPECT_EQ(Split({sText}), aExpected) << sText;
        // Cut anywhere, a quote or comment is read on into the next piece.
        for (std::size_t nCut = 1; nCut < sText.size(); ++nCut)
        {
            const std::string_view text(sText);
            EXPECT_EQ(Split({text.substr(0, nCut), text.substr(nCut)}), aExpected) << sText << " cut at " << nCut;
        }
    }
}

// "#__" becomes the table prefix as each place needs it, wherever the text is cut; comments keep
// theirs, and a prefix that is no name's letters in plain code refuses the text.
TEST(SqlSplitter, TheTablePrefixStandsForEveryMarkOutsideCommentsWrittenAsItsPlaceNeedsIt)
{
    struct SCase
    {
        std::string sPrefix, sText;
        VS aExpected;
        bool bRefused = false;
    };
    const SCase cases[] = {
        {"dr_", "CREATE TABLE #__users (id INT); INSERT INTO `#__users` VALUES (1);",
         {"CREATE TABLE dr_users (id INT)", "INSERT INTO `dr_users` VALUES (1)"}},
        // No prefix: the mark goes, the names stay.
        {"", "SELECT * FROM #__node;", {"SELECT * FROM node"}},
        {"a`b", "SELECT * FROM `#__t`;", {"SELECT * FROM `a``bt`"}},
        {"o'b\\", "SELECT '#__x', \"#__y\";", {"SELECT 'o''b\\\\x', \"o'b\\\\y\""}},
        {"o\"b", "SELECT \"#__y\";", {"SELECT \"o\"\"by\""}},
        // A "#" that is no mark starts a comment; comments keep their marks.
        {"p_", "SELECT 1 # a comment #__x\n, 2;", {"SELECT 1 # a comment #__x\n, 2"}},
        {"p_", "SELECT 1 #_x; \nSELECT 2;", {"SELECT 1 #_x; \nSELECT 2"}},
        {"p_", "/* #__x */ SELECT 1 -- #__y\n;", {"/* #__x */ SELECT 1 -- #__y"}},
        // After "--" or "/" with no blank the mark is code.
        {"p_", "SELECT 1--#__x;", {"SELECT 1--p_x"}},
        {"p_", "SELECT 'a\\#__';", {"SELECT 'a\\#__'"}},
        {"\xc3\xa9$1", "SELECT * FROM #__t;", {"SELECT * FROM \xc3\xa9$1t"}},
        {"x; DROP DATABASE d; --", "SELECT 1; DELETE FROM #__t; SELECT 2;", {"SELECT 1"}, true},
        {"a b", "SELECT 1 FROM #__t;", {}, true},
        {"x; DROP DATABASE d; --", "SELECT * FROM `#__t`;", {"SELECT * FROM `x; DROP DATABASE d; --t`"}},
    };
    for (const SCase& c : cases)
    {
        const std::string_view text(c.sText);
        for (std::size_t nCut = 0; nCut < text.size(); ++nCut)
        {
            VS aOut;
            QM::PluginKit::CSqlSplitter splitter([&aOut](std::string&& s) { aOut.push_back(Trim(s)); });
            splitter.SubstituteTablePrefix(c.sPrefix);
            splitter.Feed(text.substr(0, nCut));
            splitter.Feed(text.substr(nCut));
            splitter.Finish();
            EXPECT_EQ(aOut, c.aExpected) << c.sText << " cut at " << nCut;
            EXPECT_EQ(splitter.Refused(), c.bRefused) << c.sText;
        }
    }
    // Without a prefix the mark is a comment's start, as the server reads it.
    EXPECT_EQ(Split({"SELECT 1 #__x\n, 2;"}), VS{"SELECT 1 #__x\n, 2"});
}

// A value as a hexadecimal literal, for reading back without quoting anything.
std::string Hex(const std::string& s)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string sOut = "X'";
    for (const unsigned char c : s)
    {
        sOut += kDigits[c >> 4];
        sOut += kDigits[c & 15];
    }
    return sOut + "'";
}

std::wstring W(const std::string& s)
{
    return Win::FromUtf8(s);
}

void ConnectAs(CMySqlProvisioner& provisioner, const std::string& sUser, const std::string& sPassword)
{
    provisioner.Connect(W(Server().Address()), static_cast<unsigned>(Server().Port()), W(sUser), W(sPassword));
}

void ConnectAdmin(CMySqlProvisioner& provisioner)
{
    ConnectAs(provisioner, "qm_admin", Server().AdminPassword());
}

// The test's own literal of a value, for the statements it runs through the client.
std::string Literal(const std::string& s)
{
    std::string sOut = "'";
    for (const char c : s)
    {
        if (c == '\\' || c == '\'')
            sOut += c;
        sOut += c;
    }
    return sOut + "'";
}

// How many connections of the user the server still has, waited for to end (a closed
// connection's thread ends a moment after the client has gone).
int OpenConnectionsOf(const std::string& sUser)
{
    int nOpen = 0;
    for (int i = 0; i < 100; ++i)
    {
        nOpen = std::stoi(
            Server().Sql("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = " + Hex(sUser) + ";"));
        if (nOpen == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nOpen;
}

std::wstring FailureOf(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const CPluginException& e)
    {
        return e.GetMessage();
    }
    return {};
}

// Each row a user name and host, one account of the wizard's user.
std::string AccountsOf(const std::string& sUser)
{
    return Server().Sql("SELECT user, host FROM mysql.user WHERE user = " + Hex(sUser) + " ORDER BY host;");
}

struct SAccountCase
{
    std::string sUser, sPassword, sDatabase, sHost;
};

TEST(MySqlProvisioner, HostileWizardValuesMakeExactlyThatUserDatabaseAndGrantAndTheUserLogsIn)
{
    ASSERT_TRUE(Server().IsRunning());
    const SAccountCase cases[] = {
        {"o'brien", "p'a\\ss;--", "we`ird.db", Server().Address()},
        // "_" in a granted database name would match any character.
        {"plain_user", "x\"y\\z'); DROP TABLE t; --", "site_db", Server().Address()},
    };
    for (const SAccountCase& c : cases)
    {
        {
            CMySqlProvisioner provisioner;
            ConnectAdmin(provisioner);
            EXPECT_TRUE(provisioner.IsEncrypted()) << "the server offers TLS";
            provisioner.CreateUser(W(c.sUser), W(c.sHost), W(c.sPassword));
            provisioner.CreateDatabase(W(c.sDatabase));
            provisioner.Grant(W(c.sDatabase), W(c.sUser), W(c.sHost));
        }
        EXPECT_EQ(AccountsOf(c.sUser), c.sUser + "\t" + c.sHost + "\n");
        EXPECT_EQ(Server().Sql("SELECT SCHEMA_NAME, DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
                               "information_schema.SCHEMATA WHERE SCHEMA_NAME = " +
                               Hex(c.sDatabase) + ";"),
                  c.sDatabase + "\tutf8mb4\tutf8mb4_unicode_ci\n");
        // A database whose name the grant's "_" would match, were it not escaped.
        std::string sDecoy = c.sDatabase;
        for (char& ch : sDecoy)
            if (ch == '_')
                ch = 'X';
        if (sDecoy != c.sDatabase)
            Server().Sql("CREATE DATABASE `" + sDecoy + "`;");
        {
            CMySqlProvisioner user;
            ConnectAs(user, c.sUser, c.sPassword);
            EXPECT_NO_THROW(user.SelectDatabase(W(c.sDatabase)));
            EXPECT_NE(FailureOf([&] { user.SelectDatabase(L"qm_reader_db"); }), L"");
            if (sDecoy != c.sDatabase)
            {
                EXPECT_NE(FailureOf([&] { user.SelectDatabase(W(sDecoy)); }), L"")
                    << "the grant is on " << c.sDatabase << " alone";
            }
        }
        EXPECT_TRUE(OpenConnectionsOf(c.sUser) == 0);
        Server().Sql("DROP USER " + Literal(c.sUser) + "@" + Literal(c.sHost) + ";");
        Server().Sql("DROP DATABASE `" + std::string(c.sDatabase == "we`ird.db" ? "we``ird.db" : c.sDatabase) + "`;");
        if (sDecoy != c.sDatabase)
            Server().Sql("DROP DATABASE `" + sDecoy + "`;");
    }
    EXPECT_TRUE(OpenConnectionsOf("qm_admin") == 0);
}

// TLS when the server offers it: a server without TLS is still reached, unencrypted.
TEST(MySqlProvisioner, AServerWithoutTlsIsReachedUnencrypted)
{
    QM::Testing::CMariaDbServer plain(false);
    ASSERT_TRUE(plain.IsRunning());
    CMySqlProvisioner provisioner;
    ASSERT_NO_THROW(provisioner.Connect(W(plain.Address()), static_cast<unsigned>(plain.Port()), L"qm_admin",
                                        W(plain.AdminPassword())));
    EXPECT_FALSE(provisioner.IsEncrypted());
    EXPECT_NO_THROW(provisioner.CreateDatabase(L"qm_plain_site"));
}

TEST(MySqlProvisioner, AnExistingUserKeepsItsPasswordAndAnExistingDatabaseIsUsed)
{
    ASSERT_TRUE(Server().IsRunning());
    const std::string sHost = Server().Address();
    Server().Sql("CREATE USER 'qm_kept'@'" + sHost + "' IDENTIFIED BY 'old-secret';");
    const std::string sDatabase = Server().NewDatabase("qm_existing");
    {
        CMySqlProvisioner provisioner;
        ConnectAdmin(provisioner);
        // Neither was made now: a failed creation must not remove them.
        EXPECT_FALSE(provisioner.CreateUser(L"qm_kept", W(sHost), L"new-secret"));
        EXPECT_FALSE(provisioner.CreateDatabase(W(sDatabase)));
        EXPECT_TRUE(provisioner.CreateUser(L"qm_fresh", W(sHost), L"pw"));
        EXPECT_TRUE(provisioner.CreateDatabase(W(sDatabase + "_fresh")));
        provisioner.DropUser(L"qm_fresh", W(sHost));
        provisioner.DropDatabase(W(sDatabase + "_fresh"));
        EXPECT_TRUE(provisioner.CreateUser(L"qm_fresh", W(sHost), L"pw")) << "dropped, so made again";
        EXPECT_TRUE(provisioner.CreateDatabase(W(sDatabase + "_fresh")));
    }
    CMySqlProvisioner user;
    EXPECT_NO_THROW(ConnectAs(user, "qm_kept", "old-secret"));
    const std::wstring sRefused = FailureOf([&] { ConnectAs(user, "qm_kept", "new-secret"); });
    EXPECT_EQ(sRefused.rfind(L"Critical error: MySQL connection failed:: ", 0), 0u) << Win::ToUtf8(sRefused);
    EXPECT_EQ(sRefused.find(L"new-secret"), std::wstring::npos);
    // A database the account may not make is the creation's own error.
    CMySqlProvisioner reader;
    ConnectAs(reader, "qm_reader", Server().ReaderPassword());
    const std::wstring sCreate = FailureOf([&] { reader.CreateDatabase(L"qm_not_allowed"); });
    EXPECT_EQ(sCreate.rfind(L"Critical error: Create database error:: ", 0), 0u) << Win::ToUtf8(sCreate);
    user.Close();
    reader.Close();
    Server().Sql("DROP USER 'qm_kept'@'" + sHost + "';");
}

TEST(MySqlProvisioner, ARefusedGrantIsReportedAndNoAccountOfAnyHostIsMade)
{
    ASSERT_TRUE(Server().IsRunning());
    const std::string sHost = Server().Address();
    // Every right but the grant option.
    Server().Sql("CREATE USER 'qm_nogrant'@'" + sHost + "' IDENTIFIED BY 'ng-pw';\n"
                 "GRANT ALL PRIVILEGES ON *.* TO 'qm_nogrant'@'" + sHost + "';");
    const std::string sDatabase = Server().NewDatabase("qm_grant");
    std::wstring sFailure;
    {
        CMySqlProvisioner provisioner;
        ConnectAs(provisioner, "qm_nogrant", "ng-pw");
        provisioner.CreateUser(L"qm_site", W(sHost), L"site-pw");
        sFailure = FailureOf([&] { provisioner.Grant(W(sDatabase), L"qm_site", W(sHost)); });
    }
    EXPECT_EQ(sFailure.rfind(L"Critical error: Grant error:: ", 0), 0u) << Win::ToUtf8(sFailure);
    EXPECT_GT(sFailure.size(), std::wstring(L"Critical error: Grant error:: ").size()) << "with the server's text";
    EXPECT_EQ(AccountsOf("qm_site"), "qm_site\t" + sHost + "\n") << "no '%' account";
    EXPECT_TRUE(OpenConnectionsOf("qm_nogrant") == 0);
    Server().Sql("DROP USER 'qm_site'@'" + sHost + "';\nDROP USER 'qm_nogrant'@'" + sHost + "';");
}

std::string WriteDump(const QM::Testing::CTempFolder& folder, const std::string& sName, const std::string& sText)
{
    const std::string sPath = folder.Path() + "/" + sName;
    std::ofstream(sPath, std::ios::binary) << sText;
    return sPath;
}

TEST(MySqlProvisioner, TheImportGivesTheDumpsRowsExactlyPassingOverExistingTablesAndDuplicates)
{
    ASSERT_TRUE(Server().IsRunning());
    QM::Testing::CTempFolder folder("qm_sqlimport");
    const std::string sDump = WriteDump(folder, "dump.sql",
                                        "-- a dump; with a header\n"
                                        "/* block; comment */\n"
                                        "# hash; comment\n"
                                        "CREATE TABLE t (id INT PRIMARY KEY, note VARCHAR(100)) CHARACTER SET utf8mb4;\n"
                                        "INSERT INTO t VALUES (1, 'ends with;\n'),\n"
                                        "(2, 'emoji \xF0\x9F\x98\x80');\n"
                                        "INSERT INTO t VALUES (1, 'duplicate');\n"
                                        "INSERT INTO t\n"
                                        "VALUES (3, 'it''s -- no comment');\n");
    const std::string sDatabase = Server().NewDatabase("qm_import");
    const VS aExpected = {"1\t" + std::string("ends with;\n"), "2\temoji \xF0\x9F\x98\x80", "3\tit's -- no comment"};
    const auto rows = [&]
    {
        VS aRows;
        const std::string sOut =
            Server().Sql("SELECT id, HEX(note) FROM `" + sDatabase + "`.t ORDER BY id;");
        std::size_t nStart = 0;
        for (std::size_t nEnd; (nEnd = sOut.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
        {
            const std::string sLine = sOut.substr(nStart, nEnd - nStart);
            const std::size_t nTab = sLine.find('\t');
            std::string sNote;
            for (std::size_t i = nTab + 1; i + 1 < sLine.size(); i += 2)
                sNote += static_cast<char>(std::stoi(sLine.substr(i, 2), nullptr, 16));
            aRows.push_back(sLine.substr(0, nTab) + "\t" + sNote);
        }
        return aRows;
    };
    // A second run of the same creation finds the table and its rows and goes through.
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        CMySqlProvisioner provisioner;
        ConnectAdmin(provisioner);
        provisioner.SelectDatabase(W(sDatabase));
        EXPECT_NO_THROW(provisioner.ImportSql(W(sDump), {1050, 1062})) << "run " << nRun;
        EXPECT_EQ(rows(), aExpected) << "run " << nRun;
    }

    // Batches of a megabyte: a duplicate inside one is passed over and the rows after it come.
    std::string sBig = "CREATE TABLE big (id INT PRIMARY KEY, pad TEXT);\n";
    const std::string sPad(1000, 'p');
    for (int i = 0; i < 3000; ++i)
    {
        sBig += "INSERT INTO big VALUES (" + std::to_string(i) + ", '" + sPad + "');\n";
        if (i == 1500)
            sBig += "INSERT INTO big VALUES (7, 'again');\n";
    }
    {
        CMySqlProvisioner provisioner;
        ConnectAdmin(provisioner);
        provisioner.SelectDatabase(W(sDatabase));
        EXPECT_NO_THROW(provisioner.ImportSql(W(WriteDump(folder, "big.sql", sBig)), {1050, 1062}));
    }
    EXPECT_EQ(Server().Sql("SELECT COUNT(*), SUM(id), MIN(LENGTH(pad)) FROM `" + sDatabase + "`.big;"),
              "3000\t4498500\t1000\n");
    EXPECT_TRUE(OpenConnectionsOf("qm_admin") == 0);
}

// A dump written for a table prefix makes the prefixed tables with the rows; a prefix that could
// add statements of its own fails the import before any of it reaches the server.
TEST(MySqlProvisioner, TheImportPutsTheTablePrefixInPlaceOfEachMark)
{
    ASSERT_TRUE(Server().IsRunning());
    QM::Testing::CTempFolder folder("qm_sqlimport");
    const std::string sDatabase = Server().NewDatabase("qm_prefix");
    const std::string sDump = WriteDump(folder, "dump.sql",
                                        "# a site's tables\n"
                                        "CREATE TABLE `#__users` (id INT PRIMARY KEY, name VARCHAR(40));\n"
                                        "INSERT INTO #__users VALUES (1, 'admin of #__users');\n"
                                        "CREATE TABLE #__node (nid INT);\n");
    {
        CMySqlProvisioner provisioner;
        ConnectAdmin(provisioner);
        provisioner.SelectDatabase(W(sDatabase));
        provisioner.ImportSql(W(sDump), {1050, 1062}, L"site1_");
    }
    EXPECT_EQ(Server().Sql("SHOW TABLES FROM `" + sDatabase + "`;"), "site1_node\nsite1_users\n");
    EXPECT_EQ(Server().Sql("SELECT name FROM `" + sDatabase + "`.site1_users;"), "admin of site1_users\n");

    std::wstring sFailure;
    {
        CMySqlProvisioner provisioner;
        ConnectAdmin(provisioner);
        provisioner.SelectDatabase(W(sDatabase));
        sFailure = FailureOf([&] { provisioner.ImportSql(W(sDump), {1050, 1062}, L"x (id INT); DROP TABLE site1_users; -- "); });
    }
    EXPECT_EQ(sFailure.rfind(L"Critical error: Error while fill db:: ", 0), 0u) << Win::ToUtf8(sFailure);
    EXPECT_EQ(Server().Sql("SHOW TABLES FROM `" + sDatabase + "`;"), "site1_node\nsite1_users\n");
    EXPECT_TRUE(OpenConnectionsOf("qm_admin") == 0);
}

TEST(MySqlProvisioner, AnImportErrorOtherThanTheToleratedStopsWithTheServersTextAndRunsNothingAfterIt)
{
    ASSERT_TRUE(Server().IsRunning());
    QM::Testing::CTempFolder folder("qm_sqlimport");
    const std::string sDatabase = Server().NewDatabase("qm_importerr");
    const std::string sDump = WriteDump(folder, "dump.sql",
                                        "CREATE TABLE before_error (x INT);\n"
                                        "INSERT INTO missing_table VALUES (1);\n"
                                        "CREATE TABLE after_error (x INT);\n");
    std::wstring sFailure, sNoFile, sNoDatabase;
    {
        CMySqlProvisioner provisioner;
        ConnectAdmin(provisioner);
        sNoDatabase = FailureOf([&] { provisioner.SelectDatabase(L"qm_no_such_database"); });
        provisioner.SelectDatabase(W(sDatabase));
        sFailure = FailureOf([&] { provisioner.ImportSql(W(sDump), {1050, 1062}); });
        sNoFile = FailureOf([&] { provisioner.ImportSql(W(folder.Path() + "/none.sql"), {}); });
    }
    EXPECT_EQ(sFailure.rfind(L"Critical error: Error while fill db:: ", 0), 0u) << Win::ToUtf8(sFailure);
    EXPECT_NE(sFailure.find(L"missing_table"), std::wstring::npos) << "the server's text";
    EXPECT_EQ(Server().Sql("SHOW TABLES FROM `" + sDatabase + "`;"), "before_error\n");
    EXPECT_EQ(sNoFile, L"Critical error: cannot open dump file");
    EXPECT_EQ(sNoDatabase.rfind(L"Critical error: Select database error:: ", 0), 0u) << Win::ToUtf8(sNoDatabase);
    EXPECT_TRUE(OpenConnectionsOf("qm_admin") == 0);
}

} // namespace ProvisionTests
