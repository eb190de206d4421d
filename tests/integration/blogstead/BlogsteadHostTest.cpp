// The Blogstead plug-in in the running program: Blogstead.so and HelpLens.so as the program's
// plug-in manager loads them from Plugins/, its news feed read by the program's news reader from
// a loopback server, its menus and the "Blogstead" toggle over the real parser component's
// preparsed libraries, fixture sites opened as projects through the real project manager, real
// documents opened in the editor and what they are given, the theme reparse rule asked by the
// real code model's worker, and the help provider in the help pane's manager.

#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectType.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IRSSReader.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Kit/ListCtrl.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Plugins/Blogstead/Components/BlogsteadComponent.h"
#include "Plugins/Blogstead/Components/BlogsteadDynHelp.h"
#include "Plugins/Blogstead/Components/BXFuncArgs.h"
#include "Plugins/Blogstead/Components/Theme/BXThemePhpParser.h"
#include "Projectory/Components/NewProjectDlg.h"
#include "Projectory/Components/Projectory.h"
#include "Quillmere/News/RSSReader.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Responder.h"
#include "Win/Registry.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using QM::Testing::MenuEntries;
using QM::Testing::MenuEntry;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_blogstead_host");

} // namespace

#include "tests/integration/helplens/HelpLensHostKit.h"
#include "tests/integration/plugins/SiteHostKit.h"
#include "tests/integration/synx/ParsedView.h"

namespace
{

using VS = std::vector<std::wstring>;
using SiteHostKit::CFolderApp;
using SiteHostKit::CNamedComponent;
using SiteHostKit::ModelHasMember;
using SiteHostKit::Open;
using SiteHostKit::OpenAndWaitForTheRun;
using SiteHostKit::Parser;
using SiteHostKit::Project;
using SiteHostKit::SynxOf;
using SiteHostKit::WriteFile;

// The CMS's site, where the news feed comes from: a server on loopback.
QM::Testing::CFixtureHttpServer& Site()
{
    static QM::Testing::CFixtureHttpServer s_server;
    return s_server;
}

// Before the program starts: the site setting names the loopback server, and the feed's path
// setting a path of its own, where the server serves a feed.
class CSiteSetUp : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(Site().IsUp());
        Site().AddStatus("/blog/feed/", 200,
                         "<rss><channel><item><title>Blogstead 6.1 is out</title><link>http://127.0.0.1/61</link>"
                         "<pubDate>Thu, 31 Dec 2026 02:00:00 GMT</pubDate></item></channel></rss>");
        Host().SetDataFolder(m_data.Path());
        QM::Testing::UseUserDataFolder(m_data.Path());
        Win::CRegistry registry(Win::FromUtf8(m_data.Path() + "/registry.db"));
        Win::CRegKey key;
        ASSERT_TRUE(key.Create(registry, Win::HKEY_CURRENT_USER, L"Software\\QmStudio\\Quillmere\\Blogstead"));
        key.SetString(L"Site", Site().Url(""));
        key.SetString(L"FeedPath", L"/blog/feed/");
    }

private:
    QM::Testing::CTempFolder m_data{"qm_blogstead_data"};
};
const ::testing::Environment* const g_pSetUp = ::testing::AddGlobalTestEnvironment(new CSiteSetUp);

Blogstead::CBlogsteadComponent* Plugin()
{
    return dynamic_cast<Blogstead::CBlogsteadComponent*>(Host().Get().GetPlugin(L"Blogstead Plugin"));
}

Blogstead::CBXDocManager& Docs()
{
    return *Plugin()->GetDocManager();
}

QAction* Toggle()
{
    QMenu* pView = HostTest::TopMenu(Host(), QStringLiteral("&View"));
    QAction* pAuto = pView ? MenuEntry(pView, QStringLiteral("Autocomplete for ...")) : nullptr;
    return pAuto && pAuto->menu() ? MenuEntry(pAuto->menu(), QStringLiteral("Blogstead")) : nullptr;
}

// A fixture Blogstead site: "wp-content" with a theme and a plug-in, a page outside it, and a
// project file; without bSite the same files but no "wp-content" folder.
class CBlogSite
{
public:
    explicit CBlogSite(bool bSite = true)
    {
        const std::string sContent = bSite ? "wp-content" : "content";
        Write(sContent + "/themes/t1/index.php",
              "<?php get_header(); ?>\n<main>\n<h1>Posts</h1>\n"
              "<?php while ( have_posts() ) : the_post(); the_title( '<h2>', '</h2>' ); endwhile; ?>\n"
              "<p>Welcome</p>\n</main>\n<?php wp_list_pages( 'depth=1&title_li=' ); ?>\n");
        Write(sContent + "/themes/t1/page.phtml", "<?php the_content(); ?>\n");
        Write(sContent + "/themes/t1/style.css", "body { color: #333; }\n");
        Write(sContent + "/plugins/p.php", "<?php\nfunction p_init() { return get_posts( 'numberposts=3' ); }\n");
        Write("phpapp/index.php", "<?php\necho get_bloginfo( 'name' );\n");
        Write("phpapp/INDEX.PHP", "<?php\necho 1;\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) { WriteFile(File(sRelative), sText); }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }

private:
    QM::Testing::CTempFolder m_folder{"qm_blogstead_site"};
};

// Every slot of the document set-up filled with a step that records its name; the slots are put
// back at the end.
class CRecordedSlots
{
public:
    CRecordedSlots()
    {
        Blogstead::SBXDocSlots& slots = Docs().Slots();
        m_saved = slots;
        slots.eraseBlocks = [this](Blogstead::CBXDocManager&, const std::wstring&) { m_aSteps.push_back(L"blocks-erased"); };
        slots.argumentsParser = [this](Blogstead::SBXDocContext&) -> Blogstead::SBXDocSlots::ComponentPtr
        {
            m_aSteps.push_back(L"arguments");
            return std::make_shared<CNamedComponent>(L"CBXFuncArgsParser");
        };
        slots.argumentsCompletion = [this](Blogstead::SBXDocContext& context, const Blogstead::SBXDocSlots::ComponentPtr& p)
        {
            // The parser is in the document before its completion is made.
            const bool bStored = p && !context.pDocument->GetComponents(L"CBXFuncArgsParser").empty();
            m_aSteps.push_back(bStored ? L"completion" : L"completion without its parser");
        };
        slots.themeParser = [this](Blogstead::SBXDocContext&) -> Blogstead::SBXDocSlots::ComponentPtr
        {
            m_aSteps.push_back(L"theme");
            return std::make_shared<CNamedComponent>(L"CBXThemePhpParser");
        };
    }
    ~CRecordedSlots() { Docs().Slots() = m_saved; }
    VS Take() { return std::exchange(m_aSteps, {}); }

private:
    Blogstead::SBXDocSlots m_saved;
    VS m_aSteps;
};

const VS kAllSteps = {L"blocks-erased", L"arguments", L"completion", L"theme"};

std::size_t PartsOf(QM::SyntaxParser::ISynxDocument& document)
{
    return document.GetComponents(L"CBXFuncArgsParser").size() + document.GetComponents(L"CBXThemePhpParser").size();
}

class BlogsteadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Blogstead.so from the program's Plugins/"; }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
        // The toggle back off, so that every test starts as a start of the program does.
        if (QAction* pToggle = Toggle(); pToggle && pToggle->isChecked())
            pToggle->trigger();
    }
};

