// The Vellum plug-in in the running program: Vellum.so and HelpLens.so as the program's plug-in
// manager loads them from Plugins/, its menus and the "Vellum3" toggle over the real parser
// component's preparsed libraries, fixture sites opened as projects through the real project
// manager, real documents opened in the editor and what they are given, the template reparse
// rule asked by the real code model's worker, and the help provider in the help pane's manager.

#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectType.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Kit/ListCtrl.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Plugins/Vellum/Components/VellumComponent.h"
#include "Plugins/Vellum/Components/VellumDynHelp.h"
#include "Projectory/Components/NewProjectDlg.h"
#include "Projectory/Components/Projectory.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

QM_RUNNING_HOST("qm_vellum_host");

} // namespace

#include "tests/integration/helplens/HelpLensHostKit.h"
#include "tests/integration/plugins/SiteHostKit.h"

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

Vellum::CVellumComponent* Plugin()
{
    return dynamic_cast<Vellum::CVellumComponent*>(Host().Get().GetPlugin(L"Vellum Plugin"));
}

Vellum::CVellumDocManager& Docs()
{
    return *Plugin()->GetDocManager();
}

QAction* Toggle()
{
    QMenu* pView = HostTest::TopMenu(Host(), QStringLiteral("&View"));
    QAction* pAuto = pView ? MenuEntry(pView, QStringLiteral("Autocomplete for ...")) : nullptr;
    return pAuto && pAuto->menu() ? MenuEntry(pAuto->menu(), QStringLiteral("Vellum3")) : nullptr;
}

QM::SDK::ICommand* CommandByName(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    return nullptr;
}

