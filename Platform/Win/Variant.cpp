#include "Win/Variant.h"

#include <cmath>

namespace Win
{

VARIANT VARIANT::FromI4(std::int32_t n)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

VARIANT VARIANT::FromI8(std::int64_t n)
{
    VARIANT v;
    v.vt = VT_I8;
    v.llVal = n;
    return v;
}

VARIANT VARIANT::FromR8(double d)
{
    VARIANT v;
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}

VARIANT VARIANT::FromDate(DATE d)
{
    VARIANT v;
    v.vt = VT_DATE;
    v.date = d;
    return v;
}

VARIANT VARIANT::FromString(std::wstring s)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = std::move(s);
    return v;
}

VARIANT VARIANT::FromBytes(std::vector<BYTE> a)
{
    VARIANT v;
    v.vt = VT_BYTES;
    v.bytes = std::move(a);
    return v;
}

bool operator==(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt)
    {
    case VT_I4:
        return a.lVal == b.lVal;
    case VT_I8:
        return a.llVal == b.llVal;
    case VT_R8:
        return a.dblVal == b.dblVal;
    case VT_DATE:
        return a.date == b.date;
    case VT_BSTR:
        return a.bstrVal == b.bstrVal;
    case VT_BYTES:
        return a.bytes == b.bytes;
    default:
        return true;
    }
}

namespace
{
// Days from 1 March of year 0 (civil calendar) to the date, after H. Hinnant's algorithm.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// Day 0 of OLE dates, counted from the Unix epoch.
const std::int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);
} // namespace

DATE DateFromParts(const SDateTimeParts& p)
{
    const std::int64_t nDays = DaysFromCivil(p.nYear, unsigned(p.nMonth), unsigned(p.nDay)) - kOleEpoch;
    const double dTime = (p.nHour * 3600.0 + p.nMinute * 60.0 + p.nSecond) / 86400.0;
    // Before day 0 the whole part counts back and the fraction still forwards.
    return nDays >= 0 ? double(nDays) + dTime : double(nDays) - dTime;
}

SDateTimeParts PartsFromDate(DATE date)
{
    SDateTimeParts p;
    if (!std::isfinite(date))
        return p;
    const double dWhole = std::trunc(date);
    std::int64_t nDays = std::int64_t(dWhole);
    std::int64_t nSeconds = std::llround(std::fabs(date - dWhole) * 86400.0);
    if (nSeconds >= 86400)
    {
        nSeconds -= 86400;
        nDays += date < 0 ? -1 : 1;
    }
    CivilFromDays(nDays + kOleEpoch, p.nYear, p.nMonth, p.nDay);
    p.nHour = int(nSeconds / 3600);
    p.nMinute = int(nSeconds / 60 % 60);
    p.nSecond = int(nSeconds % 60);
    return p;
}

} // namespace Win
