// The Strata plug-in in the running program: Strata.so as the program's own plug-in manager loads
// it from Plugins/ beside the program, beside the parser (its preparse manager), the project
// manager, the debugger and the MySQL plug-in; its start and its order, its menus and library
// toggles, its site command, its settings page and the PHP path's fallback, and its shutdown.

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/ITemplateManager.h"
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
#include "Plugins/MySQL/MySQLComponent.h"
#include "Plugins/MySQL/SQLProjectConnectionManager.h"
#include "Plugins/Strata/Components/StDBConnectionHandler.h"
#include "Plugins/Strata/Components/StrataComponent.h"
#include "Plugins/Strata/Components/StrataEndpoints.h"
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
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

using QM::Testing::RunLoopUntil;
using VS = std::vector<std::wstring>;
using QM::Testing::MenuEntries;
using QM::Testing::MenuEntry;

QM_RUNNING_HOST("qm_strata_host");

CStrataComponent* Plugin()
{
    return dynamic_cast<CStrataComponent*>(Host().Get().GetPlugin(L"Strata Plugin"));
}

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

// The parser component's one manager (its own class, read without linking the parser).
const QM::SyntaxParser::CPreparseManager& Preparse()
{
    return *static_cast<const QM::SyntaxParser::CPreparseManager*>(Parser().GetPreparseManager());
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

QMenu* StrataMenu()
{
    QMenu* pPlugins = HostTest::TopMenu(Host(), QStringLiteral("Plug&ins"));
    QAction* pStrata = pPlugins ? MenuEntry(pPlugins, QStringLiteral("Strata")) : nullptr;
    return pStrata ? pStrata->menu() : nullptr;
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

// A debugger that names the PHP it was given.
class CNamedDebugger final : public QM::Stepper::IDebuggerComponent
{
public:
    explicit CNamedDebugger(std::wstring sPhp) : m_sPhp(std::move(sPhp)) {}
    void InitComponent(QM::SDK::IApplication*) override {}
    std::wstring GetComponentName() override { return L"IDebuggerComponent"; }
    std::wstring GetPhpVersion() override { return {}; }
    std::wstring GetUrlForFile(const std::wstring&) override { return {}; }
    std::wstring GetPhpIniPath() override { return {}; }
    std::wstring GetPhpExePath() override { return m_sPhp; }

private:
    std::wstring m_sPhp;
};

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

// Every slot of the start filled with a step that records its name.
void RecordSteps(CStrataComponent& component, VS& aSteps)
{
    SStrataParts& parts = component.Parts();
    const auto Record = [&aSteps](const wchar_t* szName) { return [&aSteps, szName](CStrataComponent&) { aSteps.push_back(szName); }; };
    parts.fnRegisterStrata3Help = Record(L"help3");
    parts.fnRegisterStrata2Help = Record(L"help2");
    parts.fnAddYamlFactory = Record(L"yamlfactory");
    parts.fnAddYamlFileType = Record(L"yamlfiletype");
    parts.fnInitDocWiring = [&aSteps](CStrataComponent& c)
    {
        // The settings page comes after the document wiring.
        aSteps.push_back(c.GetSettings().GetPhpExeVariable() ? L"docwiring after settings" : L"docwiring");
    };
    parts.fnInitNavigator = Record(L"navigator");
    parts.fnInitTaskRunner = [&aSteps](CStrataComponent& c)
    { aSteps.push_back(c.GetSettings().GetPhpExeVariable() ? L"taskrunner" : L"taskrunner before settings"); };
    parts.fnCreateProjectType = [&aSteps](CStrataComponent&) -> std::shared_ptr<QM::Projectory::IProjectType>
    {
        aSteps.push_back(L"projecttype");
        return nullptr;
    };
    parts.fnLoadYamlColors = Record(L"yamlcolors");
}

class StrataTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Strata.so from the program's Plugins/"; }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        // Both toggles back off, so that every test starts as a start of the program does.
        for (const char* szToggle : {"Strata2", "Strata3"})
            if (QAction* pToggle = Toggle(szToggle); pToggle && pToggle->isChecked())
                pToggle->trigger();
    }
};

