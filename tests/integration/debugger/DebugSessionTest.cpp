// The debug session's thread in the running host, with the real stop-report reader and
// call-stack window, against the real engine loaded in php-cli and in PHP's built-in web server
// on loopback (and a scripted engine over the channel for what the real one never sends).
#include "tests/integration/debugger/LoopbackWeb.h"
#include "tests/integration/debugger/SessionFakes.h"

#include "QMStepper/QmPhpDebugger/DebuggerImpl/Communicator.h"
#include "QMStepper/tests/EngineHarness.h"
#include "Stepper/Components/Communicator/LayerSockets.h"
#include "Stepper/Components/StackCtrl/StackCtrl.h"
#include "Stepper/Components/VarReceivier/VarReceivier.h"
#include "Stepper/Components/VarsParser/VariablesSaxParser.h"

#include "Lib/dbgchannel/Handshake.h"
#include "Lib/dbgchannel/Messages.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Win/CodePage.h"
#include "Win/TcpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <random>
#include <cstdlib>
#include <string>
#include <thread>

using namespace QM::Stepper;
namespace ET = QM::Stepper::Engine::Test;
namespace DC = QM::DbgChannel;

namespace
{

using StepperTest::FreePort;
using StepperTest::HttpGet;

class DebugSession : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        ASSERT_TRUE(m_parent.Create(nullptr, 0, Win::RECT{0, 0, 600, 300}, Win::WS_POPUP | Win::WS_VISIBLE));
        m_parser.Initialize(&DocTest::Host());
        m_stack.Initialize(&m_controls, &DocTest::Host());
        m_controls.m_pStack = &m_stack;
        ASSERT_TRUE(m_stack.Create(&m_parent));
        m_settings.m_sKey = Win::FromUtf8(ET::kKeyHex);
        m_nPort = FreePort();
        m_settings.m_sPort = std::to_wstring(m_nPort);
        m_session.Initialize(&m_parser, &m_breakpoints, &m_stack, &m_settings, &DocTest::Host());
    }
    void TearDown() override
    {
        m_session.Stop();
        ASSERT_TRUE(DocTest::PumpUntil([&] { return !m_session.IsConnected(); }));
        m_stack.DestroyWindow();
        m_parent.DestroyWindow();
        CDocFixture::TearDown();
    }

    void Breakpoint(const std::string& sFile, int nLine)
    {
        m_breakpoints.Set(Win::FromUtf8(DC::BuildBreakpoint(sFile, nLine)));
    }
    // Waits for the nth report (from 1) to reach the controls manager.
    const SStopReport& WaitForReport(int n)
    {
        EXPECT_TRUE(DocTest::PumpUntil([&] { return m_controls.m_nReports.load() >= n; }, 20000)) << "report " << n;
        static SStopReport s_none;
        return int(m_controls.m_aReports.size()) >= n ? m_controls.m_aReports[std::size_t(n - 1)] : s_none;
    }
    bool WaitForBox(std::size_t n = 1)
    {
        return DocTest::PumpUntil([&] { return m_responder.GetRequests().size() >= n; });
    }
    // Listening: the session's thread has bound the port.
    bool WaitUntilListening()
    {
        return DocTest::PumpUntil([&] { return CVarReceivier::IsPortBusy(m_nPort); });
    }
    bool StartListening(const std::wstring& sCommand)
    {
        m_session.Start(sCommand);
        return WaitUntilListening();
    }
    // The test's php.ini (the engine, the session's port and key) and scripts.
    ET::CPhpFolder& Folder()
    {
        if (!m_pFolder)
        {
            m_pFolder = std::make_unique<ET::CPhpFolder>();
            m_pFolder->WriteIniFor(m_nPort);
        }
        return *m_pFolder;
    }

    Win::CWnd m_parent;
    StepperTest::CRecordingControls m_controls;
    StepperTest::CFixedBreakpoints m_breakpoints;
    StepperTest::CFakeStepperSettings m_settings;
    CVariablesSaxParser m_parser;
    CStackCtrl m_stack;
    CVarReceivier m_session;
    int m_nPort = 0;
    std::unique_ptr<ET::CPhpFolder> m_pFolder;
};

