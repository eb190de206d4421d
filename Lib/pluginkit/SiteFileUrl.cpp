#include "Lib/pluginkit/SiteFileUrl.h"

#include "Win/File.h"
#include "Win/Path.h"

#include <algorithm>
#include <cwctype>

namespace QM::PluginKit
{

namespace
{

bool IsValueBlank(wchar_t ch)
{
    return std::iswspace(static_cast<std::wint_t>(ch)) != 0;
}

} // namespace

ESiteFile SiteFileAt(const std::wstring& sPath, const std::wstring& sResolvedSite, std::wstring& sResolved)
{
    sResolved.clear();
    if (!Win::IsFile(sPath))
        return ESiteFile::Missing;
    // Links followed and ".." resolved before the comparison: a value cannot reach out of the
    // site.
    std::wstring s = Win::ResolvedPath(sPath);
    if (s.empty() || sResolvedSite.empty() || !Win::PathIsInFolder(s, sResolvedSite))
        return ESiteFile::Outside;
    sResolved = std::move(s);
    return ESiteFile::Inside;
}

std::wstring SiteFileUrl(const std::wstring& sDocument, const std::wstring& sSiteFolder, std::wstring sValue)
{
    if (sDocument.empty())
        return {};
    const std::wstring sPath = SiteFileUpFrom(Win::Path::Folder(sDocument), sSiteFolder, std::move(sValue));
    return sPath.empty() ? std::wstring() : Win::Path::FileUrlOfPath(sPath);
}

std::wstring SiteFileUpFrom(const std::wstring& sStartFolder, const std::wstring& sSiteFolder, std::wstring sValue)
{
    if (sSiteFolder.empty() || sStartFolder.empty())
        return {};
    // A value may have line breaks or blanks around it; a blank inside names the file as well.
    const auto itEnd = std::find_if_not(sValue.rbegin(), sValue.rend(), IsValueBlank).base();
    sValue.erase(itEnd, sValue.end());
    sValue.erase(sValue.begin(), std::find_if_not(sValue.begin(), sValue.end(), IsValueBlank));
    std::replace(sValue.begin(), sValue.end(), L'\\', L'/');
    while (!sValue.empty() && sValue.front() == L'/')
        sValue.erase(0, 1);
    if (sValue.empty())
        return {};
    const std::wstring sSite = Win::ResolvedPath(sSiteFolder);
    if (sSite.empty())
        return {};
    // The first folder up from the start that holds the file.
    std::wstring sFolder = sStartFolder;
    for (;;)
    {
        std::wstring sResolved;
        switch (SiteFileAt(Win::Path::Join(sFolder, sValue), sSite, sResolved))
        {
        case ESiteFile::Inside: return sResolved;
        case ESiteFile::Outside: return {};
        case ESiteFile::Missing: break;
        }
        const std::wstring sParent = Win::Path::Folder(sFolder);
        if (sParent.empty() || sParent == sFolder)
            return {};
        sFolder = sParent;
    }
}

} // namespace QM::PluginKit