// ---- The component and its start ------------------------------------------------------------

using StrataCore = StrataTest;

TEST_F(StrataCore, TheProgramLoadsStrataSoAndItsStartRegistersBothLibrariesStrata3FirstAttachingNeither)
{
    CStrataComponent& plugin = *Plugin();
    EXPECT_EQ(plugin.GetPluginName(), L"Strata Plugin");
    EXPECT_EQ(plugin.GetComponentName(), L"CStrataComponent");
    EXPECT_NE(plugin.GetIcon(), nullptr) << "its own picture";

    const VS& aNames = Preparse().GetLibraryNames();
    const auto it3 = std::find(aNames.begin(), aNames.end(), L"Strata3");
    const auto it2 = std::find(aNames.begin(), aNames.end(), L"Strata2");
    ASSERT_NE(it3, aNames.end());
    ASSERT_NE(it2, aNames.end());
    EXPECT_LT(it3, it2) << "Strata 3 is registered first";
    for (const wchar_t* szName : {L"Strata3", L"Strata2"})
    {
        const std::wstring sFile = std::wstring(L"StrataData/") + (szName[6] == L'3' ? L"strata3_ac.xml" : L"strata2_ac.xml");
        EXPECT_EQ(Preparse().GetLibraryPath(szName), QM::PluginKit::DataFile(&Host().Get(), sFile));
        EXPECT_TRUE(std::filesystem::is_regular_file(Win::ToUtf8(Preparse().GetLibraryPath(szName))));
        EXPECT_FALSE(Attached(szName)) << "a start attaches no library";
        EXPECT_FALSE(Preparse().HasReadLibrary(szName)) << "and reads none";
    }

    QM::SDK::ITemplateManager* pTemplates = Host().Get().GetMainFrame()->GetTemplateManager();
    const auto aTemplates = pTemplates->GetTemplates();
    EXPECT_EQ(std::count_if(aTemplates.begin(), aTemplates.end(), [](const auto& t) { return t.first == L"YAML"; }), 1);
    EXPECT_EQ(pTemplates->GetTemplateExt(L"yaml"), L"yml");
    EXPECT_EQ(pTemplates->GetTemplateContent(L"yaml"), L"");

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

TEST_F(StrataCore, TheStartRunsItsStepsInOrderAndWithoutTheParserStopsAtTheLibrariesTheStepsBeforeDone)
{
    QM::Testing::CTempFolder folder("qm_strata_program");
    VS aSteps;
    {
        // With the parser: every step, the libraries registered before the colours.
        CPartsApp app(folder.Path(), {L"IParserComponent", QM::Projectory::kPMComponentName, L"IDebuggerComponent"});
        CStrataComponent component;
        EXPECT_EQ(component.GetIcon(), nullptr) << "null before SetApplication";
        component.SetApplication(&app);
        EXPECT_NE(component.GetIcon(), nullptr);
        RecordSteps(component, aSteps);
        std::wstring sStrata3AtColours;
        component.Parts().fnLoadYamlColors = [&](CStrataComponent&)
        {
            aSteps.push_back(L"yamlcolors");
            sStrata3AtColours = Preparse().GetLibraryPath(L"Strata3");
        };
        ASSERT_NO_THROW(component.InitPlugin(&app));
        EXPECT_EQ(aSteps, (VS{L"help3", L"help2", L"yamlfactory", L"yamlfiletype", L"docwiring", L"navigator",
                              L"taskrunner", L"projecttype", L"yamlcolors"}));
        EXPECT_EQ(sStrata3AtColours, QM::PluginKit::DataFile(&app, L"StrataData/strata3_ac.xml"));
        // No "MySQL Plugin": the second pass makes no handler and raises nothing.
        EXPECT_NO_THROW(component.OnPluginsInitialized(&app));
        EXPECT_FALSE(component.HasHandedOverDbConnectionHandler());
        EXPECT_EQ(component.GetDbConnectionHandler(), nullptr);
        component.OnShutdown();
    }
    // The program's own registrations back for the tests after this one.
    for (const wchar_t* szName : {L"Strata3", L"Strata2"})
        Parser().GetPreparseManager()->AddLibrary(
            szName, QM::PluginKit::DataFile(&Host().Get(), std::wstring(L"StrataData/strata") + szName[6] + L"_ac.xml"));

    aSteps.clear();
    CPartsApp app(folder.Path(), {QM::Projectory::kPMComponentName, L"IDebuggerComponent"});
    CStrataComponent component;
    component.SetApplication(&app);
    RecordSteps(component, aSteps);
    try
    {
        component.InitPlugin(&app);
        ADD_FAILURE() << "no parser component";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Can't find component IParserComponent");
    }
    EXPECT_EQ(aSteps, (VS{L"help3", L"help2", L"yamlfactory", L"yamlfiletype", L"docwiring", L"navigator", L"taskrunner",
                          L"projecttype"}))
        << "every step before the libraries done, the colours not";
    QM::SDK::IPreferenceTab* pPage = app.GetASManager()->GetPreferenceTab(L"Strata/Settings");
    ASSERT_NE(pPage, nullptr) << "the settings page stays";
    EXPECT_NE(app.GetASManager()->GetVariable(L"PhpExeFile"), nullptr);
    component.OnShutdown();
}

// ---- The menus, the toggles and the site ------------------------------------------------------

using StrataMenus = StrataTest;

TEST_F(StrataMenus, TheSubmenuAndTheTogglesHoldTheirEntriesInOrderBothUnchecked)
{
    ASSERT_NE(StrataMenu(), nullptr);
    VS aEntries = MenuEntries(StrataMenu());
    // The captions without the shortcut the frame shows after a tab.
    for (std::wstring& sEntry : aEntries)
        sEntry = sEntry.substr(0, sEntry.find(L'\t'));
    EXPECT_EQ(aEntries, (VS{L"Create Project", L"Execute Task", L"Stop Task", L"Go To Corresponding File", L"Go to strata.example", L"-"}));
    ASSERT_NE(TogglesMenu(), nullptr);
    const VS aToggles = MenuEntries(TogglesMenu());
    const auto it = std::find(aToggles.begin(), aToggles.end(), L"Strata2");
    ASSERT_NE(it, aToggles.end());
    ASSERT_NE(it + 1, aToggles.end());
    EXPECT_EQ(*(it + 1), L"Strata3") << "Strata2 then Strata3";
    for (const char* szToggle : {"Strata2", "Strata3"})
    {
        ASSERT_NE(Toggle(szToggle), nullptr) << szToggle;
        EXPECT_FALSE(Toggle(szToggle)->isChecked()) << szToggle;
    }
    for (const wchar_t* szCommand :
         {L"CCreateStrataProjectCmd", L"CGoToStrataSiteCmd", L"CStrata2EnableACCmd", L"CStrata3EnableACCmd"})
        EXPECT_NE(CommandByName(szCommand), nullptr) << Win::ToUtf8(szCommand);
}

TEST_F(StrataMenus, EachToggleAttachesAndDetachesItsOwnLibraryAndBothMayBeOn)
{
    ASSERT_NE(Toggle("Strata3"), nullptr);
    Toggle("Strata3")->trigger();
    EXPECT_TRUE(Toggle("Strata3")->isChecked());
    EXPECT_TRUE(Attached(L"Strata3"));
    EXPECT_FALSE(Attached(L"Strata2")) << "the other library is not touched";
    EXPECT_TRUE(QM::Testing::PumpUntil(
        [] { return Preparse().HasReadLibrary(L"Strata3"); }, 5000))
        << "strata3_ac.xml read at the first attach";
    Toggle("Strata3")->trigger();
    EXPECT_FALSE(Toggle("Strata3")->isChecked());
    EXPECT_FALSE(Attached(L"Strata3"));

    Toggle("Strata2")->trigger();
    Toggle("Strata3")->trigger();
    EXPECT_TRUE(Toggle("Strata2")->isChecked());
    EXPECT_TRUE(Toggle("Strata3")->isChecked());
    EXPECT_TRUE(Attached(L"Strata2"));
    EXPECT_TRUE(Attached(L"Strata3"));
    Toggle("Strata2")->trigger();
    EXPECT_FALSE(Attached(L"Strata2"));
    EXPECT_TRUE(Attached(L"Strata3")) << "switching one off leaves the other on";
    EXPECT_TRUE(Toggle("Strata3")->isChecked());
}

TEST_F(StrataMenus, WithoutTheTogglesMenuTheSubmenuIsWholeAndThePluginsAfterItStillFillTheirs)
{
    // Only "Plug&ins" and "&View" without "Autocomplete for ...".
    QM::Testing::CPathMenu menu;
    menu.m_pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"Plug&ins"), -1);
    menu.m_pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"&View"), -1);
    // Every handler of the frame, the other plug-ins' and Strata's among them.
    for (QM::SDK::IPlugin* pOther : {Host().Get().GetPlugin(L"Emberline Plugin"), static_cast<QM::SDK::IPlugin*>(Plugin()),
                                     Host().Get().GetPlugin(L"Raptorix")})
    {
        ASSERT_NE(pOther, nullptr);
        auto* pSpine = dynamic_cast<QM::PluginKit::CPluginSpineBase*>(pOther);
        ASSERT_NE(pSpine, nullptr);
        EXPECT_NO_THROW(pSpine->OnFillMainMenu(&menu)) << Win::ToUtf8(pOther->GetPluginName());
    }
    const auto& pPlugins = menu.m_pRoot->m_aSubs[L"Plug&ins"];
    EXPECT_EQ(pPlugins->m_aEntries, (VS{L">Emberline", L">Strata", L">Raptorix"}));
    EXPECT_EQ(pPlugins->m_aSubs[L"Strata"]->m_aEntries,
              (VS{L"Create Project", L"Execute Task", L"Stop Task", L"Go To Corresponding File", L"Go to strata.example", L"-"}));
}