// Runs the program's own message loop, idle handlers included, until the condition holds.
bool RunUntil(const std::function<bool()>& fnDone, int nMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone())
    {
        if (timer.elapsed() > nMs)
            return false;
        Win::CApp::PumpMessages(50);
    }
    return true;
}

void RegisterTheProgramsLibraryAgain()
{
    Plugin()->GetPreparseManager()->AddLibrary(
        L"Blogstead", QM::PluginKit::DataFile(&Host().Get(), L"BlogsteadData/blogstead_ac.xml"));
}

// ---- The component, its news feed, its menus and its toggle --------------------------------

using BlogsteadSpine = BlogsteadTest;

TEST_F(BlogsteadSpine, TheProgramLoadsBlogsteadSoWithItsFeedSubmenuAndAnUncheckedToggle)
{
    EXPECT_EQ(Plugin()->GetPluginName(), L"Blogstead Plugin");
    EXPECT_EQ(Plugin()->GetComponentName(), L"CBlogsteadComponent");
    EXPECT_NE(Plugin()->GetIcon(), nullptr) << "its own picture 19002";
    EXPECT_TRUE(Plugin()->GetComponents(L"anything").empty());
    QMenu* pPlugins = HostTest::TopMenu(Host(), QStringLiteral("Plug&ins"));
    ASSERT_NE(pPlugins, nullptr);
    QAction* pBlogstead = MenuEntry(pPlugins, QStringLiteral("Blogstead"));
    ASSERT_NE(pBlogstead, nullptr);
    ASSERT_NE(pBlogstead->menu(), nullptr);
    // The caption names the host of the site setting: here the loopback server. The news reader
    // puts its entry of the feed second.
    EXPECT_EQ(MenuEntries(pBlogstead->menu()),
              (VS{L"Create Project", L"Blogstead Latest News", L"Go to 127.0.0.1", L"-"}));
    for (const wchar_t* szCommand : {L"CCreateBXProjectCmd", L"CGoToBXSiteCmd", L"CBlogsteadEnableACCmd"})
        EXPECT_NE(HostTest::CommandByName(Host(), szCommand), nullptr) << Win::ToUtf8(szCommand);
    ASSERT_NE(Toggle(), nullptr);
    EXPECT_FALSE(Toggle()->isChecked());
    EXPECT_FALSE(Docs().IsCompletion());
    EXPECT_FALSE(Parser().GetCodeStructure()->HasPreparsed(L"Blogstead")) << "registered, not read";
    EXPECT_FALSE(Docs().GetACData().IsLoaded()) << "no table read at the start";
    ASSERT_NE(HelpComponent(), nullptr);
    const auto& aProviders = HelpManager().GetProviders();
    EXPECT_EQ(std::count_if(aProviders.begin(), aProviders.end(),
                            [](const auto& p) { return dynamic_cast<Blogstead::CBlogsteadDynHelpHandler*>(p.get()) != nullptr; }),
              1);

    // The news reader holds the feed on the setting's host and reads it from there after the
    // window's first picture.
    auto* pNews = dynamic_cast<QM::News::CRSSReader*>(Host().Get().GetRSSReader());
    ASSERT_NE(pNews, nullptr);
    ASSERT_TRUE(RunUntil([] { return Win::CApp::Get()->IsMainWindowPainted(); }, 20000)) << "the first picture";
    ASSERT_TRUE(RunUntil(
        []
        {
            const auto log = Site().Requests();
            return std::any_of(log.begin(), log.end(), [](const auto& r) { return r.sTarget == "/blog/feed/"; });
        },
        30000))
        << "the news reader asks the loopback site for the feed";
    ASSERT_TRUE(pNews->JoinNewsThread(30000)) << "the news read ends";
    const std::wstring sHost = Site().Url("").substr(std::wstring(L"http://").size());
    const QM::SDK::SRSSFeed* pFeed = nullptr;
    for (const auto& p : pNews->GetFeeds())
        if (p->m_strName == L"Blogstead")
            pFeed = p.get();
    ASSERT_NE(pFeed, nullptr);
    EXPECT_EQ(pFeed->m_strHost, sHost);
    EXPECT_EQ(pFeed->m_strPath, L"/blog/feed/") << "the setting's path, not the default \"/news/feed/\"";
    ASSERT_EQ(pFeed->m_aItems.size(), 1u);
    EXPECT_EQ(pFeed->m_aItems[0].m_strTitle, L"Blogstead 6.1 is out");
}

TEST_F(BlogsteadSpine, TheToggleAttachesTheLibraryAndDocumentsKeepTheirSetUpAfterItIsOff)
{
    ASSERT_NE(Toggle(), nullptr);
    CBlogSite plain(false);
    CRecordedSlots slots;
    QM::SyntaxParser::ICodeStructure& model = *Parser().GetCodeStructure();
    Toggle()->trigger();
    EXPECT_TRUE(Toggle()->isChecked());
    EXPECT_TRUE(model.HasPreparsed(L"Blogstead"));
    EXPECT_TRUE(Docs().IsCompletion());
    EXPECT_TRUE(Docs().GetACData().IsLoaded()) << "the completion switched on is a first use of the table";
    EXPECT_TRUE(PumpUntil([] { return ModelHasMember(L"WP_Query", L"have_posts"); }, 10000))
        << "WP_Query::have_posts from blogstead_ac.xml";
    // No site open: the completion alone sets PHP documents up.
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pPage = SynxOf(Open(plain.Path("phpapp/index.php")));
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(slots.Take(), kAllSteps);
    EXPECT_EQ(PartsOf(*pPage), 2u);

    Toggle()->trigger();
    EXPECT_FALSE(Toggle()->isChecked());
    EXPECT_FALSE(model.HasPreparsed(L"Blogstead"));
    EXPECT_FALSE(Docs().IsCompletion());
    EXPECT_TRUE(PumpUntil([] { return !ModelHasMember(L"WP_Query", L"have_posts"); }, 10000)) << "the library's classes gone";
    EXPECT_EQ(PartsOf(*pPage), 2u) << "switching off strips nothing";
    ASSERT_NE(SynxOf(Open(plain.Path("content/plugins/p.php"))), nullptr);
    EXPECT_EQ(slots.Take(), VS{}) << "off again, no site: nothing for a new document";
}

