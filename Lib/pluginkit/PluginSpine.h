#pragma once
// The part of a framework plug-in that every plug-in repeats: the one static component that the
// library's GetPluginComponent gives, with its name and icon, its "Plug&ins" submenu (the
// plug-in's commands, the go-to-site command and a closing separator), its docking bar, the
// "View" > "Autocomplete for ..." toggles of its preparsed libraries, its news feed, and the
// second pass that hands a project database connection handler to "MySQL Plugin".
//
// A plug-in is CPluginSpine<Traits>: Traits::Describe() gives its names, captions, settings and
// libraries, and each hook below is a static function of Traits that the spine calls when the
// traits have it (a plug-in without a bar, help or project types simply has no such function):
//
//   static void AddCommands(CPluginSpineBase&, std::vector<QM::SDK::ICommand*>&);  submenu entries
//   static QM::SDK::IBarWnd* CreateBarWindow(CPluginSpineBase&);   the docking bar's window
//   static void OnBarAdded(CPluginSpineBase&, QM::SDK::IBar*);     its toolbar and signals
//   static void RegisterHelpProviders(CPluginSpineBase&);
//   static void RegisterProjectTypes(CPluginSpineBase&);
//   static void RegisterLibraries(CPluginSpineBase&);  the libraries' files in an order of the
//       plug-in's own (by default the toggles' order); registration reads nothing
//   static void OnInitPlugin(CPluginSpineBase&);                    the plug-in's own steps
//   static void HandOverDbConnectionHandler(CPluginSpineBase&, std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>>);
//   static void LoadTables(CPluginSpineBase&);                      at the first EnsureTablesLoaded
//   static void OnCompletionEnabled(CPluginSpineBase&, bool);        a toggle set or cleared the flag
//   static void SwitchLibrary(CPluginSpineBase&, const SPreparsedLibrary&, bool);  a toggle's
//       attach or detach, for a plug-in whose libraries other holders share (a project)
//   static void OnShutdown(CPluginSpineBase&);                       the host shuts down
//
// A start loads nothing for an idle plug-in: no table is read and no library opened until the
// plug-in is first used. Reading a table opens the XML library (about 1 MB resident), which a
// start that reads no XML never loads, so the tables wait for the first feature that needs them
// (EnsureTablesLoaded), not just for the first picture.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IPlugin.h"
#include "Lib/pluginkit/HostSetting.h"
#include "Win/Types.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CImageList;
}
namespace QM::SDK
{
class IBar;
class IBarWnd;
class IMainFrame;
class IMenu;
} // namespace QM::SDK
namespace QM::SyntaxParser
{
class IPreparseManager;
}

namespace QM::PluginKit
{

// A preparsed library of the plug-in and its toggle.
struct SPreparsedLibrary
{
    // The preparse manager's name of it ("Drupal7").
    std::wstring sName;
    // The toggle's caption ("Drupal 7") and command name ("CDrupal7EnableACCmd").
    std::wstring sCaption;
    std::wstring sCommandName;
    // Its file below the plug-ins' folder ("DrupalData/drupal7_ac.xml").
    std::wstring sFile;
    // Whether its toggle also switches the shared completion flag (a version without
    // per-document completion leaves the flag to the others).
    bool bSetsCompletion = true;
};

struct SPluginDescription
{
    std::wstring sPluginName;    // "Drupal Plugin": how the host sorts and finds it
    std::wstring sComponentName; // "CDrupalComponent"
    // The resource module of its pictures (":/res/<module>/bitmap/<id>.png") and the picture of
    // its icon, 16 by 16 cells with the mask colour.
    std::wstring sResourceModule;
    Win::UINT nIconBitmap = 0;
    Win::COLORREF crIconMask = 0x000000FF; // red
    // The caption of its submenu under "Plug&ins", the title of its news feed.
    std::wstring sMenuCaption;
    // Its settings key ("Plugins\\Drupal") and the host setting of its site with the default.
    std::wstring sSettingsSection;
    std::wstring sSiteSetting = L"Site";
    std::wstring sSiteDefault;
    // The feed's path on the site's host; empty: no feed.
    std::wstring sNewsPath;
    // The setting of the plug-in's section that may name another path for the feed (a path on
    // the site only); empty: the feed's path is fixed.
    std::wstring sNewsPathSetting;
    // The go-to-site command: caption, command name and the path it opens on the site (empty:
    // the site's root as the host itself, without a trailing slash).
    std::wstring sGoToSiteCaption;
    // The caption is followed by the host of the site setting ("Go to " and the host).
    bool bGoToSiteCaptionNamesHost = false;
    std::wstring sGoToSiteCommandName = L"CGoToSiteCmd";
    std::wstring sGoToSitePath = L"/";
    // The docking bar's caption (when the traits give a bar window).
    std::wstring sBarCaption;
    std::vector<SPreparsedLibrary> aLibraries;
    // The plug-in does nothing until it is used (it hears no event of the start and registers
    // nothing the host cannot show from its offer: see DescribeOffer), so the host may load it
    // at its first use: a command of its menus, a document or a project opened, the project
    // types asked for, or a component looking it up.
    bool bLoadsOnFirstUse = false;
};

class CPluginSpineBase : public QM::SDK::CStorageImpl<QM::SDK::IPlugin>, public boost::signals2::trackable
{
public:
    explicit CPluginSpineBase(SPluginDescription description);
    ~CPluginSpineBase() override;

