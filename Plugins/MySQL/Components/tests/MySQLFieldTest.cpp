// Column types against a real MariaDB server: the type texts the server lists read into their
// parts, the client library's codes, and every column definition sent in a CREATE TABLE and
// compared with the column the server made, read back and declared again unchanged; hostile
// defaults and ENUM values stay values.
#include "Interface/Base/Exception.h"
#include "Plugins/MySQL/Components/MySQLField.h"
#include "Plugins/MySQL/Components/SQLBase.h"
#include "Plugins/MySQL/Components/tests/MySQLTestSupport.h"

#include <functional>
#include <sstream>

namespace DbDesk::Testing
{
namespace
{

class MySQLField : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        m_sDatabase = Server().NewDatabase("types");
        m_pHandle = OpenAdmin(m_sDatabase);
    }

    bool Run(const std::wstring& sStatement, std::wstring* pError = nullptr)
    {
        CSQLBase base(m_pHandle.get(), Win::FromUtf8(m_sDatabase));
        std::wstring sError;
        const bool bOk = base.Execute(sStatement, nullptr, &sError, nullptr);
        if (pError)
            *pError = sError;
        return bOk;
    }

    // The columns of a table as the server lists them (SHOW COLUMNS: Field, Type, Null, Key,
    // Default, Extra; a NULL default empty), and whether the default was NULL.
    struct SColumn
    {
        std::wstring aParts[6];
        bool bNullDefault = false;
    };
    std::vector<SColumn> Columns(const std::wstring& sTable)
    {
        CSQLBase base(m_pHandle.get(), Win::FromUtf8(m_sDatabase));
        std::unique_ptr<CSQLResult> pResult;
        std::wstring sError;
        std::vector<SColumn> a;
        EXPECT_TRUE(base.Execute(L"SHOW COLUMNS FROM " + QuoteIdent(sTable), &pResult, &sError, nullptr))
            << Win::ToUtf8(sError);
        while (pResult && pResult->Fetch())
        {
            SColumn column;
            for (unsigned i = 0; i < 6; ++i)
                column.aParts[i] = pResult->GetText(i);
            column.bNullDefault = pResult->IsNull(4);
            a.push_back(column);
        }
        return a;
    }
    static CSQLField FieldOf(const SColumn& c)
    {
        return CSQLField(c.aParts[0], c.aParts[1], c.aParts[2], c.aParts[3], c.aParts[4], c.aParts[5]);
    }

    std::string m_sDatabase;
    std::unique_ptr<CSQLConnectionThread> m_pHandle;
    int m_nTables = 0;
};

TEST_F(MySQLField, TypeTextsReadIntoTheirParts)
{
    const struct
    {
        const wchar_t* pszText;
        const wchar_t* pszType;
        int nSize, nPrecision, bUseDimension, bUnsigned, bZerofill;
        std::vector<std::wstring> aValues;
    } aCases[] = {
        {L"int(11) unsigned zerofill", L"INTEGER", 11, 0, 1, 1, 1, {}},
        {L"tinyint(4)", L"TINYINT", 4, 0, 1, 0, 0, {}},
        {L"decimal(10,2)", L"DECIMAL", 10, 2, 1, 0, 0, {}},
        // Without parentheses size and precision stay as they were.
        {L"float", L"FLOAT", 0, 0, 0, 0, 0, {}},
        {L"double unsigned", L"DOUBLE", 0, 0, 0, 1, 0, {}},
        {L"bit(1)", L"BIT", 1, 0, 1, 0, 0, {}},
        {L"varbinary(16)", L"VARBINARY", 16, 0, 1, 0, 0, {}},
        {L"enum('small','medium','large')", L"ENUM", 0, 0, 1, 0, 0, {L"small", L"medium", L"large"}},
        // Quotes, commas, parentheses and backslashes inside the values.
        {L"set('a,b','it''s','x)y','back\\\\slash','')", L"SET", 0, 0, 1, 0, 0,
         {L"a,b", L"it's", L"x)y", L"back\\slash", L""}},
    };
    for (const auto& c : aCases)
    {
        CSQLField field;
        field.ParseType(c.pszText);
        const std::string sCase = Win::ToUtf8(c.pszText);
        EXPECT_EQ(field.m_sType, c.pszType) << sCase;
        EXPECT_EQ(field.m_nSize, c.nSize) << sCase;
        EXPECT_EQ(field.m_nPrecision, c.nPrecision) << sCase;
        EXPECT_EQ(field.m_bUseDimension, c.bUseDimension) << sCase;
        EXPECT_EQ(field.m_bUnsigned, c.bUnsigned) << sCase;
        EXPECT_EQ(field.m_bZerofill, c.bZerofill) << sCase;
        EXPECT_EQ(field.m_aValues, c.aValues) << sCase;
    }
    CSQLField field;
    field.ParseType(L"enum('','b','c')");
    EXPECT_EQ(field.GetFirstValue(), L"b");
    EXPECT_EQ(field.GetQuotedValues(*m_pHandle), L"'', 'b', 'c'");
}

