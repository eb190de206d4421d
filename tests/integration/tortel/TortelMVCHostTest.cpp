// "Create MVC" in the running program: Tortel.so loaded from Plugins/ beside the program, fixture
// Tortel projects opened through the real project manager, the wizard run from the program's
// command in the real HTML wizard in the web engine offscreen and played as a user plays it, the
// files written opened in the real editor, and every PHP file checked by php-cli's own lint.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlEscape.h"
#include "Plugins/Tortel/Components/MVC/TortelMVCCreator.h"
#include "Plugins/Tortel/TortelComponent.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using Answers = std::vector<std::pair<std::wstring, std::wstring>>;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_tortel_mvc");

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

CTortelComponent* Plugin()
{
    return dynamic_cast<CTortelComponent*>(Host().Get().GetPlugin(L"Tortel Plugin"));
}

std::string ReadFile(const std::wstring& sPath)
{
    return Win::FileExists(sPath) ? Win::ReadWholeFile(sPath) : std::string("<missing>");
}

// What php-cli's lint says of a file: empty when it passes.
std::string PhpLintFailure(const std::wstring& sPath)
{
    Win::SProcessOptions options;
    options.aArgs = {L"php", L"-l", sPath};
    options.bPipeStdout = options.bPipeStderr = true;
    const Win::SProcessResult result = Win::RunProcess(options, {}, 60000);
    return result.nExitCode == 0 ? std::string() : Win::ToUtf8(sPath) + ": " + result.sOut + result.sErr;
}

// A fixture Tortel project with its app folder and project file.
class CSite
{
public:
    CSite()
    {
        Write("lib/Tortel/tortel.php", "<?php\n// The framework's front.\n");
        Write("app/webroot/index.php", "<?php\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    std::wstring App() const { return Win::FromUtf8(m_folder.Path() + "/site/app"); }
    void Open() const
    {
        Project().OpenProject(Win::FromUtf8(m_folder.Path() + "/site/site.qmpprj"));
        ASSERT_TRUE(Project().IsOpened());
    }
    void Write(const std::string& sRelative, const std::string& sText) const
    {
        const std::string sPath = m_folder.Path() + "/site/" + sRelative;
        std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
        std::ofstream(sPath, std::ios::binary) << sText;
    }

private:
    QM::Testing::CTempFolder m_folder{"qm_tortel_mvc"};
};

const std::string kEmptyComment = "/**\n* @author \n* @website \n* @email \n* @copyright \n* @license \n**/\n\n";

class TortelMVC : public ::testing::Test, protected WizardTest::CWizardPlayer
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Tortel.so from the program's Plugins/"; }
    void TearDown() override
    {
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box nobody expected";
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "an expected message box did not come";
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }

    void OnWizard(std::function<int(CHtmlWizard&)> fnPlay, const std::vector<int>& aAnswers = {})
    {
        m_responder.PushHandler(
            [this, fnPlay](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pShown = dynamic_cast<CHtmlWizard*>(request.pDialog);
                if (!pShown)
                {
                    ADD_FAILURE() << "not the wizard: " << Win::ToUtf8(request.sText);
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                }
                pWizard = pShown;
                EXPECT_TRUE(WaitShown(1)) << "the wizard's first page did not show";
                const int nResult = fnPlay(*pWizard);
                pWizard = nullptr;
                return Win::SDialogAnswer{nResult, {}};
            });
        for (const int nAnswer : aAnswers)
            m_responder.Push(nAnswer);
    }
    void Press(const std::wstring& sButton)
    {
        const std::size_t nRequests = m_responder.GetRequests().size();
        const int nShown = pWizard->GetPagesShown();
        Click(L"footerframe", sButton);
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                return pWizard->IsEnded() || pWizard->GetPagesShown() > nShown ||
                       m_responder.GetRequests().size() > nRequests;
            },
            20000))
            << "the program did not handle " << Win::ToUtf8(sButton);
    }
    std::wstring Value(const std::wstring& sName)
    {
        return Script(L"var e = f('bodyframe').getElementsByName('" + sName + L"')[0]; return e ? e.value : '<none>';");
    }
    std::wstring LastMessage() const
    {
        const auto& aRequests = m_responder.GetRequests();
        return aRequests.empty() ? std::wstring() : aRequests.back().sText;
    }

    // The plug-in's creator given the answers directly: Validate and, when it accepts, Finish.
    std::wstring Submit(const Answers& aAnswers)
    {
        std::wstring sResult = L"<root>\n<page>\n";
        for (const auto& [sName, sValue] : aAnswers)
            sResult += L"<control name=\"" + sName + L"\" value=\"" + QM::XML::EscapeXmlAttribute(sValue) +
                       L"\" type=\"text\"/>\n";
        sResult += L"</page>\n</root>";
        CTortelMVCCreator& creator = Plugin()->GetMVCCreator();
        std::wstring sErrors = creator.Validate(sResult);
        if (sErrors.empty())
            creator.Finish(sResult);
        return sErrors;
    }
    static Answers Names(const std::wstring& sFolder, const std::wstring& sController, const std::wstring& sModel,
                         const std::wstring& sActions)
    {
        return {{L"appdir", sFolder}, {L"controller", sController}, {L"model", sModel}, {L"actions", sActions},
                {L"author", L""},     {L"authormail", L""},         {L"authorurl", L""}, {L"copyright", L""},
                {L"license", L""}};
    }
    static VS ProjectFilesBelow(const std::wstring& sFolder)
    {
        VS aFiles;
        Project().GetFiles(aFiles);
        VS aBelow;
        for (const std::wstring& s : aFiles)
            if (s.starts_with(sFolder + L"/"))
                aBelow.push_back(s);
        return aBelow;
    }

    Win::CScriptedResponder m_responder;
};

