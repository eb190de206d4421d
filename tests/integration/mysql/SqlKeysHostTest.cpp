// The keyword definitions as the plug-in the program loaded read them at its start: the shipped
// sql_keys.xml, its parameters asking the plug-in's own tables getter, which answers from the
// "SQL" bar's connected databases on the program's MariaDB server.
#include "tests/integration/mysql/DbTreeSupport.h"

#include "Plugins/MySQL/Components/SQLSemanticParser/SQLKeysHolder.h"

namespace DbTreeTest
{

using SqlKeysHost = DbTree;

TEST_F(SqlKeysHost, TheShippedDefinitionsAskThePlugInsTablesGetter)
{
    const DbDesk::CSQLKeysHolder& keys = Plugin()->GetKeysHolder();
    ASSERT_EQ(keys.GetDefinitions().size(), 13u);
    EXPECT_EQ(keys.GetRefusedLinks(), 0);
    const DbDesk::SSQLKeywordDef& update = keys.GetDefinitions()[3];
    ASSERT_EQ(update.m_sName, L"UPDATE");
    DbDesk::SSQLParam* pTable = nullptr;
    for (const auto& p : update.m_aParams)
        if (p->GetTypeName() == L"SSQLTableNameParam")
            pTable = p.get();
    ASSERT_NE(pTable, nullptr);

    const std::string sDb = Server().NewDatabase("qm_keys");
    Server().Sql("CREATE TABLE `" + sDb + "`.`customers` (id INT, name VARCHAR(20))");
    Register(Admin(sDb, L"keys-alias"));
    std::wstring sText = L"CUSTOMERS SET NAME = 'X'";
    EXPECT_TRUE(pTable->Parse(sText));
    EXPECT_EQ(pTable->GetText(), L"customers");
    DbDesk::TSQLItems items;
    pTable->CollectItems(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].m_sText, L"customers");
    Unregister(L"keys-alias");
}

} // namespace DbTreeTest
