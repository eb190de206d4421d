// The Emberline plug-in in the running program: Emberline.so as the program's own plug-in
// manager loads it from Plugins/ beside the program, with its menus and its toggle over the real
// parser component's preparsed libraries; fixture Emberline sites opened as projects through the
// real project manager, real documents opened in the editor and what they are given, the class
// table learned from real parses on the parse worker, member completion through the code
// model's members getter, and the plug-in's completion entries applied in a real edit view.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include <boost/signals2/connection.hpp>
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Plugins/Emberline/Components/AutoComplete/EMACHandler.h"
#include "Plugins/Emberline/Components/AutoComplete/EMACItem.h"
#include "Plugins/Emberline/Components/AutoComplete/EMLoaderItems.h"
#include "Plugins/Emberline/Components/Autoload/EMAutoloadsParser.h"
#include "Plugins/Emberline/Components/SemanticParser/EMLoadClassSP.h"
#include "Plugins/Emberline/Components/SemanticParser/EMRegionDispatcher.h"
#include "Plugins/Emberline/Components/SemanticParser/EMSemanticParser.h"
#include "Plugins/Emberline/EmberlineComponent.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Shell.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Testing::MenuEntries;
using QM::Testing::MenuEntry;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_emberline_host");

CEMComponent* Plugin()
{
    return dynamic_cast<CEMComponent*>(Host().Get().GetPlugin(L"Emberline Plugin"));
}

CEMDocManager& Docs()
{
    return Plugin()->GetDocManager();
}

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

QMenu* TogglesMenu()
{
    QMenu* pView = HostTest::TopMenu(Host(), QStringLiteral("&View"));
    QAction* pAuto = pView ? MenuEntry(pView, QStringLiteral("Autocomplete for ...")) : nullptr;
    return pAuto ? pAuto->menu() : nullptr;
}

QAction* Toggle()
{
    QMenu* pToggles = TogglesMenu();
    return pToggles ? MenuEntry(pToggles, QStringLiteral("Emberline")) : nullptr;
}

QM::SDK::ICommand* CommandByName(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    return nullptr;
}

void WriteFile(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}

// Whether the code model holds a member of that name in a class of that name.
bool ModelHasMember(const std::wstring& sClass, const std::wstring& sMember)
{
    auto* pTree = Parser().GetCodeStructure()->GetPhpTree();
    std::lock_guard lock(pTree->m_cs);
    for (auto* n = pTree->GetRoot(); n; n = std::remove_pointer_t<decltype(pTree)>::next(n))
        if (n->data.m_sName == sClass)
            for (auto* c = n->first_child; c; c = c->next_sibling)
                if (c->data.m_sName == sMember)
                    return true;
    return false;
}

QM::SDK::IDocument* Open(const std::wstring& sPath)
{
    return Host().Get().GetDocManager()->OpenDocument(sPath, nullptr, true);
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IDocument* pHost)
{
    return pHost ? Parser().GetSynxDocManager()->GetDocument(pHost) : nullptr;
}

// The controller of the fixture site: one load_class assignment that teaches the class table, the
// same property loaded again with another class, five forms that teach nothing, and the
// assignment outside any class.
const char* const kBlog = R"(<?php
class Blog extends Controller
{
    public function __construct()
    {
        $this->benchmark =& load_class('Benchmark', 'core');
        $BM =& load_class('Timer', 'core');
        $this->prop = new Xyz();
        $this->byName = load_class($name);
        $this->other = make_class('Other');
        $this->chain->deep = load_class('Deep');
        $this->benchmark = load_class('Stopwatch', 'core');
    }
}
$this->outside =& load_class('Outside', 'core');
)";

// A fixture Emberline site: the framework's core file, its controllers and a project file.
class CFixtureSite
{
public:
    explicit CFixtureSite(bool bCore = true)
    {
        if (bCore)
            Write("system/core/Emberline.php", "<?php\n// The framework's front.\n");
        Write("application/controllers/Blog.php", kBlog);
        Write("application/controllers/Archive.php",
              "<?php\nclass Blog\n{\n    function more()\n    {\n        $this->session =& load_class('Session');\n    }\n}\n");
        Write("application/core/Controller.php",
              "<?php\nclass Controller\n{\n    function __construct()\n    {\n        $this->config =& "
              "load_class('MyConfig');\n        $this->extra =& load_class('Extra');\n    }\n}\n");
        Write("application/views/style.css", "body { color: red; }\n");
        Write("application/views/page.html", "<html><body><p>Hello</p></body></html>\n");
        Write("site.qmpprj",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) { WriteFile(m_folder.Path() + "/site/" + sRelative, sText); }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(m_folder.Path() + "/site/" + sRelative); }

private:
    QM::Testing::CTempFolder m_folder{"qm_emberline_site"};
};

// Every slot of the document hook-up filled with a step that records its name; the slots are
// put back at the end.
class CRecordedSlots
{
public:
    CRecordedSlots()
    {
        SEMDocSlots& slots = Docs().Slots();
        m_saved = slots;
        slots.semanticParser = [this](SEMDocContext& context) -> SEMDocSlots::ComponentPtr
        {
            m_aSteps.push_back(L"semantic:" + context.pPhpParser->GetLanguage());
            return std::make_shared<CNamedComponent>(L"CEMSemanticParser");
        };
        slots.completionHandler = [this](SEMDocContext&) { m_aSteps.push_back(L"completion"); };
        slots.autoloadsParser = [this](SEMDocContext&) -> SEMDocSlots::ComponentPtr
        {
            m_aSteps.push_back(L"autoloads");
            return std::make_shared<CNamedComponent>(L"CEMAutoloadsParser");
        };
        slots.scanAutoloadFile = [this](CEMDocManager&, const std::wstring& sPath)
        { m_aSteps.push_back(L"scan:" + std::filesystem::path(sPath).filename().wstring()); };
    }
    ~CRecordedSlots() { Docs().Slots() = m_saved; }
    VS Take() { return std::exchange(m_aSteps, {}); }

private:
    class CNamedComponent final : public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
    {
    public:
        explicit CNamedComponent(std::wstring sName) : m_sName(std::move(sName)) {}
        void InitComponent(QM::SyntaxParser::ISynxDocument*) override {}
        std::wstring GetComponentName() override { return m_sName; }

    private:
        std::wstring m_sName;
    };
    SEMDocSlots m_saved;
    VS m_aSteps;
};

std::size_t PhpParsersOf(QM::SyntaxParser::ISynxDocument& document)
{
    const auto aParsers = document.GetSemanticParsers();
    return static_cast<std::size_t>(std::count_if(aParsers.begin(), aParsers.end(),
                                                  [](const auto& p) { return p && p->GetLanguage() == L"PHP"; }));
}

class EmberlineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Emberline.so from the program's Plugins/"; }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
        // The toggle back off, so that every test starts as a start of the program does.
        if (QAction* pToggle = Toggle(); pToggle && pToggle->isChecked())
            pToggle->trigger();
        Docs().GetClassProperties()->ResetToDefaults();
        Docs().GetObjectProperties()->ResetToDefaults();
    }
};

// ---- The component, its menus and its toggle ------------------------------------------------

using EmberlineSpine = EmberlineTest;

// An application with the program's components whose program folder is a folder of the test's,
// and no "MySQL Plugin".
class CFolderApp : public QM::Testing::CFakeApplication
{
public:
    explicit CFolderApp(const std::string& sFolder)
    {
        m_pMainFrame = Host().Get().GetMainFrame();
        m_pDocManager = Host().Get().GetDocManager();
        m_sProgramFolder = Win::FromUtf8(sFolder) + L"/";
        for (const wchar_t* szName : {L"IParserComponent", QM::Projectory::kPMComponentName})
            for (const auto& pComponent : Host().Get().GetComponents(szName))
                AddComponent(pComponent);
    }
    QM::SDK::IPlugin* GetPlugin(const std::wstring&) override { return nullptr; }
};

// First of the file: no test before it has made the program read the library.
TEST_F(EmberlineSpine, TheLibraryFileIsFirstReadAtTheFirstAttachAndWithoutMySQLNoHandlerIsMade)
{
    QM::Testing::CTempFolder folder("qm_emberline_program");
    CFolderApp app(folder.Path());
    int nHandlers = 0;
    {
        CEMComponent component;
        component.Parts().fnHandOverDbConnectionHandler = [&](CEMComponent&, auto) { ++nHandlers; };
        component.SetApplication(&app);
        // No library file in that program folder: the start does not look for it.
        ASSERT_NO_THROW(component.InitPlugin(&app));
        component.OnPluginsInitialized(&app);
        EXPECT_FALSE(component.HasHandedOverDbConnectionHandler());
        EXPECT_EQ(nHandlers, 0) << "without \"MySQL Plugin\" nothing is created";
        // Written after the start: the first attach reads what the file holds then.
        // (The preparse manager keeps what it read under the library's name for the whole run:
        // the file is the program's own, so that the tests after this one see the same library.)
        std::filesystem::create_directories(folder.Path() + "/Plugins/EmberlineData");
        std::filesystem::copy_file(Win::ToUtf8(QM::PluginKit::DataFile(&Host().Get(), L"EmberlineData/emberline_ac.xml")),
                                   folder.Path() + "/Plugins/EmberlineData/emberline_ac.xml");
        QM::PluginKit::CEnableLibraryCmd toggle(&component, SEMTraits::Describe().aLibraries.front(), nullptr);
        toggle.Execute(0);
        EXPECT_TRUE(PumpUntil([] { return ModelHasMember(L"EM_DB_result", L"num_rows"); }, 5000));
        EXPECT_EQ(component.GetDocManager().GetForcedEnabled(), 1);
        toggle.Execute(0);
        EXPECT_EQ(component.GetDocManager().GetForcedEnabled(), 0);
        component.OnShutdown();
    }
    // The program's own registration back for the tests after this one.
    Plugin()->GetPreparseManager()->AddLibrary(L"Emberline",
                                               QM::PluginKit::DataFile(&Host().Get(), L"EmberlineData/emberline_ac.xml"));
}

TEST_F(EmberlineSpine, TheProgramLoadsEmberlineSoWithItsSubmenuAndAnUncheckedToggle)
{
    EXPECT_EQ(Plugin()->GetComponentName(), L"CEMComponent");
    EXPECT_NE(Plugin()->GetIcon(), nullptr) << "its own picture 24003";
    QMenu* pPlugins = HostTest::TopMenu(Host(), QStringLiteral("Plug&ins"));
    ASSERT_NE(pPlugins, nullptr);
    QAction* pEmberline = MenuEntry(pPlugins, QStringLiteral("Emberline"));
    ASSERT_NE(pEmberline, nullptr);
    ASSERT_NE(pEmberline->menu(), nullptr);
    EXPECT_EQ(MenuEntries(pEmberline->menu()), (VS{L"Create Project", L"Go to emberline.example", L"-"}));
    ASSERT_NE(Toggle(), nullptr);
    EXPECT_FALSE(Toggle()->isChecked());
    EXPECT_FALSE(Parser().GetCodeStructure()->HasPreparsed(L"Emberline"));
    EXPECT_EQ(Docs().GetForcedEnabled(), 0);
    for (const wchar_t* szCommand : {L"CCreateEMProjectCmd", L"CGoToEMSiteCmd", L"CEmberlineEnableACCmd"})
        EXPECT_NE(CommandByName(szCommand), nullptr) << Win::ToUtf8(szCommand);
}

