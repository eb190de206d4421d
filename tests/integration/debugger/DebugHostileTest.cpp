// The debug session of the running program (offscreen, with Stepper.so) against peers written for
// the test: a hostile one that holds the key and passes the handshake, then sends what no engine
// writes (malformed XML, a storm of empty frames, frames over the limit, of a negative length or
// cut short, messages of no kind the protocol knows): each ends the session with one line in the
// Output bar, never a message box, and the next session is served. The breakpoints are written
// to the settings store as they change: a program killed in the middle of a session finds them
// again at its next start. And the real engine under php-cli stopped at a breakpoint and ended
// with Stop Request: nothing of the stop stays, and the step commands are off until a request
// holds a stop again.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/Communicator.h"
#include "QMStepper/tests/EngineHarness.h"
#include "Stepper/StepperComponent.h"
#include "Stepper/Components/BPView/BPView.h"
#include "Stepper/Components/VarReceivier/VarReceivier.h"
#include "Stepper/Components/VarsParser/tests/ReportBuilder.h"
#include "tests/integration/debugger/LoopbackWeb.h"
#include "tests/integration/debugger/VariableRows.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/dbgchannel/Frame.h"
#include "Lib/dbgchannel/Handshake.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/DocBars/OutputBar.h"
#include "Quillmere/tests/RunningHost.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Responder.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

namespace DC = QM::DbgChannel;
namespace ET = QM::Stepper::Engine::Test;
using QM::Stepper::CStepperComponent;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_dbghostile_host");

CStepperComponent& Component()
{
    return *dynamic_cast<CStepperComponent*>(Host().Get().GetComponent(L"IDebuggerComponent").get());
}

void SetPreference(const std::wstring& sName, const std::wstring& sValue)
{
    QM::SDK::IPreferenceVariable* pVariable = Host().Get().GetASManager()->GetVariable(sName);
    ASSERT_NE(pVariable, nullptr) << Win::ToUtf8(sName);
    pVariable->SetString(sValue);
}

QM::SDK::IOutputWnd& Output()
{
    auto* pFrame = dynamic_cast<CMainFrame*>(Host().Get().GetMainFrame());
    return *pFrame->GetQMOutputBar()->GetOutputWnd();
}

// The Output bar's lines from the one given on (the last, empty one left out).
std::vector<std::wstring> LinesFrom(int nFirst)
{
    std::vector<std::wstring> a;
    for (int i = nFirst; i + 1 < Output().GetLineCount(); ++i)
        a.push_back(Output().GetLine(i));
    return a;
}

// The key the session proves, as bytes.
std::string SessionKey()
{
    const auto key = DC::ParseKey(Win::ToUtf8(Component().Settings().GetEngineKey()));
    return key ? *key : std::string();
}

// The session binds its port on its own thread: php, which tries its connection once, starts only
// after that, or on a busy machine it runs the script without the debugger.
bool SessionListens()
{
    const int nPort = std::stoi(Win::ToUtf8(Component().Settings().GetPort()));
    return PumpUntil([&] { return QM::Stepper::CVarReceivier::IsPortBusy(nPort); }, 10000);
}

// A peer on the engine's own channel code: it connects to the session's port, proves the key and
// takes the first command; what it sends next is the test's.
class CPeer
{
public:
    // Empty when all went well, else what did not.
    std::string Connect(int nPort, const std::string& sKey = SessionKey())
    {
        m_peer.SetPort(nPort);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_peer.Open(false) != 0)
        {
            if (std::chrono::steady_clock::now() > until)
                return "the session does not listen";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const DC::EHandshake eHandshake = m_peer.Authenticate(sKey);
        if (eHandshake != DC::EHandshake::Passed)
            return std::string("handshake: ") + DC::HandshakeText(eHandshake);
        DC::EFrame eFrame;
        const std::string sFirst = m_peer.Channel().Receive(10000, eFrame);
        if (sFirst.rfind("<root command", 0) != 0)
            return "no first command: " + sFirst;
        return {};
    }
    void Send(const std::string& sText) { m_peer.Send(sText); }
    // Bytes as they are, frames or not.
    void Raw(const std::string& sBytes)
    {
        const int fd = m_peer.Descriptor();
        for (std::size_t n = 0; fd >= 0 && n < sBytes.size();)
        {
            const ssize_t k = ::write(fd, sBytes.data() + n, sBytes.size() - n);
            if (k <= 0)
                break;
            n += std::size_t(k);
        }
    }
    void Close() { m_peer.Close(); }

private:
    QM::Stepper::Engine::CCommunicatorImpl m_peer;
};

