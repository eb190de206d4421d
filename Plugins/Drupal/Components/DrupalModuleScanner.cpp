#include "Plugins/Drupal/Components/DrupalModuleScanner.h"

#include "Lib/pluginkit/FrameworkDetect.h"
#include "Win/CharType.h"
#include "Win/File.h"

#include <string_view>

namespace Drupal
{

namespace
{

constexpr std::wstring_view kModuleEnding = L".module";

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

// "key = value": the key is the run of non-blanks just before the line's first "=" (blanks may
// stand between them), the value everything after that "=" and the blanks that follow it, so an
// address holding "=" stays whole in its value. A line without "=" gives nothing.
bool MatchInfoLine(std::wstring_view line, std::wstring_view& key, std::wstring_view& value)
{
    const std::size_t nEquals = line.find(L'=');
    if (nEquals == std::wstring_view::npos)
        return false;
    std::size_t nKeyEnd = nEquals;
    while (nKeyEnd > 0 && IsBlank(line[nKeyEnd - 1]))
        --nKeyEnd;
    std::size_t nKey = nKeyEnd;
    while (nKey > 0 && !IsBlank(line[nKey - 1]))
        --nKey;
    std::size_t nValue = nEquals + 1;
    while (nValue < line.size() && IsBlank(line[nValue]))
        ++nValue;
    key = line.substr(nKey, nKeyEnd - nKey);
    value = line.substr(nValue);
    return true;
}

// The path from its first component named "modules" on; the whole path without one.
std::wstring FromModulesComponent(const std::wstring& sPath)
{
    std::size_t nStart = 0;
    while (nStart <= sPath.size())
    {
        std::size_t nEnd = sPath.find(L'/', nStart);
        if (nEnd == std::wstring::npos)
            nEnd = sPath.size();
        if (std::wstring_view(sPath).substr(nStart, nEnd - nStart) == L"modules")
            return sPath.substr(nStart);
        nStart = nEnd + 1;
    }
    return sPath;
}

} // namespace

CDrupalModuleScanner::CDrupalModuleScanner()
    : m_aCoreModules{L"block", L"filter", L"node", L"system", L"user", L"update", L"watchdog"}
{
}

bool CDrupalModuleScanner::IsCoreModule(const std::wstring& sName) const
{
    const std::wstring sLower = Win::ToLowerCase(sName);
    for (const std::wstring& sCore : m_aCoreModules)
        if (sCore == sLower)
            return true;
    return false;
}

const std::vector<SDrupalModuleInfo>& CDrupalModuleScanner::ScanSite(const std::wstring& sSiteFolder)
{
    m_aRecords.clear();
    std::vector<Win::SFileIdentity> aSeen;
    auto scan = [&](auto& self, const std::wstring& sFolder) -> void
    {
        const Win::SFileIdentity identity = Win::IdentityOf(sFolder);
        for (const Win::SFileIdentity& seen : aSeen)
            if (seen == identity)
                return;
        aSeen.push_back(identity);
        Win::CFolderReader reader(sFolder);
        Win::SFolderItem item;
        while (reader.Next(item))
        {
            const std::wstring sPath = sFolder + L"/" + item.sName;
            if (item.eKind == Win::EEntryKind::Folder)
            {
                self(self, sPath);
                continue;
            }
            if (item.eKind != Win::EEntryKind::File)
                continue;
            const std::wstring sLower = Win::ToLowerCase(item.sName);
            const std::size_t nEnding = sLower.find(kModuleEnding);
            if (nEnding == std::wstring::npos || nEnding + kModuleEnding.size() != sLower.size())
                continue;
            SDrupalModuleInfo record;
            record.sName = sLower.substr(0, nEnding);
            if (IsCoreModule(record.sName))
                continue;
            // Modules are written on systems whose names ignore case: "MyMod.module" beside "MyMod.INFO"
            // is a module there.
            const std::wstring sInfo = QM::PluginKit::FindNoCase(sFolder, record.sName + L".info");
            if (sInfo.empty())
                continue;
            if (Win::IsFile(sInfo))
            {
                const auto info = ReadInfoFile(sInfo);
                if (const auto it = info.find(L"description"); it != info.end())
                    record.sDescription = it->second;
            }
            record.sPath = FromModulesComponent(sPath);
            m_aRecords.push_back(std::move(record));
        }
    };
    const std::wstring sModules = sSiteFolder + L"/modules";
    if (Win::IsDirectory(sModules))
        scan(scan, sModules);
    const std::wstring sSiteModules = sSiteFolder + L"/sites/all/modules";
    if (Win::IsDirectory(sSiteModules))
        scan(scan, sSiteModules);
    return m_aRecords;
}

std::map<std::wstring, std::wstring> CDrupalModuleScanner::ReadInfoFile(const std::wstring& sPath)
{
    std::map<std::wstring, std::wstring> info;
    std::vector<std::wstring> aLines;
    // A pipe or device of that name would block the reader.
    if (!Win::IsFile(sPath) || !QM::PluginKit::ReadTextLines(sPath, aLines))
        return info;
    for (const std::wstring& sLine : aLines)
    {
        if (sLine.empty() || sLine.front() == L';')
            continue;
        std::wstring_view key, value;
        if (MatchInfoLine(sLine, key, value))
            info[Win::ToLowerCase(key)] = Win::ToLowerCase(value);
    }
    return info;
}

} // namespace Drupal