TEST_F(EmberlineSpine, TheToggleAttachesTheLibraryAndForcesTheHookUpThenUndoesBoth)
{
    ASSERT_NE(Toggle(), nullptr);
    QM::SyntaxParser::ICodeStructure& model = *Parser().GetCodeStructure();
    Toggle()->trigger();
    EXPECT_TRUE(model.HasPreparsed(L"Emberline"));
    EXPECT_TRUE(Toggle()->isChecked());
    EXPECT_EQ(Docs().GetForcedEnabled(), 1);
    // The shipped library reached the code model: the loader's members are listed.
    EXPECT_TRUE(PumpUntil([] { return ModelHasMember(L"EM_Loader", L"library"); }, 5000))
        << "EM_Loader::library from emberline_ac.xml";
    Toggle()->trigger();
    EXPECT_FALSE(model.HasPreparsed(L"Emberline"));
    EXPECT_FALSE(Toggle()->isChecked());
    EXPECT_EQ(Docs().GetForcedEnabled(), 0);
}

TEST_F(EmberlineSpine, GoToSiteHandsTheSiteAddressToTheDesktop)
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
    QM::SDK::ICommand* pCmd = CommandByName(L"CGoToEMSiteCmd");
    ASSERT_NE(pCmd, nullptr);
    pCmd->Execute(0);
    Win::SetShellLauncher(previous);
    EXPECT_EQ(aOpened, VS{L"open https://emberline.example/"});
}

TEST_F(EmberlineSpine, GetIconAnswersNullWhenThePluginHasNoPicture)
{
    struct SNoPictureTraits
    {
        static QM::PluginKit::SPluginDescription Describe()
        {
            QM::PluginKit::SPluginDescription d = SEMTraits::Describe();
            d.nIconBitmap = 24999;
            return d;
        }
    };
    QM::PluginKit::CPluginSpine<SNoPictureTraits> spine;
    spine.SetApplication(&Host().Get());
    EXPECT_EQ(spine.GetIcon(), nullptr);
}

// ---- The document and project hook-up ---------------------------------------------------------

using EmberlineDocs = EmberlineTest;

TEST_F(EmberlineDocs, InASiteEachPhpParserGetsItsPartsInOrderAndOtherLanguagesNothing)
{
    CFixtureSite site;
    site.Write("application/config/autoload.php", "<?php\n$autoload['libraries'] = array('database');\n");
    CRecordedSlots slots;
    Project().OpenProject(site.Path("site.qmpprj"));
    ASSERT_TRUE(Project().IsOpened());
    EXPECT_EQ(Docs().IsSiteDetected(), 1);
    const VS aScan = slots.Take();
    EXPECT_EQ(std::count(aScan.begin(), aScan.end(), L"scan:autoload.php"), 1) << "the site's autoload files are read";

    QM::SDK::IDocument* pBlog = Open(site.Path("application/controllers/Blog.php"));
    ASSERT_NE(pBlog, nullptr);
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = SynxOf(pBlog);
    ASSERT_NE(pDocument, nullptr);
    const std::size_t nPhp = PhpParsersOf(*pDocument);
    ASSERT_GE(nPhp, 1u);
    EXPECT_EQ(pDocument->GetComponents(L"CEMLoadClassSP").size(), nPhp);
    EXPECT_EQ(pDocument->GetComponents(L"CEMSemanticParser").size(), nPhp);
    VS aExpected;
    for (std::size_t i = 0; i < nPhp; ++i)
        aExpected.insert(aExpected.end(), {L"semantic:PHP", L"completion"});
    EXPECT_EQ(slots.Take(), aExpected);

    QM::SDK::IDocument* pAutoload = Open(site.Path("application/config/autoload.php"));
    ASSERT_NE(pAutoload, nullptr);
    const VS aAutoload = slots.Take();
    EXPECT_EQ(std::count(aAutoload.begin(), aAutoload.end(), L"autoloads"), static_cast<long>(PhpParsersOf(*SynxOf(pAutoload))));
    EXPECT_EQ(SynxOf(pAutoload)->GetComponents(L"CEMAutoloadsParser").size(), PhpParsersOf(*SynxOf(pAutoload)));

    for (const char* szOther : {"application/views/style.css", "application/views/page.html"})
    {
        QM::SDK::IDocument* pOther = Open(site.Path(szOther));
        ASSERT_NE(pOther, nullptr) << szOther;
        EXPECT_EQ(PhpParsersOf(*SynxOf(pOther)), 0u) << szOther;
        EXPECT_TRUE(SynxOf(pOther)->GetComponents(L"CEMLoadClassSP").empty()) << szOther;
        EXPECT_EQ(slots.Take(), VS{}) << szOther;
    }
}

TEST_F(EmberlineDocs, OutsideASiteOnlyTheToggleAttachesAndOnlyToDocumentsOpenedAfterIt)
{
    CFixtureSite site(false);
    CRecordedSlots slots;
    Project().OpenProject(site.Path("site.qmpprj"));
    ASSERT_TRUE(Project().IsOpened());
    EXPECT_EQ(Docs().IsSiteDetected(), 0) << "no system/core/Emberline.php";
    EXPECT_EQ(slots.Take(), VS{}) << "nothing read outside a site";
    QM::SDK::IDocument* pBefore = Open(site.Path("application/controllers/Blog.php"));
    ASSERT_NE(pBefore, nullptr);
    EXPECT_TRUE(SynxOf(pBefore)->GetComponents(L"CEMLoadClassSP").empty());
    ASSERT_NE(Toggle(), nullptr);
    Toggle()->trigger();
    EXPECT_TRUE(SynxOf(pBefore)->GetComponents(L"CEMLoadClassSP").empty()) << "an open document is not revisited";
    QM::SDK::IDocument* pAfter = Open(site.Path("application/controllers/Archive.php"));
    ASSERT_NE(pAfter, nullptr);
    EXPECT_EQ(SynxOf(pAfter)->GetComponents(L"CEMLoadClassSP").size(), PhpParsersOf(*SynxOf(pAfter)));
    Toggle()->trigger();
}

TEST_F(EmberlineDocs, SwitchingOffOutsideASiteResetsBothTablesAndInsideLeavesThem)
{
    const auto Learn = []
    {
        Docs().GetClassProperties()->AddProperty(L"Blog", L"cache", L"Cache");
        Docs().GetObjectProperties()->MergeIntoThis({{L"database", L"DB"}});
    };
    const auto Learned = []
    {
        return Docs().GetClassProperties()->GetProperties(L"Blog").count(L"cache") == 1 &&
               Docs().GetObjectProperties()->GetThis().count(L"database") == 1;
    };
    ASSERT_NE(Toggle(), nullptr);
    Toggle()->trigger();
    Learn();
    Toggle()->trigger();
    EXPECT_TRUE(Docs().GetClassProperties()->GetProperties(L"Blog").empty());
    EXPECT_EQ(Docs().GetObjectProperties()->GetThis().count(L"database"), 0u);

    CFixtureSite site;
    Project().OpenProject(site.Path("site.qmpprj"));
    ASSERT_EQ(Docs().IsSiteDetected(), 1);
    Toggle()->trigger();
    Learn();
    Toggle()->trigger();
    EXPECT_TRUE(Learned()) << "inside a site the tables stay";

    // Closing the project: "this" and the class table back to their defaults, the files' own
    // entries kept.
    Docs().GetObjectProperties()->SetFileEntry(L"/open/doc.php", {{L"this", {{L"mailer", L"Email"}}}});
    Project().CloseProject(false);
    EXPECT_EQ(Docs().IsSiteDetected(), 0);
    EXPECT_FALSE(Learned());
    EXPECT_EQ(Docs().GetClassProperties()->GetClasses().size(), 1u);
    const TEMVariablesMap entry = Docs().GetObjectProperties()->GetFileEntry(L"/open/doc.php");
    ASSERT_EQ(entry.count(L"this"), 1u);
    EXPECT_EQ(entry.at(L"this").count(L"mailer"), 1u);
}

// ---- The class table learned from load_class ------------------------------------------------

using EmberlineTables = EmberlineTest;

std::shared_ptr<CEMLoadClassSP> LoadClassOf(QM::SDK::IDocument* pHost)
{
    const auto aParsers = SynxOf(pHost)->GetComponents(L"CEMLoadClassSP");
    return aParsers.empty() ? nullptr : std::dynamic_pointer_cast<CEMLoadClassSP>(aParsers.front());
}

TEST_F(EmberlineTables, TheLoadClassFormOnThisInAClassTeachesTheTableAndNothingElseDoes)
{
    CFixtureSite site;
    Project().OpenProject(site.Path("site.qmpprj"));
    QM::SDK::IDocument* pBlog = Open(site.Path("application/controllers/Blog.php"));
    ASSERT_NE(pBlog, nullptr);
    const std::shared_ptr<CEMLoadClassSP> pLoadClass = LoadClassOf(pBlog);
    ASSERT_NE(pLoadClass, nullptr);
    ASSERT_TRUE(PumpUntil([] { return !Docs().GetClassProperties()->GetProperties(L"Blog").empty(); }, 20000))
        << "the parse of Blog.php registers Blog's property";
    // The parse is over once the document has heard it: the records stay until the next one.
    ASSERT_TRUE(PumpUntil([&] { return !Parser().GetSynxDocManager()->GetDocument(pBlog) ||
                                       !SynxOf(pBlog)->GetComponents(L"IParser").empty(); }, 5000));
    EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"Blog"), (TEMPropertyMap{{L"benchmark", L"Benchmark"}}))
        << "the first class of a property wins; new, a variable, another function and a chain teach nothing";
    using R = CEMLoadClassSP::SRecord;
    const std::pmr::vector<R> aRecords = pLoadClass->GetRecords();
    std::vector<std::pair<std::wstring, std::wstring>> aMatched;
    for (const R& record : aRecords)
        aMatched.emplace_back(std::wstring(record.sProperty) + L"/" + std::to_wstring(record.nThis),
                              std::wstring(record.sClass));
    EXPECT_EQ(aMatched, (std::vector<std::pair<std::wstring, std::wstring>>{{L"benchmark/1", L"Benchmark"},
                                                                            {L"BM/0", L"Timer"},
                                                                            {L"benchmark/1", L"Stopwatch"},
                                                                            {L"outside/1", L"Outside"}}));
    ASSERT_FALSE(aRecords.empty());
    EXPECT_EQ(aRecords.front().ptStart, QM::Base::CTextPoint(15, 5)) << "where the property's name stands";
    const auto classes = Docs().GetClassProperties()->GetClasses();
    EXPECT_EQ(classes.size(), 2u) << "Controller and Blog: the assignment outside a class registers nothing";

    // Another document adds to the same class; the project's own Controller adds to the seven.
    ASSERT_NE(Open(site.Path("application/controllers/Archive.php")), nullptr);
    ASSERT_NE(Open(site.Path("application/core/Controller.php")), nullptr);
    EXPECT_TRUE(PumpUntil([] { return Docs().GetClassProperties()->GetProperties(L"Blog").size() == 2 &&
                                      Docs().GetClassProperties()->GetProperties(L"Controller").size() == 8; },
                          20000));
    EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"Blog"),
              (TEMPropertyMap{{L"benchmark", L"Benchmark"}, {L"session", L"Session"}}));
    const TEMPropertyMap controller = Docs().GetClassProperties()->GetProperties(L"Controller");
    EXPECT_EQ(controller.at(L"config"), L"Config") << "a default is not changed";
    EXPECT_EQ(controller.at(L"extra"), L"Extra");
}