struct SHostileCase
{
    const char* szName;
    std::function<void(CPeer&)> fnAct;
    // Part of the Output line.
    const wchar_t* szSays;
};

const SHostileCase kHostileCases[] = {
    {"malformed XML", [](CPeer& p) { p.Send("<"); }, L"cannot read"},
    {"a stop report that is not well-formed",
     [](CPeer& p) { p.Send("<bp filename=\"/srv/a.php\" linenum=\"3\"><function name=\"MAIN\""); }, L"cannot read"},
    {"an unknown message", [](CPeer& p) { p.Send("<hello from=\"elsewhere\"/>"); }, L"cannot read"},
    {"a debugger message of another state", [](CPeer& p) { p.Send("<debugger state=\"Restart\"/>"); }, L"cannot read"},
    {"a storm of empty frames",
     [](CPeer& p)
     {
         std::string s;
         for (int i = 0; i < 2000; ++i)
             s += DC::FrameHeader(0);
         p.Raw(s);
     },
     L"goodbye"},
    {"a frame over the limit", [](CPeer& p) { p.Raw(DC::FrameHeader(DC::kMaxFrameBytes + 1) + "<bp"); }, L"64 MB"},
    {"a frame of a negative length", [](CPeer& p) { p.Raw(DC::FrameHeader(-7) + "<bp"); }, L"negative"},
    {"a frame cut short",
     [](CPeer& p)
     {
         p.Raw(DC::FrameHeader(4000) + "<bp filename=\"/srv/a.php\"");
         p.Close();
     },
     L"connection ended"},
};

class DebugHostile : public ::testing::TestWithParam<SHostileCase>
{
protected:
    void SetUp() override
    {
        Host().Get();
        SetPreference(L"stepper_port", std::to_wstring(StepperTest::FreePort()));
        ASSERT_FALSE(SessionKey().empty()) << "the debugger's key";
    }
    void TearDown() override
    {
        Component().Session().Stop();
        PumpUntil([] { return !Component().Session().IsConnected(); });
    }
    static int Port() { return std::stoi(Win::ToUtf8(Component().Settings().GetPort())); }
};

std::string CaseName(const ::testing::TestParamInfo<SHostileCase>& info)
{
    std::string s;
    for (const char* p = info.param.szName; *p; ++p)
        s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
}

} // namespace

TEST_P(DebugHostile, EndsTheSessionWithOneOutputLineAndTheProgramGoesOn)
{
    const SHostileCase& c = GetParam();
    Win::CScriptedResponder responder;
    const int nFirstLine = Output().GetLineCount() - 1;
    Component().Session().Start(L"continue");
    ASSERT_TRUE(Component().Session().IsRunning());
    {
        CPeer peer;
        ASSERT_EQ(peer.Connect(Port()), "");
        ASSERT_TRUE(PumpUntil([] { return Component().Session().IsInRequest() != 0; }));
        c.fnAct(peer);
        ASSERT_TRUE(PumpUntil([] { return !Component().Session().IsRunning(); }, 20000)) << "the session ended";
        ASSERT_TRUE(PumpUntil([&] { return !LinesFrom(nFirstLine).empty(); }, 5000));
        Pump(50);
    }
    const std::vector<std::wstring> aLines = LinesFrom(nFirstLine);
    ASSERT_EQ(aLines.size(), 1u) << "one line";
    EXPECT_EQ(aLines[0].rfind(L"Error:\tDebugging ended: ", 0), 0u) << Win::ToUtf8(aLines[0]);
    EXPECT_NE(aLines[0].find(c.szSays), std::wstring::npos) << Win::ToUtf8(aLines[0]);
    EXPECT_TRUE(responder.GetRequests().empty()) << "no box: " << Win::ToUtf8(responder.GetRequests()[0].sText);
    EXPECT_FALSE(Component().Session().IsInRequest());
    EXPECT_EQ(Component().StackCtrl().GetItemCount(), 0);

    // The program goes on: the next session serves the next engine.
    Component().Session().Start(L"continue");
    CPeer next;
    EXPECT_EQ(next.Connect(Port()), "");
    EXPECT_TRUE(PumpUntil([] { return Component().Session().IsInRequest() != 0; }));
    Component().Session().Stop();
    EXPECT_TRUE(responder.GetRequests().empty());
}

