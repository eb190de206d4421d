// The Tortel plug-in in the running program: Tortel.so as the program's own plug-in manager loads
// it from Plugins/ beside the program, with its menus and its toggle over the real parser
// component's preparsed libraries; fixture Tortel projects opened through the real project
// manager, whose project parse runs the components parser over every file on its worker; real
// documents opened in the editor and parsed on their parser's worker; and the torteldata element
// the project file keeps from one opening to the next.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Tortel/Components/Cache/TortelCSManager.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelComponentsSP.h"
#include "Plugins/Tortel/TortelComponent.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"

#include <boost/signals2/connection.hpp>

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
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

QM_RUNNING_HOST("qm_tortel_host");

CTortelComponent* Plugin()
{
    return dynamic_cast<CTortelComponent*>(Host().Get().GetPlugin(L"Tortel Plugin"));
}

CTortelDocManager& Docs()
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

QAction* Toggle()
{
    QMenu* pView = HostTest::TopMenu(Host(), QStringLiteral("&View"));
    QAction* pAuto = pView ? MenuEntry(pView, QStringLiteral("Autocomplete for ...")) : nullptr;
    return pAuto && pAuto->menu() ? MenuEntry(pAuto->menu(), QStringLiteral("Tortel")) : nullptr;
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

std::string ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

std::shared_ptr<QM::SyntaxParser::IParser> ParserOf(QM::SDK::IDocument* pHost)
{
    return std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(SynxOf(pHost)->GetComponent(L"IParser"));
}

std::shared_ptr<CTortelComponentsSP> ComponentsOf(QM::SDK::IDocument* pHost)
{
    const auto aParsers = SynxOf(pHost)->GetComponents(L"CTortelComponentsSP");
    return aParsers.empty() ? nullptr : std::dynamic_pointer_cast<CTortelComponentsSP>(aParsers.front());
}

std::size_t PhpParsersOf(QM::SyntaxParser::ISynxDocument& document)
{
    const auto aParsers = document.GetSemanticParsers();
    return static_cast<std::size_t>(std::count_if(aParsers.begin(), aParsers.end(),
                                                  [](const auto& p) { return p && p->GetLanguage() == L"PHP"; }));
}

// A full parse of the document and its end; the passes before it end first.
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

// The controller of the fixture: every form of the four declarations, the ones that name
// nothing among them.
const char* const kPostsController = R"(<?php
$helpers = array('Early');
class PostsController extends AppController
{
    var $uses = array('Post', 'Comment', 'Html');
    public $components = array('Email', 'Auth' => array('loginAction' => array('controller' => 'users')), 'Cookie', 'Form');
    var $helpers = array('Html', 'Form');
    // A second declaration appends, duplicates and all; blanks in a name go.
    var $helpers = array(' Html ', 'Js');
    public function index()
    {
        $this->set('posts', $this->Post->find('all'));
    }
}
class EmptyController extends AppController
{
    var $uses = array();
}
class ShortController extends AppController
{
    public $helpers = ['Html'];
}
class CaseController extends AppController
{
    var $Helpers = array('Html');
}
)";

const char* const kPostModel = R"(<?php
class Post extends AppModel
{
    public $actsAs = array('Containable', 'Tree' => array('left' => 'lft', 'right' => 'rght'));
}
)";

// A fixture Tortel project: the framework below lib/Tortel (as a checkout names it), a
// controller, a model, a view and a project file.
class CFixtureProject
{
public:
    explicit CFixtureProject(const std::string& sMarker = "lib/Tortel")
    {
        if (!sMarker.empty())
            Write(sMarker + "/tortel.php", "<?php\n// The framework's front.\n");
        Write("app/Controller/PostsController.php", kPostsController);
        Write("app/Model/Post.php", kPostModel);
        Write("app/View/Posts/index.ctp", "<h1>Posts</h1>\n<?php echo $this->Html->link('x', '/'); ?>\n");
        Write("site.qmpprj",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) { WriteFile(File(sRelative), sText); }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }
    std::wstring ProjectFile() const { return Path("site.qmpprj"); }
    std::string ProjectText() const { return ReadFile(File("site.qmpprj")); }

private:
    QM::Testing::CTempFolder m_folder{"qm_tortel_site"};
};

// Opens the project and waits for the code model's run over it.
void OpenAndWaitForTheRun(const std::wstring& sProjectFile)
{
    bool bParsed = false;
    boost::signals2::scoped_connection parsed =
        Parser().GetCodeStructure()->sigProjectParsed.connect([&bParsed] { bParsed = true; });
    Project().OpenProject(sProjectFile);
    ASSERT_TRUE(Project().IsOpened());
    ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 30000)) << "the project's run ends";
    QM::Testing::Pump();
}

class TortelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Tortel.so from the program's Plugins/"; }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
        // The toggle back off, so that every test starts as a start of the program does.
        if (QAction* pToggle = Toggle(); pToggle && pToggle->isChecked())
            pToggle->trigger();
        Docs().GetBehaviourStore().Clear();
        Docs().GetHelperStore().Clear();
    }
};

