// The Drupal plug-in in the running program: Drupal.so as the program's own plug-in manager
// loads it from Plugins/ beside the program, with its menus, its toggles over the real parser
// component's preparsed libraries, its bar, its go-to-site command; a fixture Drupal 7 site
// opened as a project through the real project manager, real documents opened in the editor
// and the per-document steps they get, Go To Definition of theme functions over the code model,
// and the code-structure loaders on the real code model's project-parse worker.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IController.h"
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
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Kit/DockingBar.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/ShellRequests.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/WordPressKit.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"
#include "Lib/viewcells/ViewCells.h"
#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalBrowseCtrl.h"
#include "Plugins/Drupal/Components/DrupalCompletion.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalMenuPathDlg.h"
#include "Plugins/Drupal/Components/DrupalVersion.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"
#include "Win/Gui/Responder.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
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

} // namespace

#include "tests/integration/drupal/DrupalHostHelpers.h"

namespace
{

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
    // The menu-path searches at positions 3 and 4, with their hot keys.
    EXPECT_EQ(aEntries, (VS{L"Create Project", L"Create Module", L"Modules Structure",
                            L"Search Menu Function\tCtrl+Shift+D", L"Search Menu Path\tCtrl+Shift+R", L"Drupal Web Site",
                            L"-"}));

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
    QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CGoToDrupalSiteCmd");
    ASSERT_NE(pCmd, nullptr);
    EXPECT_EQ(pCmd->GetCaption(), L"Drupal Web Site");
    EXPECT_EQ(QM::Testing::ShellRequestsOf([pCmd] { pCmd->Execute(0); }), VS{L"open https://www.drupal.org/"});
}

// The fixture Drupal 7 site: system.info with its version, a module with a theme function, an
// include file and a style sheet, and a project file.
class CFixtureSite : public CDrupalSiteFolder
{
public:
    CFixtureSite() : CDrupalSiteFolder("qm_drupal_site", kDrupal7Info)
    {
        Write("sites/all/modules/mymodule/mymodule.module",
              "<?php\nfunction mymodule_menu() {\n  return array();\n}\n\nfunction theme_item_list($variables) {\n  "
              "return '';\n}\n\nfunction mymodule_page() {\n  return theme('item_list', array());\n}\n");
        Write("sites/all/modules/mymodule/my.module.inc", "<?php\nfunction my_helper() {}\n");
        Write("sites/all/themes/style.css", "body { color: red; }\n");
    }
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
    void OnProjectOpened(QM::Projectory::IProjectory* pProject) override
    {
        std::lock_guard lock(m_mutex);
        m_aOpened.push_back(std::this_thread::get_id());
        m_sFolder = pProject ? pProject->GetProjectFolder() : L"";
        // The code model's run has not read its data yet: the opening comes first.
        m_bOpenedBeforeLoad = m_aLoaded.size() < m_aOpened.size();
    }
    void OnProjectDataLoaded() override
    {
        std::lock_guard lock(m_mutex);
        m_aLoaded.push_back(std::this_thread::get_id());
    }
    void OnProjectDataCleared(QM::Projectory::IProjectory*) override
    {
        std::lock_guard lock(m_mutex);
        m_aCleared.push_back(std::this_thread::get_id());
    }
    void OnProjectDataSaving() override {}
    bool NeedsReparse(const std::wstring&) override { return false; }

    std::mutex m_mutex;
    std::vector<std::thread::id> m_aOpened;
    bool m_bOpenedBeforeLoad = false;
    std::vector<std::thread::id> m_aLoaded;
    std::vector<std::thread::id> m_aCleared;
    std::wstring m_sFolder;
};

TEST_F(DrupalDocs, TheLoadersTakeTheProjectAsItOpensAndHearTheDataReadOnTheParseWorker)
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
        ASSERT_EQ(pLoader->m_aOpened.size(), 1u);
        EXPECT_EQ(pLoader->m_aOpened[0], std::this_thread::get_id()) << "the project read where it lives";
        EXPECT_TRUE(pLoader->m_bOpenedBeforeLoad);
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

// ---- The menu-path index --------------------------------------------------------------------

Drupal::CDrupalMenuDataKeeper& MenuPaths()
{
    return *Plugin()->GetMenuPathStore();
}

using PathFunctions = std::vector<std::pair<std::wstring, std::wstring>>;

std::string ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of a record's range in the file's lines.
std::wstring RangeText(const Drupal::SMenuPathRecord& record)
{
    std::ifstream in(Win::ToUtf8(record.sFile), std::ios::binary);
    std::string sLine;
    for (int i = 0; i <= record.y1 && std::getline(in, sLine); ++i)
    {
    }
    if (record.y1 != record.y2 || record.x2 < record.x1 || static_cast<std::size_t>(record.x2) > sLine.size())
        return L"?";
    return Win::FromUtf8(sLine.substr(record.x1, record.x2 - record.x1));
}

class DrupalMenuPaths : public DrupalDocs
{
};

TEST_F(DrupalMenuPaths, TheParserOfAFileRecordsEachItemsPageFunctionAndThePlaceOfItsPath)
{
    struct SCase
    {
        const char* szName;
        const char* szText;
        PathFunctions expected;
    };
    const SCase aCases[] = {
        {"form builder",
         "<?php\nfunction mymodule_menu() {\n  $items['admin/x'] = array(\n    'title' => 'X',\n"
         "    'page callback' => 'drupal_get_form',\n    'page arguments' => array('mymodule_form'),\n  );\n"
         "  return $items;\n}\n",
         {{L"admin/x", L"mymodule_form"}}},
        {"page function, PHP 8 return type",
         "<?php\ndeclare(strict_types=1);\nfunction mymodule_menu(): array {\n  $items = [];\n"
         "  $items['mymodule/page'] = array('page callback' => 'mymodule_page', 'access arguments' => ['x']);\n"
         "  if (true) { $items['admin/y'] = ARRAY('page callback' => 'mymodule_y'); }\n  return $items;\n}\n",
         {{L"admin/y", L"mymodule_y"}, {L"mymodule/page", L"mymodule_page"}}},
        {"drupal_get_form alone",
         "<?php\nfunction mymodule_menu() {\n  $items['admin/z'] = array('page callback' => 'drupal_get_form');\n"
         "  return $items;\n}\n",
         {{L"admin/z", L"drupal_get_form"}}},
        {"older item",
         "<?php\nfunction old_menu($may_cache) {\n  $items = array();\n"
         "  $items[] = array('path' => 'node/add', 'title' => 'Add', 'callback' => 'f');\n  return $items;\n}\n",
         {{L"node/add", L"f"}}},
        {"an alter hook and a statement after the closing brace",
         "<?php\nfunction mymodule_menu_alter(&$items) {\n  $items['admin/alter'] = array('page callback' => 'g');\n}\n"
         "function mymodule_menu() {\n  return array();\n}\n$items['after/brace'] = array('page callback' => 'h');\n",
         {}},
    };
    QM::Testing::CTempFolder folder("qm_drupal_menupaths");
    int nFile = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        MenuPaths().Clear();
        const std::string sPath = folder.Path() + "/case" + std::to_string(++nFile) + ".module";
        WriteFile(sPath, c.szText);
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument =
            Parser().GetSynxDocManager()->GetFileDocument(Win::FromUtf8(sPath), nullptr);
        ASSERT_NE(pDocument, nullptr);
        if (!c.expected.empty())
        {
            EXPECT_TRUE(PumpUntil([&] { return !MenuPaths().Copy().empty(); }, 5000));
        }
        else
            QM::Testing::Pump();
        EXPECT_EQ(MenuPaths().GetPathFunctions(), c.expected);
        for (const auto& [sPath2, sFunction] : c.expected)
        {
            const Drupal::SMenuPathRecord record = MenuPaths().Find(sPath2);
            EXPECT_EQ(record.sFile, Win::FromUtf8(sPath));
            EXPECT_EQ(RangeText(record), sPath2) << "the record's range is the path's string";
        }
    }
    MenuPaths().Clear();
}

// A Drupal 7 site with a menu hook of two items, opened as a project.
class CMenuSite : public CDrupalSiteFolder
{
public:
    CMenuSite() : CDrupalSiteFolder("qm_drupal_menusite", kDrupal7Info) { WriteModule("menutest/a"); }
    void WriteModule(const std::string& sPagePath)
    {
        Write("sites/all/modules/menutest/menutest.module",
              "<?php\nfunction menutest_menu() {\n  $items['" + sPagePath +
                  "'] = array('page callback' => 'menutest_page');\n"
                  "  $items['admin/menutest'] = array('page callback' => 'drupal_get_form', 'page arguments' => "
                  "array('menutest_settings_form'));\n  return $items;\n}\n\nfunction menutest_page() {\n  return '';\n}\n\n"
                  "function menutest_settings_form($form, &$form_state) {\n  return $form;\n}\n");
    }
    std::string ProjectFile() const { return File("site.qmpprj"); }
};

