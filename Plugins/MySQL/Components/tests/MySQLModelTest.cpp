// The connection and database objects against a real MariaDB server: lists read once, exact
// database names and case-blind table names, pending tables across reloads, dropping, query
// tables per owner, and errors of a worker thread shown on the user-interface thread.
#include "Lib/testing/FakeApplication.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/SQLConnectionStore.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/Components/tests/MySQLTestSupport.h"

#include <thread>

namespace DbDesk::Testing
{
namespace
{

class MySQLModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        m_store.Init(&m_app, nullptr);
        // The account sees the test's own databases only.
        m_sUser = "qm_model_" + std::to_string(++s_nUsers);
        Server().Sql("CREATE USER '" + m_sUser + "'@'127.0.0.1' IDENTIFIED BY 'pw';\n"
                     "GRANT ALL ON `qm\\_model" + std::to_string(s_nUsers) + "\\_%`.* TO '" + m_sUser + "'@'127.0.0.1';");
        m_sPrefix = "qm_model" + std::to_string(s_nUsers);
        m_pConnection = std::make_unique<CSQLConnection>(nullptr, AccountInfo(m_sUser, "pw"), nullptr);
    }

    std::string NewDatabase() { return Server().NewDatabase(m_sPrefix); }
    void Connect() { ASSERT_EQ(m_store.Connect(m_pConnection.get()), 1); }
    std::vector<std::wstring> DatabaseNames() const
    {
        std::vector<std::wstring> a;
        for (CSQLDatabase* p : m_pConnection->GetDatabases())
            if (p->GetName() != L"information_schema")
                a.push_back(p->GetName());
        return a;
    }
    static std::vector<std::wstring> TableNames(const CSQLDatabase* pDatabase)
    {
        std::vector<std::wstring> a;
        for (CSQLTable* p : pDatabase->GetTables())
            a.push_back(p->GetName());
        return a;
    }

    static inline int s_nUsers = 0;
    QM::Testing::CFakeApplication m_app;
    CSQLConnectionStore m_store;
    std::string m_sUser, m_sPrefix;
    std::unique_ptr<CSQLConnection> m_pConnection;
};

TEST_F(MySQLModel, DatabasesAreReadOnceUntilDisconnected)
{
    // Without a handle there is nothing to list.
    EXPECT_FALSE(m_pConnection->FetchDatabases());
    Connect();
    const std::string sFirst = NewDatabase();
    ASSERT_TRUE(m_pConnection->FetchDatabases());
    EXPECT_EQ(DatabaseNames(), std::vector<std::wstring>{Win::FromUtf8(sFirst)});
    CSQLDatabase* pOld = m_pConnection->FindDatabase(Win::FromUtf8(sFirst));
    const std::string sSecond = NewDatabase();
    EXPECT_FALSE(m_pConnection->FetchDatabases());
    EXPECT_EQ(DatabaseNames().size(), 1u);
    m_pConnection->Disconnect();
    Connect();
    ASSERT_TRUE(m_pConnection->FetchDatabases());
    EXPECT_EQ(DatabaseNames(), (std::vector<std::wstring>{Win::FromUtf8(sFirst), Win::FromUtf8(sSecond)}));
    // Listed again, a database keeps its object: open documents and grids hold its tables.
    EXPECT_EQ(m_pConnection->FindDatabase(Win::FromUtf8(sFirst)), pOld);
}

TEST_F(MySQLModel, DatabaseNamesExactTableNamesIgnoringCase)
{
    const std::string sName = m_sPrefix + "_Shop";
    Server().Sql("CREATE DATABASE `" + sName + "`;\nCREATE TABLE `" + sName + "`.orders (n INT);\n"
                 "CREATE TABLE `" + sName + "`.`we``ird` (n INT);");
    Connect();
    ASSERT_TRUE(m_pConnection->FetchDatabases());
    EXPECT_EQ(m_pConnection->FindDatabase(Win::FromUtf8(m_sPrefix + "_shop")), nullptr);
    CSQLDatabase* pShop = m_pConnection->FindDatabase(Win::FromUtf8(sName));
    ASSERT_NE(pShop, nullptr);
    ASSERT_TRUE(pShop->FetchTables());
    EXPECT_FALSE(pShop->FetchTables());
    ASSERT_NE(pShop->FindTable(L"ORDERS"), nullptr);
    EXPECT_EQ(pShop->FindTable(L"ORDERS")->GetName(), L"orders");
    // Dropped by the names the tables hold, whatever the case they were asked for in.
    CBoxRecorder boxes;
    EXPECT_TRUE(pShop->DropTable(L"ORDERS"));
    EXPECT_TRUE(pShop->DropTable(L"WE`IRD"));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Server().Sql("SHOW TABLES FROM `" + sName + "`;"), "");
    EXPECT_TRUE(pShop->GetTables().empty());
    EXPECT_FALSE(pShop->DropTable(L"orders"));
}