// A scripted engine on the channel: connects, proves a key and hands the channel out.
struct SScriptedEngine
{
    QM::Stepper::Engine::CCommunicatorImpl channel;
    DC::EHandshake eHandshake = DC::EHandshake::Failed;

    SScriptedEngine(int nPort, const std::string& sKeyHex)
    {
        channel.SetPort(nPort);
        if (channel.Open(false) != 0)
            return;
        const auto key = DC::ParseKey(sKeyHex);
        eHandshake = DC::RunEngineHandshake(channel.Channel(), key ? *key : std::string(32, 'k'), &LayerRandom);
    }
    // The command word of the next message; empty when it is no command.
    std::string NextCommand()
    {
        DC::SMessage command;
        std::string sError;
        if (!DC::ReadMessage(channel.Receive(), command, sError) || command.eKind != DC::EMessageKind::Command)
            return {};
        return command.sCommand;
    }
};

const char kFunctionScript[] = "<?php\n"              // 1
                               "function foo($n) {\n" // 2
                               "    $local = $n * 2;\n" // 3
                               "    return $local;\n" // 4
                               "}\n"                  // 5
                               "$list = [1, 2];\n"    // 6
                               "$r = foo(21);\n"      // 7
                               "echo $r, \"\\n\";\n"; // 8

} // namespace

TEST_F(DebugSession, ABreakpointStopReachesTheWindowsAndEveryCommandWorks)
{
    QM_REQUIRE_ENGINE();
    ET::CPhpFolder& folder = Folder();
    const std::string sScript = folder.Write("f.php", kFunctionScript);
    Breakpoint(sScript, 3);
    ASSERT_TRUE(StartListening(L"continue"));
    EXPECT_TRUE(m_session.IsRunning());
    ET::CPhpProcess php(folder, {sScript});

    const SStopReport& first = WaitForReport(1);
    EXPECT_EQ(first.m_nLine, 3);
    EXPECT_EQ(first.m_sFile, Win::FromUtf8(sScript));
    ASSERT_EQ(first.m_aFrames.size(), 2u);
    EXPECT_EQ(first.m_aFrames[0].m_sFunction, L"foo");
    EXPECT_EQ(first.m_aFrames[1].m_sFunction, L"MAIN");
    ASSERT_EQ(first.m_aFrames[0].m_nParsed, 1);
    std::wstring sNames;
    for (auto it = first.m_aFrames[0].m_variables.begin(); it.node; it = CVariableTree::next_sibling(it))
        sNames += it->m_sName + L"=" + it->m_sValue + L";";
    EXPECT_NE(sNames.find(L"n=21;"), std::wstring::npos) << Win::ToUtf8(sNames);
    EXPECT_EQ(m_stack.GetItemCount(), 2);
    EXPECT_TRUE(m_session.IsInRequest());

    // Step over goes to the next line of foo, step into on out of it.
    m_session.SendStepOver();
    EXPECT_EQ(m_stack.GetItemCount(), 0);
    const SStopReport& second = WaitForReport(2);
    EXPECT_EQ(second.m_nLine, 4);
    ASSERT_FALSE(second.m_aFrames.empty());
    std::wstring sLocal;
    for (auto it = second.m_aFrames[0].m_variables.begin(); it.node; it = CVariableTree::next_sibling(it))
        if (it->m_sName == L"local")
            sLocal = it->m_sValue;
    EXPECT_EQ(sLocal, L"42");
    m_session.SendStepInto();
    const int nThird = WaitForReport(3).m_nLine;
    EXPECT_TRUE(nThird == 7 || nThird == 8) << nThird;
    m_session.SendContinue();
    const ET::SPhpResult result = php.Wait();
    EXPECT_EQ(result.sOut, "42\n");
    EXPECT_EQ(result.nExit, 0);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return !m_session.IsInRequest() && !m_session.IsConnected(); }));
    EXPECT_EQ(m_controls.m_nReports.load(), 3);
    EXPECT_TRUE(m_session.IsRunning());
}

