// Which tables and fields there are, as the plug-in the program loaded answers SQL completion:
// the connected databases of the "SQL" bar on the program's MariaDB server, then the getters of
// other plug-ins while the active document is no SQL file.
#include "tests/integration/mysql/DbTreeSupport.h"

#include "Interface/DbDesk/ISQLTablesDataGetter.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/testing/TempFolder.h"

#include <fstream>
#include <stdexcept>

namespace DbTreeTest
{

namespace
{

using QM::DbDesk::TSQLNameList;

// What another plug-in registers: fixed names, each question counted; bThrow raises instead.
class CFixedGetter : public QM::DbDesk::ISQLTablesDataGetter
{
public:
    CFixedGetter(TSQLNameList aTables, TSQLNameList aFields, bool bThrow = false)
        : m_aTables(std::move(aTables)), m_aFields(std::move(aFields)), m_bThrow(bThrow)
    {
    }
    TSQLNameList GetTableNames() override
    {
        ++m_nAsked;
        if (m_bThrow)
            throw std::runtime_error("the getter's own fault");
        return m_aTables;
    }
    TSQLNameList GetFieldNames(const std::wstring&) override
    {
        ++m_nAsked;
        if (m_bThrow)
            throw std::runtime_error("the getter's own fault");
        return m_aFields;
    }
    TSQLNameList m_aTables, m_aFields;
    bool m_bThrow;
    int m_nAsked = 0;
};

QM::DbDesk::ISQLTablesDataGetterManager& Names()
{
    auto p = std::dynamic_pointer_cast<QM::DbDesk::ISQLTablesDataGetterManager>(
        Plugin()->GetComponent(L"ISQLTablesDataGetterManager"));
    EXPECT_NE(p, nullptr);
    return *p;
}

TSQLNameList Live(std::initializer_list<const wchar_t*> a)
{
    TSQLNameList names;
    for (const wchar_t* sz : a)
        names.emplace_back(sz, 0);
    return names;
}

} // namespace

class SqlNameGetters : public DbTree
{
protected:
    void TearDown() override
    {
        for (const auto& p : m_aGetters)
            Names().RemoveGetter(p);
        Host().Get().GetDocManager()->CloseAll()->Close();
        for (const std::wstring& s : m_aLabels)
            Unregister(s);
        DbTree::TearDown();
    }
    std::shared_ptr<CFixedGetter> Add(std::shared_ptr<CFixedGetter> p)
    {
        Names().AddGetter(p);
        m_aGetters.push_back(p);
        return p;
    }
    // A database of the server with the table users of those columns, registered under sLabel.
    void Connect(const std::wstring& sLabel, const std::string& sColumns)
    {
        const std::string sDb = Server().NewDatabase("qm_names");
        Server().Sql("CREATE TABLE `" + sDb + "`.`users` (" + sColumns + ");\nCREATE TABLE `" + sDb +
                     "`.`orders` (id INT)");
        Register(Admin(sDb, sLabel));
        m_aLabels.push_back(sLabel);
        ASSERT_NE(Find(nullptr, sLabel), nullptr);
    }
    void OpenActive(const std::wstring& sName)
    {
        const std::wstring sPath = m_folder.W() + L"/" + sName;
        std::ofstream(Win::ToUtf8(sPath)) << "SELECT 1;\n";
        ASSERT_NE(Host().Get().GetDocManager()->OpenAndShowDocument(sPath, nullptr), nullptr);
        Pump(20);
        ASSERT_NE(Host().Get().GetDocManager()->GetActiveDocument(), nullptr);
    }