TEST_F(DrupalMenuPaths, TheIndexIsKeptInTheProjectFileAcrossCloseAndReopenAndFollowsOutsideChanges)
{
    CMenuSite site;
    MenuPaths().Clear();
    const std::wstring sModule = site.Path("sites/all/modules/menutest/menutest.module");
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    // The project's run parsed the module on its worker, and its parser filled the index.
    EXPECT_TRUE(PumpUntil([] { return MenuPaths().GetPathFunctions().size() == 2; }, 5000));
    EXPECT_EQ(MenuPaths().GetPathFunctions(),
              (PathFunctions{{L"admin/menutest", L"menutest_settings_form"}, {L"menutest/a", L"menutest_page"}}));
    EXPECT_EQ(MenuPaths().Find(L"menutest/a").sFile, sModule);

    // A file from outside the project is shown while the project is open, not stored.
    QM::Testing::CTempFolder elsewhere("qm_drupal_elsewhere");
    WriteFile(elsewhere.Path() + "/far.module",
              "<?php\nfunction far_menu() {\n  $items['far/away'] = array('page callback' => 'far_page');\n  return $items;\n}\n");
    ASSERT_NE(Open(Win::FromUtf8(elsewhere.Path() + "/far.module")), nullptr);
    EXPECT_TRUE(PumpUntil([] { return MenuPaths().GetPathFunctions().size() == 3; }, 5000));

    Project().CloseProject(false);
    EXPECT_TRUE(MenuPaths().Copy().empty()) << "no project, no index";
    std::string sProject = ReadFile(site.ProjectFile());
    EXPECT_NE(sProject.find("<dplmenupath>"), std::string::npos) << sProject;
    EXPECT_NE(sProject.find("menutest_page;"), std::string::npos);
    EXPECT_EQ(sProject.find("far/away"), std::string::npos) << "the outside file's entry is not stored";
    Host().Get().GetDocManager()->CloseAll()->Close();

    // Reopened unchanged: the index comes from the project file, with no parse for it. The
    // stored function is renamed in the file to tell the two apart.
    const std::size_t nAt = sProject.find("menutest_page;");
    sProject.replace(nAt, std::string("menutest_page;").size(), "from_the_file;");
    WriteFile(site.ProjectFile(), sProject);
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    EXPECT_FALSE(Plugin()->GetCSLoaderManager().NeedsReparse(sModule));
    EXPECT_EQ(MenuPaths().Find(L"menutest/a").sFunction, L"from_the_file");
    Project().CloseProject(false);

    // Changed outside the program: its entries go, and its parse brings the new ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    site.WriteModule("menutest/b");
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    EXPECT_TRUE(PumpUntil([] { return MenuPaths().GetPathFunctions().size() == 2; }, 5000));
    EXPECT_EQ(MenuPaths().GetPathFunctions(),
              (PathFunctions{{L"admin/menutest", L"menutest_settings_form"}, {L"menutest/b", L"menutest_page"}}));
    Project().CloseProject(false);

    // Without the element (a project file from before): every file is parsed again for it.
    sProject = ReadFile(site.ProjectFile());
    const std::size_t nBegin = sProject.find("<dplmenupath>");
    const std::size_t nEnd = sProject.find("</dplmenupath>");
    ASSERT_NE(nBegin, std::string::npos);
    ASSERT_NE(nEnd, std::string::npos);
    sProject.erase(nBegin, nEnd + std::string("</dplmenupath>").size() - nBegin);
    WriteFile(site.ProjectFile(), sProject);
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    EXPECT_TRUE(Plugin()->GetCSLoaderManager().NeedsReparse(sModule));
    EXPECT_TRUE(PumpUntil([] { return MenuPaths().GetPathFunctions().size() == 2; }, 5000));
    EXPECT_EQ(MenuPaths().Find(L"menutest/b").sFunction, L"menutest_page");
}

TEST_F(DrupalMenuPaths, AProjectThatIsNoDrupalSiteGetsNoIndexElement)
{
    QM::Testing::CTempFolder folder("qm_drupal_plain");
    WriteFile(folder.Path() + "/index.php", "<?php\necho 1;\n");
    const std::string sProjectFile = folder.Path() + "/plain.qmpprj";
    WriteFile(sProjectFile, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"plain\"><settings></settings></project>");
    OpenAndWaitForTheRun(Win::FromUtf8(sProjectFile));
    Project().CloseProject(false);
    EXPECT_EQ(ReadFile(sProjectFile).find("dplmenupath"), std::string::npos);
}

// ---- The two searches and their dialog --------------------------------------------------------

class DrupalMenuDlg : public DrupalDocs
{
protected:
    void SetUp() override
    {
        DrupalDocs::SetUp();
        MenuPaths().Clear();
    }
    void TearDown() override
    {
        MenuPaths().Clear();
        DrupalDocs::TearDown();
    }
};

// The rows of the dialog's list, first column and second, top first.
PathFunctions Rows(Drupal::CDrupalMenuPathDlg& dialog)
{
    PathFunctions aRows;
    Kit::CListCtrl* pList = dialog.GetControl<Kit::CListCtrl>(Drupal::CDrupalMenuPathDlg::IDC_LIST);
    for (int i = 0; pList && i < pList->GetItemCount(); ++i)
        aRows.emplace_back(pList->GetItemText(i, 0), pList->GetItemText(i, 1));
    return aRows;
}

// Plays the user on the "Menu functions" dialog; the function ends it with its buttons.
Win::DialogResponder OnMenuDialog(std::function<void(Drupal::CDrupalMenuPathDlg&)> fnUser)
{
    return [fnUser](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
    {
        auto* pDialog = dynamic_cast<Drupal::CDrupalMenuPathDlg*>(request.pDialog);
        EXPECT_NE(pDialog, nullptr);
        if (!pDialog)
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        fnUser(*pDialog);
        return std::nullopt;
    };
}

TEST_F(DrupalMenuDlg, TheFilterNarrowsByPrefixWithLetterCaseAndSelectsTheTopRow)
{
    MenuPaths().Assign({{L"a/1", {L"/f.module", L"mymod_page", 0, 0, 1, 0}},
                        {L"a/2", {L"/f.module", L"mymod_pager", 0, 1, 1, 1}},
                        {L"b/1", {L"/f.module", L"Mymod_x", 0, 2, 1, 2}},
                        {L"c", {L"/f.module", L"other", 0, 3, 1, 3}}});
    QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CFunctionToMenuPathCmd");
    ASSERT_NE(pCmd, nullptr);
    EXPECT_EQ(pCmd->GetCaption(), L"Search Menu Path");
    EXPECT_EQ(pCmd->GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{'R', 3}}));
    ASSERT_NE(HostTest::CommandByName(Host(), L"CMenuPathToFunctionCmd"), nullptr);
    EXPECT_EQ(HostTest::CommandByName(Host(), L"CMenuPathToFunctionCmd")->GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{'D', 3}}));

    Win::CScriptedResponder responder;
    responder.PushHandler(OnMenuDialog(
        [](Drupal::CDrupalMenuPathDlg& dialog)
        {
            Drupal::CDrupalMenuPathDlg* pDialog = &dialog;
            EXPECT_EQ(pDialog->GetCaption(), L"Menu functions");
            Kit::CListCtrl* pList = pDialog->GetControl<Kit::CListCtrl>(11001);
            Win::CEdit* pFilter = pDialog->GetControl<Win::CEdit>(11002);
            if (!pList || !pFilter)
            {
                ADD_FAILURE() << "controls 11001 and 11002";
                dialog.ClickButton(Win::IDCANCEL);
                return;
            }
            EXPECT_EQ(pList->GetColumnCaption(0), L"Function");
            EXPECT_EQ(pList->GetColumnCaption(1), L"Path");
            EXPECT_EQ(Rows(*pDialog), (PathFunctions{{L"other", L"c"}, {L"Mymod_x", L"b/1"}, {L"mymod_pager", L"a/2"},
                                                     {L"mymod_page", L"a/1"}}))
                << "every pair, the last first";
            EXPECT_EQ(pList->GetSelectedItem(), 0);
            pFilter->SetWindowText(L"mymod_page");
            EXPECT_EQ(Rows(*pDialog), (PathFunctions{{L"mymod_pager", L"a/2"}, {L"mymod_page", L"a/1"}}));
            EXPECT_EQ(pList->GetSelectedItem(), 0);
            pFilter->SetWindowText(L"Mymod");
            EXPECT_EQ(Rows(*pDialog), (PathFunctions{{L"Mymod_x", L"b/1"}})) << "letter case counts";
            pFilter->SetWindowText(L"nothing");
            EXPECT_EQ(Rows(*pDialog), PathFunctions{});
            pDialog->ClickButton(Win::IDCANCEL);
        }));
    pCmd->Execute(0);
    EXPECT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(Host().Get().GetDocManager()->GetOpenDocumentCount(), 0) << "Cancel opens nothing";
}

