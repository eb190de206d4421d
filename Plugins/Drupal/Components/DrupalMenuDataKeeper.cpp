#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"

#include "Plugins/Drupal/Components/DrupalExeption.h"

#include <algorithm>
#include <cwchar>
#include <limits>

namespace Drupal
{

std::vector<std::pair<std::wstring, std::wstring>> CDrupalMenuDataKeeper::GetPathFunctions() const
{
    std::vector<std::pair<std::wstring, std::wstring>> aPairs;
    for (const auto& [sPath, record] : Copy())
        aPairs.emplace_back(sPath, record.sFunction);
    return aPairs;
}

SMenuPathRecord CDrupalMenuDataKeeper::Find(const std::wstring& sPath) const
{
    std::optional<SMenuPathRecord> record = Lookup(sPath);
    if (!record)
        throw CDrupalExeption(L"Can not find menu path", __LINE__, __FILE__);
    return *record;
}

namespace
{

// std::to_wstring goes through the wide printf, a tenth of a 50,000-path write.
void AppendNumber(std::wstring& sOut, std::int32_t n)
{
    wchar_t aDigits[12];
    int nAt = 12;
    std::uint32_t u = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    do
    {
        aDigits[--nAt] = static_cast<wchar_t>(L'0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0)
        aDigits[--nAt] = L'-';
    sOut.append(aDigits + nAt, aDigits + 12);
}

void AppendMenuPathData(std::wstring& sOut, const SMenuPathRecord& record)
{
    sOut += record.sFile;
    sOut += L';';
    sOut += record.sFunction;
    sOut += L';';
    for (const std::int32_t n : {record.x1, record.y1, record.x2, record.y2})
    {
        AppendNumber(sOut, n);
        sOut += L';';
    }
}

} // namespace

std::wstring FormatMenuPathData(const SMenuPathRecord& record)
{
    std::wstring s;
    AppendMenuPathData(s, record);
    return s;
}

namespace
{

// A field's number as wcstol reads it (leading blanks, a sign, the digits up to the first other
// character, 0 for none, the long range's bound on overflow), cut to 32 bits as before; without
// a string made for each field.
template <class Char> std::int32_t ReadNumberField(std::basic_string_view<Char> s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool bNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        bNegative = s[i++] == '-';
    constexpr unsigned long long kLimit = static_cast<unsigned long long>(std::numeric_limits<long>::max()) + 1;
    unsigned long long nValue = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        nValue = nValue > kLimit / 10 ? kLimit : std::min(nValue * 10 + static_cast<unsigned>(s[i] - '0'), kLimit);
    long nLong = 0;
    if (!bNegative)
        nLong = static_cast<long>(std::min(nValue, kLimit - 1));
    else
        nLong = nValue == kLimit ? std::numeric_limits<long>::min() : -static_cast<long>(nValue);
    return static_cast<std::int32_t>(nLong);
}

// Six fields, each followed by ";": from the right, four numbers, the function, and the file
// as all that stands before them. fnText makes a text field's string.
template <class Char, class FnText>
std::optional<SMenuPathRecord> ParseData(std::basic_string_view<Char> sData, FnText&& fnText)
{
    if (sData.size() < 6 || sData.back() != ';')
        return std::nullopt;
    // The five ";" before the last, from the right, in one pass: before y2, x2, y1, x1 and
    // between the file and the function.
    std::size_t aSemis[5] = {};
    std::size_t nFound = 0;
    for (std::size_t i = sData.size() - 1; nFound < 5 && i-- > 0;)
        if (sData[i] == Char(';'))
            aSemis[nFound++] = i;
    if (nFound < 5)
        return std::nullopt;
    using View = std::basic_string_view<Char>;
    auto Field = [&](std::size_t nAfter, std::size_t nEnd) { return View(sData.data() + nAfter + 1, nEnd - nAfter - 1); };
    const std::int32_t aNumbers[4] = {ReadNumberField(Field(aSemis[3], aSemis[2])), ReadNumberField(Field(aSemis[2], aSemis[1])),
                                      ReadNumberField(Field(aSemis[1], aSemis[0])),
                                      ReadNumberField(Field(aSemis[0], sData.size() - 1))};
    SMenuPathRecord record;
    fnText(View(sData.data(), aSemis[4]), record.sFile);
    fnText(Field(aSemis[4], aSemis[3]), record.sFunction);
    record.x1 = aNumbers[0];
    record.y1 = aNumbers[1];
    record.x2 = aNumbers[2];
    record.y2 = aNumbers[3];
    return record;
}

} // namespace

std::optional<SMenuPathRecord> ParseMenuPathData(std::wstring_view sData)
{
    return ParseData(sData, [](std::wstring_view sText, std::wstring& sOut) { sOut.assign(sText); });
}

std::optional<SMenuPathRecord> ParseMenuPathData(std::string_view sUtf8Data,
                                                 const std::function<void(std::string_view, std::wstring&)>& fnText)
{
    return ParseData(sUtf8Data, fnText);
}

std::wstring FormatMenuPathElement(const MenuPathMap& entries, const std::function<bool(const std::wstring&)>& fnKeep)
{
    // By file, then by path within a file; each file asked once.
    std::map<std::wstring_view, std::vector<const MenuPathMap::value_type*>> byFile;
    for (const auto& entry : entries)
        byFile[entry.second.sFile].push_back(&entry);
    std::wstring s = L"<dplmenupath>\n";
    // About what a path of a module's menu takes, so that the text grows a few times at most.
    s.reserve(entries.size() * 160);
    std::wstring sData;
    for (const auto& [sFile, aEntries] : byFile)
    {
        if (fnKeep && !fnKeep(aEntries.front()->second.sFile))
            continue;
        s += L"<drupalfile";
        QM::PluginKit::AppendCacheAttribute(s, L"name", sFile);
        s += L">\n";
        for (const MenuPathMap::value_type* pEntry : aEntries)
        {
            s += L"<pathfunc";
            QM::PluginKit::AppendCacheAttribute(s, L"path", pEntry->first);
            sData.clear();
            AppendMenuPathData(sData, pEntry->second);
            QM::PluginKit::AppendCacheAttribute(s, L"data", sData);
            s += L"/>\n";
        }
        s += L"</drupalfile>\n";
    }
    s += L"</dplmenupath>";
    return s;
}

} // namespace Drupal