TEST_F(TortelMVC, TheWizardWritesControllerModelAndViewsAddsThemAndOpensThem)
{
    CSite site;
    site.Open();
    QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CTortelMVCCreatorCmd");
    ASSERT_NE(pCmd, nullptr);
    const std::wstring F = site.App();
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            EXPECT_EQ(wizard.GetWindowText(), L"New MVC");
            EXPECT_EQ(Value(L"appdir"), F) << "the open project's app folder";
            EXPECT_EQ(Value(L"actions"), L"index;view;");
            EXPECT_EQ(Script(L"return String(f('headframe').images[0].naturalWidth);"), L"302") << "the header picture";
            EXPECT_NE(Script(L"return f('bodyframe').body.textContent;").find(L"Contoller's actions (delimited by semicolon):"),
                      std::wstring::npos);
            Type(L"controller", L"posts");
            Type(L"model", L"post");
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
            EXPECT_EQ(Value(L"author"), L"");
            Type(L"author", L"Ann Author");
            Type(L"authormail", L"ann@example.org");
            Press(L"ButtonFinish");
            EXPECT_TRUE(wizard.IsEnded());
            return Win::IDOK;
        });
    pCmd->Execute(0);

    const std::string sComment =
        "/**\n* @author Ann Author\n* @website \n* @email ann@example.org\n* @copyright \n* @license \n**/\n\n";
    const VS aExpected = {F + L"/Controller/PostsController.php", F + L"/Model/Post.php", F + L"/View/Posts/index.ctp",
                          F + L"/View/Posts/view.ctp"};
    EXPECT_EQ(ReadFile(aExpected[0]), "<?php\n" + sComment +
                                          "class PostsController extends AppController {\n\n\tvar $name= 'Posts';\n"
                                          "\tfunction index() {\n\t\t\n\t}\n\n\tfunction view() {\n\t\t\n\t}\n\n}\n?>");
    EXPECT_EQ(ReadFile(aExpected[1]), "<?php\n" + sComment + "class Post extends AppModel {\n\n\tvar $name = 'Post';\n}\n?>");
    EXPECT_EQ(ReadFile(aExpected[2]), "<?php\n" + sComment + "?>");
    EXPECT_EQ(ReadFile(aExpected[3]), "<?php\n" + sComment + "?>");
    for (const std::wstring& sPath : aExpected)
    {
        EXPECT_EQ(PhpLintFailure(sPath), "");
        EXPECT_NE(Host().Get().GetDocManager()->FindDocument(sPath), nullptr) << Win::ToUtf8(sPath) << " open";
    }
    EXPECT_EQ(ProjectFilesBelow(F + L"/Controller"), VS{aExpected[0]});
    EXPECT_EQ(Plugin()->GetMVCCreator().GetWritten(), aExpected) << "written, added and opened in this order";
    VS aAll;
    Project().GetFiles(aAll);
    for (const std::wstring& sPath : aExpected)
        EXPECT_NE(std::find(aAll.begin(), aAll.end(), sPath), aAll.end()) << Win::ToUtf8(sPath) << " in the project";
}

