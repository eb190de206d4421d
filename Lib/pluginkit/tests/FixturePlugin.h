#pragma once
// A plug-in made with the spine for the kit's tests (Fixture.so, built into a plug-in folder of
// the test build, never into the program's): "Fixture Plugin" with a submenu "Fixture" under
// "Plug&ins" (four commands of its own: a plain one, a download and an unpacking with the progress
// window, a release's acquisition; the go-to-site command, a separator), a docking bar
// "Fixture", two preparsed libraries with their toggles under "&View" > "Autocomplete for ...",
// a news feed on its site, a table read at its first use (a toggle switched on), and a database connection
// handler for the second pass. What it saw is kept for the tests to read.

#include "Interface/SDK/ICommand.h"
#include "Lib/pluginkit/PackageAcquirer.h"
#include "Lib/pluginkit/PluginSpine.h"
#include "Lib/pluginkit/Unzip.h"
#include "Win/Net/Fetch.h"

#include <memory>
#include <vector>

namespace QM::SDK
{
class IBar;
class IBarWnd;
} // namespace QM::SDK

namespace PluginKitFixture
{

struct SFixtureTraits
{
    static QM::PluginKit::SPluginDescription Describe();
    static void AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands);
    static QM::SDK::IBarWnd* CreateBarWindow(QM::PluginKit::CPluginSpineBase& spine);
    static void HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                            std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager);
    static void LoadTables(QM::PluginKit::CPluginSpineBase& spine);
};

class CFixturePlugin : public QM::PluginKit::CPluginSpine<SFixtureTraits>
{
public:
    // The rows of its table, once read; -1 before.
    int m_nTableRows = -1;
    // Whether the table was read in full.
    bool m_bTableWhole = false;
    // The connection managers the second pass handed it.
    int m_nHandOvers = 0;
    // The downloads its download command made, in order.
    std::vector<Win::SFetchResult> m_aDownloads;
    // The unpackings its unpack command made, in order.
    std::vector<QM::PluginKit::SUnpackResult> m_aUnpacks;
    // The acquisitions its acquire command made, in order.
    std::vector<QM::PluginKit::SAcquireResult> m_aAcquires;
};

// The plug-in's own command in its submenu.
class CFixtureCmd : public QM::SDK::CEmptyCmd
{
public:
    CFixtureCmd() : CEmptyCmd(L"Fixture Command") {}
    std::wstring GetCommandName() override { return L"CFixtureCmd"; }
};

// Downloads the archive its settings name ("Plugins\\Fixture": "DownloadUrl", "DownloadSize",
// "DownloadSha256") into its state folder as "download.zip", with the progress window.
class CFixtureDownloadCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CFixtureDownloadCmd(CFixturePlugin& plugin) : CEmptyCmd(L"Fixture Download"), m_plugin(plugin) {}
    std::wstring GetCommandName() override { return L"CFixtureDownloadCmd"; }
    void Execute(int) override;

private:
    CFixturePlugin& m_plugin;
};

// Unpacks the archive its setting "UnpackArchive" names into "site" of its state folder, its top
// folder stripped, with the progress window.
class CFixtureUnpackCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CFixtureUnpackCmd(CFixturePlugin& plugin) : CEmptyCmd(L"Fixture Unpack"), m_plugin(plugin) {}
    std::wstring GetCommandName() override { return L"CFixtureUnpackCmd"; }
    void Execute(int) override;

private:
    CFixturePlugin& m_plugin;
};

// Brings the fixture release into a new site folder as a site creator does, through the package
// acquirer: the address its setting "AcquireUrl" names (with the hash of "AcquireSha256", or the
// one its table of known releases, FixtureData/releases.xml, gives for "fixture" "1.0"), into
// the folder of "AcquireFolder", which a release has when it holds "index.php". A failure shows
// what each source did.
class CFixtureAcquireCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CFixtureAcquireCmd(CFixturePlugin& plugin) : CEmptyCmd(L"Fixture Acquire"), m_plugin(plugin) {}
    std::wstring GetCommandName() override { return L"CFixtureAcquireCmd"; }
    void Execute(int) override;

private:
    CFixturePlugin& m_plugin;
};

} // namespace PluginKitFixture
