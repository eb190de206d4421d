// The Drupal plug-in in the running program: Drupal.so as the program's own plug-in manager
// loads it from Plugins/ beside the program, with its menus, its toggles over the real parser
// component's preparsed libraries, its bar, its go-to-site command; a fixture Drupal 7 site
// opened as a project through the real project manager, real documents opened in the editor
// and the per-document steps they get, Go To Definition of theme functions over the code model,
// and the code-structure loaders on the real code model's project-parse worker.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Kit/DockingBar.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalVersion.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"
#include "Win/Shell.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Testing::MenuEntries;
using QM::Testing::MenuEntry;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_drupal_host");

Drupal::CDrupalComponent* Plugin()
{
    return dynamic_cast<Drupal::CDrupalComponent*>(Host().Get().GetPlugin(L"Drupal Plugin"));
}

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

QM::SDK::ICommand* CommandByName(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    return nullptr;
}

QMenu* TopMenu(const QString& sText)
{
    return HostTest::TopMenu(Host(), sText);
}

QMenu* TogglesMenu()
{
    QMenu* pView = TopMenu(QStringLiteral("&View"));
    QAction* pAuto = pView ? MenuEntry(pView, QStringLiteral("Autocomplete for ...")) : nullptr;
    return pAuto ? pAuto->menu() : nullptr;
}

TEST(DrupalSpine, TheProgramLoadsDrupalSoWithItsMenuTogglesAndBar)
{
    ASSERT_NE(Plugin(), nullptr) << "Drupal.so from the program's Plugins/";
    EXPECT_EQ(Plugin()->GetComponentName(), L"CDrupalComponent");
    EXPECT_NE(Plugin()->GetIcon(), nullptr) << "its own picture 11010";

    QMenu* pPlugins = TopMenu(QStringLiteral("Plug&ins"));
    ASSERT_NE(pPlugins, nullptr);
    QAction* pDrupal = MenuEntry(pPlugins, QStringLiteral("Drupal"));
    ASSERT_NE(pDrupal, nullptr);
    ASSERT_NE(pDrupal->menu(), nullptr);
    // The plug-in's own entries, the separator after the go-to-site entry; the news reader files
    // the feed's command into the submenu of the feed's title as well.
    VS aEntries = MenuEntries(pDrupal->menu());
    const auto itNews = std::find(aEntries.begin(), aEntries.end(), L"Drupal Latest News");
    EXPECT_NE(itNews, aEntries.end());
    if (itNews != aEntries.end())
        aEntries.erase(itNews);
    EXPECT_EQ(aEntries, (VS{L"Create Project", L"Create Module", L"Modules Structure", L"Drupal Web Site", L"-"}));

    QMenu* pToggles = TogglesMenu();
    ASSERT_NE(pToggles, nullptr);
    VS aToggles = MenuEntries(pToggles);
    aToggles.erase(std::remove_if(aToggles.begin(), aToggles.end(),
                                  [](const std::wstring& s) { return s.rfind(L"Drupal ", 0) != 0; }),
                   aToggles.end());
    EXPECT_EQ(aToggles, (VS{L"Drupal 8", L"Drupal 7", L"Drupal 6"}));
    for (const char* szToggle : {"Drupal 8", "Drupal 7", "Drupal 6"})
        EXPECT_FALSE(MenuEntry(pToggles, QString::fromUtf8(szToggle))->isChecked()) << szToggle;
    for (const wchar_t* szLibrary : {L"Drupal8", L"Drupal7", L"Drupal6"})
        EXPECT_FALSE(Parser().GetCodeStructure()->HasPreparsed(szLibrary)) << Win::ToUtf8(szLibrary);

    ASSERT_NE(Plugin()->GetBar(), nullptr);
    EXPECT_NE(dynamic_cast<Kit::CDockingBar*>(Plugin()->GetBar()), nullptr);
    // The modules bar shows the bar from its menu entry.
    QAction* pShow = MenuEntry(pDrupal->menu(), QStringLiteral("Modules Structure"));
    ASSERT_NE(pShow, nullptr);
    EXPECT_NO_THROW(pShow->trigger());
}