// A restart of the program starts with the toggle off, whatever it was before: the menu's
// check, the documents' flag and the code model agree.
TEST_F(BlogsteadSpine, AfterARestartTheToggleIsOffAndNewDocumentsAreLeftAlone)
{
    ASSERT_NE(Toggle(), nullptr);
    Toggle()->trigger();
    ASSERT_TRUE(Toggle()->isChecked());
    ASSERT_TRUE(Docs().IsCompletion());
    Host().Stop();
    ASSERT_NE(Plugin(), nullptr) << "the program started again";
    ASSERT_NE(Toggle(), nullptr);
    EXPECT_FALSE(Toggle()->isChecked());
    EXPECT_FALSE(Docs().IsCompletion());
    EXPECT_FALSE(Parser().GetCodeStructure()->HasPreparsed(L"Blogstead"));
    CBlogSite plain(false);
    CRecordedSlots slots;
    ASSERT_NE(SynxOf(Open(plain.Path("phpapp/index.php"))), nullptr);
    EXPECT_EQ(slots.Take(), VS{}) << "no site, the toggle off";
}

TEST_F(BlogsteadSpine, WithoutMySQLNothingIsRegisteredAndWithoutHelpTheRestStillStarts)
{
    QM::Testing::CTempFolder folder("qm_blogstead_program");
    for (bool bHelp : {true, false})
    {
        SCOPED_TRACE(bHelp ? "with a help component" : "without one");
        CFolderApp app(folder.Path(), bHelp);
        Blogstead::CBlogsteadComponent component;
        EXPECT_EQ(component.GetPluginName(), L"Blogstead Plugin") << "before SetApplication";
        component.SetApplication(&app);
        ASSERT_NO_THROW(component.InitPlugin(&app));
        EXPECT_EQ(app.m_pHelp->m_aHandlers.size(), bHelp ? 1u : 0u);
        EXPECT_NE(component.GetDocManager(), nullptr) << "the steps after the help step ran";
        EXPECT_NO_THROW(component.OnPluginsInitialized(&app));
        EXPECT_FALSE(component.HasHandedOverDbConnectionHandler());
        EXPECT_EQ(component.GetDbConnectionHandler(), nullptr);
        component.OnShutdown();
    }
    RegisterTheProgramsLibraryAgain();
}

TEST_F(BlogsteadSpine, CreateProjectOffersTheBlogsteadTypeOnly)
{
    QM::Testing::CTempFolder folder("qm_blogstead_program");
    CFolderApp app(folder.Path(), true);
    auto pType = std::make_shared<SiteHostKit::COfferedType>(L"Blogstead");
    {
        Blogstead::CBlogsteadComponent component;
        component.Parts().fnCreateProjectType = [pType](Blogstead::CBlogsteadComponent&) { return pType; };
        component.SetApplication(&app);
        component.InitPlugin(&app);
        EXPECT_EQ(component.GetProjectType(), pType);
        std::vector<QM::SDK::ICommand*> aCommands;
        Blogstead::SBlogsteadTraits::AddCommands(component, aCommands);
        ASSERT_EQ(aCommands.size(), 1u);
        EXPECT_EQ(aCommands[0]->GetCaption(), L"Create Project");
        VS aItems;
        Win::CScriptedResponder responder;
        responder.PushHandler(
            [&aItems](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pDialog = dynamic_cast<QM::Projectory::CNewProjectDlg*>(request.pDialog);
                EXPECT_NE(pDialog, nullptr) << Win::ToUtf8(request.sCaption);
                if (pDialog)
                {
                    auto* pList = pDialog->GetControl<Kit::CListCtrl>(QM::Projectory::CNewProjectDlg::kTypeList);
                    for (int i = 0; pList && i < pList->GetItemCount(); ++i)
                        aItems.push_back(pList->GetItemText(i, 0));
                    pDialog->ClickButton(Win::IDCANCEL);
                }
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            });
        aCommands[0]->Execute(0);
        EXPECT_EQ(responder.GetRequests().size(), 1u);
        EXPECT_EQ(aItems, VS{L"Create Blogstead Project"});
        for (QM::SDK::ICommand* pCmd : aCommands)
            delete pCmd;
        component.OnShutdown();
    }
    if (auto* pModel = dynamic_cast<QM::Projectory::CProjectory*>(&Project()))
        pModel->RemoveProjectType(pType);
    RegisterTheProgramsLibraryAgain();
}

// ---- Site detection and the document set-up -------------------------------------------------

using BlogsteadDocs = BlogsteadTest;

TEST_F(BlogsteadDocs, ASitesPhpDocumentsAreSetUpOnceOthersNotAndClosingStopsIt)
{
    CBlogSite site;
    CRecordedSlots slots;
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    slots.Take();
    EXPECT_TRUE(Docs().IsSiteOpen());
    EXPECT_TRUE(Docs().GetACData().IsLoaded()) << "a site is a first use of the table";
    EXPECT_FALSE(Docs().GetACData().FindPlainFunction(L"bloginfo").empty());

    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pTheme = SynxOf(Open(site.Path("wp-content/themes/t1/index.php")));
    ASSERT_NE(pTheme, nullptr);
    EXPECT_EQ(slots.Take(), kAllSteps);
    EXPECT_EQ(PartsOf(*pTheme), 2u);
    // A parse again gives nothing more.
    pTheme->Parse(true);
    Pump(20);
    EXPECT_EQ(slots.Take(), VS{});
    // A file in a folder named like the ending is set up for its own name.
    ASSERT_NE(SynxOf(Open(site.Path("phpapp/index.php"))), nullptr);
    EXPECT_EQ(slots.Take(), kAllSteps);
    for (const char* szOther : {"wp-content/themes/t1/page.phtml", "wp-content/themes/t1/style.css", "phpapp/INDEX.PHP"})
    {
        Open(site.Path(szOther));
        EXPECT_EQ(slots.Take(), VS{}) << szOther;
    }

    Project().CloseProject(false);
    Pump();
    EXPECT_FALSE(Docs().IsSiteOpen());
    ASSERT_NE(SynxOf(Open(site.Path("wp-content/plugins/p.php"))), nullptr);
    EXPECT_EQ(slots.Take(), VS{}) << "the project closed: no set-up";
    EXPECT_EQ(PartsOf(*pTheme), 2u) << "what was set up stays";
}

