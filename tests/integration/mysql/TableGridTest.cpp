// The data grid offscreen over a real table of a MariaDB server: cells typed into the grid,
// posted rows and deleted selections reach exactly the row the user meant (the full primary
// key, else every value with one row at most), values and names with quotes, backslashes,
// backquotes and emoji arrive intact, a row changed meanwhile by another connection is
// reported, and the server's own error text is shown in the grid's box. The server is read back
// by a second connection (the server's root client).
#include "tests/integration/mysql/TableGridSupport.h"

namespace
{

using namespace DbDesk;
using namespace DbDesk::Testing;
using namespace TableGridTest;

TEST_F(TableGrid, AutoIncrementTableEditsInsertsAndDeletesByItsId)
{
    Root("CREATE TABLE people (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) NOT NULL, age INT NULL);"
         "INSERT INTO people (name, age) VALUES ('Ann', 30), ('Ann', 30), ('Bob', 41);");
    Open(L"people");
    ASSERT_EQ(pGrid->GetRowCount(), 3);
    EXPECT_EQ(m_pTable->GetKeyNotice(), L"");
    const std::wstring sReady = StatusText();
    CAnswers answers;
    // The second of two equal rows.
    Type(1, 1, QStringLiteral("O'Brien \\ \U0001F600"));
    EXPECT_EQ(Root("SELECT id, name FROM people ORDER BY id;"),
              "1\tAnn\n2\tO'Brien \\ \xF0\x9F\x98\x80\n3\tBob\n");
    // A row stored with a value cleared: NULL is written (the grid's integer editor itself
    // turns a cleared cell into 0, so the row is handed over as the grid hands rows).
    {
        SItem item;
        item.nRow = 2;
        item.aFields = {{L"id", Win::VARIANT::FromI4(3)}, {L"name", Win::VARIANT::FromString(L"Bob")},
                        {L"age", Win::VARIANT()}};
        std::wstring sError;
        ASSERT_TRUE(m_pTable->UpdateRecord(&item, sError)) << Win::ToUtf8(sError);
    }
    EXPECT_EQ(Root("SELECT COUNT(*) FROM people WHERE id = 3 AND age IS NULL;"), "1\n");
    EXPECT_TRUE(answers.aBoxes.empty()) << Win::ToUtf8(answers.aBoxes.empty() ? L"" : answers.aBoxes[0]);

    // A new row with the id left empty: the server gives it, and the grid shows it.
    const int nNew = pGrid->AddRow();
    Pump();
    ClickCell(nNew, 1);
    Key(Qt::Key_F2);
    TypeText(QStringLiteral("Cleo"));
    Key(Qt::Key_Return);
    pGrid->Post();
    Pump();
    EXPECT_TRUE(answers.aBoxes.empty()) << Win::ToUtf8(answers.aBoxes.empty() ? L"" : answers.aBoxes[0]);
    EXPECT_EQ(Root("SELECT id FROM people WHERE name = 'Cleo';"), "4\n");
    ASSERT_EQ(pGrid->GetRowCount(), 4);
    const SSQLCell* pId = m_pTable->FindCell(3, 0);
    ASSERT_NE(pId, nullptr);
    EXPECT_EQ(pId->value.lVal, 4);

    // The selected row goes, and only it.
    ClickCell(0, 1);
    pGrid->DeleteSelected();
    Pump();
    EXPECT_EQ(Root("SELECT GROUP_CONCAT(id ORDER BY id) FROM people;"), "2,3,4\n");
    // A table with a key has no notice.
    EXPECT_EQ(StatusText(), sReady);
    EXPECT_EQ(pGrid->GetRowCount(), 3);
}

TEST_F(TableGrid, CompositeKeyChangesOneRow)
{
    Root("CREATE TABLE pairs (a INT, b INT, v VARCHAR(10), PRIMARY KEY (a, b));"
         "INSERT INTO pairs VALUES (1, 1, 'x'), (1, 2, 'x'), (2, 1, 'x');");
    Open(L"pairs");
    CAnswers answers;
    Type(1, 2, QStringLiteral("y"));
    EXPECT_EQ(Root("SELECT a, b, v FROM pairs ORDER BY a, b;"), "1\t1\tx\n1\t2\ty\n2\t1\tx\n");
    EXPECT_TRUE(answers.aBoxes.empty());
}

TEST_F(TableGrid, KeylessTableChangesOneOfTwoEqualRowsAndSaysSo)
{
    Root("CREATE TABLE plain (n INT, s VARCHAR(10), f DOUBLE);"
         "INSERT INTO plain VALUES (1, 'same', 0.1), (1, 'same', 0.1);");
    Open(L"plain");
    EXPECT_NE(m_pTable->GetKeyNotice(), L"");
    EXPECT_NE(StatusText(), m_pTable->GetKeyNotice());
    CAnswers answers;
    Type(0, 1, QStringLiteral("changed"));
    EXPECT_EQ(StatusText(), m_pTable->GetKeyNotice());
    EXPECT_EQ(Root("SELECT s, COUNT(*) FROM plain GROUP BY s ORDER BY s;"), "changed\t1\nsame\t1\n");
    ClickCell(1, 0);
    pGrid->DeleteSelected();
    Pump();
    EXPECT_EQ(Root("SELECT COUNT(*) FROM plain;"), "1\n");
}

TEST_F(TableGrid, RowChangedMeanwhileIsReportedAndReloaded)
{
    Root("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(10));"
         "CREATE TABLE k (n INT, v VARCHAR(10));"
         "INSERT INTO t VALUES (1, 'a'), (2, 'b');"
         "INSERT INTO k VALUES (1, 'a'), (2, 'b');");
    for (const wchar_t* pszTable : {L"t", L"k"})
    {
        Open(pszTable);
        CAnswers answers;
        const std::string sTable = Win::ToUtf8(pszTable);
        Root("UPDATE " + sTable + " SET " + (sTable == "t" ? "id = 5" : "v = 'z'") + " WHERE v = 'a';");
        Type(0, 1, QStringLiteral("mine"));
        ASSERT_EQ(answers.aBoxes.size(), 1u) << sTable;
        EXPECT_EQ(answers.aBoxes[0], L"The row was changed or deleted by someone else");
        EXPECT_EQ(Root("SELECT COUNT(*) FROM " + sTable + " WHERE v = 'mine';"), "0\n");
        // The page is read again: the other connection's row is what the table now holds.
        bool bFound = false;
        for (int i = 0; i < m_pTable->GetRowCount(); ++i)
            bFound |= m_pTable->FindCell(i, sTable == "t" ? 0 : 1)->value ==
                      (sTable == "t" ? Win::VARIANT::FromI4(5) : Win::VARIANT::FromString(L"z"));
        EXPECT_TRUE(bFound) << sTable;
    }
}

TEST_F(TableGrid, QuotedNamesReachTheServerIntact)
{
    Root("CREATE TABLE `we``ird` (`i``d` INT PRIMARY KEY, `va``l` VARCHAR(40));"
         "INSERT INTO `we``ird` VALUES (1, 'x');");
    Open(L"we`ird");
    ASSERT_EQ(pGrid->GetRowCount(), 1);
    CAnswers answers;
    Type(0, 1, QStringLiteral("`back` 'quote'"));
    EXPECT_TRUE(answers.aBoxes.empty());
    EXPECT_EQ(Root("SELECT `va``l` FROM `we``ird`;"), "`back` 'quote'\n");
}

TEST_F(TableGrid, ServersErrorTextIsShownInTheGridsBox)
{
    Root("CREATE TABLE t (id INT PRIMARY KEY, code VARCHAR(3) NOT NULL);"
         "INSERT INTO t VALUES (1, 'abc'), (2, 'def');");
    Open(L"t");
    CAnswers answers;
    Type(0, 0, QStringLiteral("2"));
    ASSERT_EQ(answers.aBoxes.size(), 1u);
    EXPECT_NE(answers.aBoxes[0].find(L"Duplicate entry '2'"), std::wstring::npos) << Win::ToUtf8(answers.aBoxes[0]);
    EXPECT_EQ(Root("SELECT id, code FROM t ORDER BY id;"), "1\tabc\n2\tdef\n");
}

} // namespace
