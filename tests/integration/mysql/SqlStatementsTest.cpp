// The statements of an SQL document: the ranges the statement tracker keeps of a script, and the
// statement it answers for a position.
#include "tests/integration/mysql/SqlLexKit.h"

#include "Plugins/MySQL/Components/SQLSemanticParser/SQLDocSemanticParser.h"

#include <random>

namespace SqlLexTest
{

namespace
{

using DbDesk::CSQLDocSemanticParser;
using DbDesk::SSQLStatementRange;

// A script in the parser with the tracker as its end consumer, as an SQL document has it.
struct STracked : SSqlText
{
    explicit STracked(const std::wstring& sText) : SSqlText(sText), statements(&Keeper())
    {
        parser.AddEndConsumer(&statements);
        parser.Parse(true);
    }
    // Each statement's text from its first keyword (the blanks around it left out: a statement that
    // the text's end closes runs on over the line breaks after it, where it may go on).
    std::vector<std::string> Texts()
    {
        std::vector<std::string> a;
        for (const SSQLStatementRange& r : statements.GetStatements())
            a.push_back(TextOf(r));
        return a;
    }
    std::string TextOf(const SSQLStatementRange& r)
    {
        auto offsetOf = [&](int x, int y)
        {
            std::size_t n = 0;
            for (int line = 0; line < y && n < m_sText.size(); ++n)
                if (m_sText[n] == L'\n')
                    ++line;
            return n + std::size_t(x);
        };
        const std::size_t a = offsetOf(r.m_nStartX, r.m_nStartY), b = offsetOf(r.m_nEndX, r.m_nEndY);
        std::string s = b > a ? Narrow(m_sText.substr(a, b - a)) : std::string();
        const std::size_t nFirst = s.find_first_not_of(" \t\n");
        if (nFirst == std::string::npos)
            return {};
        return s.substr(nFirst, s.find_last_not_of(" \t\n") + 1 - nFirst);
    }
    // The statement at the caret placed nInto characters into the nth occurrence of sText.
    std::string At(const std::wstring& sText, int nInto, int nOccurrence = 0)
    {
        std::size_t nAt = m_sText.find(sText);
        for (int i = 0; i < nOccurrence && nAt != std::wstring::npos; ++i)
            nAt = m_sText.find(sText, nAt + 1);
        EXPECT_NE(nAt, std::wstring::npos) << Narrow(sText);
        const QM::Base::CTextPoint pt = PointOf(nAt + std::size_t(nInto));
        const SSQLStatementRange r = statements.GetStatementAt(pt.x, pt.y);
        return r == SSQLStatementRange{} ? std::string("(none)") : TextOf(r);
    }
    CSQLDocSemanticParser statements;
};

} // namespace

TEST(SqlStatements, AScriptsStatementsSpanTheirCommentsAndStringsUpToTheirSeparator)
{
    STracked script(ReadFixture("shop.sql"));
    const std::vector<std::string> a = script.Texts();
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0], "SET FOREIGN_KEY_CHECKS=0") << "the leading comments and /*! */ lines are no statements";
    EXPECT_EQ(a[1], "DROP TABLE IF EXISTS `customers`");
    // "#" and "--" comments inside the statement end nothing: it runs to its ";".
    EXPECT_EQ(a[2].substr(0, 27), "CREATE TABLE `customers` (\n");
    EXPECT_NE(a[2].find("# shown on invoices\n  `email`"), std::string::npos) << a[2];
    EXPECT_TRUE(a[2].ends_with("COLLATE=utf8mb4_unicode_ci")) << a[2];
    // The ";" inside quotes separates nothing.
    EXPECT_TRUE(a[4].starts_with("INSERT INTO `customers` VALUES (1,")) << a[4];
    EXPECT_TRUE(a[4].ends_with("and # not either')")) << a[4];
    EXPECT_EQ(a[5], "UNLOCK TABLES");
    EXPECT_TRUE(a[7].starts_with("SELECT o.id")) << a[7];
    EXPECT_NE(a[7].find("--x\n   AND o.total < 100 -- the small ones\n   AND c.user_id"), std::string::npos) << a[7];
    EXPECT_TRUE(a[7].ends_with("ORDER BY o.placed DESC")) << a[7];
    EXPECT_EQ(a[8], "UPDATE customers SET notes = CONCAT(notes, \"; moved\") WHERE id=2");
    // The last statement has no ";": the text's end closes it.
    EXPECT_EQ(a.back(), "DELETE FROM orders WHERE placed < NOW() - INTERVAL 1 YEAR");
}

