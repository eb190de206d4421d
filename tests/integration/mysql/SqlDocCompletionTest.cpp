// Completion in SQL files of the running program through the MySQL plug-in it loaded, its tables
// and fields from the program's MariaDB server registered in the "SQL" bar: the statement at the
// caret, the keywords of sql_keys.xml, text typed after opening, the list that opens again after
// a parent entry, and a server error while the list is collected.
#include "tests/integration/mysql/SqlCompletionSupport.h"

#include "Plugins/MySQL/Components/SQLSemanticParser/SQLKeysHolder.h"

namespace DbTreeTest
{

namespace
{

class SqlDocCompletion : public SqlShop
{
protected:
    // Each keyword once, where the file first defines it (a word defined for SQL files and for
    // SQL in PHP strings is one entry).
    static VS Keywords()
    {
        VS a;
        for (const DbDesk::SSQLKeywordDef& keyword : Plugin()->GetKeysHolder().GetDefinitions())
            if (std::find(a.begin(), a.end(), keyword.m_sName) == a.end())
                a.push_back(keyword.m_sName);
        return a;
    }
    // The manager's sorted list at the caret, as Ctrl+Space asks for it.
    static VS Listed(QM::SDK::IDocument* pDocument)
    {
        return Texts(ManagerOf(pDocument)->GetItems(CaretOf(pDocument)));
    }
    static VS ListedOnChar(QM::SDK::IDocument* pDocument, wchar_t ch)
    {
        return Texts(ManagerOf(pDocument)->GetItemsOnChar(ch, CaretOf(pDocument)));
    }

};

} // namespace

TEST_F(SqlDocCompletion, AnEmptyDocumentOffersEveryKeywordOnceInFileOrder)
{
    QM::SDK::IDocument* pDocument = Open(L"empty.sql", "");
    ASSERT_NE(pDocument, nullptr);
    // After the file paths' handler (the snippets' may follow).
    auto pManager = ManagerOf(pDocument);
    VS aHandlers;
    for (const auto& pHandler : pManager->GetHandlers())
        aHandlers.push_back(pHandler->GetName());
    ASSERT_GE(aHandlers.size(), 2u);
    EXPECT_EQ(aHandlers[1], L"CSQLDocACHandler") << Win::ToUtf8(aHandlers[0]);
    const QM::SyntaxParser::TACItems aItems = HandlerItems(pDocument);
    EXPECT_EQ(Texts(aItems), Keywords());
    // Thirteen definitions, four of them words defined for both kinds of SQL.
    EXPECT_EQ(Plugin()->GetKeysHolder().GetDefinitions().size(), 13u);
    EXPECT_EQ(aItems.size(), 9u);
    for (const auto& pItem : aItems)
        EXPECT_EQ(pItem->GetTypeText(), L"CSQLParentACItem") << Win::ToUtf8(pItem->GetText());
}

TEST_F(SqlDocCompletion, TheStatementAtTheCaretIsWhatTheKeywordsRead)
{
    struct SCase
    {
        const char* szText;
        QM::Base::CTextPoint caret;
        VS aItems;
    };
    for (const SCase& c : std::initializer_list<SCase>{
             // The second statement alone: the first one's FROM and table stay out of it.
             {"SELECT * FROM users;\nUPDATE orders SET ", {18, 1}, {L"WHERE"}},
             {"SELECT id FROM users; UPDATE orders SET ", {40, 0}, {L"WHERE"}},
             // Right after ";" the caret is in no statement: the text from the start counts.
             {"UPDATE users SET name = 1;\nSELECT 1", {26, 0}, {L"WHERE"}},
             {"DELETE FROM users WHERE id = 1;\n\nSELECT users.", {13, 2}, {L"email", L"id", L"name"}},
             {"-- a script\n\nSELECT users.", {13, 2}, {L"email", L"id", L"name"}},
         })
    {
        QM::SDK::IDocument* pDocument = Open(L"statements.sql", c.szText);
        ASSERT_NE(pDocument, nullptr);
        PutCaret(pDocument, c.caret.x, c.caret.y);
        EXPECT_EQ(Listed(pDocument), c.aItems) << c.szText;
        CloseAll();
    }
    // Both SELECT keywords (for PHP strings and for SQL files) offer a table's fields; the list
    // shows each field once.
    QM::SDK::IDocument* pDocument = Open(L"fields.sql", "SELECT users.");
    ASSERT_NE(pDocument, nullptr);
    PutCaret(pDocument, 13, 0);
    EXPECT_EQ(Texts(HandlerItems(pDocument)), (VS{L"id", L"name", L"email", L"id", L"name", L"email"}));
}

TEST_F(SqlDocCompletion, TextTypedAfterOpeningOffersTheTablesAndATablesFields)
{
    QM::SDK::IDocument* pDocument = Open(L"typed.sql", "-- the shop\n");
    ASSERT_NE(pDocument, nullptr);
    PutCaret(pDocument, 0, 1);
    Type(pDocument, "SELECT * FROM ");
    EXPECT_EQ(TextOf(pDocument), L"-- the shop\nSELECT * FROM ");
    EXPECT_EQ(Listed(pDocument), (VS{L"orders", L"users"}));
    Type(pDocument, "orders WHERE orders.");
    EXPECT_EQ(Listed(pDocument), (VS{L"id", L"placed", L"total", L"user_id"}));
    // A letter asks the handler; a delimiter never does.
    Type(pDocument, "t");
    EXPECT_EQ(ListedOnChar(pDocument, L't'), (VS{L"id", L"placed", L"total", L"user_id"}));
    for (wchar_t ch : {L'.', L' ', L',', L'('})
        EXPECT_EQ(ListedOnChar(pDocument, ch), VS{}) << char(ch);
}

TEST_F(SqlDocCompletion, AnAppliedParentEntryOpensTheListAgain)
{
    QM::SDK::IDocument* pDocument = Open(L"apply.sql", "");
    ASSERT_NE(pDocument, nullptr);
    // A letter at a word's start opens the list; the next ones narrow it.
    Type(pDocument, "S");
    ASSERT_TRUE(ListComes());
    Type(pDocument, "EL");
    QTest::keyClick(WidgetOf(pDocument), Qt::Key_Return);
    Pump(20);
    EXPECT_EQ(TextOf(pDocument), L"SELECT ");
    EXPECT_EQ(CaretOf(pDocument), QM::Base::CTextPoint(7, 0));
    // The list is there again with what may follow SELECT, without another key.
    EXPECT_TRUE(ListComes());
    QTest::keyClick(WidgetOf(pDocument), Qt::Key_Escape);
    Pump(20);

    // A plain entry leads to nothing more.
    auto pHandler = HandlerOf(pDocument);
    QM::SyntaxParser::TACItems aAfter;
    pHandler->CollectItemsAfterItem(aAfter, 7, 0, Plugin()->GetSQLACItemFactory()->CreateItem(L"users", 1, nullptr));
    EXPECT_TRUE(aAfter.empty());
    EXPECT_FALSE(pHandler->AcceptsItem(Plugin()->GetSQLACItemFactory()->CreateItem(L"users", 1, nullptr)));
    pHandler->CollectItemsAfterItem(aAfter, 7, 0,
                                    Plugin()->GetSQLACItemFactory()->CreateParentItem(L"SELECT", 0, nullptr));
    EXPECT_EQ(Texts(aAfter), Texts(HandlerItems(pDocument)));
}

// A database whose tables the server no longer has when the list is asked for: the handler says
// nothing (no box, no exception) and leaves what the list held.
TEST_F(SqlDocCompletion, AServerErrorWhileCollectingShowsNothingAndKeepsTheList)
{
    ASSERT_TRUE(ConnectGoneDatabase(L"sqlac-gone"));
    QM::SDK::IDocument* pDocument = Open(L"gone.sql", "SELECT * FROM ");
    ASSERT_NE(pDocument, nullptr);
    PutCaret(pDocument, 14, 0);
    auto pEarlier = Plugin()->GetSQLACItemFactory()->CreateItem(L"earlier", 0, nullptr);
    QM::SyntaxParser::TACItems aItems{pEarlier};
    EXPECT_NO_THROW(HandlerOf(pDocument)->CollectItems(aItems, 14, 0));
    ASSERT_EQ(aItems.size(), 1u);
    EXPECT_EQ(aItems[0], pEarlier);
    EXPECT_EQ(Listed(pDocument), VS{});
    Unregister(L"sqlac-gone");
    EXPECT_EQ(Listed(pDocument), (VS{L"orders", L"users"}));
}

} // namespace DbTreeTest
