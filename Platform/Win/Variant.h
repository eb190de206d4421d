#pragma once
// A plain variant value as OLE Automation speaks of cell values: a kind (VT_*) and the value
// of that kind. VT_EMPTY (no type) stands for a database NULL. Strings are wide strings,
// dates are OLE dates (days since 30 December 1899, the time of day as the fraction), binary
// values are bytes. Free of any toolkit header, so shared interfaces may use it.

#include "Win/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Win
{

using VARTYPE = std::uint16_t;
using DATE = double;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_ARRAY = 0x2000;
// Binary values: an array of bytes.
constexpr VARTYPE VT_BYTES = VT_ARRAY | VT_UI1;

struct VARIANT
{
    VARTYPE vt = VT_EMPTY;
    std::int32_t lVal = 0;
    std::int64_t llVal = 0;
    double dblVal = 0;
    DATE date = 0;
    std::wstring bstrVal;
    std::vector<BYTE> bytes;

    VARIANT() = default;
    static VARIANT FromI4(std::int32_t n);
    static VARIANT FromI8(std::int64_t n);
    static VARIANT FromR8(double d);
    static VARIANT FromDate(DATE d);
    static VARIANT FromString(std::wstring s);
    static VARIANT FromBytes(std::vector<BYTE> a);

    bool IsEmpty() const { return vt == VT_EMPTY; }
    // Back to VT_EMPTY, every value cleared.
    void Clear() { *this = VARIANT(); }

    friend bool operator==(const VARIANT& a, const VARIANT& b);
};

// A calendar date and a time of day (proleptic Gregorian calendar, no time zone).
struct SDateTimeParts
{
    int nYear = 1899;
    int nMonth = 12;
    int nDay = 30;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
};

// The OLE date of a date and time; a day before 30 December 1899 counts backwards with the
// time still adding forwards (as OLE dates do).
DATE DateFromParts(const SDateTimeParts& parts);
// The date and time of an OLE date, rounded to the second.
SDateTimeParts PartsFromDate(DATE date);

} // namespace Win