TEST_F(MySQLField, TypeTableOrderAndCodes)
{
    ASSERT_EQ(g_aFieldTypes.size(), 25u);
    const int aCodes[] = {1, 2, 3, 3, 3, 4, 5, 0, 10, 12, 7, 11, 13, 254, 253, 249, 250, 250, 251, 249, 249, 250, 251, 247, 248};
    const wchar_t* const aNames[] = {L"TINYINT", L"SMALLINT", L"MEDIUMINT", L"INTEGER", L"BIGINT",
                                     L"FLOAT", L"DOUBLE", L"DECIMAL", L"DATE", L"DATETIME",
                                     L"TIMESTAMP", L"TIME", L"YEAR", L"CHAR", L"VARCHAR",
                                     L"TINYBLOB", L"BLOB", L"MEDIUMBLOB", L"LONGBLOB", L"TINYTEXT",
                                     L"TEXT", L"MEDIUMTEXT", L"LONGTEXT", L"ENUM", L"SET"};
    for (std::size_t i = 0; i < g_aFieldTypes.size(); ++i)
    {
        EXPECT_EQ(g_aFieldTypes[i].m_sName, aNames[i]);
        CSQLField field;
        field.m_sType = aNames[i];
        EXPECT_EQ(field.GetMySQLType(), aCodes[i]) << Win::ToUtf8(aNames[i]);
        EXPECT_EQ(field.IsBlob(), i == 16 || i == 17 || i == 18) << Win::ToUtf8(aNames[i]);
    }
    EXPECT_EQ(g_aFieldTypes[10].m_nDefaultSize, 14);
    EXPECT_EQ(g_aFieldTypes[23].m_bHasValues, 1);
    // A type the server declared that the table lacks is text to the grid; one typed in the
    // field dialog cannot be used.
    CSQLField fromServer(L"b", L"bit(1)", L"YES", L"", L"", L"");
    EXPECT_EQ(fromServer.GetMySQLType(), 253);
    CSQLField typed;
    typed.m_sType = L"BIT";
    EXPECT_THROW(typed.GetMySQLType(), QM::Base::CCriticalError);
}

// A column made in the field dialog.
CSQLField NewField(const std::wstring& sType, std::function<void(CSQLField&)> fnSet = {})
{
    CSQLField field;
    field.m_sName = L"c";
    field.m_sType = sType;
    if (const SSQLFieldType* pType = FindFieldType(sType))
    {
        field.m_nSize = pType->m_nDefaultSize;
        field.m_nPrecision = pType->m_nDefaultPrecision;
        field.m_bUseDimension = pType->m_bHasSize || pType->m_bHasPrecision;
    }
    if (fnSet)
        fnSet(field);
    return field;
}