TEST(DrupalSpine, DrupalSevenOnThenDrupalSixOffLeavesSevenAttachedAndTheCompletionFlagOff)
{
    QMenu* pToggles = TogglesMenu();
    ASSERT_NE(pToggles, nullptr);
    QM::SyntaxParser::ICodeStructure& model = *Parser().GetCodeStructure();
    Drupal::CDrupalDocComponentsManager* pDocs = Plugin()->GetDocComponentsManager();
    ASSERT_NE(pDocs, nullptr);
    MenuEntry(pToggles, QStringLiteral("Drupal 7"))->trigger();
    EXPECT_TRUE(model.HasPreparsed(L"Drupal7"));
    EXPECT_EQ(pDocs->IsCompletionEnabled(), 1);
    MenuEntry(pToggles, QStringLiteral("Drupal 6"))->trigger();
    EXPECT_TRUE(model.HasPreparsed(L"Drupal6"));
    MenuEntry(pToggles, QStringLiteral("Drupal 6"))->trigger();
    EXPECT_FALSE(model.HasPreparsed(L"Drupal6"));
    EXPECT_TRUE(model.HasPreparsed(L"Drupal7"));
    EXPECT_TRUE(MenuEntry(pToggles, QStringLiteral("Drupal 7"))->isChecked());
    EXPECT_FALSE(MenuEntry(pToggles, QStringLiteral("Drupal 6"))->isChecked());
    EXPECT_EQ(pDocs->IsCompletionEnabled(), 0) << "the last toggle switched off clears the one flag";
    // The shipped library reached the code model: one of its functions is below __PREPARSED__.
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            auto* pTree = model.GetPhpTree();
            std::lock_guard lock(pTree->m_cs);
            for (auto* n = pTree->GetRoot(); n; n = std::remove_pointer_t<decltype(pTree)>::next(n))
                if (n->data.m_sName == L"drupal_get_form")
                    return true;
            return false;
        },
        5000));
    MenuEntry(pToggles, QStringLiteral("Drupal 7"))->trigger();
    EXPECT_FALSE(model.HasPreparsed(L"Drupal7"));
    EXPECT_EQ(pDocs->IsCompletionEnabled(), 0);
}

// An application with the program's frame and project manager but no parser component.
class CNoParserApp : public QM::Testing::CFakeApplication
{
public:
    CNoParserApp()
    {
        m_pMainFrame = Host().Get().GetMainFrame();
        for (const auto& pComponent : Host().Get().GetComponents(QM::Projectory::kPMComponentName))
            AddComponent(pComponent);
    }
    QM::SDK::IPlugin* GetPlugin(const std::wstring&) override { return nullptr; }
};

TEST(DrupalSpine, AMissingParserComponentEndsTheStartWithTheStoragesErrorAndNoMySQLMeansNothingHandedOver)
{
    CNoParserApp app;
    Drupal::CDrupalComponent component;
    component.SetApplication(&app);
    try
    {
        component.InitPlugin(&app);
        ADD_FAILURE() << "InitPlugin without IParserComponent returned";
    }
    catch (const QM::Base::CException& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Can't find component IParserComponent");
    }
    // The second pass without "MySQL Plugin": nothing registered, nothing raised.
    EXPECT_NO_THROW(Plugin()->OnPluginsInitialized(&app));
    EXPECT_FALSE(Plugin()->HasHandedOverDbConnectionHandler());
}

TEST(DrupalSpine, DrupalWebSiteHandsTheCmsAddressToTheDesktop)
{
    if (!Host().Get().GetMainFrame()->GetDefaultBrowserPath().empty())
        GTEST_SKIP() << "this desktop names a browser program, which the command would start";
    VS aOpened;
    const Win::ShellLauncher previous = Win::SetShellLauncher(
        [&aOpened](const std::wstring& sVerb, const std::wstring& sTarget)
        {
            aOpened.push_back(sVerb + L" " + sTarget);
            return true;
        });
    QM::SDK::ICommand* pCmd = CommandByName(L"CGoToDrupalSiteCmd");
    ASSERT_NE(pCmd, nullptr);
    EXPECT_EQ(pCmd->GetCaption(), L"Drupal Web Site");
    pCmd->Execute(0);
    Win::SetShellLauncher(previous);
    EXPECT_EQ(aOpened, VS{L"open https://www.drupal.org/"});
}