TEST_F(StrataMenus, GoToSiteHandsTheHttpsAddressToTheDesktopAsOneArgument)
{
    if (!Host().Get().GetMainFrame()->GetDefaultBrowserPath().empty())
        GTEST_SKIP() << "this desktop names a browser program, which the command would start";
    QM::SDK::ICommand* pCmd = CommandByName(L"CGoToStrataSiteCmd");
    ASSERT_NE(pCmd, nullptr);
    EXPECT_EQ(pCmd->GetCaption(), L"Go to strata.example");
    EXPECT_EQ(QM::Testing::ShellRequestsOf([pCmd] { pCmd->Execute(0); }), VS{L"open https://strata.example/"});
}

TEST_F(StrataMenus, AnEndpointSettingThatIsNoBareHttpsAddressIsRefused)
{
    QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
    ASSERT_NE(pStore, nullptr);
    QM::SDK::IApplication* pApp = &Host().Get();
    struct SCase
    {
        const wchar_t* szValue;
        const wchar_t* szSite; // the address the site setting then gives
    };
    const std::vector<SCase> aCases = {
        {L"", L"https://strata.example/"},
        {L"http://x/", L"https://strata.example/"},
        {L"https://u:p@h/", L"https://strata.example/"},
        {L"https://h.example/docs", L"https://strata.example/"},
        {L"ftp://h.example", L"https://strata.example/"},
        {L"https://owner.example:8443", L"https://owner.example:8443/"},
        {L"http://127.0.0.1:4567", L"http://127.0.0.1:4567/"},
    };
    for (const SCase& c : aCases)
    {
        pStore->WriteString(Strata::kSettingsSection, Strata::kSiteUrlSetting, c.szValue);
        EXPECT_EQ(Strata::SiteAddress(pApp).Url(L"/"), c.szSite) << Win::ToUtf8(c.szValue);
    }
    pStore->WriteString(Strata::kSettingsSection, Strata::kSiteUrlSetting, L"");
    // The other two endpoints: https placeholders under .example, the installer at "/installer".
    EXPECT_EQ(Strata::InstallerUrl(pApp), L"https://installer.strata.example/installer");
    EXPECT_EQ(Strata::ApiDocsAddress(pApp).Url(L"/"), L"https://api.strata.example/");
    pStore->WriteString(Strata::kSettingsSection, Strata::kApiDocsUrlSetting, L"https://u:p@docs.example");
    EXPECT_EQ(Strata::ApiDocsAddress(pApp).sHost, L"api.strata.example");
    pStore->WriteString(Strata::kSettingsSection, Strata::kApiDocsUrlSetting, L"");
}