// ---- The component, its menus and its toggle ------------------------------------------------

using TortelSpine = TortelTest;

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
TEST_F(TortelSpine, TheLibraryFileIsFirstReadAtTheFirstAttachAndWithoutMySQLNoHandlerIsMade)
{
    QM::Testing::CTempFolder folder("qm_tortel_program");
    CFolderApp app(folder.Path());
    int nHandlers = 0;
    VS aSteps;
    {
        CTortelComponent component;
        component.Parts().fnHandOverDbConnectionHandler = [&](CTortelComponent&, auto) { ++nHandlers; };
        component.Parts().fnInitMVCCreator = [&](CTortelComponent&) { aSteps.push_back(L"mvc"); };
        component.Parts().fnInitCorrespondingFileHandler = [&](CTortelComponent&) { aSteps.push_back(L"corresponding"); };
        component.SetApplication(&app);
        // No library file in that program folder: the start does not look for it.
        ASSERT_NO_THROW(component.InitPlugin(&app));
        EXPECT_EQ(aSteps, (VS{L"mvc", L"corresponding"}));
        EXPECT_TRUE(component.GetDocManager().IsConnected());
        component.OnPluginsInitialized(&app);
        EXPECT_FALSE(component.HasHandedOverDbConnectionHandler());
        EXPECT_EQ(nHandlers, 0) << "without \"MySQL Plugin\" nothing is created";
        // Written after the start: the first attach reads what the file holds then.
        std::filesystem::create_directories(folder.Path() + "/Plugins/TortelData");
        std::filesystem::copy_file(Win::ToUtf8(QM::PluginKit::DataFile(&Host().Get(), L"TortelData/tortel_ac.xml")),
                                   folder.Path() + "/Plugins/TortelData/tortel_ac.xml");
        QM::PluginKit::CEnableLibraryCmd toggle(&component, STortelTraits::Describe().aLibraries.front(), nullptr);
        toggle.Execute(0);
        EXPECT_TRUE(PumpUntil([] { return ModelHasMember(L"FormHelper", L"create"); }, 5000));
        EXPECT_EQ(component.GetDocManager().IsEnabled(), 1);
        toggle.Execute(0);
        EXPECT_EQ(component.GetDocManager().IsEnabled(), 0);
        component.OnShutdown();
        EXPECT_FALSE(component.GetDocManager().IsConnected());
    }
    // The program's own registration back for the tests after this one.
    Plugin()->GetPreparseManager()->AddLibrary(L"Tortel", QM::PluginKit::DataFile(&Host().Get(), L"TortelData/tortel_ac.xml"));
}

TEST_F(TortelSpine, TheProgramLoadsTortelSoWithItsSubmenuAndAnUncheckedToggle)
{
    EXPECT_EQ(Plugin()->GetComponentName(), L"CTortelComponent");
    EXPECT_NE(Plugin()->GetIcon(), nullptr) << "its own picture 2000";
    QMenu* pPlugins = HostTest::TopMenu(Host(), QStringLiteral("Plug&ins"));
    ASSERT_NE(pPlugins, nullptr);
    QAction* pTortel = MenuEntry(pPlugins, QStringLiteral("Tortel"));
    ASSERT_NE(pTortel, nullptr);
    ASSERT_NE(pTortel->menu(), nullptr);
    EXPECT_EQ(MenuEntries(pTortel->menu()), (VS{L"Create Project", L"Create MVC", L"Go to tortel.example", L"-"}));
    ASSERT_NE(Toggle(), nullptr);
    EXPECT_FALSE(Toggle()->isChecked());
    EXPECT_FALSE(Parser().GetCodeStructure()->HasPreparsed(L"Tortel"));
    EXPECT_EQ(Docs().IsEnabled(), 0);
    for (const wchar_t* szCommand : {L"CCreateTortwProjectCmd", L"CTortelMVCCreatorCmd", L"CGoToTortelSiteCmd", L"CTortelEnableACCmd"})
        EXPECT_NE(CommandByName(szCommand), nullptr) << Win::ToUtf8(szCommand);
}

TEST_F(TortelSpine, TheToggleAttachesTheLibraryAndSwitchesTheHookUpOnThenUndoesBoth)
{
    ASSERT_NE(Toggle(), nullptr);
    QM::SyntaxParser::ICodeStructure& model = *Parser().GetCodeStructure();
    Toggle()->trigger();
    EXPECT_TRUE(model.HasPreparsed(L"Tortel"));
    EXPECT_TRUE(Toggle()->isChecked());
    EXPECT_EQ(Docs().IsEnabled(), 1);
    EXPECT_TRUE(PumpUntil([] { return ModelHasMember(L"HtmlHelper", L"link"); }, 5000))
        << "HtmlHelper::link from tortel_ac.xml";
    Toggle()->trigger();
    EXPECT_FALSE(model.HasPreparsed(L"Tortel"));
    EXPECT_FALSE(Toggle()->isChecked());
    EXPECT_EQ(Docs().IsEnabled(), 0);
}

// ---- The components parser and the name stores ----------------------------------------------

using TortelStores = TortelTest;