// A fixture Vellum 3.4 site: the release file, a configuration with the VEzoder class, a template
// and a project file.
class CVellumSite
{
public:
    explicit CVellumSite(bool bSite = true)
    {
        if (bSite)
        {
            Write("libraries/vellum/version.php",
                  "<?php\ndefined('_VEXEC') or die;\nfinal class VVersion\n{\n    public $PRODUCT = 'Vellum';\n"
                  "    public $RELEASE = '3.4';\n    public $DEV_LEVEL = '2';\n}\n");
            Write("configuration.php",
                  "<?php\nclass VEzoder {\n    public $host = '127.0.0.1';\n    public $user = 'site';\n"
                  "    public $password = 'pw';\n    public $db = 'vellum';\n}\n");
        }
        Write("templates/t1/index.php",
              "<!DOCTYPE html>\n<html>\n<head><title>Site</title></head>\n<body>\n"
              "<?php $user = DAvozadu::getUser(); echo $user->name; ?>\n"
              "<p>Welcome</p>\n</body>\n</html>\n");
        Write("components/com_news/news.php", "<?php\n$app = DAvozadu::getApplication();\n$app->redirect('index.php');\n");
        Write("media/site.css", "body { color: #333; }\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) { WriteFile(File(sRelative), sText); }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }

private:
    QM::Testing::CTempFolder m_folder{"qm_vellum_site"};
};

// Every slot of the document set-up filled with a step that records its name; the slots are put
// back at the end.
class CRecordedSlots
{
public:
    CRecordedSlots()
    {
        Vellum::SVellumDocSlots& slots = Docs().Slots();
        m_saved = slots;
        slots.removeBlocks = [this](Vellum::CVellumDocManager&, const std::wstring&) { m_aSteps.push_back(L"blocks-dropped"); };
        slots.semanticParser = [this](Vellum::SVellumDocContext& context) -> Vellum::SVellumDocSlots::ComponentPtr
        {
            m_aSteps.push_back(L"semantic:" + context.pPhpParser->GetLanguage());
            return std::make_shared<CNamedComponent>(L"CVellumSemanticParser");
        };
        slots.themePhpParser = [this](Vellum::SVellumDocContext&) -> Vellum::SVellumDocSlots::ComponentPtr
        {
            m_aSteps.push_back(L"theme-php");
            return std::make_shared<CNamedComponent>(L"CVellumThemePhpParser");
        };
        slots.jdocParser = [this](Vellum::SVellumDocContext&) -> Vellum::SVellumDocSlots::ComponentPtr
        {
            m_aSteps.push_back(L"jdoc");
            return std::make_shared<CNamedComponent>(L"CVellumJDocSynx");
        };
        slots.completionHandler = [this](Vellum::SVellumDocContext&) { m_aSteps.push_back(L"completion"); };
    }
    ~CRecordedSlots() { Docs().Slots() = m_saved; }
    VS Take() { return std::exchange(m_aSteps, {}); }

private:
    Vellum::SVellumDocSlots m_saved;
    VS m_aSteps;
};

const VS kAllSteps = {L"blocks-dropped", L"semantic:PHP", L"theme-php", L"jdoc", L"completion"};

std::size_t PartsOf(QM::SyntaxParser::ISynxDocument& document)
{
    std::size_t n = 0;
    for (const wchar_t* szName : {L"CVellumSemanticParser", L"CVellumThemePhpParser", L"CVellumJDocSynx"})
        n += document.GetComponents(szName).size();
    return n;
}

class VellumTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Vellum.so from the program's Plugins/"; }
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

// ---- The component, its menus and its toggle ------------------------------------------------

using VellumSpine = VellumTest;

TEST_F(VellumSpine, TheProgramLoadsVellumSoWithItsSubmenuAndAnUncheckedToggle)
{
    EXPECT_EQ(Plugin()->GetPluginName(), L"Vellum Plugin");
    EXPECT_EQ(Plugin()->GetComponentName(), L"CVellumComponent");
    EXPECT_NE(Plugin()->GetIcon(), nullptr) << "its own picture 21001";
    const std::vector<std::wstring> aNames = Host().Get().GetPlugins();
    QMenu* pPlugins = HostTest::TopMenu(Host(), QStringLiteral("Plug&ins"));
    ASSERT_NE(pPlugins, nullptr);
    QAction* pVellum = MenuEntry(pPlugins, QStringLiteral("Vellum"));
    ASSERT_NE(pVellum, nullptr);
    ASSERT_NE(pVellum->menu(), nullptr);
    EXPECT_EQ(MenuEntries(pVellum->menu()),
              (VS{L"Create Project", L"Create Module", L"Create Component", L"Go to www.vellum.example", L"-"}));
    for (const wchar_t* szCommand : {L"CCreateVellumProjectCmd", L"CVellumModeuleCreatorCmd", L"CVellumComponentCreatorCmd",
                                     L"CGoToVellumSiteCmd", L"CVellum3EnableACCmd"})
        EXPECT_NE(CommandByName(szCommand), nullptr) << Win::ToUtf8(szCommand);
    ASSERT_NE(Toggle(), nullptr);
    EXPECT_FALSE(Toggle()->isChecked());
    EXPECT_FALSE(Docs().IsVellum3Completion());
    // Registered, not read: the library's classes are not in the code model until the toggle.
    EXPECT_FALSE(Parser().GetCodeStructure()->HasPreparsed(L"Vellum3"));
    EXPECT_FALSE(Docs().GetFuncTypesLoader().IsLoaded()) << "no table read at the start";
    // The help provider went to the pane's manager.
    ASSERT_NE(HelpComponent(), nullptr);
    const auto& aProviders = HelpManager().GetProviders();
    EXPECT_EQ(std::count_if(aProviders.begin(), aProviders.end(),
                            [](const auto& p) { return dynamic_cast<Vellum::CVellumDynHelpHandler*>(p.get()) != nullptr; }),
              1);
}

TEST_F(VellumSpine, TheToggleAttachesTheLibraryAndSetsTheFlagThenUndoesBoth)
{
    ASSERT_NE(Toggle(), nullptr);
    QM::SyntaxParser::ICodeStructure& model = *Parser().GetCodeStructure();
    Toggle()->trigger();
    EXPECT_TRUE(Toggle()->isChecked());
    EXPECT_TRUE(model.HasPreparsed(L"Vellum3"));
    EXPECT_TRUE(Docs().IsVellum3Completion());
    EXPECT_TRUE(PumpUntil([] { return ModelHasMember(L"DAvozadu", L"getUser"); }, 5000))
        << "DAvozadu::getUser from vellum3_ac.xml";
    Toggle()->trigger();
    EXPECT_FALSE(Toggle()->isChecked());
    EXPECT_FALSE(model.HasPreparsed(L"Vellum3"));
    EXPECT_FALSE(Docs().IsVellum3Completion());
    EXPECT_TRUE(PumpUntil([] { return !ModelHasMember(L"DAvozadu", L"getUser"); }, 5000)) << "the library's classes gone";
}

TEST_F(VellumSpine, WithoutMySQLNothingIsRegisteredAndWithoutHelpTheStartStopsAtTheHelpStep)
{
    QM::Testing::CTempFolder folder("qm_vellum_program");
    {
        CFolderApp app(folder.Path(), true);
        Vellum::CVellumComponent component;
        component.SetApplication(&app);
        ASSERT_NO_THROW(component.InitPlugin(&app));
        EXPECT_EQ(app.m_pHelp->m_aHandlers.size(), 1u);
        EXPECT_NE(component.GetDocManager(), nullptr);
        EXPECT_NO_THROW(component.OnPluginsInitialized(&app));
        EXPECT_FALSE(component.HasHandedOverDbConnectionHandler());
        EXPECT_EQ(component.GetDbConnectionHandler(), nullptr);
        component.OnShutdown();
    }
    {
        CFolderApp app(folder.Path(), false);
        Vellum::CVellumComponent component;
        component.SetApplication(&app);
        std::wstring sError;
        try
        {
            component.InitPlugin(&app);
        }
        catch (const QM::Base::CCriticalError& e)
        {
            sError = e.GetMessage();
        }
        EXPECT_TRUE(sError.ends_with(L"Can't find component IHelpLensComponent")) << Win::ToUtf8(sError);
        EXPECT_EQ(component.GetDocManager(), nullptr) << "the steps after the help step do not run";
    }
    // The program's own registration of the library back for the tests after this one.
    Plugin()->GetPreparseManager()->AddLibrary(L"Vellum3", QM::PluginKit::DataFile(&Host().Get(), L"VellumData/vellum3_ac.xml"));
}

TEST_F(VellumSpine, CreateProjectOffersTheVellumTypeOnly)
{
    QM::Testing::CTempFolder folder("qm_vellum_program");
    CFolderApp app(folder.Path(), true);
    auto pType = std::make_shared<SiteHostKit::COfferedType>(L"Vellum");
    {
        Vellum::CVellumComponent component;
        component.Parts().fnCreateProjectType = [pType](Vellum::CVellumComponent&) { return pType; };
        component.SetApplication(&app);
        component.InitPlugin(&app);
        EXPECT_EQ(component.GetProjectType(), pType);
        std::vector<QM::SDK::ICommand*> aCommands;
        Vellum::SVellumTraits::AddCommands(component, aCommands);
        ASSERT_FALSE(aCommands.empty());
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
        EXPECT_EQ(aItems, VS{L"Create Vellum Project"});
        for (QM::SDK::ICommand* pCmd : aCommands)
            delete pCmd;
        component.OnShutdown();
    }
    // The program's project manager outlives the test: the type goes with it.
    if (auto* pModel = dynamic_cast<QM::Projectory::CProjectory*>(&Project()))
        pModel->RemoveProjectType(pType);
    Plugin()->GetPreparseManager()->AddLibrary(L"Vellum3", QM::PluginKit::DataFile(&Host().Get(), L"VellumData/vellum3_ac.xml"));
}

// ---- Site detection and the document set-up -------------------------------------------------

using VellumDocs = VellumTest;

TEST_F(VellumDocs, ASitesPhpDocumentsGetTheirPartsOnceAndOtherDocumentsNone)
{
    CVellumSite site;
    CRecordedSlots slots;
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    // The files the run parsed on its workers were announced after it.
    slots.Take();
    EXPECT_TRUE(Docs().IsSite());
    EXPECT_EQ(Plugin()->GetDetectedRelease(), L"3.4");
    EXPECT_TRUE(Docs().GetFuncTypesLoader().IsLoaded()) << "a site is a first use of the tables";
    EXPECT_EQ(Docs().GetFuncTypesLoader().GetReturnType(L"DAvozadu", L"getUser"), L"JUser");

    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pTemplate = SynxOf(Open(site.Path("templates/t1/index.php")));
    ASSERT_NE(pTemplate, nullptr);
    EXPECT_EQ(slots.Take(), kAllSteps);
    EXPECT_EQ(PartsOf(*pTemplate), 3u);
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pNews = SynxOf(Open(site.Path("components/com_news/news.php")));
    ASSERT_NE(pNews, nullptr);
    EXPECT_EQ(slots.Take(), kAllSteps);
    // Parsing again gives nothing more.
    pNews->Parse(true);
    Pump(20);
    EXPECT_EQ(slots.Take(), VS{});
    EXPECT_EQ(PartsOf(*pNews), 3u);

    ASSERT_NE(SynxOf(Open(site.Path("media/site.css"))), nullptr);
    EXPECT_EQ(slots.Take(), VS{}) << "a CSS document has no PHP parser";

    Project().CloseProject(false);
    Pump();
    EXPECT_FALSE(Docs().IsSite());
    EXPECT_EQ(Plugin()->GetDetectedRelease(), L"3.4") << "the release outlives the project";
}

TEST_F(VellumDocs, OutsideASiteOnlyVellum3EquipsAndDocumentsKeepWhatTheyGot)
{
    CVellumSite plain(false);
    CRecordedSlots slots;
    OpenAndWaitForTheRun(plain.Path("site.qmpprj"));
    EXPECT_FALSE(Docs().IsSite());
    EXPECT_EQ(Plugin()->GetDetectedRelease(), L"");
    QM::SDK::IDocument* pNewsHost = Open(plain.Path("components/com_news/news.php"));
    ASSERT_NE(SynxOf(pNewsHost), nullptr);
    EXPECT_EQ(slots.Take(), VS{}) << "not a site, Vellum3 off";
    pNewsHost->Close();
    Pump();

    ASSERT_NE(Toggle(), nullptr);
    Toggle()->trigger();
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pNews = SynxOf(Open(plain.Path("components/com_news/news.php")));
    ASSERT_NE(pNews, nullptr);
    EXPECT_EQ(slots.Take(), kAllSteps);
    Toggle()->trigger();
    EXPECT_EQ(PartsOf(*pNews), 3u) << "switching off strips nothing";
    ASSERT_NE(SynxOf(Open(plain.Path("templates/t1/index.php"))), nullptr);
    EXPECT_EQ(slots.Take(), VS{});
}

TEST_F(VellumDocs, TheCodeModelsWorkerParsesTemplateFilesAgainOnlyInATemplateSite)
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
        EXPECT_TRUE(PumpUntil([&] { return bParsed; }, 20000)) << "the project's run ends";
    };
    auto answers = [&](const std::string& sEnd)
    {
        std::lock_guard guard(lock);
        VS a;
        for (const SAsked& asked : aAsked)
            if (Win::ToUtf8(asked.sPath).ends_with(sEnd))
                a.push_back(std::to_wstring(asked.nAnswer) + (asked.bWorker ? L" worker" : L" ui"));
        aAsked.clear();
        return a;
    };
    CVellumSite site;
    // The first run fills the cache; the second asks about the cached files.
    run(site.Path("site.qmpprj"));
    Project().CloseProject(false);
    Pump();
    answers("");
    run(site.Path("site.qmpprj"));
    EXPECT_EQ(answers("templates/t1/index.php"), VS{L"1 worker"}) << "a template file of a site with configuration.php";
    EXPECT_EQ(answers("news.php"), VS{}) << "asked only together with the template";
    Project().CloseProject(false);
    Pump();