TEST_F(DrupalMenuDlg, AnEmptyIndexGivesAnEmptyListAndOkDoesNothing)
{
    Win::CScriptedResponder responder;
    responder.PushHandler(OnMenuDialog(
        [](Drupal::CDrupalMenuPathDlg& dialog)
        {
            EXPECT_EQ(Rows(dialog), PathFunctions{});
            dialog.ClickButton(Win::IDOK);
            EXPECT_EQ(dialog.GetResult(), L"");
        }));
    HostTest::CommandByName(Host(), L"CMenuPathToFunctionCmd")->Execute(0);
    EXPECT_EQ(responder.GetRequests().size(), 1u) << "no message after it";
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    EXPECT_EQ(Host().Get().GetDocManager()->GetOpenDocumentCount(), 0);
}

// Chooses the row whose first text is sFirst by typing it into the filter and pressing Enter
// there.
Win::DialogResponder ChooseRow(std::wstring sFirst)
{
    return OnMenuDialog(
        [sFirst](Drupal::CDrupalMenuPathDlg& dialog)
        {
            dialog.GetFilter()->SetWindowText(sFirst);
            dialog.ClickButton(Win::IDOK);
        });
}

QM::Base::CTextPoint SelectionEnd(QM::SDK::IDocument* pDocument, bool bBegin)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    const QM::Editor::SDocRange range = pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
    return bBegin ? range.begin.GetPos() : range.end.GetPos();
}

