// The controllers and the parameters of SQL keyword definitions: when a parameter is offered,
// what each kind finds in the (upper-cased) statement text and what it offers.
#include "tests/integration/mysql/SqlParamsKit.h"

namespace SqlParamsTest
{

using VS = std::vector<std::wstring>;

TEST(SqlParams, ControllersAnswerFromTheWatchedParametersState)
{
    auto pPlain = Make<SSQLParam>(L"FROM");
    auto pList = Make<SSQLValuesListParam>(L"ROW");
    std::wstring s = L"(1, 2)";
    ASSERT_TRUE(pList->Parse(s));
    ASSERT_EQ(pList->GetCount(), 2);
    struct SCase
    {
        SSQLParam* pWatched;
        const wchar_t* szType;
        const wchar_t* szValue2;
        bool bPasses;
    };
    std::wstring sNone;
    pPlain->Parse(sNone);
    for (const SCase& c : std::initializer_list<SCase>{
             {pPlain.get(), L"IF_PARSED", L"", false},
             {pPlain.get(), L"IF_NOT_PARSED", L"", true},
             // Kind names are exact: another case is the controller that always passes.
             {pPlain.get(), L"if_parsed", L"", true},
             {pPlain.get(), L"", L"", true},
             {pList.get(), L"IF_LIST_SIZE_EQUAL", L"2", true},
             {pList.get(), L"IF_LIST_SIZE_EQUAL", L"", false},
             {pList.get(), L"IF_LIST_SIZE_GREATER", L"-1", true},
             {pList.get(), L"IF_LIST_SIZE_GREATER", L"2", false},
             {pList.get(), L"IF_LIST_SIZE_GREATER", L" 1x", true},
             // A plain word has no count: a list-size controller on it fails.
             {pPlain.get(), L"IF_LIST_SIZE_EQUAL", L"0", false},
             {pPlain.get(), L"IF_LIST_SIZE_GREATER", L"-1", false},
             // A parameter without controllers passes its check, so this one fails.
             {pPlain.get(), L"IF_FAILED_CONTROLLER_TEST", L"", false},
         })
        EXPECT_EQ(CSQLParamController::Create(c.pWatched, c.szType, c.szValue2)->Test(), c.bPasses)
            << "type " << std::string(c.szType, c.szType + wcslen(c.szType));

    auto pEmpty = Make<SSQLValuesListParam>(L"EMPTY");
    EXPECT_TRUE(CSQLParamController::Create(pEmpty.get(), L"IF_LIST_SIZE_EQUAL", L"")->Test()) << "count 0";
    // Greater than 2 with a count of 3; a failed-controller test through the watched one's own.
    std::wstring s3 = L"(1, 2, 3)";
    pList->Parse(s3);
    EXPECT_TRUE(CSQLParamController::Create(pList.get(), L"IF_LIST_SIZE_GREATER", L"2")->Test());
    pPlain->AddController(CSQLParamController::Create(pList.get(), L"IF_LIST_SIZE_EQUAL", L"2"));
    EXPECT_TRUE(CSQLParamController::Create(pPlain.get(), L"IF_FAILED_CONTROLLER_TEST", L"")->Test());
}

TEST(SqlParams, PlainAndDocumentWords)
{
    auto pFrom = Make<SSQLParam>(L"FROM");
    for (const auto& [szText, bParsed] : std::initializer_list<std::pair<const wchar_t*, bool>>{
             {L"A FROM T", true}, {L"FROMAGE", true}, {L"", false}, {L"FRO M", false}})
    {
        std::wstring s = szText;
        EXPECT_EQ(pFrom->Parse(s), bParsed) << std::string(s.begin(), s.end());
    }
    auto pWhere = Make<SSQLDocParam>(L"WHERE");
    auto pParent = Make<SSQLDocParam>(L"FROM");
    pWhere->SetParent(pParent.get());
    EXPECT_TRUE(pParent->HasChild());
    EXPECT_EQ(pParent->GetChild(), pWhere.get());
    for (const auto& [szText, bParsed] : std::initializer_list<std::pair<const wchar_t*, bool>>{
             {L"", true}, {L"A, B", true}, {L"A FROM T", false}})
    {
        std::wstring s = szText;
        EXPECT_EQ(pWhere->Parse(s), bParsed) << std::string(s.begin(), s.end());
    }
    EXPECT_EQ(pWhere->GetTypeName(), L"SSQLParam");
    // Offered while its controllers pass, with its needac flag.
    SSQLParamInfo info;
    info.m_sName = L"GROUP BY";
    info.m_bNeedAC = true;
    SSQLParam group(info);
    TSQLItems items;
    group.CollectItems(items);
    EXPECT_EQ(items, (TSQLItems{{L"GROUP BY", SSQLACItemData::kWord, true, 0}}));
    group.AddController(CSQLParamController::Create(pFrom.get(), L"IF_PARSED", L""));
    std::wstring sEmpty;
    pFrom->Parse(sEmpty);
    items.clear();
    group.CollectItems(items);
    EXPECT_TRUE(items.empty());
}

TEST(SqlParams, TableNamesTakeTheLongestWholeNameTheTextBeginsWith)
{
    CTables tables;
    tables.m_aTables = {L"user", L"users", L"users_old", L"Orders"};
    auto pTable = Make<SSQLTableNameParam>(L"TABLE", &tables);
    for (const auto& [szText, szTable] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"USERS WHERE", L"users"},
             {L"`USERS` WHERE", L"users"},
             {L"USERS_OLD WHERE", L"users_old"},
             {L"USER", L"user"},
             {L"ORDERS(", L"Orders"},
         })
    {
        std::wstring s = szText;
        EXPECT_TRUE(pTable->Parse(s)) << std::string(s.begin(), s.end());
        EXPECT_EQ(pTable->GetText(), szTable);
    }
    for (const wchar_t* szText : {L"USERSX", L"", L"NOTHING"})
    {
        std::wstring s = szText;
        EXPECT_FALSE(pTable->Parse(s)) << std::string(s.begin(), s.end());
        EXPECT_FALSE(pTable->IsParsed());
    }
    EXPECT_EQ(pTable->GetText(), L"Orders") << "no table found: the text stays";
    TSQLItems items;
    pTable->CollectItems(items);
    EXPECT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3], (SSQLACItemData{L"Orders", SSQLACItemData::kTable, false, 5}));
}

