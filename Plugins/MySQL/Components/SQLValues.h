#pragma once
// A cell's value in its three forms: the text the server sends in a result row, the variant the
// grid shows and edits, and the SQL text written into statements. Every value survives the round
// trip: numbers are read and written in the server's own forms whatever the user's locale
// (doubles as the shortest text that reads back to the same double), DECIMAL and the unsigned
// BIGINTs beyond the signed range keep the server's digits as text, dates and times keep their
// fractions of a second, TIME stays the server's text (it spans -838:59:59 to 838:59:59), and
// binary values stay bytes, written as hex literals.
//
// Dates are read in the server's forms YYYY-MM-DD, HH:MM:SS[.ffffff] and
// YYYY-MM-DD HH:MM:SS[.ffffff]; text typed into a date cell is read in those forms first, then
// in the locale's short form.

#include "Win/Variant.h"

#include <string>
#include <string_view>

namespace DbDesk
{

class CSQLConnectionThread;
class CSQLResult;

// What the conversions need of a cell's column; the table keeps one with each cell.
struct CDBFieldInfo
{
    int m_nDecimals = -1;
    // The client library's field-type code (see FieldType).
    int m_nType = 0;
    // The value read was a date whose parts were all 0 (the server's zero date).
    int m_bZeroDate = 0;
    int m_bAutoIncrement = 0;
    int m_bUniqueKey = 0;
    // The column holds bytes, not text (binary strings and BLOBs, BIT, GEOMETRY).
    int m_bBinary = 0;
    int m_bUnsigned = 0;
};

// The description of a result column.
CDBFieldInfo FieldInfoOfResult(const CSQLResult& result, unsigned i);

// The grid's column kind of a field type: 0 none (text shown), 1 text, 2 integer, 3 floating
// point, 4 date, 6 date and time, 7 long text or bytes. TIME is text (kind 1): its values are no
// times of day.
int GetColumnKind(int nType);

// The cell value of a server text; a NULL is no call (the value stays VT_EMPTY). A text that
// does not read in the column's form is kept as text. Sets info.m_bZeroDate.
void ValueFromText(CDBFieldInfo& info, std::string_view sText, Win::VARIANT& value);
// The cell value of a column default (as the server lists it, or typed in the field dialog); a
// default of the current time leaves the value empty.
void ValueFromDefault(CDBFieldInfo& info, const std::wstring& sDefault, Win::VARIANT& value);

// The SQL text of a value for the column: NULL, a number, a hex literal, or a quoted text
// escaped for the connection (which must be open). A text is written bare only where the
// column is numeric and the text is a number of its kind.
std::wstring ToSqlText(const Win::VARIANT& value, const CDBFieldInfo& info, const CSQLConnectionThread& connection);
// The date and time of a value in the column's form, without quotes; empty for a value that is
// no date or a column that holds none.
std::wstring DateToSqlText(const Win::VARIANT& value, const CDBFieldInfo& info);
// Rewrites a text typed into a date or time cell in the server's form: an empty text becomes
// NULL (bQuoted false) for DATE, TIME and DATETIME. False when the text is no date of the
// column's kind (it is then written as typed and the server decides).
bool NormaliseDateText(const CDBFieldInfo& info, std::wstring& sText, bool& bQuoted);

} // namespace DbDesk