INSTANTIATE_TEST_SUITE_P(Peers, DebugHostile, ::testing::ValuesIn(kHostileCases), CaseName);

// A well-behaved engine still ends its connection silently between requests: after the end of
// its script, its goodbye, or its close.
TEST(DebugHostileQuiet, AGoodbyeAfterTheEndOfAScriptIsNoFault)
{
    Host().Get();
    SetPreference(L"stepper_port", std::to_wstring(StepperTest::FreePort()));
    Win::CScriptedResponder responder;
    const int nFirstLine = Output().GetLineCount() - 1;
    Component().Session().Start(L"continue");
    for (const bool bGoodbye : {true, false})
    {
        CPeer peer;
        ASSERT_EQ(peer.Connect(std::stoi(Win::ToUtf8(Component().Settings().GetPort()))), "");
        peer.Send("<debugger state=\"EndScript\"/>");
        if (bGoodbye)
            peer.Send(std::string());
        peer.Close();
        ASSERT_TRUE(PumpUntil([] { return !Component().Session().IsConnected(); }));
    }
    Pump(50);
    EXPECT_TRUE(Component().Session().IsRunning());
    EXPECT_TRUE(LinesFrom(nFirstLine).empty()) << Win::ToUtf8(LinesFrom(nFirstLine)[0]);
    EXPECT_TRUE(responder.GetRequests().empty());
    Component().Session().Stop();
}

namespace
{

// The program's data folder for the child runs below, named by the parent.
constexpr const char* kChildEnv = "QM_HOSTILE_CHILD";

std::string ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// This test program again, running the one test the filter names with kChildEnv set to sFolder.
pid_t SpawnChild(const std::string& sFilter, const std::string& sFolder)
{
    const std::string sSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string sFilterArg = "--gtest_filter=" + sFilter;
    std::vector<std::string> aEnv;
    for (char** p = environ; *p; ++p)
        if (std::string(*p).rfind(std::string(kChildEnv) + "=", 0) != 0)
            aEnv.emplace_back(*p);
    aEnv.push_back(std::string(kChildEnv) + "=" + sFolder);
    std::vector<char*> aEnvp;
    for (std::string& s : aEnv)
        aEnvp.push_back(s.data());
    aEnvp.push_back(nullptr);
    std::vector<char*> aArgv{const_cast<char*>(sSelf.c_str()), const_cast<char*>(sFilterArg.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, sSelf.c_str(), nullptr, nullptr, aArgv.data(), aEnvp.data()) != 0)
        return -1;
    return pid;
}

// The child's program keeps its data in the parent's folder, so that a second run finds what the
// first wrote.
std::string ChildFolder()
{
    const char* sz = std::getenv(kChildEnv);
    return sz ? sz : "";
}

} // namespace