// The file parsed as a file of a project's run is: once on a worker, the plug-in's parsers joined
// to its document before its one parse through the kit's worker-documents hook, as the plug-in
// joins them. aJoined: the names of the consumers of the document's dispatchers in their order,
// then how many dispatchers it has.
std::shared_ptr<QM::SyntaxParser::ISynxDocument> ParseAsAFileOfARun(const std::wstring& sPath, VS& aJoined)
{
    QM::SyntaxParser::ISynxDocumentManager* pManager = Parser().GetSynxDocManager();
    if (!pManager)
        return nullptr;
    QM::SyntaxParser::CDefRegions* pRegions = Parser().GetDefRegions();
    auto pHook = std::make_shared<QM::PluginKit::CWorkerDocumentsHook>(
        [&](QM::SyntaxParser::ISynxDocument& document)
        {
            for (const auto& pSemantic : document.GetSemanticParsers())
                if (pSemantic && pSemantic->GetLanguage() == L"PHP")
                {
                    auto pLoader = std::make_shared<CEMSemanticParser>(pRegions, pSemantic, Docs().GetObjectProperties());
                    pLoader->Attach(document);
                    document.AddComponent(pLoader);
                    auto pLoadClass =
                        std::make_shared<CEMLoadClassSP>(pRegions, pSemantic.get(), Docs().GetClassProperties());
                    pLoadClass->Attach(document);
                    document.AddComponent(pLoadClass);
                }
            const auto aDispatchers = document.GetComponents(L"CEMRegionDispatcher");
            for (const auto& pComponent : aDispatchers)
                if (auto pDispatcher = std::dynamic_pointer_cast<CEMRegionDispatcher>(pComponent))
                    for (QM::SyntaxParser::IStateRegionHandler* pConsumer : pDispatcher->GetConsumers())
                        aJoined.push_back(pConsumer->GetHandlerName());
            aJoined.push_back(L"dispatchers:" + std::to_wstring(aDispatchers.size()));
        },
        L"EmberlineRunTest");
    pManager->AddFactory(pHook);
    QM::SyntaxParser::CCodeStructureTrees trees;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pRunDocument;
    std::thread worker([&] { pRunDocument = pManager->GetFileDocument(sPath, &trees); });
    worker.join();
    pHook->Disable();
    return pRunDocument;
}

const char* const kMixed = R"(<?php
class Mixed extends Controller
{
    public function __construct($a = 5)
    {
        $n = 5; $this->afterNumber =& load_class('A1');
        if ($a) $this->afterBracket =& load_class('A2');
        f($a, $this->afterComma =& load_class('A3'));
        echo $a . $this->afterDot =& load_class('A4');
        return $this->afterKeyword =& load_class('A5'); // $this->inComment =& load_class('No1');
        /* $this->inBlock =& load_class('No2'); */ $this->afterBlock =& load_class('A6');
        $this->index[0] = load_class('No3');
        $this->call() = load_class('No4');
        $this->noAssign; load_class('No8');
        $x = 1; $y = load_class(1, 'Plain');
        $this = load_class('No5'); $obj->prop = load_class('No6'); $thisOne->p = load_class('No7');
        $that->p =& load_class('No9'); $This->q =& load_class('No10'); $xthis->r =& load_class('No11');
        $other = load_class('B1');
    }
}
)";

// The parser hears only the kinds its statement is made of and the separators between
// statements: a load that follows a number, a closing bracket, a comma, a concatenation, a
// keyword or a comment is still found, and one made unmatched by an index, a call, a chain or
// the end of a statement before it is still refused.
TEST_F(EmberlineTables, LoadsAfterTheEndsOfOtherStatementsAreFoundAndBrokenFormsAreNot)
{
    CFixtureSite site;
    site.Write("application/controllers/Mixed.php", kMixed);
    Project().OpenProject(site.Path("site.qmpprj"));
    QM::SDK::IDocument* pMixed = Open(site.Path("application/controllers/Mixed.php"));
    ASSERT_NE(pMixed, nullptr);
    const std::shared_ptr<CEMLoadClassSP> pLoadClass = LoadClassOf(pMixed);
    ASSERT_NE(pLoadClass, nullptr);
    ASSERT_TRUE(PumpUntil([] { return Docs().GetClassProperties()->GetProperties(L"Mixed").size() >= 6; }, 20000))
        << "the parse of Mixed.php registers its six loads";
    EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"Mixed"),
              (TEMPropertyMap{{L"afterNumber", L"A1"},
                              {L"afterBracket", L"A2"},
                              {L"afterComma", L"A3"},
                              {L"afterDot", L"A4"},
                              {L"afterKeyword", L"A5"},
                              {L"afterBlock", L"A6"}}));
    std::vector<std::wstring> aMatched;
    for (const CEMLoadClassSP::SRecord& record : pLoadClass->GetRecords())
        aMatched.push_back(std::wstring(record.sProperty + L"=" + record.sClass));
    EXPECT_EQ(aMatched, (std::vector<std::wstring>{L"afterNumber=A1", L"afterBracket=A2", L"afterComma=A3",
                                                    L"afterDot=A4", L"afterKeyword=A5", L"afterBlock=A6",
                                                    L"other=B1"}))
        << "a class that is not load_class's first argument is no load; $this itself, another object's "
           "property, a name that begins or ends with \"this\" and one of its length are no load on $this";
    // The same text as a file of a project's run (whose parsers read it where its reader keeps it
    // whole; a copy, since the open one is the editor's) teaches the same.
    const TEMPropertyMap editorTaught = Docs().GetClassProperties()->GetProperties(L"Mixed");
    Docs().GetClassProperties()->ResetToDefaults();
    site.Write("application/controllers/MixedCopy.php", kMixed);
    VS aJoined;
    ASSERT_NE(ParseAsAFileOfARun(site.Path("application/controllers/MixedCopy.php"), aJoined), nullptr);
    EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"Mixed"), editorTaught) << "the run's parse";
}

// A file's loads go to the table together at the pass's end: each under the class it stands in,
// in the order of the text, so that the first of a property repeated in one class wins.
TEST_F(EmberlineTables, TheLoadsOfTwoClassesInOneFileGoEachToItsClassTheFirstOfARepeatedOneWinning)
{
    CFixtureSite site;
    site.Write("application/controllers/Pair.php", R"(<?php
class PairOne extends Controller
{
    function f()
    {
        $this->shared =& load_class('First');
        $this->own =& load_class('OneOwn');
        $this->shared =& load_class('Second');
    }
}
class PairTwo extends Controller
{
    function g()
    {
        $this->shared =& load_class('Third');
    }
}
)");
    Project().OpenProject(site.Path("site.qmpprj"));
    ASSERT_NE(Open(site.Path("application/controllers/Pair.php")), nullptr);
    ASSERT_TRUE(PumpUntil([] { return !Docs().GetClassProperties()->GetProperties(L"PairTwo").empty(); }, 20000))
        << "the parse of Pair.php registers its loads";
    EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"PairOne"),
              (TEMPropertyMap{{L"shared", L"First"}, {L"own", L"OneOwn"}}));
    EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"PairTwo"), (TEMPropertyMap{{L"shared", L"Third"}}));
}

TEST_F(EmberlineTables, TheDefaultsOfAnUnparsedFileAndOfTheControllerClass)
{
    const TEMVariablesMap entry = Docs().GetObjectProperties()->GetFileEntry(L"/never/parsed.php");
    ASSERT_EQ(entry.size(), 1u);
    const TEMPropertyMap& self = entry.at(L"this");
    EXPECT_EQ(self.size(), 29u);
    for (const auto& [sProperty, sClass] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"load", L"Loader"}, {L"db", L"DB_query_builder"}, {L"unit", L"Unit_test"}, {L"agent", L"User_agent"},
             {L"benchmark", L"benchmark"}, {L"dbforge", L"DB_forge"}, {L"lang", L"Language"}})
        EXPECT_EQ(self.at(sProperty), sClass) << Win::ToUtf8(sProperty);
    EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"Controller"),
              (TEMPropertyMap{{L"config", L"Config"},
                              {L"input", L"Input"},
                              {L"benchmark", L"Benchmark"},
                              {L"uri", L"URI"},
                              {L"output", L"Output"},
                              {L"lang", L"Language"},
                              {L"router", L"Router"}}));
    // A file's own pairs win over the defaults.
    Docs().GetObjectProperties()->SetFileEntry(L"/own.php", {{L"this", {{L"db", L"MyDb"}}}, {L"CI", {{L"x", L"Y"}}}});
    const TEMVariablesMap own = Docs().GetObjectProperties()->GetFileEntry(L"/own.php");
    EXPECT_EQ(own.at(L"this").at(L"db"), L"MyDb");
    EXPECT_EQ(own.at(L"this").size(), 29u);
    EXPECT_EQ(own.at(L"CI").size(), 1u);
}

