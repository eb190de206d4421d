// The "SQL" bar in the running program against the MariaDB server on loopback: registering a
// host and a database through the dialog, connecting, disconnecting, refreshing, unregistering,
// and the tree found again after a restart, with its password from the secrets file.
#include "tests/integration/mysql/DbTreeSupport.h"

#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Win/TcpSocket.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace DbTreeTest
{

namespace
{

VS ServerDatabases()
{
    // What the account sees, in the server's order (SHOW DATABASES sorts by name).
    std::string s = Server().Sql("SHOW DATABASES");
    VS a;
    std::istringstream in(s);
    for (std::string sLine; std::getline(in, sLine);)
        if (!sLine.empty() && sLine != "Database")
            a.push_back(Win::FromUtf8(sLine));
    return a;
}

} // namespace

TEST_F(DbTree, AHostWithoutDatabaseGivesEveryDatabaseConnectedUnderOneLabelAndIsNotAddedTwice)
{
    const std::string sDb = Server().NewDatabase("qm_host");
    Server().Sql("CREATE TABLE `" + sDb + "`.`alpha` (a INT); CREATE TABLE `" + sDb + "`.`beta` (b INT)");
    Register(Admin(""));
    Win::HTREEITEM hHost = Find(nullptr, L"127.0.0.1");
    ASSERT_NE(hHost, nullptr);
    EXPECT_EQ(Node(hHost)->Kind, L"Connection");
    const VS aDatabases = Labels(hHost);
    VS aSorted = aDatabases;
    std::sort(aSorted.begin(), aSorted.end());
    VS aExpected = ServerDatabases();
    std::sort(aExpected.begin(), aExpected.end());
    EXPECT_EQ(aSorted, aExpected);
    for (Win::HTREEITEM h = Bar().GetChildItem(hHost); h; h = Bar().GetNextSiblingItem(h))
    {
        EXPECT_EQ(Node(h)->Connected, 1) << Win::ToUtf8(Bar().GetItemText(h));
        EXPECT_EQ(Bar().GetItemImage(h), DbDesk::kImageConnected);
    }
    Win::HTREEITEM hDb = Find(hHost, Win::FromUtf8(sDb));
    ASSERT_NE(hDb, nullptr);
    EXPECT_EQ(Labels(hDb), (VS{L"alpha", L"beta"}));
    EXPECT_EQ(Bar().GetItemImage(Bar().GetChildItem(hDb)), DbDesk::kImageTable);

    // The same host again: refused, nothing added twice.
    std::wstring sBox;
    AnswerDialog(Admin(""));
    ExpectBox(&sBox);
    DbDesk::CAddHostCmd(&Bar(), nullptr).Execute(0);
    Pump();
    EXPECT_EQ(sBox, L"This connection already exist. Please use an alias to continue...");
    EXPECT_EQ(Labels(Find(nullptr, L"127.0.0.1")), aDatabases);
    Unregister(L"127.0.0.1");
    EXPECT_EQ(Find(nullptr, L"127.0.0.1"), nullptr);
}

TEST_F(DbTree, ADatabaseWithoutAliasIsLabelledHostSlashDatabaseAndRefusedTheSecondTime)
{
    const std::string sDb = Server().NewDatabase("qm_alias");
    Register(Admin(sDb));
    const std::wstring sLabel = L"127.0.0.1/" + Win::FromUtf8(sDb);
    Win::HTREEITEM hLabel = Find(nullptr, sLabel);
    ASSERT_NE(hLabel, nullptr);
    EXPECT_EQ(Labels(hLabel), VS{Win::FromUtf8(sDb)});
    EXPECT_EQ(Bar().GetSelectedItem(), hLabel);

    std::wstring sBox;
    AnswerDialog(Admin(sDb));
    ExpectBox(&sBox);
    DbDesk::CAddHostCmd(&Bar(), nullptr).Execute(0);
    Pump();
    EXPECT_EQ(sBox, L"This connection already exist. Please use an alias to continue...");
    EXPECT_EQ(Labels(Find(nullptr, sLabel)), VS{Win::FromUtf8(sDb)});
    // A blank host is refused by the dialog itself.
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            request.pDialog->ClickButton(Win::IDOK);
            EXPECT_FALSE(request.pDialog->IsEnded());
            request.pDialog->ClickButton(Win::IDCANCEL);
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    ExpectBox(&sBox);
    DbDesk::CAddHostCmd(&Bar(), nullptr).Execute(0);
    Pump();
    EXPECT_EQ(sBox, L"The host value can not be blank!");
    Unregister(sLabel);
}

TEST_F(DbTree, DisconnectClosesTheServerConnectionAndRefreshRereadsTheTables)
{
    const std::string sDb = Server().NewDatabase("qm_refresh");
    Server().Sql("CREATE TABLE `" + sDb + "`.`one` (a INT)");
    Register(Admin(sDb, L"refresh-alias"));
    Win::HTREEITEM hDb = Find(Find(nullptr, L"refresh-alias"), Win::FromUtf8(sDb));
    ASSERT_NE(hDb, nullptr);
    DbDesk::CSQLConnection* pConnection = Bar().FindConnection(Node(hDb));
    ASSERT_NE(pConnection, nullptr);
    const long nId = long(pConnection->GetHandle()->GetServerThreadId());
    auto connected = [&](long n)
    {
        const std::vector<long> a = Server().ConnectionIdsOf("qm_admin");
        return std::find(a.begin(), a.end(), n) != a.end();
    };
    EXPECT_TRUE(connected(nId));

    Select(Bar().GetChildItem(hDb)); // a table: the commands follow its database
    DbDesk::CTrueDisconnectCmd(&Bar(), nullptr, nullptr).Execute(0);
    Pump();
    EXPECT_EQ(Node(hDb)->Connected, 0);
    EXPECT_EQ(Bar().GetItemImage(hDb), DbDesk::kImageDisconnected);
    EXPECT_EQ(Labels(hDb), VS{});
    EXPECT_FALSE(connected(nId)) << "the server no longer lists the connection";

    Select(hDb);
    DbDesk::CTrueConnectCmd(&Bar(), nullptr, nullptr).Execute(0);
    Pump();
    EXPECT_EQ(Node(hDb)->Connected, 1);
    EXPECT_EQ(Labels(hDb), VS{L"one"});
    Server().Sql("CREATE TABLE `" + sDb + "`.`two` (a INT)");
    EXPECT_EQ(Labels(hDb), VS{L"one"}) << "the list is read once per connection";
    DbDesk::CRefreshCmd(&Bar(), nullptr).Execute(0);
    Pump();
    EXPECT_EQ(Labels(hDb), (VS{L"one", L"two"}));
    EXPECT_EQ(Node(hDb)->Connected, 1);
    // What the SQL completion reads of the connected databases: tables, and a table's columns
    // found ignoring case.
    VS aTables, aColumns;
    EXPECT_TRUE(Bar().GetTableNames(aTables));
    EXPECT_NE(std::find(aTables.begin(), aTables.end(), L"two"), aTables.end());
    EXPECT_TRUE(Bar().GetColumnNames(L"ONE", aColumns));
    EXPECT_EQ(aColumns, VS{L"a"});
    EXPECT_FALSE(Bar().GetColumnNames(L"none", aColumns));

    // Delete on a table from the keyboard does nothing.
    Select(Bar().GetChildItem(hDb));
    Key(Win::VK_DELETE);
    EXPECT_EQ(Labels(hDb), (VS{L"one", L"two"}));
    EXPECT_NE(Server().Sql("SHOW TABLES FROM `" + sDb + "`").find("one"), std::string::npos);
    Unregister(L"refresh-alias");
}

TEST_F(DbTree, UnregisteringTheLastDatabaseLeavesAnEmptyLabel)
{
    const std::string sDb = Server().NewDatabase("qm_unreg");
    Register(Admin(sDb, L"unreg-alias"));
    Win::HTREEITEM hLabel = Find(nullptr, L"unreg-alias");
    ASSERT_NE(hLabel, nullptr);
    const std::size_t nBefore = Bar().Connections().size();
    Select(Bar().GetChildItem(hLabel));
    std::wstring sBox;
    ExpectBox(&sBox, Win::IDNO);
    Key(Win::VK_DELETE);
    EXPECT_EQ(sBox, L"Do you want to unregister the database \"" + Win::FromUtf8(sDb) + L"\"?");
    EXPECT_EQ(Labels(hLabel).size(), 1u) << "No keeps it";
    ExpectBox(&sBox, Win::IDYES);
    Key(Win::VK_DELETE);
    EXPECT_EQ(Find(nullptr, L"unreg-alias"), hLabel);
    EXPECT_EQ(Labels(hLabel), VS{});
    EXPECT_EQ(Bar().Connections().size(), nBefore - 1);
    Select(hLabel);
    ExpectBox(&sBox, Win::IDYES);
    Key(Win::VK_DELETE);
    EXPECT_EQ(sBox, L"Do you want to unregister the host \"unreg-alias\"?");
    EXPECT_EQ(Find(nullptr, L"unreg-alias"), nullptr);
}

TEST_F(DbTree, AnUnreachableHostReturnsWithinTheConnectTimeOutWithOneSQLError)
{
    // Nothing listens on port 1 of the loopback.
    DbDesk::SSQLConnectionInfo info = Admin("qm_nowhere");
    info.Port = L"1";
    std::wstring sBox;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            sBox = request.sText;
            EXPECT_EQ(request.sCaption, L"SQL Error");
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(Bar().AddConnection(info, false));
    EXPECT_LT(timer.elapsed(), 12000) << "the connect time-out is 10 s";
    EXPECT_NE(sBox.find(L"127.0.0.1"), std::wstring::npos) << Win::ToUtf8(sBox);
    EXPECT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(Find(nullptr, L"127.0.0.1/qm_nowhere"), nullptr);
}

TEST_F(DbTree, EscapeGivesUpAConnectTheServerDoesNotAnswer)
{
    // A listener that never accepts: the client's connect gets through to it and then waits for
    // a greeting that never comes, for as long as the connect time-out allows.
    Win::CTcpListener silent;
    ASSERT_EQ(silent.Listen(0, 4), 0);
    DbDesk::SSQLConnectionInfo info = Admin("qm_unanswered", L"silent-alias");
    info.Port = std::to_wstring(silent.GetPort());
    Bar().AddStoredConnection(info, {});
    Bar().BuildTree();
    Win::HTREEITEM hDb = Find(Find(nullptr, L"silent-alias"), L"qm_unanswered");
    ASSERT_NE(hDb, nullptr);
    Select(hDb);

    QLineEdit edit;
    edit.show();
    edit.setFocus();
    std::wstring sRowMeanwhile;
    int nTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++nTicks; });
    ticker.start(50);
    QTimer::singleShot(700,
                       [&]
                       {
                           sRowMeanwhile = Bar().GetItemText(hDb);
                           QTest::keyClick(&edit, Qt::Key_Escape);
                       });
    QElapsedTimer timer;
    timer.start();
    DbDesk::CTrueConnectCmd(&Bar(), nullptr, nullptr).Execute(0);
    const qint64 nMs = timer.elapsed();
    ticker.stop();
    EXPECT_LT(nMs, 4000) << "the connect time-out is 10 s; Escape ends the wait at once";
    EXPECT_GE(nMs, 600);
    EXPECT_EQ(sRowMeanwhile, L"qm_unanswered (connecting...)");
    // A 50 ms ticker over the 700 ms before Escape; on a loaded machine timers that fall behind are
    // not made up, so a few ticks are the proof that the event loop ran through the wait.
    EXPECT_GE(nTicks, 3) << "the program kept running during the wait";
    // Given up, not failed: no "SQL Error" box (the responder would count it), the row as before.
    EXPECT_EQ(Node(hDb)->Connected, 0);
    EXPECT_EQ(Bar().GetItemText(hDb), L"qm_unanswered");
    EXPECT_EQ(Bar().GetItemImage(hDb), DbDesk::kImageDisconnected);
    EXPECT_EQ(m_responder.GetRequests().size(), 0u);
    Unregister(L"silent-alias");
}