// The fixture Drupal 7 site: system.info with its version, a module with a theme function, an
// include file and a style sheet, and a project file.
class CFixtureSite
{
public:
    CFixtureSite()
    {
        Write("modules/system/system.info", "name = System\nversion = \"7.22\"\ncore = \"7.x\"\n");
        Write("sites/all/modules/mymodule/mymodule.module",
              "<?php\nfunction mymodule_menu() {\n  return array();\n}\n\nfunction theme_item_list($variables) {\n  "
              "return '';\n}\n\nfunction mymodule_page() {\n  return theme('item_list', array());\n}\n");
        Write("sites/all/modules/mymodule/my.module.inc", "<?php\nfunction my_helper() {}\n");
        Write("sites/all/themes/style.css", "body { color: red; }\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(m_folder.Path() + "/site/" + sRelative); }
    std::wstring Folder() const { return Win::FromUtf8(m_folder.Path() + "/site"); }

private:
    void Write(const std::string& sRelative, const std::string& sText)
    {
        const std::filesystem::path path = m_folder.Path() + "/site/" + sRelative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << sText;
    }
    QM::Testing::CTempFolder m_folder{"qm_drupal_site"};
};

// Fills every document slot of the running plug-in with a step that records the document's
// file name, the step and the module name the step was given; empties them again at the end.
class CRecordedSteps
{
public:
    CRecordedSteps()
    {
        Drupal::SDrupalDocSlots& slots = Plugin()->GetDocComponentsManager()->Slots();
        m_saved = slots;
        const auto record = [this](const wchar_t* szStep)
        {
            return [this, szStep](Drupal::SDrupalDocContext& context)
            {
                std::wstring sEntry = Win::Path::FileName(context.pDocument->GetPathName()) + L":" + szStep;
                if (!context.sModuleName.empty())
                    sEntry += L"(" + context.sModuleName + L")";
                m_aSteps.push_back(sEntry);
            };
        };
        slots.themeCompletion = record(L"theme");
        slots.hookCompletion = record(L"hook");
        slots.fieldsParser = record(L"fields");
        slots.fieldsCompletion = record(L"fieldsAC");
        slots.formsParser = record(L"forms");
        slots.formsCompletion = record(L"formsAC");
        slots.menuParser = record(L"menu");
        slots.menuCompletion = record(L"menuAC");
        slots.callbackToolTip = record(L"callbackTT");
        slots.themeToolTip = record(L"themeTT");
        slots.menuPathParser = record(L"menuPath");
    }
    ~CRecordedSteps() { Plugin()->GetDocComponentsManager()->Slots() = m_saved; }
    // The steps recorded since the last call.
    VS Take() { return std::exchange(m_aSteps, {}); }

private:
    Drupal::SDrupalDocSlots m_saved;
    VS m_aSteps;
};

QM::SDK::IDocument* Open(const std::wstring& sPath)
{
    return Host().Get().GetDocManager()->OpenDocument(sPath, nullptr, true);
}

class DrupalDocs : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr); }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }
};

