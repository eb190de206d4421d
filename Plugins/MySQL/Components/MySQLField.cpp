#include "Plugins/MySQL/Components/MySQLField.h"

#include "Interface/Base/Exception.h"
#include "Lib/helpers/LeadingNumber.h"
#include "Plugins/MySQL/Components/MyDbDesk.h"

#include <algorithm>
#include <cwctype>

namespace DbDesk
{

const std::vector<SSQLFieldType> g_aFieldTypes = {
    {L"TINYINT", 1, 4, 0, 0, 1, 0, 0, 1},   {L"SMALLINT", 1, 6, 0, 0, 1, 0, 0, 1},
    {L"MEDIUMINT", 1, 9, 0, 0, 1, 0, 0, 1}, {L"INTEGER", 1, 11, 0, 0, 1, 0, 0, 1},
    {L"BIGINT", 1, 20, 0, 0, 1, 0, 0, 1},   {L"FLOAT", 1, 9, 1, 3, 1, 0, 0, 1},
    {L"DOUBLE", 1, 15, 1, 3, 1, 0, 0, 1},   {L"DECIMAL", 1, 11, 1, 0, 1, 0, 0, 1},
    {L"DATE", 0, 0, 0, 0, 0, 0, 0, 1},      {L"DATETIME", 0, 0, 0, 0, 0, 0, 0, 1},
    {L"TIMESTAMP", 1, 14, 0, 0, 0, 0, 0, 1}, {L"TIME", 1, 6, 0, 0, 0, 0, 0, 1},
    {L"YEAR", 1, 4, 0, 0, 0, 0, 0, 1},      {L"CHAR", 1, 1, 0, 0, 0, 1, 0, 1},
    {L"VARCHAR", 1, 1, 0, 0, 0, 1, 0, 1},   {L"TINYBLOB", 0, 6, 0, 0, 0, 0, 0, 0},
    {L"BLOB", 0, 6, 0, 0, 0, 0, 0, 0},      {L"MEDIUMBLOB", 0, 6, 0, 0, 0, 0, 0, 0},
    {L"LONGBLOB", 0, 6, 0, 0, 0, 0, 0, 0},  {L"TINYTEXT", 0, 6, 0, 0, 0, 0, 0, 0},
    {L"TEXT", 0, 6, 0, 0, 0, 0, 0, 0},      {L"MEDIUMTEXT", 0, 6, 0, 0, 0, 0, 0, 0},
    {L"LONGTEXT", 0, 6, 0, 0, 0, 0, 0, 0},  {L"ENUM", 0, 6, 0, 0, 0, 0, 1, 1},
    {L"SET", 0, 6, 0, 0, 0, 0, 1, 1},
};

const SSQLFieldType* FindFieldType(const std::wstring& sName)
{
    const auto it = std::find_if(g_aFieldTypes.begin(), g_aFieldTypes.end(),
                                 [&](const SSQLFieldType& type) { return type.m_sName == sName; });
    return it == g_aFieldTypes.end() ? nullptr : &*it;
}

namespace
{
std::wstring Upper(std::wstring s);
}

bool IsCurrentTimeDefault(const std::wstring& s)
{
    std::wstring u = Upper(s);
    if (const std::size_t n = u.find(L'('); n != std::wstring::npos)
    {
        if (u.back() != L')')
            return false;
        const std::wstring sArg = u.substr(n + 1, u.size() - n - 2);
        if (sArg.size() > 1 || (sArg.size() == 1 && (sArg[0] < L'0' || sArg[0] > L'6')))
            return false;
        u.resize(n);
    }
    static const wchar_t* const kNames[] = {L"CURRENT_TIMESTAMP", L"NOW", L"LOCALTIME", L"LOCALTIMESTAMP"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const wchar_t* p) { return u == p; });
}

namespace
{

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return s;
}

bool ContainsWord(const std::wstring& sText, const std::wstring& sUpperWord)
{
    return Upper(sText).find(sUpperWord) != std::wstring::npos;
}

// A decimal integer at the start of the text (after blanks); false when there is none.
bool ReadInt(const std::wstring& sText, int& n)
{
    std::size_t i = sText.find_first_not_of(L" \t");
    if (i != std::wstring::npos && (sText[i] == L'-' || sText[i] == L'+'))
        ++i;
    if (i == std::wstring::npos || i >= sText.size() || sText[i] < L'0' || sText[i] > L'9')
        return false;
    n = QM::Helpers::LeadingInt(sText);
    return true;
}