TEST_F(DebugSession, BreakAndStopRequestsReachARunningScript)
{
    QM_REQUIRE_ENGINE();
    ET::CPhpFolder& folder = Folder();
    const std::string sScript = folder.Write("loop.php", "<?php\n$i = 0;\nwhile (true) {\n    $i++;\n    $j = $i;\n}\n");
    ASSERT_TRUE(StartListening(L"continue"));
    ET::CPhpProcess php(folder, {sScript});
    ASSERT_TRUE(DocTest::PumpUntil([&] { return m_session.IsInRequest(); }));
    DocTest::Pump(100);
    m_session.SendBreakRequest();
    const SStopReport& stop = WaitForReport(1);
    EXPECT_TRUE(stop.m_nLine >= 3 && stop.m_nLine <= 5) << stop.m_nLine;
    const auto start = std::chrono::steady_clock::now();
    m_session.SendStopRequest();
    m_session.SendContinue();
    const ET::SPhpResult result = php.Wait(10000);
    EXPECT_FALSE(result.bTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(result.sOut.find("Maximum execution time"), std::string::npos) << result.sOut << result.sErr;
}

TEST_F(DebugSession, StepIntoStopsAtTheFirstLineOfEveryNewConnection)
{
    QM_REQUIRE_ENGINE();
    ET::CPhpFolder& folder = Folder();
    const std::string sScript = folder.Write("f.php", kFunctionScript);
    ASSERT_TRUE(StartListening(L"stepinto"));
    for (int nRun = 1; nRun <= 2; ++nRun)
    {
        ET::CPhpProcess php(folder, {sScript});
        EXPECT_EQ(WaitForReport(nRun).m_nLine, 6) << "run " << nRun;
        m_session.SendContinue();
        EXPECT_EQ(php.Wait().sOut, "42\n");
    }
}

TEST_F(DebugSession, StartWhileRunningChangesNothing)
{
    QM_REQUIRE_ENGINE();
    ET::CPhpFolder& folder = Folder();
    const std::string sScript = folder.Write("f.php", kFunctionScript);
    ASSERT_TRUE(StartListening(L"continue"));
    m_session.Start(L"stepinto");
    ET::CPhpProcess php(folder, {sScript});
    const ET::SPhpResult result = php.Wait();
    EXPECT_EQ(result.sOut, "42\n");
    DocTest::Pump(100);
    EXPECT_EQ(m_controls.m_nReports.load(), 0);
}

TEST_F(DebugSession, StopWithoutAnEngineEndsTheThreadAndAnotherSessionStarts)
{
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        m_session.Start(L"continue");
        ASSERT_TRUE(WaitUntilListening()) << nRound;
        m_session.Stop();
        EXPECT_FALSE(m_session.IsRunning());
        EXPECT_FALSE(m_session.IsInRequest());
        // The port is given back at once.
        ASSERT_TRUE(DocTest::PumpUntil([&] { return !CVarReceivier::IsPortBusy(m_nPort); })) << nRound;
    }
    EXPECT_EQ(m_controls.m_nReports.load(), 0);
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

// Starts and stops in any order, as fast as the user can click: the session runs exactly when
// the model says so, and an engine that connects gets the command of the start that began it.
TEST_F(DebugSession, RandomStartsAndStopsFollowTheModel)
{
    const wchar_t* aWords[] = {L"continue", L"stepinto", L"stepover", L"Continue"};
    for (unsigned nSeed = 1; nSeed <= 6; ++nSeed)
    {
        std::mt19937 rng(nSeed);
        bool bRunning = false;
        std::wstring sCommand;
        for (int nStep = 0; nStep < 12; ++nStep)
        {
            if (rng() % 3 != 0)
            {
                const std::wstring sWord = aWords[rng() % 4];
                if (!bRunning)
                    sCommand = sWord;
                bRunning = true;
                m_session.Start(sWord);
            }
            else
            {
                bRunning = false;
                m_session.Stop();
            }
            if (rng() % 2)
                DocTest::Pump(5);
            ASSERT_EQ(m_session.IsRunning() != 0, bRunning) << "seed " << nSeed << " step " << nStep;
        }
        if (!bRunning)
        {
            m_session.Start(L"stepover");
            sCommand = L"stepover";
        }
        ASSERT_TRUE(WaitUntilListening()) << "seed " << nSeed;
        SScriptedEngine engine(m_nPort, ET::kKeyHex);
        ASSERT_EQ(engine.eHandshake, DC::EHandshake::Passed) << "seed " << nSeed;
        EXPECT_EQ(Win::FromUtf8(engine.NextCommand()), sCommand) << "seed " << nSeed;
        m_session.Stop();
        ASSERT_TRUE(DocTest::PumpUntil([&] { return !m_session.IsConnected() && !CVarReceivier::IsPortBusy(m_nPort); }));
    }
}

TEST_F(DebugSession, ABusyPortIsReportedWithAndWithoutAFreePort)
{
    struct SCase
    {
        int nPort;
        bool bSuggestion;
    };
    for (const SCase& c : {SCase{m_nPort, true}, SCase{65535, false}})
    {
        Win::CTcpListener taken;
        if (taken.Listen(c.nPort, 1) != 0 && !CVarReceivier::IsPortBusy(c.nPort))
            GTEST_SKIP() << "port " << c.nPort << " cannot be taken here";
        const std::size_t nBoxes = m_responder.GetRequests().size();
        m_settings.m_sPort = std::to_wstring(c.nPort);
        m_session.Start(L"continue");
        ASSERT_TRUE(WaitForBox(nBoxes + 1)) << c.nPort;
        const int nFree = CVarReceivier::FindFreePort(c.nPort);
        EXPECT_EQ(nFree >= 0, c.bSuggestion);
        const std::wstring& sShown = m_responder.GetRequests()[nBoxes].sText;
        EXPECT_EQ(sShown, CVarReceivier::BusyPortText(nFree));
        EXPECT_EQ(sShown.find(L"is free. You can use it.") != std::wstring::npos, c.bSuggestion);
        EXPECT_TRUE(DocTest::PumpUntil([&] { return !m_session.IsRunning(); }));
    }
}

// A report that cannot be read is no engine's: the session ends without a box (the line it
// writes goes to the Output bar, which the running program's tests read), and the engine gets the
// goodbye.
TEST_F(DebugSession, AMalformedBlockEndsTheSessionWithoutABox)
{
    ASSERT_TRUE(StartListening(L"continue"));
    SScriptedEngine engine(m_nPort, ET::kKeyHex);
    ASSERT_EQ(engine.eHandshake, DC::EHandshake::Passed);
    EXPECT_EQ(engine.NextCommand(), "continue");
    engine.channel.Send(DC::BuildStopReport(
        "/srv/a.php", 3,
        "<function name=\"MAIN\" filename=\"/srv/a.php\" line=\"3\" globals=\"TRUE\"><![CDATA[<variables>\n"
        "<variable name =\"eA==\" type = \"LONG\" value =\"MQ==\">\n</variables> ]]></function>\n"));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return !m_session.IsRunning(); }));
    DocTest::PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(m_responder.GetRequests().empty());
    EXPECT_EQ(m_controls.m_nReports.load(), 0);
    EXPECT_FALSE(m_session.IsInRequest());
    DC::EFrame eFrame;
    const std::string sAfter = engine.channel.Channel().Receive(5000, eFrame);
    EXPECT_TRUE(sAfter.empty()) << sAfter;
    EXPECT_NE(eFrame, DC::EFrame::TimedOut);
}