// ---- The settings page ----------------------------------------------------------------------

using StrataSettings = StrataTest;

TEST_F(StrataSettings, ThePageHoldsThePhpPathThenTheScriptPathInItsSettingsGroup)
{
    auto* pPage = dynamic_cast<QM::SDK::CPreferenceTab*>(Host().Get().GetASManager()->GetPreferenceTab(L"Strata/Settings"));
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(pPage->GetGroups().size(), 1u);
    EXPECT_EQ(pPage->GetGroups().front().m_sCaption, L"Settings");
    EXPECT_EQ(pPage->GetGroups().front().m_nTop, 0);
    VS aNames;
    for (QM::SDK::IPreferenceVariable* pVariable : pPage->GetVariables())
        aNames.push_back(pVariable->GetName());
    EXPECT_EQ(aNames, (VS{L"PhpExeFile", L"StrataFile"}));
    struct SField
    {
        QM::SDK::IPreferenceVariable* pVariable;
        const wchar_t* szCaption;
        Win::RECT rc;
    };
    for (const SField& f : {SField{Plugin()->GetSettings().GetPhpExeVariable(), L"Path to php.exe:", {10, 20, 425, 55}},
                            SField{Plugin()->GetSettings().GetStrataFileVariable(), L"Path to strata file:", {10, 60, 425, 95}}})
    {
        ASSERT_NE(f.pVariable, nullptr);
        EXPECT_EQ(f.pVariable->GetViewInfo()->GetCaption(), f.szCaption);
        EXPECT_EQ(f.pVariable->GetViewInfo()->GetCaptionAbove(), 1);
        EXPECT_TRUE(f.pVariable->GetViewInfo()->IsBrowseFile());
        const Win::RECT rc = f.pVariable->GetViewInfo()->GetRect();
        EXPECT_EQ((std::vector<long>{rc.left, rc.top, rc.right, rc.bottom}),
                  (std::vector<long>{f.rc.left, f.rc.top, f.rc.right, f.rc.bottom}));
    }
    // A Linux program has no ".exe": the chooser offers every file.
    EXPECT_EQ(Plugin()->GetSettings().GetPhpExeVariable()->GetViewInfo()->GetFilter(), L"All Files (*)|*||");
}

