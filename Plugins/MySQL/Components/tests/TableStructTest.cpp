// A table's structure against a real MariaDB server: CREATE TABLE from the column records, the
// ALTER TABLE statements of adding, changing and dropping a column, renaming, and what is never
// sent (renaming to the same name, a table made only in the client), each read back with
// SHOW CREATE TABLE or SHOW COLUMNS as root.
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/Components/tests/MySQLTestSupport.h"

namespace DbDesk::Testing
{
namespace
{

class TableStruct : public CTableFixture
{
protected:
    TableStruct() : CTableFixture("qm_tablestruct") {}

    // The CREATE TABLE text the server holds (the escapes of the client tool undone).
    std::string ShowCreate(const std::string& sTable)
    {
        std::string sName;
        for (char c : sTable)
            sName += c == '`' ? std::string("``") : std::string(1, c);
        std::string s = Root("SHOW CREATE TABLE `" + sName + "`;");
        std::string sOut;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n')
                sOut += '\n', ++i;
            else
                sOut += s[i];
        return sOut;
    }

    static CSQLField* Add(CSQLTable& table, const std::wstring& sName, const std::wstring& sType, int nSize,
                          int bPrimary = 0, int bUnique = 0)
    {
        CSQLField* p = table.NewColumn();
        p->m_sName = sName;
        p->m_sType = sType;
        p->m_nSize = nSize;
        p->m_bNotNull = bPrimary;
        p->m_bPrimaryKey = bPrimary;
        p->m_bUnique = bUnique;
        return p;
    }

    // The statements this test's connection sent while fn ran, as the server's general log has
    // them.
    template <class Fn> std::vector<std::string> Sent(Fn&& fn)
    {
        Server().Sql("SET GLOBAL log_output = 'TABLE'; SET GLOBAL general_log = 1;");
        const std::string sStart = RootValue("SELECT NOW(6);");
        fn();
        const std::string sLog =
            Server().Sql("SELECT REPLACE(argument, '\\n', ' ') FROM mysql.general_log WHERE thread_id = " +
                         std::to_string(m_pHandle->GetServerThreadId()) + " AND event_time >= '" + sStart +
                         "' AND command_type IN ('Query', 'Execute', 'Prepare') ORDER BY event_time;");
        Server().Sql("SET GLOBAL general_log = 0; TRUNCATE mysql.general_log;");
        std::vector<std::string> a;
        for (std::size_t n = 0; n < sLog.size();)
        {
            const std::size_t nEnd = std::min(sLog.find('\n', n), sLog.size());
            if (nEnd > n)
                a.push_back(sLog.substr(n, nEnd - n));
            n = nEnd + 1;
        }
        return a;
    }
};

TEST_F(TableStruct, CreateTableFromTheRecords)
{
    CBoxRecorder boxes;
    // Two primary-key columns and a unique one.
    auto pTable = Table(L"keys", 1);
    Add(*pTable, L"a", L"INTEGER", 11, 1);
    Add(*pTable, L"b", L"VARCHAR", 20, 1);
    Add(*pTable, L"u", L"VARCHAR", 30, 0, 1);
    EXPECT_EQ(pTable->BuildCreateTable(), L"CREATE TABLE `keys`(\n"
                                          L"`a` int(11)   NOT NULL default 0,\n"
                                          L"`b` varchar(20) NOT NULL default '',\n"
                                          L"`u` varchar(30) default NULL,\n"
                                          L"PRIMARY KEY  (`a`,\n`b`),\n"
                                          L"UNIQUE KEY `u` (`u`))");
    ASSERT_TRUE(pTable->CreateOnServer());
    EXPECT_FALSE(pTable->IsNewTable());
    const std::string sCreate = ShowCreate("keys");
    EXPECT_NE(sCreate.find("PRIMARY KEY (`a`,`b`)"), std::string::npos) << sCreate;
    EXPECT_NE(sCreate.find("UNIQUE KEY `u` (`u`)"), std::string::npos) << sCreate;

    // Read back: the keys as the server has them.
    ASSERT_TRUE(pTable->FetchColumns());
    ASSERT_EQ(pTable->GetStructureCount(), 3);
    EXPECT_TRUE(pTable->GetStructureColumn(0)->m_bPrimaryKey && pTable->GetStructureColumn(1)->m_bPrimaryKey);
    EXPECT_FALSE(pTable->GetStructureColumn(2)->m_bPrimaryKey);
    EXPECT_TRUE(pTable->GetStructureColumn(2)->m_bUnique);

    // Without keys the statement ends right after its last column.
    auto pPlain = Table(L"plain", 1);
    Add(*pPlain, L"n", L"INTEGER", 11);
    Add(*pPlain, L"s", L"VARCHAR", 5);
    EXPECT_EQ(pPlain->BuildCreateTable(), L"CREATE TABLE `plain`(\n`n` int(11)  default NULL,\n"
                                          L"`s` varchar(5) default NULL)");
    ASSERT_TRUE(pPlain->CreateOnServer());
    EXPECT_EQ(Root("SHOW COLUMNS FROM plain;"), "n\tint(11)\tYES\t\tNULL\t\ns\tvarchar(5)\tYES\t\tNULL\t\n");
    EXPECT_TRUE(boxes.Boxes().empty());

    // A failing CREATE is shown and keeps the table the client's.
    auto pTwice = Table(L"plain", 1);
    Add(*pTwice, L"n", L"INTEGER", 11);
    EXPECT_FALSE(pTwice->CreateOnServer());
    EXPECT_TRUE(pTwice->IsNewTable());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].sText.find(L"already exists"), std::wstring::npos);
}