// Child: the breakpoints set in a real PHP document with F9, then a session that an engine
// joins; the program waits here to be killed.
TEST(DebugHostileChild, SetBreakpointsAndWaitInASession)
{
    if (ChildFolder().empty())
        GTEST_SKIP() << "run by BreakpointsOutliveAProgramKilledInASession";
    const std::string sFolder = ChildFolder();
    std::filesystem::create_directories(sFolder + "/data");
    Host().SetDataFolder(sFolder + "/data");
    Host().Get();
    const std::string sPage = sFolder + "/site/page.php";
    std::filesystem::create_directories(sFolder + "/site");
    std::ofstream(sPage, std::ios::binary) << "<?php\n$a = 1;\n$b = 2;\n$c = 3;\n$d = 4;\n";
    QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenDocument(Win::FromUtf8(sPage), nullptr, true);
    ASSERT_NE(pDocument, nullptr);
    Pump();
    auto* pView = dynamic_cast<CQuillmereView*>(pDocument->GetActiveView());
    ASSERT_NE(pView, nullptr);
    for (const int nLine : {1, 3})
    {
        QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
        QM::Editor::CTextIterator docPos = pEdit->GetDocBuffer()->Begin();
        docPos.SetPos(0, nLine);
        QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
        at.SetDocPos(docPos);
        pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(at, at, false), true);
        QTest::keyClick(pView->GetWidget(), Qt::Key_F9);
        Pump();
    }
    ASSERT_EQ(Component().Breakpoints().GetBreakpoints().size(), 2u);
    const int nPort = StepperTest::FreePort();
    SetPreference(L"stepper_port", std::to_wstring(nPort));
    Component().Session().Start(L"continue");
    ASSERT_TRUE(Component().Session().IsRunning());
    {
        std::ofstream ready(sFolder + "/ready.tmp");
        ready << nPort << "\n" << Win::ToUtf8(Component().Settings().GetEngineKey()) << "\n";
    }
    std::filesystem::rename(sFolder + "/ready.tmp", sFolder + "/ready");
    PumpUntil([] { return false; }, 120000);
    ADD_FAILURE() << "not killed";
}

// Child: the program started again over the same data; its breakpoints, one "line path" a line.
TEST(DebugHostileChild, WriteTheBreakpointsAfterAStart)
{
    if (ChildFolder().empty())
        GTEST_SKIP() << "run by BreakpointsOutliveAProgramKilledInASession";
    Host().SetDataFolder(ChildFolder() + "/data");
    Host().Get();
    std::ofstream out(ChildFolder() + "/breakpoints.txt");
    for (const auto& [sPath, nLine] : Component().Breakpoints().GetBreakpoints())
        out << nLine << " " << Win::ToUtf8(sPath) << "\n";
}

TEST(DebugHostileCrash, BreakpointsOutliveAProgramKilledInASession)
{
    if (!ChildFolder().empty())
        GTEST_SKIP();
    const QM::Testing::CTempFolder folder("qm_dbgcrash");
    const pid_t pid = SpawnChild("DebugHostileChild.SetBreakpointsAndWaitInASession", folder.Path());
    ASSERT_GT(pid, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!std::filesystem::exists(folder.Path() + "/ready") && std::chrono::steady_clock::now() < until &&
           waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string sReady = ReadFile(folder.Path() + "/ready");
    std::istringstream ready(sReady);
    int nPort = 0;
    std::string sKeyHex;
    ready >> nPort >> sKeyHex;
    const auto key = DC::ParseKey(sKeyHex);
    if (!key || nPort <= 0)
    {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the program did not get to its session: " << sReady;
    }
    // An engine in its request, then the program is killed.
    CPeer peer;
    EXPECT_EQ(peer.Connect(nPort, *key), "");
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL);
    peer.Close();

    const pid_t reader = SpawnChild("DebugHostileChild.WriteTheBreakpointsAfterAStart", folder.Path());
    ASSERT_GT(reader, 0);
    ASSERT_EQ(waitpid(reader, &nStatus, 0), reader);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    const std::string sPage = folder.Path() + "/site/page.php";
    EXPECT_EQ(ReadFile(folder.Path() + "/breakpoints.txt"), "1 " + sPage + "\n3 " + sPage + "\n");
}

