#include "Plugins/Blogstead/Components/Theme/SampleData.h"

#include <cwchar>

namespace Blogstead
{

std::vector<SSampleAuthor> SampleAuthors()
{
    return {
        {L"Author1", L"FirstName1", L"SecondName1", L"5"},
        {L"Author2", L"FirstName2", L"SecondName2", L"8"},
        {L"Author3", L"FirstName3", L"SecondName3", L"0"},
        {L"Author4", L"FirstName4", L"SecondName4", L"1"},
    };
}

SSampleBookmarks SampleBookmarks()
{
    SSampleBookmarks bookmarks;
    bookmarks.m_categories = {
        {L"Bookmark1", L"Bookmark2", L"Bookmark3"},
        {L"Bookmark4", L"Bookmark5"},
        {L"Bookmark1", L"Bookmark4", L"Bookmark6"},
    };
    bookmarks.m_all = {L"Bookmark1", L"Bookmark2", L"Bookmark3", L"Bookmark4", L"Bookmark5", L"Bookmark6"};
    return bookmarks;
}

SSampleCategoryTree SampleCategories()
{
    SSampleCategoryTree top;
    SSampleCategoryTree& root1 = top.Add({L"Root_Category1", L"5"});
    root1.Add({L"Child_Category1", L"2"}).Add({L"Child_Category11", L"1"}).Add({L"Child_Category111", L"1"});
    root1.Add({L"Child_Category2", L"3"});
    root1.Add({L"Child_Category3", L"0"});
    top.Add({L"Root_Category2", L"7"});
    top.Add({L"Root_Category3", L"2"});
    return top;
}

SSamplePageTree SamplePages()
{
    SSamplePageTree top;
    SSamplePageTree& root1 = top.Add({L"Root_Page1", L"January 1, 2009", L"April 1, 2009"});
    root1.Add({L"Child_Page1", L"January 1, 2009", L"April 1, 2009"})
        .Add({L"Child_Page11", L"January 5, 2009", L"April 5, 2009"})
        .Add({L"Child_Page111", L"January 6, 2009", L"April 6, 2009"});
    root1.Add({L"Child_Page2", L"January 2, 2009", L"April 2, 2009"});
    root1.Add({L"Child_Page3", L"January 2, 2009", L"April 2, 2009"});
    top.Add({L"Root_Page2", L"January 8, 2009", L"April 8, 2009"});
    top.Add({L"Root_Page3", L"January 10, 2009", L"April 10, 2009"});
    return top;
}

SSampleComments SampleComments()
{
    return {
        {L"Comment 1(comment)", L"Comment 2(comment)", L"Comment 3(comment)"},
        {L"Comment 4(trackback)", L"Comment 5(trackback)"},
        {L"Comment 6(pingback)", L"Comment 7(pingback)"},
    };
}

SSampleTags SampleTags()
{
    SSampleTags tags;
    tags.m_byName = {{L"Tag1", 3}, {L"Tag2", 1}, {L"Tag3", 5}, {L"Tag4", 6}, {L"Tag5", 2}};
    tags.m_byCount = {{L"Tag2", 1}, {L"Tag5", 2}, {L"Tag1", 3}, {L"Tag3", 5}, {L"Tag4", 6}};
    tags.m_random = {2, 4, 1, 3, 0};
    return tags;
}

std::vector<std::wstring> SamplePostPages()
{
    return {L"1", L"2", L"3", L"4"};
}

namespace
{

long Number(const std::wstring& s)
{
    return std::wcstol(s.c_str(), nullptr, 10);
}

std::wstring TwoDigits(const std::wstring& s)
{
    return s.size() < 2 ? L"0" + s : s;
}

std::wstring Padded(long n, std::size_t nWidth)
{
    std::wstring s = std::to_wstring(n < 0 ? -n : n);
    if (s.size() < nWidth)
        s.insert(0, nWidth - s.size(), L'0');
    return n < 0 ? L"-" + s : s;
}

// Days from 1970-01-01 of a day of the proleptic Gregorian calendar.
long DaysFromCivil(long y, long m, long d)
{
    y -= m <= 2 ? 1 : 0;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool IsLeap(long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// What the letters beyond the stored texts need: the moment as numbers.
struct SMoment
{
    long nYear, nMonth, nDay, nHour, nMinute, nSecond;
    long nDays;     // since 1970-01-01
    long nWeekDay;  // 0 Sunday .. 6 Saturday
    long nYearDay;  // 0-based
    long nIsoYear, nIsoWeek;

    explicit SMoment(const SSampleDate& date)
        : nYear(Number(date.m_sYear)), nMonth(Number(date.m_sMonth)), nDay(Number(date.m_sDay)),
          nHour(Number(date.m_sHour24)), nMinute(Number(date.m_sMinutes)), nSecond(Number(date.m_sSeconds))
    {
        nDays = DaysFromCivil(nYear, nMonth, nDay);
        nWeekDay = ((nDays % 7) + 11) % 7; // 1970-01-01 was a Thursday
        nYearDay = nDays - DaysFromCivil(nYear, 1, 1);
        // ISO 8601: the week holding the year's first Thursday is week 1.
        const long nIsoDay = nWeekDay == 0 ? 7 : nWeekDay;
        const long nThursday = nDays - nIsoDay + 4;
        const long nThursdayYear = nYear + (nThursday < DaysFromCivil(nYear, 1, 1) ? -1 : 0) +
                                   (nThursday >= DaysFromCivil(nYear + 1, 1, 1) ? 1 : 0);
        nIsoYear = nThursdayYear;
        nIsoWeek = (nThursday - DaysFromCivil(nThursdayYear, 1, 1)) / 7 + 1;
    }
    long DaysInMonth() const
    {
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return nMonth == 2 && IsLeap(nYear) ? 29 : (nMonth >= 1 && nMonth <= 12 ? kDays[nMonth - 1] : 0);
    }
    long Timestamp() const { return nDays * 86400 + nHour * 3600 + nMinute * 60 + nSecond; }
};

std::wstring Upper(std::wstring s)
{
    // Only the meridiem is upper-cased, and it is ASCII: no locale enters the preview.
    for (wchar_t& ch : s)
        if (ch >= L'a' && ch <= L'z')
            ch = static_cast<wchar_t>(ch - L'a' + L'A');
    return s;
}

} // namespace

std::wstring FormatDate(const SSampleDate& date, const std::wstring& sFormat)
{
    const SMoment t(date);
    const auto Iso = [&]
    {
        return Padded(t.nYear, 4) + L"-" + TwoDigits(date.m_sMonth) + L"-" + TwoDigits(date.m_sDay) + L"T" +
               TwoDigits(date.m_sHour24) + L":" + TwoDigits(date.m_sMinutes) + L":" + TwoDigits(date.m_sSeconds) + L"+00:00";
    };
    std::wstring s;
    for (std::size_t i = 0; i < sFormat.size(); ++i)
    {
        switch (const wchar_t ch = sFormat[i])
        {
        case L'd': s += TwoDigits(date.m_sDay); break;
        case L'D': s += date.m_sShortDay; break;
        case L'j': s += date.m_sDay; break;
        case L'l': s += date.m_sLongDay; break;
        case L'N': s += date.m_sIsoWeekDay; break;
        case L'S': s += date.m_sDaySuffix; break;
        case L'w': s += std::to_wstring(t.nWeekDay); break;
        case L'z': s += std::to_wstring(t.nYearDay); break;
        case L'W': s += Padded(t.nIsoWeek, 2); break;
        case L'F': s += date.m_sLongMonth; break;
        case L'm': s += TwoDigits(date.m_sMonth); break;
        case L'M': s += date.m_sShortMonth; break;
        case L'n': s += date.m_sMonth; break;
        case L't': s += std::to_wstring(t.DaysInMonth()); break;
        case L'L': s += IsLeap(t.nYear) ? L"1" : L"0"; break;
        case L'o': s += std::to_wstring(t.nIsoYear); break;
        case L'X': s += (t.nYear < 0 ? L"-" : L"+") + Padded(t.nYear < 0 ? -t.nYear : t.nYear, 4); break;
        case L'x': s += t.nYear >= 10000 || t.nYear < 0 ? (t.nYear < 0 ? L"-" : L"+") + Padded(t.nYear < 0 ? -t.nYear : t.nYear, 4) : Padded(t.nYear, 4); break;
        case L'Y': s += date.m_sYear; break;
        case L'y': s += Padded(t.nYear % 100, 2); break;
        case L'a': s += date.m_sMeridiem; break;
        case L'A': s += Upper(date.m_sMeridiem); break;
        case L'B':
            // Swatch beats: the day in thousandths, counted from midnight in UTC+1.
            s += Padded(((t.nHour * 3600 + t.nMinute * 60 + t.nSecond + 3600) % 86400) * 10 / 864, 3);
            break;
        case L'g': s += date.m_sHour12; break;
        case L'G': s += date.m_sHour24; break;
        case L'h': s += TwoDigits(date.m_sHour12); break;
        case L'H': s += TwoDigits(date.m_sHour24); break;
        case L'i': s += TwoDigits(date.m_sMinutes); break;
        case L's': s += TwoDigits(date.m_sSeconds); break;
        case L'u': s += L"000000"; break;
        case L'v': s += L"000"; break;
        case L'e':
        case L'T': s += L"UTC"; break;
        case L'I':
        case L'Z': s += L"0"; break;
        case L'O': s += L"+0000"; break;
        case L'P': s += L"+00:00"; break;
        case L'p': s += L"Z"; break;
        case L'c': s += Iso(); break;
        case L'r':
            s += date.m_sShortDay + L", " + TwoDigits(date.m_sDay) + L" " + date.m_sShortMonth + L" " + date.m_sYear + L" " +
                 TwoDigits(date.m_sHour24) + L":" + TwoDigits(date.m_sMinutes) + L":" + TwoDigits(date.m_sSeconds) + L" +0000";
            break;
        case L'U': s += std::to_wstring(t.Timestamp()); break;
        case L'\\':
            // The next character as it is ("\a\t" prints "at"); a backslash at the end prints nothing.
            if (i + 1 < sFormat.size())
                s += sFormat[++i];
            break;
        default: s += ch; break;
        }
    }
    return s;
}

} // namespace Blogstead