TEST_F(TortelMVC, WithoutAProjectTheFirstFinishAsksForTheAppFolder)
{
    ASSERT_FALSE(Project().IsOpened());
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            EXPECT_EQ(Value(L"appdir"), L"");
            Type(L"controller", L"posts");
            Type(L"model", L"post");
            Press(L"ButtonFinish");
            EXPECT_FALSE(wizard.IsEnded());
            EXPECT_EQ(LastMessage(), L"You must define app directory\n");
            return Win::IDCANCEL;
        },
        {Win::IDOK});
    HostTest::CommandByName(Host(), L"CTortelMVCCreatorCmd")->Execute(0);
}

TEST_F(TortelMVC, NamesAreNormalisedAndRefusedActionsDropped)
{
    QM::Testing::CTempFolder folder("qm_tortel_mvc_names");
    const std::wstring F = Win::FromUtf8(folder.Path() + "/app");
    struct SCase
    {
        const wchar_t* pszController;
        const wchar_t* pszModel;
        const wchar_t* pszActions;
        std::wstring sErrors;
        std::wstring sController;
        VS aActions;
    };
    const SCase aCases[] = {
        {L"PostsController", L"post", L"", L"", L"Posts", {}},
        {L"postscontroller", L"post", L"", L"", L"Posts", {}},
        {L"Controller", L"post", L"", L"", L"Controller", {}},
        {L"posts", L"post", L" index ; edit;;add", L"", L"Posts", {L"index", L"edit", L"add"}},
        {L"posts", L"post", L"index;my-action;1st;view", L"", L"Posts", {L"index", L"view"}},
        {L"a b c", L"post", L"", L"Incorrect controller name\nIncorrect controller name\n", L"A b c", {}},
        {L"1abc", L"post", L"", L"Incorrect controller name\n", L"1abc", {}},
        {L"ab\u00b7c", L"post", L"", L"Incorrect controller name\n", L"Ab\u00b7c", {}},
        {L"posts", L"my.model", L"", L"Incorrect models name\n", L"Posts", {}},
        {L"", L"", L"", L"You must define controller name\nYou must define model name\n", L"", {}},
    };
    for (const SCase& c : aCases)
    {
        // The cases are checked by Validate only: an empty folder keeps Finish from writing.
        std::wstring sResult = L"<root><page>";
        for (const auto& [sName, sValue] : Names(F, c.pszController, c.pszModel, c.pszActions))
            sResult += L"<control name=\"" + sName + L"\" value=\"" + QM::XML::EscapeXmlAttribute(sValue) + L"\" type=\"text\"/>";
        sResult += L"</page></root>";
        CTortelMVCCreator& creator = Plugin()->GetMVCCreator();
        EXPECT_EQ(creator.Validate(sResult), c.sErrors) << Win::ToUtf8(c.pszController);
        EXPECT_EQ(creator.GetFields().sController, c.sController) << Win::ToUtf8(c.pszController);
        EXPECT_EQ(creator.GetFields().aActions, c.aActions) << Win::ToUtf8(c.pszActions);
    }
    EXPECT_EQ(Submit(Names(F, L"Controller", L"post", L"index")), L"");
    EXPECT_TRUE(Win::FileExists(F + L"/Controller/ControllerController.php"));
    EXPECT_FALSE(Win::EntryExists(Win::FromUtf8(folder.Path() + "/Controller"))) << "nothing outside the folder";
}