TEST_F(DrupalMenuDlg, SearchMenuPathOpensTheFileWithThePathSelectedAndSearchMenuFunctionGoesToTheDefinition)
{
    CMenuSite site;
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    ASSERT_TRUE(PumpUntil([] { return MenuPaths().GetPathFunctions().size() == 2; }, 5000));
    const std::wstring sModule = site.Path("sites/all/modules/menutest/menutest.module");

    Win::CScriptedResponder responder;
    responder.PushHandler(ChooseRow(L"menutest_page"));
    HostTest::CommandByName(Host(), L"CFunctionToMenuPathCmd")->Execute(0);
    QM::SDK::IDocument* pActive = Host().Get().GetActiveView() ? Host().Get().GetActiveView()->GetDocument() : nullptr;
    ASSERT_NE(pActive, nullptr);
    EXPECT_EQ(pActive->GetPathName(), sModule);
    // Line 2: "  $items['menutest/a'] = ...": the path's string.
    EXPECT_EQ(SelectionEnd(pActive, true), QM::Base::CTextPoint(10, 2));
    EXPECT_EQ(SelectionEnd(pActive, false), QM::Base::CTextPoint(20, 2));
    Host().Get().GetDocManager()->CloseAll()->Close();

    responder.PushHandler(ChooseRow(L"admin/menutest"));
    HostTest::CommandByName(Host(), L"CMenuPathToFunctionCmd")->Execute(0);
    ASSERT_TRUE(PumpUntil([&] { return Host().Get().GetActiveView() != nullptr; }, 5000));
    pActive = Host().Get().GetActiveView()->GetDocument();
    EXPECT_EQ(pActive->GetPathName(), sModule);
    EXPECT_EQ(SelectionEnd(pActive, true).y, 11) << "the form builder's definition";
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST_F(DrupalMenuDlg, APathThatLeftTheIndexWhileTheListWasOpenGivesAMessageAndARangePastTheEndSelectsNothing)
{
    QM::Testing::CTempFolder folder("qm_drupal_gone");
    const std::string sFile = folder.Path() + "/short.module";
    WriteFile(sFile, "<?php\n// two lines\n");
    MenuPaths().Assign({{L"gone/path", {Win::FromUtf8(sFile), L"gone_page", 0, 1, 5, 1}},
                        {L"far/path", {Win::FromUtf8(sFile), L"far_page", 3, 40, 9, 40}}});
    Win::CScriptedResponder responder;
    std::wstring sMessage;
    responder.PushHandler(OnMenuDialog(
        [](Drupal::CDrupalMenuPathDlg& dialog)
        {
            dialog.GetFilter()->SetWindowText(L"gone_page");
            // The project's parse replaces the index meanwhile.
            MenuPaths().Assign({{L"far/path", MenuPaths().Find(L"far/path")}});
            dialog.ClickButton(Win::IDOK);
        }));
    responder.PushHandler(
        [&sMessage](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            sMessage = request.sText;
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    EXPECT_NO_THROW(HostTest::CommandByName(Host(), L"CFunctionToMenuPathCmd")->Execute(0));
    EXPECT_EQ(sMessage, L"The menu path is no longer in the index.");
    EXPECT_EQ(Host().Get().GetDocManager()->GetOpenDocumentCount(), 0);

    // The file was shortened after the index was stored: it opens, with nothing selected.
    responder.PushHandler(ChooseRow(L"far_page"));
    EXPECT_NO_THROW(HostTest::CommandByName(Host(), L"CFunctionToMenuPathCmd")->Execute(0));
    QM::SDK::IDocument* pActive = Host().Get().GetActiveView() ? Host().Get().GetActiveView()->GetDocument() : nullptr;
    ASSERT_NE(pActive, nullptr);
    EXPECT_EQ(pActive->GetPathName(), Win::FromUtf8(sFile));
    EXPECT_EQ(SelectionEnd(pActive, true), SelectionEnd(pActive, false));
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

// ---- The modules bar -----------------------------------------------------------------------

Drupal::CDrupalBrowseCtrl* ModulesBar()
{
    return Plugin()->GetModulesBar();
}

// The texts of an item's children, in order.
VS Children(Drupal::CDrupalBrowseCtrl& bar, Win::HTREEITEM hItem)
{
    VS aTexts;
    for (Win::HTREEITEM h = hItem ? bar.GetChildItem(hItem) : nullptr; h; h = bar.GetNextSiblingItem(h))
        aTexts.push_back(bar.GetItemText(h));
    return aTexts;
}

class DrupalModulesBar : public DrupalDocs
{
};

TEST_F(DrupalModulesBar, TheScanFindsTheSitesModulesAndTheCodeModelFillsTheirGroups)
{
    const CDrupalSiteFolder site("qm_drupal_modules", kDrupal7Info);
    const std::string sSite = Win::ToUtf8(site.Folder());
    WriteFile(sSite + "/modules/test/Test.Module", "<?php\nfunction test_help() {}\n");
    WriteFile(sSite + "/modules/test/x.module.bak", "<?php\nfunction x_menu() {}\n");
    WriteFile(sSite + "/sites/all/modules/mymod/mymod.module",
              "<?php\nfunction mymod_menu() {\n  return array();\n}\n\nfunction mymod_settings_form($form, &$form_state) "
              "{\n  return $form;\n}\n\nfunction build_list(array $items): string {\n  return '';\n}\n");
    WriteFile(sSite + "/sites/all/modules/MyMod2/MyMod.module", "<?php\nfunction MyMod_menu() {}\nfunction mymod_x() {}\n");
    WriteFile(sSite + "/elsewhere/other.module", "<?php\nfunction other_menu() {}\n");
    ASSERT_NE(ModulesBar(), nullptr) << "the program made the bar's window";
    Drupal::CDrupalBrowseCtrl& bar = *ModulesBar();
    OpenAndWaitForTheRun(Win::FromUtf8(sSite + "/site.qmpprj"));

    ASSERT_NE(bar.GetRoot(), nullptr);
    EXPECT_EQ(bar.GetItemText(bar.GetRoot()), L"Modules");
    VS aModules = Children(bar, bar.GetRoot());
    std::sort(aModules.begin(), aModules.end());
    EXPECT_EQ(aModules, (VS{L"MyMod", L"Test", L"mymod"})) << "Test.Module counts, x.module.bak and other folders do not";
    const auto Module = [&bar](const std::wstring& sName) -> const Drupal::SDrupalModuleNode*
    {
        for (const Drupal::SDrupalModuleNode& module : bar.GetModules())
            if (module.sName == sName)
                return &module;
        return nullptr;
    };
    const Drupal::SDrupalModuleNode* pMymod = Module(L"mymod");
    ASSERT_NE(pMymod, nullptr);
    EXPECT_EQ(Children(bar, pMymod->hModule), (VS{L"Forms", L"Hooks", L"Functions"}));
    EXPECT_TRUE(PumpUntil([&] { return Children(bar, pMymod->hFunctions) == VS{L"build_list"}; }, 10000));
    EXPECT_EQ(Children(bar, pMymod->hHooks), VS{L"mymod_menu"});
    EXPECT_EQ(Children(bar, pMymod->hForms), VS{L"mymod_settings_form"}) << "the form test comes first";
    const Drupal::SDrupalModuleNode* pMyMod = Module(L"MyMod");
    ASSERT_NE(pMyMod, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return Children(bar, pMyMod->hFunctions).size() == 2; }, 5000));
    EXPECT_EQ(Children(bar, pMyMod->hHooks), VS{}) << "a module name with capitals files no hook";

    // The project manager reports a file the scan found already: letter case counts there, so
    // Test.Module is not taken again; a new module file below a module folder is.
    bar.OnProjectItemAdded(Win::FromUtf8(sSite + "/modules/test/Test.Module"));
    bar.OnProjectItemAdded(Win::FromUtf8(sSite + "/elsewhere/late.module"));
    EXPECT_EQ(Children(bar, bar.GetRoot()).size(), 3u);
    bar.OnProjectItemAdded(Win::FromUtf8(sSite + "/modules/late/late.module"));
    EXPECT_EQ(Children(bar, bar.GetRoot()).back(), L"late");

    // A double click on a group only opens or closes it; one on a function opens its file with
    // the name selected.
    const auto Centre = [&bar](Win::HTREEITEM h)
    {
        const Win::RECT rc = bar.GetItemRect(h);
        return Win::POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    };
    HostTest::CommandByName(Host(), L"CShowModulesBarCmd")->Execute(0);
    bar.Expand(bar.GetRoot(), Win::TVE_EXPAND);
    bar.Expand(pMymod->hModule, Win::TVE_EXPAND);
    bar.Expand(pMymod->hFunctions, Win::TVE_EXPAND);
    QM::Testing::Pump();
    const Win::HTREEITEM hBuildList = bar.GetChildItem(pMymod->hFunctions);
    ASSERT_EQ(bar.HitTest(Centre(hBuildList)), hBuildList) << "the bar shows the function's row";
    bar.DoubleClickAt(Centre(pMymod->hHooks));
    EXPECT_EQ(Host().Get().GetDocManager()->GetOpenDocumentCount(), 0);
    bar.DoubleClickAt(Centre(bar.GetChildItem(pMymod->hFunctions)));
    QM::SDK::IDocument* pActive = Host().Get().GetActiveView() ? Host().Get().GetActiveView()->GetDocument() : nullptr;
    ASSERT_NE(pActive, nullptr);
    EXPECT_EQ(pActive->GetPathName(), Win::FromUtf8(sSite + "/sites/all/modules/mymod/mymod.module"));
    // Line 9: "function build_list(array $items): string {".
    EXPECT_EQ(SelectionEnd(pActive, true), QM::Base::CTextPoint(9, 9));
    EXPECT_EQ(SelectionEnd(pActive, false), QM::Base::CTextPoint(19, 9));
    Host().Get().GetDocManager()->CloseAll()->Close();

    // Closed as the program exits, the tree stays on screen; an ordinary close empties it.
    Project().CloseProject(true);
    EXPECT_EQ(Children(bar, bar.GetRoot()).size(), 4u);
    OpenAndWaitForTheRun(Win::FromUtf8(sSite + "/site.qmpprj"));
    Project().CloseProject(false);
    EXPECT_EQ(bar.GetCount(), 0);
}

// The component's one module scanner, which the site project types share, over a site with a
// core module, a contributed one whose description file differs in letter case, and one without.
TEST(DrupalSiteModules, TheComponentsScannerListsTheContributedModulesWithADescription)
{
    ASSERT_NE(Plugin(), nullptr);
    QM::Testing::CTempFolder folder("qm_drupal_modscan_host");
    const std::string sSite = folder.Path() + "/site";
    WriteFile(sSite + "/modules/system/system.module", "<?php\n");
    WriteFile(sSite + "/modules/system/system.info", "name = System\nversion = \"6.38\"\n");
    WriteFile(sSite + "/sites/all/modules/views/views.module", "<?php\n");
    WriteFile(sSite + "/sites/all/modules/views/Views.info", "name = Views\ndescription = Create customized lists.\n");
    WriteFile(sSite + "/sites/all/modules/bare/bare.module", "<?php\n");
    EXPECT_EQ(Plugin()->GetModuleScanner().ScanSite(Win::FromUtf8(sSite)),
              (std::vector<Drupal::SDrupalModuleInfo>{
                  {L"views", L"modules/views/views.module", L"create customized lists.", {}}}));
}

// ---- The array parsers ----------------------------------------------------------------------

class DrupalArrays : public DrupalDocs
{
protected:
    void SetUp() override
    {
        DrupalDocs::SetUp();
        // Every PHP document created from here on is a Drupal document.
        Plugin()->GetDocComponentsManager()->SetCompletionEnabled(1);
        // The first of them has the plug-in read its tables, with the plug-in's own version
        // detection behind the form table (this program links a copy of the plug-in's classes
        // whose detection the plug-in never hears of).
        ParseFile<Drupal::CDrupalFieldsParser>("<?php\n", L"CDrupalFieldsParser");
    }
    void TearDown() override
    {
        Plugin()->GetDocComponentsManager()->SetCompletionEnabled(0);
        m_aKept.clear();
        DrupalDocs::TearDown();
    }
    // The parser of a file's document as the real parser gave it its regions.
    template <class TParser> std::shared_ptr<TParser> ParseFile(const std::string& sText, const wchar_t* szName)
    {
        const std::string sPath = m_folder.Path() + "/f" + std::to_string(++m_nFile) + ".php";
        WriteFile(sPath, sText);
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument =
            Parser().GetSynxDocManager()->GetFileDocument(Win::FromUtf8(sPath), nullptr);
        EXPECT_NE(pDocument, nullptr);
        if (!pDocument)
            return nullptr;
        m_aKept.push_back(pDocument);
        return std::dynamic_pointer_cast<TParser>(pDocument->GetComponent(szName));
    }
    QM::Testing::CTempFolder m_folder{"qm_drupal_arrays"};
    int m_nFile = 0;
    std::vector<std::shared_ptr<QM::SyntaxParser::ISynxDocument>> m_aKept;
};

VS Keys(const std::vector<Drupal::SArrayItem>& aItems)
{
    VS aKeys;
    for (const Drupal::SArrayItem& item : aItems)
        aKeys.push_back(item.sKey);
    return aKeys;
}

TEST_F(DrupalArrays, FieldArraysAreRecordedByTheirVariableOrTheirKeysAndAbandonedAtAnUnknownFirstKey)
{
    struct SCase
    {
        const char* szStatement;
        bool bRecorded;
        bool bField;
        bool bInstance;
        VS keys;
    };
    const SCase aCases[] = {
        {"$field = array('field_name' => 'body', 'type' => 'text');", true, true, false, {L"field_name", L"type"}},
        {"$instance = array('field_name' => 'body', 'label' => 'Body');", true, false, true, {L"field_name", L"label"}},
        {"$x = array('cardinality' => 1);", true, true, false, {L"cardinality"}},
        {"$x = array('bundle' => 'page', 'required' => TRUE);", true, false, true, {L"bundle", L"required"}},
        {"$x = array('field_name' => 'f', 'bundle' => 'b');", true, true, true, {L"field_name", L"bundle"}},
        {"$x = array('foo' => 1, 'field_name' => 2);", false, false, false, {}},
        {"$x = array('title' => 'T');", false, false, false, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szStatement);
        auto pFields = ParseFile<Drupal::CDrupalFieldsParser>(std::string("<?php\n") + c.szStatement + "\n", L"CDrupalFieldsParser");
        ASSERT_NE(pFields, nullptr) << "a Drupal document gets the fields parser";
        const std::vector<Drupal::SFieldArray> aArrays = pFields->GetArrays();
        ASSERT_EQ(aArrays.size(), c.bRecorded ? 1u : 0u);
        if (!c.bRecorded)
            continue;
        EXPECT_EQ(aArrays[0].bField, c.bField);
        EXPECT_EQ(aArrays[0].bInstance, c.bInstance);
        EXPECT_EQ(Keys(aArrays[0].root.aChildren), c.keys);
    }
}

TEST_F(DrupalArrays, TheItemPathFollowsTheCaretIntoNestedArraysAndIntoTheLastItemsValue)
{
    // Line 1: "$field = array(", line 2: the storage item with its inner array, line 3: the
    // last item.
    auto pFields = ParseFile<Drupal::CDrupalFieldsParser>(
        "<?php\n$field = array(\n  'storage' => array('type' => 'sql', 'settings' => array()),\n  'type' => 'text'\n);\n",
        L"CDrupalFieldsParser");
    ASSERT_NE(pFields, nullptr);
    ASSERT_EQ(pFields->GetArrays().size(), 1u);
    const auto PathAt = [&](int x, int y)
    {
        const Drupal::SFieldItemPath path = pFields->FindItemPath(x, y);
        return std::pair(path.nKind, Keys(path.aPath));
    };
    // In 'sql', inside the inner array.
    EXPECT_EQ(PathAt(35, 2), (std::pair(0, VS{L"storage", L"type"})));
    // On the outer key.
    EXPECT_EQ(PathAt(5, 2), (std::pair(0, VS{L"storage"})));
    // In the last item's value: the last item has no end of its own.
    EXPECT_EQ(PathAt(14, 3), (std::pair(0, VS{L"type"})));
    // Outside every array: no array, both kinds.
    EXPECT_EQ(PathAt(0, 0), (std::pair(2, VS{})));
}

TEST_F(DrupalArrays, FormArraysKeepTheirTypeAndMenuItemsTheirKeysValuesAndSubZones)
{
    auto pForms = ParseFile<Drupal::CDrupalFormsParser>(
        "<?php\nfunction mymodule_form($form, &$form_state) {\n"
        "  $form['title'] = array('#type' => 'textfield', '#title' => t('Title'));\n  return $form;\n}\n",
        L"CDrupalFormsParser");
    ASSERT_NE(pForms, nullptr);
    const std::vector<Drupal::SFormArray> aForms = pForms->GetArrays();
    ASSERT_EQ(aForms.size(), 1u);
    EXPECT_EQ(aForms[0].sType, L"textfield");
    EXPECT_EQ(aForms[0].aKeyZones.size(), 2u) << "one zone per item";
    EXPECT_EQ(pForms->FindFormArray(40, 2).sType, L"textfield");
    EXPECT_EQ(pForms->FindFormArray(0, 1).sType, L"") << "outside the array: an empty record";

    auto pMenus = ParseFile<Drupal::CDrupalMenuParser>(
        "<?php\nfunction mymodule_menu() {\n"
        "  $items['x'] = array('page callback' => 'f', 'page arguments' => array(1, 2));\n  return $items;\n}\n",
        L"CDrupalMenuParser");
    ASSERT_NE(pMenus, nullptr);
    const std::vector<Drupal::SMenuArray> aMenus = pMenus->GetArrays();
    ASSERT_EQ(aMenus.size(), 1u);
    ASSERT_EQ(aMenus[0].aItems.size(), 2u);
    EXPECT_EQ(aMenus[0].aItems[0].sKey, L"page callback");
    EXPECT_EQ(aMenus[0].aItems[0].sValue, L"f");
    EXPECT_EQ(aMenus[0].aItems[0].aSubZones.size(), 0u);
    EXPECT_EQ(aMenus[0].aItems[1].sKey, L"page arguments");
    EXPECT_EQ(aMenus[0].aItems[1].aSubZones.size(), 2u) << "array(1, 2): two elements";
}

// Records the text of every keyword region the parser hands over.
class CKeywordTexts final : public QM::SyntaxParser::IStateRegionHandler
{
public:
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override
    {
        if (pReader)
            m_pReader = std::move(pReader);
        return true;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override
    {
        // A region's key is its full name ("PHP:PHP KeyWord"); its name drops the language.
        if (m_pReader && region.m_pRegion && region.m_pRegion->GetKey() == L"PHP:PHP KeyWord")
            m_aTexts.push_back(m_pReader->GetTextRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x,
                                                       region.m_ptEnd.y));
        return false;
    }
    std::wstring GetHandlerName() override { return L"CKeywordTexts"; }
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    VS m_aTexts;
};

TEST_F(DrupalArrays, TheLexerHandsTheArrayKeywordWithTheBlanksBeforeIt)
{
    // The parsers' shared keyword rule rests on this.
    QM::Testing::CTempFolder folder("qm_drupal_keyword");
    WriteFile(folder.Path() + "/k.php", "<?php\n$a = array(1);\n$b =\tARRAY(2);\n$c=array(3);\n");
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument =
        Parser().GetSynxDocManager()->GetFileDocument(Win::FromUtf8(folder.Path() + "/k.php"), nullptr);
    ASSERT_NE(pDocument, nullptr);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser"));
    ASSERT_NE(pParser, nullptr);
    CKeywordTexts keywords;
    keywords.m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
    pParser->AddEndConsumer(&keywords);
    pParser->Parse(true);
    pParser->RemoveEndConsumer(&keywords);
    EXPECT_EQ(keywords.m_aTexts, (VS{L" array", L"\tARRAY", L"array"}));
    for (const std::wstring& sText : keywords.m_aTexts)
        EXPECT_TRUE(Drupal::IsArrayKeyword(sText)) << Win::ToUtf8(sText);
    EXPECT_FALSE(Drupal::IsArrayKeyword(L" arrays"));
    EXPECT_FALSE(Drupal::IsArrayKeyword(L"\n array"));
}

TEST_F(DrupalArrays, ACharacterTypedOutsideTheArraysShiftsThemAndAnOpeningBracketOrAPastedItemRebuildsThem)
{
    const std::string sPath = m_folder.Path() + "/typed.php";
    WriteFile(sPath, "<?php\n$field = array('field_name' => 'body', 'type' => 'text');\n");
    QM::SDK::IDocument* pHost = Open(Win::FromUtf8(sPath));
    ASSERT_NE(pHost, nullptr);
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = Parser().GetSynxDocManager()->GetDocument(pHost);
    auto pFields = std::dynamic_pointer_cast<Drupal::CDrupalFieldsParser>(pDocument->GetComponent(L"CDrupalFieldsParser"));
    ASSERT_NE(pFields, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pFields->GetArrays().size() == 1; }, 5000));
    const Drupal::SFieldArray before = pFields->GetArrays()[0];
    EXPECT_EQ(before.contentStart, QM::Base::CTextPoint(14, 1));

    QM::Editor::IDocBuffer& buffer = *dynamic_cast<QM::SDK::IStandartDocument*>(pHost)->GetController()->GetDocBuffer();
    const auto InsertAt = [&buffer](int x, int y, const std::wstring& sText)
    {
        QM::Editor::CTextIterator at = buffer.Begin();
        at.SetPos(x, y);
        buffer.InsertText(at, sText);
    };
    // A blank before "$field": the array moves one column on its line, nothing is rebuilt.
    InsertAt(0, 1, L" ");
    ASSERT_TRUE(PumpUntil([&] { return pFields->GetArrays().at(0).contentStart == QM::Base::CTextPoint(15, 1); }, 5000));
    const Drupal::SFieldArray shifted = pFields->GetArrays()[0];
    EXPECT_EQ(shifted.end, QM::Base::CTextPoint(before.end.x + 1, 1));
    EXPECT_EQ(shifted.root.aChildren.at(1).arrowEnd, QM::Base::CTextPoint(before.root.aChildren.at(1).arrowEnd.x + 1, 1));

    // A pasted item before the closing bracket: the array is read again, with three items.
    InsertAt(shifted.end.x, 1, L", 'locked' => TRUE");
    ASSERT_TRUE(PumpUntil([&] { return !pFields->GetArrays().empty() && pFields->GetArrays()[0].root.aChildren.size() == 3; }, 5000))
        << "a paste starting with a comma rebuilds";
    EXPECT_EQ(Keys(pFields->GetArrays()[0].root.aChildren), (VS{L"field_name", L"type", L"locked"}));

    // "(" typed right after the keyword: read again, the array no longer closes and is gone.
    InsertAt(15, 1, L"(");
    EXPECT_TRUE(PumpUntil([&] { return pFields->GetArrays().empty(); }, 5000)) << "an opening bracket rebuilds";
}