    std::wstring GetPluginName() override { return m_description.sPluginName; }
    std::wstring GetComponentName() override { return m_description.sComponentName; }
    // Keeps the application and makes the icon list of the plug-in's own pictures (no other
    // module's picture of the same number is taken).
    void SetApplication(QM::SDK::IApplication* pApp) override;
    // In order: the page "Frameworks/Settings" when no plug-in made it yet, the frame's menu and
    // bar signals (group 99; a host without a main frame has neither), the news feed, the help
    // providers, the project types, the preparsed libraries, the plug-in's own steps. A component
    // a step needs that is missing raises the storage's "Can't find component" error, and the
    // steps after it are not run.
    void InitPlugin(QM::SDK::IApplication* pApp) override;
    // Icon 0 of the list; null when there is none.
    Win::HICON GetIcon() override;
    // With "MySQL Plugin" and its "IProjectDBConnectionManager", the traits' connection handler
    // goes to it; anything that fails leaves the plug-in without one, and nothing is raised.
    void OnPluginsInitialized(QM::SDK::IApplication* pApp) override;
    void OnShutdown() override;
    // Its submenu's entries and toggles as OnFillMainMenu makes them, its libraries and its
    // feed; loaded at every start unless the description lets it wait and it has no bar.
    bool DescribeOffer(QM::SDK::SPluginOffer& offer) override;
    // The entry of the submenu or the toggle of that command name, made as OnFillMainMenu makes it.
    QM::SDK::ICommand* CreateOfferedCommand(const std::wstring& sName) override;
    // InitPlugin without what the host did from the offer: the frame's menu and bar signals
    // (the frame is filled already), the feed and the libraries' names.
    void InitPluginOnFirstUse(QM::SDK::IApplication* pApp) override;

    // sigFillMenu: the submenu under "Plug&ins" and the toggles under "&View" >
    // "Autocomplete for ...". A menu path that does not exist is logged and the other entries
    // are still made, and the frame goes on to the next handler.
    void OnFillMainMenu(QM::SDK::IMenu* pMenu);
    // sigAddBars: the bar of the traits' window.
    void OnAddBars(QM::SDK::IMainFrame* pFrame);

    QM::SDK::IApplication* GetApplication() const { return m_pApp; }
    const SPluginDescription& GetDescription() const { return m_description; }
    // The site address of the setting, read in InitPlugin (the default before).
    const SSiteAddress& GetSite() const { return m_site; }
    QM::SDK::IBar* GetBar() const { return m_pBar; }
    // The per-document completion flag the toggles share: the last toggle switched on sets it,
    // the last switched off clears it, whatever the other toggles show. Completion switched on
    // is a first use of the tables.
    bool IsCompletionEnabled() const { return m_bCompletionEnabled; }
    void SetCompletionEnabled(bool bOn)
    {
        m_bCompletionEnabled = bOn;
        if (bOn)
            EnsureTablesLoaded();
        OnCompletionEnabled(bOn);
    }
    // The parser component's preparse manager; raises "Can't find component IParserComponent".
    QM::SyntaxParser::IPreparseManager* GetPreparseManager();
    // Whether the traits' connection handler was handed over in the second pass.
    bool HasHandedOverDbConnectionHandler() const { return m_bHandedOver; }
    // Reads the traits' tables the first time it is called (a feature about to use them, a
    // completion toggle switched on); later calls do nothing.
    void EnsureTablesLoaded();
    bool AreTablesLoaded() const { return m_bTablesLoaded; }
    // A toggle was switched: by default the library is attached to or detached from the code
    // model at once.
    virtual void SwitchLibrary(const SPreparsedLibrary& library, bool bOn);
    // The libraries' files to the preparse manager, in the toggles' order; nothing is read.
    virtual void RegisterLibraries();
    // The file of one library: below the plug-ins' folder of the application.
    std::wstring LibraryPath(const SPreparsedLibrary& library) const;

protected:
    virtual void AddCommands(std::vector<QM::SDK::ICommand*>&) {}
    virtual QM::SDK::IBarWnd* CreateBarWindow() { return nullptr; }
    virtual void OnBarAdded(QM::SDK::IBar*) {}
    virtual void RegisterHelpProviders() {}
    virtual void RegisterProjectTypes() {}
    virtual void OnInitPlugin() {}
    virtual bool HasDbConnectionHandler() const { return false; }
    virtual void HandOverDbConnectionHandler(std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>>) {}
    virtual void LoadTables() {}
    virtual void OnCompletionEnabled(bool) {}
    virtual void OnPluginShutdown() {}

private:
    void Init(QM::SDK::IApplication* pApp, bool bFirstUse);
    // The submenu's entries before its closing separator: the traits' commands and the
    // go-to-site command.
    std::vector<QM::SDK::ICommand*> MakeMenuCommands();
    QM::SDK::SOfferedFeed Feed() const;

