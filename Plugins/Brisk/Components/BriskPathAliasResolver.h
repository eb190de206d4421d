#pragma once
// Turns the first word of a dotted class path ("application.components.Foo") into a folder of the
// open project. Five aliases follow from the project's layout and the configured framework
// folder: "application" (the web root's protected/ folder), "system" (the framework folder), "zii"
// (its zii/ folder), "webroot" (the folder holding protected/) and "ext" (protected/ext/); any
// other alias comes from the map the project's saved data restores. Aliases are compared
// lower-cased. Folders are answered with "/"; those of "application", "zii" and "ext" end with
// one, those of "system" and "webroot" do not. Nothing about the folders is cached: each answer
// reads the disk afresh.
//
// The alias map is written from the code model's parse thread and read from the interface
// thread, so every access takes the resolver's lock; callers receive copies.

#include <boost/signals2/connection.hpp>

#include <map>
#include <mutex>
#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Projectory
{
class IProjectory;
}

namespace Brisk
{

class CBriskSettings;

class CBriskPathAliasResolver
{
public:
    using TAliases = std::map<std::wstring, std::wstring>;

    CBriskPathAliasResolver() = default;
    CBriskPathAliasResolver(const CBriskPathAliasResolver&) = delete;
    CBriskPathAliasResolver& operator=(const CBriskPathAliasResolver&) = delete;

    // Keeps both and empties the map at every project opening, ahead of every other listener of
    // the opening: the code model's project parse, which the opening starts, restores the
    // project's saved aliases on its thread and must find the map emptied already. Raises the
    // storage's error without "IPMComponent".
    void Init(QM::SDK::IApplication* pApp, CBriskSettings* pSettings);
    void Disconnect();
    bool IsConnected() const { return m_opened.connected(); }

    void OnProjectOpened(QM::Projectory::IProjectory* pProject);

    // The folder of the alias; empty with no project open or for an alias nobody knows.
    std::wstring ResolveAlias(const std::wstring& sAlias);
    // The configured framework folder (with "/framework" added unless it names one), else the
    // project's own framework folder; empty when there is neither.
    std::wstring GetFrameworkFolder();

    // The folder that holds a "protected" folder: the folder itself, or with bDescend the first
    // of its folders that does. A name's part after its last dot does not count ("protected.old"
    // is one); letter case does ("Protected" is not).
    static std::wstring FindWebRoot(const std::wstring& sFolder, bool bDescend);
    // The full path of a folder titled "framework" in the folder, or with bDescend one level
    // below it.
    static std::wstring FindFrameworkFolder(const std::wstring& sFolder, bool bDescend);

    void CopyAliases(TAliases& aliases);
    void ClearAliases();
    void SetAliases(const TAliases& aliases);

private:
    std::wstring ProjectFolder();

    std::recursive_mutex m_lock;
    QM::SDK::IApplication* m_pApp = nullptr;
    CBriskSettings* m_pSettings = nullptr;
    TAliases m_aliases;
    boost::signals2::scoped_connection m_opened;
};

} // namespace Brisk