    // Without configuration.php the same template is parsed from the cache.
    std::filesystem::remove(site.File("configuration.php"));
    run(site.Path("site.qmpprj"));
    EXPECT_EQ(answers("templates/t1/index.php"), VS{L"0 worker"});
    Project().CloseProject(false);
    Pump();
}

// A seeded run of toggles, project openings and closes against a model of the two flags: each
// new document is equipped exactly when the model says, and one made before keeps what it got.
TEST_F(VellumDocs, ARandomRunOfTogglesAndProjectsEquipsNewDocumentsAsAModelSays)
{
    CVellumSite site;
    CVellumSite plain(false);
    QM::Testing::CTempFolder loose("qm_vellum_loose");
    CRecordedSlots slots;
    std::mt19937 random(184);
    bool bSite = false;
    bool bVellum3 = false;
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
            bVellum3 = !bVellum3;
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
            const std::string sFile = loose.Path() + "/page" + std::to_string(nFile++) + (random() % 4 == 0 ? ".css" : ".php");
            WriteFile(sFile, sFile.ends_with(".css") ? "p { margin: 0; }\n" : "<?php\n$user = DAvozadu::getUser();\n");
            slots.Take();
            const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = SynxOf(Open(Win::FromUtf8(sFile)));
            ASSERT_NE(pDocument, nullptr);
            const bool bEquipped = (bSite || bVellum3) && sFile.ends_with(".php");
            EXPECT_EQ(slots.Take(), bEquipped ? kAllSteps : VS{}) << sFile;
            EXPECT_EQ(PartsOf(*pDocument), bEquipped ? 3u : 0u);
            aKept.emplace_back(pDocument, PartsOf(*pDocument));
            break;
        }
        }
        EXPECT_EQ(Docs().IsSite(), bSite);
        EXPECT_EQ(Docs().IsVellum3Completion(), bVellum3);
        EXPECT_EQ(Toggle()->isChecked(), bVellum3);
    }
    std::size_t nEquipped = 0;
    for (const auto& [pDocument, nParts] : aKept)
    {
        EXPECT_EQ(PartsOf(*pDocument), nParts) << "a document keeps what it got when it was made";
        nEquipped += nParts != 0;
    }
    EXPECT_GT(nEquipped, 0u) << "the run made equipped documents";
    EXPECT_LT(nEquipped, aKept.size()) << "and plain ones";
}

