// SQL completion inside the strings of PHP files in the running program, through the MySQL
// plug-in it loaded and the PHP documents of the parser library, with the tables and fields of
// the program's MariaDB server registered in the "SQL" bar.
#include "tests/integration/mysql/SqlCompletionSupport.h"

#include "Plugins/MySQL/Components/SQLSemanticParser/SQLACItemFactory.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLQuerySemanticParser.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLSemanticACHandler.h"

#include <algorithm>

namespace DbTreeTest
{

namespace
{

// A PHP file whose strings hold SQL, and one that holds none.
const char kPhp[] = "<?php\n"
                    "$db = new mysqli('127.0.0.1');\n"
                    "$q = \"SELECT * FROM \";\n"
                    "$r = $db->query(\"SELECT * FROM orders WHERE orders.\");\n"
                    "$s = 'hello there';\n"
                    "$count = strlen($q);\n";
// Where the carets stand: after "FROM " of line 2, after "orders." of line 3, inside 'hello', in
// plain code.
const QM::Base::CTextPoint kAfterFrom{20, 2};
const QM::Base::CTextPoint kAfterTable{51, 3};
const QM::Base::CTextPoint kInHello{10, 4};
const QM::Base::CTextPoint kInCode{15, 5};

bool Holds(const VS& a, const std::wstring& s)
{
    return std::find(a.begin(), a.end(), s) != a.end();
}

// Answers everywhere with one entry of its name; by default before every handler of priority 0.
class CFirstHandler : public QM::SyntaxParser::IACHandler
{
public:
    explicit CFirstHandler(int nPriority = 5, std::wstring sName = L"first") : m_nPriority(nPriority), m_sName(std::move(sName)) {}
    bool IsTriggerChar(wchar_t&) override { return true; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return m_nPriority; }
    bool IsInContext(int, int) override { return true; }
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int, int) override
    {
        aOut.push_back(Plugin()->GetSQLACItemFactory()->CreateItem(m_sName, 0, nullptr));
    }
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems&, int, int, QM::SyntaxParser::TACItem) override {}
    std::wstring GetName() override { return L"CFirstHandler"; }

private:
    int m_nPriority;
    std::wstring m_sName;
};

class SqlInPhp : public SqlShop
{
protected:
    static bool HasComponent(QM::SyntaxParser::ISynxDocument& synx, const std::wstring& sName)
    {
        try
        {
            return synx.GetComponent(sName) != nullptr;
        }
        catch (const QM::Base::CException&)
        {
            return false;
        }
    }
    static std::shared_ptr<DbDesk::CSQLSemanticACHandler> PhpHandlerOf(QM::SDK::IDocument* pDocument)
    {
        return std::dynamic_pointer_cast<DbDesk::CSQLSemanticACHandler>(
            ManagerOf(pDocument)->FindHandler(L"CSQLSemanticACHandler"));
    }
    static VS ListedOnChar(QM::SDK::IDocument* pDocument, wchar_t ch, const QM::Base::CTextPoint& at)
    {
        return Texts(ManagerOf(pDocument)->GetItemsOnChar(ch, at));
    }
    static VS Listed(QM::SDK::IDocument* pDocument, const QM::Base::CTextPoint& at)
    {
        return Texts(ManagerOf(pDocument)->GetItems(at));
    }

};

} // namespace

TEST_F(SqlInPhp, OnlyPhpDocumentsGetTheQueryParserAndTheHandler)
{
    struct SCase
    {
        const wchar_t* szName;
        const char* szText;
        bool bSql;
    };
    for (const SCase& c : std::initializer_list<SCase>{
             {L"index.php", kPhp, true},
             {L"page.html", "<p>SELECT * FROM users</p>\n", false},
             {L"site.css", "p { color: red }\n", false},
             {L"app.js", "const q = 'SELECT * FROM users';\n", false},
             {L"dump.sql", "SELECT * FROM users;\n", false},
             {L"notes.txt", "SELECT * FROM users\n", false},
         })
    {
        QM::SDK::IDocument* pDocument = Open(c.szName, c.szText);
        ASSERT_NE(pDocument, nullptr);
        // A plain text has no parser document at all.
        auto pSynx = SynxOf(pDocument);
        EXPECT_EQ(pSynx && HasComponent(*pSynx, L"CSQLQuerySemanticParser"), c.bSql) << Win::ToUtf8(c.szName);
        EXPECT_EQ(pSynx && ManagerOf(pDocument)->FindHandler(L"CSQLSemanticACHandler") != nullptr, c.bSql)
            << Win::ToUtf8(c.szName);
    }
    // A PHP file parsed without a view (the code model's read of a project) gets neither.
    const std::wstring sPath = m_folder.W() + L"/closed.php";
    std::ofstream(Win::ToUtf8(sPath)) << kPhp;
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        Host().Get().GetComponent(L"IParserComponent"));
    auto pFile = pParser->GetSynxDocManager()->GetFileDocument(sPath, nullptr);
    ASSERT_NE(pFile, nullptr);
    EXPECT_FALSE(HasComponent(*pFile, L"CSQLQuerySemanticParser"));
}

