#include "Quillmere/Browsers/DesktopBrowsers.h"

#include "Common/TextParts.h"
#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Process.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

namespace QM::Browsers
{

namespace
{

constexpr const wchar_t* kHttpHandler = L"x-scheme-handler/http";
constexpr std::string_view kHttpHandlerKey = "x-scheme-handler/http";

// One group of a desktop file or of mimeapps.list: key to value, values as written.
using CGroup = std::map<std::wstring, std::wstring>;

// The keys asked for in one group of the file, each with its first value as written. The other
// lines are passed over as they lie in the file, unconverted: an entry names and describes itself
// in tens of languages that nothing here reads, and a desktop's hundreds of entries are all read
// as the menu is filled at start (250 entries read whole made a start run a third more
// instructions).
CGroup ReadGroup(const std::wstring& sPath, std::string_view sGroup, std::initializer_list<std::string_view> aKeys)
{
    CGroup group;
    std::string bytes;
    // Most of the lists looked for do not exist: they are passed over without an error raised
    // (the menu is filled at start); one that goes or cannot be read meanwhile is caught.
    if (!Win::IsFile(sPath))
        return group;
    try
    {
        bytes = Win::ReadWholeFile(sPath);
    }
    catch (const Win::CSystemError&)
    {
        return group;
    }
    const std::string_view text(bytes);
    bool bInGroup = false;
    std::size_t nPos = 0;
    while (nPos < text.size())
    {
        std::size_t nEnd = text.find('\n', nPos);
        if (nEnd == std::string_view::npos)
            nEnd = text.size();
        std::string_view line = text.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[')
        {
            // A file may hold the group once; a second one is not read.
            if (bInGroup)
                break;
            bInGroup = line.size() == sGroup.size() + 2 && line.back() == ']' && line.substr(1, sGroup.size()) == sGroup;
            continue;
        }
        const std::size_t nEq = line.find('=');
        if (!bInGroup || nEq == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, nEq);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.remove_suffix(1);
        if (std::find(aKeys.begin(), aKeys.end(), key) == aKeys.end())
            continue;
        std::size_t nValue = nEq + 1;
        while (nValue < line.size() && (line[nValue] == ' ' || line[nValue] == '\t'))
            ++nValue;
        group.emplace(Win::FromUtf8(key), Win::FromUtf8(line.substr(nValue)));
    }
    return group;
}

// The value escapes of the desktop's files: \s, \n, \t, \r and \\.
std::wstring Unescape(const std::wstring& sValue)
{
    std::wstring sOut;
    for (std::size_t i = 0; i < sValue.size(); ++i)
    {
        if (sValue[i] != L'\\' || i + 1 == sValue.size())
        {
            sOut += sValue[i];
            continue;
        }
        switch (sValue[++i])
        {
        case L's': sOut += L' '; break;
        case L'n': sOut += L'\n'; break;
        case L't': sOut += L'\t'; break;
        case L'r': sOut += L'\r'; break;
        case L'\\': sOut += L'\\'; break;
        default: sOut += L'\\'; sOut += sValue[i]; break;
        }
    }
    return sOut;
}

// A ';'-separated list of the desktop's files.
std::vector<std::wstring> SplitList(const std::wstring& sValue)
{
    return QM::Text::SplitSkippingEmpty(sValue, L';');
}

std::vector<std::wstring> FoldersOf(const char* pszVariable, const char* pszDefault)
{
    const char* pszValue = std::getenv(pszVariable);
    std::vector<std::wstring> aFolders;
    for (const std::wstring& sFolder :
         QM::Text::SplitSkippingEmpty(Win::FromUtf8(pszValue && *pszValue ? pszValue : pszDefault), L':'))
        // Relative folders are ignored, as the desktop's rules say.
        if (sFolder[0] == L'/')
            aFolders.push_back(sFolder);
    return aFolders;
}

// The "applications" folders, the user's first.
std::vector<std::wstring> ApplicationFolders()
{
    std::vector<std::wstring> aFolders;
    try
    {
        aFolders.push_back(Win::GetDataHomeFolder() + L"/applications");
    }
    catch (const Win::CSystemError&)
    {
    }
    for (const std::wstring& sData : FoldersOf("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        aFolders.push_back(sData + L"/applications");
    return aFolders;
}

// Every desktop file under the folder, by its desktop-file id (sub-folders join the id with '-').
void CollectEntries(const std::wstring& sFolder, const std::wstring& sPrefix,
                    std::map<std::wstring, std::wstring>& mapFiles, int nDepth)
{
    std::vector<Win::SDirEntry> aEntries;
    if (!Win::IsDirectory(sFolder))
        return;
    try
    {
        aEntries = Win::ListDirectory(sFolder);
    }
    catch (const Win::CSystemError&)
    {
        return;
    }
    for (const Win::SDirEntry& entry : aEntries)
    {
        const std::wstring sPath = sFolder + L"/" + entry.sName;
        if (entry.bIsFolder)
        {
            // A loop of links cannot hold the lookup up.
            if (nDepth < 8)
                CollectEntries(sPath, sPrefix + entry.sName + L"-", mapFiles, nDepth + 1);
        }
        else if (entry.sName.size() > 8 && entry.sName.ends_with(L".desktop"))
            mapFiles.emplace(sPrefix + entry.sName, sPath);
    }
}

bool IsTrue(const CGroup& group, const wchar_t* pszKey)
{
    const auto it = group.find(pszKey);
    return it != group.end() && it->second == L"true";
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return s;
}

// The rank of the browsers the menu knows, in the order it lists them; the others after.
int RankOf(const SDesktopBrowser& browser)
{
    const std::wstring sKey = Lower(browser.sId + L" " + browser.sName);
    if (sKey.find(L"firefox") != std::wstring::npos)
        return 0;
    if (sKey.find(L"opera") != std::wstring::npos)
        return 1;
    if (sKey.find(L"chrom") != std::wstring::npos)
        return 2;
    return 3;
}

// Every browser entry, shadowing applied, in id order.
std::vector<SDesktopBrowser> ReadBrowsers()
{
    std::map<std::wstring, std::wstring> mapFiles;
    for (const std::wstring& sFolder : ApplicationFolders())
    {
        // The first folder that has an id wins: the user's entry shadows the system's.
        std::map<std::wstring, std::wstring> mapHere;
        CollectEntries(sFolder, L"", mapHere, 0);
        mapFiles.merge(mapHere);
    }
    std::vector<SDesktopBrowser> aBrowsers;
    for (const auto& [sId, sPath] : mapFiles)
    {
        const CGroup group = ReadGroup(sPath, "Desktop Entry", {"Hidden", "NoDisplay", "Type", "MimeType", "Exec", "Name"});
        if (IsTrue(group, L"Hidden") || IsTrue(group, L"NoDisplay"))
            continue;
        const auto itType = group.find(L"Type");
        if (itType != group.end() && itType->second != L"Application")
            continue;
        const auto itTypes = group.find(L"MimeType");
        const auto itExec = group.find(L"Exec");
        const auto itName = group.find(L"Name");
        if (itTypes == group.end() || itExec == group.end() || itName == group.end())
            continue;
        const std::vector<std::wstring> aTypes = SplitList(itTypes->second);
        if (std::find(aTypes.begin(), aTypes.end(), kHttpHandler) == aTypes.end())
            continue;
        aBrowsers.push_back({sId, Unescape(itName->second), Unescape(itExec->second)});
    }
    return aBrowsers;
}

} // namespace

std::vector<SDesktopBrowser> FindDesktopBrowsers()
{
    std::vector<SDesktopBrowser> aBrowsers = ReadBrowsers();
    std::stable_sort(aBrowsers.begin(), aBrowsers.end(),
                     [](const SDesktopBrowser& a, const SDesktopBrowser& b)
                     { return std::tuple(RankOf(a), a.sName, a.sId) < std::tuple(RankOf(b), b.sName, b.sId); });
    return aBrowsers;
}

std::wstring FindDefaultBrowserId()
{
    return FindDefaultBrowserId(ReadBrowsers());
}

std::wstring FindDefaultBrowserId(const std::vector<SDesktopBrowser>& aBrowsers)
{
    std::set<std::wstring> setInstalled;
    for (const SDesktopBrowser& browser : aBrowsers)
        setInstalled.insert(browser.sId);
    std::vector<std::wstring> aLists;
    try
    {
        aLists.push_back(Win::GetConfigHomeFolder() + L"/mimeapps.list");
    }
    catch (const Win::CSystemError&)
    {
    }
    for (const std::wstring& sFolder : FoldersOf("XDG_CONFIG_DIRS", "/etc/xdg"))
        aLists.push_back(sFolder + L"/mimeapps.list");
    for (const std::wstring& sFolder : ApplicationFolders())
        aLists.push_back(sFolder + L"/mimeapps.list");
    for (const std::wstring& sList : aLists)
    {
        const CGroup group = ReadGroup(sList, "Default Applications", {kHttpHandlerKey});
        const auto it = group.find(kHttpHandler);
        if (it == group.end())
            continue;
        for (const std::wstring& sId : SplitList(it->second))
            if (setInstalled.count(sId))
                return sId;
    }
    return {};
}

SDesktopBrowser FindDefaultBrowser()
{
    const std::vector<SDesktopBrowser> aBrowsers = ReadBrowsers();
    const std::wstring sDefaultId = FindDefaultBrowserId(aBrowsers);
    if (!sDefaultId.empty())
        for (const SDesktopBrowser& browser : aBrowsers)
            if (browser.sId == sDefaultId)
                return browser;
    return {};
}

std::vector<std::wstring> SplitExec(const std::wstring& sExec)
{
    std::vector<std::wstring> aArgs;
    std::wstring sArg;
    bool bInArg = false;
    for (std::size_t i = 0; i < sExec.size(); ++i)
    {
        const wchar_t c = sExec[i];
        if (c == L' ' || c == L'\t' || c == L'\n')
        {
            if (bInArg)
                aArgs.push_back(sArg);
            sArg.clear();
            bInArg = false;
            continue;
        }
        bInArg = true;
        if (c != L'"')
        {
            sArg += c;
            continue;
        }
        // A quoted part: a backslash takes the next of " ` $ \ as it stands.
        for (++i; i < sExec.size() && sExec[i] != L'"'; ++i)
        {
            if (sExec[i] == L'\\' && i + 1 < sExec.size() && std::wstring_view(L"\"`$\\").find(sExec[i + 1]) != std::wstring_view::npos)
                ++i;
            sArg += sExec[i];
        }
    }
    if (bInArg)
        aArgs.push_back(sArg);
    return aArgs;
}

std::vector<std::wstring> BrowserArguments(const std::wstring& sExec, const std::wstring& sAddress)
{
    std::vector<std::wstring> aArgs;
    bool bAddressGiven = false;
    for (const std::wstring& sPart : SplitExec(sExec))
    {
        std::wstring sArg;
        bool bOnlyCodes = true;
        for (std::size_t i = 0; i < sPart.size(); ++i)
        {
            if (sPart[i] != L'%' || i + 1 == sPart.size())
            {
                sArg += sPart[i];
                bOnlyCodes = false;
                continue;
            }
            const wchar_t cCode = sPart[++i];
            if (cCode == L'%')
            {
                sArg += L'%';
                bOnlyCodes = false;
            }
            else if (std::wstring_view(L"uUfF").find(cCode) != std::wstring_view::npos && !bAddressGiven)
            {
                sArg += sAddress;
                bAddressGiven = true;
                bOnlyCodes = false;
            }
        }
        // An argument of field codes alone that gave nothing goes with them.
        if (!bOnlyCodes)
            aArgs.push_back(sArg);
    }
    if (!bAddressGiven && !aArgs.empty())
        aArgs.push_back(sAddress);
    return aArgs;
}

} // namespace QM::Browsers
