// Cell values against a real MariaDB server: each value written into a real table with the SQL
// text the client makes, read back through the real client and its column description, and
// compared; the row is found again by the SQL text of what was read. The test process writes
// dates the German way (LC_TIME), which must change nothing the server sees.
#include "Plugins/MySQL/Components/MySQLField.h"
#include "Plugins/MySQL/Components/SQLBase.h"
#include "Plugins/MySQL/Components/SQLValues.h"
#include "Plugins/MySQL/Components/tests/MySQLTestSupport.h"

#include <QLocale>

#include <cmath>

namespace DbDesk::Testing
{
namespace
{

using Win::VARIANT;

class SQLValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        m_sDatabase = Server().NewDatabase("values");
        m_pHandle = OpenAdmin(m_sDatabase);
    }

    bool Run(const std::wstring& sStatement, std::wstring* pError = nullptr)
    {
        CSQLBase base(m_pHandle.get(), Win::FromUtf8(m_sDatabase));
        std::wstring sError;
        const bool bOk = base.Execute(sStatement, nullptr, &sError, nullptr);
        EXPECT_TRUE(bOk || pError) << Win::ToUtf8(sStatement) << ": " << Win::ToUtf8(sError);
        if (pError)
            *pError = sError;
        return bOk;
    }

    // The first column of the statement's rows as cells, with the column's description.
    std::vector<VARIANT> Cells(const std::wstring& sStatement, CDBFieldInfo& info)
    {
        CSQLBase base(m_pHandle.get(), Win::FromUtf8(m_sDatabase));
        std::unique_ptr<CSQLResult> pResult;
        std::wstring sError;
        std::vector<VARIANT> a;
        EXPECT_TRUE(base.Execute(sStatement, &pResult, &sError, nullptr)) << Win::ToUtf8(sError);
        if (!pResult)
            return a;
        info = FieldInfoOfResult(*pResult, 0);
        while (pResult->Fetch())
        {
            VARIANT value;
            if (!pResult->IsNull(0))
                ValueFromText(info, pResult->GetValue(0), value);
            a.push_back(value);
        }
        return a;
    }
    std::string Count(const std::wstring& sTable, const std::wstring& sWhere)
    {
        CDBFieldInfo info;
        const std::vector<VARIANT> a = Cells(L"SELECT COUNT(*) FROM " + sTable + L" WHERE " + sWhere, info);
        return a.size() == 1 && a[0].vt == Win::VT_I8 ? std::to_string(a[0].llVal) : "?";
    }

    // Writes the value into a new table's column of the declaration, reads it back and checks
    // that the row is found by the value read; the value read.
    VARIANT RoundTrip(const std::wstring& sDeclaration, const VARIANT& value, CDBFieldInfo* pInfo = nullptr)
    {
        const std::wstring sTable = L"t" + std::to_wstring(++m_nTables);
        Run(L"CREATE TABLE " + sTable + L" (v " + sDeclaration + L")");
        CDBFieldInfo info;
        Cells(L"SELECT v FROM " + sTable, info);
        const std::wstring sText = ToSqlText(value, info, *m_pHandle);
        Run(L"INSERT INTO " + sTable + L" VALUES (" + sText + L")");
        const std::vector<VARIANT> a = Cells(L"SELECT v FROM " + sTable, info);
        EXPECT_EQ(a.size(), 1u);
        if (a.size() != 1)
            return {};
        const std::wstring sBack = ToSqlText(a[0], info, *m_pHandle);
        const std::wstring sWhere = a[0].IsEmpty() ? L"v IS NULL" : L"v = " + sBack;
        EXPECT_EQ(Count(sTable, sWhere), "1") << Win::ToUtf8(sDeclaration) << " written " << Win::ToUtf8(sText)
                                              << ", found by " << Win::ToUtf8(sWhere);
        if (pInfo)
            *pInfo = info;
        return a[0];
    }

    std::string m_sDatabase;
    std::unique_ptr<CSQLConnectionThread> m_pHandle;
    int m_nTables = 0;
};

