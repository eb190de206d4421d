#pragma once
// The host's plug-in manager: finds the plug-in libraries in the program's "Plugins"
// folder, keeps their plug-ins sorted by name, runs their start-up passes and their
// shut-down, and lets components find a plug-in by name. User-interface thread only.

#include "Win/Library.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IPlugin;
} // namespace QM::SDK

class CPluginManager
{
public:
    // sPluginFolder is the folder scanned by LoadPlugins: the host passes
    // "<program folder>/Plugins".
    CPluginManager(QM::SDK::IApplication* pApp, std::wstring sPluginFolder);
    // Runs UnloadPlugins when it has not run.
    ~CPluginManager();

    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;

    // Loads every "*.so" of the folder (in byte order of the file names) whose entry gives a
    // plug-in, then sorts the plug-ins stably by name, case-insensitively. A missing folder
    // gives no plug-ins. Libraries that fail to load, lack the entry or give no plug-in are
    // skipped (and logged). Runs once; a second call does nothing.
    void LoadPlugins();
    // SetApplication then InitPlugin on each plug-in in order, then OnPluginsInitialized on
    // each. Exceptions from the plug-ins go to the caller.
    void StartPlugins();
    // GetPluginName of every plug-in in list order.
    std::vector<std::wstring> GetPluginNames() const;
    // The first plug-in in list order whose name equals sName exactly; null when none does.
    QM::SDK::IPlugin* FindPlugin(const std::wstring& sName) const;
    // OnShutdown on every plug-in in list order. An exception from one plug-in is logged and
    // the others still shut down.
    void ShutdownPlugins();
    // Forgets the plug-ins. The library of a plug-in that was never started is unloaded; the
    // library of one that was started stays loaded for the rest of the process, since its
    // code may still sit in connected signals, stored handlers or live threads.
    void UnloadPlugins();

    const std::wstring& GetPluginFolder() const { return m_sPluginFolder; }

private:
    struct SPlugin
    {
        Win::CLibrary library;
        QM::SDK::IPlugin* pPlugin = nullptr;
        bool bStarted = false;
    };

    QM::SDK::IApplication* m_pApp;
    std::vector<SPlugin> m_aPlugins;
    std::wstring m_sPluginFolder;
    bool m_bLoaded = false;
};