TEST_F(BlogsteadDocs, TheCodeModelsWorkerParsesThemeFilesAgainOnlyInASite)
{
    struct SAsked
    {
        std::wstring sPath;
        int nAnswer;
        bool bWorker;
    };
    std::mutex lock;
    std::vector<SAsked> aAsked;
    const std::thread::id ui = std::this_thread::get_id();
    QM::SyntaxParser::ICodeStructure& model = *Parser().GetCodeStructure();
    boost::signals2::scoped_connection probe = model.MustReparse.connect(
        [&](const std::wstring& sPath)
        {
            const int nAnswer = Plugin()->GetCSManager().IsForcedReparse(sPath);
            std::lock_guard guard(lock);
            aAsked.push_back({sPath, nAnswer, std::this_thread::get_id() != ui});
            return 0;
        });
    auto run = [&](const std::wstring& sProjectFile)
    {
        bool bParsed = false;
        boost::signals2::scoped_connection parsed = model.sigProjectParsed.connect([&bParsed] { bParsed = true; });
        Project().OpenProject(sProjectFile);
        EXPECT_TRUE(PumpUntil([&] { return bParsed; }, 30000)) << "the project's run ends";
    };
    auto answers = [&](const std::string& sEnd)
    {
        std::lock_guard guard(lock);
        VS a;
        for (const SAsked& asked : aAsked)
            if (Win::ToUtf8(asked.sPath).ends_with(sEnd))
                a.push_back(std::to_wstring(asked.nAnswer) + (asked.bWorker ? L" worker" : L" ui"));
        return a;
    };
    auto forget = [&]
    {
        std::lock_guard guard(lock);
        aAsked.clear();
    };
    CBlogSite site;
    // The first run fills the cache; the runs after it ask about the cached files.
    run(site.Path("site.qmpprj"));
    Project().CloseProject(false);
    Pump();
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        SCOPED_TRACE("run " + std::to_string(nRun));
        forget();
        run(site.Path("site.qmpprj"));
        EXPECT_EQ(answers("wp-content/themes/t1/index.php"), VS{L"1 worker"}) << "a theme file of a site, unchanged";
        EXPECT_EQ(answers("wp-content/plugins/p.php"), VS{L"0 worker"}) << "a plug-in file is not forced";
        // The other separator names the same folders.
        EXPECT_EQ(Plugin()->GetCSManager().IsForcedReparse(L"C:\\site\\wp-content\\themes\\t1\\index.php"), 1);
        EXPECT_EQ(Plugin()->GetCSManager().IsForcedReparse(L"C:\\site\\wp-content\\plugins\\p.php"), 0);
        Project().CloseProject(false);
        Pump();
    }
    EXPECT_EQ(Plugin()->GetCSManager().IsForcedReparse(site.Path("wp-content/themes/t1/index.php")), 0) << "closed";

    // Without "wp-content" the same theme file is parsed from the cache.
    std::filesystem::rename(site.File("wp-content"), site.File("content"));
    run(site.Path("site.qmpprj"));
    forget();
    Project().CloseProject(false);
    Pump();
    run(site.Path("site.qmpprj"));
    EXPECT_EQ(answers("content/themes/t1/index.php"), VS{L"0 worker"});
    Project().CloseProject(false);
    Pump();
}

// A seeded run of toggles, project openings and closes against a model of the two flags: each
// new document is set up exactly when the model says, and one made before keeps what it got.
TEST_F(BlogsteadDocs, ARandomRunOfTogglesAndProjectsSetsUpNewDocumentsAsAModelSays)
{
    CBlogSite site;
    CBlogSite plain(false);
    QM::Testing::CTempFolder loose("qm_blogstead_loose");
    CRecordedSlots slots;
    std::mt19937 random(191);
    bool bSite = false;
    bool bCompletion = false;
    int nFile = 0;
    std::vector<std::pair<std::shared_ptr<QM::SyntaxParser::ISynxDocument>, std::size_t>> aKept;
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        const int nOp = static_cast<int>(random() % 5);
        SCOPED_TRACE("step " + std::to_string(nStep) + " op " + std::to_string(nOp));
        switch (nOp)
        {
        case 0:
            ASSERT_NE(Toggle(), nullptr);
            Toggle()->trigger();
            bCompletion = !bCompletion;
            break;
        case 1:
        case 2:
            if (Project().IsOpened())
                Project().CloseProject(false);
            OpenAndWaitForTheRun((nOp == 1 ? site : plain).Path("site.qmpprj"));
            bSite = nOp == 1;
            break;
        case 3:
            if (Project().IsOpened())
                Project().CloseProject(false);
            Pump();
            bSite = false;
            break;
        default:
        {
            // A file never opened before, outside both projects: a new parser document.
            static const char* const kEndings[] = {".php", ".php", ".css", ".phtml"};
            const std::string sFile = loose.Path() + "/page" + std::to_string(nFile++) + kEndings[random() % 4];
            WriteFile(sFile, sFile.ends_with(".css") ? "p { margin: 0; }\n" : "<?php\necho get_bloginfo( 'name' );\n");
            slots.Take();
            const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = SynxOf(Open(Win::FromUtf8(sFile)));
            ASSERT_NE(pDocument, nullptr);
            const bool bSetUp = (bSite || bCompletion) && sFile.ends_with(".php");
            EXPECT_EQ(slots.Take(), bSetUp ? kAllSteps : VS{}) << sFile;
            EXPECT_EQ(PartsOf(*pDocument), bSetUp ? 2u : 0u);
            aKept.emplace_back(pDocument, PartsOf(*pDocument));
            break;
        }
        }
        EXPECT_EQ(Docs().IsSiteOpen(), bSite);
        EXPECT_EQ(Docs().IsCompletion(), bCompletion);
        EXPECT_EQ(Toggle()->isChecked(), bCompletion);
        EXPECT_EQ(Parser().GetCodeStructure()->HasPreparsed(L"Blogstead"), bCompletion);
    }
    std::size_t nSetUp = 0;
    for (const auto& [pDocument, nParts] : aKept)
    {
        EXPECT_EQ(PartsOf(*pDocument), nParts) << "a document keeps what it got when it was made";
        nSetUp += nParts != 0;
    }
    EXPECT_GT(nSetUp, 0u) << "the run made documents that were set up";
    EXPECT_LT(nSetUp, aKept.size()) << "and plain ones";
}

// ---- The help provider in the running program --------------------------------------------

using BlogsteadHelpHost = BlogsteadTest;