TEST_F(TableStruct, ColumnsReadAsTheServerHasThem)
{
    // A plain index is no uniqueness; text beyond ASCII in a default and in values stays whole
    // (the server lists columns in three-byte UTF-8: no character beyond the first plane).
    Root("CREATE TABLE t (id INT PRIMARY KEY AUTO_INCREMENT, tag VARCHAR(10) DEFAULT 'Grüße',"
         " kind ENUM('ä', 'Ω✓') NOT NULL DEFAULT 'Ω✓', code INT, mail VARCHAR(40) COLLATE utf8mb4_bin,"
         " KEY code (code), UNIQUE KEY uq (mail));");
    auto pTable = Table(L"t");
    ASSERT_TRUE(pTable->FetchColumns());
    ASSERT_EQ(pTable->GetStructureCount(), 5);
    const CSQLField* pId = pTable->GetStructureColumn(0);
    EXPECT_TRUE(pId->m_bPrimaryKey && pId->m_bAutoIncrement);
    EXPECT_EQ(pTable->GetStructureColumn(1)->m_sDefault, L"Grüße");
    EXPECT_EQ(pTable->GetStructureColumn(2)->m_aValues, (std::vector<std::wstring>{L"ä", L"Ω✓"}));
    EXPECT_FALSE(pTable->GetStructureColumn(3)->m_bUnique);
    EXPECT_TRUE(pTable->GetStructureColumn(4)->m_bUnique);
    EXPECT_EQ(pTable->GetStructureColumn(4)->m_sCollation, L"utf8mb4_bin");
    EXPECT_EQ(pTable->GetCharset(), L"utf8mb4");

    // Written back unchanged: the server's definition is the same afterwards.
    const std::string sBefore = ShowCreate("t");
    for (int i = 1; i < pTable->GetStructureCount(); ++i)
    {
        CSQLField* p = pTable->GetStructureColumn(i);
        ASSERT_TRUE(pTable->ModifyColumn(p, p->m_sName, false, false)) << i;
    }
    EXPECT_EQ(ShowCreate("t"), sBefore);
    // A table made in the client has no columns on the server to read.
    auto pNew = Table(L"fresh", 1);
    Add(*pNew, L"x", L"INTEGER", 11);
    EXPECT_FALSE(pNew->FetchColumns());
    EXPECT_EQ(pNew->GetStructureCount(), 1);
}

TEST_F(TableStruct, KeysChangeWithTheirColumns)
{
    CBoxRecorder boxes;
    Root("CREATE TABLE t (n INT NOT NULL);");
    auto pTable = Table(L"t");
    ASSERT_TRUE(pTable->FetchColumns());
    // Added with PRIMARY KEY and UNIQUE.
    ASSERT_TRUE(pTable->AddColumn(Add(*pTable, L"id", L"INTEGER", 11, 1, 1)));
    std::string sCreate = ShowCreate("t");
    EXPECT_NE(sCreate.find("PRIMARY KEY (`id`)"), std::string::npos) << sCreate;
    EXPECT_NE(sCreate.find("UNIQUE KEY `id` (`id`)"), std::string::npos) << sCreate;

    // The primary key off: no column is one any more.
    ASSERT_TRUE(pTable->FetchColumns());
    CSQLField* pId = pTable->GetStructureColumn(1);
    ASSERT_TRUE(pId->m_bPrimaryKey);
    pId->m_bPrimaryKey = 0;
    ASSERT_TRUE(pTable->ModifyColumn(pId, L"id", true, false));
    sCreate = ShowCreate("t");
    EXPECT_EQ(sCreate.find("PRIMARY KEY"), std::string::npos) << sCreate;
    for (int i = 0; i < pTable->GetStructureCount(); ++i)
        EXPECT_FALSE(pTable->GetStructureColumn(i)->m_bPrimaryKey) << i;

    // Unique off drops the unique index over the column by its own name, not a plain index
    // that happens to be called after the column.
    Root("CREATE TABLE m (mail VARCHAR(40), KEY mail (mail), UNIQUE KEY uq_mail (mail));");
    auto pMail = Table(L"m");
    ASSERT_TRUE(pMail->FetchColumns());
    CSQLField* pColumn = pMail->GetStructureColumn(0);
    ASSERT_TRUE(pColumn->m_bUnique);
    pColumn->m_bUnique = 0;
    ASSERT_TRUE(pMail->ModifyColumn(pColumn, L"mail", false, true));
    sCreate = ShowCreate("m");
    EXPECT_EQ(sCreate.find("uq_mail"), std::string::npos) << sCreate;
    EXPECT_NE(sCreate.find("KEY `mail` (`mail`)"), std::string::npos) << sCreate;
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(TableStruct, FailedChangeLeavesTheKeysAsTheyWere)
{
    CBoxRecorder boxes;
    Root("CREATE TABLE t (a INT NOT NULL, b INT NOT NULL, c INT, PRIMARY KEY (a, b));");
    auto pTable = Table(L"t");
    ASSERT_TRUE(pTable->FetchColumns());
    // The primary key off a, with a new name the table has already: the server refuses.
    CSQLField* pA = pTable->GetStructureColumn(0);
    pA->m_sName = L"c";
    pA->m_bPrimaryKey = 0;
    EXPECT_FALSE(pTable->ModifyColumn(pA, L"a", true, false));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].sText.find(L"Duplicate column"), std::wstring::npos);
    EXPECT_TRUE(pTable->GetStructureColumn(1)->m_bPrimaryKey);
    EXPECT_NE(ShowCreate("t").find("PRIMARY KEY (`a`,`b`)"), std::string::npos);
    // A failed drop keeps the record.
    EXPECT_FALSE(pTable->DropColumn(7));
    Root("ALTER TABLE t DROP c;");
    EXPECT_FALSE(pTable->DropColumn(2));
    EXPECT_EQ(pTable->GetStructureCount(), 3);
}