TEST_F(EmberlineTables, MemberCompletionOnABlogObjectOffersTheLearnedPropertyAsAVariable)
{
    CFixtureSite site;
    Project().OpenProject(site.Path("site.qmpprj"));
    ASSERT_NE(Open(site.Path("application/controllers/Blog.php")), nullptr);
    ASSERT_TRUE(PumpUntil([] { return !Docs().GetClassProperties()->GetProperties(L"Blog").empty(); }, 20000));
    QM::SyntaxParser::ICSACItemsGetter* pGetter = Parser().GetCodeStructure()->GetMembersGetter();
    ASSERT_NE(pGetter, nullptr);
    // The members getter works once the definition tables are read, at an idle moment after a
    // document opened: idle work runs in a loop that waits for events, as the program's own does.
    QM::SyntaxParser::CACItemList aItems;
    const auto Listed = [&]
    {
        aItems.clear();
        pGetter->CollectClassMembers(aItems, L"Blog", 1, false);
        return std::any_of(aItems.begin(), aItems.end(), [](const auto& p) { return p && p->GetText() == L"benchmark"; });
    };
    QElapsedTimer clock;
    clock.start();
    while (!Listed() && clock.elapsed() < 20000)
        Win::CApp::PumpMessages(20);
    ASSERT_TRUE(Listed()) << "Blog's members list benchmark once the code model knows Blog";
    const auto it = std::find_if(aItems.begin(), aItems.end(), [](const auto& p) { return p->GetText() == L"benchmark"; });
    const auto pVariable =
        Parser().GetACItemFactory()->CreatePhpItem(Parser().GetDefRegions()->m_pPhp->m_pVar->m_pName, L"benchmark");
    EXPECT_TRUE((*it)->IsEqual(pVariable)) << "drawn as a PHP variable";
    EXPECT_EQ((*it)->GetTypeText(), pVariable->GetTypeText());
}

TEST_F(EmberlineTables, ALatePassWritesIntoTheTableItsParserSharesAfterItsOwnerIsGone)
{
    CFixtureSite site;
    const std::wstring sPath = site.Path("application/controllers/Blog.php");
    QM::SDK::IDocument* pHost = Open(sPath);
    ASSERT_NE(pHost, nullptr);
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = SynxOf(pHost);
    std::shared_ptr<CEMClassPropertiesTable> pTable;
    auto pOwner = std::make_unique<CEMDocManager>();
    pTable = pOwner->GetClassProperties();
    auto pLoadClass = std::make_shared<CEMLoadClassSP>(Parser().GetDefRegions(),
                                                        pDocument->GetSemanticParser(L"PHP").get(), pOwner->GetClassProperties());
    pLoadClass->Attach(*pDocument);
    pDocument->AddComponent(pLoadClass);
    pOwner.reset();
    pDocument->Parse(true);
    EXPECT_TRUE(PumpUntil([&] { return pTable->GetProperties(L"Blog").count(L"benchmark") == 1; }, 20000))
        << "the pass after its owner went still has its table";
}

// One edit of the view as typing makes it: an undo step of one record.
void Edit(QM::Editor::IViewEdit* pEdit, QM::Base::CTextPoint from, QM::Base::CTextPoint to, const std::wstring& sInsert)
{
    const auto At = [&](QM::Base::CTextPoint pt)
    {
        QM::Editor::CTextIterator it = pEdit->GetDocBuffer()->Begin();
        it.SetPos(pt);
        return it;
    };
    const QM::Editor::SViewRange range(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(At(from), At(to)));
    QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
    pGroup->Begin(pEdit, 0);
    pGroup->Add(sInsert.empty() ? pEdit->CreateURDelete(range) : pEdit->CreateURInsert(range, sInsert, false));
    pGroup->End(true);
}

std::shared_ptr<QM::SyntaxParser::IParser> ParserOf(QM::SDK::IDocument* pHost)
{
    return std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(SynxOf(pHost)->GetComponent(L"IParser"));
}

// A full parse of the document and its end. The passes the typing started end first, so that the
// one counted is the full parse's.
bool FullParse(QM::SDK::IDocument* pHost)
{
    const auto pParser = ParserOf(pHost);
    if (!pParser || !PumpUntil([&] { return !pParser->IsBackgroundPending(); }, 20000))
        return false;
    int nParsed = 0;
    const boost::signals2::scoped_connection parsed =
        SynxOf(pHost)->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { ++nParsed; });
    SynxOf(pHost)->Parse(true);
    return PumpUntil([&] { return nParsed > 0 && !pParser->IsBackgroundPending(); }, 20000);
}

TEST_F(EmberlineTables, ARandomRunOfTypedLoadsFullParsesAndResetsKeepsTheTableAsAModelSays)
{
    // The model: the class table is, since the last reset, every (property, class) of the
    // assignment lines the full parses saw, the first class of each property winning. The
    // typing's own passes would teach the table too, whenever a slow machine lets their delay run
    // out between two edits: they are held off (their delay set to an hour), so that only the
    // full parses teach.
    CFixtureSite site;
    Project().OpenProject(site.Path("site.qmpprj"));
    const std::string sPath = Win::ToUtf8(site.Path("application/controllers/Random.php"));
    WriteFile(sPath, "<?php\nclass Random\n{\n    function f()\n    {\n    }\n}\n");
    QM::SDK::IDocument* pHost = Open(Win::FromUtf8(sPath));
    ASSERT_NE(pHost, nullptr);
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = SynxOf(pHost);
    ASSERT_EQ(pDocument->GetComponents(L"CEMLoadClassSP").size(), PhpParsersOf(*pDocument));
    QM::Editor::IViewEdit* pEdit = pHost->GetActiveView()->GetViewEdit();
    ASSERT_TRUE(FullParse(pHost));
    pDocument->SetParseDelay(3600 * 1000);
    // The lines typed into f's body, from line 5 on.
    std::vector<std::pair<std::wstring, std::wstring>> aLines;
    TEMPropertyMap model;
    std::mt19937 random(215);
    for (int nStep = 0; nStep < 60; ++nStep)
    {
        const int nOp = static_cast<int>(random() % 10);
        if (nOp < 5 || aLines.empty())
        {
            const std::wstring sProperty = L"p" + std::to_wstring(random() % 5);
            const std::wstring sClass = L"C" + std::to_wstring(random() % 4);
            const int nAt = static_cast<int>(random() % (aLines.size() + 1));
            Edit(pEdit, QM::Base::CTextPoint(0, 5 + nAt), QM::Base::CTextPoint(0, 5 + nAt),
                 L"        $this->" + sProperty + L" =& load_class('" + sClass + L"');\n");
            aLines.insert(aLines.begin() + nAt, {sProperty, sClass});
        }
        else if (nOp < 7)
        {
            const int nAt = static_cast<int>(random() % aLines.size());
            Edit(pEdit, QM::Base::CTextPoint(0, 5 + nAt), QM::Base::CTextPoint(0, 6 + nAt), L"");
            aLines.erase(aLines.begin() + nAt);
        }
        else if (nOp < 9)
        {
            ASSERT_TRUE(FullParse(pHost)) << "step " << nStep;
            for (const auto& [sProperty, sClass] : aLines)
                model.emplace(sProperty, sClass);
        }
        else
        {
            // What a project's close does to the table.
            Docs().GetClassProperties()->ResetToDefaults();
            model.clear();
        }
        // The table is compared after full parses. An edit's own range pass ends before the next
        // step, as it does on an idle machine: on a busy one the worker was still on the last
        // pass, the edits' ranges were joined into one rerun, and that rerun of several lines
        // taught the table a line deleted before the next full parse.
        if (nOp >= 7 && nOp < 9)
            EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"Random"), model) << "step " << nStep;
        else
            ASSERT_TRUE(PumpUntil([&] { return !ParserOf(pHost)->IsBackgroundPending(); }, 20000))
                << "step " << nStep << ": the edit's pass did not end";
    }
    ASSERT_TRUE(FullParse(pHost));
    for (const auto& [sProperty, sClass] : aLines)
        model.emplace(sProperty, sClass);
    EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"Random"), model);
}

// ---- The completion entries -----------------------------------------------------------------

// ---- The autoload configuration --------------------------------------------------------------

using EmberlineAutoload = EmberlineTest;

// Whether "this" holds exactly the core libraries and the names (some of which may be core
// libraries themselves, e.g. email), each added name its own class.
::testing::AssertionResult ThisHoldsDefaultsAnd(const CEMObjectPropertiesTable& table, const VS& aNames)
{
    const TEMPropertyMap defaults = CEMObjectPropertiesTable().GetThis();
    TEMPropertyMap expected = defaults;
    for (const std::wstring& sName : aNames)
        expected.emplace(sName, sName);
    const TEMPropertyMap actual = table.GetThis();
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::string sGot;
    for (const auto& [sName, sClass] : actual)
        if (!defaults.count(sName) || defaults.at(sName) != sClass)
            sGot += " " + Win::ToUtf8(sName) + "=" + Win::ToUtf8(sClass);
    return ::testing::AssertionFailure() << "beyond the core libraries \"this\" holds:" << sGot;
}

TEST_F(EmberlineAutoload, OnlyLibraryAndModelEntriesOutsideCommentsGiveTheirTrimmedLowerCaseNames)
{
    const struct
    {
        const wchar_t* pszText;
        VS aNames;
    } aCases[] = {
        {L"$autoload['libraries'] = array('database', ' Email ');", {L"database", L"email"}},
        {L"$autoload['model'] = array('User_model' => 'user');", {L"user", L"user_model"}},
        {L"$autoload['helper'] = array('url');", {}},
        {L"$autoload[ \"libraries\" ]  =  array( \"Parser\" , 'Table' ) ;", {L"parser", L"table"}},
        {L"$autoload['libraries'] = array('', '  ');", {}},
        {L"/*\n| $autoload['libraries'] = array('example');\n*/\n$autoload['model'] = array('real');", {L"real"}},
        {L"// $autoload['libraries'] = array('a');\n$autoload['libraries'] = array('b');\n# $autoload['model'] = "
         L"array('c');",
         {L"b"}},
        // An entry between two comments stays; a "//" or "#" in a string begins no comment.
        {L"/* one */ $autoload['libraries'] = array('kept'); /* two */", {L"kept"}},
        {L"$u = 'http://example.org/#x'; $autoload['model'] = array('after_string');", {L"after_string"}},
        {L"$autoload['model'] = array('a'); $autoload['libraries'] = array('b', 'A');", {L"a", L"b"}},
        {L"$autoload['libraries'] = array('unended'", {}},
    };
    for (const auto& c : aCases)
    {
        CEMObjectPropertiesTable table;
        std::wstring sText = c.pszText;
        CEMAutoloadsParser::StripComments(sText);
        CEMAutoloadsParser::ParseAutoloads(sText, &table);
        EXPECT_TRUE(ThisHoldsDefaultsAnd(table, c.aNames)) << Win::ToUtf8(c.pszText);
    }
}