TEST_F(TortelMVC, ASecondRunWritesOnlyItsOwnActionsAndHostileAuthorValuesStayInTheComment)
{
    QM::Testing::CTempFolder folder("qm_tortel_mvc_runs");
    const std::wstring F = Win::FromUtf8(folder.Path() + "/app");
    EXPECT_EQ(Submit(Names(F, L"posts", L"post", L"index;view;")), L"");
    EXPECT_EQ(ReadFile(F + L"/Model/Post.php"), "<?php\n" + kEmptyComment + "class Post extends AppModel {\n\n\tvar $name = 'Post';\n}\n?>")
        << "empty author fields give the five lines";
    EXPECT_EQ(Submit(Names(F, L"news", L"item", L"edit")), L"");
    EXPECT_EQ(Plugin()->GetMVCCreator().GetWritten(),
              (VS{F + L"/Controller/NewsController.php", F + L"/Model/Item.php", F + L"/View/News/edit.ctp"}));
    EXPECT_FALSE(Win::EntryExists(F + L"/View/News/index.ctp"));

    const std::wstring aHostile[] = {L"*/ system('id'); /*", L"line\nbreak?> <?php echo 1;", L"<?php ?>", L"o'brien",
                                     L"**/", L"*\r\n/ x"};
    for (const std::wstring& sValue : aHostile)
    {
        Answers aAnswers = Names(F, L"evil", L"evil", L"index");
        for (auto& [sName, sV] : aAnswers)
            if (sName == L"author" || sName == L"license" || sName == L"authorurl")
                sV = sValue;
        EXPECT_EQ(Submit(aAnswers), L"");
        for (const std::wstring& sPath : Plugin()->GetMVCCreator().GetWritten())
        {
            EXPECT_EQ(PhpLintFailure(sPath), "") << Win::ToUtf8(sValue);
            const std::string sText = ReadFile(sPath);
            ASSERT_NE(sText.find("\n**/\n\n"), std::string::npos) << sText;
            EXPECT_EQ(sText.find("*/"), sText.find("\n**/\n\n") + 2) << "the comment ends only with its own **/: " << sText;
        }
        EXPECT_NE(ReadFile(F + L"/Model/Evil.php").find("* @author " + Win::ToUtf8(sValue.substr(0, 1))), std::string::npos);
        // The next value finds the files of this one: keep them out of its way.
        std::filesystem::remove_all(Win::ToUtf8(F));
    }
}

TEST_F(TortelMVC, ExistingFilesAreKeptAfterYesAndNoWritesNothing)
{
    QM::Testing::CTempFolder folder("qm_tortel_mvc_exist");
    const std::wstring F = Win::FromUtf8(folder.Path() + "/app");
    folder.Write("app/Controller/PostsController.php", "<?php // mine\n");
    m_responder.Push(Win::IDNO);
    EXPECT_EQ(Submit(Names(F, L"posts", L"post", L"index;view")), L"No file was written.\n");
    EXPECT_NE(LastMessage().find(L"These files exist and will be kept:\n" + F + L"/Controller/PostsController.php"),
              std::wstring::npos)
        << Win::ToUtf8(LastMessage());
    EXPECT_FALSE(Win::EntryExists(F + L"/Model"));
    m_responder.Push(Win::IDYES);
    EXPECT_EQ(Submit(Names(F, L"posts", L"post", L"index;view")), L"");
    EXPECT_EQ(ReadFile(F + L"/Controller/PostsController.php"), "<?php // mine\n");
    EXPECT_EQ(Plugin()->GetMVCCreator().GetWritten(),
              (VS{F + L"/Model/Post.php", F + L"/View/Posts/index.ctp", F + L"/View/Posts/view.ctp"}));
}

TEST_F(TortelMVC, AFolderThatCannotBeMadeIsReportedAndItsFileNeitherAddedNorOpened)
{
    CSite site;
    site.Open();
    const std::wstring F = site.App();
    // A file where the Model folder should be: no account, root included, makes the folder.
    site.Write("app/Model", "not a folder");
    m_responder.Push(Win::IDOK);
    EXPECT_EQ(Submit(Names(F, L"posts", L"post", L"index")), L"");
    EXPECT_NE(LastMessage().find(L"Cannot write these files:\n" + F + L"/Model/Post.php:\n"), std::wstring::npos)
        << Win::ToUtf8(LastMessage());
    EXPECT_GT(LastMessage().size(), (L"Cannot write these files:\n" + F + L"/Model/Post.php:\n\n").size()) << "with the reason";
    EXPECT_EQ(Plugin()->GetMVCCreator().GetWritten(), (VS{F + L"/Controller/PostsController.php", F + L"/View/Posts/index.ctp"}))
        << "the files before and after it are written";
    EXPECT_THROW(Host().Get().GetDocManager()->FindDocument(F + L"/Model/Post.php"), std::exception);
    EXPECT_NE(Host().Get().GetDocManager()->FindDocument(F + L"/View/Posts/index.ctp"), nullptr);
    VS aAll;
    Project().GetFiles(aAll);
    EXPECT_EQ(std::find(aAll.begin(), aAll.end(), F + L"/Model/Post.php"), aAll.end());
    EXPECT_NE(std::find(aAll.begin(), aAll.end(), F + L"/View/Posts/index.ctp"), aAll.end());
}

} // namespace
