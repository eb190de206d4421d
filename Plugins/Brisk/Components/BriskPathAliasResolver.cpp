#include "Plugins/Brisk/Components/BriskPathAliasResolver.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Plugins/Brisk/Components/BriskSettings.h"
#include "Win/CharType.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <functional>

namespace Brisk
{

namespace
{

// A name without the part after its last dot.
std::wstring TitleOf(const std::wstring& sName)
{
    const std::size_t nDot = sName.rfind(L'.');
    return nDot == std::wstring::npos ? sName : sName.substr(0, nDot);
}

// The folder with no "/" at its end (the root keeps its own).
std::wstring Trimmed(std::wstring sFolder)
{
    while (sFolder.size() > 1 && sFolder.back() == L'/')
        sFolder.pop_back();
    return sFolder;
}

// The first answer of fnMatch over the folder's sub-folders in listing order, each tried after
// the one before it was searched whole (one level down with bDescend).
std::wstring SearchFolders(const std::wstring& sFolder, bool bDescend,
                           const std::function<std::wstring(const std::wstring& sFolder, const Win::SDirEntry&)>& fnMatch,
                           std::wstring (*fnDescend)(const std::wstring&, bool))
{
    std::vector<Win::SDirEntry> aEntries;
    try
    {
        aEntries = Win::ListDirectory(sFolder);
    }
    catch (const std::exception&)
    {
        return {};
    }
    for (const Win::SDirEntry& entry : aEntries)
    {
        if (!entry.bIsFolder)
            continue;
        std::wstring sFound = fnMatch(sFolder, entry);
        if (sFound.empty() && bDescend)
            sFound = fnDescend(Win::Path::Join(sFolder, entry.sName), false);
        if (!sFound.empty())
            return sFound;
    }
    return {};
}

} // namespace

void CBriskPathAliasResolver::Init(QM::SDK::IApplication* pApp, CBriskSettings* pSettings)
{
    Disconnect();
    m_pApp = pApp;
    m_pSettings = pSettings;
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApp);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    m_opened = pProject->sigProjectOpened.connect([this](QM::Projectory::IProjectory* p) { OnProjectOpened(p); },
                                                  boost::signals2::at_front);
}

void CBriskPathAliasResolver::Disconnect()
{
    m_opened.disconnect();
}

void CBriskPathAliasResolver::OnProjectOpened(QM::Projectory::IProjectory*)
{
    ClearAliases();
}

std::wstring CBriskPathAliasResolver::ProjectFolder()
{
    QM::Projectory::IProjectory* pProject = m_pApp ? QM::Projectory::FindProjectory(m_pApp) : nullptr;
    if (!pProject || !pProject->IsOpened())
        return {};
    return pProject->GetProjectFolder();
}

std::wstring CBriskPathAliasResolver::ResolveAlias(const std::wstring& sAlias)
{
    const std::wstring sProject = ProjectFolder();
    if (sProject.empty())
        return {};
    const std::wstring sName = Win::ToLowerCase(sAlias);
    const auto InWebRoot = [&](const wchar_t* szBelow) -> std::wstring
    {
        const std::wstring sWebRoot = FindWebRoot(sProject, true);
        return sWebRoot.empty() ? std::wstring() : Trimmed(sWebRoot) + szBelow;
    };
    if (sName == L"application")
        return InWebRoot(L"/protected/");
    if (sName == L"system")
        return GetFrameworkFolder();
    if (sName == L"zii")
    {
        const std::wstring sFramework = GetFrameworkFolder();
        return sFramework.empty() ? std::wstring() : Trimmed(sFramework) + L"/zii/";
    }
    if (sName == L"webroot")
        return FindWebRoot(sProject, true);
    if (sName == L"ext")
        return InWebRoot(L"/protected/ext/");
    std::lock_guard lock(m_lock);
    const auto it = m_aliases.find(sName);
    return it == m_aliases.end() ? std::wstring() : it->second;
}

std::wstring CBriskPathAliasResolver::GetFrameworkFolder()
{
    std::wstring sFolder = m_pSettings ? m_pSettings->GetFrameworkPath() : std::wstring();
    if (!sFolder.empty())
    {
        if (sFolder.find(L"/framework") == std::wstring::npos)
            sFolder = Trimmed(sFolder) + L"/framework";
        return sFolder;
    }
    const std::wstring sProject = ProjectFolder();
    return sProject.empty() ? std::wstring() : FindFrameworkFolder(sProject, true);
}

std::wstring CBriskPathAliasResolver::FindWebRoot(const std::wstring& sFolder, bool bDescend)
{
    return SearchFolders(
        sFolder, bDescend, [](const std::wstring& sIn, const Win::SDirEntry& entry)
        { return TitleOf(entry.sName) == L"protected" ? sIn : std::wstring(); }, &FindWebRoot);
}

std::wstring CBriskPathAliasResolver::FindFrameworkFolder(const std::wstring& sFolder, bool bDescend)
{
    return SearchFolders(
        sFolder, bDescend, [](const std::wstring& sIn, const Win::SDirEntry& entry)
        { return TitleOf(entry.sName) == L"framework" ? Win::Path::Join(sIn, entry.sName) : std::wstring(); },
        &FindFrameworkFolder);
}

void CBriskPathAliasResolver::CopyAliases(TAliases& aliases)
{
    std::lock_guard lock(m_lock);
    aliases = m_aliases;
}

void CBriskPathAliasResolver::ClearAliases()
{
    std::lock_guard lock(m_lock);
    m_aliases.clear();
}

void CBriskPathAliasResolver::SetAliases(const TAliases& aliases)
{
    std::lock_guard lock(m_lock);
    m_aliases = aliases;
}

} // namespace Brisk