// Both configuration files of a site are read when it opens, the later adding only new names;
// a byte that is not UTF-8 loses neither itself nor what follows it; the names go when the
// project closes.
TEST_F(EmberlineAutoload, OpeningASiteReadsEveryAutoloadFileAndClosingItDropsTheirNames)
{
    CFixtureSite site;
    site.Write("application/config/autoload.php",
               "<?php\n/*\n| Example: $autoload['libraries'] = array('example');\n*/\n"
               "$autoload['libraries'] = array('database', ' Email ', 'caf\xE9', 'after_bad');\n"
               "$autoload['helper'] = array('url');\n");
    site.Write("system/application/config/autoload.php",
               "<?php\n$autoload['libraries'] = array('Email', 'Parser');\n");
    Project().OpenProject(site.Path("site.qmpprj"));
    ASSERT_TRUE(Docs().IsSiteDetected());
    EXPECT_TRUE(ThisHoldsDefaultsAnd(*Docs().GetObjectProperties(),
                                     VS{L"after_bad", L"caf\xDCE9", L"database", L"email", L"parser"}));
    Project().CloseProject(false);
    EXPECT_TRUE(ThisHoldsDefaultsAnd(*Docs().GetObjectProperties(), VS{}));
}

// The open configuration file is read again after its parses: a typed entry adds its name, and
// removing it keeps the name until the project closes.
TEST_F(EmberlineAutoload, TypingInTheOpenAutoloadFileAddsNamesThatStayUntilTheProjectCloses)
{
    CFixtureSite site;
    site.Write("application/config/autoload.php", "<?php\n$autoload['libraries'] = array('database');\n\n");
    Project().OpenProject(site.Path("site.qmpprj"));
    QM::SDK::IDocument* pHost = Open(site.Path("application/config/autoload.php"));
    ASSERT_NE(pHost, nullptr);
    ASSERT_EQ(SynxOf(pHost)->GetComponents(L"CEMAutoloadsParser").size(), PhpParsersOf(*SynxOf(pHost)));
    QM::Editor::IViewEdit* pEdit = pHost->GetActiveView()->GetViewEdit();
    Edit(pEdit, QM::Base::CTextPoint(0, 2), QM::Base::CTextPoint(0, 2), L"$autoload['model'] = array('Typed_model');");
    EXPECT_TRUE(PumpUntil([] { return Docs().GetObjectProperties()->GetThis().count(L"typed_model") == 1; }, 20000))
        << "the parse after the typing reads the new entry";
    Edit(pEdit, QM::Base::CTextPoint(0, 2), QM::Base::CTextPoint(42, 2), L"");
    ASSERT_EQ(pEdit->GetDocBuffer()->GetText(L"\n"), L"<?php\n$autoload['libraries'] = array('database');\n\n");
    SynxOf(pHost)->Parse(true);
    QM::Testing::Pump();
    EXPECT_TRUE(ThisHoldsDefaultsAnd(*Docs().GetObjectProperties(), VS{L"database", L"typed_model"}));
    // Saved, so that closing the project asks nothing.
    pHost->Save();
    Project().CloseProject(false);
    ASSERT_FALSE(Project().IsOpened());
    EXPECT_EQ(Docs().GetObjectProperties()->GetThis().count(L"typed_model"), 0u);
}

// ---- The loader's names -------------------------------------------------------------------

using EmberlineLoader = EmberlineTest;

TEST_F(EmberlineLoader, TheLoaderMethodIsTheNameBeforeTheLastOpenBracketAfterTheLastStatement)
{
    const std::pair<const wchar_t*, const wchar_t*> aCases[] = {
        {L"$this->load->library(", L"library"},
        {L"$this->load->model('blog/", L"model"},
        {L"$this -> load -> helper (\"", L"helper"},
        {L"$this->load->view('a'); $this->", L""},
        {L"$this->load->config->", L""},
        {L"load(", L""},
        {L"", L""},
        {L"(", L""},
        {L"$this->load->model('a', '", L"model"},
    };
    for (const auto& [pszText, pszMethod] : aCases)
        EXPECT_EQ(GetLoaderMethodName(pszText), pszMethod) << Win::ToUtf8(pszText);
}

TEST_F(EmberlineLoader, EachFolderKindNamesItsFilesByItsOwnRule)
{
    const CEMLoaderACItemsGetter library(L"libraries");
    const CEMACModelsItemsGetter models(L"models");
    const CEMACHelperItemsGetter helpers(L"helpers");
    const CEMACPluginsItemsGetter plugins(L"plugins");
    const struct
    {
        const CEMLoaderACItemsGetter& getter;
        const wchar_t* pszFile;
        const wchar_t* pszRelative;
        const wchar_t* pszName;
    } aCases[] = {
        {library, L"Email.php", L"extra", L"extra/email"},
        {library, L"Email.php", L"", L"email"},
        {library, L"Email.PHP", L"", L""},
        {library, L"notes.txt", L"", L""},
        {library, L".php", L"", L""},
        {models, L"post_model.php", L"blog", L"blog/Post_model"},
        {models, L"Post_Model.php", L"", L"Post_model"},
        {models, L".php", L"", L""},
        {helpers, L"url_helper.php", L"sub", L"url"},
        {helpers, L"URL_Helper.php", L"", L"URL"},
        {helpers, L"_helper.php", L"", L""},
        {helpers, L"url.php", L"", L""},
        {plugins, L"captcha_pi.php", L"", L"captcha"},
        {plugins, L"_pi.php", L"", L""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(c.getter.GetItemName(c.pszFile, c.pszRelative), c.pszName)
            << c.getter.GetFolderName() << " " << Win::ToUtf8(c.pszFile);
}

// A site opened as a project: the framework's models before the application's, sub-folders in
// name order, a link back to a parent folder not followed; opening again lists each name once,
// and another project lists none of the first one's.
TEST_F(EmberlineLoader, OpeningAProjectListsItsFoldersInOrderOnceAndWithoutFollowingLinks)
{
    CFixtureSite site;
    site.Write("system/application/models/Framework_model.php", "<?php\n");
    site.Write("application/models/blog/post_model.php", "<?php\n");
    site.Write("application/models/Post_Model.php", "<?php\n");
    site.Write("application/models/readme.txt", "models\n");
    site.Write("application/helpers/url_helper.php", "<?php\n");
    site.Write("application/plugins/captcha_pi.php", "<?php\n");
    site.Write("application/libraries/extra/Email.php", "<?php\n");
    const std::string sLibraries = Win::ToUtf8(site.Path("application/libraries"));
    std::filesystem::create_directory_symlink(sLibraries, sLibraries + "/loop");
    CEMLoaderItemsProvider& loader = Docs().GetLoaderItems();
    const auto Names = [&](const wchar_t* pszMethod) { return loader.GetGetter(pszMethod)->GetItemNames(); };
    for (int nTime = 0; nTime < 2; ++nTime)
    {
        Project().OpenProject(site.Path("site.qmpprj"));
        EXPECT_EQ(Names(L"model"), (VS{L"Framework_model", L"Post_model", L"blog/Post_model"})) << "opening " << nTime;
        EXPECT_EQ(Names(L"helper"), VS{L"url"});
        EXPECT_EQ(Names(L"plugin"), VS{L"captcha"});
        EXPECT_EQ(Names(L"library"), VS{L"extra/email"}) << "the link to the folder itself is not walked";
        Project().CloseProject(false);
    }

    // Through the completion items of the current method.
    ASSERT_TRUE(loader.IsLoaderContext(L"$this->load->helper(\""));
    std::vector<std::shared_ptr<QM::Editor::IACItem>> aItems;
    loader.CollectItems(aItems);
    ASSERT_EQ(aItems.size(), 1u);
    EXPECT_EQ(aItems.front()->GetText(), L"url");
    EXPECT_FALSE(loader.IsLoaderContext(L"$this->load->config->"));
    EXPECT_EQ(loader.GetCurrentMethod(), L"helper") << "a text that is no loader call leaves the method";

    CFixtureSite other;
    Project().OpenProject(other.Path("site.qmpprj"));
    for (const wchar_t* pszMethod : {L"library", L"view", L"model", L"helper", L"plugin", L"lang"})
        EXPECT_EQ(Names(pszMethod), VS{}) << Win::ToUtf8(pszMethod);
}

using EmberlineItems = EmberlineTest;

TEST_F(EmberlineItems, KeyTextAndEquality)
{
    CEMACItemFactory& factory = Docs().GetItemFactory();
    EXPECT_NE(factory.GetIcon(), nullptr) << "the picture 24003 with white transparent";
    const auto pItem = factory.CreateItem(L"Benchmark");
    EXPECT_EQ(pItem->GetKeyText(), L"benchmark");
    EXPECT_EQ(pItem->GetText(), L"Benchmark");
    EXPECT_EQ(pItem->GetTypeText(), L"EM");
    EXPECT_EQ(pItem->GetTypeText2(), L"Base");
    EXPECT_TRUE(pItem->IsEqual(factory.CreateItem(L"Benchmark")));
    EXPECT_FALSE(pItem->IsEqual(factory.CreateItem(L"benchmark"))) << "the text compares exactly";
    EXPECT_FALSE(pItem->IsEqual(std::make_shared<CEMACItemBase>(L"Benchmark", nullptr, &Host().Get())))
        << "the same text with another icon";
    EXPECT_FALSE(pItem->IsEqual(nullptr));
}

void PlaceCaret(QM::SDK::IDocument* pDocument, QM::Base::CTextPoint pt)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    QM::Editor::CTextIterator at = pEdit->GetDocBuffer()->Begin();
    at.SetPos(pt);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at)), true);
}

std::wstring Line(QM::SDK::IDocument* pDocument, int y)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    QM::Editor::CTextIterator from = pEdit->GetDocBuffer()->Begin();
    from.SetPos(0, y);
    QM::Editor::CTextIterator to = pEdit->GetDocBuffer()->Begin();
    to.SetPos(from.GetLineLength(y), y);
    return pEdit->GetDocBuffer()->GetText(from, to, L"\n");
}

TEST_F(EmberlineItems, ChoosingAnEntryReplacesTheWholeWordAroundTheCaretInOneUndoStep)
{
    QM::Testing::CTempFolder folder("qm_emberline_items");
    WriteFile(folder.Path() + "/choose.php", "<?php\n$this->bench_mk->x;\nbenchmark\n$a = (ab\x01" "cd);\n");
    QM::SDK::IDocument* pDocument = Open(Win::FromUtf8(folder.Path() + "/choose.php"));
    ASSERT_NE(pDocument, nullptr);
    const auto pItem = Docs().GetItemFactory().CreateItem(L"benchmark");
    struct SCase
    {
        QM::Base::CTextPoint caret;
        int nLine;
        std::wstring sAfter;
        int nCaretAfter;
    };
    for (const SCase& c : std::vector<SCase>{
             // In the middle of a word: up to the arrow before and after it.
             {{10, 1}, 1, L"$this->benchmark->x;", 16},
             // At a line's start and at its end: the line break stops the word.
             {{0, 2}, 2, L"benchmark", 9},
             {{9, 2}, 2, L"benchmark", 9},
             // The character 1 stops it as a delimiter does.
             {{7, 3}, 3, L"$a = (benchmark\x01" L"cd);", 15}})
    {
        const std::wstring sBefore = Line(pDocument, c.nLine);
        PlaceCaret(pDocument, c.caret);
        pItem->Apply();
        EXPECT_EQ(Line(pDocument, c.nLine), c.sAfter) << c.caret.x << "," << c.caret.y;
        QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
        EXPECT_EQ(pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos(),
                  QM::Base::CTextPoint(c.nCaretAfter, c.nLine));
        pEdit->GetUndoRedo()->Undo(pEdit);
        EXPECT_EQ(Line(pDocument, c.nLine), sBefore) << "one undo restores the word";
    }
}

