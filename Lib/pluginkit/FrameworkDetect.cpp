#include "Lib/pluginkit/FrameworkDetect.h"

#include "Lib/pluginkit/PluginException.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <string_view>

namespace QM::PluginKit
{

namespace
{

std::wstring Trim(std::wstring_view s)
{
    const std::size_t nFirst = s.find_first_not_of(L" \t");
    if (nFirst == std::wstring_view::npos)
        return {};
    const std::size_t nLast = s.find_last_not_of(L" \t");
    return std::wstring(s.substr(nFirst, nLast - nFirst + 1));
}

} // namespace

bool ReadTextLines(const std::wstring& sPath, std::vector<std::wstring>& aLines)
{
    std::string bytes;
    try
    {
        bytes = Win::ReadWholeFile(sPath);
    }
    catch (const std::exception&)
    {
        return false;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    std::size_t nStart = 0;
    while (nStart <= bytes.size())
    {
        std::size_t nEnd = bytes.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = bytes.size();
        std::string_view line(bytes.data() + nStart, nEnd - nStart);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!(nEnd == bytes.size() && line.empty()))
            aLines.push_back(Win::FromUtf8(line));
        nStart = nEnd + 1;
    }
    return true;
}

std::wstring FindNoCase(const std::wstring& sFolder, const std::wstring& sName)
{
    if (sName.empty())
        return {};
    // The names alone, unsorted and without a look at each plain file: a framework's folders
    // can hold tens of thousands of entries, and only the few spelt like sName matter.
    std::optional<Win::CFolderReader> reader;
    std::wstring sRealFolder;
    try
    {
        reader.emplace(sFolder);
        sRealFolder = Win::Path::RealPath(sFolder);
    }
    catch (const std::exception&)
    {
        return {};
    }
    if (!reader->IsOpen())
        return {};
    // A link is taken only when what it leads to lies in the folder itself.
    auto isOwn = [&](const std::wstring& sPath)
    {
        if (!Win::IsSymbolicLink(sPath))
            return true;
        try
        {
            return Win::PathIsInFolder(Win::Path::RealPath(sPath), sRealFolder);
        }
        catch (const std::exception&)
        {
            return false;
        }
    };
    // The entry of exactly that name first; else, of several spellings, the first in code-point
    // order, so that the answer never depends on the order the file system lists them in.
    // Folding keeps a name's length, so a name of another length is passed over unfolded.
    const std::wstring sFolded = Win::FoldCase(sName);
    std::vector<std::wstring> aSpellings;
    Win::SFolderItem item;
    while (reader->Next(item))
    {
        if (item.sName.size() != sName.size())
            continue;
        if (item.sName == sName)
        {
            const std::wstring sPath = Win::Path::Join(sFolder, item.sName);
            if (isOwn(sPath))
                return sPath;
        }
        else if (Win::FoldCase(item.sName) == sFolded)
            aSpellings.push_back(item.sName);
    }
    std::sort(aSpellings.begin(), aSpellings.end());
    for (const std::wstring& sSpelling : aSpellings)
    {
        const std::wstring sPath = Win::Path::Join(sFolder, sSpelling);
        if (isOwn(sPath))
            return sPath;
    }
    return {};
}

int DetectMajorVersion(const std::wstring& sFolder, const SVersionMarker& marker)
{
    std::wregex pattern;
    if (!marker.sVersionPattern.empty())
        try
        {
            pattern.assign(marker.sVersionPattern, std::regex::ECMAScript);
        }
        catch (const std::regex_error&)
        {
            throw CPluginException(L"The version pattern " + marker.sVersionPattern + L" is no regular expression",
                                   __LINE__, __FILE__);
        }
    // Each component of the marker's path is looked for ignoring case in the one before.
    std::wstring sPath = sFolder;
    std::wstring_view rest = marker.sRelativePath;
    while (!rest.empty())
    {
        std::size_t nSep = 0;
        while (nSep < rest.size() && !Win::Path::IsSeparator(rest[nSep]))
            ++nSep;
        const std::wstring sComponent(rest.substr(0, nSep));
        rest.remove_prefix(std::min(nSep + 1, rest.size()));
        if (sComponent.empty())
            continue;
        sPath = FindNoCase(sPath, sComponent);
        if (sPath.empty())
            return -1;
    }
    if (!Win::IsFile(sPath))
        return -1;
    if (marker.sVersionPattern.empty())
        return marker.nMajorWhenPresent;
    std::vector<std::wstring> aLines;
    if (!ReadTextLines(sPath, aLines))
        return -1;
    for (const std::wstring& sLine : aLines)
    {
        std::wsmatch match;
        if (!std::regex_search(sLine, match, pattern))
            continue;
        const std::wstring sVersion = match.size() > 1 ? match[1].str() : std::wstring();
        int nMajor = 0;
        std::size_t nDigits = 0;
        while (nDigits < sVersion.size() && nDigits < 6 && sVersion[nDigits] >= L'0' && sVersion[nDigits] <= L'9')
            nMajor = nMajor * 10 + int(sVersion[nDigits++] - L'0');
        return nDigits == 0 ? -1 : nMajor;
    }
    return -1;
}

std::vector<std::pair<std::wstring, std::wstring>> ReadIniLines(const std::wstring& sPath)
{
    std::vector<std::pair<std::wstring, std::wstring>> aPairs;
    std::vector<std::wstring> aLines;
    if (!ReadTextLines(sPath, aLines))
        return aPairs;
    for (const std::wstring& sLine : aLines)
    {
        const std::wstring sTrimmed = Trim(sLine);
        if (sTrimmed.empty() || sTrimmed.front() == L';' || sTrimmed.front() == L'#')
            continue;
        const std::size_t nEquals = sTrimmed.find(L'=');
        if (nEquals == std::wstring::npos)
            continue;
        std::wstring sKey = Trim(std::wstring_view(sTrimmed).substr(0, nEquals));
        std::wstring sValue = Trim(std::wstring_view(sTrimmed).substr(nEquals + 1));
        if (sKey.empty())
            continue;
        if (sValue.size() >= 2 && sValue.front() == L'"' && sValue.back() == L'"')
            sValue = sValue.substr(1, sValue.size() - 2);
        aPairs.emplace_back(std::move(sKey), std::move(sValue));
    }
    return aPairs;
}

} // namespace QM::PluginKit
