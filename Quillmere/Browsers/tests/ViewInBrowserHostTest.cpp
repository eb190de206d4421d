// "View In Browser" in the running program: the commands the frame made for a fixture browser
// start it as a real process with the document's path, or with the address the debugger component
// or the local PHP server gives, and a new document is saved first.
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Quillmere/Browsers/tests/DesktopFixture.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Net/Http.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace DocTest;

namespace
{


class ViewInBrowserHostTest : public CDocFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The desktop must be in place before the program fills its menus: the system's folders
        // (the program's start points the user's own into its data folder).
        s_bLate = !SetHostArguments({"quillmere"});
        s_pDesktop = std::make_unique<BrowsersTest::CDesktopFixture>();
        const std::string sProgram = s_pDesktop->RecordingBrowser(s_pDesktop->Root() + "/args.txt");
        s_pDesktop->Browser("sys1", "recorder.desktop", "Recorder", "\"" + sProgram + "\" --from-menu %u");
        s_pDesktop->Write("etc/mimeapps.list", "[Default Applications]\nx-scheme-handler/http=recorder.desktop\n");
    }
    static void TearDownTestSuite() { s_pDesktop.reset(); }

    void SetUp() override
    {
        if (s_bLate)
            GTEST_SKIP() << "the program started before the fixture browser was installed";
        CDocFixture::SetUp();
        std::filesystem::remove(ArgsFile());
    }

    static std::string ArgsFile() { return s_pDesktop->Root() + "/args.txt"; }

    // Runs the command of that caption as the menu does and returns the arguments the browser
    // got (empty when it did not start within a few seconds).
    std::vector<std::wstring> RunCommand(const std::wstring& sCaption)
    {
        QM::SDK::ICommand* pCmd = Host().GetMainFrame()->GetCommandsStorage()->FindCommand(sCaption);
        if (!pCmd)
        {
            ADD_FAILURE() << "no command " << Win::ToUtf8(sCaption);
            return {};
        }
        pCmd->Execute(0);
        PumpUntil([] { return std::filesystem::exists(ArgsFile()); }, 5000);
        std::vector<std::wstring> aArgs;
        if (!std::filesystem::exists(ArgsFile()))
            return aArgs;
        const std::wstring sText = Win::FromUtf8(Win::ReadWholeFile(Win::FromUtf8(ArgsFile())));
        std::size_t nAt = 0;
        for (std::size_t nEnd; (nEnd = sText.find(L'\n', nAt)) != std::wstring::npos; nAt = nEnd + 1)
            aArgs.push_back(sText.substr(nAt, nEnd - nAt));
        std::filesystem::remove(ArgsFile());
        return aArgs;
    }

    static inline std::unique_ptr<BrowsersTest::CDesktopFixture> s_pDesktop;
    static inline bool s_bLate = false;
};

const std::wstring kDirect = L"Recorder (Default)";
const std::wstring kServed = L"Recorder(virtual host URL) (Default)";

TEST_F(ViewInBrowserHostTest, TheDirectCommandOpensThePathAndTheServedOneTheLocalServersAddress)
{
    Open(L"page one.php", "<?php echo 'served ' . (1 + 1);");
    EXPECT_EQ(RunCommand(kDirect), (std::vector<std::wstring>{L"--from-menu", File(L"page one.php")}));

    const std::vector<std::wstring> aArgs = RunCommand(kServed);
    ASSERT_EQ(aArgs.size(), 2u);
    EXPECT_EQ(aArgs[1].rfind(L"http://127.0.0.1:", 0), 0u) << Win::ToUtf8(aArgs[1]);
    // The address is the document's, as the local PHP server runs it.
    Win::SHttpGet request;
    request.sUrl = aArgs[1];
    for (std::size_t i; (i = request.sUrl.find(L' ')) != std::wstring::npos;)
        request.sUrl.replace(i, 1, L"%20");
    const Win::SHttpResult result = Win::HttpGet(request);
    EXPECT_EQ(result.nStatus, 200) << Win::ToUtf8(result.sError);
    EXPECT_EQ(result.body, "served 2");
}

// The debugger's settings name the web server's folder and its address: a document in that folder
// opens at its address there, not at the local PHP server's.
TEST_F(ViewInBrowserHostTest, TheDebuggersAddressWinsWhenItGivesOne)
{
    Open(L"index.php", "<?php");
    const std::wstring sFolder = File(L"index.php").substr(0, File(L"index.php").rfind(L'/'));
    QM::SDK::IPreferenceVariable* pFolder = Host().GetASManager()->GetVariable(L"stepper_www");
    QM::SDK::IPreferenceVariable* pUrl = Host().GetASManager()->GetVariable(L"stepper_url");
    ASSERT_NE(pFolder, nullptr);
    ASSERT_NE(pUrl, nullptr);
    const std::wstring sOldFolder = pFolder->GetString(), sOldUrl = pUrl->GetString();
    pFolder->SetString(sFolder);
    pUrl->SetString(L"http://dev.example/site");
    const std::vector<std::wstring> aArgs = RunCommand(kServed);
    pFolder->SetString(sOldFolder);
    pUrl->SetString(sOldUrl);
    EXPECT_EQ(aArgs, (std::vector<std::wstring>{L"--from-menu", L"http://dev.example/site/index.php"}));
}

TEST_F(ViewInBrowserHostTest, ANewDocumentIsSavedFirstAndACancelledSaveOpensNothing)
{
    QM::SDK::IDocument* pNew = Manager().NewDocument(nullptr);
    ASSERT_NE(pNew, nullptr);
    m_responder.Push(Win::IDCANCEL);
    EXPECT_EQ(RunCommand(kDirect), std::vector<std::wstring>{});
    EXPECT_EQ(m_responder.GetRequests().size(), 1u) << "the save-as dialog was asked";

    m_responder.PushPaths({File(L"new.php")});
    EXPECT_EQ(RunCommand(kDirect), (std::vector<std::wstring>{L"--from-menu", File(L"new.php")}));
    EXPECT_TRUE(Win::IsFile(File(L"new.php")));
}

TEST_F(ViewInBrowserHostTest, WithoutAnActiveDocumentNothingStarts)
{
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 0);
    EXPECT_EQ(RunCommand(kDirect), std::vector<std::wstring>{});
    EXPECT_EQ(RunCommand(kServed), std::vector<std::wstring>{});
}

} // namespace