TEST_F(EmberlineItems, WithoutAnActiveViewChoosingDoesNothing)
{
    Host().Get().GetDocManager()->CloseAll()->Close();
    QM::Testing::Pump();
    EXPECT_NO_THROW(Docs().GetItemFactory().CreateItem(L"x")->Apply());
}

// ---- The loads and database results a document's parses find ---------------------------------

std::shared_ptr<CEMSemanticParser> LoaderParserOf(QM::SDK::IDocument* pHost)
{
    const auto aParsers = SynxOf(pHost)->GetComponents(L"CEMSemanticParser");
    return aParsers.empty() ? nullptr : std::dynamic_pointer_cast<CEMSemanticParser>(aParsers.front());
}

// The document's own objects in the object table, without the "this" defaults.
TEMVariablesMap OwnEntry(const std::wstring& sPath)
{
    TEMVariablesMap entry = Docs().GetObjectProperties()->GetFileEntry(sPath);
    TEMPropertyMap& self = entry[L"this"];
    for (const auto& [sName, sClass] : CEMObjectPropertiesTable().GetThis())
        if (const auto it = self.find(sName); it != self.end() && it->second == sClass)
            self.erase(it);
    if (self.empty())
        entry.erase(L"this");
    return entry;
}

// The types the structures keeper's PHP tree gives the variables of that name, in tree order.
VS KeeperTypesOf(QM::SDK::IDocument* pHost, const std::wstring& sVariable)
{
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = SynxOf(pHost)->GetStructuresKeeper();
    const QM::SyntaxParser::ISynRegion* pVarName = Parser().GetDefRegions()->m_pPhp->m_pVar->m_pName;
    VS aTypes;
    pKeeper->Lock();
    if (const QM::SyntaxParser::CSemanticTree* pTree = pKeeper->GetSemanticTreeUnlocked(L"PHP"))
        for (auto* n = pTree->begin(); n; n = QM::SyntaxParser::CSemanticTree::next(n))
            if (n->data.m_pRegion == pVarName && n->data.m_sName == sVariable)
                aTypes.push_back(n->data.m_Info->m_sType);
    pKeeper->Unlock();
    return aTypes;
}

const char* const kLoads = R"(<?php
class Loads extends Controller
{
    function index($config)
    {
        $this->load->library('email', $config);
        $this->load->library('Parser');
        $this->load->model('users_model', 'users');
        $this->load->model('blog/Post_model', 'first', 'posts');
        $this->load->view('welcome');
        $this->load->helper('url');
        $this -> load -> model( "sub\\Ns_model" );
        $this->lib->load->library('table');
        $this->get_instance()->load->library('Calendar');
        $this->load->model('with_db', '', TRUE);
        $this->load->library('a' . 'b');
        $this->load->library('Parser', 'Second');
        $this->load->library('Emptied', '');
        // $this->load->library('commented');
    }
}
)";

// Only library and model loads register, with nothing but strings between their brackets; a
// variable argument ends the call without a registration and the next call starts clean; the
// object is the chain before load, the class the name after its last separator, the last string
// after the first the property's name (an empty one names it as the class does).
TEST_F(EmberlineLoader, ALoadCallsPropertiesGoUnderItsObjectInTheFilesEntry)
{
    CFixtureSite site;
    site.Write("application/controllers/Loads.php", kLoads);
    Project().OpenProject(site.Path("site.qmpprj"));
    const std::wstring sPath = site.Path("application/controllers/Loads.php");
    QM::SDK::IDocument* pHost = Open(sPath);
    ASSERT_NE(pHost, nullptr);
    ASSERT_NE(LoaderParserOf(pHost), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return OwnEntry(sPath).count(L"this->lib") == 1; }, 20000))
        << "the first parse of Loads.php fills its entry";
    const TEMVariablesMap expected{
        {L"this",
         {{L"Parser", L"Parser"}, {L"users", L"users_model"}, {L"posts", L"Post_model"}, {L"Ns_model", L"Ns_model"},
          {L"Second", L"Parser"}, {L"Emptied", L"Emptied"}}},
        {L"this->lib", {{L"table", L"table"}}},
        {L"this->get_instance()", {{L"Calendar", L"Calendar"}}}};
    EXPECT_EQ(OwnEntry(sPath), expected);
    EXPECT_EQ(LoaderParserOf(pHost)->GetVariables(), expected) << "what the pass found is what the table holds";
    EXPECT_EQ(Docs().GetObjectProperties()->GetThis().count(L"users"), 0u) << "a file's loads stay in its own entry";
}

// $x = $this->db->query(...) types x in the tree the keeper holds, so that member completion on
// $x-> offers the result class; a chain after db is no result. An edit that replaces the query
// line, followed by a full parse, leaves no type at the old place.
TEST_F(EmberlineLoader, AQueryResultTypesItsVariableForMemberCompletionUntilTheQueryGoes)
{
    CFixtureSite site;
    site.Write("application/controllers/Reports.php", R"(<?php
class Reports extends Controller
{
    function show($sql)
    {
        $x = $this->db->query($sql);
        $y = $this->db->where('a', 1)->get('t');
        $z = $this->db->get_where('t', array('id' => 1));
        $w = $this->db->select('a');
        $x->num_rows();
    }
}
)");
    ASSERT_NE(Toggle(), nullptr);
    Toggle()->trigger();
    ASSERT_TRUE(PumpUntil([] { return ModelHasMember(L"EM_DB_result", L"num_rows"); }, 5000));
    Project().OpenProject(site.Path("site.qmpprj"));
    QM::SDK::IDocument* pHost = Open(site.Path("application/controllers/Reports.php"));
    ASSERT_NE(pHost, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return KeeperTypesOf(pHost, L"x") == VS{L"EM_DB_result"}; }, 20000))
        << "the first parse types x";
    EXPECT_EQ(KeeperTypesOf(pHost, L"y"), VS{L""}) << "->where(...)->get(...) is no result of db";
    EXPECT_EQ(KeeperTypesOf(pHost, L"z"), VS{L"EM_DB_result"});
    EXPECT_EQ(KeeperTypesOf(pHost, L"w"), VS{L""}) << "select is no result method";
    using R = CEMSemanticParser::SResultRecord;
    EXPECT_EQ(LoaderParserOf(pHost)->GetResultRecords(),
              (std::pmr::vector<R>{{L"x", {9, 5}, L"EM_DB_result"}, {L"z", {9, 7}, L"EM_DB_result"}}));

    const auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(SynxOf(pHost)->GetComponent(L"IACManager"));
    ASSERT_NE(pManager, nullptr);
    const auto Offered = [&](const std::wstring& sMember)
    {
        wchar_t ch = L'>';
        for (const auto& pItem : pManager->GetItemsOnChar(ch, QM::Base::CTextPoint(12, 9)))
            if (pItem && pItem->GetText() == sMember)
                return true;
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    while (!Offered(L"num_rows") && clock.elapsed() < 20000)
        Win::CApp::PumpMessages(20);
    EXPECT_TRUE(Offered(L"num_rows")) << "$x-> offers EM_DB_result's members";

    QM::Editor::IViewEdit* pEdit = pHost->GetActiveView()->GetViewEdit();
    Edit(pEdit, QM::Base::CTextPoint(13, 5), QM::Base::CTextPoint(35, 5), L"");
    Edit(pEdit, QM::Base::CTextPoint(13, 5), QM::Base::CTextPoint(13, 5), L"compute($sql)");
    ASSERT_EQ(Line(pHost, 5), L"        $x = compute($sql);");
    ASSERT_TRUE(FullParse(pHost));
    EXPECT_EQ(KeeperTypesOf(pHost, L"x"), VS{L""}) << "no type stays from the pass before";
    EXPECT_EQ(KeeperTypesOf(pHost, L"z"), VS{L"EM_DB_result"});
    // Saved, so that closing the project asks nothing.
    pHost->Save();
}

// A pass over a change of more than one line adds what it finds to the file's entry; a change
// within a line is left to the next pass that takes it; only a full parse replaces the entry.
TEST_F(EmberlineLoader, APartialPassAddsToTheFilesEntryAndAFullParseReplacesIt)
{
    CFixtureSite site;
    site.Write("application/controllers/Edited.php",
               "<?php\nclass Edited extends Controller\n{\n    function index()\n    {\n"
               "        $this->load->model('users_model', 'users');\n"
               "        $this->load->library('Mailer');\n    }\n}\n");
    Project().OpenProject(site.Path("site.qmpprj"));
    const std::wstring sPath = site.Path("application/controllers/Edited.php");
    QM::SDK::IDocument* pHost = Open(sPath);
    ASSERT_NE(pHost, nullptr);
    const TEMVariablesMap first{{L"this", {{L"users", L"users_model"}, {L"Mailer", L"Mailer"}}}};
    ASSERT_TRUE(PumpUntil([&] { return OwnEntry(sPath) == first; }, 20000));
    QM::SDK::IDocument* pOther = Open(site.Path("application/controllers/Blog.php"));
    ASSERT_NE(pOther, nullptr);

    QM::Editor::IViewEdit* pEdit = pHost->GetActiveView()->GetViewEdit();
    Edit(pEdit, QM::Base::CTextPoint(0, 7), QM::Base::CTextPoint(0, 7), L"        $this->load->model('added_model');\n");
    ASSERT_TRUE(PumpUntil([&] { return OwnEntry(sPath)[L"this"].count(L"added_model") == 1; }, 20000))
        << "the pass over the typed line adds its load";
    EXPECT_EQ(OwnEntry(sPath)[L"this"].size(), 3u) << "the loads of the other lines stay";
    ASSERT_TRUE(PumpUntil([&] { return !ParserOf(pHost)->IsBackgroundPending(); }, 20000));
    // The users line goes; the pass over that change takes nothing away.
    int nParsed = 0;
    const boost::signals2::scoped_connection parsed =
        SynxOf(pHost)->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { ++nParsed; });
    Edit(pEdit, QM::Base::CTextPoint(0, 5), QM::Base::CTextPoint(0, 6), L"");
    ASSERT_EQ(Line(pHost, 5), L"        $this->load->library('Mailer');");
    ASSERT_TRUE(PumpUntil([&] { return nParsed > 0 && !ParserOf(pHost)->IsBackgroundPending(); }, 20000))
        << "the pass of the deletion";
    EXPECT_EQ(OwnEntry(sPath)[L"this"].count(L"users"), 1u);
    ASSERT_TRUE(FullParse(pHost));
    EXPECT_EQ(OwnEntry(sPath), (TEMVariablesMap{{L"this", {{L"added_model", L"added_model"}, {L"Mailer", L"Mailer"}}}}));
    EXPECT_TRUE(OwnEntry(site.Path("application/controllers/Blog.php")).empty()) << "another file's entry is its own";
    pHost->Save();
}

