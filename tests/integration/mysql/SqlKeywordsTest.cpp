// The keyword objects of SQL completion over definitions of the test's own, their table and field
// names read from the test's MariaDB server: which statement a keyword claims, the walk of its
// parameters in both modes, a table's fields after its full stop, and where a table list ends.
#include "tests/integration/mysql/SqlParamsKit.h"

#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLKeysHolder.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLQueryStringInterface.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"

#include <fstream>
#include <sstream>

namespace SqlParamsTest
{

namespace
{

using VS = std::vector<std::wstring>;
using TKeyword = std::shared_ptr<CSQLQueryStringInterface>;

QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

// The first column of each row the server answers.
VS FirstColumn(const std::string& sRows)
{
    VS a;
    std::istringstream in(sRows);
    for (std::string sLine; std::getline(in, sLine);)
        if (!sLine.empty())
            a.push_back(Win::FromUtf8(sLine.substr(0, sLine.find('\t'))));
    return a;
}

// What the server holds in one database, asked at each call as the plug-in's getter asks its
// connected databases; a table is found by its name ignoring case.
class CServerTables : public QM::DbDesk::ISQLTablesDataGetterManager
{
public:
    explicit CServerTables(std::string sDatabase) : m_sDatabase(std::move(sDatabase)) {}
    void AddGetter(std::shared_ptr<QM::DbDesk::ISQLTablesDataGetter>) override {}
    void RemoveGetter(const std::shared_ptr<QM::DbDesk::ISQLTablesDataGetter>&) override {}
    TSQLNameList GetTableNames() override
    {
        TSQLNameList a;
        for (const std::wstring& s : FirstColumn(Server().Sql("SHOW TABLES FROM `" + m_sDatabase + "`")))
            a.emplace_back(s, 0);
        return a;
    }
    TSQLNameList GetFieldNames(const std::wstring& sTable) override
    {
        m_aAsked.push_back(sTable);
        TSQLNameList a;
        for (const auto& [sName, nImage] : GetTableNames())
            if (Win::ToUpperCase(sName) == Win::ToUpperCase(sTable))
                for (const std::wstring& s : FirstColumn(Server().Sql("SHOW COLUMNS FROM `" + m_sDatabase + "`.`" +
                                                                      Win::ToUtf8(sName) + "`")))
                    a.emplace_back(s, 0);
        return a;
    }
    VS m_aAsked;

private:
    std::string m_sDatabase;
};

// The candidates' texts with their kinds: "users:1", "email:2", "FROM:0".
VS Kinds(const TSQLItems& items)
{
    VS a;
    for (const SSQLACItemData& item : items)
        a.push_back(item.m_sText + L":" + std::to_wstring(item.m_nKind));
    return a;
}

class SqlKeywords : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Server().IsRunning());
        s_sDatabase = Server().NewDatabase("qm_sqlkw");
        Server().Sql("CREATE TABLE `" + s_sDatabase + "`.`users` (id INT, name VARCHAR(20), email VARCHAR(40));"
                     "CREATE TABLE `" + s_sDatabase + "`.`orders` (id INT, user_id INT, total DECIMAL(8,2));"
                     "CREATE TABLE `" + s_sDatabase + "`.`settings` (k VARCHAR(20), v TEXT);");
    }

    // The keyword objects of the definitions, in file order.
    std::vector<TKeyword> Load(const std::string& sKeywords)
    {
        const std::wstring sPath = m_folder.W() + L"/sql_keys.xml";
        std::ofstream(Win::ToUtf8(sPath)) << "<?xml version=\"1.0\"?>\n<root>" << sKeywords << "</root>\n";
        m_holder.LoadFile(sPath, &m_tables);
        return m_holder.GetKeywords();
    }
    static TSQLItems Collect(const TKeyword& pKeyword, const std::wstring& sText)
    {
        TSQLItems items;
        pKeyword->CollectCandidates(sText, &items);
        return items;
    }

    static std::string s_sDatabase;
    QM::Testing::CTempFolder m_folder{"qm_sqlkw"};
    CServerTables m_tables{s_sDatabase};
    CSQLKeysHolder m_holder;
};

std::string SqlKeywords::s_sDatabase;

// A string-mode SELECT whose FROM is followed by a table name, then WHERE; an UPDATE whose table
// comes first; a document-mode SELECT; a keyword without a word of its own.
const char kDefinitions[] = R"(
  <keyword name="SELECT">
    <sqlparam name="FROM" priority="1" needac="1"/>
    <sqltablenameparam name="TABLE" parent="FROM"/>
    <sqlparam name="WHERE" priority="2" needac="1"><controller type="IF_PARSED" value="FROM"/></sqlparam>
  </keyword>
  <keyword name="UPDATE">
    <sqltablenameparam name="TABLE" priority="1"/>
    <sqlparam name="SET" priority="2" needac="1"><controller type="IF_PARSED" value="TABLE"/></sqlparam>
    <sqlparam name="WHERE" priority="3"><controller type="IF_PARSED" value="SET"/></sqlparam>
  </keyword>
  <keyword name="SELECT" new="1">
    <sqlparam name="FROM" needac="1"/>
    <sqlparam name="WHERE" parent="FROM" needac="1"/>
  </keyword>
  <keyword name="">
    <sqlparam name="ANY" priority="1"/>
  </keyword>)";

} // namespace