TEST_F(SqlInPhp, AStringsStatementOffersTablesAndATablesFields)
{
    QM::SDK::IDocument* pDocument = Open(L"query.php", kPhp);
    ASSERT_NE(pDocument, nullptr);
    // "." after a table's name, typed in a SELECT string: that table's fields.
    EXPECT_EQ(ListedOnChar(pDocument, L'.', kAfterTable), (VS{L"id", L"placed", L"total", L"user_id"}));
    // A letter asks too.
    const VS aOnLetter = ListedOnChar(pDocument, L'o', {kAfterFrom.x, kAfterFrom.y});
    EXPECT_TRUE(Holds(aOnLetter, L"orders") && Holds(aOnLetter, L"users")) << aOnLetter.size();
    // The tables after "FROM " on request; a blank or a comma typed never asks this handler.
    EXPECT_TRUE(Holds(Listed(pDocument, kAfterFrom), L"orders"));
    for (wchar_t ch : {L' ', L','})
        EXPECT_FALSE(Holds(ListedOnChar(pDocument, ch, kAfterFrom), L"orders")) << char(ch);
}

TEST_F(SqlInPhp, OutsideStringsNothingAndTheLastCandidatesStay)
{
    QM::SDK::IDocument* pDocument = Open(L"context.php", kPhp);
    ASSERT_NE(pDocument, nullptr);
    auto pHandler = PhpHandlerOf(pDocument);
    ASSERT_NE(pHandler, nullptr);
    ASSERT_TRUE(pHandler->IsInContext(kAfterTable.x, kAfterTable.y));
    const DbDesk::TSQLItems aFields = pHandler->GetQueryHandler().GetCandidates();
    ASSERT_EQ(aFields.size(), 8u) << "the fields from both SELECT keywords";

    // In plain code: not in context, nothing added, the candidates kept.
    EXPECT_FALSE(pHandler->IsInContext(kInCode.x, kInCode.y));
    QM::SyntaxParser::TACItems aItems;
    pHandler->CollectItems(aItems, kInCode.x, kInCode.y);
    EXPECT_TRUE(aItems.empty());
    EXPECT_EQ(pHandler->GetQueryHandler().GetCandidates(), aFields);
    QM::SyntaxParser::TACItems aParentItems;
    EXPECT_EQ(pHandler->GetQueryHandler().CreateItems(aParentItems), 8u);

    // In a string no keyword claims: not in context, and the candidates are gone.
    EXPECT_FALSE(pHandler->IsInContext(kInHello.x, kInHello.y));
    EXPECT_TRUE(pHandler->GetQueryHandler().GetCandidates().empty());
    aItems.clear();
    EXPECT_EQ(pHandler->GetQueryHandler().CreateItems(aItems), 0u);
    EXPECT_TRUE(aItems.empty());

    // The entries of parent words open the list again; the handler follows them only.
    ASSERT_TRUE(pHandler->IsInContext(kAfterFrom.x, kAfterFrom.y));
    EXPECT_TRUE(pHandler->AcceptsItem(Plugin()->GetSQLACItemFactory()->CreateParentItem(L"FROM", 0, nullptr)));
    EXPECT_FALSE(pHandler->AcceptsItem(Plugin()->GetSQLACItemFactory()->CreateItem(L"users", 1, nullptr)));
    for (wchar_t ch : {L'.', L' ', L',', L'('})
    {
        wchar_t chAsked = ch;
        EXPECT_EQ(pHandler->IsTriggerChar(chAsked), ch == L'.') << char(ch);
    }
}

TEST_F(SqlInPhp, AHandlerOfHigherPriorityThatAnswersKeepsThisOneOut)
{
    QM::SDK::IDocument* pDocument = Open(L"priority.php", kPhp);
    ASSERT_NE(pDocument, nullptr);
    auto pFirst = std::make_shared<CFirstHandler>();
    ManagerOf(pDocument)->AddHandler(pFirst);
    EXPECT_EQ(Listed(pDocument, kAfterFrom), VS{L"first"});
    EXPECT_EQ(ListedOnChar(pDocument, L'.', kAfterTable), VS{L"first"});
    ManagerOf(pDocument)->RemoveHandler(pFirst);
    EXPECT_TRUE(Holds(Listed(pDocument, kAfterFrom), L"orders"));
}

