#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"

#include "Plugins/Drupal/Components/DrupalExeption.h"

#include <cwchar>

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

std::wstring FormatMenuPathData(const SMenuPathRecord& record)
{
    std::wstring s = record.sFile + L";" + record.sFunction + L";";
    for (const std::int32_t n : {record.x1, record.y1, record.x2, record.y2})
        s += std::to_wstring(n) + L";";
    return s;
}

std::optional<SMenuPathRecord> ParseMenuPathData(std::wstring_view sData)
{
    // Six fields, each followed by ";": from the right, four numbers, the function, and the file
    // as all that stands before them.
    if (sData.empty() || sData.back() != L';')
        return std::nullopt;
    std::wstring_view rest = sData.substr(0, sData.size() - 1);
    std::int32_t aNumbers[4] = {0, 0, 0, 0};
    for (int i = 3; i >= 0; --i)
    {
        const std::size_t nSemi = rest.rfind(L';');
        if (nSemi == std::wstring_view::npos)
            return std::nullopt;
        const std::wstring sNumber(rest.substr(nSemi + 1));
        aNumbers[i] = static_cast<std::int32_t>(std::wcstol(sNumber.c_str(), nullptr, 10));
        rest = rest.substr(0, nSemi);
    }
    const std::size_t nSemi = rest.rfind(L';');
    if (nSemi == std::wstring_view::npos)
        return std::nullopt;
    SMenuPathRecord record;
    record.sFile = std::wstring(rest.substr(0, nSemi));
    record.sFunction = std::wstring(rest.substr(nSemi + 1));
    record.x1 = aNumbers[0];
    record.y1 = aNumbers[1];
    record.x2 = aNumbers[2];
    record.y2 = aNumbers[3];
    return record;
}

std::wstring FormatMenuPathElement(const MenuPathMap& entries)
{
    // By file, then by path within a file.
    std::map<std::wstring, std::vector<const MenuPathMap::value_type*>> byFile;
    for (const auto& entry : entries)
        byFile[entry.second.sFile].push_back(&entry);
    std::wstring s = L"<dplmenupath>\n";
    for (const auto& [sFile, aEntries] : byFile)
    {
        s += L"<drupalfile" + QM::PluginKit::CacheAttribute(L"name", sFile) + L">\n";
        for (const MenuPathMap::value_type* pEntry : aEntries)
            s += L"<pathfunc" + QM::PluginKit::CacheAttribute(L"path", pEntry->first) +
                 QM::PluginKit::CacheAttribute(L"data", FormatMenuPathData(pEntry->second)) + L"/>\n";
        s += L"</drupalfile>\n";
    }
    s += L"</dplmenupath>";
    return s;
}

} // namespace Drupal