TEST_F(DebugSession, AClientWithoutTheKeyIsClosedAndTheSessionGoesOn)
{
    ASSERT_TRUE(StartListening(L"continue"));
    SScriptedEngine stranger(m_nPort, std::string(64, '0'));
    EXPECT_NE(stranger.eHandshake, DC::EHandshake::Passed);
    EXPECT_FALSE(m_session.IsInRequest());
    SScriptedEngine engine(m_nPort, ET::kKeyHex);
    EXPECT_EQ(engine.eHandshake, DC::EHandshake::Passed);
    EXPECT_EQ(engine.NextCommand(), "continue");
    EXPECT_TRUE(m_session.IsInRequest());
}

TEST_F(DebugSession, EndScriptKeepsTheConnectionAndTheNextRequestGetsContinue)
{
    QM_REQUIRE_ENGINE();
    ET::CPhpFolder& folder = Folder();
    folder.Write("f.php", kFunctionScript);
    const int nWebPort = FreePort();
    ::unsetenv("PHP_CLI_SERVER_WORKERS");
    ASSERT_TRUE(StartListening(L"stepinto"));
    ET::CPhpProcess server(folder, {"-S", "127.0.0.1:" + std::to_string(nWebPort), "-t", folder.Path()});
    ASSERT_TRUE(DocTest::PumpUntil([&] { return CVarReceivier::IsPortBusy(nWebPort); }));
    std::string sFirst;
    std::thread first([&] { sFirst = HttpGet(nWebPort, "/f.php"); });
    EXPECT_EQ(WaitForReport(1).m_nLine, 6);
    m_session.SendContinue();
    first.join();
    EXPECT_NE(sFirst.find("42"), std::string::npos) << sFirst;
    EXPECT_TRUE(DocTest::PumpUntil([&] { return !m_session.IsInRequest(); }));
    EXPECT_TRUE(m_session.IsConnected());
    // The kept connection's next request starts with "continue": no stop.
    std::string sSecond;
    std::thread second([&] { sSecond = HttpGet(nWebPort, "/f.php"); });
    second.join();
    EXPECT_NE(sSecond.find("42"), std::string::npos) << sSecond;
    EXPECT_EQ(m_controls.m_nReports.load(), 1);
    server.Stop();
}

