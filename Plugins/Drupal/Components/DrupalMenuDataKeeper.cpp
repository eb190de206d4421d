#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"

#include "Lib/pluginkit/ProjectCache.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Win/CodePage.h"
#include "Win/Utf8.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <limits>

namespace Drupal
{

std::uint32_t CMenuPathIndex::FileNumber(const std::wstring& sFile)
{
    const auto [it, bNew] = m_fileNumbers.try_emplace(sFile, static_cast<std::uint32_t>(m_aFiles.size()));
    if (bNew)
        m_aFiles.push_back(sFile);
    return it->second;
}

void CMenuPathIndex::Put(const std::wstring& sPath, const SMenuPathRecord& record)
{
    m_entries.insert_or_assign(Win::ToUtf8(sPath), SEntry{Win::ToUtf8(record.sFunction), FileNumber(record.sFile), record.x1,
                                                          record.y1, record.x2, record.y2});
}

SMenuPathRecord CMenuPathIndex::Record(const SEntry& entry) const
{
    return {File(entry.nFile), Win::FromUtf8(entry.sFunction), entry.x1, entry.y1, entry.x2, entry.y2};
}

void CDrupalMenuDataKeeper::Merge(const MenuPathMap& entries)
{
    std::lock_guard lock(m_mutex);
    for (const auto& [sPath, record] : entries)
        m_index.Put(sPath, record);
}

void CDrupalMenuDataKeeper::Assign(const MenuPathMap& entries)
{
    CMenuPathIndex index;
    for (const auto& [sPath, record] : entries)
        index.Put(sPath, record);
    Assign(std::move(index));
}

void CDrupalMenuDataKeeper::Assign(CMenuPathIndex index)
{
    std::lock_guard lock(m_mutex);
    m_index = std::move(index);
}

void CDrupalMenuDataKeeper::Clear()
{
    std::lock_guard lock(m_mutex);
    m_index = {};
}

MenuPathMap CDrupalMenuDataKeeper::Copy() const
{
    std::lock_guard lock(m_mutex);
    MenuPathMap entries;
    for (const auto& [sPath, entry] : m_index.m_entries)
        entries.emplace_hint(entries.end(), Win::FromUtf8(sPath), m_index.Record(entry));
    return entries;
}

std::size_t CDrupalMenuDataKeeper::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_index.m_entries.size();
}

std::vector<std::pair<std::wstring, std::wstring>> CDrupalMenuDataKeeper::GetPathFunctions() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<std::wstring, std::wstring>> aPairs;
    aPairs.reserve(m_index.m_entries.size());
    for (const auto& [sPath, entry] : m_index.m_entries)
        aPairs.emplace_back(Win::FromUtf8(sPath), Win::FromUtf8(entry.sFunction));
    return aPairs;
}

SMenuPathRecord CDrupalMenuDataKeeper::Find(const std::wstring& sPath) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_index.m_entries.find(Win::ToUtf8(sPath));
    if (it == m_index.m_entries.end())
        throw CDrupalExeption(L"Can not find menu path", __LINE__, __FILE__);
    return m_index.Record(it->second);
}

std::wstring CDrupalMenuDataKeeper::FormatElement(const std::function<bool(const std::wstring& sFile)>& fnKeep) const
{
    std::lock_guard lock(m_mutex);
    return FormatMenuPathElement(m_index, fnKeep);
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

void AppendMenuPathData(std::wstring& sOut, std::wstring_view sFile, std::wstring_view sFunction,
                        std::initializer_list<std::int32_t> numbers)
{
    sOut += sFile;
    sOut += L';';
    sOut += sFunction;
    sOut += L';';
    for (const std::int32_t n : numbers)
    {
        AppendNumber(sOut, n);
        sOut += L';';
    }
}

} // namespace