TEST_F(MySQLModel, PendingTablesFollowTheirDatabaseAcrossReloads)
{
    const std::string sKept = NewDatabase(), sGone = NewDatabase();
    Server().Sql("CREATE TABLE `" + sKept + "`.existing (n INT);");
    Connect();
    ASSERT_TRUE(m_pConnection->FetchDatabases());
    CSQLDatabase* pKept = m_pConnection->FindDatabase(Win::FromUtf8(sKept));
    CSQLDatabase* pGone = m_pConnection->FindDatabase(Win::FromUtf8(sGone));
    ASSERT_TRUE(pKept && pGone);
    ASSERT_TRUE(pKept->FetchTables());
    pKept->CreateTable(L"draft");
    pGone->CreateTable(L"lost");
    EXPECT_EQ(TableNames(pKept), (std::vector<std::wstring>{L"existing", L"draft"}));

    Server().Sql("DROP DATABASE `" + sGone + "`;");
    m_pConnection->Disconnect();
    Connect();
    ASSERT_TRUE(m_pConnection->FetchDatabases());
    EXPECT_EQ(m_pConnection->FindDatabase(Win::FromUtf8(sGone)), nullptr);
    CSQLDatabase* pNew = m_pConnection->FindDatabase(Win::FromUtf8(sKept));
    ASSERT_NE(pNew, nullptr);
    ASSERT_EQ(pNew->GetPendingTables().size(), 1u);
    CSQLTable* pDraft = pNew->GetPendingTables()[0];
    EXPECT_EQ(pDraft->GetName(), L"draft");
    EXPECT_EQ(pDraft->GetHandle(), m_pConnection->GetHandle());
    ASSERT_TRUE(pNew->FetchTables());
    EXPECT_EQ(TableNames(pNew), (std::vector<std::wstring>{L"existing", L"draft"}));

    // A table made in the client is dropped there: nothing reaches the server (whose
    // connection is closed now, so any statement would fail).
    m_pConnection->Disconnect();
    CBoxRecorder boxes;
    EXPECT_TRUE(pNew->DropTable(L"DRAFT"));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(pNew->GetPendingTables().empty());
    EXPECT_EQ(TableNames(pNew), std::vector<std::wstring>{L"existing"});

    // Taken off the pending list, a table stays in the list until the next read.
    pNew->CreateTable(L"created");
    EXPECT_FALSE(pNew->RemovePendingTable(L"CREATED"));
    EXPECT_TRUE(pNew->RemovePendingTable(L"created"));
    EXPECT_TRUE(pNew->GetPendingTables().empty());
    EXPECT_NE(pNew->FindTable(L"created"), nullptr);
    pNew->CreateTable(L"other");
    m_pConnection->ClearPendingTables(pNew->GetName());
    EXPECT_TRUE(pNew->GetPendingTables().empty());
}

TEST_F(MySQLModel, QueryTablesOnePerOwner)
{
    const std::string sName = NewDatabase();
    Connect();
    ASSERT_TRUE(m_pConnection->FetchDatabases());
    CSQLDatabase* pDatabase = m_pConnection->FindDatabase(Win::FromUtf8(sName));
    ASSERT_NE(pDatabase, nullptr);
    CSQLTable* pFirst = pDatabase->OpenTable(1);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetName(), L"");
    EXPECT_EQ(pFirst->IsNewTable(), 0);
    // A key seen before selects nothing: it answers with the connection closed.
    m_pConnection->Disconnect();
    EXPECT_EQ(pDatabase->OpenTable(1), pFirst);
    EXPECT_THROW(pDatabase->OpenTable(2), CSQLException);
    Connect();
    CSQLTable* pSecond = pDatabase->OpenTable(2);
    EXPECT_NE(pSecond, pFirst);
    EXPECT_TRUE(pDatabase->FindTable(L"") == nullptr);
}

TEST_F(MySQLModel, ListingSurvivesOneLostConnection)
{
    const std::string sName = NewDatabase();
    Connect();
    // The server drops the connection (a restart, a time-out): the listing opens it again.
    Server().Sql("KILL " + std::to_string(m_pConnection->GetHandle()->GetServerThreadId()) + ";");
    CBoxRecorder boxes;
    ASSERT_TRUE(m_pConnection->FetchDatabases());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_NE(m_pConnection->FindDatabase(Win::FromUtf8(sName)), nullptr);
    CSQLDatabase* pDatabase = m_pConnection->FindDatabase(Win::FromUtf8(sName));
    Server().Sql("CREATE TABLE `" + sName + "`.t (n INT);\nKILL " +
                 std::to_string(m_pConnection->GetHandle()->GetServerThreadId()) + ";");
    // The query table's database selection does the same.
    EXPECT_NE(pDatabase->OpenTable(5), nullptr);
}

TEST_F(MySQLModel, ErrorOfAWorkerThreadIsShownOnTheUserInterfaceThread)
{
    Connect();
    m_pConnection->Disconnect();
    // After a disconnect the database list is due again, but the connection is closed: the
    // export's thread reads it and gets the box posted to the user-interface thread.
    CBoxRecorder boxes;
    bool bFetched = false;
    std::thread exporter([&] { bFetched = m_pConnection->FetchDatabases(); });
    exporter.join();
    EXPECT_TRUE(bFetched);
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(QM::Testing::PumpUntil([&] { return !boxes.Boxes().empty(); }, 3000));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].sCaption, L"SQL Error");
    EXPECT_TRUE(m_pConnection->GetDatabases().empty());
}

} // namespace
} // namespace DbDesk::Testing