TEST(SqlParams, ValuesListsCountTheirValuesAndShapeTheTemplate)
{
    auto pList = Make<SSQLValuesListParam>(L"ROW");
    std::wstring s = L"(1, 2, 3) X";
    EXPECT_TRUE(pList->Parse(s));
    EXPECT_EQ(pList->GetText(), L"(1, 2, 3)");
    EXPECT_EQ(pList->GetCount(), 3);
    s = L"(1, 2";
    EXPECT_FALSE(pList->Parse(s));
    EXPECT_FALSE(pList->IsParsed());
    EXPECT_EQ(pList->GetCount(), 3) << "the count of the last list with its ')'";

    for (const auto& [szDepend, szTemplate] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"(A)", L"VALUES()"}, {L"(A, B, C)", L"VALUES(, , )"}})
    {
        auto pDepend = Make<SSQLValuesListParam>(L"FIELDS");
        std::wstring sDepend = szDepend;
        pDepend->Parse(sDepend);
        auto pValues = Make<SSQLValuesListParam>(L"ROW");
        pValues->SetDepend(pDepend.get());
        TSQLItems items{{L"VALUES", SSQLACItemData::kWord, true, 0}};
        pValues->CollectItems(items);
        EXPECT_EQ(Texts(items), VS{szTemplate});
        EXPECT_TRUE(items[0].m_bNeedAC);
    }
    auto pNone = Make<SSQLValuesListParam>(L"NONE");
    auto pValues = Make<SSQLValuesListParam>(L"ROW");
    pValues->SetDepend(pNone.get());
    TSQLItems items{{L"VALUES", SSQLACItemData::kWord, false, 0}};
    pValues->CollectItems(items);
    EXPECT_EQ(Texts(items), VS{L"VALUES"}) << "a depend count of 0 adds nothing";
}

