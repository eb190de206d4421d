// The table's page cache against a real MariaDB server: paging a named table on the server,
// a user's statement sent once and as typed, the page-local sort, the row count that lands
// after the first page, and a seeded random walk of paging, sorting and editing checked against
// a plain model of the table.
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/Components/tests/MySQLTestSupport.h"

#include <algorithm>
#include <optional>
#include <random>

namespace DbDesk::Testing
{
namespace
{

class TableData : public CTableFixture
{
protected:
    TableData() : CTableFixture("qm_tabledata") {}

    static std::wstring Text(const CSQLTable& table, int nRow, int nColumn)
    {
        const SSQLCell* pCell = table.FindCell(nRow, nColumn);
        if (!pCell)
            return L"<none>";
        if (pCell->value.IsEmpty())
            return L"NULL";
        switch (pCell->value.vt)
        {
        case Win::VT_I4: return std::to_wstring(pCell->value.lVal);
        case Win::VT_I8: return std::to_wstring(pCell->value.llVal);
        default: return pCell->value.bstrVal;
        }
    }

    // Table t of rows 1..nRows (id, "r<id>"), opened with pages of nLimit rows and counted.
    std::unique_ptr<CSQLTable> Numbered(int nRows, int nLimit)
    {
        Root("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20));"
             "INSERT INTO t SELECT seq, CONCAT('r', seq) FROM seq_1_to_" + std::to_string(nRows) + ";");
        auto pTable = Table(L"t");
        pTable->SetPageSize(nLimit);
        EXPECT_TRUE(pTable->Requery(nullptr, 0));
        EXPECT_EQ(pTable->WaitForCount(), nRows);
        return pTable;
    }
};

TEST_F(TableData, NamedTablePagesOnTheServer)
{
    auto pTable = Numbered(250, 100);
    EXPECT_EQ(pTable->GetRowCount(), 100);
    EXPECT_EQ(pTable->GetStatusText(), L"100 rows fetched.");

    struct SStep
    {
        bool (CSQLTable::*pMove)();
        std::int64_t nOffset;
        int nRows;
        const wchar_t* pszFirst;
    };
    const SStep aSteps[] = {
        {&CSQLTable::NextPage, 100, 100, L"101"},     {&CSQLTable::NextPage, 200, 50, L"201"},
        {&CSQLTable::NextPage, 300, 0, L"<none>"},    {&CSQLTable::LastPage, 150, 100, L"151"},
        {&CSQLTable::FirstPage, 0, 100, L"1"},        {&CSQLTable::NextPage, 100, 100, L"101"},
        {&CSQLTable::PreviousPage, 0, 100, L"1"},
    };
    for (const SStep& step : aSteps)
    {
        ASSERT_TRUE((pTable.get()->*step.pMove)());
        const SSQLPaging paging = pTable->GetPaging();
        EXPECT_EQ(paging.nOffset, step.nOffset);
        EXPECT_EQ(paging.nRows, step.nRows) << paging.nOffset;
        EXPECT_EQ(Text(*pTable, 0, 0), step.pszFirst) << paging.nOffset;
        EXPECT_EQ(paging.nTotal, 250);
    }
    // "Back" from a page that does not start on a page boundary stops at the first row.
    pTable->LastPage();
    pTable->SetPageSize(120);
    ASSERT_TRUE(pTable->PreviousPage());
    EXPECT_EQ(pTable->GetPaging().nOffset, 30);
    EXPECT_EQ(Text(*pTable, 0, 0), L"31");
    ASSERT_TRUE(pTable->PreviousPage());
    EXPECT_EQ(pTable->GetPaging().nOffset, 0);
    EXPECT_EQ(Text(*pTable, 0, 0), L"1");
    EXPECT_EQ(pTable->GetRowCount(), 120);
}

TEST_F(TableData, PagingGoesOnAfterTheServerDroppedTheConnection)
{
    auto pTable = Numbered(30, 10);
    Server().Sql("KILL " + std::to_string(m_pHandle->GetServerThreadId()) + ";");
    CBoxRecorder boxes;
    ASSERT_TRUE(pTable->NextPage());
    EXPECT_EQ(Text(*pTable, 0, 0), L"11");
    std::wstring sError;
    EXPECT_TRUE(pTable->UpdateField(0, 1, Win::VARIANT::FromString(L"after"), sError)) << Win::ToUtf8(sError);
    EXPECT_EQ(RootValue("SELECT v FROM `" + m_sDatabase + "`.t WHERE id = 11"), "after");
    // Closed by the client: the page move reports it in a box and the page stays.
    m_pHandle->Close();
    EXPECT_FALSE(pTable->NextPage());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].sCaption, L"SQL Error");
    EXPECT_EQ(pTable->GetPaging().nOffset, 10);
    EXPECT_EQ(Text(*pTable, 0, 1), L"after");
}

