// The Strata plug-in's project wiring in the running program: fixture Strata projects opened
// through the real project manager, their files opened in the editor and parsed by the real PHP
// lexer on their parser's worker, the task, actions and front-controller parsers the wiring hangs
// on them filling the plug-in's stores, and the code model's project parse asking the plug-in's
// loader which cached files it must parse again.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/WordPressKit.h"
#include "Plugins/Strata/Components/StrataComponent.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using LS = std::list<std::wstring>;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_strata_docs");

CStrataComponent* Plugin()
{
    return dynamic_cast<CStrataComponent*>(Host().Get().GetPlugin(L"Strata Plugin"));
}

CStrataDocManager& Docs()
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

void WriteFile(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}

QM::SDK::IDocument* Open(const std::wstring& sPath)
{
    return Host().Get().GetDocManager()->OpenDocument(sPath, nullptr, true);
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IDocument* pHost)
{
    if (!pHost)
        return nullptr;
    try
    {
        return Parser().GetSynxDocManager()->GetDocument(pHost);
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

std::shared_ptr<QM::SyntaxParser::IParser> ParserOf(QM::SDK::IDocument* pHost)
{
    return std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(SynxOf(pHost)->GetComponent(L"IParser"));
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

QM::Editor::IViewEdit* EditOf(QM::SDK::IDocument* pHost)
{
    auto* pView = pHost ? pHost->GetActiveView() : nullptr;
    return pView ? pView->GetViewEdit() : nullptr;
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

// The parts the wiring hung on a document: "T" task parser, "A" actions parser, "W" front
// controller parser, in that order ("" for none or no parser document).
std::wstring PartsOf(QM::SDK::IDocument* pHost)
{
    const auto pDocument = SynxOf(pHost);
    if (!pDocument)
        return {};
    std::wstring s;
    if (!pDocument->GetComponents(L"CStrataTasksSynx").empty())
        s += L"T";
    if (!pDocument->GetComponents(L"CStrataActionsParser").empty())
        s += L"A";
    if (!pDocument->GetComponents(L"CStrataAppsSynx").empty())
        s += L"W";
    return s;
}

std::vector<SStConsoleTask> AllTasks()
{
    std::vector<SStConsoleTask> a;
    Plugin()->GetTaskStore().GetAllTasks(a);
    return a;
}

LS Applications()
{
    LS a;
    Plugin()->GetApplicationStore().GetApplications(a);
    return a;
}

LS Environments()
{
    LS a;
    Plugin()->GetApplicationStore().GetEnvironments(a);
    return a;
}

LS Variables(const std::wstring& sPath, const std::wstring& sAction)
{
    LS a;
    Plugin()->GetActionStore().GetActionVariables(sPath, sAction, a);
    return a;
}

// ---- Fixtures, in our own words ---------------------------------------------------------------

const char* const kCacheClearTask = R"(<?php
/**
 * Empties the cache folders of the project.
 */
class CacheClearTask extends stBaseTask
{
  protected function configure()
  {
    $this->addArguments(array(
      new stCommandArgument('type', stCommandArgument::OPTIONAL, 'The kind of cache to clear', 'all'),
    ));
    $this->addOptions(array(
      new stCommandOption('app', null, stCommandOption::PARAMETER_OPTIONAL, 'The application name'),
      new stCommandOption('env', 'e', stCommandOption::PARAMETER_REQUIRED, 'The environment', 'dev'),
    ));
    $this->namespace = 'cache';
    $this->name = 'clear';
    $this->briefDescription = 'Clears the cache';
    $this->detailedDescription = <<<EOF
The [cache:clear|INFO] task empties the cache.
EOF;
  }

  protected function execute($arguments = array(), $options = array())
  {
    $this->logSection('cache', 'cleared');
  }
}
)";

const char* const kBlogActions = R"(<?php
class blogActions extends stActions
{
  public function preExecute()
  {
    $this->menu = 'top';
  }

  public function executeIndex(stWebRequest $request)
  {
    $this->posts = PostTable::getInstance()->findAll();
    if ($request->hasParameter('page')) {
      $this->page = (int) $request->getParameter('page');
    }
    $this->total = count($this->posts);
  }

  public function executeShow(stWebRequest $request)
  {
    $this->post = PostTable::getInstance()->find($request->getParameter('id'));
    $this->comments = $this->post->getComments();
    $this->post = $this->post;
    $this->forward404Unless($this->post);
  }

  public function listAction()
  {
    $this->archive = true;
  }

  public function execute($request)
  {
    $this->never = 1;
  }

  public function Action()
  {
    $this->neither = 1;
  }

  public function executeEmpty()
  {
    return stView::NONE;
  }
}
)";

const char* const kFrontDev = R"(<?php
require_once(dirname(__FILE__).'/../config/ProjectConfiguration.class.php');

$configuration = ProjectConfiguration::getApplicationConfiguration('frontend', 'dev', true);
stContext::createInstance($configuration)->dispatch();
)";

const char* const kShowSuccess = "<h1><?php echo $post->getTitle() ?></h1>\n";

// A Strata project of the legacy layout ("strata" at its root) or of the new one, in a temporary
// folder of its own, with its project file.
class CStrataSite
{
public:
    explicit CStrataSite(bool bLegacy = true)
    {
        if (bLegacy)
        {
            Write("strata/VERSION", "1.4\n");
            Write("apps/frontend/modules/blog/actions/actions.class.php", kBlogActions);
            Write("apps/frontend/modules/blog/templates/showSuccess.php", kShowSuccess);
            Write("lib/task/CacheClearTask.class.php", kCacheClearTask);
            Write("web/frontend_dev.php", kFrontDev);
        }
        else
        {
            std::filesystem::create_directories(File("app/Resources/views"));
            Write("src/Shop/CartBundle/Controller/DefaultController.php",
                  "<?php\nnamespace Shop\\CartBundle\\Controller;\n\nclass DefaultController\n{\n"
                  "    public function indexAction()\n    {\n        $this->cart = array();\n    }\n}\n");
            Write("web/app.php", kFrontDev);
        }
        Write("site.qmpprj",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) const { WriteFile(File(sRelative), sText); }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }
    std::wstring ProjectFile() const { return Path("site.qmpprj"); }

private:
    QM::Testing::CTempFolder m_folder{"qm_strata_site"};
};

// Opens the project and waits for the code model's run over it.
void OpenAndWaitForTheRun(const std::wstring& sProjectFile)
{
    bool bParsed = false;
    boost::signals2::scoped_connection parsed =
        Parser().GetCodeStructure()->sigProjectParsed.connect([&bParsed] { bParsed = true; });
    Project().OpenProject(sProjectFile);
    ASSERT_TRUE(Project().IsOpened());
    ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 60000)) << "the project's run ends";
    Pump();
}

