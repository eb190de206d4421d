// A new user's first debug run on a machine with php-cli alone (no web server), through the real
// program offscreen with fresh data folders: the detection fills every setting from php-cli, F9
// and F5 in a project without an address of its own install the engine into php-cli's
// configuration without a question, the program starts PHP's built-in server for the project's
// folder and the real engine in it stops at the breakpoint; F5 on a file the pages include
// debugs the project's index and says so in the status bar. php-cli's configuration is a private
// one (PHPRC and PHP_INI_SCAN_DIR, as PHP reads them), so that the machine's own stays untouched.

#include "QMStepper/tests/EngineHarness.h"
#include "tests/integration/debugger/DebugViews.h"
#include "Stepper/StepperComponent.h"
#include "Stepper/Components/BPView/BPView.h"
#include "Stepper/Components/StepperSettings/DetectedServer.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{

namespace ET = QM::Stepper::Engine::Test;
using QM::Stepper::CStepperComponent;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;
using StepperTest::CaretLine;
using StepperTest::Key;
using StepperTest::PutCaret;

QM_RUNNING_HOST("qm_clisetup_host");

CStepperComponent& Component()
{
    return *dynamic_cast<CStepperComponent*>(Host().Get().GetComponent(L"IDebuggerComponent").get());
}

QM::SDK::IDocManager& Documents()
{
    return *Host().Get().GetDocManager();
}

QM::SDK::IPreferenceVariable* Var(const wchar_t* szName)
{
    return Host().Get().GetASManager()->GetVariable(szName);
}

int CurrentLineOf(QM::SDK::IDocument* pDocument)
{
    const auto& margins = Component().Margins();
    const auto it = margins.find(pDocument ? pDocument->GetActiveView() : nullptr);
    auto* pMargin = it == margins.end() ? nullptr : dynamic_cast<QM::Stepper::CBPViewReal*>(it->second);
    return pMargin ? pMargin->GetCurrentLine() : -2;
}

std::wstring MessagePane()
{
    auto* pBar = dynamic_cast<CQMBCGPStatusBar*>(Host().Get().GetMainFrame()->GetStatusBar());
    return pBar ? pBar->GetPaneText(CQMBCGPStatusBar::kMessagePane) : std::wstring();
}

std::string ReadText(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteText(const std::string& sPath, const std::string& sText)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

// A page that includes the file of its functions; line 4 is the breakpoint's, line 5 echoes a
// call.
const char kIndex[] = "<?php\n"                                         // 1
                      "require __DIR__ . '/includes/functions.php';\n"  // 2
                      "$post = array('title' => 'Hello');\n"            // 3
                      "$html = render_post($post);\n"                   // 4
                      "echo render_post($post), \"\\n\";\n"            // 5
                      "$done = strlen($html);\n"                        // 6
                      "echo 'done ', $done, \"\\n\";\n";                // 7
const char kFunctions[] = "<?php\n"
                          "function render_post($post)\n"
                          "{\n"
                          "    return '<h1>' . $post['title'] . '</h1>';\n"
                          "}\n";

class DebugCliSetup : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (ET::EnginePath().empty())
            return;
        // php-cli's configuration as Debian lays it out (php.ini, conf.d beside it, the extension
        // folder), in a folder of the test's: set before the program starts and detects.
        s_pPhp = new QM::Testing::CTempFolder("qm_clisetup_php");
        WriteText(s_pPhp->Path() + "/php.ini", "[PHP]\nextension_dir = \"" + s_pPhp->Path() + "/ext\"\n");
        std::filesystem::create_directories(s_pPhp->Path() + "/conf.d");
        std::filesystem::create_directories(s_pPhp->Path() + "/ext");
        ::setenv("PHPRC", s_pPhp->Path().c_str(), 1);
        ::setenv("PHP_INI_SCAN_DIR", (s_pPhp->Path() + "/conf.d").c_str(), 1);
        ::unsetenv("PHP_CLI_SERVER_WORKERS");
    }
    static void TearDownTestSuite()
    {
        delete s_pPhp;
        s_pPhp = nullptr;
    }
    void SetUp() override
    {
        QM_REQUIRE_ENGINE();
        QM::Stepper::SDetectedServer machine;
        machine.RunDetection();
        if (!machine.ListApacheServices().empty() || !machine.FindApacheProcess().empty())
            GTEST_SKIP() << "this machine runs an Apache: not one with php-cli alone";
        Host().Get();
    }
    void TearDown() override
    {
        if (ET::EnginePath().empty() || IsSkipped())
            return;
        Component().Session().Stop();
        PumpUntil([] { return !Component().Session().IsConnected(); });
        if (m_request.joinable())
            m_request.join();
        Documents().CloseAll()->Close();
        Pump();
        Component().Breakpoints().Clear();
        if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&Host().Get()); pProject && pProject->IsOpened())
            pProject->CloseProject(false);
    }

    static QM::Testing::CTempFolder* s_pPhp;
    QM::Testing::CTempFolder m_site{"qm_clisetup_site"};
    std::thread m_request;
    std::string m_sAnswer;
};