TEST_F(TableStruct, NothingSentThatChangesNothing)
{
    Root("CREATE TABLE t (n INT);");
    auto pTable = Table(L"t");
    ASSERT_TRUE(pTable->FetchColumns());
    auto pNew = Table(L"draft", 1);
    const std::vector<std::string> aSent = Sent(
        [&]
        {
            EXPECT_TRUE(pTable->Rename(L"t"));
            // A table of the client alone: its records change in memory.
            Add(*pNew, L"x", L"INTEGER", 11);
            Add(*pNew, L"y", L"INTEGER", 11);
            EXPECT_TRUE(pNew->DropColumn(0));
            EXPECT_TRUE(pNew->Rename(L"draft2"));
            EXPECT_FALSE(pNew->FetchColumns());
        });
    EXPECT_TRUE(aSent.empty()) << aSent.front();
    EXPECT_EQ(pNew->GetName(), L"draft2");
    ASSERT_EQ(pNew->GetStructureCount(), 1);
    EXPECT_EQ(pNew->GetStructureColumn(0)->m_sName, L"y");
    EXPECT_EQ(Root("SHOW TABLES;"), "t\n");
    // A real rename is one statement.
    const std::vector<std::string> aRename = Sent([&] { EXPECT_TRUE(pTable->Rename(L"t2")); });
    EXPECT_EQ(aRename, (std::vector<std::string>{"RENAME TABLE `t` TO `t2`"}));
}

TEST_F(TableStruct, NamesWithQuotesReachTheServerIntact)
{
    CBoxRecorder boxes;
    // The server's names hold characters of the first plane only: an emoji is its error.
    auto pEmoji = Table(L"t😀", 1);
    Add(*pEmoji, L"n", L"INTEGER", 11);
    EXPECT_FALSE(pEmoji->CreateOnServer());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(pEmoji->IsNewTable());
    EXPECT_EQ(Root("SHOW TABLES;"), "");

    const std::wstring sTable = L"we`ird'. ✓";
    auto pTable = Table(sTable, 1);
    Add(*pTable, L"co`l", L"INTEGER", 11, 1);
    ASSERT_TRUE(pTable->CreateOnServer());
    EXPECT_EQ(Root("SHOW TABLES;"), "we`ird'. ✓\n");
    ASSERT_TRUE(pTable->AddColumn(Add(*pTable, L"x`y\"z", L"VARCHAR", 10)));
    ASSERT_TRUE(pTable->Rename(L"new`name"));
    EXPECT_EQ(Root("SHOW TABLES;"), "new`name\n");
    EXPECT_EQ(Root("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
                   " ORDER BY ORDINAL_POSITION;"),
              "co`l\nx`y\"z\n");
    ASSERT_TRUE(pTable->FetchColumns());
    ASSERT_EQ(pTable->GetStructureCount(), 2);
    EXPECT_EQ(pTable->GetStructureColumn(1)->m_sName, L"x`y\"z");
    CSQLField* pColumn = pTable->GetStructureColumn(1);
    pColumn->m_sName = L"a`b";
    ASSERT_TRUE(pTable->ModifyColumn(pColumn, L"x`y\"z", false, false));
    ASSERT_TRUE(pTable->DropColumn(1));
    EXPECT_EQ(Root("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE();"), "co`l\n");
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

} // namespace
} // namespace DbDesk::Testing