TEST_F(StrataSettings, ThePhpPathFallsBackOnTheDebuggersWhenItNamesNothingThatExists)
{
    Strata::CStrataSettings& settings = Plugin()->GetSettings();
    QM::SDK::IPreferenceVariable* pPhp = settings.GetPhpExeVariable();
    ASSERT_NE(pPhp, nullptr);
    // The debugger is asked for the default once the window is on the screen, not in the start.
    ASSERT_TRUE(RunLoopUntil([&settings] { return settings.HasDebuggerDefault(); }))
        << "the debugger's PHP taken as the default after the first picture";
    auto pDebugger =
        std::dynamic_pointer_cast<QM::Stepper::IDebuggerComponent>(Host().Get().GetComponent(L"IDebuggerComponent"));
    ASSERT_NE(pDebugger, nullptr);
    const std::wstring sDebuggers = pDebugger->GetPhpExePath();
    ASSERT_FALSE(sDebuggers.empty()) << "the debugger finds the machine's php";
    QM::Testing::CTempFolder folder("qm_strata_php");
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
    pPhp->SetString(sSaved);

    // A debugger without a PHP: an empty setting stays empty, a stale one stays as it was.
    CPartsApp app(folder.Path(), {});
    app.AddComponent(std::make_shared<CNamedDebugger>(L""));
    Strata::CStrataSettings bare;
    bare.Init(&app);
    ASSERT_TRUE(RunLoopUntil([&bare] { return bare.HasDebuggerDefault(); }));
    EXPECT_EQ(bare.GetPhpExeVariable()->GetString(), L"") << "the debugger's path is the default";
    EXPECT_EQ(bare.GetPhpExePath(), L"");
    EXPECT_EQ(bare.GetPhpExeVariable()->GetString(), L"");
    bare.GetPhpExeVariable()->SetString(sOther + L".gone");
    EXPECT_EQ(bare.GetPhpExePath(), sOther + L".gone");
    bare.GetStrataFileVariable()->SetString(L"/no/such/symfony");
    EXPECT_EQ(bare.GetStrataFilePath(), L"/no/such/symfony") << "unchecked";

    // A debugger's PHP is the default of a fresh setting.
    CPartsApp named(folder.Path(), {});
    named.AddComponent(std::make_shared<CNamedDebugger>(L"/opt/php/bin/php"));
    Strata::CStrataSettings fresh;
    fresh.Init(&named);
    EXPECT_EQ(fresh.GetPhpExeVariable()->GetString(), L"") << "not asked inside the start";
    ASSERT_TRUE(RunLoopUntil([&fresh] { return fresh.HasDebuggerDefault(); }));
    EXPECT_EQ(fresh.GetPhpExeVariable()->GetString(), L"/opt/php/bin/php");
}