TEST_F(BlogsteadHelpHost, TopicsForTheWordAtTheCaretInPhpNoneInHtml)
{
    CBlogSite site;
    QM::SDK::IDocument* pHost = Open(site.Path("wp-content/themes/t1/index.php"));
    ASSERT_NE(pHost, nullptr);
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = SynxOf(pHost);
    ASSERT_NE(pDocument, nullptr);
    bool bParsed = false;
    boost::signals2::scoped_connection c = pDocument->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
    pDocument->Parse(true);
    ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 10000)) << "the document's parse";
    Pump(20);
    QM::Editor::IViewEdit* pEdit = pHost->GetActiveView()->GetViewEdit();
    auto caret = [pEdit](int x, int y)
    {
        QM::Editor::CTextIterator at = pEdit->GetDocBuffer()->Begin();
        at.SetPos(QM::Base::CTextPoint(x, y));
        pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at)), true);
    };
    Blogstead::CBlogsteadDynHelpHandler* pBlogstead = nullptr;
    ASSERT_NE(HelpComponent(), nullptr);
    for (const auto& p : HelpManager().GetProviders())
        if (auto* pProvider = dynamic_cast<Blogstead::CBlogsteadDynHelpHandler*>(p.get()))
            pBlogstead = pProvider;
    ASSERT_NE(pBlogstead, nullptr) << "the provider the program registered";
    caret(5, 4); // "<p>Welcome"
    EXPECT_FALSE(pBlogstead->IsCurrentLanguage()) << "HTML";
    caret(10, 0); // "get_header"
    EXPECT_TRUE(pBlogstead->IsCurrentLanguage()) << "PHP";
    ASSERT_TRUE(PumpUntil([&] { return HelpManager().IsSearchable(pBlogstead); }, 20000)) << "the index read";
    // The function first, the classes' methods of that name after it.
    const VS aHeader = Find(*pBlogstead, L"get_header", L"");
    ASSERT_FALSE(aHeader.empty());
    EXPECT_EQ(aHeader.front(), L"get_header function : Blogstead -> https://developer.blogstead.example/reference/functions/get_header/");
    EXPECT_EQ(Find(*pBlogstead, L"have_posts", L"WP_Query"),
              VS{L"WP_Query::have_posts method : Blogstead -> "
                 L"https://developer.blogstead.example/reference/classes/wp_query/have_posts/"});
    pHost->Close();
    Pump();
    EXPECT_FALSE(pBlogstead->IsCurrentLanguage()) << "no view left: false, not an error";
}

// The theme parser as the plug-in gives it to a site's theme file in the editor: its blocks reach
// the store after the first pass, text typed after opening reaches it after the next, and the
// entry goes with the document.
using BlogsteadTheme = BlogsteadTest;

VS CallNames(const std::vector<Blogstead::SBXPhpBlock>& aBlocks)
{
    VS aNames;
    for (const Blogstead::SBXPhpBlock& block : aBlocks)
    {
        std::wstring s;
        for (const Blogstead::SBXFuncCall& call : block.m_calls)
        {
            s += (s.empty() ? L"" : L" ") + call.m_sName + L"(";
            for (std::size_t i = 0; i < call.m_args.size(); ++i)
                s += (i ? L"|" : L"") + call.m_args[i];
            s += L")";
        }
        aNames.push_back(s);
    }
    return aNames;
}

TEST_F(BlogsteadTheme, ATypedTemplateTagReachesTheStoreAndClosingTheFileDropsItsBlocks)
{
    CBlogSite site;
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    const std::wstring sPath = site.Path("wp-content/themes/t1/index.php");
    const Blogstead::CBXPhpBlocksKeeper& store = *Docs().GetBlocksKeeper();
    {
        const HostTest::CParsedView view(Host(), sPath);
        ASSERT_NE(view.Document(), nullptr);
        ASSERT_EQ(view.Document()->GetComponents(L"CBXThemePhpParser").size(), 1u);
        const VS aFirst = {L"get_header()", L"have_posts() the_post() the_title('<h2>'|'</h2>')",
                           L"wp_list_pages('depth=1&title_li=')"};
        EXPECT_TRUE(PumpUntil([&] { return CallNames(store.Get(sPath)) == aFirst; }, 20000))
            << "the first pass's blocks; now " << Win::ToUtf8(CallNames(store.Get(sPath)).empty() ? L"none" : CallNames(store.Get(sPath))[0]);
        // Typed at the start of the third line, one undo step.
        QM::Editor::IViewEdit* pEdit = view.Edit();
        QM::Editor::CTextIterator at = pEdit->GetDocBuffer()->Begin();
        at.SetPos(QM::Base::CTextPoint(0, 2));
        QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
        pGroup->Begin(pEdit, 0);
        pGroup->Add(pEdit->CreateURInsert(QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at)),
                                          L"<?php the_ID(); ?>", false));
        pGroup->End(true);
        const VS aTyped = {aFirst[0], L"the_ID()", aFirst[1], aFirst[2]};
        EXPECT_TRUE(PumpUntil([&] { return CallNames(store.Get(sPath)) == aTyped; }, 20000)) << "the pass after the typing";
        EXPECT_EQ(store.Get(sPath)[1].m_start, QM::Base::CTextPoint(0, 2));
        view.Doc()->Save();
    }
    Host().Get().GetDocManager()->CloseAll()->Close();
    EXPECT_TRUE(PumpUntil([&] { return !store.Has(sPath); }, 10000)) << "the closed file's entry goes";
}

// ---- Function-argument completion ----------------------------------------------------------

using BlogsteadArgs = BlogsteadTest;
using QM::Base::CTextPoint;

// A text with "|" where the carets go: the text without them, and the carets in order.
std::pair<std::string, std::vector<CTextPoint>> CaretsOf(const std::string& sMarked)
{
    std::string sText;
    std::vector<CTextPoint> aCarets;
    CTextPoint at(0, 0);
    for (const char ch : sMarked)
    {
        if (ch == '|')
        {
            aCarets.push_back(at);
            continue;
        }
        sText += ch;
        at = ch == '\n' ? CTextPoint(0, at.y + 1) : CTextPoint(at.x + 1, at.y);
    }
    return {sText, aCarets};
}

// A site's theme file in a view once the argument parser has recorded nCalls calls in it.
class CArgsView : public HostTest::CParsedView
{
public:
    CArgsView(CBlogSite& site, const std::string& sRelative, const std::string& sText, std::size_t nCalls)
        : CParsedView(Host(), (site.Write(sRelative, sText), site.Path(sRelative)))
    {
        if (!m_pDocument)
            return;
        const auto aParsers = m_pDocument->GetComponents(L"CBXFuncArgsParser");
        EXPECT_EQ(aParsers.size(), 1u);
        if (!aParsers.empty())
            m_pParser = std::dynamic_pointer_cast<Blogstead::CBXFuncArgsParser>(aParsers.front());
        EXPECT_NE(m_pParser, nullptr);
        WaitForCalls(nCalls);
    }
    void WaitForCalls(std::size_t nCalls) const
    {
        EXPECT_TRUE(m_pParser && PumpUntil([&] { return m_pParser->GetCalls().size() == nCalls; }, 20000))
            << "a complete pass recording " << nCalls << " calls; now " << (m_pParser ? m_pParser->GetCalls().size() : 0);
    }
    std::shared_ptr<QM::SyntaxParser::IACManager> Completion() const
    {
        return std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(m_pDocument->GetComponent(L"IACManager"));
    }
    // The plug-in's entries the completion manager lists at the place, as the list shows them.
    QM::SyntaxParser::TACItems Entries(const CTextPoint& pt) const
    {
        QM::SyntaxParser::TACItems aOut;
        for (const QM::SyntaxParser::TACItem& pItem : Completion()->GetItems(pt))
            if (pItem->GetTypeText() == L"BX")
                aOut.push_back(pItem);
        return aOut;
    }
    VS Texts(const CTextPoint& pt) const
    {
        VS aTexts;
        for (const QM::SyntaxParser::TACItem& pItem : Entries(pt))
            aTexts.push_back(pItem->GetText());
        return aTexts;
    }
    std::wstring Line(int y) const
    {
        const std::wstring sText = Edit()->GetDocBuffer()->GetText(L"\n");
        std::size_t nStart = 0;
        for (int i = 0; i < y; ++i)
            nStart = sText.find(L'\n', nStart) + 1;
        return sText.substr(nStart, sText.find(L'\n', nStart) - nStart);
    }
    CTextPoint CaretAt() const { return Edit()->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().end.GetPos(); }
    const std::shared_ptr<Blogstead::CBXFuncArgsParser>& ArgsParser() const { return m_pParser; }
    // The lines from..to (to exclusive) taken out in one edit.
    void DeleteLines(int nFrom, int nTo) const
    {
        QM::Editor::IViewEdit* pEdit = Edit();
        QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
        a.SetPos(CTextPoint(0, nFrom));
        QM::Editor::CTextIterator b = pEdit->GetDocBuffer()->Begin();
        b.SetPos(CTextPoint(0, nTo));
        QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
        pGroup->Begin(pEdit, 0);
        pGroup->Add(pEdit->CreateURDelete(QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(a, b))));
        pGroup->End(true);
    }
    // Typed at the place: one edit of the view, as a key press makes it.
    void Insert(const CTextPoint& at, const std::wstring& sText) const
    {
        QM::Editor::IViewEdit* pEdit = Edit();
        QM::Editor::CTextIterator it = pEdit->GetDocBuffer()->Begin();
        it.SetPos(at);
        QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
        pGroup->Begin(pEdit, 0);
        pGroup->Add(pEdit->CreateURInsert(QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(it, it)),
                                          sText, false));
        pGroup->End(true);
    }