// Comments inside the statements both parsers follow: each parser reads only the kinds its
// statements are made of, so a comment between two parts of one changes nothing.
const char* const kNotes = R"(<?php
class Notes extends Controller
{
    public function __construct()
    {
        $this->plain =& load_class('Plain');
        $this->spaced = /* shared */ load_class('Spaced', 'core');
        $this->quoted =& load_class(/* which */ 'Quoted');
        $this->load /* then */ ->library('notes_lib');
        $this->load->model(/* the posts */ 'blog/Post_model', 'posts');
    }
}
)";

// A file of a project's run is parsed once on a worker, its regions handed over from a plain
// list rather than the store an edited document keeps; the plug-in's parsers, joined to it as
// to an open document (through the kit's worker-documents hook, before its parse), learn from it
// what they learn from the same file opened in the editor. Both parsers of a document hear its
// regions through its one dispatcher, in the order they joined it.
TEST_F(EmberlineTables, AFileOfAProjectRunTeachesWhatTheSameFileOpenedInTheEditorTeaches)
{
    CFixtureSite site;
    site.Write("application/controllers/Notes.php", kNotes);
    const std::wstring sPath = site.Path("application/controllers/Notes.php");
    const TEMPropertyMap classExpected{{L"plain", L"Plain"}, {L"quoted", L"Quoted"}, {L"spaced", L"Spaced"}};
    const TEMVariablesMap entryExpected{{L"this", {{L"notes_lib", L"notes_lib"}, {L"posts", L"Post_model"}}}};

    // The run's path: the step runs on the worker, on the document before its one parse.
    std::vector<std::wstring> aJoined;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pRunDocument = ParseAsAFileOfARun(sPath, aJoined);
    ASSERT_NE(pRunDocument, nullptr);
    EXPECT_EQ(aJoined, (VS{L"CEMSemanticParser", L"CEMLoadClassSP", L"dispatchers:1"}))
        << "one dispatcher, the loader parser first, as the plug-in joins them";
    EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"Notes"), classExpected) << "the run's parse";
    EXPECT_EQ(OwnEntry(sPath), entryExpected) << "the run's parse";
    pRunDocument.reset();
    Docs().GetClassProperties()->ResetToDefaults();
    Docs().GetObjectProperties()->ResetToDefaults();

    // The editor's path: the plug-in joins its parsers to the document it opens in the site.
    Project().OpenProject(site.Path("site.qmpprj"));
    QM::SDK::IDocument* pHost = Open(sPath);
    ASSERT_NE(pHost, nullptr);
    ASSERT_NE(LoaderParserOf(pHost), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Docs().GetClassProperties()->GetProperties(L"Notes").size() >= 3 &&
                                       OwnEntry(sPath).size() >= 1; },
                          20000))
        << "the editor's parse of Notes.php teaches both tables";
    EXPECT_EQ(Docs().GetClassProperties()->GetProperties(L"Notes"), classExpected) << "the editor's parse";
    EXPECT_EQ(OwnEntry(sPath), entryExpected) << "the editor's parse";
    const auto aDispatchers = SynxOf(pHost)->GetComponents(L"CEMRegionDispatcher");
    ASSERT_EQ(aDispatchers.size(), 1u);
    VS aOrder;
    for (QM::SyntaxParser::IStateRegionHandler* pConsumer :
         std::dynamic_pointer_cast<CEMRegionDispatcher>(aDispatchers.front())->GetConsumers())
        aOrder.push_back(pConsumer->GetHandlerName());
    VS aPairs;
    for (std::size_t i = 0; i < PhpParsersOf(*SynxOf(pHost)); ++i)
        aPairs.insert(aPairs.end(), {L"CEMSemanticParser", L"CEMLoadClassSP"});
    EXPECT_EQ(aOrder, aPairs);
}

TEST_F(EmberlineLoader, ARandomRunOfTypedLoadsAndFullParsesKeepsTheEntryAsAModelSaysSeed216)
{
    // The model: after a full parse the file's entry, and what the pass found, are the
    // registrations of the load lines the text holds then under their objects, the first class of
    // a property winning. Long names and many lines take a pass's loads past the loader parser's
    // own room, which each pass starts empty. The typing's own passes are held off (their delay
    // set to an hour) so that what the entry holds between is not timed.
    CFixtureSite site;
    Project().OpenProject(site.Path("site.qmpprj"));
    const std::string sFile = Win::ToUtf8(site.Path("application/controllers/RandomLoads.php"));
    WriteFile(sFile, "<?php\nclass RandomLoads\n{\n    function f()\n    {\n    }\n}\n");
    const std::wstring sPath = Win::FromUtf8(sFile);
    QM::SDK::IDocument* pHost = Open(sPath);
    ASSERT_NE(pHost, nullptr);
    ASSERT_TRUE(FullParse(pHost));
    SynxOf(pHost)->SetParseDelay(3600 * 1000);
    QM::Editor::IViewEdit* pEdit = pHost->GetActiveView()->GetViewEdit();
    struct SLine
    {
        std::wstring sText;
        std::wstring sProperty;
        std::wstring sClass;
        std::wstring sObject = L"this";
    };
    std::vector<SLine> aLines;
    const auto Model = [&]
    {
        TEMVariablesMap model;
        for (const SLine& line : aLines)
            if (!line.sClass.empty())
                model[line.sObject].emplace(line.sProperty, line.sClass);
        return model;
    };
    const std::wstring aObjects[] = {L"this", L"this->lib", L"this->get_instance()"};
    std::mt19937 random(216);
    for (int nStep = 0; nStep < 60; ++nStep)
    {
        const int nOp = static_cast<int>(random() % 10);
        if (nOp < 5 || aLines.empty())
        {
            // Some names long enough that a handful of them fill the parser's room.
            const std::wstring sClass =
                (random() % 3 == 0 ? L"Long_library_name_of_the_framework_" : L"C") + std::to_wstring(random() % 4);
            const std::wstring sAlias = random() % 2 ? L"a" + std::to_wstring(random() % 3) : L"";
            SLine line;
            switch (random() % 4)
            {
            case 0:
                line = {L"$this->load->library('" + sClass + L"');", sClass, sClass};
                break;
            case 1:
                line = {L"$this->load->model('dir/" + sClass + L"'" + (sAlias.empty() ? L"" : L", '" + sAlias + L"'") + L");",
                        sAlias.empty() ? sClass : sAlias, sClass};
                break;
            case 2:
                line = {L"$this->load->view('" + sClass + L"');", L"", L""};
                break;
            default:
                line = {L"$this->load->library('" + sClass + L"', $config);", L"", L""};
                break;
            }
            line.sObject = aObjects[random() % 3];
            line.sText.replace(1, 4, line.sObject);
            const int nAt = static_cast<int>(random() % (aLines.size() + 1));
            Edit(pEdit, QM::Base::CTextPoint(0, 5 + nAt), QM::Base::CTextPoint(0, 5 + nAt), L"        " + line.sText + L"\n");
            aLines.insert(aLines.begin() + nAt, line);
        }
        else if (nOp < 7)
        {
            const int nAt = static_cast<int>(random() % aLines.size());
            Edit(pEdit, QM::Base::CTextPoint(0, 5 + nAt), QM::Base::CTextPoint(0, 6 + nAt), L"");
            aLines.erase(aLines.begin() + nAt);
        }
        else
        {
            ASSERT_TRUE(FullParse(pHost)) << "step " << nStep;
            EXPECT_EQ(OwnEntry(sPath), Model()) << "step " << nStep;
            EXPECT_EQ(LoaderParserOf(pHost)->GetVariables(), Model()) << "step " << nStep;
        }
        QM::Testing::Pump();
    }
    ASSERT_TRUE(FullParse(pHost));
    EXPECT_GE(aLines.size(), 10u) << "the run ends with many lines";
    EXPECT_EQ(OwnEntry(sPath), Model());
    EXPECT_EQ(LoaderParserOf(pHost)->GetVariables(), Model());
    pHost->Save();
}

// ---- Completion after an arrow and in a loader call ---------------------------------------------

using EmberlineAC = EmberlineTest;

// A site with an autoload file, helpers and models, and a controller with one line for each
// place the completion is asked at, and a page part and a script after the PHP code.
const char* const kWelcome = R"(<?php
class Welcome extends Controller
{
    function index()
    {
        $this->x;
        $this->load->x;
        $this -> load -> x;
        $this->load->config->x;
        $this->load->helper("x");
        $this->load->view('a'); $this->x;
        $this->load->helper('x');
    }
}
?>
<p>$this->x</p>
<script>var a = $this->x;</script>
)";

struct SPlace
{
    const char* szName;
    int y;
    // The caret stands after the last occurrence of this text on the line.
    const wchar_t* szAfter;
};

const SPlace kPlaces[] = {
    {"this", 5, L"$this->"},       {"load", 6, L"load->"},     {"blanks", 7, L"load -> "},
    {"config", 8, L"config->"},    {"double quote", 9, L"(\""}, {"after a statement", 10, L"$this->"},
    {"single quote", 11, L"('"},   {"html", 15, L"$this->"},   {"script", 16, L"$this->"},
};

class EmberlineACSite : public EmberlineAC
{
protected:
    void SetUp() override
    {
        EmberlineAC::SetUp();
        m_site.Write("application/config/autoload.php",
                     "<?php\n$autoload['libraries'] = array('database', 'Email');\n"
                     "$autoload['model'] = array('Post_model' => 'posts');\n");
        m_site.Write("application/helpers/url_helper.php", "<?php\n");
        m_site.Write("application/helpers/form_helper.php", "<?php\n");
        m_site.Write("application/models/blog/post_model.php", "<?php\n");
        m_site.Write("application/controllers/Welcome.php", kWelcome);
        // The framework's classes in the code model.
        ASSERT_NE(Toggle(), nullptr);
        Toggle()->trigger();
        ASSERT_TRUE(PumpUntil([] { return ModelHasMember(L"EM_Loader", L"library"); }, 5000));
        Project().OpenProject(m_site.Path("site.qmpprj"));
        ASSERT_EQ(Docs().IsSiteDetected(), 1);
        m_pHost = Open(m_site.Path("application/controllers/Welcome.php"));
        ASSERT_NE(m_pHost, nullptr);
        const auto pDocument = SynxOf(m_pHost);
        m_pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
        ASSERT_NE(m_pManager, nullptr);
        m_pHandler = std::dynamic_pointer_cast<CEMACHandler>(m_pManager->FindHandler(L"CEMACHandler"));
        ASSERT_NE(m_pHandler, nullptr) << "the document's completion manager holds the Emberline handler";
        // The script's language is known once the document's parse is over.
        const auto pParser = ParserOf(m_pHost);
        ASSERT_TRUE(PumpUntil([&] { return pDocument->GetStructuresKeeper()->GetLanguageAt(12, 16) == L"JS" &&
                                           !pParser->IsBackgroundPending(); },
                              20000));
    }