// The quoted items of an ENUM or SET type text from just after its "(": '' and the server's
// backslash escapes stand for one character each; a "," or ")" inside quotes is part of a value.
std::vector<std::wstring> ParseValueList(const std::wstring& sText, std::size_t i)
{
    std::vector<std::wstring> aValues;
    while (i < sText.size() && sText[i] != L')')
    {
        if (sText[i] != L'\'')
        {
            ++i;
            continue;
        }
        std::wstring sValue;
        for (++i; i < sText.size(); ++i)
        {
            const wchar_t c = sText[i];
            if (c == L'\'')
            {
                if (i + 1 < sText.size() && sText[i + 1] == L'\'')
                {
                    sValue += L'\'';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            if (c == L'\\' && i + 1 < sText.size())
            {
                const wchar_t e = sText[++i];
                sValue += e == L'0' ? L'\0' : e == L'n' ? L'\n' : e == L'r' ? L'\r' : e == L'Z' ? L'\x1A' : e;
                continue;
            }
            sValue += c;
        }
        aValues.push_back(std::move(sValue));
    }
    return aValues;
}

bool IsNumber(const std::wstring& s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+'))
        ++i;
    std::size_t nDigits = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i)
        ++nDigits;
    if (i < s.size() && s[i] == L'.')
        for (++i; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i)
            ++nDigits;
    if (nDigits == 0)
        return false;
    if (i < s.size() && (s[i] == L'e' || s[i] == L'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == L'-' || s[i] == L'+'))
            ++i;
        const std::size_t nStart = i;
        for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i)
        {
        }
        if (i == nStart)
            return false;
    }
    return i == s.size();
}

// b'0101' or x'1F' (0x1F): how the server lists the default of a BIT column.
bool IsBitOrHexLiteral(const std::wstring& s)
{
    const std::wstring u = Upper(s);
    if (u.size() >= 3 && (u[0] == L'B' || u[0] == L'X') && u[1] == L'\'' && u.back() == L'\'')
    {
        const std::wstring sBody = u.substr(2, u.size() - 3);
        return std::all_of(sBody.begin(), sBody.end(),
                           [&](wchar_t c)
                           { return u[0] == L'B' ? (c == L'0' || c == L'1') : std::iswxdigit(c) != 0; });
    }
    return u.size() > 2 && u[0] == L'0' && u[1] == L'X' &&
           std::all_of(u.begin() + 2, u.end(), [](wchar_t c) { return std::iswxdigit(c) != 0; });
}

bool IsNullWord(const std::wstring& s)
{
    return Upper(s) == L"NULL";
}


// A collation name from the server's list; anything else is left out of the definition.
bool IsPlainName(const std::wstring& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](wchar_t c)
                                     {
                                         return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                                                (c >= L'0' && c <= L'9') || c == L'_';
                                     });
}

bool IsOneOf(const std::wstring& s, std::initializer_list<const wchar_t*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const wchar_t* p) { return s == p; });
}

bool IsNumericType(const std::wstring& s)
{
    return IsOneOf(s, {L"TINYINT", L"SMALLINT", L"MEDIUMINT", L"INTEGER", L"BIGINT", L"FLOAT", L"DOUBLE", L"DECIMAL"});
}

bool IsBlobOrTextType(const std::wstring& s)
{
    return IsOneOf(s, {L"TINYBLOB", L"BLOB", L"MEDIUMBLOB", L"LONGBLOB", L"TINYTEXT", L"TEXT", L"MEDIUMTEXT",
                       L"LONGTEXT"});
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

} // namespace

CSQLField::CSQLField() = default;

CSQLField::CSQLField(const std::wstring& sField, const std::wstring& sType, const std::wstring& sNull,
                     const std::wstring& sKey, const std::wstring& sDefault, const std::wstring& sExtra)
    : m_sName(sField), m_sDefault(sDefault)
{
    m_bNotNull = sNull != L"YES";
    m_bPrimaryKey = sKey == L"PRI";
    // "MUL" is a plain index (or the first column of one over several): no uniqueness.
    m_bUnique = sKey == L"UNI";
    m_bAutoIncrement = sExtra == L"auto_increment";
    ParseType(sType);
    m_bNew = 0;
    // The server lists the default of a text or BLOB column as the literal it is ('text', its
    // quotes doubled): the value is what stands between the quotes.
    if (IsBlobOrTextType(m_sType) && m_sDefault.size() >= 2 && m_sDefault.front() == L'\'' &&
        m_sDefault.back() == L'\'')
    {
        const std::vector<std::wstring> aLiteral = ParseValueList(m_sDefault, 0);
        if (aLiteral.size() == 1)
            m_sDefault = aLiteral[0];
    }
}