// ---- Shutdown (last: the plug-in's connections are not made again after it) -----------------

using StrataShutdown = StrataTest;

TEST_F(StrataShutdown, AfterShutdownNoProjectSignalReachesThePluginAndTheDatabaseManagerHoldsNoHandler)
{
    auto* pMySQL = dynamic_cast<DbDesk::CMySQLComponent*>(Host().Get().GetPlugin(L"MySQL Plugin"));
    ASSERT_NE(pMySQL, nullptr) << "MySQL.so from the program's Plugins/";
    const auto HandlersOfStrata = [pMySQL]
    {
        const auto& aHandlers = pMySQL->GetProjectConnections()->GetHandlers();
        return std::count_if(aHandlers.begin(), aHandlers.end(),
                             [](auto* p) { return dynamic_cast<Strata::CStDBConnectionHandler*>(p) != nullptr; });
    };
    EXPECT_TRUE(Plugin()->HasHandedOverDbConnectionHandler());
    EXPECT_EQ(HandlersOfStrata(), 1);

    // A project-opened hook of the plug-in, as its document wiring keeps one.
    int nOpened = 0;
    Plugin()->KeepConnection(Project().sigProjectOpened.connect([&nOpened](QM::Projectory::IProjectory*) { ++nOpened; }));
    QM::Testing::CTempFolder folder("qm_strata_shutdown");
    folder.Write("site/config/databases.yml", "all:\n  dsn: mysql:host=127.0.0.1;dbname=jobs\n  username: root\n");
    folder.Write("site/site.qmpprj",
                 "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    const std::wstring sProject = Win::FromUtf8(folder.Path() + "/site/site.qmpprj");
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    EXPECT_EQ(nOpened, 1);
    Project().CloseProject(false);

    Plugin()->OnShutdown();
    EXPECT_EQ(Plugin()->GetConnectionCount(), 0u);
    EXPECT_EQ(HandlersOfStrata(), 0) << "the manager keeps no pointer to a handler of a plug-in that stopped";
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    QM::Testing::Pump();
    EXPECT_EQ(nOpened, 1) << "the project's open reached nothing of the plug-in";
    EXPECT_FALSE(pMySQL->GetProjectConnections()->IsConnectionAdded());
    Project().CloseProject(false);
}

} // namespace
