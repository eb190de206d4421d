// Which files the MySQL plug-in's factory of SQL documents equips in the running program, and with
// what; the library's own languages keep their factories.
#include "tests/integration/mysql/SqlDocHost.h"

namespace SqlDocTest
{

// A dump as mariadb-dump writes one.
std::string Dump()
{
    std::string s = "-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB\n"
                    "/*!40101 SET NAMES utf8mb4 */;\n"
                    "DROP TABLE IF EXISTS `t`;\n"
                    "CREATE TABLE `t` (\n  `id` int(11) NOT NULL,\n  `label` varchar(40) DEFAULT NULL,\n"
                    "  PRIMARY KEY (`id`)\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n"
                    "LOCK TABLES `t` WRITE;\nINSERT INTO `t` VALUES ";
    for (int i = 1; i <= 2000; ++i)
        s += (i > 1 ? "," : "") + std::string("(") + std::to_string(i) + ",'it\\'s row " + std::to_string(i) + "')";
    return s + ";\nUNLOCK TABLES;\n";
}

// What the factory puts into an SQL document, in its order.
const VS kFactoryParts{L"IACManager", L"ICommentManager", L"IFunctionHelpTTManager", L"ISemanticAFManager",
                       L"IHighlightManager", L"IReader", L"IParser", L"CColorizer", L"CSQLDocSemanticParser"};

TEST_F(SqlDocuments, AnSqlFileGetsTheSqlPartsFromThePlugInsFactory)
{
    QM::SDK::IDocument* pDocument = Open(L"dump.sql", Dump());
    ASSERT_NE(pDocument, nullptr);
    auto pSynx = SynxOf(pDocument);
    ASSERT_NE(pSynx, nullptr);
    EXPECT_EQ(pSynx->GetFactoryName(), L"SQL");
    // The factory's parts come first; other plug-ins' parts of every document (the Drupal plug-in's
    // menu paths) may follow, and the last is the document's own: every document answers for a
    // language, if only "empty".
    const VS aNames = ComponentNames(*pSynx);
    ASSERT_GE(aNames.size(), kFactoryParts.size() + 1);
    EXPECT_EQ(VS(aNames.begin(), aNames.begin() + std::ptrdiff_t(kFactoryParts.size())), kFactoryParts);
    EXPECT_EQ(aNames.back(), L"ISemanticParserBase");
    EXPECT_EQ(pSynx->GetSemanticParsers().size(), 1u);
    // The file paths' completion, then the SQL completion, then the snippets' that the program's
    // snippets library gives every document.
    auto pCompletion = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pSynx->GetComponent(L"IACManager"));
    ASSERT_NE(pCompletion, nullptr);
    VS aHandlers;
    for (const auto& pHandler : pCompletion->GetHandlers())
        aHandlers.push_back(pHandler->GetName());
    EXPECT_EQ(aHandlers, (VS{L"CFilePathACHandler", L"CSQLDocACHandler", L"CSMACHandler"}));
    // The first parse went through the real parser: the statements are known.
    auto pStatements =
        std::dynamic_pointer_cast<DbDesk::CSQLDocSemanticParser>(pSynx->GetComponent(L"CSQLDocSemanticParser"));
    ASSERT_NE(pStatements, nullptr);
    ASSERT_EQ(pStatements->GetStatements().size(), 5u);
    EXPECT_EQ(pStatements->GetStatements()[3].m_nStartY, 9) << "INSERT INTO";
    EXPECT_EQ(pStatements->GetStatementAt(5, 9), pStatements->GetStatements()[3]);
}

TEST_F(SqlDocuments, TheEndingCountsInAnyLetterCaseAndOtherFilesOnlyWhenForced)
{
    for (const wchar_t* szName : {L"report.SQL", L"Dump.Sql", L".sql"})
        EXPECT_EQ(FactoryOf(Open(szName, "SELECT 1;\n")), L"SQL") << Win::ToUtf8(szName);
    for (const wchar_t* szName : {L"notes.txt", L"report.sql.bak", L"report.sq"})
        EXPECT_NE(FactoryOf(Open(szName, "SELECT 1;\n")), L"SQL") << Win::ToUtf8(szName);

    QM::SDK::IDocument* pNotes = Open(L"forced.txt", "SELECT 1;\n");
    ASSERT_NE(pNotes, nullptr);
    auto pFactory = ParserDocuments().FindFactory(L"SQL");
    ASSERT_NE(pFactory, nullptr);
    ParserDocuments().CloseDocument(pNotes);
    ParserDocuments().OpenDocumentWith(pNotes, pFactory);
    auto pSynx = SynxOf(pNotes);
    ASSERT_NE(pSynx, nullptr);
    EXPECT_EQ(pSynx->GetFactoryName(), L"SQL");
    const VS aNames = ComponentNames(*pSynx);
    ASSERT_GE(aNames.size(), kFactoryParts.size());
    EXPECT_EQ(VS(aNames.begin(), aNames.begin() + std::ptrdiff_t(kFactoryParts.size())), kFactoryParts);
}

TEST_F(SqlDocuments, TheLanguageSetUpAddsAReaderAndAParserOnly)
{
    auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
    pReader->SetText(L"SELECT 1; -- x\n");
    auto pSql = ParserDocuments().CreateLanguageDocument(pReader, L"SQL");
    ASSERT_NE(pSql, nullptr);
    // The document adds its "empty" semantic parser to what the factory gave it.
    EXPECT_EQ(ComponentNames(*pSql), (VS{L"IReader", L"IParser", L"ISemanticParserBase"}));
    EXPECT_EQ(pSql->GetSemanticParsers().at(0)->GetLanguage(), L"empty");
    for (const wchar_t* szLanguage : {L"sql", L"SQL92", L"MySQL"})
        EXPECT_EQ(ParserDocuments().CreateLanguageDocument(pReader, szLanguage), nullptr) << Win::ToUtf8(szLanguage);
}

TEST_F(SqlDocuments, TheLibrarysLanguagesKeepTheirOwnFactories)
{
    EXPECT_EQ(FactoryOf(Open(L"page.html", "<p>SELECT 1;</p>\n")), L"HTMLSynxDocFactory");
    EXPECT_EQ(FactoryOf(Open(L"site.css", "p { color: red }\n")), L"CSSSynxDocFactory");
    EXPECT_EQ(FactoryOf(Open(L"app.js", "const q = 'SELECT 1';\n")), L"JSSynxDocFactory");
    QM::SDK::IDocument* pPhp = Open(L"index.php", "<?php\n$q = \"SELECT * FROM t\";\n");
    EXPECT_EQ(FactoryOf(pPhp), L"PHPSynxDocFactory");
}

} // namespace SqlDocTest
