// The Emberline framework's help in the running program: Emberline.so and HelpLens.so as the
// program loads them, the provider as the program's help manager holds it after its loader read
// the shipped index on its worker thread, PHP files opened in the editor with the caret on a
// name, and the help pane showing and opening the topics.

#include "HelpLens/Components/HelpLensComponent.h"
#include "HelpLens/Components/HelpLensCtrl.h"
#include "HelpLens/Components/HelpLensManager.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Emberline/Components/Help/EMDynHelpHandler.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/synx/ParsedView.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"
#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Base::CTextPoint;
using QM::DynHelp::SHelpPage;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_emberline_help_host");

} // namespace

#include "tests/integration/helplens/HelpLensHostKit.h"

namespace
{

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

void WriteFile(const std::string& sPath, const std::string& sText)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

VS EmberlineOnly(const VS& aCaptions)
{
    VS a;
    for (const std::wstring& s : aCaptions)
        if (s.find(L" : Emberline -> ") != std::wstring::npos)
            a.push_back(s);
    return a;
}

// A PHP file open in a view, parsed.
class COpenFile : public HostTest::CParsedView
{
public:
    explicit COpenFile(const std::wstring& sPath) : CParsedView(Host(), sPath) {}
    ~COpenFile()
    {
        if (m_pHost)
            m_pHost->Close();
        Pump(5);
    }
};

// The provider the plug-in gave the program's help manager, once a view has had it read.
CEMDynHelpHandler* Provider()
{
    static CEMDynHelpHandler* s_pProvider = []() -> CEMDynHelpHandler*
    {
        CEMDynHelpHandler* pFound = nullptr;
        for (const auto& pProvider : HelpManager().GetProviders())
            if (auto* p = dynamic_cast<CEMDynHelpHandler*>(pProvider.get()))
                pFound = p;
        if (!pFound)
            return nullptr;
        QM::Testing::CTempFolder folder("qm_emberline_help_first");
        WriteFile(folder.Path() + "/first.php", "<?php\n");
        {
            COpenFile first(Win::FromUtf8(folder.Path() + "/first.php"));
            // Every index, as the index bar asks when it is first shown.
            HelpManager().WantIndexes();
            EXPECT_TRUE(PumpUntil([&] { return HelpManager().IsSearchable(pFound) && !HelpManager().IsLoading(); }, 20000))
                << "the loader reads the index";
        }
        return pFound;
    }();
    return s_pProvider;
}

QM::SDK::ICommand* CommandByName(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    return nullptr;
}

const std::wstring kGuide = L"https://emberline.example/user_guide/";

class EmberlineHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Host().Get().GetPlugin(L"Emberline Plugin"), nullptr);
        ASSERT_NE(Provider(), nullptr) << "the plug-in's provider joins the help manager at the start";
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
    }
};

TEST_F(EmberlineHelp, TheShippedIndexGivesClassesMethodsAndFunctionsWithTheirGuidePages)
{
    CEMDynHelpHandler& provider = *Provider();
    EXPECT_EQ(provider.GetTitle(), L" : Emberline");
    EXPECT_EQ(Find(provider, L"load"), (VS{L"Config::load method : Emberline -> " + kGuide + L"libraries/config.html#load",
                                           L"Language::load method : Emberline -> " + kGuide + L"libraries/language.html#load"}));
    EXPECT_EQ(Find(provider, L"load", L"language"),
              VS{L"Language::load method : Emberline -> " + kGuide + L"libraries/language.html#load"})
        << "a qualifier keeps its class's topics, in any case";
    EXPECT_EQ(Find(provider, L"load", L"Lang"), VS{}) << "the whole class name, not a beginning";
    EXPECT_EQ(Find(provider, L"em_loader"), VS{L"EM_Loader class : Emberline -> " + kGuide + L"libraries/loader.html"});
    EXPECT_EQ(Find(provider, L"base_url"),
              (VS{L"Config::base_url method : Emberline -> " + kGuide + L"libraries/config.html#base_url",
                  L"base_url function : Emberline -> " + kGuide + L"helpers/url_helper.html#base_url"}));
    EXPECT_EQ(Find(provider, L"base_url", L"config"),
              VS{L"Config::base_url method : Emberline -> " + kGuide + L"libraries/config.html#base_url"})
        << "a function is no member";
    EXPECT_EQ(Find(provider, L"Load"), VS{}) << "the word comes lowered from the manager";

    EXPECT_EQ(provider.GetTopicUrl(L"LOAD", L"Language::load method : Emberline"), kGuide + L"libraries/language.html#load");
    EXPECT_EQ(provider.GetTopicUrl(L"load", L"config::LOAD METHOD : Emberline"), kGuide + L"libraries/config.html#load");
    EXPECT_EQ(provider.GetTopicUrl(L"load", L"Input::load method : Emberline"), L"");
    EXPECT_EQ(provider.GetTopicUrl(L"nothing", L"nothing"), L"");
}