// ---- The help provider in the running program --------------------------------------------

using VellumHelpHost = VellumTest;

TEST_F(VellumHelpHost, ItsLanguageIsThePhpOfTheFileNotItsHtml)
{
    CVellumSite site;
    QM::SDK::IDocument* pHost = Open(site.Path("templates/t1/index.php"));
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
    Vellum::CVellumDynHelpHandler help(&Host().Get());
    caret(3, 5); // "<p>Welcome"
    EXPECT_FALSE(help.IsCurrentLanguage()) << "HTML";
    caret(20, 4); // "DAvozadu::getUser"
    EXPECT_TRUE(help.IsCurrentLanguage()) << "PHP";
    // The provider the program registered finds the word's topic under the help site.
    ASSERT_NE(HelpComponent(), nullptr);
    Vellum::CVellumDynHelpHandler* pVellum = nullptr;
    for (const auto& p : HelpManager().GetProviders())
        if (auto* pProvider = dynamic_cast<Vellum::CVellumDynHelpHandler*>(p.get()))
            pVellum = pProvider;
    ASSERT_NE(pVellum, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return HelpManager().IsSearchable(pVellum); }, 20000)) << "the index read";
    EXPECT_EQ(Find(*pVellum, L"getuser", L"DAvozadu"),
              VS{L"DAvozadu::getUser method : Vellum -> https://docs.vellum.example/api/classes/DAvozadu/getUser"});
    pHost->Close();
    Pump();
}

} // namespace