VARIANT Text(const std::wstring& s)
{
    return VARIANT::FromString(s);
}

TEST_F(SQLValues, NumbersComeBackExactly)
{
    for (const double d : {1e-7, 1.23456789, -0.0, 1e308, 0.1, -2.5e-300, 123456789012345678.0})
    {
        const VARIANT back = RoundTrip(L"DOUBLE", VARIANT::FromR8(d));
        ASSERT_EQ(back.vt, Win::VT_R8) << d;
        EXPECT_EQ(back.dblVal, d);
        // The server keeps no negative zero (SELECT -0e0 answers 0): -0.0 comes back as 0.
        if (d != 0)
        {
            EXPECT_EQ(std::signbit(back.dblVal), std::signbit(d)) << d;
        }
    }
    // A FLOAT holds the float nearest the value: written as that float, the row is found by the
    // value it was given. (The server's text of a FLOAT has six digits: a value of more digits
    // comes back rounded to them.)
    for (const double d : {1.1, -0.3, 1e-30, 123456.0})
    {
        const VARIANT back = RoundTrip(L"FLOAT", VARIANT::FromR8(d));
        EXPECT_EQ(back, VARIANT::FromR8(d)) << d;
    }
    const struct
    {
        const wchar_t* pszDeclaration;
        VARIANT value;
        VARIANT expected;
    } aCases[] = {
        {L"DECIMAL(30,10)", Text(L"12345678901234567890.0123456789"), Text(L"12345678901234567890.0123456789")},
        {L"DECIMAL(20,4)", Text(L"-9999999999999999.9999"), Text(L"-9999999999999999.9999")},
        {L"DECIMAL(30,0)", Text(L"123456789012345678901234567890"), Text(L"123456789012345678901234567890")},
        {L"INT UNSIGNED", VARIANT::FromI8(4294967295LL), VARIANT::FromI8(4294967295LL)},
        {L"INT", VARIANT::FromI4(-2147483647 - 1), VARIANT::FromI4(-2147483647 - 1)},
        {L"BIGINT UNSIGNED", Text(L"18446744073709551615"), Text(L"18446744073709551615")},
        {L"BIGINT UNSIGNED", VARIANT::FromI8(9223372036854775807LL), VARIANT::FromI8(9223372036854775807LL)},
        {L"BIGINT", VARIANT::FromI8(-9223372036854775807LL - 1), VARIANT::FromI8(-9223372036854775807LL - 1)},
        {L"TINYINT UNSIGNED", VARIANT::FromI4(255), VARIANT::FromI4(255)},
        {L"MEDIUMINT", VARIANT::FromI4(-8388608), VARIANT::FromI4(-8388608)},
        {L"YEAR", Text(L"2155"), Text(L"2155")},
    };
    for (const auto& c : aCases)
    {
        EXPECT_EQ(RoundTrip(c.pszDeclaration, c.value), c.expected) << Win::ToUtf8(c.pszDeclaration);
    }
    // Numbers are written with a point whatever the locale.
    CDBFieldInfo info;
    info.m_nType = FieldType::Double;
    EXPECT_EQ(ToSqlText(VARIANT::FromR8(2.5), info, *m_pHandle), L"2.5");
    // A text in a numeric column is written bare only as a number of the column's kind.
    info.m_nType = FieldType::NewDecimal;
    EXPECT_EQ(ToSqlText(Text(L"-12.50"), info, *m_pHandle), L"-12.50");
    EXPECT_EQ(ToSqlText(Text(L"1e5"), info, *m_pHandle), L"'1e5'");
    EXPECT_EQ(ToSqlText(Text(L"1 OR 1=1"), info, *m_pHandle), L"'1 OR 1=1'");
    info.m_nType = FieldType::LongLong;
    EXPECT_EQ(ToSqlText(Text(L"12.5"), info, *m_pHandle), L"'12.5'");
}