TEST_F(DbTree, ASilentRegistrationOfAHostLogsEachDatabaseItCannotOpen)
{
    // An account that sees every database but may open only one of them.
    const std::string sOpen = Server().NewDatabase("qm_silent_open");
    const std::string sShut = Server().NewDatabase("qm_silent_shut");
    const std::string sPassword = "Silent-Pw-7141";
    const std::string sUser = "'qm_partial'@'" + Server().Address() + "'";
    Server().Sql("CREATE USER IF NOT EXISTS " + sUser + " IDENTIFIED BY '" + sPassword + "';\n" +
                 "GRANT SHOW DATABASES ON *.* TO " + sUser + ";\n" + "GRANT SELECT ON `" + sOpen + "`.* TO " + sUser +
                 ";\n");
    DbDesk::SSQLConnectionInfo info = Admin("", L"partial-alias");
    info.UserName = L"qm_partial";
    info.Password = Win::FromUtf8(sPassword);
    const std::wstring sLog = Host().DataFolder() + L"quillmere.log";
    std::ifstream before(Win::ToUtf8(sLog));
    std::stringstream logBefore;
    logBefore << before.rdbuf();

    EXPECT_TRUE(Bar().AddConnection(info, true)) << "what could be opened is registered";
    Pump();
    const VS aRegistered = Labels(Find(nullptr, L"partial-alias"));
    EXPECT_NE(std::find(aRegistered.begin(), aRegistered.end(), Win::FromUtf8(sOpen)), aRegistered.end());
    EXPECT_EQ(std::find(aRegistered.begin(), aRegistered.end(), Win::FromUtf8(sShut)), aRegistered.end());
    // Silent: no box at all (the responder counts every one).
    EXPECT_EQ(m_responder.GetRequests().size(), 0u);

    std::ifstream after(Win::ToUtf8(sLog));
    std::stringstream logAfter;
    logAfter << after.rdbuf();
    const std::string sNew = logAfter.str().substr(std::min(logAfter.str().size(), logBefore.str().size()));
    auto linesNaming = [&](const std::string& sDatabase)
    {
        int n = 0;
        std::istringstream in(sNew);
        for (std::string sLine; std::getline(in, sLine);)
            if (sLine.find("\"" + sDatabase + "\" of qm_partial@127.0.0.1 was not registered") != std::string::npos)
                ++n;
        return n;
    };
    EXPECT_EQ(linesNaming(sShut), 1) << sNew;
    EXPECT_EQ(linesNaming(sOpen), 0) << sNew;
    EXPECT_EQ(sNew.find(sPassword), std::string::npos) << "no password in the log";
    Unregister(L"partial-alias");
    Server().Sql("DROP USER " + sUser + ";\n");
}

