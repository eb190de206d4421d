// The Brisk plug-in in the running program: Brisk.so as the program's own plug-in manager loads
// it from Plugins/ beside the program, beside Strata.so, the parser (its preparse manager), the
// project manager, the debugger and the MySQL plug-in; its start and its order, its menus and
// library toggles, its site command, its settings page and the PHP path it shares with Strata,
// and its shutdown.

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/Stepper/IDebuggerComponent.h"
#include "Lib/testing/DebuggerPhpCases.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/PathMenu.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/ShellRequests.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Brisk/Components/BriskCommands.h"
#include "Plugins/Brisk/Components/BriskComponent.h"
#include "Plugins/Brisk/Components/BriskDBConnectionHandler.h"
#include "Plugins/Brisk/Components/BriskEndpoints.h"
#include "Plugins/MySQL/MySQLComponent.h"
#include "Plugins/MySQL/SQLProjectConnectionManager.h"
#include "Quillmere/Preferences/PreferenceTab.h"
#include "Quillmere/tests/RunningHost.h"
#include "Synx/Components/ParserComponent/PreparseManager.h"
#include "Win/CodePage.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Testing::MenuEntries;
using QM::Testing::MenuEntry;

QM_RUNNING_HOST("qm_brisk_host");

CBriskComponent* Plugin()
{
    return dynamic_cast<CBriskComponent*>(Host().Get().GetPlugin(L"Brisk Plugin"));
}

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

const QM::SyntaxParser::CPreparseManager& Preparse()
{
    return *static_cast<const QM::SyntaxParser::CPreparseManager*>(Parser().GetPreparseManager());
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

QMenu* BriskMenu()
{
    QMenu* pPlugins = HostTest::TopMenu(Host(), QStringLiteral("Plug&ins"));
    QAction* pBrisk = pPlugins ? MenuEntry(pPlugins, QStringLiteral("Brisk")) : nullptr;
    return pBrisk ? pBrisk->menu() : nullptr;
}

QMenu* TogglesMenu()
{
    QMenu* pView = HostTest::TopMenu(Host(), QStringLiteral("&View"));
    QAction* pAuto = pView ? MenuEntry(pView, QStringLiteral("Autocomplete for ...")) : nullptr;
    return pAuto ? pAuto->menu() : nullptr;
}

// Read afresh each time: the menu makes its entries again whenever it opens.
QAction* Toggle(const char* szCaption)
{
    QMenu* pToggles = TogglesMenu();
    return pToggles ? MenuEntry(pToggles, QString::fromUtf8(szCaption)) : nullptr;
}

bool Attached(const wchar_t* szLibrary)
{
    return Parser().GetCodeStructure()->HasPreparsed(szLibrary);
}

QM::SDK::ICommand* CommandByName(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    return nullptr;
}

// An application of the program's components (those named) over a program folder of the test's,
// with preferences of its own, no main frame and no "MySQL Plugin".
class CPartsApp : public QM::Testing::CFakeApplication
{
public:
    CPartsApp(const std::string& sFolder, const VS& aComponents)
    {
        m_sProgramFolder = Win::FromUtf8(sFolder) + L"/";
        for (const std::wstring& sName : aComponents)
            for (const auto& pComponent : Host().Get().GetComponents(sName))
                AddComponent(pComponent);
    }
};

// Every slot of the start filled with a step that records its name and what was there before it.
void RecordSteps(CBriskComponent& component, VS& aSteps)
{
    SBriskParts& parts = component.Parts();
    parts.fnRegisterBrisk1Help = [&aSteps](CBriskComponent& c)
    { aSteps.push_back(c.GetSettings().GetFrameworkVariable() ? L"help1" : L"help1 before settings"); };
    parts.fnRegisterBrisk2Help = [&aSteps](CBriskComponent&) { aSteps.push_back(L"help2"); };
    parts.fnInitDocManager = [&aSteps](CBriskComponent& c)
    { aSteps.push_back(c.GetIcon() ? L"docmanager" : L"docmanager without icon"); };
    parts.fnCreateProjectType = [&aSteps](CBriskComponent&) -> std::shared_ptr<QM::Projectory::IProjectType>
    {
        aSteps.push_back(L"projecttype");
        return nullptr;
    };
}

// "MySQL Plugin" as a plug-in of that name that stores no connection manager.
class CBareMySQL final : public QM::SDK::CStorageImpl<QM::SDK::IPlugin>
{
public:
    std::wstring GetPluginName() override { return L"MySQL Plugin"; }
    std::wstring GetComponentName() override { return L"CBareMySQL"; }
    void SetApplication(QM::SDK::IApplication*) override {}
    void InitPlugin(QM::SDK::IApplication*) override {}
    Win::HICON GetIcon() override { return nullptr; }
    void OnPluginsInitialized(QM::SDK::IApplication*) override {}
    void OnShutdown() override {}
};

class CAppWithPlugin : public CPartsApp
{
public:
    using CPartsApp::CPartsApp;
    QM::SDK::IPlugin* GetPlugin(const std::wstring& sName) override
    {
        return sName == m_plugin.GetPluginName() ? &m_plugin : nullptr;
    }

private:
    CBareMySQL m_plugin;
};

class BriskTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Brisk.so from the program's Plugins/"; }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        // Both toggles back off, so that every test starts as a start of the program does.
        for (const char* szToggle : {"Brisk 1", "Brisk 2"})
            if (QAction* pToggle = Toggle(szToggle); pToggle && pToggle->isChecked())
                pToggle->trigger();
    }
};

