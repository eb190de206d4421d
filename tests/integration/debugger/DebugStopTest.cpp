// A whole debug session as the user has it, through the real program offscreen with Stepper.so,
// against the real engine in PHP's built-in web server on loopback: the breakpoint set with F9,
// F5 preparing a private PHP configuration (its conf.d read through PHP_INI_SCAN_DIR), the
// browser's request made by the test from the address the program opened, the stop shown in
// the editor, the call stack and Locals, a frame picked by a double click, a step with F10, the
// run to the end with F5 and the end of the session with Shift+F5; and a session started with F8
// at an address chosen in "Url Dialog".

#include "QMStepper/tests/EngineHarness.h"
#include "tests/integration/debugger/DebugViews.h"
#include "tests/integration/debugger/UrlDialogAnswer.h"
#include "tests/integration/debugger/VariableRows.h"
#include "Stepper/StepperComponent.h"
#include "Stepper/Components/BPView/BPView.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IView.h"
#include "Kit/ToolBar.h"
#include "Lib/testing/PumpUntil.h"
#include "Quillmere/tests/RunningHost.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"
#include "Win/Process.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace ET = QM::Stepper::Engine::Test;
using QM::Stepper::CBPViewReal;
using QM::Stepper::CLocalsTreeCtrl;
using QM::Stepper::CPhpVariable;
using QM::Stepper::CStepperComponent;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;
using VarIt = tree<CPhpVariable>::iterator;

QM_RUNNING_HOST("qm_debugstop_host");

CStepperComponent& Component()
{
    return *dynamic_cast<CStepperComponent*>(Host().Get().GetComponent(L"IDebuggerComponent").get());
}

QM::SDK::IDocManager& Documents()
{
    return *Host().Get().GetDocManager();
}

void SetPreference(const std::wstring& sName, const std::wstring& sValue)
{
    QM::SDK::IPreferenceVariable* pVariable = Host().Get().GetASManager()->GetVariable(sName);
    ASSERT_NE(pVariable, nullptr) << Win::ToUtf8(sName);
    pVariable->SetString(sValue);
}

using StepperTest::CCapturedShell;
using StepperTest::FreePort;

using StepperTest::HttpGetUrl;