TEST_F(SqlKeywords, AKeywordClaimsTheStatementsItBeginsAsAWholeWord)
{
    const std::vector<TKeyword> k = Load(kDefinitions);
    ASSERT_EQ(k.size(), 4u);
    EXPECT_EQ(dynamic_cast<CSQLDocQueryStringInterface*>(k[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<CSQLDocQueryStringInterface*>(k[2].get()), nullptr) << "new=\"1\"";
    const TKeyword& select = k[0];
    struct SCase
    {
        const wchar_t* szText;
        VS aCandidates;
    };
    for (const SCase& c : std::initializer_list<SCase>{
             // Lower case and leading blanks: FROM is found, its table is still to be typed.
             {L"  select a from ", {L"orders:1", L"settings:1", L"users:1", L"WHERE:0"}},
             {L"SELECT", {L"FROM:0"}},
             {L"SELECT\ta ", {L"FROM:0"}},
             {L"SELECT*", {L"FROM:0"}},
             // "SELECTED" is a word of its own, no SELECT followed by "ED".
             {L"SELECTED ", {}},
             {L"SELECT_A ", {}},
             {L"UPDATE users SET ", {}},
             {L" SELEC", {}},
             {L"", {}},
         })
        EXPECT_EQ(Kinds(Collect(select, c.szText)), c.aCandidates) << Win::ToUtf8(c.szText);
    // The keyword without a word claims every statement.
    for (const wchar_t* szText : {L"", L"SELECTED", L"whatever it is "})
        EXPECT_EQ(Kinds(Collect(k[3], szText)), VS{L"ANY:0"}) << Win::ToUtf8(szText);
}

TEST_F(SqlKeywords, AFoundParameterDropsTheCandidatesBeforeAndHandsTheRestToItsChild)
{
    const TKeyword select = Load(kDefinitions)[0];
    SSQLParam* pFrom = nullptr;
    for (const auto& p : select->GetParams())
        if (p->GetName() == L"FROM")
            pFrom = p.get();
    ASSERT_NE(pFrom, nullptr);
    std::wstring sText = L"NAME FROM US";
    TSQLItems items{{L"EARLIER", SSQLACItemData::kWord, false, 0}};
    // The child finds no whole table at "US": it offers the tables, and the call answers false.
    EXPECT_FALSE(select->ParseParameter(sText, pFrom, &items));
    EXPECT_EQ(Kinds(items), (VS{L"orders:1", L"settings:1", L"users:1"}));
    EXPECT_EQ(sText, L"US") << "the text after FROM, its blanks dropped by the child";

    // A whole table after FROM: found, and the walk goes on after it.
    sText = L"NAME FROM USERS WH";
    items.clear();
    EXPECT_TRUE(select->ParseParameter(sText, pFrom, &items));
    EXPECT_EQ(sText, L" WH");
    EXPECT_TRUE(items.empty());
}

// The statement is upper case, the getter's name is not: what the table matched is cut from the
// statement in its upper case, so the next word is read after the table, never inside it.
TEST_F(SqlKeywords, TheMatchedTableIsCutInTheStatementsOwnCase)
{
    const TKeyword update = Load(kDefinitions)[1];
    struct SCase
    {
        const wchar_t* szText;
        VS aCandidates;
    };
    for (const SCase& c : std::initializer_list<SCase>{
             {L"UPDATE ", {L"orders:1", L"settings:1", L"users:1"}},
             // "SETTINGS" holds "SET", which is still to be typed.
             {L"UPDATE settings ", {L"SET:0"}},
             {L"UPDATE settings SET ", {L"WHERE:0"}},
             {L"update Users set v = 1 ", {L"WHERE:0"}},
         })
        EXPECT_EQ(Kinds(Collect(update, c.szText)), c.aCandidates) << Win::ToUtf8(c.szText);
}

TEST_F(SqlKeywords, PrioritiesAllUnsetOfferNothingInStringModeAndTheTopWordsInDocumentMode)
{
    const std::vector<TKeyword> k = Load(R"(
      <keyword name="SHOW"><sqlparam name="TABLES"/><sqlparam name="COLUMNS FROM"/>
        <sqltablenameparam name="TABLE" parent="COLUMNS FROM"/></keyword>
      <keyword name="SHOW" new="1"><sqlparam name="TABLES"/><sqlparam name="COLUMNS FROM"/>
        <sqltablenameparam name="TABLE" parent="COLUMNS FROM"/></keyword>)");
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0]->GetMaxPriority(), 0);
    EXPECT_EQ(Kinds(Collect(k[0], L"SHOW ")), VS{});
    // The table under COLUMNS FROM is tested: it offers the tables while none stands there, and
    // what it finds replaces the words without a parent.
    EXPECT_EQ(Kinds(Collect(k[1], L"SHOW ")), (VS{L"orders:1", L"settings:1", L"users:1"}));
    EXPECT_EQ(Kinds(Collect(k[1], L"SHOW users")), (VS{L"TABLES:0", L"COLUMNS FROM:0"}));

    // A document keyword's findings take the place of what the keywords before it offered.
    TSQLItems items{{L"EARLIER", SSQLACItemData::kWord, false, 0}};
    k[1]->CollectCandidates(L"SHOW ", &items);
    EXPECT_EQ(Kinds(items), (VS{L"orders:1", L"settings:1", L"users:1"}));
    items = {{L"EARLIER", SSQLACItemData::kWord, false, 0}};
    k[1]->CollectCandidates(L"SHOW users", &items);
    EXPECT_EQ(Kinds(items), (VS{L"EARLIER:0", L"TABLES:0", L"COLUMNS FROM:0"}));
}