TEST_F(MySQLField, EveryDefinitionMakesTheIntendedColumnAndReadsBackUnchanged)
{
    const auto values = [](std::vector<std::wstring> a) { return [a](CSQLField& f) { f.m_aValues = a; }; };
    const struct
    {
        CSQLField field;
        // SHOW COLUMNS: Type, Null, Default (a null pointer: a NULL default).
        const wchar_t* pszType;
        const wchar_t* pszNull;
        const wchar_t* pszDefault;
    } aCases[] = {
        {NewField(L"TINYINT"), L"tinyint(4)", L"YES", nullptr},
        {NewField(L"SMALLINT", [](CSQLField& f) { f.m_bNotNull = 1; }), L"smallint(6)", L"NO", L"0"},
        {NewField(L"MEDIUMINT", [](CSQLField& f) { f.m_sDefault = L"-7"; }), L"mediumint(9)", L"YES", L"-7"},
        {NewField(L"INTEGER",
                  [](CSQLField& f)
                  {
                      f.m_bUnsigned = f.m_bZerofill = 1;
                      f.m_bNotNull = 1;
                      f.m_sDefault = L"42";
                  }),
         L"int(11) unsigned zerofill", L"NO", L"00000000042"},
        {NewField(L"BIGINT", [](CSQLField& f) { f.m_bUnsigned = 1; }), L"bigint(20) unsigned", L"YES", nullptr},
        {NewField(L"FLOAT"), L"float(9,3)", L"YES", nullptr},
        {NewField(L"DOUBLE", [](CSQLField& f) { f.m_sDefault = L"2.5"; }), L"double(15,3)", L"YES", L"2.500"},
        {NewField(L"DECIMAL",
                  [](CSQLField& f)
                  {
                      f.m_nSize = 10;
                      f.m_nPrecision = 2;
                      f.m_bNotNull = 1;
                  }),
         L"decimal(10,2)", L"NO", L"0.00"},
        {NewField(L"DATE", [](CSQLField& f) { f.m_bNotNull = 1; }), L"date", L"NO", L"0000-00-00"},
        // The zero datetime as a NOT NULL column's default.
        {NewField(L"DATETIME", [](CSQLField& f) { f.m_bNotNull = 1; }), L"datetime", L"NO", L"0000-00-00 00:00:00"},
        {NewField(L"DATETIME", [](CSQLField& f) { f.m_sDefault = L"CURRENT_TIMESTAMP"; }), L"datetime", L"YES",
         L"current_timestamp()"},
        // The dialog's default size 14 is no fraction of a second; a server's 3 is.
        {NewField(L"TIMESTAMP", [](CSQLField& f) { f.m_sDefault = L"CURRENT_TIMESTAMP"; }), L"timestamp", L"YES",
         L"current_timestamp()"},
        {NewField(L"TIMESTAMP",
                  [](CSQLField& f)
                  {
                      f.m_nSize = 3;
                      f.m_bNotNull = 1;
                  }),
         L"timestamp(3)", L"NO", L"0000-00-00 00:00:00.000"},
        {NewField(L"TIMESTAMP"), L"timestamp", L"YES", nullptr},
        {NewField(L"TIME", [](CSQLField& f) { f.m_sDefault = L"-838:59:59"; }), L"time", L"YES", L"-838:59:59"},
        {NewField(L"YEAR", [](CSQLField& f) { f.m_bNotNull = 1; }), L"year(4)", L"NO", L"0000"},
        {NewField(L"CHAR", [](CSQLField& f) { f.m_nSize = 3; }), L"char(3)", L"YES", nullptr},
        // A default with a quote and a backslash, and a collation.
        {NewField(L"VARCHAR",
                  [](CSQLField& f)
                  {
                      f.m_nSize = 40;
                      f.m_sDefault = L"it's a \\ path";
                      f.m_sCollation = L"utf8mb4_bin";
                  }),
         L"varchar(40)", L"YES", L"it's a \\ path"},
        // Hostile defaults are values.
        {NewField(L"VARCHAR",
                  [](CSQLField& f)
                  {
                      f.m_nSize = 40;
                      f.m_bNotNull = 1;
                      f.m_sDefault = L"0, ADD COLUMN x INT";
                  }),
         L"varchar(40)", L"NO", L"0, ADD COLUMN x INT"},
        {NewField(L"TINYBLOB"), L"tinyblob", L"YES", nullptr},
        {NewField(L"BLOB", [](CSQLField& f) { f.m_bNotNull = 1; }), L"blob", L"NO", nullptr},
        {NewField(L"MEDIUMBLOB"), L"mediumblob", L"YES", nullptr},
        {NewField(L"LONGBLOB"), L"longblob", L"YES", nullptr},
        {NewField(L"TINYTEXT"), L"tinytext", L"YES", nullptr},
        {NewField(L"TEXT", [](CSQLField& f) { f.m_sDefault = L"some text"; }), L"text", L"YES", L"'some text'"},
        {NewField(L"MEDIUMTEXT"), L"mediumtext", L"YES", nullptr},
        {NewField(L"LONGTEXT"), L"longtext", L"YES", nullptr},
        // The first value as a NOT NULL ENUM's default.
        {NewField(L"ENUM",
                  [&](CSQLField& f)
                  {
                      values({L"small", L"medium", L"large"})(f);
                      f.m_bNotNull = 1;
                  }),
         L"enum('small','medium','large')", L"NO", L"small"},
        // Hostile values: one value each.
        {NewField(L"ENUM", values({L"x,y", L"(z)", L"a','b"})), L"enum('x,y','(z)','a'',''b')", L"YES", nullptr},
        {NewField(L"SET", values({L"a'b", L"c\\d"})), L"set('a''b','c\\\\d')", L"YES", nullptr},
    };
    for (const auto& c : aCases)
    {
        const std::wstring sTable = L"t" + std::to_wstring(++m_nTables);
        const std::wstring sDefinition = c.field.GetDefinition(*m_pHandle);
        const std::string sCase = Win::ToUtf8(sDefinition);
        std::wstring sError;
        ASSERT_TRUE(Run(L"CREATE TABLE " + sTable + L" (" + sDefinition + L")", &sError))
            << sCase << ": " << Win::ToUtf8(sError);
        const std::vector<SColumn> columns = Columns(sTable);
        ASSERT_EQ(columns.size(), 1u) << sCase;
        const SColumn& column = columns[0];
        EXPECT_EQ(column.aParts[1], c.pszType) << sCase;
        EXPECT_EQ(column.aParts[2], c.pszNull) << sCase;
        if (c.pszDefault)
        {
            EXPECT_EQ(column.aParts[4], c.pszDefault) << sCase;
        }
        else
        {
            EXPECT_TRUE(column.bNullDefault) << sCase << ": " << Win::ToUtf8(column.aParts[4]);
        }
        // Read back from the listing and declared again (as a CHANGE does), the column is the same.
        const CSQLField readBack = FieldOf(column);
        const std::wstring sAgain = L"t" + std::to_wstring(++m_nTables);
        ASSERT_TRUE(Run(L"CREATE TABLE " + sAgain + L" (" + readBack.GetDefinition(*m_pHandle) + L")", &sError))
            << Win::ToUtf8(readBack.GetDefinition(*m_pHandle)) << ": " << Win::ToUtf8(sError);
        const std::vector<SColumn> again = Columns(sAgain);
        ASSERT_EQ(again.size(), 1u);
        for (unsigned i = 0; i < 6; ++i)
        {
            EXPECT_EQ(again[0].aParts[i], column.aParts[i]) << sCase << " part " << i;
        }
        EXPECT_EQ(again[0].bNullDefault, column.bNullDefault) << sCase;
    }
}

