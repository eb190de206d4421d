#pragma once
// The host's plug-in manager: finds the plug-in libraries in the program's "Plugins"
// folder, keeps their plug-ins sorted by name, runs their start-up passes and their
// shut-down, and lets components find a plug-in by name. User-interface thread only.
//
// A plug-in that lets it (its offer, see Interface/SDK/PluginOffer.h) is loaded at its first use
// instead of at the start. Its offer is asked once the plug-in has started and is kept beside
// its library ("<library>.offer") with the library's size and time; a start that finds a kept
// offer matching its library shows the offer's menu entries, names its libraries, adds its feed
// and keeps the places of its project types without loading the library. It is loaded, in the
// same passes a start runs, when one of those entries is chosen, a document or a project is
// about to open, the project types are asked for, or a component looks the plug-in up. A
// library that changed (its stamp differs) or has no offer kept is loaded at the start, and its
// offer is kept again.

#include "Interface/SDK/PluginOffer.h"
#include "Win/Library.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class ICommand;
class IMenu;
class IPlugin;
} // namespace QM::SDK

class CPluginManager
{
public:
    // sPluginFolder is the folder scanned by LoadPlugins: the host passes
    // "<program folder>/Plugins". bProgram: pApp is the program's own, whose frame, project
    // manager, parser and news reader show a waiting plug-in's offer and tell its first use;
    // without them (a bare host) only the passes run, and a waiting plug-in loads when found.
    CPluginManager(QM::SDK::IApplication* pApp, std::wstring sPluginFolder, bool bProgram = false);
    // Runs UnloadPlugins when it has not run.
    ~CPluginManager();

    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;

    // Loads every "*.so" of the folder (in byte order of the file names) whose entry gives a
    // plug-in, then sorts the plug-ins stably by name, case-insensitively. A library whose
    // kept offer matches it and lets it wait is not loaded: the offer gives its name. A missing
    // folder gives no plug-ins. Libraries that fail to load, lack the entry or give no plug-in
    // are skipped (and logged). Runs once; a second call does nothing.
    void LoadPlugins();
    // SetApplication then InitPlugin on each plug-in in order (for one that waits: what its
    // offer shows, at its place in the order), then OnPluginsInitialized on each. Then the
    // offers of the plug-ins loaded here are kept. Exceptions from the plug-ins go to the caller.
    void StartPlugins();
    // GetPluginName of every plug-in in list order (a waiting one's from its offer).
    std::vector<std::wstring> GetPluginNames() const;
    // The first plug-in in list order whose name equals sName exactly, loaded first when it
    // waits; null when none does or it cannot be loaded.
    QM::SDK::IPlugin* FindPlugin(const std::wstring& sName);
    // Loads every plug-in that still waits, in list order.
    void LoadWaitingPlugins();
    // Whether the plug-in of that name waits for its first use.
    bool IsWaiting(const std::wstring& sName) const;
    // OnShutdown on every plug-in in list order. An exception from one plug-in is logged and
    // the others still shut down.
    void ShutdownPlugins();
    // Forgets the plug-ins. The library of a plug-in that was never started is unloaded; the
    // library of one that was started stays loaded for the rest of the process, since its
    // code may still sit in connected signals, stored handlers or live threads.
    void UnloadPlugins();

    const std::wstring& GetPluginFolder() const { return m_sPluginFolder; }

    // The file that keeps a library's offer.
    static std::wstring OfferPath(const std::wstring& sLibraryPath);

    // An offer as it is kept: the library's stamp (its size and time), the plug-in's name and
    // its offer. The images of the offer's commands are kept as pixel pictures; those ReadOffer
    // makes belong to aIcons (the reader destroys them).
    struct SKeptOffer
    {
        std::string sStamp;
        std::wstring sName;
        QM::SDK::SPluginOffer offer;
        std::vector<Win::HICON> aIcons;
    };
    // The kept offer's text and back; ReadOffer gives nothing for a text that is not one whole.
    static std::string WriteOffer(const SKeptOffer& kept);
    static std::optional<SKeptOffer> ReadOffer(const std::string& sText);
    // The stamp of a library file of that size and time.
    static std::string Stamp(std::uint64_t nSize, std::int64_t nTime);

private:
    struct SFirstUse;
    struct SPlugin
    {
        Win::CLibrary library;
        QM::SDK::IPlugin* pPlugin = nullptr;
        bool bStarted = false;
        std::wstring sPath;
        std::wstring sName;
        std::string sStamp;
        // Whether the plug-in waits for its first use; its offer's entries, for one that waited.
        bool bWaiting = false;
        std::shared_ptr<SFirstUse> pUse;
        // Loaded at this start with no matching offer kept: its offer is kept after the start.
        bool bKeepOffer = false;
        std::vector<std::wstring> aProjectTypes;
    };

    bool OpenPlugin(SPlugin& plugin);
    void ShowOffer(SPlugin& plugin);
    void FillMenu(const std::shared_ptr<SFirstUse>& pUse, QM::SDK::IMenu* pMenu);
    QM::SDK::IPlugin* LoadWaiting(std::size_t nIndex);
    QM::SDK::ICommand* CreateCommand(std::size_t nIndex, const std::wstring& sName);
    void KeepOffer(SPlugin& plugin);
    void ConnectFirstUses();
    std::vector<std::wstring> ProjectTypeNames() const;

    friend class CWaitingCommand;

    QM::SDK::IApplication* m_pApp;
    std::vector<SPlugin> m_aPlugins;
    std::wstring m_sPluginFolder;
    bool m_bProgram = false;
    bool m_bLoaded = false;
    std::vector<boost::signals2::scoped_connection> m_aFirstUses;
};