namespace
{

// A page's helper called inside an echo of two arguments, as a template does; line 4 is the
// breakpoint's.
const char kCliScript[] = "<?php\n"                                                   // 1
                          "function render_post($p) { return '<h1>' . $p . '</h1>'; }\n" // 2
                          "$post = 'hello';\n"                                        // 3
                          "echo render_post($post), \"\\n\";\n"                       // 4
                          "echo \"after\\n\";\n"                                      // 5
                          "echo \"end\\n\";\n";                                       // 6

bool CommandEnabled(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
        {
            Win::CCmdUI ui;
            pCmd->UpdateUI(&ui);
            return ui.m_bEnabled;
        }
    ADD_FAILURE() << "no command " << Win::ToUtf8(sName);
    return false;
}

// The real engine in php-cli against the program's session, stopped at line 4.
class DebugCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QM_REQUIRE_ENGINE();
        Host().Get();
        m_nPort = StepperTest::FreePort();
        SetPreference(L"stepper_port", std::to_wstring(m_nPort));
        m_folder.WriteIni({"qmport=" + std::to_string(m_nPort), "qmkey=" + Win::ToUtf8(Component().Settings().GetEngineKey())});
        m_sScript = m_folder.Write("page.php", kCliScript);
        const std::wstring sScript = Win::FromUtf8(m_sScript);
        m_pDocument = Host().Get().GetDocManager()->OpenDocument(sScript, nullptr, true);
        ASSERT_NE(m_pDocument, nullptr);
        Pump();
        const auto& margins = Component().Margins();
        const auto it = margins.find(m_pDocument->GetActiveView());
        m_pMargin = it == margins.end() ? nullptr : dynamic_cast<QM::Stepper::CBPViewReal*>(it->second);
        ASSERT_NE(m_pMargin, nullptr);
        Component().Breakpoints().Toggle(sScript, 3);
        Component().Session().Start(L"continue");
        ASSERT_TRUE(SessionListens());
        m_pPhp = std::make_unique<ET::CPhpProcess>(m_folder, std::vector<std::string>{m_sScript});
        ASSERT_TRUE(PumpUntil([] { return Component().StackCtrl().GetItemCount() == 1; }, 30000)) << "no stop";
        Pump(20);
        ASSERT_EQ(Component().ControlsManager().GetLastStop().m_nLine, 4);
        ASSERT_EQ(m_pMargin->GetCurrentLine(), 3);
    }
    void TearDown() override
    {
        if (ET::EnginePath().empty())
            return;
        Component().Session().Stop();
        PumpUntil([] { return !Component().Session().IsConnected(); });
        if (m_pPhp)
            m_pPhp->Wait();
        Component().Breakpoints().Clear();
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto* pView = dynamic_cast<CQuillmereView*>(m_pDocument->GetActiveView());
        ASSERT_NE(pView, nullptr);
        QTest::keyClick(pView->GetWidget(), key, modifiers);
        Pump();
    }

    ET::CPhpFolder m_folder;
    std::string m_sScript;
    int m_nPort = 0;
    QM::SDK::IDocument* m_pDocument = nullptr;
    QM::Stepper::CBPViewReal* m_pMargin = nullptr;
    std::unique_ptr<ET::CPhpProcess> m_pPhp;
};

} // namespace

TEST_F(DebugCli, StopRequestLeavesNothingOfTheStopAndNoStepToTake)
{
    EXPECT_TRUE(CommandEnabled(L"CStepperStepOverCmd"));
    StepperTest::CCapturedShell shell;
    Win::CScriptedResponder responder;
    // Ctrl+F5.
    Key(Qt::Key_F5, Qt::ControlModifier);
    const ET::SPhpResult result = m_pPhp->Wait();
    m_pPhp.reset();
    EXPECT_EQ(result.sOut.find("after"), std::string::npos) << "the script was stopped: " << result.sOut;
    ASSERT_TRUE(PumpUntil([] { return !Component().Session().IsConnected(); }, 10000));
    Pump(50);
    EXPECT_EQ(m_pMargin->GetCurrentLine(), -1) << "the green arrow";
    EXPECT_EQ(m_pMargin->GetFrameLine(), -1);
    EXPECT_EQ(Component().StackCtrl().GetItemCount(), 0) << "the call stack";
    EXPECT_TRUE(Component().Locals().GetShownVariables().empty()) << "the locals";
    EXPECT_FALSE(Component().ControlsManager().GetSelectedFrameVariables()) << "what the tooltips read";
    EXPECT_TRUE(Component().Session().IsRunning()) << "the session waits for the next request";
    EXPECT_FALSE(CommandEnabled(L"CStepperStepOverCmd"));
    EXPECT_FALSE(CommandEnabled(L"CStepperStepIntoCmd"));
    EXPECT_TRUE(CommandEnabled(L"CStepperStartCmd"));
    // F10 and F11 start no other run either.
    Key(Qt::Key_F10);
    Key(Qt::Key_F11);
    EXPECT_TRUE(shell.m_aOpened.empty()) << Win::ToUtf8(shell.m_aOpened[0]);
    EXPECT_TRUE(responder.GetRequests().empty());
    EXPECT_EQ(m_pMargin->GetCurrentLine(), -1);
}