TEST_F(SqlInPhp, AnAppliedParentEntryOpensTheListAgain)
{
    QM::SDK::IDocument* pDocument = Open(L"apply.php", "<?php\n$q = \"UPDATE users \";\n");
    ASSERT_NE(pDocument, nullptr);
    PutCaret(pDocument, 19, 1);
    // Edit > Intellisense > Autocomplete after the table: LOW_PRIORITY, SET and the tables (and the
    // snippets); "SET" narrows the list to SET.
    QM::SDK::ICommand* pAutocomplete = CommandByName(L"CACCommand");
    ASSERT_NE(pAutocomplete, nullptr);
    pAutocomplete->Execute(0);
    ASSERT_TRUE(ListComes());
    for (Qt::Key key : {Qt::Key_S, Qt::Key_E, Qt::Key_T})
        QTest::keyClick(WidgetOf(pDocument), key);
    Pump(20);
    QTest::keyClick(WidgetOf(pDocument), Qt::Key_Return);
    Pump(20);
    EXPECT_EQ(TextOf(pDocument), L"<?php\n$q = \"UPDATE users SET \";\n");
    EXPECT_EQ(CaretOf(pDocument), QM::Base::CTextPoint(23, 1));
    // The list is there again with what follows SET, without another key.
    EXPECT_TRUE(ListComes());
    QTest::keyClick(WidgetOf(pDocument), Qt::Key_Escape);
    Pump(20);
}

// The document lets its query parser go while its PHP parser stays: later parses never reach it.
TEST_F(SqlInPhp, AParseAfterTheQueryParserWentReachesNothingOfIt)
{
    QM::SDK::IDocument* pFirst = Open(L"first.php", kPhp);
    ASSERT_NE(pFirst, nullptr);
    CloseAll();
    QM::SDK::IDocument* pDocument = Open(L"second.php", kPhp);
    ASSERT_NE(pDocument, nullptr);
    auto pSynx = SynxOf(pDocument);
    std::weak_ptr<DbDesk::CSQLQuerySemanticParser> pQueries =
        std::dynamic_pointer_cast<DbDesk::CSQLQuerySemanticParser>(pSynx->GetComponent(L"CSQLQuerySemanticParser"));
    ASSERT_FALSE(pQueries.expired());
    ManagerOf(pDocument)->RemoveHandler(ManagerOf(pDocument)->FindHandler(L"CSQLSemanticACHandler"));
    pSynx->RemoveComponent(L"CSQLQuerySemanticParser");
    EXPECT_TRUE(pQueries.expired());
    PutCaret(pDocument, 0, 6);
    EXPECT_NO_THROW(Type(pDocument, "$x = \"SELECT * FROM users\";"));
    EXPECT_EQ(TextOf(pDocument), Win::FromUtf8(std::string(kPhp) + "$x = \"SELECT * FROM users\";"));
}

// A database the server no longer has when its table list is read again, then the connections
// gone:
// the SQL handler drops the error, and the request answers with the other handlers' entries (a
// handler of PHP's priority, asked after it).
TEST_F(SqlInPhp, AServerErrorCostsTheSqlEntriesOnly)
{
    QM::SDK::IDocument* pDocument = Open(L"gone.php", kPhp);
    ASSERT_NE(pDocument, nullptr);
    auto pOther = std::make_shared<CFirstHandler>(0, L"other");
    ManagerOf(pDocument)->AddHandler(pOther);
    const VS aBefore = Listed(pDocument, kAfterFrom);
    ASSERT_TRUE(Holds(aBefore, L"orders") && Holds(aBefore, L"other"));

    ASSERT_TRUE(ConnectGoneDatabase(L"sqlphp-gone"));
    VS aAfter;
    EXPECT_NO_THROW(aAfter = Listed(pDocument, kAfterFrom));
    EXPECT_FALSE(Holds(aAfter, L"orders"));
    EXPECT_TRUE(Holds(aAfter, L"other"));
    EXPECT_FALSE(PhpHandlerOf(pDocument)->IsInContext(kAfterFrom.x, kAfterFrom.y));
    Unregister(L"sqlphp-gone");
    EXPECT_EQ(Listed(pDocument, kAfterFrom), aBefore);

    // The server drops the plug-in's connections while the document is open, as a server that
    // stops does.
    for (long nId : Server().ConnectionIdsOf("qm_admin"))
        Server().Sql("KILL CONNECTION " + std::to_string(nId));
    Pump(50);
    wchar_t chDot = L'.';
    EXPECT_NO_THROW(aAfter = Texts(ManagerOf(pDocument)->GetItemsOnChar(chDot, kAfterTable)));
    EXPECT_TRUE(Holds(aAfter, L"other"));
    EXPECT_NO_THROW(aAfter = Listed(pDocument, kAfterFrom));
    EXPECT_TRUE(Holds(aAfter, L"other"));
    ManagerOf(pDocument)->RemoveHandler(pOther);
}

} // namespace DbTreeTest