TEST_F(DrupalDocs, InTheSiteEveryPhpFileGetsEveryStepAModuleFileTheHookStepAndOtherFilesOnlyTheirOwn)
{
    CFixtureSite site;
    CRecordedSteps steps;
    Project().OpenProject(site.Path("site.qmpprj"));
    ASSERT_TRUE(Project().IsOpened());
    EXPECT_EQ(Plugin()->GetLastDetectedVersion(), 7) << "the project's folder went to the version detection";
    EXPECT_EQ(Plugin()->GetDocComponentsManager()->IsSiteDetected(), 1);

    ASSERT_NE(Open(site.Path("sites/all/modules/mymodule/mymodule.module")), nullptr);
    EXPECT_EQ(steps.Take(), (VS{L"mymodule.module:theme", L"mymodule.module:hook(mymodule)",
                                L"mymodule.module:fields(mymodule)", L"mymodule.module:fieldsAC(mymodule)",
                                L"mymodule.module:forms(mymodule)", L"mymodule.module:formsAC(mymodule)",
                                L"mymodule.module:menu(mymodule)", L"mymodule.module:menuAC(mymodule)",
                                L"mymodule.module:callbackTT(mymodule)", L"mymodule.module:themeTT(mymodule)",
                                L"mymodule.module:menuPath(mymodule)"}));
    ASSERT_NE(Open(site.Path("sites/all/modules/mymodule/my.module.inc")), nullptr);
    const VS aInclude = steps.Take();
    EXPECT_EQ(std::count(aInclude.begin(), aInclude.end(), L"my.module.inc:hook(my)"), 0) << "no .module, no hook step";
    EXPECT_EQ(aInclude.size(), 10u);
    EXPECT_EQ(aInclude.front(), L"my.module.inc:theme") << "the module name comes with the hook step";
    EXPECT_EQ(aInclude.back(), L"my.module.inc:menuPath(my)");
    ASSERT_NE(Open(site.Path("sites/all/themes/style.css")), nullptr);
    EXPECT_EQ(steps.Take(), (VS{L"style.css:themeTT", L"style.css:menuPath"})) << "no PHP parser: the two of every document";

    // Outside a Drupal site: only those two, until a toggle is on; a toggle changes no open
    // document, only those opened after it.
    Project().CloseProject(false);
    EXPECT_EQ(Plugin()->GetDocComponentsManager()->IsSiteDetected(), 0);
    QM::Testing::CTempFolder other("qm_drupal_other");
    std::ofstream(other.Path() + "/plain.php") << "<?php\necho 1;\n";
    std::ofstream(other.Path() + "/later.php") << "<?php\necho 2;\n";
    ASSERT_NE(Open(Win::FromUtf8(other.Path() + "/plain.php")), nullptr);
    EXPECT_EQ(steps.Take(), (VS{L"plain.php:themeTT", L"plain.php:menuPath"}));
    QMenu* pToggles = TogglesMenu();
    ASSERT_NE(pToggles, nullptr);
    MenuEntry(pToggles, QStringLiteral("Drupal 8"))->trigger();
    EXPECT_EQ(steps.Take(), VS{}) << "the open document is left as it is";
    ASSERT_NE(Open(Win::FromUtf8(other.Path() + "/later.php")), nullptr);
    EXPECT_EQ(steps.Take().size(), 10u);
    MenuEntry(pToggles, QStringLiteral("Drupal 8"))->trigger();
    EXPECT_EQ(Plugin()->GetDocComponentsManager()->IsCompletionEnabled(), 0);
}

void PlaceCaret(QM::SDK::IDocument* pDocument, QM::Base::CTextPoint pt)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    QM::Editor::CTextIterator at = pEdit->GetDocBuffer()->Begin();
    at.SetPos(pt);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at)), true);
}

TEST_F(DrupalDocs, GoToDefinitionInsideAStringAddsTheThemeFunctionAndOutsideAddsNothing)
{
    CFixtureSite site;
    Project().OpenProject(site.Path("site.qmpprj"));
    const std::wstring sModule = site.Path("sites/all/modules/mymodule/mymodule.module");
    QM::SDK::IDocument* pDocument = Open(sModule);
    ASSERT_NE(pDocument, nullptr);
    // Line 10: "  return theme('item_list', array());": inside the quotes, then on "return".
    const QM::Base::CTextPoint inString(17, 10);
    const QM::Base::CTextPoint outside(4, 10);
    std::vector<QM::SyntaxParser::SSymbolData> aFound;
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            PlaceCaret(pDocument, inString);
            aFound.clear();
            Parser().sigCollectSymbols(L"item_list", aFound);
            return !aFound.empty();
        },
        10000));
    ASSERT_EQ(aFound.size(), 1u);
    EXPECT_EQ(aFound[0].name, L"theme_item_list");
    EXPECT_EQ(aFound[0].file, sModule);
    EXPECT_EQ(aFound[0].aPosition[1], 5) << "the declaration's line";

    PlaceCaret(pDocument, outside);
    aFound.clear();
    Parser().sigCollectSymbols(L"item_list", aFound);
    EXPECT_TRUE(aFound.empty()) << "outside a string nothing is added";
    PlaceCaret(pDocument, inString);
    aFound.clear();
    Parser().sigCollectSymbols(L"no_such_theme", aFound);
    EXPECT_TRUE(aFound.empty()) << "a word without a theme function adds nothing";
}

