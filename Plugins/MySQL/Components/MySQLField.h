#pragma once
// The column types the client knows and one column of a table: the server's type text read into
// its parts, the column definition written back for CREATE TABLE and ALTER TABLE, and the
// client library's field-type code of a type.
//
// Type names are compared exactly (upper case, as the table writes them). A column the server
// describes with a type the table lacks (bit, varbinary, geometry...) keeps the server's type text
// as its declaration, so that a definition built from it declares the same type again.
//
// Every name goes into SQL through QuoteIdent and every value through the connection's QuoteText:
// a default or an ENUM value is never copied into the statement as it was typed.

#include <string>
#include <vector>

namespace DbDesk
{

class CSQLConnectionThread;

inline constexpr const char* kUnitMySQLField = "..\\Components\\MySQLField";

// The client library's field-type codes (enum_field_types) and the result-column flags the
// client reads.
namespace FieldType
{
inline constexpr int Decimal = 0, Tiny = 1, Short = 2, Long = 3, Float = 4, Double = 5, Null = 6, Timestamp = 7,
                     LongLong = 8, Int24 = 9, Date = 10, Time = 11, DateTime = 12, Year = 13, VarChar = 15,
                     Bit = 16, Json = 245, NewDecimal = 246, Enum = 247, Set = 248, TinyBlob = 249,
                     MediumBlob = 250, LongBlob = 251, Blob = 252, VarString = 253, String = 254,
                     Geometry = 255;
} // namespace FieldType
namespace FieldFlag
{
inline constexpr unsigned NotNull = 1, PrimaryKey = 2, UniqueKey = 4, MultipleKey = 8, Blob = 16, Unsigned = 32,
                          Zerofill = 64, Binary = 128, Enum = 256, AutoIncrement = 512;
} // namespace FieldFlag
// The character set number of binary strings: a column of it holds bytes, not text.
inline constexpr unsigned kBinaryCharset = 63;

// One row of the type table: what the field dialog enables for the type.
struct SSQLFieldType
{
    std::wstring m_sName;
    int m_bHasSize;
    int m_nDefaultSize;
    int m_bHasPrecision;
    int m_nDefaultPrecision;
    int m_bNumericOptions;
    int m_bBinaryOption;
    int m_bHasValues;
    int m_bKeyOptions;
};

// The 25 types in the order the field dialog lists them.
extern const std::vector<SSQLFieldType> g_aFieldTypes;
// The row of a type name; null for a name the table lacks.
const SSQLFieldType* FindFieldType(const std::wstring& sName);

// The current time as a date column's default, as typed or as the server lists it
// ("CURRENT_TIMESTAMP", "current_timestamp(3)", NOW() and their kin): SQL, not a value.
bool IsCurrentTimeDefault(const std::wstring& sDefault);

class CSQLField
{
public:
    // A new column of the field dialog.
    CSQLField();
    // A row of the server's column listing (SHOW COLUMNS: Field, Type, Null, Key, Default,
    // Extra); a NULL default is an empty text.
    CSQLField(const std::wstring& sField, const std::wstring& sType, const std::wstring& sNull,
              const std::wstring& sKey, const std::wstring& sDefault, const std::wstring& sExtra);

    // Reads a type text such as "int(11) unsigned", "double unsigned" or "enum('a','b''c')": the
    // name is the text up to the first blank or "(".
    void ParseType(const std::wstring& sTypeText);

    // The column definition: the quoted name, the type and the attributes. Values and defaults
    // are quoted for the connection (which must be open).
    std::wstring GetDefinition(const CSQLConnectionThread& connection) const;
    std::wstring GetTypeDeclaration(const CSQLConnectionThread& connection) const;
    std::wstring GetAttributes(const CSQLConnectionThread& connection) const;

    // The client library's field-type code of the type (MEDIUMINT and BIGINT give 3, BLOB and
    // MEDIUMTEXT 250); a type the server described that the table lacks gives 253 (text). A
    // name the table lacks on a column made in the client raises QM::Base::CCriticalError.
    int GetMySQLType() const;
    // BLOB, MEDIUMBLOB or LONGBLOB.
    bool IsBlob() const;
    bool IsAutoIncrement() const { return m_bAutoIncrement != 0; }
    bool IsUnique() const { return m_bUnique != 0; }
    // The first non-empty ENUM or SET value (empty when there is none).
    std::wstring GetFirstValue() const;
    // The values, each quoted for the connection, joined by ", ".
    std::wstring GetQuotedValues(const CSQLConnectionThread& connection) const;

    std::wstring m_sName;
    std::wstring m_sType;
    int m_nSize = 0;
    int m_nPrecision = 0;
    std::wstring m_sDefault;
    // The ENUM or SET values, each as the server holds it.
    std::vector<std::wstring> m_aValues;
    int m_bUseDimension = 1;
    int m_bNotNull = 0;
    int m_bUnsigned = 0;
    int m_bZerofill = 0;
    int m_bUnique = 0;
    int m_bAutoIncrement = 0;
    int m_bPrimaryKey = 0;
    int m_bBinary = 0;
    std::wstring m_sCollation;
    int m_bNew = 1;
    // The type text as the server gave it (empty for a column made in the client).
    std::wstring m_sServerType;
};

} // namespace DbDesk