// The program's own registrations back after a test's component registered its own paths.
void RegisterProgramLibraries()
{
    Parser().GetPreparseManager()->AddLibrary(L"Brisk 1",
                                              QM::PluginKit::DataFile(&Host().Get(), L"BriskData/brisk1_ac.xml"));
    Parser().GetPreparseManager()->AddLibrary(L"Brisk 2",
                                              QM::PluginKit::DataFile(&Host().Get(), L"BriskData/brisk2_ac.xml"));
}

// ---- The component and its start ------------------------------------------------------------

using BriskCore = BriskTest;

TEST_F(BriskCore, TheProgramLoadsBriskSoAndItsStartRegistersBothLibrariesBrisk1FirstAttachingNeither)
{
    CBriskComponent& plugin = *Plugin();
    EXPECT_EQ(plugin.GetPluginName(), L"Brisk Plugin");
    EXPECT_EQ(plugin.GetComponentName(), L"CBriskComponent");
    EXPECT_NE(plugin.GetIcon(), nullptr) << "its own picture";

    const VS& aNames = Preparse().GetLibraryNames();
    const auto it1 = std::find(aNames.begin(), aNames.end(), L"Brisk 1");
    const auto it2 = std::find(aNames.begin(), aNames.end(), L"Brisk 2");
    ASSERT_NE(it1, aNames.end());
    ASSERT_NE(it2, aNames.end());
    EXPECT_LT(it1, it2) << "Brisk 1 is registered first";
    for (const wchar_t* szName : {L"Brisk 1", L"Brisk 2"})
    {
        const std::wstring sFile = std::wstring(L"BriskData/brisk") + szName[6] + L"_ac.xml";
        EXPECT_EQ(Preparse().GetLibraryPath(szName), QM::PluginKit::DataFile(&Host().Get(), sFile));
        EXPECT_TRUE(std::filesystem::is_regular_file(Win::ToUtf8(Preparse().GetLibraryPath(szName))));
        EXPECT_FALSE(Attached(szName)) << "a start attaches no library";
        EXPECT_FALSE(Preparse().HasReadLibrary(szName)) << "and reads none";
    }
    EXPECT_TRUE(plugin.HasHandedOverDbConnectionHandler()) << "the program's MySQL plug-in has its manager";

    try
    {
        plugin.GetComponent(L"x");
        ADD_FAILURE() << "no component x";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Can't find component x");
    }
}