// The service rules of the debugger module read "/etc/init.d" below a root of their own; the
// test gives the module's copy of that root (the module binds its own names) a folder holding
// an init script for the test's server, whose stop and start the process runner answers.
std::wstring SetModuleSystemRoot(const std::wstring& sRoot)
{
    const std::string sModule = Win::ToUtf8(Host().Get().GetProgramFolder()) + "/Stepper.so";
    void* pModule = dlopen(sModule.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(pModule, nullptr) << sModule;
    using FnSetRoot = std::wstring (*)(std::wstring);
    auto pfnSet = pModule ? reinterpret_cast<FnSetRoot>(dlsym(
                                pModule, "_ZN2QM7Stepper13SetSystemRootENSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE"))
                          : nullptr;
    EXPECT_NE(pfnSet, nullptr) << "QM::Stepper::SetSystemRoot in " << sModule;
    std::wstring sOld = pfnSet ? pfnSet(sRoot) : std::wstring();
    if (pModule)
        dlclose(pModule);
    return sOld;
}

// The debugger's service and admin runs answered as done; every other program runs for real.
class CServiceRuns
{
public:
    CServiceRuns()
    {
        m_previous = Win::SetProcessRunner(
            [this](const Win::SProcessOptions& options, std::string_view sInput, unsigned nTimeoutMs)
            {
                const std::wstring& sProgram = options.aArgs.empty() ? std::wstring() : options.aArgs[0];
                if (sProgram == L"service" || sProgram == L"systemctl" || sProgram == L"pkexec")
                {
                    std::wstring sCommand;
                    for (const std::wstring& s : options.aArgs)
                        sCommand += (sCommand.empty() ? L"" : L" ") + s;
                    std::lock_guard lock(m_mutex);
                    m_aCommands.push_back(sCommand);
                    return Win::SProcessResult{0, 0, false, "loaded\n", {}};
                }
                Win::ProcessRunner mine = Win::SetProcessRunner({});
                Win::SProcessResult result = Win::RunProcess(options, sInput, nTimeoutMs);
                Win::SetProcessRunner(mine);
                return result;
            });
    }
    ~CServiceRuns() { Win::SetProcessRunner(m_previous); }
    std::vector<std::wstring> Commands()
    {
        std::lock_guard lock(m_mutex);
        return m_aCommands;
    }

private:
    Win::ProcessRunner m_previous;
    std::mutex m_mutex;
    std::vector<std::wstring> m_aCommands;
};

// The fixture project: a function called from the script's top level, its array changed line by
// line. Line 5 is the breakpoint's.
const char kScript[] = "<?php\n"                      // 1
                       "function fill($n)\n"          // 2
                       "{\n"                          // 3
                       "    $list = array(10, 20, 30);\n" // 4
                       "    $list[1] = $n;\n"         // 5
                       "    $list[2] = $n + 1;\n"     // 6
                       "    return $list;\n"          // 7
                       "}\n"                          // 8
                       "$total = 5;\n"                // 9
                       "$result = fill($total);\n"    // 10
                       "echo 'done ', count($result), ' ', $result[1];\n"; // 11

class DebugStop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QM_REQUIRE_ENGINE();
        Host().Get();
        ASSERT_TRUE(std::filesystem::exists(Win::ToUtf8(Host().Get().GetProgramFolder()) +
                                            "/php_qm_step_8_2_nts_x64.so"))
            << "the engine build beside the program, where the installation takes it from";
        // Debian's layout in a private folder: php.ini with its scan folder beside it, the
        // extension folder, the document root.
        m_folder.Write("php.ini", "[PHP]\nextension_dir = \"" + m_folder.Path() + "/ext\"\n");
        std::filesystem::create_directories(m_folder.Path() + "/ext");
        m_sScript = m_folder.Write("www/index.php", kScript);
        m_folder.Write("sys/etc/init.d/qmtestweb", "#!/bin/sh\n");
        m_sOldRoot = SetModuleSystemRoot(Win::FromUtf8(m_folder.Path() + "/sys"));
        m_nWebPort = FreePort();
        SetPreference(L"stepper_phpini", Win::FromUtf8(m_folder.Path()));
        SetPreference(L"stepper_www", Win::FromUtf8(m_folder.Path() + "/www"));
        SetPreference(L"stepper_url", L"http://127.0.0.1:" + std::to_wstring(m_nWebPort) + L"/");
        SetPreference(L"stepper_server", L"qmtestweb");
        SetPreference(L"stepper_version", L"PHP_8.2.x_x64_Non_Thread_Safe");
        SetPreference(L"stepper_port", std::to_wstring(FreePort()));
    }
    void TearDown() override
    {
        if (ET::EnginePath().empty())
            return;
        Component().Session().Stop();
        PumpUntil([] { return !Component().Session().IsConnected(); });
        if (m_pServer)
        {
            m_pServer->Stop();
        }
        if (m_request.joinable())
            m_request.join();
        Documents().CloseAll()->Close();
        Pump();
        Component().Breakpoints().Clear();
        SetModuleSystemRoot(m_sOldRoot);
    }

    static void Key(QM::SDK::IDocument* pDocument, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        StepperTest::Key(pDocument, key, modifiers);
    }
    static void PutCaret(QM::SDK::IDocument* pDocument, int nLine) { StepperTest::PutCaret(pDocument, nLine); }
    static int CaretLine(QM::SDK::IDocument* pDocument) { return StepperTest::CaretLine(pDocument); }
    static CBPViewReal* MarginOf(QM::SDK::IDocument* pDocument)
    {
        const auto& margins = Component().Margins();
        const auto it = margins.find(pDocument ? pDocument->GetActiveView() : nullptr);
        return it == margins.end() ? nullptr : dynamic_cast<CBPViewReal*>(it->second);
    }
    // The shown Locals row by its path of names ("list/[1]").
    static VarIt Row(const std::wstring& sPath)
    {
        return StepperTest::RowByPath(Component().Locals().GetShownVariables(), sPath);
    }
    static std::wstring TopNames()
    {
        std::wstring s;
        for (VarIt it = Component().Locals().GetShownVariables().first_of(VarIt()); it.node;
             it = tree<CPhpVariable>::next_sibling(it))
            s += it->m_sName + L";";
        return s;
    }
    // The "Debug Toolbar" button's state after the frame's idle update.
    static bool ToolbarButtonEnabled(int nIndex)
    {
        auto* pBar = dynamic_cast<Kit::CToolBar*>(Component().GetDebugToolBar());
        if (!pBar)
            return false;
        pBar->UpdateButtons();
        return (pBar->GetButtonStyle(nIndex) & Kit::TBBS_DISABLED) == 0;
    }
    static QPoint StackRow(int nRow)
    {
        auto* pTree = dynamic_cast<QTreeWidget*>(Component().StackCtrl().GetWidget());
        return pTree && pTree->topLevelItem(nRow) ? pTree->visualItemRect(pTree->topLevelItem(nRow)).center() : QPoint();
    }
    ET::CPhpFolder m_folder;
    std::string m_sScript;
    std::wstring m_sOldRoot;
    int m_nWebPort = 0;
    std::unique_ptr<ET::CPhpProcess> m_pServer;
    // The browser's request, answered when the script ends.
    std::thread m_request;
    std::string m_sAnswer;
};

} // namespace