TEST_F(SQLValues, DatesAndTimesKeepTheirFractionsAndTheZeroDate)
{
    // The process's dates are German: what the server sees does not change.
    ASSERT_TRUE(QLocale::system().dateFormat(QLocale::ShortFormat).contains(QLatin1Char('.')))
        << QLocale::system().dateFormat(QLocale::ShortFormat).toStdString();
    CDBFieldInfo info;
    VARIANT back = RoundTrip(L"TIMESTAMP(2) NULL", Text(L"2019-07-01 12:30:45.25"), &info);
    ASSERT_EQ(back.vt, Win::VT_DATE);
    EXPECT_FALSE(info.m_bZeroDate);
    EXPECT_EQ(DateToSqlText(back, info), L"20190701123045.25");
    Win::SDateTimeParts parts = Win::PartsFromDate(std::floor(back.date));
    EXPECT_EQ(parts.nYear * 10000 + parts.nMonth * 100 + parts.nDay, 20190701);

    back = RoundTrip(L"TIMESTAMP NULL", Text(L"0000-00-00 00:00:00"), &info);
    ASSERT_EQ(back.vt, Win::VT_DATE);
    EXPECT_TRUE(info.m_bZeroDate);
    EXPECT_EQ(ToSqlText(back, info, *m_pHandle), L"'00000000000000'");

    back = RoundTrip(L"DATETIME(6)", Text(L"1000-01-01 00:00:00.000001"), &info);
    EXPECT_EQ(DateToSqlText(back, info), L"1000-01-01 00:00:00.000001");
    back = RoundTrip(L"DATETIME", Text(L"0000-00-00 00:00:00"), &info);
    EXPECT_EQ(ToSqlText(back, info, *m_pHandle), L"'0000-00-00 00:00:00'");

    const struct
    {
        const wchar_t* pszDeclaration;
        const wchar_t* pszTyped;
        const wchar_t* pszExpected;
    } aTexts[] = {
        {L"TIME", L"-838:59:59", L"-838:59:59"},
        {L"TIME", L"100:00:00", L"100:00:00"},
        {L"TIME(1)", L"12:30:45.5", L"12:30:45.5"},
        // The server's form first, then the locale's.
        {L"DATE", L"2019-07-01", L"2019-07-01"},
        {L"DATE", L"01.07.89", L"1989-07-01"},
    };
    for (const auto& c : aTexts)
    {
        back = RoundTrip(c.pszDeclaration, Text(c.pszTyped), &info);
        const std::wstring sBack = back.vt == Win::VT_BSTR ? back.bstrVal : DateToSqlText(back, info);
        EXPECT_EQ(sBack, c.pszExpected) << Win::ToUtf8(c.pszDeclaration) << " " << Win::ToUtf8(c.pszTyped);
    }

    // An empty text typed into a date cell is NULL; into a TIMESTAMP, the server's ''.
    for (const int nType : {FieldType::Date, FieldType::Time, FieldType::DateTime, FieldType::Timestamp})
    {
        info = CDBFieldInfo();
        info.m_nType = nType;
        EXPECT_EQ(ToSqlText(Text(L""), info, *m_pHandle), nType == FieldType::Timestamp ? L"''" : L"NULL") << nType;
    }
    EXPECT_TRUE(RoundTrip(L"DATE", Text(L"")).IsEmpty());
    // A text that is no date is written as typed and the server decides.
    info.m_nType = FieldType::Date;
    std::wstring sTyped = L"next tuesday";
    bool bQuoted = false;
    EXPECT_FALSE(NormaliseDateText(info, sTyped, bQuoted));
    EXPECT_EQ(sTyped, L"next tuesday");
    EXPECT_EQ(ToSqlText(Text(sTyped), info, *m_pHandle), L"'next tuesday'");
}