    SPluginDescription m_description;
    QM::SDK::IApplication* m_pApp = nullptr;
    std::unique_ptr<Win::CImageList> m_pIcons;
    Win::HICON m_hIcon = nullptr;
    SSiteAddress m_site;
    QM::SDK::IBar* m_pBar = nullptr;
    bool m_bCompletionEnabled = false;
    bool m_bHandedOver = false;
    bool m_bTablesLoaded = false;
};

template <class Traits> class CPluginSpine : public CPluginSpineBase
{
public:
    CPluginSpine() : CPluginSpineBase(Traits::Describe()) {}

protected:
    using ManagerPtr = std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>>;

    void AddCommands(std::vector<QM::SDK::ICommand*>& aCommands) override
    {
        if constexpr (requires { Traits::AddCommands(*this, aCommands); })
            Traits::AddCommands(*this, aCommands);
    }
    QM::SDK::IBarWnd* CreateBarWindow() override
    {
        if constexpr (requires { Traits::CreateBarWindow(*this); })
            return Traits::CreateBarWindow(*this);
        else
            return nullptr;
    }
    void OnBarAdded(QM::SDK::IBar* pBar) override
    {
        if constexpr (requires { Traits::OnBarAdded(*this, pBar); })
            Traits::OnBarAdded(*this, pBar);
    }
    void RegisterHelpProviders() override
    {
        if constexpr (requires { Traits::RegisterHelpProviders(*this); })
            Traits::RegisterHelpProviders(*this);
    }
    void RegisterProjectTypes() override
    {
        if constexpr (requires { Traits::RegisterProjectTypes(*this); })
            Traits::RegisterProjectTypes(*this);
    }
    void RegisterLibraries() override
    {
        if constexpr (requires { Traits::RegisterLibraries(*this); })
            Traits::RegisterLibraries(*this);
        else
            CPluginSpineBase::RegisterLibraries();
    }
    void OnInitPlugin() override
    {
        if constexpr (requires { Traits::OnInitPlugin(*this); })
            Traits::OnInitPlugin(*this);
    }
    bool HasDbConnectionHandler() const override
    {
        return requires(CPluginSpineBase& spine, ManagerPtr p) { Traits::HandOverDbConnectionHandler(spine, p); };
    }
    void HandOverDbConnectionHandler(ManagerPtr pManager) override
    {
        if constexpr (requires { Traits::HandOverDbConnectionHandler(*this, pManager); })
            Traits::HandOverDbConnectionHandler(*this, std::move(pManager));
    }
    void LoadTables() override
    {
        if constexpr (requires { Traits::LoadTables(*this); })
            Traits::LoadTables(*this);
    }
    void OnCompletionEnabled(bool bOn) override
    {
        if constexpr (requires { Traits::OnCompletionEnabled(*this, bOn); })
            Traits::OnCompletionEnabled(*this, bOn);
    }
    void SwitchLibrary(const SPreparsedLibrary& library, bool bOn) override
    {
        if constexpr (requires { Traits::SwitchLibrary(*this, library, bOn); })
            Traits::SwitchLibrary(*this, library, bOn);
        else
            CPluginSpineBase::SwitchLibrary(library, bOn);
    }
    void OnPluginShutdown() override
    {
        if constexpr (requires { Traits::OnShutdown(*this); })
            Traits::OnShutdown(*this);
    }
};

// "Autocomplete for ..." > the library's caption: attaches the library to the code model and
// sets the shared completion flag, or, when checked, detaches it and clears the flag; the check
// mark shows the command's own state, which starts unchecked at every start.
class CEnableLibraryCmd : public QM::SDK::CEmptyCmd
{
public:
    CEnableLibraryCmd(CPluginSpineBase* pSpine, SPreparsedLibrary library, Win::HICON hIcon);
    std::wstring GetCommandName() override { return m_library.sCommandName; }
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    bool IsChecked() const { return m_bChecked; }
    const std::wstring& GetLibraryName() const { return m_library.sName; }

private:
    CPluginSpineBase* m_pSpine;
    SPreparsedLibrary m_library;
    bool m_bChecked = false;
};

// Opens the plug-in's site in the desktop's browser.
class CGoToSiteCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CGoToSiteCmd(CPluginSpineBase* pSpine);
    std::wstring GetCommandName() override { return m_pSpine->GetDescription().sGoToSiteCommandName; }
    void Execute(int) override;

private:
    CPluginSpineBase* m_pSpine;
};

// Opens the address in the browser program (started with the address as its one argument), or,
// with no program named, through the desktop's open call. False when nothing could be started.
bool OpenInBrowser(const std::wstring& sBrowser, const std::wstring& sUrl);

} // namespace QM::PluginKit