TEST_F(TortelStores, EachDeclarationFormOfARealParseGivesItsNamesAndTheOthersNothing)
{
    CFixtureProject project;
    ASSERT_NE(Toggle(), nullptr);
    Toggle()->trigger();
    QM::SDK::IDocument* pPosts = Open(project.Path("app/Controller/PostsController.php"));
    QM::SDK::IDocument* pPost = Open(project.Path("app/Model/Post.php"));
    ASSERT_NE(pPosts, nullptr);
    ASSERT_NE(pPost, nullptr);
    ASSERT_NE(ComponentsOf(pPosts), nullptr);
    ASSERT_TRUE(FullParse(pPosts));
    ASSERT_TRUE(FullParse(pPost));
    const auto pComponents = ComponentsOf(pPosts);
    struct SCase
    {
        CTortelComponentsSP::EKind nKind;
        TTortelGroups expected;
    } aCases[] = {
        // 'Early' stands before the first class; EmptyController's array() names nothing; the
        // short array and $Helpers are not read.
        {CTortelComponentsSP::Helpers, {{L"PostsController", {L"Html", L"Form", L"Html", L"Js"}}}},
        {CTortelComponentsSP::Uses, {{L"PostsController", {L"Post", L"Comment", L"Html"}}}},
        // Auth's nested array is skipped to the next comma of the list's own level.
        {CTortelComponentsSP::Components, {{L"PostsController", {L"Email", L"Auth", L"Cookie", L"Form"}}}},
        {CTortelComponentsSP::Behaviours, {}},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(pComponents->GetMap(c.nKind), c.expected) << "kind " << c.nKind;
    EXPECT_EQ(ComponentsOf(pPost)->GetMap(CTortelComponentsSP::Behaviours),
              (TTortelGroups{{L"Post", {L"Containable", L"Tree"}}}));

    // Uses before components before helpers.
    const std::map<std::wstring, int> declared = pComponents->GetDeclaredNames(L"PostsController");
    const std::map<std::wstring, int> expected{
        {L"Post", CTortelComponentsSP::Uses},        {L"Comment", CTortelComponentsSP::Uses},
        {L"Html", CTortelComponentsSP::Uses},        {L"Email", CTortelComponentsSP::Components},
        {L"Auth", CTortelComponentsSP::Components},  {L"Cookie", CTortelComponentsSP::Components},
        {L"Form", CTortelComponentsSP::Components},  {L"Js", CTortelComponentsSP::Helpers}};
    EXPECT_EQ(declared, expected);
    EXPECT_TRUE(pComponents->GetDeclaredNames(L"postscontroller").empty()) << "class names match exactly";

    // Published into the shared stores.
    EXPECT_EQ(Docs().GetHelperStore().GetList(L"PostsController"), (VS{L"Html", L"Form", L"Html", L"Js"}));
    EXPECT_EQ(Docs().GetBehaviourStore().GetList(L"Post"), (VS{L"Containable", L"Tree"}));
    EXPECT_EQ(Docs().GetHelperStore().CopyAll().size(), 1u);
}

TEST_F(TortelStores, AChangedFileParsedAgainChangesItsParserButTheStoreKeepsTheFirstGroup)
{
    CFixtureProject project;
    Toggle()->trigger();
    QM::SDK::IDocument* pPosts = Open(project.Path("app/Controller/PostsController.php"));
    ASSERT_NE(pPosts, nullptr);
    ASSERT_TRUE(FullParse(pPosts));
    ASSERT_EQ(Docs().GetHelperStore().GetList(L"PostsController"), (VS{L"Html", L"Form", L"Html", L"Js"}));
    // Line 6 is the first helpers declaration: it goes.
    QM::Editor::IViewEdit* pEdit = pPosts->GetActiveView()->GetViewEdit();
    Edit(pEdit, QM::Base::CTextPoint(0, 6), QM::Base::CTextPoint(0, 7), L"");
    ASSERT_TRUE(FullParse(pPosts));
    EXPECT_EQ(ComponentsOf(pPosts)->GetMap(CTortelComponentsSP::Helpers), (TTortelGroups{{L"PostsController", {L"Html", L"Js"}}}));
    EXPECT_EQ(Docs().GetHelperStore().GetList(L"PostsController"), (VS{L"Html", L"Form", L"Html", L"Js"}))
        << "a group the store holds is not replaced by a merge";
}

TEST_F(TortelStores, GetHelpersLooksUpTheControllerAndEndsWithTheThreeDefaults)
{
    CTortelHelperStore store;
    store.Merge({{L"PostsController", {L"Html", L"Js"}}, {L"Controller", {L"Base"}}});
    store.Merge({{L"PostsController", {L"Other"}}, {L"UsersController", {L"Form"}}});
    const struct
    {
        const wchar_t* szName;
        VS expected;
    } aCases[] = {
        {L"Posts", {L"Html", L"Js", L"html", L"form", L"session"}},
        {L"PostsController", {L"Html", L"Js", L"html", L"form", L"session"}},
        {L"", {L"Base", L"html", L"form", L"session"}},
        {L"Users", {L"Form", L"html", L"form", L"session"}},
        {L"posts", {L"html", L"form", L"session"}},
        {L"MyControllerThing", {L"html", L"form", L"session"}},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(store.GetHelpers(c.szName), c.expected) << Win::ToUtf8(c.szName);
    store.ReplaceAll({{L"A", {L"x"}}});
    EXPECT_EQ(store.CopyAll(), (TTortelGroups{{L"A", {L"x"}}}));
    store.Clear();
    EXPECT_EQ(store.GetHelpers(L"Posts"), (VS{L"html", L"form", L"session"}));
}

// Takes the regions of a document's full pass, to feed them again on a thread of the test.
class CRegionRecorder final : public QM::SyntaxParser::IStateRegionHandler
{
public:
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override
    {
        if (range.m_nMode != QM::SyntaxParser::SChangedRange::Full)
            return false;
        std::lock_guard lock(m_lock);
        m_pReader = std::move(pReader);
        m_aPass.clear();
        return true;
    }
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override
    {
        return range.m_nMode == QM::SyntaxParser::SChangedRange::Full;
    }
    void OnParseEnd() override
    {
        std::lock_guard lock(m_lock);
        m_aRegions = m_aPass;
    }
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override
    {
        std::lock_guard lock(m_lock);
        m_aPass.push_back(region);
        return false;
    }
    std::wstring GetHandlerName() override { return L"RegionRecorder"; }
    std::vector<QM::SyntaxParser::SStateRegion> Regions()
    {
        std::lock_guard lock(m_lock);
        return m_aRegions;
    }
    std::shared_ptr<QM::SyntaxParser::IReader> Reader()
    {
        std::lock_guard lock(m_lock);
        return m_pReader;
    }

private:
    std::mutex m_lock;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    std::vector<QM::SyntaxParser::SStateRegion> m_aPass;
    std::vector<QM::SyntaxParser::SStateRegion> m_aRegions;
};

TEST_F(TortelStores, DeclaredNamesReadOnTheInterfaceThreadWhilePassesRunOnAWorker)
{
    CFixtureProject project;
    QM::SDK::IDocument* pPosts = Open(project.Path("app/Controller/PostsController.php"));
    ASSERT_NE(pPosts, nullptr);
    CRegionRecorder recorder;
    ParserOf(pPosts)->AddBackgroundConsumer(&recorder);
    ASSERT_TRUE(FullParse(pPosts));
    ParserOf(pPosts)->RemoveBackgroundConsumer(&recorder);
    const std::vector<QM::SyntaxParser::SStateRegion> aRegions = recorder.Regions();
    ASSERT_FALSE(aRegions.empty());

    auto pBehaviours = std::make_shared<CTortelNameStore>();
    auto pHelpers = std::make_shared<CTortelHelperStore>();
    CTortelComponentsSP parser(Parser().GetDefRegions(), pBehaviours, pHelpers);
    QM::SyntaxParser::SChangedRange full;
    full.m_nMode = QM::SyntaxParser::SChangedRange::Full;
    const auto pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(SynxOf(pPosts)->GetComponent(L"IReader"));
    const auto Pass = [&]
    {
        parser.OnParseBegin(full, pReader);
        for (const QM::SyntaxParser::SStateRegion& region : aRegions)
            if (parser.ReadsRegion(region.m_pRegion))
                parser.OnRegion(region);
        parser.OnParseEnd();
    };
    Pass();
    ASSERT_EQ(parser.GetDeclaredNames(L"PostsController").size(), 8u) << "the replayed pass reads the declarations";
    std::atomic<bool> bStop{false};
    std::atomic<int> nPasses{0};
    std::thread worker(
        [&]
        {
            while (!bStop)
            {
                Pass();
                ++nPasses;
                if (nPasses % 16 == 0)
                    pHelpers->Clear();
            }
        });
    int nSeen = 0;
    for (int i = 0; i < 3000 || nPasses < 50; ++i)
    {
        const std::map<std::wstring, int> names = parser.GetDeclaredNames(L"PostsController");
        // A reader sees the last whole pass: never a list half built.
        ASSERT_EQ(names.size(), 8u);
        ++nSeen;
        const VS aHelpers = pHelpers->GetHelpers(L"Posts");
        ASSERT_TRUE(aHelpers.size() == 3u || aHelpers.size() == 7u) << aHelpers.size();
    }
    bStop = true;
    worker.join();
    EXPECT_GT(nSeen, 0);
}

// A seeded run of generated declarations against what a simple reading of them gives.
TEST_F(TortelStores, GeneratedDeclarationsGiveWhatTheirListsNameSeed219)
{
    std::mt19937 random(219);
    const std::vector<std::string> aWords{"Html", "Form", "Auth", "Email", "Js", "Cookie", "Paginator", "Text"};
    const std::vector<std::pair<std::string, int>> aProperties{{"uses", CTortelComponentsSP::Uses},
                                                               {"components", CTortelComponentsSP::Components},
                                                               {"helpers", CTortelComponentsSP::Helpers},
                                                               {"actsAs", CTortelComponentsSP::Behaviours},
                                                               {"other", -1},
                                                               {"Helpers", -1}};
    std::string sText = "<?php\n";
    TTortelGroups expected[4];
    for (int nClass = 0; nClass < 12; ++nClass)
    {
        const std::string sClass = "Gen" + std::to_string(nClass) + "Controller";
        sText += "class " + sClass + " extends AppController\n{\n";
        for (int nDecl = 0; nDecl < 4; ++nDecl)
        {
            const auto& [sProperty, nKind] = aProperties[random() % aProperties.size()];
            const bool bShort = random() % 5 == 0;
            sText += std::string(random() % 2 ? "    var $" : "    public $") + sProperty + " = " + (bShort ? "[" : "array(");
            const int nItems = static_cast<int>(random() % 5);
            for (int n = 0; n < nItems; ++n)
            {
                const std::string& sWord = aWords[random() % aWords.size()];
                if (n > 0)
                    sText += ", ";
                switch (random() % 4)
                {
                case 0: // a value after the key: the key alone counts
                    sText += "'" + sWord + "' => array('x' => array('y', 'z'), 'w')";
                    break;
                case 1:
                    sText += "'" + sWord + "' => 'value'";
                    break;
                case 2: // something that is no name, before a name of the same element
                    sText += "42";
                    continue;
                default:
                    sText += "\"" + sWord + "\"";
                    break;
                }
                if (!bShort && nKind >= 0)
                    expected[nKind][Win::FromUtf8(sClass)].push_back(Win::FromUtf8(sWord));
            }
            sText += bShort ? "];\n" : ");\n";
        }
        sText += "    function f() { $x = array('Stray'); }\n}\n";
    }
    QM::Testing::CTempFolder folder("qm_tortel_generated");
    WriteFile(folder.Path() + "/Generated.php", sText);
    Toggle()->trigger();
    QM::SDK::IDocument* pDocument = Open(Win::FromUtf8(folder.Path() + "/Generated.php"));
    ASSERT_NE(pDocument, nullptr);
    ASSERT_TRUE(FullParse(pDocument));
    for (int nKind = 0; nKind < 4; ++nKind)
        EXPECT_EQ(ComponentsOf(pDocument)->GetMap(static_cast<CTortelComponentsSP::EKind>(nKind)), expected[nKind])
            << "kind " << nKind << " of\n"
            << sText;
}

// ---- The document and project hook-up --------------------------------------------------------

using TortelDocs = TortelTest;

TEST_F(TortelDocs, WithoutAProjectOnlyTheSwitchGivesTheParserAndOnlyToDocumentsOpenedAfterIt)
{
    CFixtureProject project;
    QM::SDK::IDocument* pBefore = Open(project.Path("app/Controller/PostsController.php"));
    ASSERT_NE(pBefore, nullptr);
    EXPECT_EQ(ComponentsOf(pBefore), nullptr) << "no project, switch off";
    Toggle()->trigger();
    EXPECT_EQ(ComponentsOf(pBefore), nullptr) << "an open document is not revisited";
    QM::SDK::IDocument* pAfter = Open(project.Path("app/Model/Post.php"));
    ASSERT_NE(pAfter, nullptr);
    EXPECT_EQ(SynxOf(pAfter)->GetComponents(L"CTortelComponentsSP").size(), PhpParsersOf(*SynxOf(pAfter)));
    Toggle()->trigger();
    EXPECT_NE(ComponentsOf(pAfter), nullptr) << "switched off, the document keeps its support";
    ASSERT_TRUE(FullParse(pAfter));
    EXPECT_EQ(ComponentsOf(pAfter)->GetMap(CTortelComponentsSP::Behaviours).size(), 1u) << "and it still reads";
}

TEST_F(TortelDocs, AProjectWithTheFrameworkFolderIsATortelProjectAndAnyOtherIsNot)
{
    const struct
    {
        const char* szMarker;
        const char* szFile;
        int nExpected;
    } aCases[] = {
        {"tortel", "tortel/tortel.php", 1},     {"lib/tortel", "lib/tortel/tortel.php", 1},
        {"lib/Tortel", "lib/Tortel/x.php", 1},  {"Tortel", "Tortel/x.php", 1},
        {"", "lib/other/x.php", 0},             {"", "lib/tortel.php", 0},
        {"", "vendor/tortel/x.php", 0},
    };
    for (const auto& c : aCases)
    {
        CFixtureProject project("");
        project.Write(c.szFile, "<?php\n");
        Project().OpenProject(project.ProjectFile());
        ASSERT_TRUE(Project().IsOpened());
        EXPECT_EQ(Docs().IsFrameworkProject(), c.nExpected) << c.szFile;
        Project().CloseProject(false);
        EXPECT_EQ(Docs().IsFrameworkProject(), 0);
    }
}

TEST_F(TortelDocs, InAProjectPhpDocumentsGetTheParserViewsTheHelperSlotAndTheyKeepItAfterClose)
{
    CFixtureProject project;
    // The steps by document: the project's run announces the documents it parsed too.
    std::map<const QM::SyntaxParser::ISynxDocument*, VS> steps;
    const STortelDocSlots saved = Docs().Slots();
    Docs().Slots().componentsHandler = [&](STortelDocContext& context)
    {
        EXPECT_NE(context.pComponents, nullptr);
        steps[context.pDocument.get()].push_back(L"components:" + context.pPhpParser->GetLanguage());
    };
    Docs().Slots().viewHelpersHandler = [&](STortelDocContext& context)
    {
        steps[context.pDocument.get()].push_back(
            L"views:" + std::filesystem::path(context.pDocument->GetPathName()).filename().wstring());
    };
    OpenAndWaitForTheRun(project.ProjectFile());
    ASSERT_EQ(Docs().IsFrameworkProject(), 1);
    // A document of the run may have stood at the address a new one takes.
    steps.clear();
    QM::SDK::IDocument* pController = Open(project.Path("app/Controller/PostsController.php"));
    ASSERT_NE(pController, nullptr);
    const std::size_t nPhp = PhpParsersOf(*SynxOf(pController));
    EXPECT_EQ(SynxOf(pController)->GetComponents(L"CTortelComponentsSP").size(), nPhp);
    EXPECT_EQ(steps[SynxOf(pController).get()], VS(nPhp, L"components:PHP"));
    steps.clear();
    QM::SDK::IDocument* pView = Open(project.Path("app/View/Posts/index.ctp"));
    ASSERT_NE(pView, nullptr);
    const std::size_t nViewPhp = PhpParsersOf(*SynxOf(pView));
    ASSERT_GE(nViewPhp, 1u);
    VS aExpected;
    for (std::size_t i = 0; i < nViewPhp; ++i)
        aExpected.insert(aExpected.end(), {L"components:PHP", L"views:index.ctp"});
    EXPECT_EQ(steps[SynxOf(pView).get()], aExpected);

    // Stores filled by the parses; closing the project empties both; the documents keep theirs
    // (a document the close leaves open, or one that someone still holds).
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pHeld = SynxOf(pController);
    Docs().GetBehaviourStore().Merge({{L"Post", {L"Containable"}}});
    Docs().GetHelperStore().Merge({{L"PostsController", {L"Html"}}});
    Project().CloseProject(false);
    EXPECT_TRUE(Docs().GetBehaviourStore().CopyAll().empty());
    EXPECT_TRUE(Docs().GetHelperStore().CopyAll().empty());
    EXPECT_EQ(pHeld->GetComponents(L"CTortelComponentsSP").size(), nPhp);
    QM::SDK::IDocument* pAfter = Open(project.Path("app/Model/Post.php"));
    ASSERT_NE(pAfter, nullptr);
    EXPECT_EQ(ComponentsOf(pAfter), nullptr) << "no project, switch off";
    Docs().Slots() = saved;
}

TEST_F(TortelDocs, SwitchingOffOutsideAProjectEmptiesTheStoresAndInsideLeavesThem)
{
    Toggle()->trigger();
    Docs().GetHelperStore().Merge({{L"PostsController", {L"Html"}}});
    Toggle()->trigger();
    EXPECT_TRUE(Docs().GetHelperStore().CopyAll().empty());
    CFixtureProject project;
    Project().OpenProject(project.ProjectFile());
    Toggle()->trigger();
    // A group no file of the project declares: the project's parse merges its own beside it.
    Docs().GetHelperStore().Merge({{L"ElsewhereController", {L"Html"}}});
    Toggle()->trigger();
    EXPECT_EQ(Docs().GetHelperStore().GetList(L"ElsewhereController"), VS{L"Html"});
}

TEST_F(TortelDocs, AfterShutdownNoSignalReachesThePlugin)
{
    CFixtureProject project;
    Plugin()->OnShutdown();
    EXPECT_FALSE(Docs().IsConnected());
    OpenAndWaitForTheRun(project.ProjectFile());
    EXPECT_EQ(Docs().IsFrameworkProject(), 0) << "the project's open reached nothing";
    EXPECT_TRUE(Docs().GetBehaviourStore().CopyAll().empty()) << "the run's files got no parser";
    Project().CloseProject(false);
    EXPECT_EQ(project.ProjectText().find("torteldata"), std::string::npos) << "nothing written";
    Plugin()->InitPlugin(&Host().Get());
    EXPECT_TRUE(Docs().IsConnected());
}

// ---- The torteldata project cache -------------------------------------------------------------

using TortelCache = TortelTest;

TEST_F(TortelCache, ANewProjectIsParsedWholeUntilClosedOnceThenTheElementFillsTheStores)
{
    CFixtureProject project;
    OpenAndWaitForTheRun(project.ProjectFile());
    EXPECT_TRUE(Docs().GetCache().IsRebuildNeeded(project.Path("app/Model/Post.php")));
    // The run's worker parsed the files unopened, and their parsers filled the stores.
    EXPECT_EQ(Docs().GetBehaviourStore().GetList(L"Post"), (VS{L"Containable", L"Tree"}));
    EXPECT_EQ(Docs().GetHelperStore().GetList(L"PostsController"), (VS{L"Html", L"Form", L"Html", L"Js"}));
    Project().CloseProject(false);
    const std::string sProject = project.ProjectText();
    EXPECT_NE(sProject.find("<torteldata>\n<behaviors name=\"Post\">\n<behavior name=\"Containable\"/>\n"
                            "<behavior name=\"Tree\"/>\n</behaviors>\n<helpers name=\"PostsController\">\n"),
              std::string::npos)
        << sProject;

    // Opened again: the element, with no file parsed again for it. A name changed in the file
    // tells where the stores' lists came from.
    std::string sChanged = sProject;
    sChanged.replace(sChanged.find("\"Containable\""), 13, "\"FromTheFile\"");
    project.Write("site.qmpprj", sChanged);
    OpenAndWaitForTheRun(project.ProjectFile());
    EXPECT_FALSE(Docs().GetCache().IsRebuildNeeded(project.Path("app/Model/Post.php")));
    EXPECT_EQ(Parser().GetCodeStructure()->MustReparse(project.Path("app/Model/Post.php")), 0);
    EXPECT_EQ(Docs().GetBehaviourStore().GetList(L"Post"), (VS{L"FromTheFile", L"Tree"}));
    Project().CloseProject(false);
}

TEST_F(TortelCache, TheElementIsWrittenGroupByGroupInNameOrderOneTagALine)
{
    EXPECT_EQ(CTortelCSManager::FormatElement({{L"B", {L"b1"}}, {L"A", {L"a2", L"a1"}}, {L"E", {}}}, {{L"H", {L"h"}}}),
              L"<torteldata>\n<behaviors name=\"A\">\n<behavior name=\"a2\"/>\n<behavior name=\"a1\"/>\n</behaviors>\n"
              L"<behaviors name=\"B\">\n<behavior name=\"b1\"/>\n</behaviors>\n<behaviors name=\"E\">\n</behaviors>\n"
              L"<helpers name=\"H\">\n<helper name=\"h\"/>\n</helpers>\n</torteldata>\n");
}

TEST_F(TortelCache, ReadingTheElementKeepsTheFirstGroupOfANameAndDropsEmptyOnes)
{
    const struct
    {
        const wchar_t* szMarkup;
        TTortelGroups behaviours;
        TTortelGroups helpers;
        bool bRebuild;
    } aCases[] = {
        {L"<torteldata><helpers name=\"P\"><helper name=\"a\"/></helpers><helpers name=\"P\"><helper name=\"b\"/></helpers></torteldata>",
         {}, {{L"P", {L"a"}}}, false},
        {L"<torteldata><helpers name=\"P\"></helpers><behaviors name=\"M\"><behavior name=\"x\"/></behaviors></torteldata>",
         {{L"M", {L"x"}}}, {}, false},
        // Whatever its tag, a name counts for the group around it.
        {L"<torteldata><behaviors name=\"M\"><helper name=\"h\"/><behavior name=\"b\"/></behaviors></torteldata>",
         {{L"M", {L"h", L"b"}}}, {}, false},
        {L"<torteldata/>", {}, {}, false},
        {L"<torteldata>\n</torteldata>\n", {}, {}, false},
        // Not read whole: the stores stay, and every file is parsed again.
        {L"<torteldata><helpers name=\"P\"><helper name=\"a\"/>", {{L"Old", {L"o"}}}, {{L"Old", {L"o"}}}, true},
        {L"", {{L"Old", {L"o"}}}, {{L"Old", {L"o"}}}, true},
    };
    for (const auto& c : aCases)
    {
        auto pBehaviours = std::make_shared<CTortelNameStore>();
        auto pHelpers = std::make_shared<CTortelHelperStore>();
        pBehaviours->Merge({{L"Old", {L"o"}}});
        pHelpers->Merge({{L"Old", {L"o"}}});
        CTortelCSManager cache;
        cache.Init(&Host().Get(), pBehaviours, pHelpers);
        cache.Disconnect();
        cache.LoadMarkup(c.szMarkup);
        EXPECT_EQ(pBehaviours->CopyAll(), c.behaviours) << Win::ToUtf8(c.szMarkup);
        EXPECT_EQ(pHelpers->CopyAll(), c.helpers) << Win::ToUtf8(c.szMarkup);
        EXPECT_EQ(cache.IsRebuildNeeded(L"x.php"), c.bRebuild) << Win::ToUtf8(c.szMarkup);
    }
}

TEST_F(TortelCache, NamesWithMarkupCharactersAndAFourByteCharacterRoundTripAcrossAReopen)
{
    CFixtureProject project;
    OpenAndWaitForTheRun(project.ProjectFile());
    const TTortelGroups odd{{L"Q\"uote<Tag>&Amp", {L"a\"b", L"<c>", L"&amp;", L"\U0001F422 tortoise", L"'single'"}},
                            {L"Post", {L"Containable", L"Tree"}}};
    Docs().GetBehaviourStore().ReplaceAll(odd);
    Docs().GetHelperStore().ReplaceAll({{L"\U0001F422Controller", {L"\U0001F422"}}});
    Project().CloseProject(false);
    ASSERT_NE(project.ProjectText().find("<torteldata>"), std::string::npos) << "the write was not dropped";
    OpenAndWaitForTheRun(project.ProjectFile());
    EXPECT_EQ(Docs().GetBehaviourStore().CopyAll(), odd);
    EXPECT_EQ(Docs().GetHelperStore().GetList(L"\U0001F422Controller"), VS{L"\U0001F422"});
    Project().CloseProject(false);
}

TEST_F(TortelCache, AProjectThatIsNoTortelProjectGetsNoElementAndNoParseForOne)
{
    CFixtureProject project("");
    OpenAndWaitForTheRun(project.ProjectFile());
    EXPECT_FALSE(Docs().GetCache().IsRebuildNeeded(project.Path("app/Model/Post.php")));
    Project().CloseProject(false);
    EXPECT_EQ(project.ProjectText().find("torteldata"), std::string::npos);
}

// A close that begins before the opening's run read the element, with the read coming between
// the close's first step and the emptying of the stores: the order the worker and the window's
// thread can take when the run starts just as the project closes. Driven here step by step on
// the host's own cache and stores.
TEST_F(TortelCache, AReadThatComesAfterTheCloseBeganLeavesTheElementAsTheFileHasIt)
{
    CFixtureProject project;
    for (int i = 0; i < 20; ++i)
        project.Write("app/Model/Gen" + std::to_string(i) + ".php",
                      "<?php\nclass Gen" + std::to_string(i) + " extends AppModel\n{\n    var $actsAs = array('Containable');\n}\n");
    OpenAndWaitForTheRun(project.ProjectFile());
    Project().CloseProject(false);
    ASSERT_NE(project.ProjectText().find("<behaviors name=\"Gen0\">"), std::string::npos);

    // The run's read coming late, between the close's first step and the stores' emptying, or
    // not at all before the close.
    for (const bool bLateRead : {true, false})
    {
        OpenAndWaitForTheRun(project.ProjectFile());
        CTortelCSManager& cache = Docs().GetCache();
        cache.OnProjectOpened(&Project()); // a new opening whose run has not read the element yet
        cache.OnProjectClosing();
        if (bLateRead)
            cache.Load();
        Docs().GetBehaviourStore().Clear();
        Docs().GetHelperStore().Clear();
        cache.Save();
        Project().CloseProject(false);
        const std::string sText = project.ProjectText();
        EXPECT_NE(sText.find("<behaviors name=\"Gen0\">"), std::string::npos) << "late read " << bLateRead << sText;
        EXPECT_NE(sText.find("<behaviors name=\"Gen19\">"), std::string::npos) << "late read " << bLateRead;
    }

    OpenAndWaitForTheRun(project.ProjectFile());
    EXPECT_EQ(Docs().GetBehaviourStore().GetList(L"Gen19"), VS{L"Containable"});
}

// The cache's read on a worker against its write and clear, a thousand times, is
// TortelRace.TheCacheReadOnAWorkerAgainstItsWriteAndClearAThousandTimes (also under ThreadSanitizer).

TEST_F(TortelCache, ClosingWhileTheProjectParseRunsLeavesAWholeElement)
{
    CFixtureProject project;
    for (int i = 0; i < 300; ++i)
        project.Write("app/Model/Gen" + std::to_string(i) + ".php",
                      "<?php\nclass Gen" + std::to_string(i) + " extends AppModel\n{\n    var $actsAs = array('Containable');\n}\n");
    // Closed during the first fill, or before the parse read anything: no element, and the next
    // opening parses every file again.
    for (int i = 0; i < 4; ++i)
    {
        Project().OpenProject(project.ProjectFile());
        QM::Testing::Pump(i * 3);
        Project().CloseProject(false);
        const std::string sText = project.ProjectText();
        if (sText.find("<torteldata>") != std::string::npos)
        {
            ASSERT_NE(sText.find("<behaviors name=\"Gen299\">"), std::string::npos) << "a written element is whole";
        }
    }
    OpenAndWaitForTheRun(project.ProjectFile());
    Project().CloseProject(false);
    ASSERT_NE(project.ProjectText().find("<behaviors name=\"Gen299\">"), std::string::npos);
    for (int i = 0; i < 8; ++i)
    {
        Project().OpenProject(project.ProjectFile());
        QM::Testing::Pump(i * 5);
        Project().CloseProject(false);
        const std::string sText = project.ProjectText();
        ASSERT_NE(sText.find("<behaviors name=\"Gen0\">"), std::string::npos) << "run " << i;
        ASSERT_NE(sText.find("<behaviors name=\"Gen299\">"), std::string::npos) << "run " << i;
        ASSERT_NE(sText.find("</torteldata>"), std::string::npos) << "run " << i;
    }
    OpenAndWaitForTheRun(project.ProjectFile());
    EXPECT_FALSE(Docs().GetCache().IsRebuildNeeded(L"x.php")) << "the element read back whole";
    EXPECT_EQ(Docs().GetBehaviourStore().GetList(L"Gen299"), VS{L"Containable"});
}

} // namespace
