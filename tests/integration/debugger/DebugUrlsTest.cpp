// "Debug URL"'s addresses in the real program (offscreen, with Stepper.so and Projectory.so): the
// command the component put on its toolbar, its "Url Dialog" answered through the scripted
// responder (which reads the combo box and types or picks the address), the global list in the
// settings store of the program's own temporary data folder, the project's list in the file of
// a real project the project manager opens and closes.

#include "tests/integration/debugger/UrlDialogAnswer.h"

#include "Stepper/Components/StepperCommands/StepperCommands.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"
#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using QM::Stepper::CDebugUrlLists;
using QM::Stepper::CStepperStartUrlCmd;
using QM::Stepper::CUrlDialog;
using VS = std::vector<std::wstring>;

QM_RUNNING_HOST("qm_debugurls_host");

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

QM::SDK::IQMRegistryManager& Store()
{
    return *Host().Get().GetRegistryManager();
}

// The toolbar's "Debug URL", the object that runs (the menu's gave way to it).
CStepperStartUrlCmd* UrlCommand()
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (auto* pUrl = dynamic_cast<CStepperStartUrlCmd*>(pCmd))
            return pUrl;
    ADD_FAILURE() << "no Debug URL command";
    return nullptr;
}

std::string ReadFile(const std::wstring& sPath)
{
    std::ifstream file(Win::ToUtf8(sPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

using SShown = StepperTest::SShownUrls;

class DebugUrls : public ::testing::Test
{
protected:
    // A debug start sets the engine up in the configuration php-cli reads: here a folder of the
    // test's (php.ini, conf.d and the extension folder), set before the program starts and
    // detects, so that the machine's own stays untouched.
    static void SetUpTestSuite()
    {
        s_pPhp = new QM::Testing::CTempFolder("qm_debugurls_php");
        std::ofstream(s_pPhp->Path() + "/php.ini", std::ios::binary)
            << "[PHP]\nextension_dir = \"" << s_pPhp->Path() << "/ext\"\n";
        Win::CreateFolder(Win::FromUtf8(s_pPhp->Path() + "/conf.d"), true);
        Win::CreateFolder(Win::FromUtf8(s_pPhp->Path() + "/ext"), true);
        ::setenv("PHPRC", s_pPhp->Path().c_str(), 1);
        ::setenv("PHP_INI_SCAN_DIR", (s_pPhp->Path() + "/conf.d").c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete s_pPhp;
        s_pPhp = nullptr;
    }
    void SetUp() override
    {
        Host().Get();
        ASSERT_NE(UrlCommand(), nullptr);
        m_previous = Win::SetShellLauncher(
            [this](const std::wstring& sVerb, const std::wstring& sTarget)
            {
                m_aOpened.push_back(sVerb + L" " + sTarget);
                return true;
            });
    }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Win::SetShellLauncher(m_previous);
        QM::Testing::Pump();
    }

    // F8 as the command runs it: the dialog answered with the text typed into its combo box
    // (nothing typed for an empty sTyped: what it shows is taken) and OK, or Cancel. What the
    // dialog showed. A start that fails (no PHP set up here) says so in a message box, answered.
    SShown Choose(const std::wstring& sTyped, bool bOk = true)
    {
        SShown shown;
        Win::CScriptedResponder responder;
        responder.PushHandler(StepperTest::AnswerUrlDialog(shown, sTyped, bOk));
        for (int i = 0; i < 3; ++i)
            responder.Push(Win::IDOK);
        UrlCommand()->Execute(0);
        QM::Testing::Pump();
        return shown;
    }
    static const VS& Global() { return UrlCommand()->GetLists().GetGlobalList(); }
    static const VS& ProjectList() { return UrlCommand()->GetLists().GetProjectList(); }

    std::wstring WriteProject(const std::string& sName, const std::string& sExtra)
    {
        const std::wstring sFolder = m_folder.W() + L"/" + Win::FromUtf8(sName);
        Win::CreateFolder(sFolder, true);
        const std::wstring sPath = sFolder + L"/" + Win::FromUtf8(sName) + L".qmpprj";
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"" << sName
            << "\"><settings></settings>" << sExtra << "</project>";
        return sPath;
    }
    // Empties the global list the way a user would not bother to: straight in the command.
    static void ForgetGlobal() { const_cast<CDebugUrlLists&>(UrlCommand()->GetLists()) = CDebugUrlLists(); }

    QM::Testing::CTempFolder m_folder{"qm_debugurls"};
    Win::ShellLauncher m_previous;
    VS m_aOpened;
    static QM::Testing::CTempFolder* s_pPhp;
};

QM::Testing::CTempFolder* DebugUrls::s_pPhp = nullptr;

} // namespace

TEST_F(DebugUrls, TheGlobalListMovesAnAddressUsedAgainAndHoldsFiftyOne)
{
    ForgetGlobal();
    const SShown first = Choose(L"http://localhost/a.php");
    EXPECT_EQ(first.aEntries, VS{}) << "first use: nothing before";
    EXPECT_EQ(first.sText, L"http://");
    EXPECT_EQ(first.sCaption, L"Url Dialog");

    Choose(L"http://localhost/b.php");
    const SShown again = Choose(L"http://localhost/a.php");
    EXPECT_EQ(again.aEntries, (VS{L"http://localhost/b.php", L"http://localhost/a.php"})) << "newest first";
    EXPECT_EQ(again.sText, L"http://localhost/b.php") << "the newest is selected";
    EXPECT_EQ(Global(), (VS{L"http://localhost/b.php", L"http://localhost/a.php"})) << "moved to the end, once";
    Choose(L"http://LOCALHOST/a.php");
    EXPECT_EQ(Global(), (VS{L"http://localhost/b.php", L"http://localhost/a.php", L"http://LOCALHOST/a.php"}))
        << "another letter case is another address";
    Choose(L"http://localhost/b.php", false);
    EXPECT_EQ(Global().size(), 3u) << "Cancel adds nothing";

    ForgetGlobal();
    for (int i = 0; i < 51; ++i)
        const_cast<CDebugUrlLists&>(UrlCommand()->GetLists()).AddToHistory(L"http://h/" + std::to_wstring(i));
    ASSERT_EQ(Global().size(), 51u);
    const SShown full = Choose(L"http://h/new");
    EXPECT_EQ(full.aEntries.size(), 51u);
    ASSERT_EQ(Global().size(), 51u) << "the oldest went";
    EXPECT_EQ(Global().front(), L"http://h/1");
    EXPECT_EQ(Global().back(), L"http://h/new");
}

TEST_F(DebugUrls, OkTakesTheTextAsTypedOrTheSelectedAddress)
{
    ForgetGlobal();
    Choose(L"http://127.0.0.1:8080/index.php?x=1&y=2");
    EXPECT_EQ(Global().back(), L"http://127.0.0.1:8080/index.php?x=1&y=2");
    // Chosen without typing: the selected newest address.
    const SShown shown = Choose(L"");
    EXPECT_EQ(shown.sText, L"http://127.0.0.1:8080/index.php?x=1&y=2");
    EXPECT_EQ(Global(), VS{L"http://127.0.0.1:8080/index.php?x=1&y=2"});
}

TEST_F(DebugUrls, TheStoreKeepsTheGlobalListAcrossARestart)
{
    ForgetGlobal();
    Choose(L"http://localhost/one.php");
    Choose(L"http://localhost/two.php");
    Host().Stop();
    Host().Get();
    EXPECT_EQ(Store().ReadString(L"DebugUrls", L"Size"), L"2");
    EXPECT_EQ(Store().ReadString(L"DebugUrls", L"url0"), L"http://localhost/one.php");
    EXPECT_EQ(Store().ReadString(L"DebugUrls", L"url1"), L"http://localhost/two.php");
    EXPECT_EQ(Global(), (VS{L"http://localhost/one.php", L"http://localhost/two.php"}));
}

TEST_F(DebugUrls, ASizeThatIsNoNumberGivesAnEmptyList)
{
    const struct
    {
        const char* pszName;
        const wchar_t* szSize; // null: no "Size" at all
        VS expected;
    } aCases[] = {
        {"missing", nullptr, {}},
        {"not a number", L"many", {}},
        {"empty", L"", {}},
        {"digits first", L"2x", {L"http://a/0", L"http://a/1"}},
        // Four values in the key, so four at most: the fourth address is not there.
        {"more than the key holds", L"4000000000000000000000", {L"http://a/0", L"http://a/1", L"http://a/2", L""}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        Store().DeleteKey(L"DebugUrls");
        if (c.szSize)
            Store().WriteString(L"DebugUrls", L"Size", c.szSize);
        for (int i = 0; i < 3; ++i)
            Store().WriteString(L"DebugUrls", L"url" + std::to_wstring(i), L"http://a/" + std::to_wstring(i));
        CStepperStartUrlCmd command(nullptr, nullptr, &Host().Get());
        EXPECT_EQ(command.GetLists().GetGlobalList(), c.expected);
    }
}

TEST_F(DebugUrls, WithAProjectOpenItsAddressesComeFirstAndReachItsFileNotTheStore)
{
    ForgetGlobal();
    Choose(L"http://global/old");
    Choose(L"http://global/new");
    const std::wstring sProject = WriteProject("shop", "");
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    ASSERT_TRUE(UrlCommand()->GetLists().IsProjectOpen());

    const SShown firstInProject = Choose(L"http://shop/a");
    EXPECT_EQ(firstInProject.aEntries, (VS{L"http://global/new", L"http://global/old"}));
    Choose(L"http://shop/b");
    const SShown shown = Choose(L"", false);
    EXPECT_EQ(shown.aEntries, (VS{L"http://shop/b", L"http://shop/a", L"http://global/new", L"http://global/old"}));
    EXPECT_EQ(Global(), (VS{L"http://global/old", L"http://global/new"})) << "the store's list unchanged";

    Project().CloseProject(false);
    ASSERT_FALSE(UrlCommand()->GetLists().IsProjectOpen());
    const std::string sFile = ReadFile(sProject);
    EXPECT_NE(sFile.find("<url name=\"http://shop/a\"/>"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("<url name=\"http://shop/b\"/>"), std::string::npos) << sFile;
    // Without a project the global ones come first; the closed project's stay after them.
    const SShown after = Choose(L"", false);
    EXPECT_EQ(after.aEntries, (VS{L"http://global/new", L"http://global/old", L"http://shop/b", L"http://shop/a"}));

    Host().Stop();
    Host().Get();
    EXPECT_EQ(Store().ReadString(L"DebugUrls", L"Size"), L"2") << "no project address in the store";
    Project().OpenProject(sProject);
    EXPECT_EQ(ProjectList(), (VS{L"http://shop/a", L"http://shop/b"})) << "read back from the file";
}

TEST_F(DebugUrls, TheFiveMarkupCharactersAreWrittenEscapedAndReadBackUnchanged)
{
    const std::wstring sUrl = L"http://h/?a=1&b=<2>&c='3'&d=\"4\"&e=&amp;";
    const std::wstring sProject = WriteProject("marks", "");
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    Choose(sUrl);
    Project().CloseProject(false);
    // The project manager writes its file through the XML library, which needs no entity for the
    // apostrophe inside double quotes; the text the command hands over has all five.
    const std::string sFile = ReadFile(sProject);
    EXPECT_NE(sFile.find("name=\"http://h/?a=1&amp;b=&lt;2&gt;&amp;c='3'&amp;d=&quot;4&quot;&amp;e=&amp;amp;\""),
              std::string::npos)
        << sFile;
    EXPECT_EQ(CDebugUrlLists::ProjectText({sUrl}),
              L"\n<dbgurls>\n<url name=\"http://h/?a=1&amp;b=&lt;2&gt;&amp;c=&apos;3&apos;&amp;d=&quot;4&quot;&amp;e=&amp;amp;\"/>\n"
              L"</dbgurls>\n");
    Project().OpenProject(sProject);
    EXPECT_EQ(ProjectList(), VS{sUrl});
}

TEST_F(DebugUrls, ADamagedElementLeavesTheProjectOpenWithAnEmptyList)
{
    // The element's markup uses a prefix the project file's root declares; read on its own, as
    // the project manager hands it over, it is not XML.
    const std::wstring sProject = m_folder.W() + L"/damaged.qmpprj";
    std::ofstream(Win::ToUtf8(sProject), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
           "<project xmlns:q=\"urn:q\" name=\"damaged\"><settings></settings><dbgurls><q:url name=\"http://x/a\"/></dbgurls></project>";
    const std::wstring sMarkup = [&]
    {
        QM::Projectory::IProjectory& project = Project();
        project.OpenProject(sProject);
        return project.ReadProjectNode(L"dbgurls");
    }();
    EXPECT_THROW(CDebugUrlLists::ReadProjectText(sMarkup), QM::XML::CXmlError) << Win::ToUtf8(sMarkup);
    EXPECT_TRUE(Project().IsOpened()) << "the project opens all the same";
    EXPECT_TRUE(UrlCommand()->GetLists().IsProjectOpen());
    EXPECT_EQ(ProjectList(), VS{});
    EXPECT_EQ(CDebugUrlLists::ReadProjectText(L"\n<dbgurls>\n<url/>\n<url name=\"b\"/>\n</dbgurls>\n"), (VS{L"", L"b"}))
        << "a url without a name gives an empty address";
    const std::string sLog = ReadFile(Host().DataFolder() + L"quillmere.log");
    EXPECT_NE(sLog.find("dbgurls) were not read"), std::string::npos);
}