std::wstring FormatMenuPathData(const SMenuPathRecord& record)
{
    std::wstring s;
    AppendMenuPathData(s, record.sFile, record.sFunction, {record.x1, record.y1, record.x2, record.y2});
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
// as all that stands before them. False when the data has fewer.
template <class Char> bool SplitData(std::basic_string_view<Char> sData, SMenuPathFields<Char>& fields)
{
    if (sData.size() < 6 || sData.back() != ';')
        return false;
    // The five ";" before the last, from the right, in one pass: before y2, x2, y1, x1 and
    // between the file and the function.
    std::size_t aSemis[5];
    std::size_t nFound = 0;
    for (std::size_t i = sData.size() - 1; nFound < 5 && i-- > 0;)
        if (sData[i] == Char(';'))
            aSemis[nFound++] = i;
    if (nFound < 5)
        return false;
    using View = std::basic_string_view<Char>;
    auto Field = [&](std::size_t nAfter, std::size_t nEnd) { return View(sData.data() + nAfter + 1, nEnd - nAfter - 1); };
    fields.sFile = View(sData.data(), aSemis[4]);
    fields.sFunction = Field(aSemis[4], aSemis[3]);
    fields.x1 = ReadNumberField(Field(aSemis[3], aSemis[2]));
    fields.y1 = ReadNumberField(Field(aSemis[2], aSemis[1]));
    fields.x2 = ReadNumberField(Field(aSemis[1], aSemis[0]));
    fields.y2 = ReadNumberField(Field(aSemis[0], sData.size() - 1));
    return true;
}

} // namespace

std::optional<SMenuPathRecord> ParseMenuPathData(std::wstring_view sData)
{
    SMenuPathFields<wchar_t> fields;
    if (!SplitData(sData, fields))
        return std::nullopt;
    return SMenuPathRecord{std::wstring(fields.sFile), std::wstring(fields.sFunction), fields.x1, fields.y1, fields.x2, fields.y2};
}

bool SplitMenuPathData(std::string_view sUtf8Data, SMenuPathDataFields& fields)
{
    return SplitData(sUtf8Data, fields);
}

std::wstring FormatMenuPathElement(const CMenuPathIndex& index, const std::function<bool(const std::wstring&)>& fnKeep)
{
    // By file in the order of the files' names, then by path within a file; each file asked once.
    std::vector<std::vector<const CMenuPathIndex::Entries::value_type*>> byFile(index.FileCount());
    for (const auto& entry : index.m_entries)
        byFile[entry.second.nFile].push_back(&entry);
    std::vector<std::uint32_t> aFiles;
    for (std::uint32_t nFile = 0; nFile < byFile.size(); ++nFile)
        if (!byFile[nFile].empty())
            aFiles.push_back(nFile);
    std::sort(aFiles.begin(), aFiles.end(), [&](std::uint32_t a, std::uint32_t b) { return index.File(a) < index.File(b); });
    std::wstring s = L"<dplmenupath>\n";
    // About what a path of a module's menu takes, so that the text grows a few times at most.
    s.reserve(index.m_entries.size() * 160);
    std::wstring sText;
    std::wstring sFunction;
    std::wstring sData;
    for (const std::uint32_t nFile : aFiles)
    {
        const std::wstring& sFile = index.File(nFile);
        if (fnKeep && !fnKeep(sFile))
            continue;
        s += L"<drupalfile";
        QM::PluginKit::AppendCacheAttribute(s, L"name", sFile);
        s += L">\n";
        for (const CMenuPathIndex::Entries::value_type* pEntry : byFile[nFile])
        {
            s += L"<pathfunc";
            sText.clear();
            Win::AppendFromUtf8(pEntry->first, sText);
            QM::PluginKit::AppendCacheAttribute(s, L"path", sText);
            sData.clear();
            const CMenuPathIndex::SEntry& entry = pEntry->second;
            sFunction.clear();
            Win::AppendFromUtf8(entry.sFunction, sFunction);
            AppendMenuPathData(sData, sFile, sFunction, {entry.x1, entry.y1, entry.x2, entry.y2});
            QM::PluginKit::AppendCacheAttribute(s, L"data", sData);
            s += L"/>\n";
        }
        s += L"</drupalfile>\n";
    }
    s += L"</dplmenupath>";
    return s;
}

} // namespace Drupal