TEST_F(DebugCli, StepOverAnEchoOfACallStopsOnceOnTheNextLine)
{
    std::vector<int> aLines;
    for (int i = 0; i < 3; ++i)
    {
        Key(Qt::Key_F10);
        const bool bStopped = PumpUntil(
            [] { return Component().StackCtrl().GetItemCount() == 1 || !Component().Session().IsConnected(); }, 30000);
        ASSERT_TRUE(bStopped);
        if (!Component().Session().IsConnected())
            break;
        Pump(20);
        aLines.push_back(Component().ControlsManager().GetLastStop().m_nLine);
    }
    EXPECT_EQ(aLines, (std::vector<int>{5, 6})) << "one stop per statement";
}

namespace
{

using QM::Stepper::CPhpVariable;
using VarIt = tree<CPhpVariable>::iterator;

VarIt LocalsRow(const std::wstring& sPath)
{
    return StepperTest::RowByPath(Component().Locals().GetShownVariables(), sPath);
}

std::vector<std::wstring> ChildNames(VarIt row)
{
    std::vector<std::wstring> a;
    for (VarIt it = tree<CPhpVariable>::first_child(row); it.node; it = tree<CPhpVariable>::next_sibling(it))
        a.push_back(it->m_sName);
    return a;
}

} // namespace

// The Locals window of the program over a report whose references name one array from the top
// level, from under GLOBALS and from inside the array itself: a reference row opens the array's
// members when the user opens it, and a member that names a row it lies under shows once, with
// nothing to open.
TEST(LocalsReferences, OpenOnDemandAndACycleShowsOnce)
{
    using StepperTest::SVar;
    Host().Get();
    const SVar list{"list", "ARRAY", "", "4", {SVar{"[a]", "LONG", "1"}, SVar{"[self]", "SERIATED", "", "4"}}};
    const SVar globals{"GLOBALS", "ARRAY", "", "8", {SVar{"[list]", "SERIATED", "", "4"}, SVar{"[GLOBALS]", "SERIATED", "", "8"}}};
    const QM::Testing::CTempFolder folder("qm_localsrefs");
    const std::string sFile = folder.Path() + "/a.php";
    std::ofstream(sFile, std::ios::binary) << "<?php\n$list = ['a' => 1];\n$list['self'] = &$list;\n";
    const std::string sText = StepperTest::ReportText(
        sFile, 3, {{"MAIN", sFile, 3, true, {list, SVar{"alias", "SERIATED", "", "4"}, globals}}});
    auto* pReport = new QM::Stepper::SStopReport;
    Component().StopReader().ParseStopReport(Win::FromUtf8(sText), *pReport);
    Component().ControlsManager().ShowBreakState(pReport);
    Pump();
    QM::Stepper::CLocalsTreeCtrl& locals = Component().Locals();

    ASSERT_NE(LocalsRow(L"alias").node, nullptr);
    EXPECT_EQ(LocalsRow(L"alias")->m_sType, L"ARRAY");
    for (const wchar_t* szRow : {L"alias", L"GLOBALS/[list]"})
    {
        SCOPED_TRACE(Win::ToUtf8(szRow));
        if (std::wstring(szRow).find(L'/') != std::wstring::npos)
            locals.GetTreeCtrl().Expand(LocalsRow(L"GLOBALS"), 2);
        locals.GetTreeCtrl().Expand(LocalsRow(szRow), 2);
        Pump();
        EXPECT_EQ(ChildNames(LocalsRow(szRow)), (std::vector<std::wstring>{L"[a]", L"[self]"}));
        const VarIt self = LocalsRow(std::wstring(szRow) + L"/[self]");
        ASSERT_NE(self.node, nullptr);
        EXPECT_EQ(self->m_sType, L"ARRAY");
        EXPECT_TRUE(ChildNames(self).empty()) << "the cycle ends at the array it repeats";
    }
    EXPECT_TRUE(ChildNames(LocalsRow(L"list/[self]")).empty());
    EXPECT_TRUE(ChildNames(LocalsRow(L"GLOBALS/[GLOBALS]")).empty());
    // The stop goes as a script's end takes it (the call stack too): a later test of the same
    // program waits for a stop by the call stack's rows.
    Component().StackCtrl().ClearForStop();
    Host().Get().GetDocManager()->CloseAll()->Close();
    Pump();
}