// A provider over an index of the test's own.
class CFixtureHelp final : public CEMDynHelpHandler
{
public:
    explicit CFixtureHelp(std::wstring sFile) : CEMDynHelpHandler(&Host().Get()), m_sFile(std::move(sFile)) {}
    std::wstring GetIndexFile() override { return m_sFile; }
    void SetIndexFile(std::wstring sFile) { m_sFile = std::move(sFile); }

private:
    std::wstring m_sFile;
};

TEST_F(EmberlineHelp, TheIndexVocabularyIsClassAndTopicAsWritten)
{
    QM::Testing::CTempFolder folder("qm_emberline_help_index");
    const std::string sIndex = folder.Path() + "/index.xml";
    WriteFile(sIndex, "<anything>\n"
                      "<topic name=\"orphan\" dispname=\"method\" location=\"g/orphan.html\"/>\n"
                      "<topic name=\"early\" dispname=\"function\" location=\"g/early.html\"/>\n"
                      "<class name=\"Input\" location=\"g/input.html\"/>\n"
                      "<topic name=\"get\" dispname=\"method\" location=\"g/input.html#get\"/>\n"
                      "<topic name=\"helper\" dispname=\"function\" location=\"g/helper.html\"/>\n"
                      "<topic name=\"caps\" dispname=\"Function\" location=\"g/caps.html\"/>\n"
                      "<Class name=\"Ignored\" location=\"g/ignored.html\"/>\n"
                      "<interface name=\"AlsoIgnored\" location=\"g/i.html\"/>\n"
                      "<Topic name=\"shout\" dispname=\"method\" location=\"g/shout.html\"/>\n"
                      "<group><class name=\"DB_query_builder\" location=\"g/qb.html\"/></group>\n"
                      "<topic name=\"get\" dispname=\"method\" location=\"g/qb.html#get\"/>\n"
                      "<topic name=\"bare\"/>\n"
                      "</anything>\n");
    CFixtureHelp provider(Win::FromUtf8(sIndex));
    provider.Init(&Host().Get());
    EXPECT_EQ(Find(provider, L"orphan"), VS{L"::orphan method : Emberline -> " + std::wstring(L"https://emberline.example/g/orphan.html")})
        << "before any class";
    EXPECT_EQ(Find(provider, L"early"), VS{L"early function : Emberline -> https://emberline.example/g/early.html"});
    EXPECT_EQ(Find(provider, L"get"), (VS{L"Input::get method : Emberline -> https://emberline.example/g/input.html#get",
                                          L"DB_query_builder::get method : Emberline -> https://emberline.example/g/qb.html#get"}))
        << "a class nested anywhere counts; each get keeps its own class";
    EXPECT_EQ(Find(provider, L"get", L"db_query_builder"),
              VS{L"DB_query_builder::get method : Emberline -> https://emberline.example/g/qb.html#get"});
    EXPECT_EQ(Find(provider, L"helper"), VS{L"helper function : Emberline -> https://emberline.example/g/helper.html"})
        << "a function after a class is still no member";
    EXPECT_EQ(Find(provider, L"caps"), VS{L"Input::caps Function : Emberline -> https://emberline.example/g/caps.html"})
        << "only the kind \"function\" as written marks a function";
    EXPECT_EQ(Find(provider, L"ignored"), VS{});
    EXPECT_EQ(Find(provider, L"alsoignored"), VS{});
    EXPECT_EQ(Find(provider, L"shout"), VS{});
    // Missing attributes read as empty texts: no kind, and the site's own page.
    EXPECT_EQ(Find(provider, L"bare"), VS{L"DB_query_builder::bare  : Emberline -> https://emberline.example/"});

    // The class of the last reading does not lead the next one.
    const std::string sSecond = folder.Path() + "/second.xml";
    WriteFile(sSecond, "<i><topic name=\"lone\" dispname=\"method\" location=\"g/lone.html\"/></i>\n");
    provider.SetIndexFile(Win::FromUtf8(sSecond));
    provider.Init(&Host().Get());
    EXPECT_EQ(Find(provider, L"lone"), VS{L"::lone method : Emberline -> https://emberline.example/g/lone.html"});
}