TEST_F(SQLValues, TextsAndBytesComeBackEqual)
{
    for (const wchar_t* psz : {L"O'Brien", L"back\\slash and \"quotes\"", L"emoji 😀 and 🎉", L"", L"line\nbreak\r\x1A",
                               L"NULL"})
    {
        EXPECT_EQ(RoundTrip(L"VARCHAR(64) CHARACTER SET utf8mb4", Text(psz)), Text(psz)) << Win::ToUtf8(psz);
    }
    std::vector<Win::BYTE> aAll(256);
    for (int i = 0; i < 256; ++i)
        aAll[static_cast<std::size_t>(i)] = static_cast<Win::BYTE>(i);
    CDBFieldInfo info;
    VARIANT back = RoundTrip(L"BLOB", VARIANT::FromBytes(aAll), &info);
    EXPECT_EQ(back, VARIANT::FromBytes(aAll));
    EXPECT_TRUE(info.m_bBinary);
    for (const auto& c : std::vector<std::pair<const wchar_t*, std::vector<Win::BYTE>>>{
             {L"VARBINARY(16)", {0, 0x27, 0x5C, 0xFF}}, {L"VARBINARY(16)", {}}, {L"BIT(8)", {0xA5}}})
    {
        EXPECT_EQ(RoundTrip(c.first, VARIANT::FromBytes(c.second)), VARIANT::FromBytes(c.second))
            << Win::ToUtf8(c.first);
    }
    // Digits typed over a BIT value are its number.
    EXPECT_EQ(RoundTrip(L"BIT(8)", Text(L"165")), VARIANT::FromBytes({0xA5}));
    // A text column of a binary collation is text, not bytes.
    back = RoundTrip(L"TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin", Text(L"Zeichen ä"), &info);
    EXPECT_EQ(back, Text(L"Zeichen ä"));
    EXPECT_FALSE(info.m_bBinary);
    EXPECT_EQ(RoundTrip(L"ENUM('a','it''s')", Text(L"it's")), Text(L"it's"));

    // A geometry's bytes, written back, make the same geometry.
    Run(L"CREATE TABLE g (v GEOMETRY)");
    Run(L"INSERT INTO g VALUES (ST_GeomFromText('POINT(1 2)'))");
    const std::vector<VARIANT> aPoint = Cells(L"SELECT v FROM g", info);
    ASSERT_EQ(aPoint.size(), 1u);
    ASSERT_EQ(aPoint[0].vt, Win::VT_BYTES);
    Run(L"INSERT INTO g VALUES (" + ToSqlText(aPoint[0], info, *m_pHandle) + L")");
    const std::vector<VARIANT> aText = Cells(L"SELECT ST_AsText(v) FROM g", info);
    ASSERT_EQ(aText.size(), 2u);
    EXPECT_EQ(aText[1], Text(L"POINT(1 2)"));
}

TEST_F(SQLValues, DefaultsAreReadWhole)
{
    CDBFieldInfo info;
    info.m_nType = FieldType::VarString;
    VARIANT value;
    const std::wstring sLong = std::wstring(600, L'ü') + L"😀";
    ValueFromDefault(info, sLong, value);
    EXPECT_EQ(value, Text(sLong));
    info.m_nType = FieldType::Timestamp;
    value.Clear();
    ValueFromDefault(info, L"current_timestamp()", value);
    EXPECT_TRUE(value.IsEmpty());
    ValueFromDefault(info, L"0000-00-00 00:00:00", value);
    EXPECT_TRUE(info.m_bZeroDate);
    info = CDBFieldInfo();
    info.m_nType = FieldType::Long;
    ValueFromDefault(info, L"-17", value);
    EXPECT_EQ(value, VARIANT::FromI4(-17));
}

TEST(SQLValueKinds, ColumnKindOfEveryFieldType)
{
    const std::pair<int, int> aKinds[] = {
        {0, 3},   {1, 2},   {2, 2},   {3, 2},   {4, 3},   {5, 3},   {6, 0},   {7, 6},   {8, 2},   {9, 2},
        {10, 4},  {11, 1},  {12, 6},  {13, 1},  {15, 1},  {16, 0},  {245, 7}, {246, 3}, {247, 1}, {248, 1},
        {249, 7}, {250, 7}, {251, 7}, {252, 7}, {253, 1}, {254, 1}, {255, 0}, {14, 0},  {-1, 0},  {300, 0}};
    for (const auto& [nType, nKind] : aKinds)
    {
        EXPECT_EQ(GetColumnKind(nType), nKind) << nType;
    }
}

} // namespace
} // namespace DbDesk::Testing