TEST_F(TableData, UsersStatementRunsOnceAsTyped)
{
    Root("CREATE TABLE t (n INT);"
         "CREATE TABLE hits (c INT);"
         "INSERT INTO hits VALUES (0);"
         "INSERT INTO t VALUES (1), (2), (3);"
         "CREATE TRIGGER count_updates BEFORE UPDATE ON t FOR EACH ROW UPDATE hits SET c = c + 1;");
    auto pTable = Table(L"");
    std::wstring sError;
    ASSERT_TRUE(pTable->SetQuery(L"UPDATE t SET n = n + 10", &sError)) << Win::ToUtf8(sError);
    EXPECT_EQ(pTable->GetColumnCount(), 0);
    EXPECT_EQ(pTable->GetRowCount(), 0);
    EXPECT_EQ(pTable->GetStatusText(), L"Query OK, 3 rows affected.");
    // Neither a refresh nor a page move sends a statement that changes rows again.
    EXPECT_TRUE(pTable->Requery(nullptr, 0));
    EXPECT_TRUE(pTable->FirstPage());
    EXPECT_TRUE(pTable->NextPage());
    EXPECT_EQ(RootValue("SELECT c FROM `" + m_sDatabase + "`.hits"), "3");

    // Rows with effects come from the one result.
    ASSERT_TRUE(pTable->SetQuery(L"INSERT INTO t (n) VALUES (7) RETURNING n", &sError)) << Win::ToUtf8(sError);
    ASSERT_EQ(pTable->GetColumnCount(), 1);
    EXPECT_EQ(Text(*pTable, 0, 0), L"7");
    EXPECT_TRUE(pTable->Requery(nullptr, 0));
    EXPECT_TRUE(pTable->PreviousPage());
    EXPECT_TRUE(pTable->FirstPage());
    EXPECT_EQ(Text(*pTable, 0, 0), L"7");
    EXPECT_EQ(RootValue("SELECT COUNT(*) FROM `" + m_sDatabase + "`.t WHERE n = 7"), "1");
}

TEST_F(TableData, StatementsArePagedFromTheirOwnResult)
{
    Root("CREATE TABLE t (n INT);"
         "INSERT INTO t SELECT seq FROM seq_1_to_250;");
    struct SCase
    {
        const wchar_t* pszStatement;
        int nFirstPage;
        const wchar_t* pszFirst;
    };
    const SCase aCases[] = {
        {L"SELECT n FROM t ORDER BY n;", 100, L"1"},
        {L"SELECT n FROM t ORDER BY n DESC LIMIT 5", 5, L"250"},
        {L"SELECT n FROM t ORDER BY n LIMIT 3 -- the first three", 3, L"1"},
        {L"  WITH w AS (SELECT n FROM t WHERE n > 245) SELECT n FROM w ORDER BY n", 5, L"246"},
    };
    for (const SCase& c : aCases)
    {
        auto pTable = Table(L"");
        std::wstring sError;
        ASSERT_TRUE(pTable->SetQuery(c.pszStatement, &sError)) << Win::ToUtf8(c.pszStatement) << Win::ToUtf8(sError);
        EXPECT_EQ(pTable->GetRowCount(), c.nFirstPage) << Win::ToUtf8(c.pszStatement);
        EXPECT_EQ(Text(*pTable, 0, 0), c.pszFirst) << Win::ToUtf8(c.pszStatement);
    }
    // Forward from the open result, back by sending the reading statement again.
    auto pTable = Table(L"");
    std::wstring sError;
    ASSERT_TRUE(pTable->SetQuery(L"SELECT n FROM t ORDER BY n", &sError));
    EXPECT_EQ(pTable->GetPaging().nTotal, -1);
    ASSERT_TRUE(pTable->NextPage());
    EXPECT_EQ(Text(*pTable, 0, 0), L"101");
    ASSERT_TRUE(pTable->NextPage());
    EXPECT_EQ(pTable->GetRowCount(), 50);
    EXPECT_EQ(Text(*pTable, 49, 0), L"250");
    ASSERT_TRUE(pTable->NextPage());
    EXPECT_EQ(pTable->GetPaging().nTotal, 250);
    ASSERT_TRUE(pTable->PreviousPage());
    EXPECT_EQ(pTable->GetPaging().nOffset, 100);
    EXPECT_EQ(Text(*pTable, 0, 0), L"101");
    ASSERT_TRUE(pTable->LastPage());
    EXPECT_EQ(Text(*pTable, 0, 0), L"201");
    // The connection is free again once the result has been read to its end.
    EXPECT_EQ(pTable->Execute(L"DO 1", nullptr, &sError, nullptr), true) << Win::ToUtf8(sError);

    // A bad statement reports the server's text and leaves nothing shown.
    EXPECT_FALSE(pTable->SetQuery(L"SELECT * FROM no_such_table", &sError));
    EXPECT_NE(sError.find(L"no_such_table"), std::wstring::npos);
    EXPECT_EQ(pTable->GetColumnCount(), 0);
}