// Last: it restarts the program.
TEST_F(DbTree, ZAfterARestartEveryNodeIsBackDisconnectedAndConnectsWithTheStoredPassword)
{
    const std::string sDb = Server().NewDatabase("qm_restart");
    Server().Sql("CREATE TABLE `" + sDb + "`.`kept` (a INT)");
    Register(Admin(sDb, L"restart-alias"));
    ASSERT_NE(Find(nullptr, L"restart-alias"), nullptr);
    const std::wstring sFolder = Host().DataFolder();
    // The library stays loaded over the restart, and its bar with it: the property page it made
    // goes with the application that made it, not at the next host's start through the ended one.
    DbDesk::CDbDeskViewCtrl* pBar = &Bar();
    Host().Stop();
    EXPECT_EQ(pBar->GetPropertyHandler(), nullptr);

    EXPECT_EQ(FileBytes(sFolder + L"registry.db").find(Server().AdminPassword()), std::string::npos)
        << "no password in the settings";
    Host().Get();
    ASSERT_NE(Bar().GetPropertyHandler(), nullptr);
    Win::HTREEITEM hLabel = Find(nullptr, L"restart-alias");
    ASSERT_NE(hLabel, nullptr);
    Win::HTREEITEM hDb = Find(hLabel, Win::FromUtf8(sDb));
    ASSERT_NE(hDb, nullptr);
    EXPECT_EQ(Node(hDb)->Connected, 0);
    EXPECT_EQ(Bar().GetItemImage(hDb), DbDesk::kImageDisconnected);
    EXPECT_EQ(Labels(hDb), VS{});
    EXPECT_EQ(Bar().FindConnection(Node(hDb))->m_info.Password, Win::FromUtf8(Server().AdminPassword()));
    Select(hDb);
    Bar().ConnectSelected();
    Pump();
    EXPECT_EQ(Node(hDb)->Connected, 1);
    EXPECT_EQ(Labels(hDb), VS{L"kept"});
    Unregister(L"restart-alias");
}

} // namespace DbTreeTest
