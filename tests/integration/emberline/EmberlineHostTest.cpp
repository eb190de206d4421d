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
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Plugins/Emberline/Components/AutoComplete/EMACItem.h"
#include "Plugins/Emberline/Components/SemanticParser/EMLoadClassSP.h"
#include "Plugins/Emberline/EmberlineComponent.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Shell.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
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

} // namespace
