// The SQL lexer: the regions it makes of SQL text (keywords, plain text, separators, quoted text,
// comments), its keyword file, and range re-parses after edits, which must leave the regions of a
// full parse.
#include "tests/integration/mysql/SqlLexKit.h"

#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <random>

namespace SqlLexTest
{

namespace
{

struct SCase
{
    const wchar_t* szText;
    const char* szRegions;
};

void CheckDumps(std::initializer_list<SCase> aCases, const std::wstring& sKeywords = RealKeywords())
{
    for (const SCase& c : aCases)
        EXPECT_EQ(Dump(c.szText, sKeywords), c.szRegions) << "text: " << Narrow(c.szText);
}

// A keyword file of the test's own.
std::wstring WriteKeywords(const QM::Testing::CTempFolder& folder, const std::string& sXml)
{
    const std::wstring sPath = folder.W() + L"/sqlkw.xml";
    std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << sXml;
    return sPath;
}

} // namespace

TEST(SqlLexer, StatementsStringsAndSeparators)
{
    CheckDumps({
        // The worked example: the blank before a word belongs to the word's region.
        {L"select 'a' from t;", R"(Keyword"select" SOpen" '" Str"a" SClose"'" Keyword" from" Base" t" Sep";")"},
        {L"a;b", R"(Base"a" Sep";" Base"b")"},
        {L"select * from t", R"(Keyword"select" Base" *" Keyword" from" Base" t")"},
        // An escaped quote of either kind ends nothing; the backslash stays in the text.
        {LR"('It\'s')", R"(SOpen"'" Str"It\'s" SClose"'")"},
        {LR"("say \"hi\"";x)", R"(SOpen""" Str"say \"hi\"" SClose""" Sep";" Base"x")"},
        {LR"('a\\';b)", R"(SOpen"'" Str"a\\" SClose"'" Sep";" Base"b")"},
        // Text opened by one quote kind is not ended by another.
        {LR"('a"b`c';)", R"(SOpen"'" Str"a"b`c" SClose"'" Sep";")"},
        {LR"("a'b`c";)", R"(SOpen""" Str"a'b`c" SClose""" Sep";")"},
        {LR"(select `from` from t)", R"(Keyword"select" SOpen" `" Str"from" SClose"`" Keyword" from" Base" t")"},
        // A ";" inside quotes separates nothing.
        {L"'x;y';", R"(SOpen"'" Str"x;y" SClose"'" Sep";")"},
        {L"a;\n;", R"(Base"a" Sep";" Base"\n" Sep";")"},
    });
}

TEST(SqlLexer, BlockAndHashComments)
{
    CheckDumps({
        {L"/* a * b */x", R"(COpen"/" Cmt"* a * b" CClose" */" Base"x")"},
        // Of a run of stars the last one closes.
        {L"/* x **/", R"(COpen"/" Cmt"* x *" CClose"*/")"},
        // A blank between "*" and "/": the comment runs to the end of the text.
        {L"/* x * /\nselect", R"(COpen"/" Cmt"* x * /\nselect")"},
        {L"a / b", R"(Base"a" Base" /" Base" b")"},
        {L"a/2;", R"(Base"a" Base"/" Base"2" Sep";")"},
        {L"# note\nx", R"(COpen"#" Cmt" note" Base"\n" Base"x")"},
        {L"x # select;\n", R"(Base"x" COpen" #" Cmt" select;" Base"\n")"},
        {L"#\n", R"(COpen"#" Base"\n")"},
    });
}

// The server's rule: "--" followed by a blank or a control character begins a comment wherever
// it stands; "--x" is two minus signs.
TEST(SqlLexer, DoubleDashIsACommentWhereTheServerReadsOne)
{
    CheckDumps({
        {L"--x", R"(Base"--x")"},
        {L"-- x", R"(Cmt"-- x")"},
        {L"select 1 -- x\nfrom", R"(Keyword"select" Base" 1" Cmt" -- x" Base"\n" Keyword"from")"},
        {L"select 1 --x", R"(Keyword"select" Base" 1" Base" --x")"},
        {L"select 1 --- x", R"(Keyword"select" Base" 1" Base" -" Cmt"-- x")"},
        {L"  --x\n", R"(Base"  --x\n")"},
        {L"a--\nb", R"(Base"a" Cmt"--" Base"\n" Base"b")"},
        {L"a - - b", R"(Base"a - - b")"},
        {L"x--\tc", "Base\"x\" Cmt\"--\tc\""},
        {L"x--", R"(Base"x" Cmt"--")"},
    });
}

TEST(SqlLexer, KeywordsAreWholeIdentifiersIgnoringCase)
{
    CheckDumps({
        {L"SeLeCt user_id, user FROM t", R"(Keyword"SeLeCt" Base" user_id," Keyword" user" Keyword" FROM" Base" t")"},
        {L"select date_format(d, '%Y') from t1",
         R"x(Keyword"select" Keyword" date_format" Base"(d," SOpen" '" Str"%Y" SClose"'" Base")" Keyword" from" Base" t1")x"},
        {L"fromage selected _select select2", R"(Base"fromage selected _select select2")"},
        {L"(select)", R"x(Base"(" Keyword"select" Base")")x"},
    });
}

// What is open when the text ends is still closed as the body of what it is.
TEST(SqlLexer, WhatTheTextEndsInsideIsClosedAtTheEnd)
{
    CheckDumps({
        {L"'abc", R"(SOpen"'" Str"abc")"},
        {LR"("a\)", R"(SOpen""" Str"a\")"},
        {L"/* abc", R"(COpen"/" Cmt"* abc")"},
        {L"/* abc *", R"(COpen"/" Cmt"* abc *")"},
        {L"# abc", R"(COpen"#" Cmt" abc")"},
        {L"select -- abc", R"(Keyword"select" Cmt" -- abc")"},
        {L"a /", R"(Base"a" Base" /")"},
        {L"", ""},
    });
}

TEST(SqlLexer, TheKeywordFileSkipsTooLongListedTwiceAndEmptyNames)
{
    QM::Testing::CTempFolder folder("qm_sqlkw");
    const std::wstring sPath = WriteKeywords(folder, R"(<?xml version="1.0"?>
<root>
  <keyword name="alpha"><sqlparam name="gamma"/><sqlparam name="alpha"/></keyword>
  <keyword name="abcdefghijabcdefghijabcdefghij_"/>
  <keyword name=""/>
  <keyword name="abcdefghijabcdefghijabcdefghij"/>
  <keyword name="ALPHA"/>
  <other name="delta"/>
  <keyword name="beta"/>
</root>)");
    QM::SyntaxParser::CKeywordTable table;
    EXPECT_EQ(DbDesk::LoadSqlKeywords(sPath, table, 1), 5u) << "alpha, gamma, the 30 letters, ALPHA, beta";
    EXPECT_EQ(table.FindKeywordNoCase(L"abcdefghijabcdefghijabcdefghij_"), 0);
    EXPECT_NE(table.FindKeywordNoCase(L"ABCDEFGHIJABCDEFGHIJABCDEFGHIJ"), 0);
    CheckDumps({{L"alpha beta gamma delta Beta", R"(Keyword"alpha" Keyword" beta" Keyword" gamma" Base" delta" Keyword" Beta")"}},
               sPath);
}

TEST(SqlLexer, WithoutAKeywordFileNoWordIsAKeyword)
{
    QM::Testing::CTempFolder folder("qm_sqlkw");
    CheckDumps({{L"select 'a' from t;", R"(Base"select" SOpen" '" Str"a" SClose"'" Base" from t" Sep";")"}},
               folder.W() + L"/none.xml");
    const std::wstring sBroken = WriteKeywords(folder, "<root><keyword name=\"select\"></root");
    CheckDumps({{L"select 1", R"(Base"select 1")"}}, sBroken);
}

TEST(SqlLexer, TheGeneratedKeywordFileHoldsTheServersWords)
{
    QM::SyntaxParser::CKeywordTable table;
    EXPECT_GT(DbDesk::LoadSqlKeywords(RealKeywords(), table, 1), 800u);
    for (const wchar_t* sz : {L"SELECT", L"FROM", L"DATE_FORMAT", L"USER", L"CONCAT", L"INTERVAL"})
        EXPECT_NE(table.FindKeyword(sz), 0) << Narrow(sz);
    EXPECT_EQ(table.FindKeywordNoCase(L"user_id"), 0);
}

// Every lexer reads the one table of its file: the file is read once per run.
TEST(SqlLexer, EveryLexerSharesOneKeywordTable)
{
    CSQLStatesSystem a(&Keeper(), RealKeywords()), b(&Keeper(), RealKeywords());
    EXPECT_EQ(a.GetKeywords(), b.GetKeywords());
    EXPECT_EQ(DbDesk::SharedSqlKeywords(RealKeywords()).get(), a.GetKeywords());
}

TEST(SqlLexer, RangeReparsesGiveTheRegionsOfAFullParse)
{
    const std::vector<std::wstring> aPieces = {L"'", L"\"", L"`", L"\\", L"-", L"--", L"-- ", L"#", L"/", L"*",
                                               L"/*", L"*/", L";", L"\n", L" ", L"select", L" from ", L"x",
                                               L"user_id", L"--\n", L"\\'"};
    std::mt19937 random(20261231);
    int nRestarts = 0;
    for (const char* szFixture : {"shop.sql", "dump-excerpt.sql"})
    {
        const std::wstring sWhole = ReadFixture(szFixture);
        for (int nRun = 0; nRun < 40; ++nRun)
        {
            const std::size_t nLength = std::min<std::size_t>(sWhole.size(), 700);
            const std::size_t nFrom = std::uniform_int_distribution<std::size_t>(0, sWhole.size() - nLength)(random);
            SSqlText doc(sWhole.substr(nFrom, nLength));
            doc.parser.Parse(true);
            for (int nEdit = 0; nEdit < 30; ++nEdit)
            {
                const std::wstring sBefore = doc.Text();
                const std::size_t nSize = sBefore.size();
                const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, nSize)(random);
                const int nKind = int(random() % 3);
                if (nSize == 0 || nKind == 0)
                    doc.Insert(nAt, aPieces[random() % aPieces.size()]);
                else if (nKind == 1)
                    doc.Insert(nAt, sBefore.substr(std::uniform_int_distribution<std::size_t>(0, nSize - 1)(random),
                                                   1 + random() % 12));
                else
                    doc.Erase(nAt, std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(10, nSize - nAt))(
                                       random));
                if (doc.pImpl->GetCache().GetChangedRange().m_nMode != SChangedRange::Full)
                    ++nRestarts;
                SSqlText fresh(doc.Text());
                fresh.parser.Parse(true);
                const std::string sDifference = Testing::ReparseDifference(
                    doc.Stored(), fresh.Stored(), [&](const std::vector<SRegion>& a, std::size_t n, std::size_t c)
                    { return Format(doc.Text(), a, n, c); });
                if (!sDifference.empty())
                    FAIL() << szFixture << " run " << nRun << " edit " << nEdit << ": " << sDifference << "\nbefore:\n"
                           << Narrow(sBefore) << "\nafter:\n" << Narrow(doc.Text());
            }
        }
    }
    // Most edits lex again from a place inside the text, not from its top.
    EXPECT_GT(nRestarts, 1000);
}

} // namespace SqlLexTest