TEST_F(SqlKeywords, AFullStopAfterATableOffersItsFields)
{
    const std::vector<TKeyword> k = Load(kDefinitions);
    const VS kUserFields{L"id:2", L"name:2", L"email:2"};
    struct SCase
    {
        const wchar_t* szText;
        VS aCandidates;
        VS aAsked;
    };
    for (const SCase& c : std::initializer_list<SCase>{
             {L"SELECT users.na", kUserFields, {L"USERS"}},
             {L"SELECT `users`.", kUserFields, {L"USERS"}},
             {L"SELECT a FROM orders o WHERE Users.", kUserFields, {L"USERS"}},
             // A statement of an SQL file runs over lines.
             {L"SELECT *\nFROM users\nWHERE users.", kUserFields, {L"USERS"}},
             {L"SELECT users .", {}, {L""}},
             {L"SELECT nothing.", {}, {L"NOTHING"}},
             // Not a name and a full stop at the end: the parameters answer.
             {L"SELECT users.id ", {L"FROM:0"}, {}},
             {L"SELECT users.(", {L"FROM:0"}, {}},
         })
    {
        m_tables.m_aAsked.clear();
        EXPECT_EQ(Kinds(Collect(k[0], c.szText)), c.aCandidates) << Win::ToUtf8(c.szText);
        EXPECT_EQ(m_tables.m_aAsked, c.aAsked) << Win::ToUtf8(c.szText);
    }
    // The first character is never read: a text that begins with the full stop has no table.
    m_tables.m_aAsked.clear();
    EXPECT_EQ(Kinds(Collect(k[3], L".x")), VS{L"ANY:0"});
    EXPECT_TRUE(m_tables.m_aAsked.empty());
    std::wstring sText = L".X";
    TSQLItems items;
    EXPECT_FALSE(k[3]->CollectTableFields(sText, &items));
    sText = L"A.";
    EXPECT_TRUE(k[3]->CollectTableFields(sText, &items));
    EXPECT_TRUE(items.empty());
}

TEST_F(SqlKeywords, ATableListEndsAtTheNextWordBetweenBlanks)
{
    const TKeyword select = Load(kDefinitions)[0];
    struct SCase
    {
        const wchar_t* szText;
        const wchar_t* szCut;
    };
    for (const SCase& c : std::initializer_list<SCase>{
             {L"A B WHERE C FROM D", L"A B "},
             {L"A FROM B WHERE C", L"A "},
             {L"A XWHERE C", L"A XWHERE C"},
             {L"A WHEREX C", L"A WHEREX C"},
             {L"A WHERE", L"A WHERE"},
             {L"WHERE A", L"WHERE A"},
             {L"", L""},
         })
    {
        std::wstring sText = c.szText;
        select->CutAtNextKeyword(sText);
        EXPECT_EQ(sText, c.szCut) << Win::ToUtf8(c.szText);
    }
}

TEST_F(SqlKeywords, TheKeywordItselfAndTheBlanksDropped)
{
    const TKeyword select = Load(kDefinitions)[0];
    TSQLItems items;
    select->AddKeywordCandidate(&items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], (SSQLACItemData{L"SELECT", SSQLACItemData::kWord, true, 0}));
    for (const auto& [szText, szTrimmed] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"   A B ", L"A B "}, {L"\t A", L"\t A"}, {L"    ", L""}, {L"", L""}})
    {
        std::wstring s = szText;
        CSQLQueryStringInterface::TrimLeadingSpaces(s);
        EXPECT_EQ(s, szTrimmed);
    }
}

} // namespace SqlParamsTest