// The recorded arrays of the three parsers, written out whole: keys, values and every place.
std::string Describe(const Drupal::CDrupalFieldsParser& fields, const Drupal::CDrupalFormsParser& forms,
                     const Drupal::CDrupalMenuParser& menus)
{
    std::ostringstream out;
    const auto At = [&out](const QM::Base::CTextPoint& pt) { out << ' ' << pt.x << ':' << pt.y; };
    const auto Zone = [&](const Drupal::SZone& zone)
    {
        out << " [";
        At(zone.start);
        At(zone.end);
        out << " ]";
    };
    const auto Item = [&](auto& self, const Drupal::SArrayItem& item, int nDepth) -> void
    {
        out << std::string(static_cast<std::size_t>(nDepth) * 2, ' ') << Win::ToUtf8(item.sKey);
        for (const QM::Base::CTextPoint* p : {&item.start, &item.keyEnd, &item.arrowEnd, &item.itemEnd})
            At(*p);
        out << '\n';
        for (const Drupal::SArrayItem& child : item.aChildren)
            self(self, child, nDepth + 1);
    };
    for (const Drupal::SFieldArray& array : fields.GetArrays())
    {
        out << "field " << array.bField << array.bInstance;
        At(array.contentStart);
        At(array.end);
        out << '\n';
        Item(Item, array.root, 1);
    }
    for (const Drupal::SFormArray& array : forms.GetArrays())
    {
        out << "form " << Win::ToUtf8(array.sType);
        for (const QM::Base::CTextPoint* p : {&array.typeArrowEnd, &array.typeValueEnd, &array.contentStart, &array.end})
            At(*p);
        for (const Drupal::SZone& zone : array.aKeyZones)
            Zone(zone);
        out << '\n';
    }
    for (const Drupal::SMenuArray& array : menus.GetArrays())
    {
        out << "menu";
        At(array.start);
        At(array.end);
        out << '\n';
        for (const Drupal::SMenuItem& item : array.aItems)
        {
            out << "  " << Win::ToUtf8(item.sKey) << '=' << Win::ToUtf8(item.sValue);
            for (const QM::Base::CTextPoint* p : {&item.start, &item.keyEnd, &item.valueStart, &item.valueEnd})
                At(*p);
            for (const Drupal::SZone& zone : item.aSubZones)
                Zone(zone);
            out << '\n';
        }
    }
    return out.str();
}