TEST_F(MySQLField, ColumnsOfTypesOutsideTheTableAreDeclaredAsTheServerDid)
{
    ASSERT_TRUE(Run(L"CREATE TABLE src (a double unsigned NOT NULL DEFAULT 1.5, b bit(1) NOT NULL DEFAULT b'1', "
                    L"c varbinary(16) DEFAULT NULL, d geometry DEFAULT NULL, e decimal(20,4) unsigned, "
                    L"f datetime(6) NOT NULL DEFAULT current_timestamp(6), g time(2), "
                    L"h enum('it''s','a,b','x\\\\y') NOT NULL)"));
    std::wstring sColumns;
    for (const SColumn& column : Columns(L"src"))
    {
        const CSQLField field = FieldOf(column);
        sColumns += (sColumns.empty() ? L"" : L", ") + field.GetDefinition(*m_pHandle);
    }
    std::wstring sError;
    ASSERT_TRUE(Run(L"CREATE TABLE copy (" + sColumns + L")", &sError)) << Win::ToUtf8(sColumns) << ": "
                                                                         << Win::ToUtf8(sError);
    const std::vector<SColumn> source = Columns(L"src"), copy = Columns(L"copy");
    ASSERT_EQ(copy.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
        for (unsigned j = 0; j < 6; ++j)
        {
            // A NOT NULL ENUM without a default of its own is given its first value, which it
            // took anyway.
            const bool bEnumDefault = j == 4 && source[i].aParts[0] == L"h";
            EXPECT_EQ(copy[i].aParts[j], bEnumDefault ? L"it's" : source[i].aParts[j])
                << Win::ToUtf8(source[i].aParts[0]) << " part " << j;
        }
    EXPECT_EQ(FieldOf(source[0]).m_sType, L"DOUBLE");
    EXPECT_EQ(FieldOf(source[0]).m_bUnsigned, 1);
}

TEST_F(MySQLField, AHostileNumericDefaultOrCollationAddsNoColumn)
{
    ASSERT_TRUE(Run(L"CREATE TABLE t (id int)"));
    CSQLField field = NewField(L"INTEGER", [](CSQLField& f) { f.m_sDefault = L"0, ADD COLUMN x INT"; });
    field.m_sName = L"n";
    // The server refuses the quoted text as an integer's default (strict mode) or converts it;
    // it never reads it as SQL.
    Run(L"ALTER TABLE t ADD COLUMN " + field.GetDefinition(*m_pHandle));
    // A collation that is no collation's name is left out.
    CSQLField text = NewField(L"VARCHAR",
                              [](CSQLField& f)
                              {
                                  f.m_nSize = 8;
                                  f.m_sCollation = L"utf8mb4_bin', ADD COLUMN y INT, MODIFY v CHAR(1) COLLATE 'utf8mb4_bin";
                              });
    text.m_sName = L"v";
    EXPECT_EQ(text.GetAttributes(*m_pHandle).find(L"COLLATE"), std::wstring::npos);
    std::wstring sError;
    EXPECT_TRUE(Run(L"ALTER TABLE t ADD COLUMN " + text.GetDefinition(*m_pHandle), &sError)) << Win::ToUtf8(sError);
    const std::vector<SColumn> columns = Columns(L"t");
    for (const SColumn& column : columns)
    {
        EXPECT_NE(column.aParts[0], L"x");
        EXPECT_NE(column.aParts[0], L"y");
    }
    ASSERT_GE(columns.size(), 2u);
    EXPECT_LE(columns.size(), 3u);
    EXPECT_EQ(columns.back().aParts[1], L"varchar(8)");
}

} // namespace
} // namespace DbDesk::Testing