TEST_F(TableData, SortOrdersThePageWithNullsAtTheLowEnd)
{
    Root("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(10), n INT);"
         "INSERT INTO t VALUES (1, 'ab', 10), (2, NULL, -5), (3, 'a', NULL), (4, 'b', 2), (5, 'B', 100);");
    auto pTable = Table(L"t");
    ASSERT_TRUE(pTable->Requery(nullptr, 0));
    struct SCase
    {
        int nColumn;
        bool bAscending;
        std::vector<std::wstring> aIds;
    };
    const SCase aCases[] = {
        // By code unit: "B" before "a", "a" before "ab".
        {1, true, {L"2", L"5", L"3", L"1", L"4"}},
        {1, false, {L"4", L"1", L"3", L"5", L"2"}},
        {2, true, {L"3", L"2", L"4", L"1", L"5"}},
        {2, false, {L"5", L"1", L"4", L"2", L"3"}},
    };
    for (const SCase& c : aCases)
    {
        pTable->SetSort(c.nColumn, c.bAscending);
        std::vector<std::wstring> aIds;
        for (int i = 0; i < pTable->GetRowCount(); ++i)
            aIds.push_back(Text(*pTable, i, 0));
        EXPECT_EQ(aIds, c.aIds) << c.nColumn << c.bAscending;
        bool bAscending = !c.bAscending;
        EXPECT_EQ(pTable->GetSortColumn(bAscending), c.nColumn);
        EXPECT_EQ(bAscending, c.bAscending);
    }
    // A refresh keeps the order.
    ASSERT_TRUE(pTable->Requery(nullptr, 0));
    EXPECT_EQ(Text(*pTable, 0, 0), L"5");
}

TEST_F(TableData, LargeTableShowsItsFirstPageBeforeTheCount)
{
    Root("CREATE TABLE big (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB;"
         "INSERT INTO big SELECT seq, CONCAT('row ', seq) FROM seq_1_to_1000000;");
    auto pTable = Table(L"big");
    ASSERT_TRUE(pTable->Requery(nullptr, 0));
    EXPECT_EQ(pTable->GetRowCount(), 100);
    EXPECT_EQ(Text(*pTable, 99, 0), L"100");
    EXPECT_EQ(pTable->GetPaging().nTotal, -1);
    EXPECT_EQ(pTable->WaitForCount(), 1000000);
    // A page that is not in the cache is not read while the grid asks for it.
    Win::VARIANT value;
    Win::DWORD dwData = 0;
    EXPECT_FALSE(pTable->GetFieldValue(100, 0, value, dwData, true));
    EXPECT_TRUE(pTable->GetFieldValue(99, 1, value, dwData, true));
    EXPECT_EQ(value.bstrVal, L"row 100");
    // "Next" continues after the last key read.
    ASSERT_TRUE(pTable->NextPage());
    EXPECT_EQ(Text(*pTable, 0, 0), L"101");
    ASSERT_TRUE(pTable->LastPage());
    EXPECT_EQ(Text(*pTable, 99, 0), L"1000000");
}