void CloseProject()
{
    if (Project().IsOpened())
        Project().CloseProject(false);
    Pump();
}

bool StoresEmpty()
{
    return AllTasks().empty() && Plugin()->GetActionStore().IsEmpty() && Applications().empty() && Environments().empty();
}

class StrataDocsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Strata.so from the program's Plugins/"; }
    void TearDown() override
    {
        Docs().SetEveryPathWired(false);
        Docs().TemplateSlot() = nullptr;
        Host().Get().GetDocManager()->CloseAll()->Close();
        CloseProject();
    }
};

// ---- The wiring -------------------------------------------------------------------------------

using StrataWiring = StrataDocsTest;

TEST_F(StrataWiring, TheProjectKindFollowsTheMarkersInTheirOrderAndClosingEmptiesEverything)
{
    struct SCase
    {
        std::vector<const char*> aFiles;
        std::vector<const char*> aFolders;
        int nKind;
    } aCases[] = {
        {{}, {"app/Resources/views"}, 2},
        {{"app/StrataRequirements.php"}, {}, 2},
        {{}, {"vendor/strata", "strata"}, 2},
        {{"strata"}, {}, 1}, // a file counts as a folder does
        {{"Strata/x.php", "app/Resources/views.php"}, {"vendor/Strata"}, -1},
        {{}, {}, -1},
    };
    for (const SCase& c : aCases)
    {
        QM::Testing::CTempFolder folder("qm_strata_kind");
        const std::string sSite = folder.Path() + "/site";
        for (const char* sz : c.aFiles)
            WriteFile(sSite + "/" + sz, "<?php\n");
        for (const char* sz : c.aFolders)
            std::filesystem::create_directories(sSite + "/" + sz);
        WriteFile(sSite + "/site.qmpprj",
                  "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
        OpenAndWaitForTheRun(Win::FromUtf8(sSite + "/site.qmpprj"));
        EXPECT_EQ(Docs().GetProjectKind(), c.nKind) << (c.aFiles.empty() ? "" : c.aFiles.front());
        EXPECT_EQ(Docs().IsStrataProject(), c.nKind > 0 ? 1 : 0);
        CloseProject();
        EXPECT_EQ(Docs().GetProjectKind(), -1);
    }

    // The stores filled by a project's files are empty once it closes.
    CStrataSite site;
    OpenAndWaitForTheRun(site.ProjectFile());
    for (const char* sz : {"lib/task/CacheClearTask.class.php", "apps/frontend/modules/blog/actions/actions.class.php",
                           "web/frontend_dev.php"})
        ASSERT_TRUE(FullParse(Open(site.Path(sz)))) << sz;
    EXPECT_EQ(AllTasks().size(), 1u);
    EXPECT_FALSE(Plugin()->GetActionStore().IsEmpty());
    EXPECT_EQ(Applications(), (LS{L"frontend"}));
    Host().Get().GetDocManager()->CloseAll()->Close();
    CloseProject();
    EXPECT_EQ(Docs().GetProjectKind(), -1);
    EXPECT_TRUE(StoresEmpty());
}

TEST_F(StrataWiring, EachKindOfPathGetsItsPartsAndTheNearMissesNothing)
{
    CStrataSite site;
    struct SCase
    {
        const char* szPath;
        const wchar_t* szParts;
        bool bTemplate;
    } aCases[] = {
        {"lib/task/CacheClearTask.class.php", L"T", false},
        {"lib/task/Task.class.php.bak", L"", false},
        {"apps/frontend/modules/blog/actions/actions.class.php", L"A", false},
        // Letter case does not matter in the names of actions and task files.
        {"apps/frontend/modules/blog/Actions/Actions.class.php", L"A", false},
        {"apps/frontend/modules/news/actions/ACTIONS.CLASS.PHP", L"A", false},
        {"lib/task/PurgeTASK.class.php", L"T", false},
        {"apps/frontend/modules/blog/actions/components.class.php", L"", false},
        {"apps/frontend/modules/blog/templates/indexSuccess.php", L"", true},
        {"apps/frontend/modules/blog/templates/index.php", L"", false},
        {"web/frontend_dev.php", L"W", false},
        {"web/css/main.css", L"", false},
        {"web/batch/myTask.class.php", L"TW", false},
        // The first "Task.class.php" does not end the path.
        {"lib/Task.class.php/oneTask.class.php", L"", false},
        // ".php" last ends the path under web/, and a name ending so elsewhere is no front controller.
        {"web/index.php.orig", L"", false},
        {"lib/web.php", L"", false},
    };
    for (const SCase& c : aCases)
        site.Write(c.szPath, "<?php\n// " + std::string(c.szPath) + "\n");
    int nTemplates = 0;
    std::wstring sTemplatePath;
    Docs().TemplateSlot() = [&](SStrataTemplateContext& context)
    {
        ++nTemplates;
        sTemplatePath = context.pDocument->GetPathName();
        EXPECT_NE(context.pCompletion, nullptr);
        EXPECT_EQ(context.pActions, &Plugin()->GetActionStore());
        EXPECT_EQ(context.pApp, &Host().Get());
    };
    OpenAndWaitForTheRun(site.ProjectFile());
    Pump(100);
    EXPECT_EQ(nTemplates, 0) << "the project parse's templates have no editor to complete in";
    for (const SCase& c : aCases)
    {
        const int nBefore = nTemplates;
        QM::SDK::IDocument* pHost = Open(site.Path(c.szPath));
        ASSERT_NE(pHost, nullptr) << c.szPath;
        EXPECT_EQ(PartsOf(pHost), c.szParts) << c.szPath;
        EXPECT_EQ(nTemplates - nBefore, c.bTemplate ? 1 : 0) << c.szPath;
        if (c.bTemplate)
        {
            EXPECT_EQ(sTemplatePath, site.Path(c.szPath));
        }
    }
}

TEST_F(StrataWiring, ADocumentOpenedBeforeTheProjectGetsNothingThenOrAfter)
{
    CStrataSite site;
    QM::SDK::IDocument* pEarly = Open(site.Path("lib/task/CacheClearTask.class.php"));
    ASSERT_NE(SynxOf(pEarly), nullptr);
    EXPECT_EQ(PartsOf(pEarly), L"");
    OpenAndWaitForTheRun(site.ProjectFile());
    ASSERT_TRUE(FullParse(pEarly));
    EXPECT_EQ(PartsOf(pEarly), L"") << "an open document is not revisited";
    QM::SDK::IDocument* pLater = Open(site.Path("web/frontend_dev.php"));
    EXPECT_EQ(PartsOf(pLater), L"W");
    // A project that is no Strata project wires nothing.
    Host().Get().GetDocManager()->CloseAll()->Close();
    CloseProject();
    CStrataSite plain(false);
    std::filesystem::remove_all(plain.File("app"));
    plain.Write("lib/task/OtherTask.class.php", "<?php\n");
    OpenAndWaitForTheRun(plain.ProjectFile());
    EXPECT_EQ(PartsOf(Open(plain.Path("lib/task/OtherTask.class.php"))), L"");
    EXPECT_EQ(PartsOf(Open(plain.Path("web/app.php"))), L"");
}

// ---- The code-structure loader --------------------------------------------------------------

using StrataLoader = StrataDocsTest;

TEST_F(StrataLoader, OnlyALegacyProjectsTaskActionsAndWebFilesAreParsedAgain)
{
    struct SCase
    {
        const char* szPath;
        int nLegacy;
    } aCases[] = {
        {"lib/task/myTask.class.php", 1},
        {"apps/frontend/modules/blog/actions/actions.class.php", 1},
        {"web/index.php.orig", 1},
        {"web/frontend_dev.php", 1},
        {"apps/frontend/modules/blog/actions/components.class.php", 0},
        {"lib/task/Task.class.php/myTask.class.php", 0},
        // Spelt in another case on disk, the files the wiring gives a parser all the same.
        {"apps/frontend/modules/blog/Actions.class.php", 1},
        {"lib/task/cacheTASK.CLASS.php", 1},
        {"web/css/main.css", 0},
        {"lib/model/Post.php", 0},
    };
    CStrataSite modern(false);
    OpenAndWaitForTheRun(modern.ProjectFile());
    EXPECT_EQ(Docs().GetProjectKind(), 2);
    for (const SCase& c : aCases)
        EXPECT_EQ(Docs().GetLoader().MustReparse(modern.Path(c.szPath)), 0) << c.szPath;
    CloseProject();

    CStrataSite legacy;
    OpenAndWaitForTheRun(legacy.ProjectFile());
    for (const SCase& c : aCases)
    {
        EXPECT_EQ(Docs().GetLoader().MustReparse(legacy.Path(c.szPath)), c.nLegacy) << c.szPath;
        // The code model's own question, every plug-in answering.
        if (c.nLegacy)
        {
            EXPECT_EQ(Parser().GetCodeStructure()->MustReparse(legacy.Path(c.szPath)), 1) << c.szPath;
        }
    }
    // Written with the other separator, the same answers.
    std::wstring sBackslashed = legacy.Path("lib/task/myTask.class.php");
    std::replace(sBackslashed.begin(), sBackslashed.end(), L'/', L'\\');
    EXPECT_EQ(Docs().GetLoader().MustReparse(sBackslashed), 1);
}

TEST_F(StrataLoader, ASecondProjectParseReadsTheLegacyFilesAgainAndNoneOfANewLayoutProject)
{
    struct SAsked
    {
        std::wstring sPath;
        int nAnswer;
    };
    std::mutex lock;
    std::vector<SAsked> aAsked;
    QM::SyntaxParser::ICodeStructure& model = *Parser().GetCodeStructure();
    boost::signals2::scoped_connection probe = model.MustReparse.connect(
        [&](const std::wstring& sPath)
        {
            std::lock_guard guard(lock);
            aAsked.push_back({sPath, Docs().GetLoader().MustReparse(sPath)});
            return 0;
        });
    const auto Forced = [&]
    {
        std::lock_guard guard(lock);
        VS a;
        for (const SAsked& asked : aAsked)
            if (asked.nAnswer)
                a.push_back(std::filesystem::path(asked.sPath).filename().wstring());
        std::sort(a.begin(), a.end());
        aAsked.clear();
        return a;
    };

    CStrataSite legacy;
    // The first run fills the cache and, through the parsers the run's files get, the stores.
    OpenAndWaitForTheRun(legacy.ProjectFile());
    ASSERT_EQ(AllTasks().size(), 1u) << "the project parse's file got its task parser";
    EXPECT_EQ(Applications(), (LS{L"frontend"}));
    EXPECT_EQ(Variables(legacy.Path("apps/frontend/modules/blog/actions/actions.class.php"), L"show"),
              (LS{L"post", L"comments", L"post"}));
    CloseProject();
    ASSERT_TRUE(StoresEmpty());
    Forced();

    // The second run reads the other files from their cache entries, and these three afresh:
    // their parsers fill the stores again.
    OpenAndWaitForTheRun(legacy.ProjectFile());
    EXPECT_EQ(Forced(), (VS{L"CacheClearTask.class.php", L"actions.class.php", L"frontend_dev.php"}));
    EXPECT_EQ(AllTasks().size(), 1u);
    EXPECT_EQ(Applications(), (LS{L"frontend"}));
    EXPECT_EQ(Environments(), (LS{L"dev"}));
    CloseProject();

    CStrataSite modern(false);
    OpenAndWaitForTheRun(modern.ProjectFile());
    CloseProject();
    Forced();
    OpenAndWaitForTheRun(modern.ProjectFile());
    EXPECT_EQ(Forced(), VS{});
}

// ---- The task parser --------------------------------------------------------------------------

using StrataTasks = StrataDocsTest;

// The tasks one file gives, parsed as the editor parses it after opening.
std::vector<SStConsoleTask> TasksOf(const CStrataSite& site, const std::string& sRelative, const std::string& sText)
{
    site.Write(sRelative, sText);
    QM::SDK::IDocument* pHost = Open(site.Path(sRelative));
    EXPECT_EQ(PartsOf(pHost), L"T") << sRelative;
    EXPECT_TRUE(FullParse(pHost));
    std::vector<SStConsoleTask> a = AllTasks();
    pHost->Close();
    Pump();
    Plugin()->GetTaskStore().Clear();
    return a;
}

std::string Configure(const std::string& sClass, const std::string& sBody)
{
    return "<?php\nclass " + sClass + " extends stBaseTask\n{\n  protected function configure()\n  {\n" + sBody +
           "  }\n}\n";
}

TEST_F(StrataTasks, TheTaskClassesOfRealFilesGiveTheirTasks)
{
    CStrataSite site;
    OpenAndWaitForTheRun(site.ProjectFile());
    Plugin()->GetTaskStore().Clear();

    SStConsoleTask cacheClear;
    cacheClear.sNamespace = L"cache";
    cacheClear.sName = L"clear";
    cacheClear.sBriefDescription = L"Clears the cache";
    cacheClear.sDetailedDescription = L"The [cache:clear|INFO] task empties the cache.\n";
    cacheClear.aArguments = {{L"type", L"OPTIONAL", L"The kind of cache to clear", L"all"}};
    cacheClear.aOptions = {{L"app", L"null", L"OPTIONAL", L"The application name", L""},
                           {L"env", L"e", L"REQUIRED", L"The environment", L"dev"}};
    const std::vector<SStConsoleTask> aCacheClear = TasksOf(site, "lib/task/CacheClearTask.class.php", kCacheClearTask);
    ASSERT_EQ(aCacheClear.size(), 1u);
    // The heredoc's text as PHP gives it: no marker lines, no break before the closing marker.
    cacheClear.sDetailedDescription = L"The [cache:clear|INFO] task empties the cache.";
    EXPECT_EQ(aCacheClear[0], cacheClear);

    const auto Task = [](std::wstring sNamespace, std::wstring sName, std::vector<SStTaskArgument> aArguments,
                         std::vector<SStTaskOption> aOptions)
    {
        SStConsoleTask task;
        task.sNamespace = std::move(sNamespace);
        task.sName = std::move(sName);
        task.aArguments = std::move(aArguments);
        task.aOptions = std::move(aOptions);
        return task;
    };
    struct SCase
    {
        const char* szWhat;
        std::string sText;
        std::vector<SStConsoleTask> expected;
    } aCases[] = {
        {"one argument and two options in order",
         Configure("MyTask", "    $this->namespace = 'demo';\n    $this->name = 'hello';\n"
                             "    $this->addArguments(array(new stCommandArgument('who', stCommandArgument::REQUIRED "
                             "| stCommandArgument::IS_ARRAY, 'Whom to greet')));\n"
                             "    $this->addOptions(array(\n"
                             "      new stCommandOption('loud', null, stCommandOption::PARAMETER_NONE, 'Shout'),\n"
                             "      new stCommandOption(\"env\", \"e\", stCommandOption::PARAMETER_REQUIRED, 'Env', "
                             "'prod'),\n    ));\n"),
         {Task(L"demo", L"hello", {{L"who", L"REQUIRED", L"Whom to greet", L""}},
               {{L"loud", L"null", L"NONE", L"Shout", L""}, {L"env", L"e", L"REQUIRED", L"Env", L"prod"}})}},
        {"a class whose name does not end in Task",
         Configure("MyTasks", "    $this->namespace = 'demo';\n    $this->name = 'hello';\n"), {}},
        {"only the name", Configure("MyTask", "    $this->name = 'hello';\n"), {}},
        {"only the namespace", Configure("MyTask", "    $this->namespace = 'demo';\n"), {}},
        {"a concatenated name takes its first string",
         Configure("MyTask", "    $this->namespace = 'demo';\n    $this->name = 'a'.'b';\n"),
         {Task(L"demo", L"a", {}, {})}},
        {"a name-only argument, a quoted default, an option's default",
         Configure("MyTask", "    $this->namespace = 'demo';\n    $this->name = 'hello';\n"
                             "    $this->addArguments(array(new stCommandArgument('plain'),\n"
                             "      new stCommandArgument('env', null, 'The environment', 'prod')));\n"
                             "    $this->addOptions(array(new stCommandOption('level', 'l', "
                             "stCommandOption::PARAMETER_OPTIONAL, 'Level', \"3\")));\n"),
         {Task(L"demo", L"hello", {{L"plain", L"OPTIONAL", L"", L""}, {L"env", L"OPTIONAL", L"The environment", L"prod"}},
               {{L"level", L"l", L"OPTIONAL", L"Level", L"3"}})}},
        {"an argument or option without a name is left out",
         Configure("MyTask", "    $this->namespace = 'demo';\n    $this->name = 'hello';\n"
                             "    $this->addArguments(array(new stCommandArgument($name)));\n"
                             "    $this->addOptions(array(new stCommandOption()));\n"),
         {Task(L"demo", L"hello", {}, {})}},
        {"two task classes in one file, and a method before configure",
         "<?php\nclass FirstTask extends stBaseTask {\n  public function help() { if (1) { return 'x'; } }\n"
         "  protected function configure() { $this->namespace = 'one'; $this->name = 'a'; }\n}\n"
         "class Helper { protected function configure() { $this->namespace = 'x'; $this->name = 'y'; } }\n"
         "class SecondTask extends stBaseTask {\n  protected function configure() {\n"
         "    if (true) { $this->namespace = 'two'; }\n    $this->name = 'b';\n  }\n}\n",
         {Task(L"one", L"a", {}, {}), Task(L"two", L"b", {}, {})}},
        {"a nowdoc whose closing marker is indented, and an empty heredoc",
         "<?php\nclass DocTask extends stBaseTask {\n  protected function configure() {\n"
         "    $this->namespace = 'doc';\n    $this->name = 'one';\n"
         "    $this->detailedDescription = <<<'TXT'\n      Runs [one|INFO].\n        Indented $kept.\n      TXT;\n"
         "  }\n}\nclass EmptyTask extends stBaseTask {\n  protected function configure() {\n"
         "    $this->namespace = 'doc';\n    $this->name = 'two';\n    $this->detailedDescription = <<<EOT\nEOT;\n"
         "  }\n}\n",
         {[&] {
              SStConsoleTask t = Task(L"doc", L"one", {}, {});
              t.sDetailedDescription = L"Runs [one|INFO].\n  Indented $kept.";
              return t;
          }(),
          Task(L"doc", L"two", {}, {})}},
        {"a task class without configure", "<?php\nclass LoneTask { public function run() { $this->name = 'x'; } }\n",
         {}},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(TasksOf(site, "lib/task/CaseTask.class.php", c.sText), c.expected) << c.szWhat;
}

TEST_F(StrataTasks, EditsLeaveOneCopyOfEachTaskAndFilesComeInPathOrder)
{
    CStrataSite site;
    site.Write("lib/task/zzz/ZedTask.class.php", Configure("ZedTask", "    $this->namespace = 'z';\n    $this->name = 'last';\n"));
    site.Write("lib/task/aaa/AyeTask.class.php", Configure("AyeTask", "    $this->namespace = 'a';\n    $this->name = 'first';\n"));
    OpenAndWaitForTheRun(site.ProjectFile());
    Plugin()->GetTaskStore().Clear();
    // Opened in another order: the store sorts by exact path (capitals first).
    QM::SDK::IDocument* pZed = Open(site.Path("lib/task/zzz/ZedTask.class.php"));
    QM::SDK::IDocument* pAye = Open(site.Path("lib/task/aaa/AyeTask.class.php"));
    QM::SDK::IDocument* pClear = Open(site.Path("lib/task/CacheClearTask.class.php"));
    for (QM::SDK::IDocument* p : {pZed, pAye, pClear})
        ASSERT_TRUE(FullParse(p));
    const auto Names = []
    {
        VS a;
        for (const SStConsoleTask& task : AllTasks())
            a.push_back(task.sNamespace + L":" + task.sName);
        return a;
    };
    EXPECT_EQ(Names(), (VS{L"cache:clear", L"a:first", L"z:last"}));

    // Typed edits, each parsed again: the name follows the text, one copy each time.
    QM::Editor::IViewEdit* pEdit = EditOf(pZed);
    ASSERT_NE(pEdit, nullptr);
    std::mt19937 random(200);
    std::wstring sName = L"last";
    for (int i = 0; i < 10; ++i)
    {
        // The name's string stands on line 6 after "    $this->name = '".
        const int nAt = 19 + static_cast<int>(random() % (sName.size() + 1));
        const wchar_t ch = static_cast<wchar_t>(L'a' + random() % 26);
        Edit(pEdit, QM::Base::CTextPoint(nAt, 6), QM::Base::CTextPoint(nAt, 6), std::wstring(1, ch));
        sName.insert(static_cast<std::size_t>(nAt - 19), 1, ch);
        ASSERT_TRUE(FullParse(pZed));
        EXPECT_EQ(Names(), (VS{L"cache:clear", L"a:first", L"z:" + sName})) << "edit " << i;
    }
    // Deleting the namespace line removes the task at the next parse.
    Edit(pEdit, QM::Base::CTextPoint(0, 5), QM::Base::CTextPoint(0, 6), L"");
    ASSERT_TRUE(FullParse(pZed));
    EXPECT_EQ(Names(), (VS{L"cache:clear", L"a:first"}));
    pZed->Save();
}

TEST_F(StrataTasks, TheWordPressFilesParseThroughAllThreeParsersAndGiveNothing)
{
    QM_NEED_WORDPRESS(wordpress);
    namespace fs = std::filesystem;
    QM::Testing::CTempFolder folder("qm_strata_wp");
    const fs::path site = fs::path(folder.Path()) / "site";
    std::size_t nFiles = 0;
    for (const fs::path& from : QM::SyntaxParser::Testing::FilesEndingWith(wordpress, {".php"}))
    {
        const fs::path to = site / fs::relative(from, wordpress);
        fs::create_directories(to.parent_path());
        fs::copy_file(from, to);
        ++nFiles;
    }
    ASSERT_GT(nFiles, 900u);
    WriteFile(site / "strata" / "VERSION", "1.4\n");
    WriteFile(site / "site.qmpprj",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    Docs().SetEveryPathWired(true);
    const int nWiredBefore = Docs().GetWiredCount();
    OpenAndWaitForTheRun(Win::FromUtf8((site / "site.qmpprj").string()));
    EXPECT_GE(Docs().GetWiredCount() - nWiredBefore, static_cast<int>(nFiles)) << "every file of the run got the parsers";
    for (const SStConsoleTask& task : AllTasks())
        ADD_FAILURE() << "a task " << Win::ToUtf8(task.sNamespace + L":" + task.sName);
    for (const std::wstring& s : Applications())
        ADD_FAILURE() << "an application " << Win::ToUtf8(s);
    for (const std::wstring& s : Environments())
        ADD_FAILURE() << "an environment " << Win::ToUtf8(s);
    // And one of its largest files opened in the editor with every parser on it.
    QM::SDK::IDocument* pHost = Open(Win::FromUtf8((site / "wp-includes/class-wp-query.php").string()));
    EXPECT_EQ(PartsOf(pHost), L"TAW");
    ASSERT_TRUE(FullParse(pHost));
    EXPECT_TRUE(AllTasks().empty());
}

// ---- The actions and front-controller parsers ------------------------------------------------

using StrataActions = StrataDocsTest;

TEST_F(StrataActions, EachActionKeepsThePropertiesItAssigns)
{
    CStrataSite site;
    OpenAndWaitForTheRun(site.ProjectFile());
    const std::wstring sActions = site.Path("apps/frontend/modules/blog/actions/actions.class.php");
    QM::SDK::IDocument* pHost = Open(sActions);
    ASSERT_EQ(PartsOf(pHost), L"A");
    ASSERT_TRUE(FullParse(pHost));
    struct SCase
    {
        const wchar_t* szKey;
        LS expected;
    } aCases[] = {
        // The nested if block does not end the action.
        {L"index", {L"posts", L"page", L"total"}},
        // Twice assigned, twice kept; the call on $this adds nothing.
        {L"show", {L"post", L"comments", L"post"}},
        // execute<Name> and <name>Action are keyed alike, lower-cased.
        {L"Show", {}},
        {L"list", {L"archive"}},
        // An action that assigns nothing, the bare "execute" and "Action", and a method that is
        // no action leave no key.
        {L"empty", {}},
        {L"", {}},
        {L"preexecute", {}},
        {L"pre", {}},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Variables(sActions, c.szKey), c.expected) << Win::ToUtf8(c.szKey);
    LS front{L"tail"};
    Plugin()->GetActionStore().GetActionVariables(sActions, L"index", front);
    EXPECT_EQ(front, (LS{L"posts", L"page", L"total", L"tail"})) << "inserted at the front";
    EXPECT_EQ(Variables(site.Path("apps/frontend/modules/other/actions/actions.class.php"), L"index"), LS{});
    // A file is found by the layer's path equality: another spelling of the same path reaches the
    // same entry, another letter case (another file on Linux) does not.
    EXPECT_EQ(Variables(site.Path("apps/frontend/modules/blog/./actions//actions.class.php"), L"list"), (LS{L"archive"}));
    EXPECT_EQ(Variables(site.Path("apps/frontend/modules/Blog/actions/actions.class.php"), L"list"), LS{});
}

TEST_F(StrataActions, FrontControllersGiveTheirApplicationAndEnvironment)
{
    CStrataSite site;
    struct SCase
    {
        const char* szFile;
        std::string sText;
    } aCases[] = {
        {"web/frontend_prod.php",
         "<?php\n$c = ProjectConfiguration::getApplicationConfiguration('frontend', 'prod', false);\n"},
        {"web/backend.php", "<?php\n$c = ProjectConfiguration::getApplicationConfiguration($app, 'stage', false);\n"},
        {"web/spaced.php", "<?php\n$c = ProjectConfiguration::getApplicationConfiguration('my app', 'test', false);\n"},
        {"web/twice.php", "<?php\nProjectConfiguration::getApplicationConfiguration('first', 'one');\n"
                          "ProjectConfiguration::getApplicationConfiguration('last', 'two');\n"},
        // Any other PHP file under web/ adds nothing, not even an empty name.
        {"web/info.php", "<?php\nphpinfo();\n"},
        {"web/half.php", "<?php\ngetApplicationConfiguration('alone');\n"},
    };
    for (const SCase& c : aCases)
        site.Write(c.szFile, c.sText);
    std::filesystem::remove(site.File("web/frontend_dev.php"));
    OpenAndWaitForTheRun(site.ProjectFile());
    Plugin()->GetApplicationStore().Clear();
    for (const SCase& c : aCases)
    {
        QM::SDK::IDocument* pHost = Open(site.Path(c.szFile));
        ASSERT_EQ(PartsOf(pHost), L"W") << c.szFile;
        ASSERT_TRUE(FullParse(pHost)) << c.szFile;
    }
    // "$app" is no string: 'stage' is read as the application. "my app" is no single word; its
    // environment still is. Of two calls the last pair wins; a call with one string gives that
    // application and no environment.
    EXPECT_EQ(Applications(), (LS{L"alone", L"frontend", L"last", L"stage"}));
    EXPECT_EQ(Environments(), (LS{L"prod", L"test", L"two"}));

    // The store's own rule, for each delimiter and the empty name.
    CStrataApplicationStore store;
    for (const wchar_t ch : std::wstring(L"+-*/~`!@#$%^&()=|\\[]{}:;\"'<,>.? \t\n\r\x01"))
        store.AddApplication(std::wstring(L"a") + ch + L"b", L"");
    store.AddApplication(L"", L"");
    store.AddApplication(L"under_score", L"d\u00e9v");
    LS a, e;
    store.GetApplications(a);
    store.GetEnvironments(e);
    EXPECT_EQ(a, (LS{L"under_score"}));
    EXPECT_EQ(e, (LS{L"d\u00e9v"}));
}

// The stores read on the user-interface thread while the parsers' passes, replayed from a real
// parse's regions, fill them on a worker, and the project's close empties them.
TEST_F(StrataActions, StoresReadOnTheInterfaceThreadWhilePassesFillThemOnAWorker)
{
    CStrataSite site;
    OpenAndWaitForTheRun(site.ProjectFile());
    class CRecorder final : public QM::SyntaxParser::IStateRegionHandler
    {
    public:
        bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override
        {
            if (range.m_nMode != QM::SyntaxParser::SChangedRange::Full)
                return false;
            std::lock_guard guard(m_lock);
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
            std::lock_guard guard(m_lock);
            m_aRegions = m_aPass;
        }
        void OnParseDone() override {}
        bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override
        {
            std::lock_guard guard(m_lock);
            m_aPass.push_back(region);
            return false;
        }
        std::wstring GetHandlerName() override { return L"Recorder"; }
        std::vector<QM::SyntaxParser::SStateRegion> Regions()
        {
            std::lock_guard guard(m_lock);
            return m_aRegions;
        }

    private:
        std::mutex m_lock;
        std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
        std::vector<QM::SyntaxParser::SStateRegion> m_aPass, m_aRegions;
    };
    struct SFile
    {
        const char* szPath;
        std::unique_ptr<Strata::CStrataRegionParser> pParser;
        std::vector<QM::SyntaxParser::SStateRegion> aRegions;
        std::shared_ptr<QM::SyntaxParser::IReader> pReader;
    };
    std::vector<SFile> aFiles;
    aFiles.push_back({"lib/task/CacheClearTask.class.php",
                      std::make_unique<CStrataTasksSynx>(Parser().GetDefRegions(), &Plugin()->GetTaskStore()), {}, {}});
    aFiles.push_back({"apps/frontend/modules/blog/actions/actions.class.php",
                      std::make_unique<CStrataActionsParser>(Parser().GetDefRegions(), &Plugin()->GetActionStore()), {}, {}});
    aFiles.push_back({"web/frontend_dev.php",
                      std::make_unique<CStrataAppSynx>(Parser().GetDefRegions(), &Plugin()->GetApplicationStore()), {}, {}});
    for (SFile& file : aFiles)
    {
        QM::SDK::IDocument* pHost = Open(site.Path(file.szPath));
        CRecorder recorder;
        ParserOf(pHost)->AddBackgroundConsumer(&recorder);
        ASSERT_TRUE(FullParse(pHost));
        ParserOf(pHost)->RemoveBackgroundConsumer(&recorder);
        file.aRegions = recorder.Regions();
        ASSERT_FALSE(file.aRegions.empty());
        file.pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(SynxOf(pHost)->GetComponent(L"IReader"));
        file.pParser->AttachTo(*SynxOf(pHost));
        ParserOf(pHost)->RemoveBackgroundConsumer(file.pParser.get());
    }
    QM::SyntaxParser::SChangedRange full;
    full.m_nMode = QM::SyntaxParser::SChangedRange::Full;
    std::atomic<bool> bStop{false};
    std::atomic<int> nPasses{0};
    std::thread worker(
        [&]
        {
            while (!bStop)
            {
                for (SFile& file : aFiles)
                {
                    file.pParser->OnParseBegin(full, file.pReader);
                    for (const QM::SyntaxParser::SStateRegion& region : file.aRegions)
                        if (file.pParser->ReadsRegion(region.m_pRegion))
                            file.pParser->OnRegion(region);
                    file.pParser->OnParseEnd();
                }
                ++nPasses;
            }
        });
    const std::wstring sActions = site.Path("apps/frontend/modules/blog/actions/actions.class.php");
    for (int i = 0; i < 3000 || nPasses < 50; ++i)
    {
        const std::size_t nTasks = AllTasks().size();
        ASSERT_LE(nTasks, 1u);
        const LS show = Variables(sActions, L"show");
        ASSERT_TRUE(show.empty() || show == (LS{L"post", L"comments", L"post"})) << show.size();
        const LS apps = Applications();
        ASSERT_TRUE(apps.empty() || apps == LS{L"frontend"});
        if (i % 97 == 0)
            Docs().OnProjectClosed(&Project());
    }
    bStop = true;
    worker.join();
    EXPECT_GT(nPasses.load(), 0);
}

// ---- The plug-in stopped (last: see below) ----------------------------------------------------

using StrataStopped = StrataDocsTest;

TEST_F(StrataStopped, AfterShutdownNoSignalReachesTheWiring)
{
    EXPECT_TRUE(Docs().IsConnected());
    Plugin()->OnShutdown();
    EXPECT_FALSE(Docs().IsConnected());
    CStrataSite site;
    OpenAndWaitForTheRun(site.ProjectFile());
    EXPECT_EQ(Docs().GetProjectKind(), -1);
    EXPECT_EQ(PartsOf(Open(site.Path("lib/task/CacheClearTask.class.php"))), L"");
    EXPECT_EQ(Docs().GetLoader().IsLegacyLayout(), 0);
    EXPECT_EQ(Parser().GetCodeStructure()->MustReparse(site.Path("lib/task/CacheClearTask.class.php")), 0);
    Host().Get().GetDocManager()->CloseAll()->Close();
    CloseProject();
    // Started again, the wiring is connected again. (Last of the file: a start again in one
    // host leaves the host's document manager holding the YAML file type of the start before.)
    Plugin()->InitPlugin(&Host().Get());
    EXPECT_TRUE(Docs().IsConnected());
}

} // namespace
