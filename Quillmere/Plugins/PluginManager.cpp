#include "Quillmere/Plugins/PluginManager.h"

#include "Interface/SDK/IPlugin.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <algorithm>
#include <cwctype>
#include <exception>

namespace
{

const char kLogSource[] = "PluginManager.cpp";

void Log(int nLine, const std::wstring& sText)
{
    QM::Log::CMessageWriter(kLogSource, nLine, sText);
}

// Case-insensitive ordinal comparison: each character is compared by its upper-case form,
// then the shorter string goes first.
int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto ca = std::towupper(static_cast<wint_t>(a[i]));
        const auto cb = std::towupper(static_cast<wint_t>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::wstring Widen(const std::string& s)
{
    return Win::FromUtf8(s);
}

} // namespace

CPluginManager::CPluginManager(QM::SDK::IApplication* pApp, std::wstring sPluginFolder)
    : m_pApp(pApp), m_sPluginFolder(std::move(sPluginFolder))
{
}

CPluginManager::~CPluginManager()
{
    UnloadPlugins();
}

void CPluginManager::LoadPlugins()
{
    // Loading the same libraries again would hand out the same static plug-in objects twice.
    if (m_bLoaded)
        return;
    m_bLoaded = true;

    if (!Win::IsDirectory(m_sPluginFolder))
        return;

    std::vector<std::wstring> aFiles;
    try
    {
        for (const auto& entry : Win::ListDirectory(m_sPluginFolder, L"*.so"))
            if (!entry.bIsFolder)
                aFiles.push_back(entry.sName);
    }
    catch (const std::exception& e)
    {
        Log(__LINE__, L"Cannot list the plug-in folder: " + Widen(e.what()));
        return;
    }
    // Byte order of the names, so the scan order never depends on the locale.
    std::stable_sort(aFiles.begin(), aFiles.end(),
                     [](const std::wstring& a, const std::wstring& b)
                     { return Win::ToUtf8(a) < Win::ToUtf8(b); });

    for (const auto& sName : aFiles)
    {
        const std::wstring sPath = Win::Path::Join(m_sPluginFolder, sName);
        SPlugin plugin;
        if (!plugin.library.Open(sPath))
        {
            Log(__LINE__, L"Plug-in library not loaded: " + sPath + L": " + Widen(plugin.library.GetError()));
            continue;
        }
        auto* pEntry = plugin.library.GetFunction<QM::SDK::PluginEntryFunc>("GetPluginComponent");
        if (!pEntry)
            pEntry = plugin.library.GetFunction<QM::SDK::PluginEntryFunc>("_GetPluginComponent");
        if (!pEntry)
        {
            Log(__LINE__, L"Not a plug-in library (no GetPluginComponent entry), unloaded: " + sPath);
            plugin.library.Close();
            continue;
        }
        plugin.pPlugin = pEntry();
        if (!plugin.pPlugin)
        {
            // Nothing to start or find; keeping a null plug-in would only crash the passes.
            Log(__LINE__, L"Plug-in library gave no plug-in, unloaded: " + sPath);
            plugin.library.Close();
            continue;
        }
        m_aPlugins.push_back(std::move(plugin));
    }

    std::stable_sort(m_aPlugins.begin(), m_aPlugins.end(),
                     [](const SPlugin& a, const SPlugin& b)
                     { return CompareNoCase(a.pPlugin->GetPluginName(), b.pPlugin->GetPluginName()) < 0; });
}

void CPluginManager::StartPlugins()
{
    for (auto& plugin : m_aPlugins)
    {
        // From here on the plug-in's code may be held by the host (see UnloadPlugins).
        plugin.bStarted = true;
        plugin.pPlugin->SetApplication(m_pApp);
        plugin.pPlugin->InitPlugin(m_pApp);
    }
    for (auto& plugin : m_aPlugins)
        plugin.pPlugin->OnPluginsInitialized(m_pApp);
}

std::vector<std::wstring> CPluginManager::GetPluginNames() const
{
    std::vector<std::wstring> aNames;
    aNames.reserve(m_aPlugins.size());
    for (const auto& plugin : m_aPlugins)
        aNames.push_back(plugin.pPlugin->GetPluginName());
    return aNames;
}

QM::SDK::IPlugin* CPluginManager::FindPlugin(const std::wstring& sName) const
{
    for (const auto& plugin : m_aPlugins)
        if (plugin.pPlugin->GetPluginName() == sName)
            return plugin.pPlugin;
    return nullptr;
}

void CPluginManager::ShutdownPlugins()
{
    for (auto& plugin : m_aPlugins)
    {
        // A start that failed before the plug-ins' turn gave them no application: what one
        // holds from an earlier host in this process is not this host's to save or release.
        if (!plugin.bStarted)
            continue;
        // One failing plug-in must not keep the others from releasing what they hold.
        try
        {
            plugin.pPlugin->OnShutdown();
        }
        catch (const QM::Base::CException& e)
        {
            Log(__LINE__, L"Plug-in shut-down failed: " + plugin.library.GetPath() + L": " + e.GetMessage());
        }
        catch (const std::exception& e)
        {
            Log(__LINE__, L"Plug-in shut-down failed: " + plugin.library.GetPath() + L": " + Widen(e.what()));
        }
        catch (...)
        {
            Log(__LINE__, L"Plug-in shut-down failed: " + plugin.library.GetPath());
        }
    }
}

void CPluginManager::UnloadPlugins()
{
    // A plug-in may have connected slots, registered handlers or started threads whose code
    // lives in its library, and the host cannot know them all: every plug-in library stays
    // loaded until the process ends, which releases it.
    for (auto& plugin : m_aPlugins)
    {
        plugin.library.Detach();
        Log(__LINE__, L"Plug-in library kept loaded until the process ends: " + plugin.library.GetPath());
    }
    m_aPlugins.clear();
}