TEST_F(DebugStop, BreakpointStopFramesStepAndRunToTheEnd)
{
    const std::wstring sScript = Win::FromUtf8(m_sScript);
    QM::SDK::IDocument* pDocument = Documents().OpenDocument(sScript, nullptr, true);
    ASSERT_NE(pDocument, nullptr);
    Pump();
    CBPViewReal* pMargin = MarginOf(pDocument);
    ASSERT_NE(pMargin, nullptr);

    // F9 with the caret on line 5.
    PutCaret(pDocument, 4);
    Key(pDocument, Qt::Key_F9);
    ASSERT_EQ(Component().Breakpoints().GetBreakpoints(), (std::vector<std::pair<std::wstring, int>>{{sScript, 4}}));

    // F5: the configuration prepared (the restart answered yes), the session listening, the
    // page's address handed to the browser.
    CCapturedShell shell;
    Win::CScriptedResponder responder;
    responder.Push(Win::IDYES);
    {
        CServiceRuns services;
        Key(pDocument, Qt::Key_F5);
        // As root the service command itself, else through pkexec and qmstep-admin.
        const std::vector<std::wstring> aCommands = services.Commands();
        ASSERT_EQ(aCommands.size(), 2u);
        EXPECT_TRUE(aCommands[0].ends_with(L"qmtestweb stop") || aCommands[0].ends_with(L"stop qmtestweb"))
            << Win::ToUtf8(aCommands[0]);
        EXPECT_TRUE(aCommands[1].ends_with(L"qmtestweb start") || aCommands[1].ends_with(L"start qmtestweb"))
            << Win::ToUtf8(aCommands[1]);
    }
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_NE(responder.GetRequests()[0].sText.find(L"qmtestweb"), std::wstring::npos) << "the restart question";
    ASSERT_TRUE(Component().Session().IsRunning());
    EXPECT_TRUE(ToolbarButtonEnabled(3)) << "Stop Debug while the session runs";
    ASSERT_EQ(shell.m_aOpened, (std::vector<std::wstring>{L"open http://127.0.0.1:" + std::to_wstring(m_nWebPort) +
                                                          L"/index.php"}));
    const std::string sSection = [&] {
        std::ifstream file(m_folder.Path() + "/conf.d/99-qmstepper.ini");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }();
    EXPECT_NE(sSection.find("extension=php_qm_step_8_2_nts_x64.so"), std::string::npos) << sSection;
    ASSERT_TRUE(std::filesystem::exists(m_folder.Path() + "/ext/php_qm_step_8_2_nts_x64.so"));

    // The web server the restart started reads what Prepare wrote; the browser's request.
    ::unsetenv("PHP_CLI_SERVER_WORKERS");
    m_pServer = std::make_unique<ET::CPhpProcess>(
        m_folder, std::vector<std::string>{"-S", "127.0.0.1:" + std::to_string(m_nWebPort), "-t", m_folder.Path() + "/www"});
    ASSERT_TRUE(PumpUntil([&] { return QM::Stepper::CVarReceivier::IsPortBusy(m_nWebPort); }, 20000));
    const std::wstring sUrl = shell.m_aOpened[0].substr(5);
    m_request = std::thread([this, sUrl] { m_sAnswer = HttpGetUrl(sUrl); });

    // The stop: the file at line 5 with the caret and the green arrow, two frames, the
    // function's variables.
    ASSERT_TRUE(PumpUntil([&] { return Component().StackCtrl().GetItemCount() == 2; }, 30000)) << "no stop";
    Pump(20);
    EXPECT_EQ(Component().ControlsManager().GetLastStop().m_nLine, 5);
    EXPECT_EQ(Documents().GetActiveStandartDocument(), pDocument);
    EXPECT_EQ(CaretLine(pDocument), 4);
    EXPECT_EQ(pMargin->GetCurrentLine(), 4);
    EXPECT_EQ(pMargin->GetFrameLine(), -1);
    EXPECT_NE(Component().StackCtrl().GetItemText(0, 0).find(L"LINE: 5"), std::wstring::npos)
        << Win::ToUtf8(Component().StackCtrl().GetItemText(0, 0));
    EXPECT_NE(Component().StackCtrl().GetItemText(1, 0).find(L"LINE: 10"), std::wstring::npos)
        << Win::ToUtf8(Component().StackCtrl().GetItemText(1, 0));
    ASSERT_NE(Row(L"n").node, nullptr) << Win::ToUtf8(TopNames());
    EXPECT_EQ(Row(L"n")->m_sValue, L"5");
    ASSERT_NE(Row(L"list/[1]").node, nullptr) << Win::ToUtf8(TopNames());
    EXPECT_EQ(Row(L"list/[1]")->m_sValue, L"20");

    // The array opened, then F10: the next line, the array still open, its changed member red.
    CLocalsTreeCtrl& locals = Component().Locals();
    locals.GetTreeCtrl().Expand(Row(L"list"), 2);
    ASSERT_TRUE(locals.GetTreeCtrl().IsExpanded(Row(L"list")));
    Key(pDocument, Qt::Key_F10);
    ASSERT_TRUE(PumpUntil([&] { return Component().ControlsManager().GetLastStop().m_nLine == 6 &&
                                       Component().StackCtrl().GetItemCount() == 2; },
                          30000))
        << "no stop after the step";
    Pump(20);
    EXPECT_EQ(CaretLine(pDocument), 5);
    EXPECT_EQ(pMargin->GetCurrentLine(), 5);
    ASSERT_NE(Row(L"list/[1]").node, nullptr);
    EXPECT_TRUE(locals.GetTreeCtrl().IsExpanded(Row(L"list")));
    EXPECT_EQ(Row(L"list/[1]")->m_sValue, L"5");
    EXPECT_EQ(locals.GetTreeCtrl().GetNodeColor(Row(L"list/[1]")), CLocalsTreeCtrl::kChanged);
    EXPECT_EQ(locals.GetTreeCtrl().GetNodeColor(Row(L"list/[0]")), CLocalsTreeCtrl::kUnchanged);
    EXPECT_EQ(locals.GetTreeCtrl().GetNodeColor(Row(L"list/[2]")), CLocalsTreeCtrl::kUnchanged);

    // A double click on the second frame: the blue arrow on its line, its variables.
    const QPoint at = StackRow(1);
    Component().StackCtrl().DoubleClickAt(Win::POINT{at.x(), at.y()});
    Pump(20);
    EXPECT_EQ(pMargin->GetFrameLine(), 9);
    EXPECT_EQ(pMargin->GetCurrentLine(), 5) << "the green arrow stays";
    EXPECT_EQ(Component().ControlsManager().GetSelectedFrame(), 1);
    ASSERT_NE(Row(L"total").node, nullptr) << Win::ToUtf8(TopNames());
    EXPECT_EQ(Row(L"total")->m_sValue, L"5");
    EXPECT_EQ(Row(L"n").node, nullptr) << "the function's variables went";

    // F5 runs to the end: the page is answered and both arrows go.
    Key(pDocument, Qt::Key_F5);
    m_request.join();
    EXPECT_NE(m_sAnswer.find("done 3 5"), std::string::npos) << m_sAnswer;
    Pump(20);
    EXPECT_EQ(pMargin->GetCurrentLine(), -1);
    EXPECT_EQ(pMargin->GetFrameLine(), -1);
    EXPECT_TRUE(Component().Session().IsRunning()) << "the session waits for the next request";

    // Shift+F5 ends the session.
    Key(pDocument, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_TRUE(PumpUntil([] { return !Component().Session().IsRunning(); }, 20000));
    EXPECT_FALSE(ToolbarButtonEnabled(3)) << "Stop Debug after the session";
}

// F8: "Url Dialog" offers the address used last, newest first and selected; OK on the typed page
// address starts the session there and the engine stops at the breakpoint.
TEST_F(DebugStop, DebugUrlStartsAtTheChosenAddressAndStopsAtTheBreakpoint)
{
    const std::wstring sScript = Win::FromUtf8(m_sScript);
    QM::SDK::IDocument* pDocument = Documents().OpenDocument(sScript, nullptr, true);
    ASSERT_NE(pDocument, nullptr);
    Pump();
    PutCaret(pDocument, 4);
    Key(pDocument, Qt::Key_F9);
    const std::wstring sUrl = L"http://127.0.0.1:" + std::to_wstring(m_nWebPort) + L"/index.php?from=f8";

    CCapturedShell shell;
    StepperTest::SShownUrls first;
    {
        Win::CScriptedResponder responder;
        responder.PushHandler(StepperTest::AnswerUrlDialog(first, sUrl));
        responder.Push(Win::IDYES);
        CServiceRuns services;
        Key(pDocument, Qt::Key_F8);
    }
    for (const std::wstring& sEntry : first.aEntries)
        EXPECT_NE(sEntry, sUrl) << "not used before";
    ASSERT_TRUE(Component().Session().IsRunning());
    ASSERT_EQ(shell.m_aOpened, (std::vector<std::wstring>{L"open " + sUrl}));

    ::unsetenv("PHP_CLI_SERVER_WORKERS");
    m_pServer = std::make_unique<ET::CPhpProcess>(
        m_folder, std::vector<std::string>{"-S", "127.0.0.1:" + std::to_string(m_nWebPort), "-t", m_folder.Path() + "/www"});
    ASSERT_TRUE(PumpUntil([&] { return QM::Stepper::CVarReceivier::IsPortBusy(m_nWebPort); }, 20000));
    m_request = std::thread([this, sUrl] { m_sAnswer = HttpGetUrl(sUrl); });
    ASSERT_TRUE(PumpUntil([&] { return Component().StackCtrl().GetItemCount() == 2; }, 30000)) << "no stop";
    Pump(20);
    EXPECT_EQ(Component().ControlsManager().GetLastStop().m_nLine, 5);
    EXPECT_EQ(CaretLine(pDocument), 4);

    Key(pDocument, Qt::Key_F5);
    m_request.join();
    EXPECT_NE(m_sAnswer.find("done 3 5"), std::string::npos) << m_sAnswer;
    Pump(20);

    // Between requests F8 starts no new session thread but asks again: the address used last
    // comes first and is selected.
    StepperTest::SShownUrls second;
    {
        Win::CScriptedResponder responder;
        responder.PushHandler(StepperTest::AnswerUrlDialog(second, L""));
        responder.Push(Win::IDYES);
        CServiceRuns services;
        Key(pDocument, Qt::Key_F8);
    }
    ASSERT_FALSE(second.aEntries.empty());
    EXPECT_EQ(second.aEntries.front(), sUrl);
    EXPECT_EQ(second.sText, sUrl);
    EXPECT_EQ(shell.m_aOpened.size(), 2u);
    EXPECT_EQ(shell.m_aOpened.back(), L"open " + sUrl);
}