private:
    std::shared_ptr<Blogstead::CBXFuncArgsParser> m_pParser;
};

std::string Point(const CTextPoint& pt)
{
    return "(" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")";
}

VS SortedUnique(VS a)
{
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

VS NamesOf(const std::vector<Blogstead::SBXFuncParam>& aParams)
{
    VS aNames;
    for (const Blogstead::SBXFuncParam& param : aParams)
        aNames.push_back(param.name);
    return SortedUnique(aNames);
}

VS ValuesOf(const std::vector<Blogstead::SBXFuncParam>& aParams, const std::wstring& sName)
{
    for (const Blogstead::SBXFuncParam& param : aParams)
        if (param.name == sName)
            return SortedUnique(param.values);
    return {};
}

// Each place of a theme file through the document's real completion manager: option names after
// the quote or an "&", an option's values after its "=", a one-word function's words inside
// either kind of quotes; nothing after the closing quote, in a second argument, for a function
// the table does not know or with a comment before the string; a string over two lines completes
// on its second line, a name in capitals is the function's.
TEST_F(BlogsteadArgs, EachPlaceOfATemplateCallOffersItsList)
{
    CBlogSite site;
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    const Blogstead::CBXACDataLoader& table = Docs().GetACData();
    ASSERT_TRUE(table.IsLoaded());
    const auto& query = table.GetQueryFunctions();
    ASSERT_TRUE(query.count(L"wp_list_pages"));
    const VS aNames = NamesOf(query.at(L"wp_list_pages"));
    const VS aSortValues = ValuesOf(query.at(L"wp_list_pages"), L"sort_column");
    const VS aWords = NamesOf(table.FindPlainFunction(L"bloginfo"));
    ASSERT_FALSE(aSortValues.empty());
    ASSERT_NE(std::find(aSortValues.begin(), aSortValues.end(), L"menu_order"), aSortValues.end());
    ASSERT_NE(std::find(aWords.begin(), aWords.end(), L"description"), aWords.end());
    struct SCase
    {
        const char* szWhat;
        VS aList;
    };
    const std::vector<SCase> aCases = {
        {"after the opening quote", aNames},
        {"after an \"&\"", aNames},
        {"after \"sort_column=\"", aSortValues},
        {"a one-word function in single quotes", aWords},
        {"a one-word function in double quotes", aWords},
        {"after the closing quote", {}},
        {"in a second argument", {}},
        {"a function the table does not know", {}},
        {"on the second line of a string", aSortValues},
        {"a name in capitals", aNames},
        {"a comment before the string", {}},
        {"blanks inside the brackets", aNames},
        {"after a one-word function's closing quote", {}},
        {"inside a value already typed", aSortValues},
    };
    const auto [sText, aCarets] = CaretsOf("<?php get_header(); ?>\n"
                                           "<?php wp_list_pages('|'); ?>\n"
                                           "<?php wp_list_pages('depth=1&|'); ?>\n"
                                           "<?php wp_list_pages('sort_column=|'); ?>\n"
                                           "<?php bloginfo('|'); ?>\n"
                                           "<?php bloginfo(\"|\"); ?>\n"
                                           "<?php wp_list_pages('depth=1'|); ?>\n"
                                           "<?php wp_list_pages('depth=1', '|'); ?>\n"
                                           "<?php my_list_pages('depth=|'); ?>\n"
                                           "<?php wp_list_pages('depth=1&\n"
                                           "sort_column=|'); ?>\n"
                                           "<?php WP_List_Pages('|'); ?>\n"
                                           "<?php wp_list_pages( /* note */ '|'); ?>\n"
                                           "<?php wp_list_pages( '|' ); ?>\n"
                                           "<?php bloginfo('name'|); ?>\n"
                                           "<?php wp_list_pages('title_li=&sort_column=me|nu'); ?>\n");
    ASSERT_EQ(aCarets.size(), aCases.size());
    const CArgsView view(site, "wp-content/themes/t1/args.php", sText, 12);
    for (std::size_t n = 0; n < aCases.size(); ++n)
        EXPECT_EQ(SortedUnique(view.Texts(aCarets[n])), aCases[n].aList) << aCases[n].szWhat;
    const QM::SyntaxParser::TACItems aEntries = view.Entries(aCarets[0]);
    ASSERT_FALSE(aEntries.empty());
    EXPECT_EQ(aEntries.front()->GetTypeText2(), L"ParamName");
    EXPECT_NE(aEntries.front()->GetImage(), nullptr) << "the plug-in's entry picture";
    EXPECT_EQ(view.Entries(aCarets[2]).front()->GetTypeText2(), L"ParamValue");
    // The list is the option's values alone: the PHP names would bury them.
    EXPECT_EQ(view.Completion()->GetItems(aCarets[2]).size(), aSortValues.size());
    EXPECT_EQ(view.Entries(aCarets[3]).front()->GetTypeText2(), L"Base");
    const auto pHandler = view.Completion()->FindHandler(L"CBXFuncArgsACHandler");
    ASSERT_NE(pHandler, nullptr);
    wchar_t chAmp = L'&', chEq = L'=';
    EXPECT_TRUE(pHandler->IsTriggerChar(chAmp));
    EXPECT_FALSE(pHandler->IsTriggerChar(chEq));
    EXPECT_TRUE(pHandler->AcceptsItem(aEntries.front())) << "a chosen name goes on to its values";
    EXPECT_FALSE(pHandler->AcceptsItem(view.Entries(aCarets[2]).front()));
    view.Doc()->Save();
}

// Choosing a name inserts it with "=", a value replaces the whole word at the caret (hyphens
// included); each is one undo step, and the caret goes after what was inserted.
TEST_F(BlogsteadArgs, ChoosingAnEntryReplacesTheWordAtTheCaretInOneUndoStep)
{
    CBlogSite site;
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    const auto [sText, aCarets] = CaretsOf("<?php wp_list_pages('depth=1&|'); ?>\n"
                                           "<?php wp_list_pages('sort_column=po|st-x&depth=1'); ?>\n");
    const CArgsView view(site, "wp-content/themes/t1/apply.php", sText, 2);
    struct SCase
    {
        CTextPoint caret;
        const wchar_t* szEntry;
        std::wstring sLine;
        CTextPoint after;
    };
    const std::vector<SCase> aCases = {
        {aCarets[0], L"sort_column", L"<?php wp_list_pages('depth=1&sort_column='); ?>", CTextPoint(41, 0)},
        {aCarets[1], L"menu_order", L"<?php wp_list_pages('sort_column=menu_order&depth=1'); ?>", CTextPoint(43, 1)},
    };
    for (const SCase& c : aCases)
    {
        const std::wstring sBefore = view.Line(c.caret.y);
        QM::SyntaxParser::TACItems aEntries = view.Entries(c.caret);
        const auto it = std::find_if(aEntries.begin(), aEntries.end(), [&](const auto& p) { return p->GetText() == c.szEntry; });
        ASSERT_NE(it, aEntries.end()) << Win::ToUtf8(c.szEntry);
        view.Caret(c.caret);
        (*it)->Apply();
        EXPECT_EQ(view.Line(c.caret.y), c.sLine);
        EXPECT_EQ(view.CaretAt(), c.after);
        view.Edit()->GetUndoRedo()->Undo(view.Edit());
        EXPECT_EQ(view.Line(c.caret.y), sBefore) << "one undo step";
    }
    // With no edit view active the entry does nothing.
    Host().Get().GetDocManager()->CloseAll()->Close();
    Pump();
    EXPECT_NO_THROW(std::make_shared<Blogstead::CBXFuncParamName>(L"depth", nullptr, &Host().Get())->Apply());
}

// What is typed counts at once, before a pass has recorded it: an "&" typed after a value asks for
// the names (it is the trigger), "=" typed after a name gets that option's values, a closing quote
// typed ends the string.
TEST_F(BlogsteadArgs, WhatIsTypedCountsBeforeThePassRecordsIt)
{
    CBlogSite site;
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    const CArgsView view(site, "wp-content/themes/t1/typed.php", "<?php wp_list_pages('depth=1'); ?>\n", 1);
    const auto& query = Docs().GetACData().GetQueryFunctions();
    ASSERT_TRUE(query.count(L"wp_list_pages"));
    const VS aNames = NamesOf(query.at(L"wp_list_pages"));
    const VS aSortValues = ValuesOf(query.at(L"wp_list_pages"), L"sort_column");
    view.Insert(CTextPoint(27, 0), L"&");
    wchar_t ch = L'&';
    EXPECT_TRUE(view.Completion()->IsTriggerChar(ch));
    VS aOnChar;
    for (const QM::SyntaxParser::TACItem& pItem : view.Completion()->GetItemsOnChar(ch, CTextPoint(28, 0)))
        if (pItem->GetTypeText() == L"BX")
            aOnChar.push_back(pItem->GetText());
    EXPECT_EQ(SortedUnique(aOnChar), aNames) << "after the typed \"&\"";
    view.Insert(CTextPoint(28, 0), L"sort_column=");
    EXPECT_EQ(SortedUnique(view.Texts(CTextPoint(40, 0))), aSortValues) << "after the typed \"sort_column=\"";
    view.Insert(CTextPoint(40, 0), L"x'");
    EXPECT_TRUE(view.Texts(CTextPoint(42, 0)).empty()) << "after a typed closing quote";
    view.Doc()->Save();
}

// A seeded run of edits to a theme file (lines of template-tag calls put in, taken out and
// replaced), after each the calls the parser's pass recorded against a model that reads the
// lines' calls as the table knows them: a call of a table function whose first argument is a
// quoted string, its string's range and each name=value option's ranges; other functions, a
// variable argument and a name without "=" give nothing.
TEST_F(BlogsteadArgs, ARandomRunOfEditsRecordsTheCallsAModelReads)
{
    CBlogSite site;
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    std::mt19937 random(192);
    const auto Pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::vector<std::string> aFunctions = {"wp_list_pages", "bloginfo", "WP_List_Categories", "my_pages"};
    const std::vector<std::string> aNames = {"depth", "sort_column", "title_li", "exclude"};
    const std::vector<std::string> aValues = {"", "1", "menu_order", "post-title", "a_b"};
    struct SLine
    {
        std::string sText;
        std::vector<Blogstead::STemplateCall> calls;
    };
    // A line and the calls the model reads in it at line y.
    const auto MakeLine = [&](int y) -> SLine
    {
        if (Pick(4) == 0)
            return {"<p>text " + std::to_string(Pick(100)) + "</p>", {}};
        const std::string sFunction = aFunctions[Pick(aFunctions.size())];
        if (Pick(6) == 0)
            return {"<?php " + sFunction + "($args); ?>", {}};
        const char chQuote = Pick(2) ? '\'' : '"';
        const std::string sHead = "<?php " + sFunction + "(" + std::string(Pick(2), ' ') + chQuote;
        std::string sString;
        Blogstead::STemplateCall call;
        call.name = Win::FromUtf8(sFunction);
        for (wchar_t& ch : call.name)
            ch = static_cast<wchar_t>(std::towlower(ch));
        const int x0 = static_cast<int>(sHead.size());
        for (std::size_t n = Pick(4); n > 0; --n)
        {
            if (!sString.empty())
                sString += "&";
            const std::string sName = aNames[Pick(aNames.size())];
            const int xName = x0 + static_cast<int>(sString.size());
            if (Pick(5) == 0)
            {
                sString += sName; // no "=": no option
                continue;
            }
            const std::string sValue = aValues[Pick(aValues.size())];
            sString += sName + "=" + sValue;
            const int xEnd = x0 + static_cast<int>(sString.size());
            call.args.push_back({Win::FromUtf8(sName), CTextPoint(xName, y), CTextPoint(xName + int(sName.size()), y),
                                 CTextPoint(xEnd - int(sValue.size()), y), CTextPoint(xEnd, y)});
        }
        call.start = CTextPoint(x0, y);
        call.end = CTextPoint(x0 + static_cast<int>(sString.size()), y);
        SLine line{sHead + sString + chQuote + "); ?>", {}};
        if (call.name != L"my_pages")
            line.calls.push_back(call);
        return line;
    };
    std::vector<SLine> aLines;
    for (int y = 0; y < 12; ++y)
        aLines.push_back(MakeLine(y));
    const auto Text = [&]
    {
        std::string sText;
        for (const SLine& line : aLines)
            sText += line.sText + "\n";
        return sText;
    };
    const auto Expected = [&]
    {
        std::vector<Blogstead::STemplateCall> aCalls;
        for (std::size_t y = 0; y < aLines.size(); ++y)
        {
            // The model's lines keep the places they were made at: move them to where they stand.
            for (Blogstead::STemplateCall call : aLines[y].calls)
            {
                const int nDelta = static_cast<int>(y) - call.start.y;
                call.start.y += nDelta;
                call.end.y += nDelta;
                for (Blogstead::SQueryArg& arg : call.args)
                    for (CTextPoint* pt : {&arg.nameStart, &arg.nameEnd, &arg.valueStart, &arg.valueEnd})
                        pt->y += nDelta;
                aCalls.push_back(call);
            }
        }
        return aCalls;
    };
    const auto Describe = [](const std::vector<Blogstead::STemplateCall>& aCalls)
    {
        std::string s;
        for (const Blogstead::STemplateCall& call : aCalls)
        {
            s += Win::ToUtf8(call.name) + Point(call.start) + "-" + Point(call.end);
            for (const Blogstead::SQueryArg& arg : call.args)
                s += " " + Win::ToUtf8(arg.name) + Point(arg.valueStart) + "-" + Point(arg.valueEnd);
            s += "; ";
        }
        return s;
    };
    const CArgsView view(site, "wp-content/themes/t1/random.php", Text(), Expected().size());
    ASSERT_EQ(Describe(view.ArgsParser()->GetCalls()), Describe(Expected()));
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        const std::size_t nKind = aLines.size() < 4 ? 0 : Pick(3);
        const int y = static_cast<int>(Pick(aLines.size() + (nKind == 0 ? 1 : 0)));
        if (nKind == 0)
        {
            SLine line = MakeLine(y);
            view.Insert(CTextPoint(0, y), Win::FromUtf8(line.sText + "\n"));
            aLines.insert(aLines.begin() + y, std::move(line));
        }
        else if (nKind == 1)
        {
            view.DeleteLines(y, y + 1);
            aLines.erase(aLines.begin() + y);
        }
        else
        {
            SLine line = MakeLine(y);
            view.DeleteLines(y, y + 1);
            view.Insert(CTextPoint(0, y), Win::FromUtf8(line.sText + "\n"));
            aLines[y] = std::move(line);
        }
        ASSERT_EQ(Win::ToUtf8(view.Edit()->GetDocBuffer()->GetText(L"\n")), Text()) << "step " << nStep;
        const std::string sWanted = Describe(Expected());
        EXPECT_TRUE(PumpUntil([&] { return Describe(view.ArgsParser()->GetCalls()) == sWanted; }, 20000))
            << "step " << nStep << ": wanted " << sWanted << "\nrecorded " << Describe(view.ArgsParser()->GetCalls());
        // Every recorded option the model has, name ranges included.
        EXPECT_EQ(view.ArgsParser()->GetCalls(), Expected()) << "step " << nStep;
    }
    view.Doc()->Save();
}