TEST_F(DrupalArrays, EditsOutsideTheArraysLeaveThemWhereAFreshParseOfTheEditedTextFindsThem)
{
    // Every array statement stands after a block comment, and the edits fall inside those
    // comments only: letters, blanks and line breaks typed, single characters and stretches of
    // lines taken (from one comment into another, so the text stays whole). Such an edit only
    // moves the arrays (a rebuild would hide a wrong shift): after each, the parsers of the
    // edited document must hold what a fresh parse of its text finds.
    const std::string sStart = "<?php\n"
                               "/* alpha beta */\n"
                               "/* gamma */ $field = array('field_name' => 'f1', 'type' => 'text');\n"
                               "/* delta */ $instance = array('label' => 'L', 'widget' => array('type' => 'text_textfield'));\n"
                               "/* eps */ $form['t'] = array('#type' => 'textfield', '#title' => 'T');\n"
                               "/* zeta eta */\n"
                               "/* theta */ $x = array('cardinality' => 1, 'settings' => array('max_length' => 5));\n"
                               "/* iota */ $form['u'] = array('#title' => 'U');\n"
                               "/* kappa */ $field = array('storage' => array('type' => 'sql'), 'locked' => 1);\n"
                               "function mymodule_menu() {\n"
                               "  /* in */ $items['a/b'] = array('page callback' => 'f', 'page arguments' => array(1, 2));\n"
                               "  /* mu */ $items['c'] = array('title' => 'C');\n"
                               "  return $items;\n"
                               "}\n";
    const std::string sPath = m_folder.Path() + "/edited.php";
    WriteFile(sPath, sStart);
    QM::SDK::IDocument* pHost = Open(Win::FromUtf8(sPath));
    ASSERT_NE(pHost, nullptr);
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = Parser().GetSynxDocManager()->GetDocument(pHost);
    const auto PartsOf = [](QM::SyntaxParser::ISynxDocument& document)
    {
        return std::tuple(std::dynamic_pointer_cast<Drupal::CDrupalFieldsParser>(document.GetComponent(L"CDrupalFieldsParser")),
                          std::dynamic_pointer_cast<Drupal::CDrupalFormsParser>(document.GetComponent(L"CDrupalFormsParser")),
                          std::dynamic_pointer_cast<Drupal::CDrupalMenuParser>(document.GetComponent(L"CDrupalMenuParser")));
    };
    const auto [pFields, pForms, pMenus] = PartsOf(*pDocument);
    ASSERT_TRUE(pFields && pForms && pMenus);
    QM::Editor::IDocBuffer& buffer = *dynamic_cast<QM::SDK::IStandartDocument*>(pHost)->GetController()->GetDocBuffer();

    // What a fresh parse of the text finds.
    const auto Fresh = [&](const std::wstring& sText)
    {
        const std::string sModel = m_folder.Path() + "/model" + std::to_string(++m_nFile) + ".php";
        WriteFile(sModel, Win::ToUtf8(sText));
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pModel =
            Parser().GetSynxDocManager()->GetFileDocument(Win::FromUtf8(sModel), nullptr);
        if (!pModel)
            return std::string("no document");
        const auto [pF, pFo, pM] = PartsOf(*pModel);
        return pF && pFo && pM ? Describe(*pF, *pFo, *pM) : std::string("no parsers");
    };
    const std::string sFirst = Fresh(Win::FromUtf8(sStart));
    ASSERT_TRUE(PumpUntil([&] { return Describe(*pFields, *pForms, *pMenus) == sFirst; }, 5000)) << sFirst;
    ASSERT_EQ(pFields->GetArrays().size(), 4u) << sFirst;
    ASSERT_EQ(pForms->GetArrays().size(), 2u) << sFirst;
    ASSERT_EQ(pMenus->GetArrays().size(), 2u) << sFirst;

    // The places inside the comments' texts (past "/* " and before " */"), as offsets.
    struct SInside
    {
        std::size_t nFrom, nTo;
    };
    const auto Insides = [](const std::wstring& sText)
    {
        std::vector<SInside> aInsides;
        for (std::size_t nOpen = sText.find(L"/* "); nOpen != std::wstring::npos; nOpen = sText.find(L"/* ", nOpen + 1))
        {
            const std::size_t nClose = sText.find(L" */", nOpen);
            aInsides.push_back({nOpen + 3, nClose});
        }
        return aInsides;
    };
    const auto PointOf = [](const std::wstring& sText, std::size_t nOffset)
    {
        const std::size_t nLineStart = sText.rfind(L'\n', nOffset == 0 ? 0 : nOffset - 1);
        const int y = static_cast<int>(std::count(sText.begin(), sText.begin() + static_cast<std::ptrdiff_t>(nOffset), L'\n'));
        const std::size_t nX = nLineStart == std::wstring::npos || nOffset == 0 ? nOffset : nOffset - nLineStart - 1;
        return QM::Base::CTextPoint(static_cast<int>(nX), y);
    };
    const auto IteratorAt = [&buffer](const QM::Base::CTextPoint& pt)
    {
        QM::Editor::CTextIterator at = buffer.Begin();
        at.SetPos(pt.x, pt.y);
        return at;
    };

    std::mt19937 random(20261231);
    const auto Pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::wstring sLetters = L"abcxyz  \n";
    for (int nStep = 0; nStep < 80; ++nStep)
    {
        const std::wstring sText = buffer.GetText(L"\n");
        const std::vector<SInside> aInsides = Insides(sText);
        ASSERT_FALSE(aInsides.empty());
        const std::size_t nFunction = sText.find(L"function mymodule_menu");
        std::ostringstream step;
        const SInside& inside = aInsides[Pick(aInsides.size())];
        const std::size_t nAt = inside.nFrom + Pick(inside.nTo - inside.nFrom + 1);
        switch (Pick(4))
        {
        case 0: // a character typed
        case 1: // a word, perhaps with line breaks, pasted
        {
            std::wstring sTyped;
            for (std::size_t n = Pick(2) == 0 ? 1 : 2 + Pick(5); n > 0; --n)
                sTyped += sLetters[Pick(sLetters.size())];
            step << "type '" << Win::ToUtf8(sTyped) << "' at " << nAt;
            buffer.InsertText(IteratorAt(PointOf(sText, nAt)), sTyped);
            break;
        }
        case 2: // a character taken
        {
            if (inside.nTo == inside.nFrom)
                continue;
            const std::size_t nFrom = inside.nFrom + Pick(inside.nTo - inside.nFrom);
            step << "take 1 at " << nFrom;
            QM::Editor::CTextIterator from = IteratorAt(PointOf(sText, nFrom));
            QM::Editor::CTextIterator to = IteratorAt(PointOf(sText, nFrom + 1));
            buffer.DeleteText(from, to);
            break;
        }
        default: // from one comment into a later one, above the menu hook
        {
            std::vector<std::size_t> aAbove;
            for (std::size_t i = 0; i < aInsides.size(); ++i)
                if (aInsides[i].nTo < nFunction)
                    aAbove.push_back(i);
            if (aAbove.size() < 2)
                continue;
            std::size_t a = aAbove[Pick(aAbove.size())], b = aAbove[Pick(aAbove.size())];
            if (a == b)
                continue;
            if (a > b)
                std::swap(a, b);
            const std::size_t nFrom = aInsides[a].nFrom + Pick(aInsides[a].nTo - aInsides[a].nFrom + 1);
            const std::size_t nTo = aInsides[b].nFrom + Pick(aInsides[b].nTo - aInsides[b].nFrom + 1);
            step << "take " << nFrom << ".." << nTo;
            QM::Editor::CTextIterator from = IteratorAt(PointOf(sText, nFrom));
            QM::Editor::CTextIterator to = IteratorAt(PointOf(sText, nTo));
            buffer.DeleteText(from, to);
            break;
        }
        }
        const std::wstring sEdited = buffer.GetText(L"\n");
        const std::string sExpected = Fresh(sEdited);
        ASSERT_TRUE(PumpUntil([&] { return Describe(*pFields, *pForms, *pMenus) == sExpected; }, 5000))
            << "step " << nStep << ": " << step.str() << "\nthe text:\n"
            << Win::ToUtf8(sEdited) << "\nexpected:\n"
            << sExpected << "recorded:\n"
            << Describe(*pFields, *pForms, *pMenus);
    }
}

