// The statement runner against a real MariaDB server: errors handed back or shown, a lost
// connection (the server kills it) with reads sent again and writes reported, the collation
// list, a table's character set, and the quoting of names and values.
#include "Plugins/MySQL/Components/SQLBase.h"
#include "Plugins/MySQL/Components/tests/MySQLTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace DbDesk::Testing
{
namespace
{

class MySQLRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        m_sDatabase = Server().NewDatabase("qm_runner");
        m_pHandle = OpenAdmin(m_sDatabase);
        m_pBase = std::make_unique<CSQLBase>(m_pHandle.get(), Win::FromUtf8(m_sDatabase));
    }

    std::string Root(const std::string& sStatements) { return Server().Sql("USE `" + m_sDatabase + "`;\n" + sStatements); }

    std::string m_sDatabase;
    std::unique_ptr<CSQLConnectionThread> m_pHandle;
    std::unique_ptr<CSQLBase> m_pBase;
};

TEST_F(MySQLRunner, ErrorTextIsHandedBackOrShown)
{
    {
        CBoxRecorder boxes;
        std::wstring sError;
        EXPECT_FALSE(m_pBase->Execute(L"SELEC 1", nullptr, &sError, nullptr));
        EXPECT_NE(sError.find(L"SQL syntax"), std::wstring::npos) << Win::ToUtf8(sError);
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    {
        CBoxRecorder boxes;
        EXPECT_FALSE(m_pBase->Execute(L"SELECT * FROM no_such_table", nullptr, nullptr, nullptr));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].sCaption, L"SQL Error");
        EXPECT_NE(boxes.Boxes()[0].sText.find(L"no_such_table"), std::wstring::npos);
    }
    // A statement that works gives its affected rows.
    std::wstring sError;
    ASSERT_TRUE(m_pBase->Execute(L"CREATE TABLE t (n INT)", nullptr, &sError, nullptr)) << Win::ToUtf8(sError);
    int nAffected = -1;
    ASSERT_TRUE(m_pBase->Execute(L"INSERT INTO t VALUES (1), (2), (3)", nullptr, &sError, &nAffected));
    EXPECT_EQ(nAffected, 3);
}