TEST_F(BriskCore, TheStartRunsItsStepsInOrderAndTheSecondPassIsQuietWithoutAUsableDatabasePlugin)
{
    QM::Testing::CTempFolder folder("qm_brisk_program");
    VS aSteps;
    {
        CPartsApp app(folder.Path(), {L"IParserComponent", QM::Projectory::kPMComponentName, L"IDebuggerComponent"});
        CBriskComponent component;
        EXPECT_EQ(component.GetIcon(), nullptr) << "null before SetApplication";
        component.SetApplication(&app);
        EXPECT_NE(component.GetIcon(), nullptr);
        RecordSteps(component, aSteps);
        ASSERT_NO_THROW(component.InitPlugin(&app));
        EXPECT_EQ(aSteps, (VS{L"help1", L"help2", L"docmanager", L"projecttype"}));
        EXPECT_EQ(Preparse().GetLibraryPath(L"Brisk 1"), QM::PluginKit::DataFile(&app, L"BriskData/brisk1_ac.xml"));
        EXPECT_EQ(Preparse().GetLibraryPath(L"Brisk 2"), QM::PluginKit::DataFile(&app, L"BriskData/brisk2_ac.xml"));
        // No "MySQL Plugin": the second pass makes no handler and raises nothing.
        EXPECT_NO_THROW(component.OnPluginsInitialized(&app));
        EXPECT_FALSE(component.HasHandedOverDbConnectionHandler());
        EXPECT_EQ(component.GetDbConnectionHandler(), nullptr);
        component.OnShutdown();
    }
    {
        // A "MySQL Plugin" without a connection manager: quiet too.
        CAppWithPlugin app(folder.Path(), {L"IParserComponent", QM::Projectory::kPMComponentName, L"IDebuggerComponent"});
        CBriskComponent component;
        component.SetApplication(&app);
        ASSERT_NO_THROW(component.InitPlugin(&app));
        EXPECT_NO_THROW(component.OnPluginsInitialized(&app));
        EXPECT_FALSE(component.HasHandedOverDbConnectionHandler());
        EXPECT_EQ(component.GetDbConnectionHandler(), nullptr);
        component.OnShutdown();
    }
    RegisterProgramLibraries();

    // Without the project manager the start ends at the project type's registration: the
    // settings, help and document manager are done, the libraries are not registered.
    aSteps.clear();
    Parser().GetPreparseManager()->AddLibrary(L"Brisk 1", L"/before");
    CPartsApp app(folder.Path(), {L"IParserComponent", L"IDebuggerComponent"});
    CBriskComponent component;
    component.SetApplication(&app);
    RecordSteps(component, aSteps);
    try
    {
        component.InitPlugin(&app);
        ADD_FAILURE() << "no project manager";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Can't find component IPMComponent");
    }
    EXPECT_EQ(aSteps, (VS{L"help1", L"help2", L"docmanager", L"projecttype"}));
    EXPECT_NE(app.GetASManager()->GetPreferenceTab(L"Brisk/Settings"), nullptr) << "the settings page stays";
    EXPECT_EQ(Preparse().GetLibraryPath(L"Brisk 1"), L"/before") << "the libraries' step not run";
    component.OnShutdown();
    RegisterProgramLibraries();
}

// ---- The menus, the toggles and the site ------------------------------------------------------

using BriskMenus = BriskTest;

TEST_F(BriskMenus, TheSubmenuAndTheTogglesHoldTheirEntriesInOrderBothUnchecked)
{
    ASSERT_NE(BriskMenu(), nullptr);
    EXPECT_EQ(MenuEntries(BriskMenu()), (VS{L"Create Project", L"Go to brisk.example", L"-"}));
    ASSERT_NE(TogglesMenu(), nullptr);
    const VS aToggles = MenuEntries(TogglesMenu());
    const auto it = std::find(aToggles.begin(), aToggles.end(), L"Brisk 1");
    ASSERT_NE(it, aToggles.end());
    ASSERT_NE(it + 1, aToggles.end());
    EXPECT_EQ(*(it + 1), L"Brisk 2") << "Brisk 1 then Brisk 2";
    for (const char* szToggle : {"Brisk 1", "Brisk 2"})
    {
        ASSERT_NE(Toggle(szToggle), nullptr) << szToggle;
        EXPECT_FALSE(Toggle(szToggle)->isChecked()) << szToggle;
    }
    for (const wchar_t* szCommand :
         {L"CCreateBriskProjectCmd", L"CGoToBriskSiteCmd", L"CBrisk1EnableACCmd", L"CBrisk2EnableACCmd"})
        EXPECT_NE(CommandByName(szCommand), nullptr) << Win::ToUtf8(szCommand);

    // The two paths alone: the submenu whole, its separator last.
    QM::Testing::CPathMenu menu;
    menu.m_pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"Plug&ins"), -1);
    menu.m_pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"&View"), -1)->AddSubMenu(new QM::SDK::CEmptyCmd(L"Autocomplete for ..."), -1);
    EXPECT_NO_THROW(Plugin()->OnFillMainMenu(&menu));
    EXPECT_EQ(menu.m_pRoot->m_aSubs[L"Plug&ins"]->m_aSubs[L"Brisk"]->m_aEntries,
              (VS{L"Create Project", L"Go to brisk.example", L"-"}));
    EXPECT_EQ(menu.m_pRoot->m_aSubs[L"&View"]->m_aSubs[L"Autocomplete for ..."]->m_aEntries, (VS{L"Brisk 1", L"Brisk 2"}));
}