TEST_F(DrupalArrays, AFileParsedOnceOnAWorkerGivesTheParsersWhatTheEditorsParseGivesThem)
{
    // A project's run parses a file once on a worker, and its parse hands the parsers' dispatcher
    // the regions thousands at a call: an array statement may stand across two calls, and a
    // parser's state may change anywhere in one. Seeded files of array statements set among
    // real PHP code (WordPress's classes, whose text stays PHP to the end), each parsed that way
    // and as a file of the editor's parse, region by region; the parsers must record the same.
    std::vector<std::string> aCode;
    if (const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder(); !wordpress.empty())
        for (const std::filesystem::path& file :
             QM::SyntaxParser::Testing::FilesEndingWith(wordpress / "wp-includes", {".php"}))
        {
            std::ifstream in(file, std::ios::binary);
            std::string sText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (file.filename().string().starts_with("class-wp-") && sText.starts_with("<?php") &&
                sText.find("?>") == std::string::npos && sText.size() < 40000 && aCode.size() < 24)
                aCode.push_back(sText.substr(5) + "\n");
        }
    if (aCode.empty())
        for (int n = 0; n < 24; ++n)
            aCode.push_back("function f" + std::to_string(n) + "($a, $b = array(1, 2)) {\n  $c = $a + $b[0];\n" +
                            std::string(static_cast<std::size_t>(40 + n), ' ') + "return array('k' => $c, 'v' => f(1));\n}\n");
    const std::string aStatements[] = {
        "$field = array('field_name' => 'f1', 'type' => 'text');\n",
        "$instance = array('label' => 'L', 'widget' => array('type' => 'text_textfield'));\n",
        "$form['t'] = array('#type' => 'textfield', '#title' => 'T');\n",
        "$x = array('cardinality' => 1, 'settings' => array('max_length' => 5));\n",
        "$form['u'] = array('#title' => 'U');\n",
        "$field = array(\n  'storage' => array('type' => 'sql'),\n  'locked' => 1\n);\n",
        "$x = array('foo' => 1, 'field_name' => 2);\n",
        "function mymodule_menu() {\n  $items['a/b'] = array('page callback' => 'f', 'page arguments' => array(1, 2));\n"
        "  $items['c'] = array(\n    'title' => 'C',\n  );\n  return $items;\n}\n",
    };

    const Drupal::CDrupalFieldItemsLoader& table = Plugin()->GetDocComponentsManager()->GetFieldTable();
    const QM::SyntaxParser::CDefRegions* pRegions = Parser().GetDefRegions();
    struct SParsers
    {
        std::shared_ptr<Drupal::CDrupalFieldsParser> pFields;
        std::shared_ptr<Drupal::CDrupalFormsParser> pForms;
        std::shared_ptr<Drupal::CDrupalMenuParser> pMenus;
    };
    // Joined as the plug-in joins its parsers to a run's files, to the test's file alone (the
    // program's own run may be parsing on a worker too).
    std::mutex lock;
    std::wstring sOnWorker;
    std::vector<SParsers> aOnWorker;
    auto pHook = std::make_shared<QM::PluginKit::CWorkerDocumentsHook>(
        [&](QM::SyntaxParser::ISynxDocument& document)
        {
            std::lock_guard guard(lock);
            if (!Win::PathsEqual(document.GetPathName(), sOnWorker))
                return;
            SParsers& parsers = aOnWorker.emplace_back();
            parsers.pFields = std::make_shared<Drupal::CDrupalFieldsParser>(pRegions, table.FieldKeySet(), table.InstanceKeySet());
            parsers.pForms = std::make_shared<Drupal::CDrupalFormsParser>(pRegions);
            parsers.pMenus = std::make_shared<Drupal::CDrupalMenuParser>(pRegions);
            Drupal::AttachToDocument(document, parsers.pFields);
            Drupal::AttachToDocument(document, parsers.pForms);
            Drupal::AttachToDocument(document, parsers.pMenus);
        },
        L"DrupalArraysTestWorkerHook");
    QM::SyntaxParser::ISynxDocumentManager& manager = *Parser().GetSynxDocManager();
    manager.AddFactory(pHook);
    struct SOff
    {
        QM::PluginKit::CWorkerDocumentsHook& hook;
        ~SOff() { hook.Disable(); }
    } off{*pHook};

    std::mt19937 random(178);
    for (int nFile = 0; nFile < 6; ++nFile)
    {
        std::string sText = "<?php\n";
        std::size_t nStatements = 0;
        while (sText.size() < 120000)
        {
            if (random() % 3 == 0)
                sText += aCode[random() % aCode.size()];
            else
                for (std::size_t n = 1 + random() % 6; n > 0; --n, ++nStatements)
                    sText += aStatements[random() % std::size(aStatements)];
        }
        SCOPED_TRACE("file " + std::to_string(nFile) + ", " + std::to_string(nStatements) + " statements");
        const std::string sPath = m_folder.Path() + "/once" + std::to_string(nFile) + ".php";
        WriteFile(sPath, sText);

        auto pFields = ParseFile<Drupal::CDrupalFieldsParser>(sText, L"CDrupalFieldsParser");
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pEdited = m_aKept.back();
        auto pForms = std::dynamic_pointer_cast<Drupal::CDrupalFormsParser>(pEdited->GetComponent(L"CDrupalFormsParser"));
        auto pMenus = std::dynamic_pointer_cast<Drupal::CDrupalMenuParser>(pEdited->GetComponent(L"CDrupalMenuParser"));
        ASSERT_TRUE(pFields && pForms && pMenus);
        const std::string sEditors = Describe(*pFields, *pForms, *pMenus);
        ASSERT_GT(pFields->GetArrays().size() + pForms->GetArrays().size() + pMenus->GetArrays().size(), nStatements / 2);

        {
            std::lock_guard guard(lock);
            aOnWorker.clear();
            sOnWorker = Win::FromUtf8(sPath);
        }
        std::thread worker(
            [&]
            {
                QM::SyntaxParser::CCodeStructureTrees trees;
                EXPECT_NE(manager.GetFileDocument(Win::FromUtf8(sPath), &trees), nullptr);
            });
        worker.join();
        ASSERT_EQ(aOnWorker.size(), 1u) << "the file's document, joined on the worker";
        const SParsers& once = aOnWorker.front();
        EXPECT_EQ(Describe(*once.pFields, *once.pForms, *once.pMenus), sEditors);
    }
    // The worker's documents' notices go on this thread.
    PumpUntil([] { return false; }, 50);
}

// ---- Field and form completion ----------------------------------------------------------------

// A PHP file of a Drupal document open in the editor, and its completion list as the document's
// completion manager answers it.
class CDrupalEditorFile
{
public:
    CDrupalEditorFile(const std::string& sPath, const std::string& sText)
    {
        WriteFile(sPath, sText);
        m_pHost = Open(Win::FromUtf8(sPath));
        EXPECT_NE(m_pHost, nullptr);
        if (!m_pHost)
            return;
        m_pDocument = Parser().GetSynxDocManager()->GetDocument(m_pHost);
        m_pCompletion = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(m_pDocument->GetComponent(L"IACManager"));
        // The parse that records the arrays.
        EXPECT_TRUE(PumpUntil([&] { return !m_pDocument->GetComponents(L"CDrupalFieldsParser").empty(); }, 5000));
        QM::Testing::Pump(200);
    }
    // The Drupal entries at the place, "text:second type" each, in the list's order.
    VS Items(int x, int y)
    {
        return Drupal(m_pCompletion->GetItems(QM::Base::CTextPoint(x, y)));
    }
    VS ItemsAfter(const QM::SyntaxParser::TACItem& pItem, int x, int y)
    {
        return Drupal(m_pCompletion->GetItemsAfterItem(pItem, QM::Base::CTextPoint(x, y)));
    }
    // The entry of that text at the place.
    QM::SyntaxParser::TACItem Item(int x, int y, const std::wstring& sText)
    {
        for (const QM::SyntaxParser::TACItem& pItem : m_pCompletion->GetItems(QM::Base::CTextPoint(x, y)))
            if (pItem->GetTypeText() == L"Drupal" && pItem->GetText() == sText)
                return pItem;
        return nullptr;
    }
    std::wstring Line(int y)
    {
        QM::Editor::IViewEdit* pEdit = m_pHost->GetActiveView()->GetViewEdit();
        QM::Editor::CTextIterator from = pEdit->GetDocBuffer()->Begin();
        from.SetPos(0, y);
        QM::Editor::CTextIterator to = pEdit->GetDocBuffer()->Begin();
        to.SetPos(from.GetLineLength(y), y);
        return pEdit->GetDocBuffer()->GetText(from, to, L"\n");
    }
    void Undo()
    {
        QM::Editor::IViewEdit* pEdit = m_pHost->GetActiveView()->GetViewEdit();
        pEdit->GetUndoRedo()->Undo(pEdit);
    }
    QM::SDK::IDocument* Host() const { return m_pHost; }
    std::shared_ptr<QM::SyntaxParser::IACManager> Completion() const { return m_pCompletion; }

private:
    static VS Drupal(const QM::SyntaxParser::TACItems& aItems)
    {
        VS aTexts;
        for (const QM::SyntaxParser::TACItem& pItem : aItems)
            if (pItem->GetTypeText() == L"Drupal")
                aTexts.push_back(pItem->GetText() + L":" + pItem->GetTypeText2());
        return aTexts;
    }
    QM::SDK::IDocument* m_pHost = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> m_pDocument;
    std::shared_ptr<QM::SyntaxParser::IACManager> m_pCompletion;
};