TEST_F(MySQLRunner, LostConnectionSendsReadsAgainAndReportsWrites)
{
    Root("CREATE TABLE t (n INT);");
    // Killed while idle: the select of the database finds the connection gone, nothing was
    // sent, and the statement goes out once over a new connection.
    const unsigned long nFirst = m_pHandle->GetServerThreadId();
    Server().Sql("KILL " + std::to_string(nFirst) + ";");
    std::wstring sError;
    std::unique_ptr<CSQLResult> pResult;
    ASSERT_TRUE(m_pBase->Execute(L"SELECT COUNT(*) FROM t", &pResult, &sError, nullptr)) << Win::ToUtf8(sError);
    ASSERT_TRUE(pResult->Fetch());
    EXPECT_EQ(pResult->GetValue(0), "0");
    pResult.reset();
    EXPECT_NE(m_pHandle->GetServerThreadId(), nFirst);
    ASSERT_TRUE(m_pBase->Execute(L"INSERT INTO t VALUES (1)", nullptr, &sError, nullptr)) << Win::ToUtf8(sError);

    // Killed while a write runs: the write is not sent again, and the caller hears that it may
    // or may not have run.
    const unsigned long nSecond = m_pHandle->GetServerThreadId();
    std::atomic<bool> bKilled{false};
    std::thread killer(
        [&]
        {
            for (int i = 0; i < 200 && !bKilled; ++i)
            {
                const std::string sRunning = RootValue("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " +
                                                       std::to_string(nSecond) + " AND INFO LIKE 'INSERT%';");
                if (sRunning == "1")
                {
                    Server().Sql("KILL " + std::to_string(nSecond) + ";");
                    bKilled = true;
                }
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    const bool bDone = m_pBase->Execute(L"INSERT INTO t SELECT 2 FROM DUAL WHERE SLEEP(3) = 0", nullptr, &sError, nullptr);
    killer.join();
    ASSERT_TRUE(bKilled);
    EXPECT_FALSE(bDone);
    EXPECT_NE(sError.find(L"may or may not have run"), std::wstring::npos) << Win::ToUtf8(sError);
    EXPECT_EQ(Root("SELECT n FROM t ORDER BY n;"), "1\n");
    // The connection was opened again for what comes next.
    ASSERT_TRUE(m_pBase->Execute(L"SELECT 1", &pResult, &sError, nullptr)) << Win::ToUtf8(sError);
    EXPECT_TRUE(pResult->Fetch());
}

TEST_F(MySQLRunner, CollationsInTheServersOrder)
{
    const std::vector<std::wstring> aNames = m_pBase->GetCollations();
    EXPECT_GT(aNames.size(), 100u);
    EXPECT_NE(std::find(aNames.begin(), aNames.end(), L"utf8mb4_unicode_ci"), aNames.end());
    EXPECT_NE(std::find(aNames.begin(), aNames.end(), L"latin1_swedish_ci"), aNames.end());
    // In the server's own order.
    const std::string sFirst = RootValue("SHOW COLLATION;");
    EXPECT_EQ(Win::ToUtf8(aNames.front()), sFirst);
}

TEST_F(MySQLRunner, TableCharsetIsTheOneWhoseDefaultCollationItHas)
{
    Root("CREATE TABLE `it's latin` (n INT) CHARACTER SET latin1 COLLATE latin1_swedish_ci;\n"
         "CREATE TABLE `back``tick` (n INT) CHARACTER SET utf8mb3 COLLATE utf8mb3_unicode_ci;\n"
         "CREATE TABLE `Plain` (n INT) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;\n");
    const struct
    {
        const wchar_t* pszTable;
        const wchar_t* pszCharset;
    } aCases[] = {{L"it's latin", L"latin1"},
                  {L"back`tick", L""}, // utf8mb3's default collation is utf8mb3_general_ci
                  {L"Plain", L"utf8mb4"},
                  {L"plain", L""}, // names are matched exactly
                  {L"missing", L""}};
    for (const auto& c : aCases)
        EXPECT_EQ(m_pBase->GetTableCharset(c.pszTable), c.pszCharset) << Win::ToUtf8(c.pszTable);
}

TEST_F(MySQLRunner, NamesAndValuesAreQuotedForTheServer)
{
    const struct
    {
        const wchar_t* pszName;
        const wchar_t* pszQuoted;
    } aNames[] = {{L"orders", L"`orders`"}, {L"a`b", L"`a``b`"}, {L"``", L"``````"}, {L"", L"``"}};
    for (const auto& c : aNames)
        EXPECT_EQ(QuoteIdent(c.pszName), c.pszQuoted);
    EXPECT_THROW(QuoteIdent(std::wstring(L"a\0b", 3)), CSQLException);

    // Names and values of every awkward kind go to the server and come back as they were.
    const std::wstring sTable = L"we`ird 'name\"";
    const std::wstring sValue = L"O'Brien \\ \"quoted\" 😀 \n-- ; DROP TABLE x; \x1a end";
    std::wstring sError;
    ASSERT_TRUE(m_pBase->Execute(L"CREATE TABLE " + QuoteIdent(sTable) + L" (v TEXT) CHARACTER SET utf8mb4", nullptr,
                                 &sError, nullptr))
        << Win::ToUtf8(sError);
    ASSERT_TRUE(m_pBase->Execute(L"INSERT INTO " + QuoteIdent(sTable) + L" VALUES (" + QuoteText(*m_pHandle, sValue) + L")",
                                 nullptr, &sError, nullptr))
        << Win::ToUtf8(sError);
    std::unique_ptr<CSQLResult> pResult;
    ASSERT_TRUE(m_pBase->Execute(L"SELECT v FROM " + QuoteIdent(sTable), &pResult, &sError, nullptr));
    ASSERT_TRUE(pResult->Fetch());
    EXPECT_EQ(pResult->GetText(0), sValue);
    EXPECT_FALSE(pResult->Fetch());
}

TEST_F(MySQLRunner, OnlyStatementsThatReadCountAsReads)
{
    const struct
    {
        const wchar_t* pszStatement;
        bool bReads;
    } aCases[] = {{L"SELECT 1", true},
                  {L"  select * from t", true},
                  {L"/* note */ SHOW TABLES", true},
                  {L"-- note\nDESCRIBE t", true},
                  {L"EXPLAIN SELECT 1", true},
                  {L"INSERT INTO t VALUES (1)", false},
                  {L"UPDATE t SET n = 1", false},
                  {L"/* SELECT */ DELETE FROM t", false},
                  {L"SELECTED", false},
                  {L"/* unterminated SELECT", false},
                  {L"", false}};
    for (const auto& c : aCases)
        EXPECT_EQ(IsReadOnlyStatement(c.pszStatement), c.bReads) << Win::ToUtf8(c.pszStatement);
}

TEST_F(MySQLRunner, LongResultsStreamInOrder)
{
    Root("CREATE TABLE t (n INT PRIMARY KEY);\n"
         "INSERT INTO t SELECT seq FROM seq_1_to_2000;");
    std::unique_ptr<CSQLResult> pResult;
    std::wstring sError;
    ASSERT_TRUE(m_pBase->Execute(L"SELECT n, NULL FROM t ORDER BY n", &pResult, &sError, nullptr)) << Win::ToUtf8(sError);
    ASSERT_EQ(pResult->GetFieldCount(), 2u);
    EXPECT_EQ(pResult->GetFieldName(0), "n");
    int nExpected = 1;
    while (pResult->Fetch())
    {
        ASSERT_EQ(pResult->GetValue(0), std::to_string(nExpected));
        ASSERT_TRUE(pResult->IsNull(1));
        ++nExpected;
    }
    EXPECT_EQ(nExpected, 2001);
    // A result that outlives its connection's handle reports it, and the connection goes on.
    ASSERT_TRUE(m_pBase->Execute(L"SELECT n FROM t", &pResult, &sError, nullptr));
    m_pHandle->Reconnect();
    EXPECT_THROW(pResult->Fetch(), CSQLException);
    // The next statement runs once the result is gone.
    pResult.reset();
    ASSERT_TRUE(m_pBase->Execute(L"SELECT COUNT(*) FROM t", &pResult, &sError, nullptr));
    ASSERT_TRUE(pResult->Fetch());
    EXPECT_EQ(pResult->GetValue(0), "2000");
}

} // namespace
} // namespace DbDesk::Testing