TEST(SqlStatements, TheStatementAtAPosition)
{
    STracked script(L"SELECT a /* c */ FROM t;\nUPDATE t SET a = 'x;y' # why\n WHERE b = 1; SELECT 2;\nSELECT * FROM  ;\nSELECT");
    struct SAt
    {
        const wchar_t* szAt;
        int nInto;
        int nOccurrence;
        const char* szStatement;
    };
    for (const SAt& at : std::initializer_list<SAt>{
             // Completion after FROM sees the whole statement, its comment too.
             {L"FROM t", 5, 0, "SELECT a /* c */ FROM t"},
             {L"/* c", 2, 0, "SELECT a /* c */ FROM t"},
             {L"SELECT a", 1, 0, "SELECT a /* c */ FROM t"},
             // The first keyword's start belongs to nothing before it.
             {L"SELECT a", 0, 0, "(none)"},
             // The caret right after ";" is in no statement; the next one begins after the blank.
             {L"; SELECT 2", 1, 0, "(none)"},
             {L"; SELECT 2", 3, 0, "SELECT 2"},
             {L"x;y", 2, 0, "UPDATE t SET a = 'x;y' # why\n WHERE b = 1"},
             {L"# why", 3, 0, "UPDATE t SET a = 'x;y' # why\n WHERE b = 1"},
             // Right before its ";" a statement still holds the caret.
             {L"; SELECT 2", 0, 0, "UPDATE t SET a = 'x;y' # why\n WHERE b = 1"},
             // Blanks before the ";" are the statement's: completion after "FROM " reads it.
             {L"FROM  ;", 5, 0, "SELECT * FROM"},
             {L"FROM  ;", 6, 0, "SELECT * FROM"},
             {L"FROM  ;", 7, 0, "(none)"},
             // A last statement of one keyword, with no ";" after it.
             {L"SELECT", 6, 3, "SELECT"},
         })
        EXPECT_EQ(script.At(at.szAt, at.nInto, at.nOccurrence), at.szStatement)
            << Narrow(at.szAt) << " +" << at.nInto;
    EXPECT_EQ(script.Texts().size(), 5u);
}

TEST(SqlStatements, TextWithoutKeywordsHasNoStatements)
{
    STracked script(L"-- only a comment\n; ;\n'text';");
    EXPECT_TRUE(script.statements.GetStatements().empty());
    EXPECT_EQ(script.statements.GetStatementAt(3, 1), SSQLStatementRange{});
}

// Each parse describes the whole text again: after an edit the ranges are those of a fresh parse.
TEST(SqlStatements, AfterEditsTheRangesAreThoseOfAFullParse)
{
    STracked script(ReadFixture("shop.sql"));
    std::mt19937 random(7);
    const std::vector<std::wstring> aPieces = {L";", L"'", L"/*", L"*/", L"-- ", L"#", L"\n", L" select "};
    for (int nEdit = 0; nEdit < 60; ++nEdit)
    {
        const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, script.Text().size())(random);
        script.Insert(nAt, aPieces[random() % aPieces.size()]);
        STracked fresh(script.Text());
        ASSERT_EQ(script.statements.GetStatements(), fresh.statements.GetStatements())
            << "edit " << nEdit << ":\n" << Narrow(script.Text());
    }
}

} // namespace SqlLexTest
