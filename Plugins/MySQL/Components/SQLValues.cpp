#include "Plugins/MySQL/Components/SQLValues.h"

#include "Kit/GridCtrl.h"
#include "Plugins/MySQL/Components/MyDbDesk.h"
#include "Plugins/MySQL/Components/MySQLField.h"
#include "Plugins/MySQL/Components/SQLBase.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace DbDesk
{

namespace
{

bool IsDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// -?digits
bool IsIntegerText(std::string_view s)
{
    if (!s.empty() && s[0] == '-')
        s.remove_prefix(1);
    return IsDigits(s);
}

// -?digits[.digits]
bool IsDecimalText(std::string_view s)
{
    if (!s.empty() && s[0] == '-')
        s.remove_prefix(1);
    const std::size_t nPoint = s.find('.');
    if (nPoint == std::string_view::npos)
        return IsDigits(s);
    return IsDigits(s.substr(0, nPoint)) && IsDigits(s.substr(nPoint + 1));
}

std::string Narrow(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

// A date and time with microseconds, as the server writes them.
struct SMoment
{
    Win::SDateTimeParts parts;
    int nMicro = 0;
    bool bZero = false; // every part 0: the server's zero date
};

bool ReadNumber(std::string_view& s, std::size_t nDigits, int& n)
{
    if (s.size() < nDigits || !IsDigits(s.substr(0, nDigits)))
        return false;
    std::from_chars(s.data(), s.data() + nDigits, n);
    s.remove_prefix(nDigits);
    return true;
}

bool ReadChar(std::string_view& s, char c)
{
    if (s.empty() || s[0] != c)
        return false;
    s.remove_prefix(1);
    return true;
}

bool ReadDate(std::string_view& s, SMoment& m)
{
    return ReadNumber(s, 4, m.parts.nYear) && ReadChar(s, '-') && ReadNumber(s, 2, m.parts.nMonth) &&
           ReadChar(s, '-') && ReadNumber(s, 2, m.parts.nDay);
}

bool ReadTime(std::string_view& s, SMoment& m)
{
    if (!(ReadNumber(s, 2, m.parts.nHour) && ReadChar(s, ':') && ReadNumber(s, 2, m.parts.nMinute) &&
          ReadChar(s, ':') && ReadNumber(s, 2, m.parts.nSecond)))
        return false;
    if (ReadChar(s, '.'))
    {
        std::size_t n = 0;
        while (n < s.size() && s[n] >= '0' && s[n] <= '9')
            ++n;
        if (n == 0 || n > 6)
            return false;
        int nFraction = 0;
        std::from_chars(s.data(), s.data() + n, nFraction);
        for (std::size_t i = n; i < 6; ++i)
            nFraction *= 10;
        m.nMicro = nFraction;
        s.remove_prefix(n);
    }
    return true;
}

int DaysInMonth(int nYear, int nMonth)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bLeap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    return nMonth == 2 && bLeap ? 29 : kDays[nMonth - 1];
}

bool IsValid(const SMoment& m)
{
    const auto& p = m.parts;
    return p.nYear >= 1 && p.nMonth >= 1 && p.nMonth <= 12 && p.nDay >= 1 && p.nDay <= DaysInMonth(p.nYear, p.nMonth) &&
           p.nHour <= 23 && p.nMinute <= 59 && p.nSecond <= 59;
}

bool IsAllZero(const SMoment& m)
{
    const auto& p = m.parts;
    return p.nYear == 0 && p.nMonth == 0 && p.nDay == 0 && p.nHour == 0 && p.nMinute == 0 && p.nSecond == 0 &&
           m.nMicro == 0;
}

// The server's forms of the field type: a date, a date and time (the time may be left out where
// a date is typed), or a time of day. The zero date reads as bZero.
bool ParseServerMoment(std::string_view s, int nType, SMoment& m)
{
    m = SMoment();
    m.parts.nYear = m.parts.nMonth = m.parts.nDay = 0;
    if (nType == FieldType::Time)
    {
        m.parts = Win::SDateTimeParts();
        return ReadTime(s, m) && s.empty() && m.parts.nHour <= 23 && m.parts.nMinute <= 59 && m.parts.nSecond <= 59;
    }
    if (!ReadDate(s, m))
        return false;
    if (nType != FieldType::Date && !s.empty())
    {
        if (!ReadChar(s, ' ') || !ReadTime(s, m))
            return false;
    }
    if (!s.empty())
        return false;
    if (IsAllZero(m))
    {
        m.bZero = true;
        return true;
    }
    return IsValid(m);
}

Win::DATE DateOfMoment(const SMoment& m)
{
    if (m.bZero)
        return 0;
    Win::SDateTimeParts day = m.parts;
    day.nHour = day.nMinute = day.nSecond = 0;
    const Win::DATE dDay = Win::DateFromParts(day);
    const double dTime =
        ((m.parts.nHour * 60.0 + m.parts.nMinute) * 60.0 + m.parts.nSecond + m.nMicro / 1e6) / 86400.0;
    // Before 30 December 1899 the day counts backwards and the time still forwards.
    return dDay < 0 ? dDay - dTime : dDay + dTime;
}

SMoment MomentOfDate(Win::DATE date)
{
    SMoment m;
    const double dDay = std::trunc(date);
    long long nMicro = std::llround(std::fabs(date - dDay) * 86400e6);
    nMicro = std::min(nMicro, 86400LL * 1000000 - 1);
    m.parts = Win::PartsFromDate(dDay);
    m.parts.nHour = static_cast<int>(nMicro / 3600000000LL);
    m.parts.nMinute = static_cast<int>(nMicro / 60000000LL % 60);
    m.parts.nSecond = static_cast<int>(nMicro / 1000000LL % 60);
    m.nMicro = static_cast<int>(nMicro % 1000000LL);
    return m;
}

// ".25" for 250000 microseconds; nothing for none.
std::string FractionText(int nMicro)
{
    if (nMicro == 0)
        return {};
    char sz[8];
    std::snprintf(sz, sizeof(sz), "%06d", nMicro);
    std::string s = sz;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    return "." + s;
}

std::string DateText(const SMoment& m)
{
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%04d-%02d-%02d", m.parts.nYear, m.parts.nMonth, m.parts.nDay);
    return sz;
}

std::string TimeText(const SMoment& m)
{
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%02d:%02d:%02d", m.parts.nHour, m.parts.nMinute, m.parts.nSecond);
    return sz + FractionText(m.nMicro);
}

std::string StampText(const SMoment& m)
{
    char sz[24];
    std::snprintf(sz, sizeof(sz), "%04d%02d%02d%02d%02d%02d", m.parts.nYear, m.parts.nMonth, m.parts.nDay,
                  m.parts.nHour, m.parts.nMinute, m.parts.nSecond);
    return sz + FractionText(m.nMicro);
}

// The date of the column's kind in the server's form.
std::string MomentText(const SMoment& m, int nType)
{
    switch (nType)
    {
    case FieldType::Timestamp:
        return m.bZero ? "00000000000000" : StampText(m);
    case FieldType::Date:
        return m.bZero ? "0000-00-00" : DateText(m);
    case FieldType::Time:
        return TimeText(m);
    case FieldType::DateTime:
        return m.bZero ? "0000-00-00 00:00:00" : DateText(m) + " " + TimeText(m);
    default:
        return {};
    }
}

bool IsDateType(int nType)
{
    return nType == FieldType::Timestamp || nType == FieldType::Date || nType == FieldType::Time ||
           nType == FieldType::DateTime;
}

// A typed text as a date of the column's kind: the server's forms, then the locale's short form.
bool ParseTypedMoment(const std::wstring& sText, int nType, SMoment& m)
{
    if (ParseServerMoment(Narrow(sText), nType, m))
        return true;
    Win::DATE date = 0;
    const Kit::EGridEditor eParts = nType == FieldType::Date   ? Kit::EGridEditor::Date
                                    : nType == FieldType::Time ? Kit::EGridEditor::Time
                                                               : Kit::EGridEditor::DateTime;
    if (!Kit::ParseLocaleDate(sText, eParts, date))
        return false;
    m = MomentOfDate(date);
    return true;
}

bool IsIntegerType(int nType)
{
    return nType == FieldType::Tiny || nType == FieldType::Short || nType == FieldType::Long ||
           nType == FieldType::LongLong || nType == FieldType::Int24;
}

std::wstring HexLiteral(const std::vector<Win::BYTE>& aBytes)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring s = L"X'";
    s.reserve(aBytes.size() * 2 + 3);
    for (const Win::BYTE b : aBytes)
    {
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s + L"'";
}

std::wstring DoubleText(double d)
{
    if (!std::isfinite(d))
        return {}; // no SQL text: the statement fails on the server
    // A negative zero written "-0" would be read as the integer 0.
    if (d == 0 && std::signbit(d))
        return L"-0e0";
    char sz[32];
    const auto [pEnd, ec] = std::to_chars(sz, sz + sizeof(sz), d);
    return ec == std::errc() ? Win::FromUtf8(std::string_view(sz, static_cast<std::size_t>(pEnd - sz)))
                             : std::wstring();
}

} // namespace

CDBFieldInfo FieldInfoOfResult(const CSQLResult& result, unsigned i)
{
    CDBFieldInfo info;
    const unsigned nFlags = result.GetFieldFlags(i);
    info.m_nType = result.GetFieldType(i);
    info.m_nDecimals = static_cast<int>(result.GetFieldDecimals(i));
    info.m_bAutoIncrement = (nFlags & FieldFlag::AutoIncrement) != 0;
    info.m_bUniqueKey = (nFlags & FieldFlag::UniqueKey) != 0;
    info.m_bUnsigned = (nFlags & FieldFlag::Unsigned) != 0;
    // Numbers and dates come in the binary character set too; only strings of it are bytes.
    const bool bString = info.m_nType == FieldType::VarChar || info.m_nType == FieldType::VarString ||
                         info.m_nType == FieldType::String ||
                         (info.m_nType >= FieldType::TinyBlob && info.m_nType <= FieldType::Blob);
    info.m_bBinary = info.m_nType == FieldType::Bit || info.m_nType == FieldType::Geometry ||
                     (bString && result.GetFieldCharset(i) == kBinaryCharset);
    return info;
}

int GetColumnKind(int nType)
{
    switch (nType)
    {
    case FieldType::Decimal:
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::NewDecimal:
        return 3;
    case FieldType::Tiny:
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::LongLong:
    case FieldType::Int24:
        return 2;
    case FieldType::Timestamp:
    case FieldType::DateTime:
        return 6;
    case FieldType::Date:
        return 4;
    case FieldType::Time:
    case FieldType::Year:
    case FieldType::VarChar:
    case FieldType::VarString:
    case FieldType::String:
    case FieldType::Enum:
    case FieldType::Set:
        return 1;
    case FieldType::TinyBlob:
    case FieldType::MediumBlob:
    case FieldType::LongBlob:
    case FieldType::Blob:
    case FieldType::Json:
        return 7;
    default:
        return 0;
    }
}

void ValueFromText(CDBFieldInfo& info, std::string_view sText, Win::VARIANT& value)
{
    const auto asText = [&] { value = Win::VARIANT::FromString(Win::FromUtf8(sText)); };
    switch (info.m_nType)
    {
    case FieldType::Decimal:
    case FieldType::NewDecimal:
    case FieldType::Time:
    case FieldType::Year:
    case FieldType::Json:
    case FieldType::Enum:
    case FieldType::Set:
        // DECIMAL keeps every digit; TIME spans more than a day and may be negative.
        asText();
        return;
    case FieldType::Tiny:
    case FieldType::Short:
    case FieldType::Int24:
    case FieldType::Long:
    case FieldType::LongLong:
    {
        long long n = 0;
        const auto [pEnd, ec] = std::from_chars(sText.data(), sText.data() + sText.size(), n);
        if (ec != std::errc() || pEnd != sText.data() + sText.size())
            asText(); // an unsigned BIGINT beyond the signed range keeps its digits
        else if (info.m_nType == FieldType::LongLong || (info.m_nType == FieldType::Long && info.m_bUnsigned) ||
                 n > std::numeric_limits<std::int32_t>::max() || n < std::numeric_limits<std::int32_t>::min())
            value = Win::VARIANT::FromI8(n);
        else
            value = Win::VARIANT::FromI4(static_cast<std::int32_t>(n));
        return;
    }
    case FieldType::Float:
    case FieldType::Double:
    {
        double d = 0;
        const auto [pEnd, ec] = std::from_chars(sText.data(), sText.data() + sText.size(), d);
        if (ec != std::errc() || pEnd != sText.data() + sText.size())
            asText();
        else
            value = Win::VARIANT::FromR8(d);
        return;
    }
    case FieldType::Timestamp:
    case FieldType::Date:
    case FieldType::DateTime:
    {
        SMoment m;
        if (!ParseServerMoment(sText, info.m_nType, m))
        {
            asText(); // a date with zero parts, as the server allows: kept as it came
            return;
        }
        const Win::DATE date = DateOfMoment(m);
        const SMoment again = MomentOfDate(date);
        // A date far from 1899 holds fewer digits of a second than the server may send: such a
        // value keeps its text rather than change.
        if (!m.bZero && (again.parts.nYear != m.parts.nYear || again.parts.nMonth != m.parts.nMonth ||
                         again.parts.nDay != m.parts.nDay || again.parts.nHour != m.parts.nHour ||
                         again.parts.nMinute != m.parts.nMinute || again.parts.nSecond != m.parts.nSecond ||
                         again.nMicro != m.nMicro))
        {
            asText();
            return;
        }
        info.m_bZeroDate = m.bZero;
        value = Win::VARIANT::FromDate(date);
        return;
    }
    case FieldType::VarChar:
    case FieldType::VarString:
    case FieldType::String:
    case FieldType::TinyBlob:
    case FieldType::MediumBlob:
    case FieldType::LongBlob:
    case FieldType::Blob:
    case FieldType::Bit:
    case FieldType::Geometry:
        if (info.m_bBinary)
            value = Win::VARIANT::FromBytes(std::vector<Win::BYTE>(sText.begin(), sText.end()));
        else
            asText();
        return;
    default:
        return;
    }
}

void ValueFromDefault(CDBFieldInfo& info, const std::wstring& sDefault, Win::VARIANT& value)
{
    if (IsDateType(info.m_nType) && IsCurrentTimeDefault(sDefault))
        return; // the server's to fill in
    ValueFromText(info, Win::ToUtf8(sDefault), value);
}

std::wstring ToSqlText(const Win::VARIANT& value, const CDBFieldInfo& info, const CSQLConnectionThread& connection)
{
    switch (value.vt)
    {
    case Win::VT_EMPTY:
    case Win::VT_NULL:
        return L"NULL";
    case Win::VT_I4:
        return std::to_wstring(value.lVal);
    case Win::VT_I8:
        return std::to_wstring(value.llVal);
    case Win::VT_R8:
        // A FLOAT column compares as the double of its float: written as that, a value read
        // from it matches it again, and one stored is the float it would be anyway.
        if (info.m_nType == FieldType::Float && std::fabs(value.dblVal) <= std::numeric_limits<float>::max())
            return DoubleText(static_cast<double>(static_cast<float>(value.dblVal)));
        return DoubleText(value.dblVal);
    case Win::VT_DATE:
        return L"'" + DateToSqlText(value, info) + L"'";
    case Win::VT_BYTES:
        // A BIT value compares as a number, not as the bytes of a hex literal.
        if (info.m_nType == FieldType::Bit && !value.bytes.empty() && value.bytes.size() <= 8)
        {
            unsigned long long n = 0;
            for (const Win::BYTE b : value.bytes)
                n = n << 8 | b;
            return std::to_wstring(n);
        }
        return HexLiteral(value.bytes);
    case Win::VT_BSTR:
    {
        std::wstring sText = value.bstrVal;
        bool bQuoted = true;
        NormaliseDateText(info, sText, bQuoted);
        if (!bQuoted)
            return sText;
        const std::string sNarrow = Narrow(sText);
        // A number in the server's digits is written as a number: quoted, the server would
        // compare it as a double.
        if (((IsIntegerType(info.m_nType) || info.m_nType == FieldType::Bit) && IsIntegerText(sNarrow)) ||
            ((info.m_nType == FieldType::Decimal || info.m_nType == FieldType::NewDecimal) && IsDecimalText(sNarrow)))
            return sText;
        return QuoteText(connection, sText);
    }
    default:
        return {};
    }
}

std::wstring DateToSqlText(const Win::VARIANT& value, const CDBFieldInfo& info)
{
    SMoment m;
    if (value.vt == Win::VT_DATE)
    {
        m = MomentOfDate(value.date);
        // The mark tells the zero date from 30 December 1899 until the cell is given a date.
        m.bZero = info.m_bZeroDate != 0 && value.date == 0;
    }
    else if (value.vt == Win::VT_BSTR)
    {
        if (!ParseTypedMoment(value.bstrVal, info.m_nType, m))
            return {};
    }
    else if (value.vt == Win::VT_R8 || value.vt == Win::VT_I4)
        m = MomentOfDate(value.vt == Win::VT_R8 ? value.dblVal : value.lVal);
    else
        return {};
    return Win::FromUtf8(MomentText(m, info.m_nType));
}

bool NormaliseDateText(const CDBFieldInfo& info, std::wstring& sText, bool& bQuoted)
{
    bQuoted = true;
    const int nType = info.m_nType;
    if (!IsDateType(nType))
        return true;
    if (sText.empty() && nType != FieldType::Timestamp)
    {
        sText = L"NULL";
        bQuoted = false;
        return true;
    }
    // A TIME is the server's text: it may be no time of day.
    if (nType == FieldType::Time)
        return true;
    SMoment m;
    if (!ParseTypedMoment(sText, nType, m))
        return false;
    sText = Win::FromUtf8(MomentText(m, nType));
    return true;
}

} // namespace DbDesk