TEST_F(BriskMenus, EachToggleSwitchesItsOwnLibraryAndOnlyBrisk1TheCompletionFlag)
{
    CBriskComponent& plugin = *Plugin();
    ASSERT_NE(Toggle("Brisk 2"), nullptr);
    ASSERT_FALSE(plugin.IsCompletionEnabled());
    Toggle("Brisk 2")->trigger();
    EXPECT_TRUE(Toggle("Brisk 2")->isChecked());
    EXPECT_TRUE(Attached(L"Brisk 2"));
    EXPECT_FALSE(Attached(L"Brisk 1")) << "the other library is not touched";
    EXPECT_FALSE(plugin.IsCompletionEnabled()) << "Brisk 2 leaves the flag";
    EXPECT_TRUE(QM::Testing::PumpUntil([] { return Preparse().HasReadLibrary(L"Brisk 2"); }, 5000))
        << "brisk2_ac.xml read at the first attach";

    Toggle("Brisk 1")->trigger();
    EXPECT_TRUE(Attached(L"Brisk 1"));
    EXPECT_TRUE(Attached(L"Brisk 2")) << "both on at once";
    EXPECT_TRUE(plugin.IsCompletionEnabled()) << "Brisk 1 sets the flag";
    Toggle("Brisk 2")->trigger();
    EXPECT_TRUE(plugin.IsCompletionEnabled()) << "Brisk 2 off leaves it set";
    EXPECT_FALSE(Attached(L"Brisk 2"));
    EXPECT_FALSE(Toggle("Brisk 2")->isChecked()) << "twice: back off";
    Toggle("Brisk 1")->trigger();
    EXPECT_FALSE(plugin.IsCompletionEnabled()) << "Brisk 1 clears it";
    EXPECT_FALSE(Attached(L"Brisk 1"));
    EXPECT_FALSE(Toggle("Brisk 1")->isChecked());

    // A failing parser lookup leaves the toggle as it was.
    QM::Testing::CTempFolder folder("qm_brisk_toggle");
    CPartsApp app(folder.Path(), {});
    CBriskComponent bare;
    bare.SetApplication(&app);
    QM::PluginKit::CEnableLibraryCmd toggle(&bare, bare.GetDescription().aLibraries.front(), nullptr);
    EXPECT_THROW(toggle.Execute(0), QM::Base::CCriticalError);
    EXPECT_FALSE(toggle.IsChecked());
    EXPECT_FALSE(bare.IsCompletionEnabled());
}

TEST_F(BriskMenus, GoToSiteHandsTheHttpsAddressToTheDesktopAsOneArgumentAndRefusesAnyOther)
{
    if (!Host().Get().GetMainFrame()->GetDefaultBrowserPath().empty())
        GTEST_SKIP() << "this desktop names a browser program, which the command would start";
    QM::SDK::ICommand* pCmd = CommandByName(L"CGoToBriskSiteCmd");
    ASSERT_NE(pCmd, nullptr);
    EXPECT_EQ(pCmd->GetCaption(), L"Go to brisk.example");
    // The site's root as the framework names it: no trailing slash.
    EXPECT_EQ(QM::Testing::ShellRequestsOf([pCmd] { pCmd->Execute(0); }), VS{L"open https://brisk.example"});

    QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
    QM::SDK::IApplication* pApp = &Host().Get();
    struct SCase
    {
        const wchar_t* szValue;
        const wchar_t* szSite;
    };
    const std::vector<SCase> aCases = {
        {L"", L"https://brisk.example"},
        {L"http://x.example/", L"https://brisk.example"},
        {L"https://u:p@h.example/", L"https://brisk.example"},
        {L"https://h.example/docs", L"https://brisk.example"},
        {L"javascript:alert(1)", L"https://brisk.example"},
        {L"https://owner.example:8443/", L"https://owner.example:8443"},
    };
    for (const SCase& c : aCases)
    {
        pStore->WriteString(Brisk::kSettingsSection, Brisk::kSiteUrlSetting, c.szValue);
        EXPECT_EQ(Brisk::SiteAddress(pApp).Root(), c.szSite) << Win::ToUtf8(c.szValue);
    }
    pStore->WriteString(Brisk::kSettingsSection, Brisk::kSiteUrlSetting, L"");
    EXPECT_EQ(Brisk::DownloadPageUrl(pApp), L"https://brisk.example/download/");
    EXPECT_EQ(Brisk::FileHost(pApp).sHost, L"files.brisk.example");
    pStore->WriteString(Brisk::kSettingsSection, Brisk::kFileHostSetting, L"https://u:p@files.example");
    EXPECT_EQ(Brisk::FileHost(pApp).sHost, L"files.brisk.example");
    pStore->WriteString(Brisk::kSettingsSection, Brisk::kFileHostSetting, L"");
}