TEST_F(DebugSession, OfTwoOverlappingRequestsOneStopsAndTheOtherRunsOn)
{
    QM_REQUIRE_ENGINE();
    ET::CPhpFolder& folder = Folder();
    const std::string sScript = folder.Write("f.php", kFunctionScript);
    Breakpoint(sScript, 4);
    const int nWebPort = FreePort();
    ::setenv("PHP_CLI_SERVER_WORKERS", "2", 1);
    ASSERT_TRUE(StartListening(L"continue"));
    ET::CPhpProcess server(folder, {"-S", "127.0.0.1:" + std::to_string(nWebPort), "-t", folder.Path()});
    ::unsetenv("PHP_CLI_SERVER_WORKERS");
    ASSERT_TRUE(DocTest::PumpUntil([&] { return CVarReceivier::IsPortBusy(nWebPort); }));
    std::string sStopped;
    std::thread stopped([&] { sStopped = HttpGet(nWebPort, "/f.php"); });
    EXPECT_EQ(WaitForReport(1).m_nLine, 4);
    // While that request waits at its breakpoint, the other process answers at once.
    std::string sOther;
    std::thread other([&] { sOther = HttpGet(nWebPort, "/f.php"); });
    other.join();
    EXPECT_NE(sOther.find("42"), std::string::npos) << sOther;
    EXPECT_TRUE(sStopped.empty());
    EXPECT_EQ(m_controls.m_nReports.load(), 1);
    m_session.SendContinue();
    stopped.join();
    EXPECT_NE(sStopped.find("42"), std::string::npos) << sStopped;
    server.Stop();
}