void CSQLField::ParseType(const std::wstring& sTypeText)
{
    m_sServerType = sTypeText;
    const std::size_t nEnd = sTypeText.find_first_of(L" (");
    const std::wstring sName = sTypeText.substr(0, nEnd);
    m_sType = Lower(sName) == L"int" ? L"INTEGER" : Upper(sName);
    const std::size_t nOpen = nEnd != std::wstring::npos && sTypeText[nEnd] == L'(' ? nEnd : std::wstring::npos;
    if (m_sType == L"ENUM" || m_sType == L"SET")
    {
        m_aValues = nOpen == std::wstring::npos ? std::vector<std::wstring>() : ParseValueList(sTypeText, nOpen + 1);
        return;
    }
    std::wstring sArguments;
    if (nOpen != std::wstring::npos)
    {
        const std::size_t nClose = sTypeText.find(L')', nOpen);
        sArguments = sTypeText.substr(nOpen + 1, nClose == std::wstring::npos ? std::wstring::npos : nClose - nOpen - 1);
    }
    const std::size_t nComma = sArguments.find(L',');
    const std::wstring sSize = sArguments.substr(0, nComma);
    const std::wstring sPrecision = nComma == std::wstring::npos ? std::wstring() : sArguments.substr(nComma + 1);
    m_bUseDimension = 0;
    if (!sSize.empty())
    {
        ReadInt(sSize, m_nSize);
        m_bUseDimension = 1;
    }
    if (!sPrecision.empty())
    {
        ReadInt(sPrecision, m_nPrecision);
        m_bUseDimension = 1;
    }
    m_bUnsigned = ContainsWord(sTypeText, L"UNSIGNED");
    m_bZerofill = ContainsWord(sTypeText, L"ZEROFILL");
}

std::wstring CSQLField::GetTypeDeclaration(const CSQLConnectionThread& connection) const
{
    if (!FindFieldType(m_sType))
        return m_bNew ? std::wstring() : m_sServerType;
    const std::wstring sName = m_sType == L"INTEGER" ? L"int" : Lower(m_sType);
    const std::wstring sSize = L"(" + std::to_wstring(m_nSize) + L")";
    if (IsOneOf(m_sType, {L"TINYINT", L"SMALLINT", L"MEDIUMINT", L"INTEGER", L"BIGINT"}))
        return sName + (m_bUseDimension ? sSize : L"");
    if (IsOneOf(m_sType, {L"FLOAT", L"DOUBLE", L"DECIMAL"}))
        return sName + (m_bUseDimension ? L"(" + std::to_wstring(m_nSize) + L", " + std::to_wstring(m_nPrecision) + L")"
                                        : L"");
    // The size the server gives a time type is its digits of a second's fraction (up to 6). The
    // field dialog proposes sizes of old servers' display widths (TIME 6, TIMESTAMP 14), which
    // are none; a TIMESTAMP's size up to 6 typed there is a fraction.
    if (IsOneOf(m_sType, {L"DATETIME", L"TIME", L"TIMESTAMP"}))
    {
        const bool bFraction = m_bUseDimension && m_nSize > 0 && m_nSize <= 6 && (!m_bNew || m_sType == L"TIMESTAMP");
        return sName + (bFraction ? sSize : L"");
    }
    if (m_sType == L"YEAR")
        return sName + (m_bUseDimension && m_nSize == 4 ? sSize : L"");
    if (m_sType == L"CHAR" || m_sType == L"VARCHAR")
        return sName + sSize;
    if (m_sType == L"ENUM" || m_sType == L"SET")
        return sName + L"(" + GetQuotedValues(connection) + L")";
    return sName;
}