    std::vector<std::shared_ptr<CFixedGetter>> m_aGetters;
    std::vector<std::wstring> m_aLabels;
    QM::Testing::CTempFolder m_folder{"qm_names"};
};

TEST_F(SqlNameGetters, WithoutConnectionsAndGettersThereAreNoNames)
{
    OpenActive(L"page.php");
    EXPECT_EQ(Names().GetTableNames(), TSQLNameList{});
    EXPECT_EQ(Names().GetFieldNames(L"users"), TSQLNameList{});
}

// The same table in two connected databases: both tables' fields, one after the other, the name
// matched ignoring case.
TEST_F(SqlNameGetters, ATableOfTwoConnectedDatabasesGivesBothTablesFields)
{
    Connect(L"names-a", "id INT, name VARCHAR(20)");
    Connect(L"names-b", "uid INT, email VARCHAR(40), added DATE");
    EXPECT_EQ(Names().GetFieldNames(L"USERS"), Live({L"id", L"name", L"uid", L"email", L"added"}));
    EXPECT_EQ(Names().GetTableNames(), Live({L"orders", L"users", L"orders", L"users"}));
    EXPECT_EQ(Names().GetFieldNames(L"nowhere"), TSQLNameList{});
}

TEST_F(SqlNameGetters, OtherPlugInsGettersAreAskedOnlyOutsideSqlFiles)
{
    Connect(L"names-c", "id INT");
    auto pGetter = Add(std::make_shared<CFixedGetter>(TSQLNameList{{L"wp_posts", 7}, {L"wp_users", 8}},
                                                      TSQLNameList{{L"ID", 1}, {L"post_title", 2}}));
    OpenActive(L"report.SQL");
    EXPECT_EQ(Names().GetTableNames(), Live({L"orders", L"users"}));
    EXPECT_EQ(Names().GetFieldNames(L"wp_posts"), TSQLNameList{});
    EXPECT_EQ(pGetter->m_nAsked, 0) << "an SQL file's names are its databases' alone";

    OpenActive(L"index.php");
    TSQLNameList expected = Live({L"orders", L"users"});
    expected.insert(expected.end(), {{L"wp_posts", 7}, {L"wp_users", 8}});
    EXPECT_EQ(Names().GetTableNames(), expected) << "the getter's words carried through";
    EXPECT_EQ(Names().GetFieldNames(L"wp_posts"), (TSQLNameList{{L"ID", 1}, {L"post_title", 2}}));
    // A live table's fields come from the server; the getter is not asked.
    const int nAsked = pGetter->m_nAsked;
    EXPECT_EQ(Names().GetFieldNames(L"users"), Live({L"id"}));
    EXPECT_EQ(pGetter->m_nAsked, nAsked);
}

TEST_F(SqlNameGetters, GettersAreAskedInTheirOrderUntilOneFailsOrAnswers)
{
    OpenActive(L"index.php");
    auto pFirst = Add(std::make_shared<CFixedGetter>(TSQLNameList{{L"a", 0}}, TSQLNameList{}));
    auto pFailing = Add(std::make_shared<CFixedGetter>(TSQLNameList{}, TSQLNameList{}, true));
    auto pLast = Add(std::make_shared<CFixedGetter>(TSQLNameList{{L"z", 0}}, TSQLNameList{{L"f", 0}}));
    // The failing getter ends the list; what was gathered stands.
    EXPECT_EQ(Names().GetTableNames(), (TSQLNameList{{L"a", 0}}));
    EXPECT_EQ(pLast->m_nAsked, 0);
    EXPECT_EQ(Names().GetFieldNames(L"t"), TSQLNameList{});
    Names().RemoveGetter(pFailing);
    // The first non-empty answer gives the fields.
    EXPECT_EQ(Names().GetFieldNames(L"t"), (TSQLNameList{{L"f", 0}}));
    // Added twice, asked twice; one removal takes both entries.
    Names().AddGetter(pFirst);
    EXPECT_EQ(Names().GetTableNames(), (TSQLNameList{{L"a", 0}, {L"z", 0}, {L"a", 0}}));
    Names().RemoveGetter(pFirst);
    EXPECT_EQ(Names().GetTableNames(), (TSQLNameList{{L"z", 0}}));
}

} // namespace DbTreeTest