// ---- The settings page ----------------------------------------------------------------------

using BriskSettings = BriskTest;

TEST_F(BriskSettings, ThePageHoldsThePhpPathThenTheFrameworkFolderInItsSettingsGroup)
{
    auto* pPage = dynamic_cast<QM::SDK::CPreferenceTab*>(Host().Get().GetASManager()->GetPreferenceTab(L"Brisk/Settings"));
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(pPage->GetGroups().size(), 1u);
    EXPECT_EQ(pPage->GetGroups().front().m_sCaption, L"Settings");
    EXPECT_EQ(pPage->GetGroups().front().m_nTop, 0);
    VS aNames;
    for (QM::SDK::IPreferenceVariable* pVariable : pPage->GetVariables())
        aNames.push_back(pVariable->GetName());
    EXPECT_EQ(aNames, (VS{L"PhpExeFile", L"BriskFramework"}));
    Brisk::CBriskSettings& settings = Plugin()->GetSettings();
    struct SField
    {
        QM::SDK::IPreferenceVariable* pVariable;
        const wchar_t* szCaption;
        Win::RECT rc;
    };
    for (const SField& f : {SField{settings.GetPhpExeVariable(), L"Path to php.exe:", {10, 20, 425, 55}},
                            SField{settings.GetFrameworkVariable(), L"Path to Brisk framework:", {10, 60, 425, 95}}})
    {
        ASSERT_NE(f.pVariable, nullptr);
        EXPECT_EQ(f.pVariable->GetViewInfo()->GetCaption(), f.szCaption);
        EXPECT_EQ(f.pVariable->GetViewInfo()->GetCaptionAbove(), 1);
        const Win::RECT rc = f.pVariable->GetViewInfo()->GetRect();
        EXPECT_EQ((std::vector<long>{rc.left, rc.top, rc.right, rc.bottom}),
                  (std::vector<long>{f.rc.left, f.rc.top, f.rc.right, f.rc.bottom}));
    }
    EXPECT_TRUE(settings.GetPhpExeVariable()->GetViewInfo()->IsBrowseFile());
    EXPECT_TRUE(settings.GetFrameworkVariable()->GetViewInfo()->IsBrowseFolder()) << "a folder chooser";
    EXPECT_EQ(settings.GetPhpExeVariable()->GetViewInfo()->GetFilter(), L"All Files (*)|*||");

    EXPECT_EQ(settings.GetFrameworkPath(), L"") << "empty at first";
    settings.SetFrameworkPath(L"/opt/brisk-1.1/framework");
    EXPECT_EQ(settings.GetFrameworkPath(), L"/opt/brisk-1.1/framework");
    settings.SetFrameworkPath(L"");
}