// Two entries are one when their picture and exact text are; a name's key is its lower case.
TEST_F(BlogsteadArgs, EntriesAreEqualByPictureAndExactText)
{
    const Win::HICON hIcon = reinterpret_cast<Win::HICON>(&Host());
    const auto pName = std::make_shared<Blogstead::CBXFuncParamName>(L"Depth", hIcon, nullptr);
    EXPECT_EQ(pName->GetKeyText(), L"depth");
    EXPECT_TRUE(pName->IsEqual(std::make_shared<Blogstead::CBXFuncParamValue>(L"Depth", hIcon, nullptr)));
    EXPECT_FALSE(pName->IsEqual(std::make_shared<Blogstead::CBXFuncParamName>(L"depth", hIcon, nullptr)));
    EXPECT_FALSE(pName->IsEqual(std::make_shared<Blogstead::CBXFuncParamName>(L"Depth", nullptr, nullptr)));
}

// While passes over a long theme file run on the worker, the calls read on the user-interface
// thread are always one whole pass's: all the calls of the text before an edit or all of after.
TEST_F(BlogsteadArgs, ReadsDuringPassesOnTheWorkerSeeWholePassesOnly)
{
    CBlogSite site;
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    std::string sText = "<ul>\n";
    for (int i = 0; i < 400; ++i)
        sText += "<?php wp_list_pages('depth=" + std::to_string(i % 4) + "&sort_column=menu_order&title_li='); ?>\n";
    const CArgsView view(site, "wp-content/themes/t1/many.php", sText, 400);
    const std::vector<Blogstead::STemplateCall> aShort = view.ArgsParser()->GetCalls();
    const std::wstring sExtra = L"<?php bloginfo('name'); ?>\n";
    const auto Edit = [&](bool bInsert)
    {
        QM::Editor::IViewEdit* pEdit = view.Edit();
        QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
        a.SetPos(CTextPoint(0, 1));
        QM::Editor::CTextIterator b = pEdit->GetDocBuffer()->Begin();
        b.SetPos(CTextPoint(0, 2));
        QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
        pGroup->Begin(pEdit, 0);
        if (bInsert)
            pGroup->Add(pEdit->CreateURInsert(QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(a, a)),
                                              sExtra, false));
        else
            pGroup->Add(pEdit->CreateURDelete(QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(a, b))));
        pGroup->End(true);
    };
    Edit(true);
    view.WaitForCalls(401);
    const std::vector<Blogstead::STemplateCall> aLong = view.ArgsParser()->GetCalls();
    ASSERT_EQ(aLong.size(), 401u);
    EXPECT_EQ(aLong[0].name, L"bloginfo");
    int nShort = 0, nLong = 0;
    for (int nRound = 0; nRound < 10; ++nRound)
    {
        Edit(nRound % 2 == 1);
        const std::size_t nWanted = nRound % 2 == 0 ? 400u : 401u;
        bool bSettled = false;
        for (int i = 0; i < 4000 && !bSettled; ++i)
        {
            const std::vector<Blogstead::STemplateCall> aSeen = view.ArgsParser()->GetCalls();
            if (aSeen == aShort)
                ++nShort;
            else if (aSeen == aLong)
                ++nLong;
            else
                FAIL() << "a copy of " << aSeen.size() << " calls that is neither whole pass";
            bSettled = aSeen.size() == nWanted && i > 20;
            QApplication::processEvents();
        }
        ASSERT_TRUE(bSettled) << "round " << nRound;
    }
    EXPECT_GT(nShort, 0);
    EXPECT_GT(nLong, 0);
    view.Doc()->Save();
}

} // namespace