// The names of a table's list as the completion shows them (sorted by the manager).
VS Sorted(const std::vector<std::wstring>& aNames, const wchar_t* szType2)
{
    VS aTexts;
    for (const std::wstring& sName : aNames)
        aTexts.push_back(sName + L":" + szType2);
    std::sort(aTexts.begin(), aTexts.end());
    aTexts.erase(std::unique(aTexts.begin(), aTexts.end()), aTexts.end());
    return aTexts;
}

VS SortedCopy(VS a)
{
    std::sort(a.begin(), a.end());
    return a;
}

class DrupalFields : public DrupalArrays
{
};

TEST_F(DrupalFields, EachPlaceOfAFieldArrayOffersItsListAndValuesOfFollowedItemsNothing)
{
    const Drupal::CDrupalFieldItemsLoader& table = Plugin()->GetDocComponentsManager()->GetFieldTable();
    const VS fields = Sorted(table.GetFieldKeys(), L"FieldParameter");
    const VS instances = Sorted(table.GetInstanceKeys(), L"FieldParameter");
    VS both = fields;
    both.insert(both.end(), instances.begin(), instances.end());
    both = SortedCopy(both);
    both.erase(std::unique(both.begin(), both.end()), both.end());
    CDrupalEditorFile file(m_folder.Path() + "/fields.php",
                           "<?php\n"
                           "$field = array( );\n"                                                      // 1
                           "$instance = array( );\n"                                                   // 2
                           "$x = array('field_name' => 'a', 'bundle' => 'b', );\n"                     // 3
                           "$field = array('type' => 'text', 'locked' => 1);\n"                        // 4
                           "$field = array('storage' => array( ));\n"                                  // 5
                           "$instance = array('widget' => array( ));\n"                                // 6
                           "$instance = array('display' => array('default' => array( )));\n"           // 7
                           "$field = array('settings' => array( ));\n");                               // 8
    struct SCase
    {
        const char* szWhere;
        int x, y;
        VS expected;
    };
    const SCase aCases[] = {
        {"$field = array( | )", 16, 1, fields},
        {"$instance = array( | )", 19, 2, instances},
        {"an array with keys of both sets", 48, 3, both},
        {"the value of an item a comma follows", 27, 4, {}},
        {"the value of the last item", 44, 4, fields},
        {"inside storage", 34, 5, Sorted(table.GetStorageKeys(), L"FieldParameter")},
        {"inside widget", 36, 6, Sorted(table.GetWidgetKeys(), L"FieldParameter")},
        {"inside an item of display", 56, 7, Sorted(table.GetDisplayKeys(), L"FieldParameter")},
        {"inside settings", 35, 8, {}},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(SortedCopy(file.Items(c.x, c.y)), c.expected) << c.szWhere;

    std::shared_ptr<QM::SyntaxParser::IACHandler> pHandler = file.Completion()->FindHandler(L"CDrupalFieldsACHandler");
    ASSERT_NE(pHandler, nullptr);
    for (wchar_t ch : std::wstring(L"( "))
        EXPECT_TRUE(pHandler->IsTriggerChar(ch));
    for (wchar_t ch : std::wstring(L"a'=,>"))
        EXPECT_FALSE(pHandler->IsTriggerChar(ch)) << static_cast<char>(ch);
}

TEST_F(DrupalFields, ChoosingANameReplacesTheQuotedWordInOneUndoStepAndKeepsADollarSign)
{
    CDrupalEditorFile file(m_folder.Path() + "/choose.php", "<?php\n$field = array( );\n$field = array('ty);\n$\n");
    QM::SyntaxParser::TACItem pType = file.Item(16, 1, L"type");
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<Drupal::CDrupalFiledACItem>(pType)->GetInsertText(), L"'type' => ");
    EXPECT_NE(pType->GetImage(), nullptr) << "the entry shows the plug-in's icon";

    PlaceCaret(file.Host(), QM::Base::CTextPoint(18, 2));
    pType->Apply();
    EXPECT_EQ(file.Line(2), L"$field = array('type' => );");
    EXPECT_EQ(SelectionEnd(file.Host(), true), QM::Base::CTextPoint(25, 2)) << "the caret after the insertion";
    file.Undo();
    EXPECT_EQ(file.Line(2), L"$field = array('ty);") << "one undo takes the whole choice back";

    PlaceCaret(file.Host(), QM::Base::CTextPoint(1, 3));
    pType->Apply();
    EXPECT_EQ(file.Line(3), L"$'type' => ");
}

class DrupalForms : public DrupalArrays
{
};

TEST_F(DrupalForms, ANewFormArrayOffersTypeThenTheTypesAndAKnownTypeItsProperties)
{
    const Drupal::CDrupalFormACItemsCreator& table = Plugin()->GetDocComponentsManager()->GetFormTable();
    VS types;
    for (const auto& [sType, aProps] : table.CurrentTable())
        types.push_back(sType + L":FormType");
    const auto itTextfield = table.CurrentTable().find(L"textfield");
    ASSERT_NE(itTextfield, table.CurrentTable().end());
    CDrupalEditorFile file(m_folder.Path() + "/form.php",
                           "<?php\nfunction f_form($form) {\n"
                           "  $form['a'] = array( );\n"                                       // 2
                           "  $form['b'] = array('#type' => 'textfield', );\n"                // 3
                           "  $form['c'] = array('#type' => 'textf');\n"                      // 4
                           "  $form['d'] = array('#title' => 'T', '#weight' => 1);\n"         // 5
                           "  return $form;\n}\n");
    EXPECT_EQ(file.Items(21, 2), VS{L"type:FormAttribute"}) << "a new form array: only type";
    QM::SyntaxParser::TACItem pType = file.Item(21, 2, L"type");
    ASSERT_NE(pType, nullptr);
    PlaceCaret(file.Host(), QM::Base::CTextPoint(21, 2));
    pType->Apply();
    EXPECT_EQ(file.Line(2), L"  $form['a'] = array('#type' =>  );");
    QM::Testing::Pump(300);
    EXPECT_EQ(SortedCopy(file.ItemsAfter(pType, 32, 2)), SortedCopy(types)) << "the types at once";

    VS props;
    for (const std::wstring& sProp : itTextfield->second)
        props.push_back(sProp + L":FormAttribute");
    EXPECT_EQ(SortedCopy(file.Items(44, 3)), SortedCopy(props)) << "after '#type' => 'textfield',";

    EXPECT_EQ(SortedCopy(file.Items(36, 4)), SortedCopy(types)) << "inside 'textf|'";
    QM::SyntaxParser::TACItem pTextfield = file.Item(36, 4, L"textfield");
    ASSERT_NE(pTextfield, nullptr);
    PlaceCaret(file.Host(), QM::Base::CTextPoint(36, 4));
    pTextfield->Apply();
    EXPECT_EQ(file.Line(4), L"  $form['c'] = array('#type' => 'textfield',);");

    EXPECT_EQ(file.Items(34, 5), VS{}) << "the value of a plain key";
}

TEST_F(DrupalForms, TheSitesVersionChoosesTheTable)
{
    const Drupal::CDrupalFormACItemsCreator& table = Plugin()->GetDocComponentsManager()->GetFormTable();
    QM::Testing::CTempFolder folder("qm_drupal_versions");
    // The version is the program's own detection of the project opened.
    const auto TypesFor = [&](const char* szVersion)
    {
        const std::string sSite = folder.Path() + "/" + szVersion;
        WriteFile(sSite + "/modules/system/system.info", std::string("version = \"") + szVersion + "\"\n");
        WriteFile(sSite + "/site.qmpprj",
                  "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
        Project().OpenProject(Win::FromUtf8(sSite + "/site.qmpprj"));
        VS aTypes;
        for (const auto& [sType, aProps] : table.CurrentTable())
            aTypes.push_back(sType);
        Project().CloseProject(false);
        return aTypes;
    };
    const VS six = TypesFor("6.28");
    const VS seven = TypesFor("7.22");
    EXPECT_EQ(std::count(six.begin(), six.end(), L"managed_file"), 0) << "Drupal 6 has no managed files";
    EXPECT_EQ(std::count(seven.begin(), seven.end(), L"managed_file"), 1);
    EXPECT_EQ(TypesFor("8.9.0"), seven) << "Drupal 8 takes the version 7 table";
    EXPECT_EQ(TypesFor("5.23").size(), 5u);
    // The process's version as the fixture sites of the other tests have it.
    TypesFor("7.22");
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