    QM::Base::CTextPoint At(const char* szName) const
    {
        for (const SPlace& place : kPlaces)
            if (std::string(place.szName) == szName)
            {
                const std::wstring sLine = Line(m_pHost, place.y);
                const std::size_t n = sLine.rfind(place.szAfter);
                return QM::Base::CTextPoint(static_cast<int>(n + std::wcslen(place.szAfter)), place.y);
            }
        ADD_FAILURE() << "no place " << szName;
        return {};
    }
    // The texts of the manager's list after typing ch at the place, and those of them that are
    // the plug-in's own entries.
    VS Typed(wchar_t ch, const char* szPlace, VS* pOwn = nullptr)
    {
        VS aTexts;
        for (const auto& pItem : m_pManager->GetItemsOnChar(ch, At(szPlace)))
        {
            aTexts.push_back(pItem->GetText());
            if (pOwn && pItem->GetTypeText() == L"EM")
                pOwn->push_back(pItem->GetText());
        }
        return aTexts;
    }
    // The manager's list once the members getter has its tables (read at an idle moment after a
    // document opened): the texts when sMember is among them, else empty.
    VS TypedWithMember(wchar_t ch, const char* szPlace, const std::wstring& sMember)
    {
        QElapsedTimer clock;
        clock.start();
        VS aTexts;
        while (clock.elapsed() < 20000)
        {
            aTexts = Typed(ch, szPlace);
            if (std::find(aTexts.begin(), aTexts.end(), sMember) != aTexts.end())
                return aTexts;
            Win::CApp::PumpMessages(20);
        }
        return {};
    }
    static bool Has(const VS& aTexts, const std::wstring& sText)
    {
        return std::find(aTexts.begin(), aTexts.end(), sText) != aTexts.end();
    }

    void TearDown() override
    {
        // Saved, so that closing the project asks nothing.
        if (m_pHost && Project().IsOpened())
            m_pHost->Save();
        EmberlineAC::TearDown();
    }

    CFixtureSite m_site;
    QM::SDK::IDocument* m_pHost = nullptr;
    std::shared_ptr<QM::SyntaxParser::IACManager> m_pManager;
    std::shared_ptr<CEMACHandler> m_pHandler;
};

// "$this->" offers every property of this: the core objects, the autoloaded libraries and models,
// in ascending order from the handler; after a statement the same, and no loader names.
TEST_F(EmberlineACSite, AfterThisEveryPropertyOfThisIsOfferedAutoloadedNamesIncluded)
{
    const TEMPropertyMap self = Docs().GetObjectProperties()->GetFileEntry(m_site.Path("application/controllers/Welcome.php")).at(L"this");
    ASSERT_EQ(self.count(L"email"), 1u);
    ASSERT_EQ(self.count(L"posts"), 1u);
    ASSERT_EQ(self.count(L"post_model"), 1u);
    VS aProperties;
    for (const auto& [sName, sClass] : self)
        aProperties.push_back(sName);
    for (const char* szPlace : {"this", "after a statement"})
    {
        VS aOwn;
        const VS aTexts = Typed(L'>', szPlace, &aOwn);
        std::sort(aOwn.begin(), aOwn.end());
        EXPECT_EQ(aOwn, aProperties) << szPlace;
        EXPECT_FALSE(Has(aTexts, L"url")) << szPlace << ": no helper names";
        // The handler's own entries, in the order it appends them.
        ASSERT_TRUE(m_pHandler->IsInContext(At(szPlace).x, At(szPlace).y));
        EXPECT_EQ(m_pHandler->GetMode(), CEMACHandler::ObjectProperties);
        QM::SyntaxParser::TACItems aItems;
        m_pHandler->CollectItems(aItems, At(szPlace).x, At(szPlace).y);
        VS aAppended;
        for (const auto& pItem : aItems)
            aAppended.push_back(pItem->GetText());
        EXPECT_EQ(aAppended, aProperties) << szPlace << ": ascending";
    }
}

// "$this->load->" offers the members of the framework's loader class, with or without blanks
// around the arrows; two properties deep nothing is the handler's.
TEST_F(EmberlineACSite, AfterThisLoadTheLoaderClassesMembersAreOffered)
{
    for (const char* szPlace : {"load", "blanks"})
    {
        const VS aTexts = TypedWithMember(L'>', szPlace, L"library");
        EXPECT_TRUE(Has(aTexts, L"library")) << szPlace;
        EXPECT_TRUE(Has(aTexts, L"model")) << szPlace;
        EXPECT_TRUE(Has(aTexts, L"helper")) << szPlace;
        EXPECT_EQ(m_pHandler->GetMode(), CEMACHandler::ClassMembers) << szPlace;
        EXPECT_EQ(m_pHandler->GetClassName(), L"EM_Loader") << szPlace;
    }
    VS aOwn;
    const VS aConfig = Typed(L'>', "config", &aOwn);
    EXPECT_FALSE(Has(aConfig, L"library"));
    EXPECT_EQ(aOwn, VS{});
    EXPECT_FALSE(m_pHandler->IsInContext(At("config").x, At("config").y)) << "loadconfig is no property of this";

    const CEMClassNameResolver& resolver = Docs().GetClassNameResolver();
    for (const wchar_t* szName : {L"loader", L"Loader", L"em_loader", L"EM_LOADER", L"Em_Loader"})
        EXPECT_EQ(resolver.Resolve(szName), L"EM_Loader") << Win::ToUtf8(szName);
    EXPECT_EQ(resolver.Resolve(L"DB_result"), L"EM_DB_result");
    for (const wchar_t* szName : {L"", L"em_", L"oader", L"library", L"NoSuchClass"})
        EXPECT_EQ(resolver.Resolve(szName), L"") << Win::ToUtf8(szName);
}

// The double quote that opens a loader call's argument offers the site's names for that call; a
// single quote triggers nothing; in the page and the script of the file nothing is the handler's.
TEST_F(EmberlineACSite, AQuoteInALoaderCallOffersItsNamesAndOtherLanguagesNothing)
{
    VS aOwn;
    const VS aQuoted = Typed(L'"', "double quote", &aOwn);
    EXPECT_EQ(aOwn, (VS{L"form", L"url"}));
    EXPECT_EQ(m_pHandler->GetMode(), CEMACHandler::LoaderItems);
    wchar_t chSingle = L'\'';
    EXPECT_FALSE(m_pHandler->IsTriggerChar(chSingle));
    aOwn.clear();
    Typed(L'\'', "single quote", &aOwn);
    EXPECT_EQ(aOwn, VS{}) << "a single quote is no trigger";
    for (const char* szPlace : {"html", "script"})
    {
        aOwn.clear();
        Typed(L'>', szPlace, &aOwn);
        EXPECT_EQ(aOwn, VS{}) << szPlace;
        EXPECT_FALSE(m_pHandler->IsInContext(At(szPlace).x, At(szPlace).y)) << szPlace;
    }
}

// A model load typed into the open controller is offered after "$this->" once its parse is
// over; a variable whose name only begins "this" takes nothing from this.
TEST_F(EmberlineACSite, ALoadTypedIntoTheControllerIsOfferedAfterThis)
{
    QM::Editor::IViewEdit* pEdit = m_pHost->GetActiveView()->GetViewEdit();
    Edit(pEdit, QM::Base::CTextPoint(0, 12), QM::Base::CTextPoint(0, 12),
         L"        $this->load->model('blog/Post_model', 'blog');\n        $t->load->library('Ledger');\n");
    const std::wstring sPath = m_site.Path("application/controllers/Welcome.php");
    ASSERT_TRUE(PumpUntil([&] { return Docs().GetObjectProperties()->GetFileEntry(sPath).count(L"t") == 1; }, 20000))
        << "the pass over the typed lines";
    VS aOwn;
    Typed(L'>', "this", &aOwn);
    EXPECT_TRUE(Has(aOwn, L"blog"));
    EXPECT_TRUE(Has(aOwn, L"email"));
    EXPECT_FALSE(Has(aOwn, L"Ledger")) << "the library of $t";
    EXPECT_EQ(m_pHandler->Classify(L"$t->"), CEMACHandler::ObjectProperties);
    EXPECT_EQ(m_pHandler->GetCandidates(), (TEMPropertyMap{{L"Ledger", L"Ledger"}}));
}

// ---- Shutdown (last: the plug-in is started again after it) ---------------------------------

using EmberlineShutdown = EmberlineTest;

TEST_F(EmberlineShutdown, AfterShutdownNoSignalReachesThePlugin)
{
    CFixtureSite site;
    CRecordedSlots slots;
    Plugin()->OnShutdown();
    EXPECT_FALSE(Docs().IsConnected());
    EXPECT_FALSE(Docs().GetClassCollector().IsListening());
    Project().OpenProject(site.Path("site.qmpprj"));
    EXPECT_EQ(Docs().IsSiteDetected(), 0) << "the project's open reached nothing";
    QM::SDK::IDocument* pBlog = Open(site.Path("application/controllers/Blog.php"));
    ASSERT_NE(pBlog, nullptr);
    SynxOf(pBlog)->Parse(true);
    QM::SyntaxParser::CACItemList aItems;
    Parser().GetCodeStructure()->GetMembersGetter()->CollectClassMembers(aItems, L"Blog", 1, false);
    QM::Testing::Pump(200);
    EXPECT_EQ(slots.Take(), VS{}) << "no slot of the plug-in ran";
    EXPECT_TRUE(SynxOf(pBlog)->GetComponents(L"CEMLoadClassSP").empty());
    Project().CloseProject(false);
    Host().Get().GetDocManager()->CloseAll()->Close();
    QM::Testing::Pump();
    // Started again for what runs after this test.
    Plugin()->InitPlugin(&Host().Get());
    EXPECT_TRUE(Docs().IsConnected());
    // The frame exists already: its created signal, which hooks member completion, is past.
    Docs().GetClassCollector().OnMainFrameCreated(Host().Get().GetMainFrame());
    EXPECT_TRUE(Docs().GetClassCollector().IsListening());
}

} // namespace