// A loader that notes the threads its slots run on.
class CThreadNotingLoader final : public Drupal::IDrupalCSLoaderHandler
{
public:
    void OnProjectDataLoaded(QM::Projectory::IProjectory* pProject) override
    {
        std::lock_guard lock(m_mutex);
        m_aLoaded.push_back(std::this_thread::get_id());
        m_sFolder = pProject ? pProject->GetProjectFolder() : L"";
    }
    void OnProjectDataCleared(QM::Projectory::IProjectory*) override
    {
        std::lock_guard lock(m_mutex);
        m_aCleared.push_back(std::this_thread::get_id());
    }
    void OnProjectDataSaving() override {}
    bool NeedsReparse(const std::wstring&) override { return false; }

    std::mutex m_mutex;
    std::vector<std::thread::id> m_aLoaded;
    std::vector<std::thread::id> m_aCleared;
    std::wstring m_sFolder;
};

TEST_F(DrupalDocs, TheLoadersHearTheProjectDataReadOnTheParseWorkerAndTheClearOnTheInterfaceThread)
{
    CFixtureSite site;
    Drupal::CDrupalCSLoaderManager manager;
    manager.Init(&Host().Get());
    auto pLoader = std::make_shared<CThreadNotingLoader>();
    manager.AddLoader(pLoader);
    manager.Seal();
    Project().OpenProject(site.Path("site.qmpprj"));
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            std::lock_guard lock(pLoader->m_mutex);
            return !pLoader->m_aLoaded.empty();
        },
        10000));
    {
        std::lock_guard lock(pLoader->m_mutex);
        EXPECT_NE(pLoader->m_aLoaded[0], std::this_thread::get_id()) << "the project-parse worker";
        EXPECT_TRUE(Win::PathsEqual(Win::Path::Normalize(pLoader->m_sFolder), Win::Path::Normalize(site.Folder())))
            << Win::ToUtf8(pLoader->m_sFolder);
    }
    Project().CloseProject(false);
    {
        std::lock_guard lock(pLoader->m_mutex);
        ASSERT_EQ(pLoader->m_aCleared.size(), 1u);
        EXPECT_EQ(pLoader->m_aCleared[0], std::this_thread::get_id());
    }
    // Disconnected: a later project reaches it no more.
    manager.Disconnect();
    const std::size_t nLoaded = pLoader->m_aLoaded.size();
    Project().OpenProject(site.Path("site.qmpprj"));
    QM::Testing::Pump();
    Project().CloseProject(false);
    std::lock_guard lock(pLoader->m_mutex);
    EXPECT_EQ(pLoader->m_aLoaded.size(), nLoaded);
}

} // namespace

namespace
{

// Last of the program: a second component started on the running program, then shut down as
// the host shuts its plug-ins down. Its per-document steps and theme lookups stop with it, while
// the library and the program's own component go on.
TEST_F(DrupalDocs, AfterShutdownNoDocumentOrSymbolSignalReachesThePlugin)
{
    Drupal::CDrupalComponent component;
    component.SetApplication(&Host().Get());
    component.InitPlugin(&Host().Get());
    ASSERT_NE(component.GetDocComponentsManager(), nullptr);
    VS aSteps;
    component.GetDocComponentsManager()->Slots().menuPathParser = [&aSteps](Drupal::SDrupalDocContext& context)
    { aSteps.push_back(Win::Path::FileName(context.pDocument->GetPathName())); };
    QM::Testing::CTempFolder folder("qm_drupal_shutdown");
    std::ofstream(folder.Path() + "/before.php") << "<?php\n";
    std::ofstream(folder.Path() + "/after.php") << "<?php\n";
    ASSERT_NE(Open(Win::FromUtf8(folder.Path() + "/before.php")), nullptr);
    EXPECT_EQ(aSteps, VS{L"before.php"});

    component.OnShutdown();
    ASSERT_NE(Open(Win::FromUtf8(folder.Path() + "/after.php")), nullptr);
    EXPECT_EQ(aSteps, VS{L"before.php"}) << "a document made after the shutdown finds nothing of the plug-in";
    std::vector<QM::SyntaxParser::SSymbolData> aFound;
    EXPECT_NO_THROW(Parser().sigCollectSymbols(L"item_list", aFound));
    EXPECT_TRUE(aFound.empty());
}

} // namespace