QM::Testing::CTempFolder* DebugCliSetup::s_pPhp = nullptr;

} // namespace

TEST_F(DebugCliSetup, DetectionFillsEverySettingAndF5StopsThroughTheLocalServer)
{
    // Fresh settings: every field holds what the detection found, nothing typed.
    CStepperComponent& c = Component();
    EXPECT_EQ(c.Settings().GetPhpIniFolder(), Win::FromUtf8(s_pPhp->Path()));
    EXPECT_EQ(Var(L"stepper_phpini")->GetString(), Win::FromUtf8(s_pPhp->Path()));
    EXPECT_EQ(Var(L"stepper_server")->GetString(), QM::Stepper::kBuiltInServer);
    EXPECT_EQ(Var(L"stepper_version")->GetString(), L"PHP_8.2.x_x64_Non_Thread_Safe");
    EXPECT_EQ(Var(L"stepper_www")->GetString(), L"/var/www/html");
    EXPECT_EQ(Var(L"stepper_url")->GetString(), L"http://localhost/");
    EXPECT_EQ(Var(L"stepper_port")->GetString(), L"6000");
    // Another server picked and PHP's built-in one again: php-cli's configuration comes back.
    Var(L"stepper_server")->SetString(L"apache2.service");
    Var(L"stepper_phpini")->SetString(L"/etc/nowhere");
    Var(L"stepper_server")->SetString(QM::Stepper::kBuiltInServer);
    EXPECT_EQ(Var(L"stepper_phpini")->GetString(), Win::FromUtf8(s_pPhp->Path()));
    EXPECT_EQ(Var(L"stepper_version")->GetString(), L"PHP_8.2.x_x64_Non_Thread_Safe");
    // Other tests of the machine may hold the default port: the one setting changed here.
    Var(L"stepper_port")->SetString(std::to_wstring(StepperTest::FreePort()));

    // A project without an address of its own, outside every web server's folder.
    const std::string sSite = m_site.Path() + "/blog";
    WriteText(sSite + "/blog.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"blog\">"
                                      "<settings></settings></project>");
    WriteText(sSite + "/index.php", kIndex);
    WriteText(sSite + "/includes/functions.php", kFunctions);
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&Host().Get());
    ASSERT_NE(pProject, nullptr);
    pProject->OpenProject(Win::FromUtf8(sSite + "/blog.qmpprj"));
    ASSERT_TRUE(pProject->IsOpened());
    Pump();

    const std::wstring sIndex = Win::FromUtf8(sSite + "/index.php");
    QM::SDK::IDocument* pDocument = Documents().OpenDocument(sIndex, nullptr, true);
    ASSERT_NE(pDocument, nullptr);
    Pump();
    PutCaret(pDocument, 3);
    Key(pDocument, Qt::Key_F9);
    ASSERT_EQ(c.Breakpoints().GetBreakpoints(), (std::vector<std::pair<std::wstring, int>>{{sIndex, 3}}));

    // F5: installed into php-cli's configuration, nothing asked, PHP's built-in server started
    // for the project's folder, the page's address handed to the browser.
    StepperTest::CCapturedShell shell;
    Win::CScriptedResponder responder;
    Key(pDocument, Qt::Key_F5);
    EXPECT_TRUE(responder.GetRequests().empty()) << Win::ToUtf8(responder.GetRequests().front().sText);
    ASSERT_TRUE(c.Session().IsRunning());
    ASSERT_EQ(shell.m_aOpened.size(), 1u);
    const std::wstring sOpened = shell.m_aOpened[0];
    EXPECT_TRUE(sOpened.starts_with(L"open http://127.0.0.1:") && sOpened.ends_with(L"/index.php")) << Win::ToUtf8(sOpened);
    EXPECT_NE(ReadText(s_pPhp->Path() + "/conf.d/99-qmstepper.ini").find("extension=php_qm_step_8_2_nts_x64.so"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(s_pPhp->Path() + "/ext/php_qm_step_8_2_nts_x64.so"));
    // The file that holds the key: this user's, readable by the group of the server's account
    // (php-cli's: this user's own), nobody else.
    struct stat st{};
    ASSERT_EQ(::stat((s_pPhp->Path() + "/conf.d/99-qmstepper.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_gid, ::getpwuid(::getuid())->pw_gid);

    // The browser's request: the stop at line 4 with the caret there and the page's variables.
    const std::wstring sUrl = sOpened.substr(5);
    m_request = std::thread([this, sUrl] { m_sAnswer = StepperTest::HttpGetUrl(sUrl); });
    ASSERT_TRUE(PumpUntil([&] { return c.StackCtrl().GetItemCount() >= 1; }, 30000)) << "no stop";
    Pump(20);
    EXPECT_EQ(c.ControlsManager().GetLastStop().m_nLine, 4);
    EXPECT_EQ(Documents().GetActiveStandartDocument(), pDocument);
    EXPECT_EQ(CaretLine(pDocument), 3);

    // F10 twice: the echo of a call is one statement, a step over it stops once, on the next line.
    std::vector<int> aStops;
    for (int i = 0; i < 2; ++i)
    {
        const int nBefore = c.ControlsManager().GetLastStop().m_nLine;
        Key(pDocument, Qt::Key_F10);
        ASSERT_TRUE(PumpUntil([&] { return c.ControlsManager().GetLastStop().m_nLine != nBefore || !c.Session().IsConnected(); },
                              30000))
            << "no stop after the step";
        aStops.push_back(c.ControlsManager().GetLastStop().m_nLine);
    }
    EXPECT_EQ(aStops, (std::vector<int>{5, 6}));

    // F5 runs the page to its end.
    Key(pDocument, Qt::Key_F5);
    m_request.join();
    EXPECT_NE(m_sAnswer.find("<h1>Hello</h1>\ndone 14"), std::string::npos) << m_sAnswer;
    ASSERT_TRUE(PumpUntil([&] { return CurrentLineOf(pDocument) == -1; }, 10000)) << "the stop's arrow stays";

    // F5 on the included file: the project's index is debugged, and the status bar says so.
    QM::SDK::IDocument* pFunctions =
        Documents().OpenDocument(Win::FromUtf8(sSite + "/includes/functions.php"), nullptr, true);
    ASSERT_NE(pFunctions, nullptr);
    Pump();
    Key(pFunctions, Qt::Key_F5);
    ASSERT_EQ(shell.m_aOpened.size(), 2u);
    EXPECT_EQ(shell.m_aOpened[1], sOpened) << "the same server, the index's address";
    // The status bar shows a new note at its next tick, not at once.
    std::wstring sNote;
    EXPECT_TRUE(PumpUntil([&] { return (sNote = MessagePane()).find(L"functions.php") != std::wstring::npos; }, 5000))
        << Win::ToUtf8(sNote);
    EXPECT_NE(sNote.find(sUrl), std::wstring::npos) << Win::ToUtf8(sNote);
    m_request = std::thread([this, sUrl] { m_sAnswer = StepperTest::HttpGetUrl(sUrl); });
    ASSERT_TRUE(PumpUntil([&] { return CurrentLineOf(pDocument) == 3; }, 30000)) << "no stop in the index";

    // Ctrl+F5 (Stop Request): the page ends before its echo, and nothing of the stop stays.
    Key(pDocument, Qt::Key_F5, Qt::ControlModifier);
    m_request.join();
    EXPECT_EQ(m_sAnswer.find("done"), std::string::npos) << "the script was stopped: " << m_sAnswer;
    ASSERT_TRUE(PumpUntil([&] { return CurrentLineOf(pDocument) == -1 && c.StackCtrl().GetItemCount() == 0; }, 10000))
        << "the stop's marks stay";
    EXPECT_TRUE(c.Locals().GetShownVariables().empty());
    EXPECT_TRUE(c.Session().IsRunning()) << "the session waits for the next request";
    // F10 starts no other run.
    Key(pDocument, Qt::Key_F10);
    EXPECT_EQ(shell.m_aOpened.size(), 2u);
    EXPECT_EQ(CurrentLineOf(pDocument), -1);
}