// A plain model of a table with a key and a nullable text, against which a random walk of page
// moves, sorts, edits and deletes is checked.
TEST_F(TableData, RandomWalkMatchesModel)
{
    Root("CREATE TABLE m (id INT PRIMARY KEY, v VARCHAR(10));"
         "INSERT INTO m SELECT seq * 3, IF(seq % 7 = 0, NULL, CHAR(65 + seq % 26)) FROM seq_1_to_95;");
    struct SRow
    {
        int nId;
        std::optional<std::wstring> sValue;
    };
    std::vector<SRow> aModel;
    for (int i = 1; i <= 95; ++i)
        aModel.push_back({i * 3, i % 7 == 0 ? std::nullopt
                                            : std::optional<std::wstring>(std::wstring(1, wchar_t(L'A' + i % 26)))});
    auto pTable = Table(L"m");
    int nLimit = 10;
    pTable->SetPageSize(nLimit);
    ASSERT_TRUE(pTable->Requery(nullptr, 0));
    std::int64_t nOffset = 0;
    int nSortColumn = -1;
    bool bAscending = true;
    std::mt19937 random(1621);
    for (int nStep = 0; nStep < 200; ++nStep)
    {
        const int nOp = int(random() % 8);
        const std::int64_t nRows = std::int64_t(aModel.size());
        switch (nOp)
        {
        case 0:
            ASSERT_TRUE(pTable->NextPage());
            nOffset += nLimit;
            break;
        case 1:
            ASSERT_TRUE(pTable->PreviousPage());
            nOffset = std::max<std::int64_t>(0, nOffset - nLimit);
            break;
        case 2:
            ASSERT_TRUE(pTable->FirstPage());
            nOffset = 0;
            break;
        case 3:
            ASSERT_TRUE(pTable->LastPage());
            nOffset = std::max<std::int64_t>(0, nRows - nLimit);
            break;
        case 4:
            nSortColumn = int(random() % 2);
            bAscending = random() % 2 == 0;
            pTable->SetSort(nSortColumn, bAscending);
            break;
        case 5:
            nLimit = 1 + int(random() % 25);
            pTable->SetPageSize(nLimit);
            ASSERT_TRUE(pTable->Requery(nullptr, 0));
            break;
        case 6:
        case 7:
            if (pTable->GetRowCount() == 0)
                break;
            {
                const int nRow = int(random() % unsigned(pTable->GetRowCount()));
                const int nId = pTable->FindCell(nRow, 0)->value.lVal;
                auto it = std::find_if(aModel.begin(), aModel.end(), [&](const SRow& r) { return r.nId == nId; });
                ASSERT_NE(it, aModel.end());
                if (nOp == 6)
                {
                    std::wstring sError;
                    const bool bNull = random() % 4 == 0;
                    const std::wstring sNew = L"e" + std::to_wstring(nStep);
                    ASSERT_TRUE(pTable->UpdateField(nRow, 1, bNull ? Win::VARIANT() : Win::VARIANT::FromString(sNew),
                                                    sError))
                        << Win::ToUtf8(sError);
                    it->sValue = bNull ? std::nullopt : std::optional<std::wstring>(sNew);
                }
                else
                {
                    CBoxRecorder boxes;
                    ASSERT_TRUE(pTable->DeleteRecord(nRow));
                    aModel.erase(it);
                }
                // The grid reads the table again after each store.
                ASSERT_TRUE(pTable->Requery(nullptr, 0));
            }
            break;
        }
        // The model's page, sorted as the table sorts it.
        std::vector<SRow> aPage;
        for (std::int64_t i = nOffset; i < std::int64_t(aModel.size()) && i < nOffset + nLimit; ++i)
            aPage.push_back(aModel[std::size_t(i)]);
        if (nSortColumn >= 0)
            std::stable_sort(aPage.begin(), aPage.end(),
                             [&](const SRow& a, const SRow& b)
                             {
                                 const bool bLess = nSortColumn == 0 ? a.nId < b.nId : a.sValue < b.sValue;
                                 const bool bMore = nSortColumn == 0 ? b.nId < a.nId : b.sValue < a.sValue;
                                 return bAscending ? bLess : bMore;
                             });
        ASSERT_EQ(pTable->GetPaging().nOffset, nOffset) << "step " << nStep;
        ASSERT_EQ(pTable->GetRowCount(), int(aPage.size())) << "step " << nStep << " op " << nOp;
        for (std::size_t i = 0; i < aPage.size(); ++i)
        {
            ASSERT_EQ(pTable->FindCell(int(i), 0)->value.lVal, aPage[i].nId) << "step " << nStep << " row " << i;
            ASSERT_EQ(Text(*pTable, int(i), 1), aPage[i].sValue.value_or(L"NULL")) << "step " << nStep;
        }
    }
    EXPECT_EQ(RootValue("SELECT COUNT(*) FROM `" + m_sDatabase + "`.m"), std::to_string(aModel.size()));
}

} // namespace
} // namespace DbDesk::Testing