TEST_F(EmberlineHelp, ABrokenIndexIsToldOnceOnTheInterfaceThreadAndKeepsWhatCameBefore)
{
    QM::Testing::CTempFolder folder("qm_emberline_help_broken");
    const std::string sIndex = folder.Path() + "/emhelp.xml";
    WriteFile(sIndex, "<emhelp>\n<class name=\"Input\" location=\"g/input.html\"/>\n"
                      "<topic name=\"post\" dispname=\"method\" location=\"g/input.html#post\"/>\n<topic name=\"x\" \n");
    Win::CScriptedResponder responder;
    responder.PushHandler([](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer>
                          { return Win::SDialogAnswer{Win::IDOK, {}}; });
    QM::DynHelp::CHelpLensManager manager(&Host().Get());
    auto pBroken = std::make_shared<CFixtureHelp>(Win::FromUtf8(sIndex));
    manager.AddHandler(pBroken);
    EXPECT_EQ(manager.IsSearchable(pBroken.get()), false) << "not searched before its reading has ended";
    manager.Start(&Host().Get(), nullptr, nullptr);
    manager.WantIndexes();
    ASSERT_TRUE(PumpUntil([&] { return manager.IsSearchable(pBroken.get()) && !manager.IsLoading(); }, 20000));
    Pump(50);
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_NE(responder.GetRequests()[0].sText.find(L"emhelp.xml"), std::wstring::npos)
        << Win::ToUtf8(responder.GetRequests()[0].sText);
    EXPECT_EQ(Find(*pBroken, L"post"), VS{L"Input::post method : Emberline -> https://emberline.example/g/input.html#post"});
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST_F(EmberlineHelp, ThePaneListsTheTopicsOfTheWordInAControllerAndOpensTheirPages)
{
    QM::Testing::CTempFolder folder("qm_emberline_help_site");
    const std::string sController = folder.Path() + "/system/application/controllers/welcome.php";
    WriteFile(sController, "<?php\n"
                           "class Welcome extends Controller {\n"
                           "  function index() {\n"
                           "    $this->config->load('site');\n" // 3: "load" at 19
                           "    Config::load('other');\n"       // 4: "load" at 12
                           "  }\n"
                           "}\n");
    COpenFile file(Win::FromUtf8(sController));
    ASSERT_NE(file.Doc(), nullptr);
    file.Caret(CTextPoint(21, 3));
    EXPECT_TRUE(Provider()->IsCurrentLanguage());
    const VS aBoth{L"Config::load method : Emberline -> " + kGuide + L"libraries/config.html#load",
                   L"Language::load method : Emberline -> " + kGuide + L"libraries/language.html#load"};
    EXPECT_EQ(EmberlineOnly(Captions(HelpManager().FindPages())), aBoth);

    // The pane shows them, and a click hands the page's address to the desktop's opener.
    const SPaneClick click = ShowAndClick(L"Language::load method : Emberline");
    const VS& aShown = click.aShown;
    const VS& aOpened = click.aOpened;
    EXPECT_NE(std::find(aShown.begin(), aShown.end(), L"Config::load method : Emberline"), aShown.end());
    EXPECT_EQ(aOpened, VS{kGuide + L"libraries/language.html#load"});
}

TEST_F(EmberlineHelp, WithTheLibraryAttachedTheContextHelpAsksEmberlineFirst)
{
    QM::Testing::CTempFolder folder("qm_emberline_help_context");
    const std::string sPath = folder.Path() + "/page.php";
    WriteFile(sPath, "<?php\nConfig::load('other');\n");
    QM::SDK::ICommand* pToggle = CommandByName(L"CEmberlineEnableACCmd");
    ASSERT_NE(pToggle, nullptr);
    COpenFile file(Win::FromUtf8(sPath));
    ASSERT_NE(file.Doc(), nullptr);
    file.Caret(CTextPoint(9, 1));
    std::vector<SHelpPage> aShown;
    HelpManager().SetPagesHandler([&](const std::vector<SHelpPage>& aPages) { aShown = aPages; });

    // Detached, Config is no class the code model knows: every provider answers for the word.
    ASSERT_FALSE(Parser().GetCodeStructure()->HasPreparsed(L"Emberline"));
    HelpManager().ShowContextHelp();
    const VS aDetached = EmberlineOnly(Captions(aShown));
    EXPECT_EQ(aDetached.size(), 2u);

    pToggle->Execute(0);
    ASSERT_TRUE(PumpUntil([] { return Parser().GetCodeStructure()->HasPreparsed(L"Emberline"); }, 10000));
    aShown.clear();
    HelpManager().ShowContextHelp();
    EXPECT_EQ(Captions(aShown), VS{L"Config::load method : Emberline -> " + kGuide + L"libraries/config.html#load"})
        << "the class's own topic, from the attached library's provider alone";

    pToggle->Execute(0);
    ASSERT_TRUE(PumpUntil([] { return !Parser().GetCodeStructure()->HasPreparsed(L"Emberline"); }, 10000));
    HelpManager().SetPagesHandler(nullptr);
}

} // namespace