namespace
{

// Names the system allows and XML cannot carry as they are.
const struct
{
    const char* szCase;
    std::string sName;
} kOddNames[] = {
    {"a tab", "a\tb.php"},
    {"a line feed", "a\nb.php"},
    {"a carriage return", "a\rb.php"},
    {"another control character", "a\x01" "b.php"},
    {"a Latin-1 folder name", "caf\xE9.php"},
    {"bytes that are not UTF-8", "\xFF\xFE" "bad.php"},
    {"a character of the range the escape uses", "x\xF4\x8F\xBF\xA9.php"},
    {"markup characters", "a&<\"'>.php"},
};

} // namespace

// The real engine in php-cli runs a script under each name, stops at the breakpoint the IDE set
// on that path, and the stop the IDE reads names the same bytes: the IDE opens that very file.
TEST(DebugNames, TheStopNamesTheScriptsOwnBytesAndTheIdeOpensIt)
{
    QM_REQUIRE_ENGINE();
    Host().Get();
    Win::CScriptedResponder responder;
    for (const auto& c : kOddNames)
    {
        SCOPED_TRACE(c.szCase);
        ET::CPhpFolder folder;
        const int nPort = StepperTest::FreePort();
        SetPreference(L"stepper_port", std::to_wstring(nPort));
        folder.WriteIni({"qmport=" + std::to_string(nPort), "qmkey=" + Win::ToUtf8(Component().Settings().GetEngineKey())});
        const std::string sText = "<?php\n$marker = '" + std::string(c.szCase) + "';\necho \"ok\\n\";\n";
        const std::string sScript = folder.Write(c.sName, sText);
        const std::wstring sPath = Win::FromUtf8(sScript);
        ASSERT_EQ(Win::ToUtf8(sPath), sScript);
        Component().Breakpoints().Toggle(sPath, 2);
        Component().Session().Start(L"continue");
        ASSERT_TRUE(SessionListens());
        ET::CPhpProcess php(folder, {sScript});
        const bool bStopped = PumpUntil([] { return Component().StackCtrl().GetItemCount() == 1; }, 30000);
        Pump(20);
        EXPECT_TRUE(bStopped) << "no stop";
        if (bStopped)
        {
            const QM::Stepper::SStopReport& stop = Component().ControlsManager().GetLastStop();
            EXPECT_EQ(Win::ToUtf8(stop.m_sFile), sScript);
            ASSERT_EQ(stop.m_aFrames.size(), 1u);
            EXPECT_EQ(Win::ToUtf8(stop.m_aFrames[0].m_sFile), sScript);
            EXPECT_EQ(stop.m_nLine, 3);
            QM::SDK::IStandartDocument* pDocument = Host().Get().GetDocManager()->GetActiveStandartDocument();
            ASSERT_NE(pDocument, nullptr) << "the stop opened no file";
            EXPECT_EQ(Win::ToUtf8(pDocument->GetPathName()), sScript);
            QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
            EXPECT_NE(pEdit->GetDocBuffer()->GetText(pEdit->GetDocBuffer()->Begin(), pEdit->GetDocBuffer()->End(), L"\n")
                          .find(Win::FromUtf8(c.szCase)),
                      std::wstring::npos)
                << "the script's own text";
            Component().Session().SendContinue();
        }
        EXPECT_EQ(php.Wait().sOut, "ok\n");
        Component().Session().Stop();
        PumpUntil([] { return !Component().Session().IsConnected(); });
        Component().Breakpoints().Clear();
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
    }
    EXPECT_TRUE(responder.GetRequests().empty()) << Win::ToUtf8(responder.GetRequests()[0].sText);
}