std::wstring CSQLField::GetAttributes(const CSQLConnectionThread& connection) const
{
    const std::wstring& d = m_sDefault;
    const bool bGiven = !d.empty();
    const auto quote = [&](const std::wstring& s) { return QuoteText(connection, s); };
    std::wstring s;
    if (IsNumericType(m_sType))
    {
        if (m_bUnsigned)
            s += L" unsigned";
        if (m_bZerofill)
            s += L" zerofill";
        if (m_bAutoIncrement)
            s += L" auto_increment";
        s += L" ";
        if (m_bAutoIncrement)
            return s;
        // Bare only as a number: a typed default is never SQL text.
        const std::wstring sValue = bGiven ? (IsNumber(d) || IsNullWord(d) ? d : quote(d)) : std::wstring();
        if (m_bNotNull)
            s += bGiven ? L"NOT NULL default " + sValue : L" NOT NULL default 0";
        else
            s += bGiven ? L"default " + sValue : L"default NULL";
        return s;
    }
    if (IsOneOf(m_sType, {L"DATE", L"DATETIME", L"TIME", L"YEAR"}))
    {
        const bool bBare = bGiven && ((m_sType == L"DATETIME" && IsCurrentTimeDefault(d)) || IsNullWord(d));
        const std::wstring sValue = bBare ? d : quote(d);
        if (m_bNotNull)
        {
            if (bGiven)
                return L"NOT NULL default " + sValue;
            return m_sType == L"DATE"       ? L"NOT NULL default '0000-00-00'"
                   : m_sType == L"DATETIME" ? L"NOT NULL default '0000-00-00 00:00:00'"
                   : m_sType == L"TIME"     ? L"NOT NULL default '00:00:00'"
                                            : L"NOT NULL default '0000'";
        }
        return bGiven ? L"default " + sValue : L"default NULL";
    }
    if (m_sType == L"TIMESTAMP")
    {
        const std::wstring sValue = bGiven && (IsCurrentTimeDefault(d) || IsNullWord(d)) ? d : quote(d);
        if (m_bNotNull)
            return bGiven ? L"NOT NULL default " + sValue : L"NOT NULL default '0000-00-00 00:00:00'";
        // Said outright: whether a bare timestamp takes NULL depends on the server's settings.
        return bGiven ? L"NULL default " + sValue : L"NULL";
    }
    const std::wstring sCollation = IsPlainName(m_sCollation) ? L" COLLATE '" + m_sCollation + L"'" : L"";
    if (m_sType == L"CHAR" || m_sType == L"VARCHAR")
    {
        if (m_bNotNull)
            s = bGiven ? L"NOT NULL default " + quote(d) : L"NOT NULL default ''";
        else
            s = bGiven ? L"default " + quote(d) : L"default NULL";
        return s + sCollation;
    }
    if (IsBlobOrTextType(m_sType))
    {
        if (m_bNotNull)
            s = bGiven ? L"NOT NULL default " + quote(d) : L"NOT NULL";
        else if (bGiven)
            s = L"default " + quote(d);
        return s + sCollation;
    }
    if (m_sType == L"ENUM" || m_sType == L"SET")
    {
        if (m_bNotNull)
            return L"NOT NULL default " + quote(bGiven ? d : GetFirstValue());
        return bGiven ? L"default " + quote(d) : L"";
    }
    // A type the table lacks, as the server declared it: its NULL rule and default stay.
    if (m_bNew)
        return {};
    s = m_bNotNull ? L"NOT NULL" : L"NULL";
    if (bGiven)
        s += L" default " + (IsNumber(d) || IsNullWord(d) || IsBitOrHexLiteral(d) ? d : quote(d));
    return s;
}

std::wstring CSQLField::GetDefinition(const CSQLConnectionThread& connection) const
{
    return QuoteIdent(m_sName) + L" " + GetTypeDeclaration(connection) + L" " + GetAttributes(connection);
}

int CSQLField::GetMySQLType() const
{
    static const struct
    {
        const wchar_t* pszName;
        int nCode;
    } kCodes[] = {{L"TINYINT", 1},     {L"SMALLINT", 2},    {L"MEDIUMINT", 3},   {L"INTEGER", 3},
                  {L"BIGINT", 3},      {L"FLOAT", 4},       {L"DOUBLE", 5},      {L"DECIMAL", 0},
                  {L"DATE", 10},       {L"DATETIME", 12},   {L"TIMESTAMP", 7},   {L"TIME", 11},
                  {L"YEAR", 13},       {L"CHAR", 254},      {L"VARCHAR", 253},   {L"TINYBLOB", 249},
                  {L"TINYTEXT", 249},  {L"TEXT", 249},      {L"BLOB", 250},      {L"MEDIUMBLOB", 250},
                  {L"MEDIUMTEXT", 250}, {L"LONGBLOB", 251}, {L"LONGTEXT", 251},  {L"ENUM", 247},
                  {L"SET", 248}};
    for (const auto& code : kCodes)
        if (m_sType == code.pszName)
            return code.nCode;
    if (m_bNew)
        throw QM::Base::CCriticalError("Undefined mysql type", __LINE__, kUnitMySQLField);
    return FieldType::VarString;
}

bool CSQLField::IsBlob() const
{
    return IsOneOf(m_sType, {L"BLOB", L"MEDIUMBLOB", L"LONGBLOB"});
}

std::wstring CSQLField::GetFirstValue() const
{
    const auto it = std::find_if(m_aValues.begin(), m_aValues.end(), [](const std::wstring& s) { return !s.empty(); });
    return it == m_aValues.end() ? std::wstring() : *it;
}

std::wstring CSQLField::GetQuotedValues(const CSQLConnectionThread& connection) const
{
    std::wstring s;
    for (const std::wstring& sValue : m_aValues)
    {
        if (!s.empty())
            s += L", ";
        s += QuoteText(connection, sValue);
    }
    return s;
}

} // namespace DbDesk