TEST_F(BriskSettings, ThePhpPathFallsBackOnTheDebuggersAndIsTheOneStrataSets)
{
    Brisk::CBriskSettings& settings = Plugin()->GetSettings();
    QM::SDK::IPreferenceVariable* pPhp = settings.GetPhpExeVariable();
    ASSERT_NE(pPhp, nullptr);
    ASSERT_TRUE(QM::Testing::RunLoopUntil([&settings] { return settings.HasDebuggerDefault(); }))
        << "the debugger's PHP taken as the default after the first picture";
    auto pDebugger =
        std::dynamic_pointer_cast<QM::Stepper::IDebuggerComponent>(Host().Get().GetComponent(L"IDebuggerComponent"));
    ASSERT_NE(pDebugger, nullptr);
    const std::wstring sDebuggers = pDebugger->GetPhpExePath();
    ASSERT_FALSE(sDebuggers.empty()) << "the debugger finds the machine's php";
    QM::Testing::CTempFolder folder("qm_brisk_php");
    const std::wstring sOther = Win::FromUtf8(folder.Path() + "/php");
    std::ofstream(Win::ToUtf8(sOther)) << "#!/bin/sh\n";
    const std::wstring sSaved = pPhp->GetString();
    QM::Testing::ExpectDebuggerPhpCases(*pDebugger, *pPhp, [&settings] { return settings.GetPhpExePath(); },
                                        {
                                            {sOther, sOther},                                             // a file that exists is kept
                                            {Win::FromUtf8(folder.Path()), Win::FromUtf8(folder.Path())}, // a folder too
                                            {sOther + L".gone", L""}, // a stale one is mended from the debugger's
                                            {L"", L""},               // and an empty one
                                        });

    // Strata.so beside it: its page's PHP path is the one Brisk runs.
    auto* pStrataPage = Host().Get().GetASManager()->GetPreferenceTab(L"Strata/Settings");
    ASSERT_NE(pStrataPage, nullptr) << "Strata.so from the program's Plugins/";
    QM::SDK::IPreferenceVariable* pShared = Host().Get().GetASManager()->GetVariable(L"PhpExeFile");
    ASSERT_NE(pShared, nullptr);
    pShared->SetString(sOther);
    EXPECT_EQ(settings.GetPhpExePath(), sOther);
    pPhp->SetString(sSaved);

    // A debugger without a PHP: a stale value comes back unchanged.
    class CNoPhpDebugger final : public QM::Stepper::IDebuggerComponent
    {
    public:
        void InitComponent(QM::SDK::IApplication*) override {}
        std::wstring GetComponentName() override { return L"IDebuggerComponent"; }
        std::wstring GetPhpVersion() override { return {}; }
        std::wstring GetUrlForFile(const std::wstring&) override { return {}; }
        std::wstring GetPhpIniPath() override { return {}; }
        std::wstring GetPhpExePath() override { return {}; }
    };
    CPartsApp app(folder.Path(), {});
    app.AddComponent(std::make_shared<CNoPhpDebugger>());
    Brisk::CBriskSettings bare;
    bare.Init(&app);
    ASSERT_TRUE(QM::Testing::RunLoopUntil([&bare] { return bare.HasDebuggerDefault(); }));
    bare.GetPhpExeVariable()->SetString(sOther + L".gone");
    EXPECT_EQ(bare.GetPhpExePath(), sOther + L".gone");
    EXPECT_EQ(bare.GetFrameworkPath(), L"");
}

// ---- Shutdown (last: the plug-in's connections are not made again after it) -----------------

using BriskShutdown = BriskTest;

TEST_F(BriskShutdown, AfterShutdownNoProjectSignalReachesThePluginAndTheDatabaseManagerHoldsNoHandler)
{
    auto* pMySQL = dynamic_cast<DbDesk::CMySQLComponent*>(Host().Get().GetPlugin(L"MySQL Plugin"));
    ASSERT_NE(pMySQL, nullptr) << "MySQL.so from the program's Plugins/";
    const auto HandlersOfBrisk = [pMySQL]
    {
        const auto& aHandlers = pMySQL->GetProjectConnections()->GetHandlers();
        return std::count_if(aHandlers.begin(), aHandlers.end(),
                             [](auto* p) { return dynamic_cast<Brisk::CBriskDBConnectionHandler*>(p) != nullptr; });
    };
    EXPECT_EQ(HandlersOfBrisk(), 1);
    int nOpened = 0;
    Plugin()->KeepConnection(Project().sigProjectOpened.connect([&nOpened](QM::Projectory::IProjectory*) { ++nOpened; }));
    QM::Testing::CTempFolder folder("qm_brisk_shutdown");
    folder.Write("site/site.qmpprj",
                 "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    const std::wstring sProject = Win::FromUtf8(folder.Path() + "/site/site.qmpprj");
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    EXPECT_EQ(nOpened, 1);
    Project().CloseProject(false);

    EXPECT_TRUE(Plugin()->GetDocManager().IsConnected());
    Plugin()->OnShutdown();
    EXPECT_EQ(Plugin()->GetConnectionCount(), 0u);
    EXPECT_FALSE(Plugin()->GetDocManager().IsConnected()) << "the document wiring hears nothing more";
    EXPECT_EQ(HandlersOfBrisk(), 0) << "the manager keeps no pointer to a handler of a plug-in that stopped";
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    QM::Testing::Pump();
    EXPECT_EQ(nOpened, 1) << "the project's open reached nothing of the plug-in";
    Project().CloseProject(false);
}

} // namespace