TEST(SqlParams, FieldTableAndSetLists)
{
    CTables tables;
    tables.m_aTables = {L"a", L"b"};
    tables.m_fields[L"a"] = {L"id", L"name"};
    tables.m_fields[L"b"] = {L"x"};
    auto pTableList = Make<SSQLTableListParam>(L"TABLES", &tables);
    std::wstring s = L"A, B WHERE";
    EXPECT_FALSE(pTableList->Parse(s)) << "a table list never counts as parsed";
    EXPECT_EQ(pTableList->GetTables(), (VS{L"a", L"b"}));
    EXPECT_EQ(pTableList->GetCount(), 2);
    s = L"A, X";
    pTableList->Parse(s);
    EXPECT_EQ(pTableList->GetTables(), VS{L"a"});
    EXPECT_EQ(pTableList->GetCount(), 1);

    // A set list depending on a table list of one table offers that table's fields.
    auto pSet = Make<SSQLSetListParam>(L"CONDITION", &tables);
    pSet->SetDepend(pTableList.get());
    auto pWhere = Make<SSQLParam>(L"WHERE");
    pSet->SetParent(pWhere.get());
    std::wstring sEmpty;
    pSet->Parse(sEmpty);
    EXPECT_FALSE(pSet->IsComplete());
    TSQLItems items{{L"kept", SSQLACItemData::kWord, false, 0}};
    pSet->CollectItems(items);
    EXPECT_EQ(Texts(items), (VS{L"id", L"name"})) << "empty text with a parent clears the words";
    // Several tables: the tables themselves.
    s = L"A, B";
    pTableList->Parse(s);
    std::wstring sSome = L"X";
    pSet->Parse(sSome);
    items = {{L"kept", SSQLACItemData::kWord, false, 0}};
    pSet->CollectItems(items);
    EXPECT_EQ(Texts(items), (VS{L"kept", L"a", L"b"}));
    // Without a parent, empty text keeps them.
    auto pLoose = Make<SSQLSetListParam>(L"LOOSE", &tables);
    pLoose->Parse(sEmpty);
    items = {{L"kept", SSQLACItemData::kWord, false, 0}};
    pLoose->CollectItems(items);
    EXPECT_EQ(Texts(items), (VS{L"kept", L"a", L"b"}));

    // An open field list offers the fields of the table its depend parameter matched.
    auto pTable = Make<SSQLTableNameParam>(L"TABLE", &tables);
    std::wstring sTable = L"A (";
    pTable->Parse(sTable);
    auto pFields = Make<SSQLFieldListParam>(L"FIELDS", &tables);
    pFields->SetDepend(pTable.get());
    std::wstring sOpen = L"(ID, ";
    pFields->Parse(sOpen);
    EXPECT_FALSE(pFields->IsComplete());
    items = {{L"gone", SSQLACItemData::kWord, false, 0}};
    pFields->CollectItems(items);
    EXPECT_EQ(items, (TSQLItems{{L"id", SSQLACItemData::kField, false, 6}, {L"name", SSQLACItemData::kField, false, 6}}));
    EXPECT_EQ(pFields->GetTypeName(), L"SSQLFieldListParam");
}

TEST(SqlParams, WordCharactersAndLeadingBlanks)
{
    for (wchar_t ch : std::wstring(L"+-*/~`!@#$%^&()=|\\[]{}:;\"'<,>.? \t\n\r\x01"))
        EXPECT_FALSE(IsSQLWordChar(ch)) << int(ch);
    for (wchar_t ch : std::wstring(L"aZ09_\u00e9"))
        EXPECT_TRUE(IsSQLWordChar(ch)) << int(ch);
    SSQLParam p(SSQLParamInfo{});
    std::wstring s = L"   \tX";
    EXPECT_EQ(p.SkipLeadingSpaces(s), L'\t');
    EXPECT_EQ(s, L"\tX");
    s = L"   ";
    EXPECT_EQ(p.SkipLeadingSpaces(s), 0);
    EXPECT_EQ(s, L"");
}

} // namespace SqlParamsTest
