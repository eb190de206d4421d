// Strata's console tasks in the running program: the real php-cli running a fixture console script
// of ours through the plug-in's task runner, its lines and exit status read back from the real
// Output bar, the project reloaded through the real project manager after a generating task, and
// the task dialog built offscreen over the plug-in's stores with the frame's property list.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Strata/Components/StrataCommandDlg.h"
#include "Plugins/Strata/Components/StrataComponent.h"
#include "Plugins/Strata/Parsers/StrataAppSynx.h"
#include "Quillmere/DocBars/OutputBar.h"
#include "Quillmere/Output/OutputWindow.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Responder.h"

#include <boost/signals2/connection.hpp>

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_strata_tasks");

CStrataComponent* Plugin()
{
    return dynamic_cast<CStrataComponent*>(Host().Get().GetPlugin(L"Strata Plugin"));
}

Strata::CStrataTaskRunner& Runner()
{
    return Plugin()->GetTaskRunner();
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

QM::SDK::IOutputWnd& Output()
{
    auto* pBar = dynamic_cast<COutputBar*>(Host().Get().GetMainFrame()->GetOutputBar());
    return *pBar->GetOutputWnd();
}

// The Output bar's lines from the one at nFrom on, without the window's own line breaks and the
// empty line it keeps last.
VS OutputFrom(int nFrom)
{
    VS a;
    for (int i = nFrom; i < Output().GetLineCount(); ++i)
    {
        std::wstring s = Output().GetLine(i);
        if (!s.empty() && s.back() == L'\r')
            s.pop_back();
        a.push_back(s);
    }
    if (!a.empty() && a.back().empty())
        a.pop_back();
    return a;
}

bool HasLine(int nFrom, const std::wstring& sLine)
{
    const VS a = OutputFrom(nFrom);
    return std::find(a.begin(), a.end(), sLine) != a.end();
}

void WriteFile(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}

// The framework's console script as far as these tests need one: the task is the first argument.
const char* const kConsoleScript = R"php(<?php
$args = array_slice($argv, 1);
switch ($args[0] ?? '') {
case 'args:show':
    foreach ($args as $a) { echo "[$a]\n"; }
    break;
case 'cache:clear':
    echo "Clearing the cache\n";
    fwrite(STDERR, "cache folder is empty\n");
    echo "Cache cleared\n";
    break;
case 'generate:module':
    $dir = __DIR__ . '/apps/frontend/modules/' . $args[2];
    @mkdir($dir, 0777, true);
    usleep(300000); // the reload must wait for the end, not for the file
    file_put_contents("$dir/generated.php", "<?php\n");
    echo "Module created\n";
    break;
case 'task:sleep':
    echo "sleeping ", $args[1] ?? '', "\n";
    sleep(60);
    break;
case 'task:exit':
    echo "exit ", $args[1], "\n";
    exit((int)$args[1]);
case 'task:after':
    // Ends once the file is there (made by another run), 30 s at the most.
    for ($i = 0; $i < 3000 && !file_exists($args[2]); $i++) { usleep(10000); }
    echo "exit ", $args[1], "\n";
    exit((int)$args[1]);
case 'task:touch':
    touch($args[2]);
    echo "exit ", $args[1], "\n";
    exit((int)$args[1]);
case 'task:ask':
    echo "Are you sure? ";
    echo fgets(STDIN) === false ? "no answer\n" : "answered\n";
    break;
default:
    echo "Usage: strata <task>\n";
}
)php";

// A project with the console script "strata" at its root, in a folder of its own.
class CTaskSite
{
public:
    explicit CTaskSite(const std::string& sName = "site", bool bScriptFolder = false)
        : m_sRoot(m_folder.Path() + "/" + sName)
    {
        if (bScriptFolder)
            WriteFile(m_sRoot + "/strata/VERSION", "1.4\n");
        else
            WriteFile(m_sRoot + "/strata", kConsoleScript);
        WriteFile(m_sRoot + "/apps/frontend/config/app.yml", "all:\n");
        WriteFile(m_sRoot + "/site.qmpprj",
                  "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    std::wstring Root() const { return Win::FromUtf8(m_sRoot); }
    std::string File(const std::string& s) const { return m_sRoot + "/" + s; }
    std::wstring Script() const { return Root() + L"/strata"; }

    void Open() const
    {
        bool bParsed = false;
        auto* pParser =
            dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
        boost::signals2::scoped_connection parsed =
            pParser->GetCodeStructure()->sigProjectParsed.connect([&bParsed] { bParsed = true; });
        Project().OpenProject(Win::FromUtf8(m_sRoot + "/site.qmpprj"));
        ASSERT_TRUE(Project().IsOpened());
        ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 60000)) << "the project's run ends";
    }

private:
    QM::Testing::CTempFolder m_folder{"qm_strata_tasks"};
    std::string m_sRoot;
};

class StrataTasksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr) << "Strata.so from the program's Plugins/";
        Plugin()->GetSettings().GetPhpExeVariable()->SetString(L"/usr/bin/php");
        Plugin()->GetSettings().GetStrataFileVariable()->SetString(L"");
        m_finished = Runner().sigRunFinished.connect([this](const QM::PluginKit::SConsoleResult& r)
                                                     { m_aResults.push_back(r); });
        // Each test reads the bar from its start (the runner never clears it itself).
        Output().Clear();
        m_nFirstLine = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box or dialog nobody expected";
        EXPECT_TRUE(PumpUntil([] { return !Runner().IsRunning(); }, 30000)) << "every run ends";
        if (Project().IsOpened())
            Project().CloseProject(false);
        Plugin()->GetTaskStore().Clear();
        Plugin()->GetApplicationStore().Clear();
        Pump();
    }
    // The runs' ends, and their lines in the window (it takes queued lines a batch per message).
    bool WaitForRuns(std::size_t n)
    {
        auto* pWindow = dynamic_cast<COutputWindow*>(&Output());
        return PumpUntil([&] { return m_aResults.size() >= n && (!pWindow || pWindow->GetQueuedCount() == 0); }, 60000);
    }

    Win::CScriptedResponder m_responder;
    boost::signals2::scoped_connection m_finished;
    std::vector<QM::PluginKit::SConsoleResult> m_aResults;
    int m_nFirstLine = 0;
};

std::wstring MessageText(const Win::CScriptedResponder& responder, std::size_t i = 0)
{
    const auto& a = responder.GetRequests();
    return i < a.size() && a[i].eKind == Win::EDialogKind::MessageBox ? a[i].sText : L"(no message box)";
}

// Whether a process runs whose arguments hold the path.
bool ProgramRuns(const std::wstring& sPath)
{
    const std::string sNeedle = Win::ToUtf8(sPath);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
    {
        try
        {
            std::ifstream in(entry.path() / "cmdline", std::ios::binary);
            const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (s.find(sNeedle) != std::string::npos)
                return true;
        }
        catch (const std::ios_base::failure&)
        {
            // The process ended between the listing and the read: its file reads as an error.
        }
    }
    return false;
}

const std::wstring kNoPhp = L"Cannot find php.exe\r\nYou must type it in Tools/Preferences/Strata";
const std::wstring kNoScript = L"Cannot find 'strata' file\r\nYou must type it in Tools/Preferences/Strata";

// ---- The runner ---------------------------------------------------------------------------

using StrataTaskRunner = StrataTasksTest;

TEST_F(StrataTaskRunner, TheConsoleScriptIsTheProjectsRegularFileElseWhateverTheSettingNames)
{
    QM::Testing::CTempFolder other{"qm_strata_other"};
    const std::string sSettingFile = other.Write("console/strata", kConsoleScript);
    const std::string sSettingFolder = other.Path() + "/console";
    std::wstring sScript;

    // No project: the setting alone, a folder there counts.
    for (const std::string& s : {sSettingFile, sSettingFolder})
    {
        Plugin()->GetSettings().GetStrataFileVariable()->SetString(Win::FromUtf8(s));
        EXPECT_TRUE(Runner().FindConsoleScript(sScript));
        EXPECT_EQ(sScript, Win::FromUtf8(s));
    }
    Plugin()->GetSettings().GetStrataFileVariable()->SetString(L"");
    m_responder.Push(Win::IDOK);
    EXPECT_FALSE(Runner().FindConsoleScript(sScript));
    EXPECT_EQ(MessageText(m_responder), kNoScript);

    // The project's "strata" when it is a file; the folder of the legacy layout is not a script.
    {
        const CTaskSite site;
        site.Open();
        Plugin()->GetSettings().GetStrataFileVariable()->SetString(Win::FromUtf8(sSettingFile));
        EXPECT_TRUE(Runner().FindConsoleScript(sScript));
        EXPECT_EQ(sScript, site.Script());
        Project().CloseProject(false);
    }
    const CTaskSite legacy("legacy", true);
    legacy.Open();
    EXPECT_TRUE(Runner().FindConsoleScript(sScript));
    EXPECT_EQ(sScript, Win::FromUtf8(sSettingFile));
    Plugin()->GetSettings().GetStrataFileVariable()->SetString(L"");
    m_responder.Push(Win::IDOK);
    EXPECT_FALSE(Runner().FindConsoleScript(sScript));
    EXPECT_EQ(MessageText(m_responder, 1), kNoScript);
    EXPECT_EQ(m_responder.GetRequests().size(), 2u);
}

TEST_F(StrataTaskRunner, WithoutAnInterpreterTheUserIsToldAndNoDialogShows)
{
    const CTaskSite site;
    site.Open();
    QM::Testing::CTempFolder folder{"qm_strata_php"};
    // A folder is no interpreter, and neither is a missing file (unless the debugger's PHP
    // stands in for it, as the setting's rule has it).
    for (const std::wstring& sPhp : {folder.W(), folder.W() + L"/php"})
    {
        Plugin()->GetSettings().GetPhpExeVariable()->SetString(sPhp);
        if (Plugin()->GetSettings().GetPhpExePath() != sPhp)
            continue;
        const std::size_t nBefore = m_responder.GetRequests().size();
        m_responder.Push(Win::IDOK);
        m_responder.Push(Win::IDOK);
        Runner().ExecuteTask();
        ASSERT_EQ(m_responder.GetRequests().size(), nBefore + 1) << Win::ToUtf8(sPhp) << ": one message box, no dialog";
        EXPECT_EQ(MessageText(m_responder, nBefore), kNoPhp);
        QM::PluginKit::SConsoleResult result;
        EXPECT_FALSE(Runner().RunTask({site.Script(), L"cache:clear"}, site.Root(), &result));
        EXPECT_EQ(MessageText(m_responder, nBefore + 1), kNoPhp);
    }
    EXPECT_GE(m_responder.GetRequests().size(), 2u) << "the folder at least";
    EXPECT_TRUE(m_aResults.empty());
}

TEST_F(StrataTaskRunner, ATasksLinesAndItsExitStatusGoToTheOutputBarAsTheyCome)
{
    const CTaskSite site;
    site.Open();
    ASSERT_TRUE(Runner().StartTask(site.Script(), L"cache:clear"));
    ASSERT_TRUE(WaitForRuns(1));
    EXPECT_EQ(OutputFrom(m_nFirstLine),
              (VS{L"Clearing the cache", L"cache folder is empty", L"Cache cleared", L"Process finished with exit code 0"}));
    EXPECT_EQ(m_aResults[0].nExitCode, 0);

    // What was there stays; a failing task's status is an error line.
    const int nSecond = int(OutputFrom(0).size());
    ASSERT_TRUE(Runner().StartTask(site.Script(), L"task:exit 3"));
    ASSERT_TRUE(WaitForRuns(2));
    EXPECT_EQ(OutputFrom(nSecond), (VS{L"exit 3", L"Error:\tProcess finished with exit code 3"}));
    EXPECT_EQ(m_aResults[1].nExitCode, 3);
    EXPECT_EQ(OutputFrom(m_nFirstLine).size(), 6u);
    EXPECT_EQ(m_responder.GetRequests().size(), 0u);
}

TEST_F(StrataTaskRunner, TheCommandLineIsSplitIntoWordsAndNoShellReadsIt)
{
    // The project folder's name holds a blank; the words hold what a shell would act on.
    const CTaskSite site("my site");
    site.Open();
    const QM::Testing::CTempFolder elsewhere{"qm_strata_marker"};
    const std::string sMarker = elsewhere.Path() + "/pwned";
    const std::wstring sLine = L"args:show 'a b' \"c \\\"d\\\"\" $(touch " + Win::FromUtf8(sMarker) + L") x;y '' |";
    ASSERT_TRUE(Runner().StartTask(site.Script(), sLine));
    ASSERT_TRUE(WaitForRuns(1));
    EXPECT_EQ(OutputFrom(m_nFirstLine),
              (VS{L"[args:show]", L"[a b]", L"[c \"d\"]", L"[$(touch]", L"[" + Win::FromUtf8(sMarker) + L")]", L"[x;y]",
                  L"[]", L"[|]", L"Process finished with exit code 0"}));
    EXPECT_FALSE(std::filesystem::exists(sMarker));

    // An unclosed quote runs nothing.
    m_responder.Push(Win::IDOK);
    EXPECT_FALSE(Runner().StartTask(site.Script(), L"args:show 'open"));
    EXPECT_EQ(MessageText(m_responder), L"The command line has an unclosed quote");
    Pump(100);
    EXPECT_EQ(m_aResults.size(), 1u);

    // A task that asks reads the end of its input instead of waiting.
    ASSERT_TRUE(Runner().StartTask(site.Script(), L"task:ask"));
    ASSERT_TRUE(WaitForRuns(2));
    EXPECT_TRUE(HasLine(m_nFirstLine, L"Are you sure? no answer"));
}

TEST_F(StrataTaskRunner, AGeneratingTaskReloadsTheProjectAfterItEndsAndOthersDoNot)
{
    const CTaskSite site;
    site.Open();
    int nAdded = 0;
    boost::signals2::scoped_connection added =
        Project().sigItemAdded.connect([&](QM::Projectory::IProjectory::sibling_iterator) { ++nAdded; });

    ASSERT_TRUE(Runner().StartTask(site.Script(), L"cache:clear"));
    ASSERT_TRUE(WaitForRuns(1));
    Pump(200);
    EXPECT_EQ(nAdded, 0) << "no reload after cache:clear";

    ASSERT_TRUE(Runner().StartTask(site.Script(), L"generate:module frontend blog"));
    ASSERT_TRUE(WaitForRuns(2));
    EXPECT_GT(nAdded, 0) << "the reload brought the generated module into the project";
    EXPECT_EQ(OutputFrom(m_nFirstLine).back(), L"Process finished with exit code 0");
    EXPECT_TRUE(HasLine(m_nFirstLine, L"Module created"));
}

TEST_F(StrataTaskRunner, TwoRunsAtOnceEachKeepTheirOwnWordsAndStatus)
{
    const CTaskSite site;
    site.Open();
    // The first ends only once the second has ended.
    const std::wstring sMark = QM::PluginKit::QuoteArgument(site.Root() + L"/second ended");
    ASSERT_TRUE(Runner().StartTask(site.Script(), L"task:after 5 " + sMark));
    ASSERT_TRUE(Runner().StartTask(site.Script(), L"task:touch 7 " + sMark));
    EXPECT_TRUE(Runner().IsRunning());
    ASSERT_TRUE(WaitForRuns(2));
    std::vector<int> aCodes;
    for (const auto& r : m_aResults)
        aCodes.push_back(r.nExitCode);
    // Which end reaches the user-interface thread first is the workers' race; each has its own.
    std::sort(aCodes.begin(), aCodes.end());
    EXPECT_EQ(aCodes, (std::vector<int>{5, 7}));
    for (const wchar_t* psz : {L"exit 5", L"exit 7", L"Error:\tProcess finished with exit code 5", L"Error:\tProcess finished with exit code 7"})
        EXPECT_TRUE(HasLine(m_nFirstLine, psz)) << Win::ToUtf8(psz);
}

TEST_F(StrataTaskRunner, StopTaskEndsTheRunsUnderWayAndIsEnabledOnlyThen)
{
    const CTaskSite site;
    site.Open();
    Strata::CStopTaskCmd stop(&Runner());
    Win::CCmdUI ui;
    stop.UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled);

    ASSERT_TRUE(Runner().StartTask(site.Script(), L"task:sleep one"));
    ASSERT_TRUE(PumpUntil([&] { return HasLine(m_nFirstLine, L"sleeping one"); }, 30000));
    stop.UpdateUI(&ui);
    EXPECT_TRUE(ui.m_bEnabled);
    stop.Execute(0);
    ASSERT_TRUE(WaitForRuns(1));
    EXPECT_TRUE(m_aResults[0].bStopped);
    EXPECT_EQ(OutputFrom(m_nFirstLine).back(), L"Error:\tProcess stopped");
    errno = 0;
    EXPECT_EQ(::kill(-m_aResults[0].nProcessGroup, 0), -1);
    stop.UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
}

TEST_F(StrataTaskRunner, RunTaskRunsOnTheCallersThreadInTheFolderAndHandsBackTheStatus)
{
    const CTaskSite site;
    QM::PluginKit::SConsoleResult result;
    bool bAttempted = false;
    std::atomic<bool> bDone{false};
    std::thread worker(
        [&]
        {
            bAttempted = Runner().RunTask({L"strata", L"task:exit", L"4"}, site.Root(), &result);
            bDone = true;
        });
    // The Output bar is shown on the user-interface thread meanwhile.
    ASSERT_TRUE(PumpUntil([&] { return bDone.load(); }, 30000));
    worker.join();
    EXPECT_TRUE(bAttempted);
    EXPECT_EQ(result.nExitCode, 4);
    EXPECT_TRUE(PumpUntil([&] { return HasLine(m_nFirstLine, L"Error:\tProcess finished with exit code 4"); }, 30000));
    EXPECT_TRUE(HasLine(m_nFirstLine, L"exit 4"));

    // A folder that is not there: attempted, and the start's failure told.
    bDone = false;
    m_responder.Push(Win::IDOK);
    std::thread again(
        [&]
        {
            bAttempted = Runner().RunTask({L"strata"}, site.Root() + L"/missing", &result);
            bDone = true;
        });
    ASSERT_TRUE(PumpUntil([&] { return bDone && m_responder.GetRequests().size() == 1; }, 30000));
    again.join();
    EXPECT_TRUE(bAttempted);
    EXPECT_EQ(result.nExitCode, -1);
    EXPECT_EQ(MessageText(m_responder), L"Can't create process.\r\nCode: 2");
}

// ---- The dialog ---------------------------------------------------------------------------

SStConsoleTask Task(const std::wstring& sNamespace, const std::wstring& sName, VS aArguments = {},
                    std::vector<std::pair<std::wstring, std::wstring>> aOptions = {}, const std::wstring& sDetail = {})
{
    SStConsoleTask t;
    t.sNamespace = sNamespace;
    t.sName = sName;
    t.sDetailedDescription = sDetail;
    for (const std::wstring& s : aArguments)
    {
        SStTaskArgument a;
        a.sName = s;
        t.aArguments.push_back(a);
    }
    for (const auto& [sOption, sMode] : aOptions)
    {
        SStTaskOption o;
        o.sName = sOption;
        o.sMode = sMode;
        t.aOptions.push_back(o);
    }
    return t;
}

// The tree as "namespace: task task" lines.
VS TreeLines(Strata::CStTaskTree& tree)
{
    VS a;
    for (Win::HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h))
    {
        std::wstring s = tree.GetItemText(h) + L":";
        for (Win::HTREEITEM c = tree.GetChildItem(h); c; c = tree.GetNextSiblingItem(c))
            s += L" " + tree.GetItemText(c);
        a.push_back(s);
    }
    return a;
}

Win::HTREEITEM FindTask(Strata::CStTaskTree& tree, const std::wstring& sNamespace, const std::wstring& sName, int nNth = 0)
{
    for (Win::HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h))
        if (tree.GetItemText(h) == sNamespace)
            for (Win::HTREEITEM c = tree.GetChildItem(h); c; c = tree.GetNextSiblingItem(c))
                if (tree.GetItemText(c) == sName && nNth-- == 0)
                    return c;
    return nullptr;
}

class StrataTaskDialog : public StrataTasksTest
{
protected:
    // Runs the dialog; fnDrive plays the user on it (it has been made and filled) and says whether
    // to press Execute. The dialog's command, or "(cancelled)".
    std::wstring Drive(const std::function<bool(Strata::CStrataCommandDlg&)>& fnDrive)
    {
        Strata::CStrataCommandDlg dialog(&Host().Get(), &Plugin()->GetTaskStore(), &Plugin()->GetApplicationStore(),
                                         nullptr);
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                EXPECT_EQ(request.pDialog, &dialog);
                const bool bExecute = fnDrive(dialog);
                request.pDialog->ClickButton(bExecute ? Win::IDOK : Win::IDCANCEL);
                return Win::SDialogAnswer{bExecute ? Win::IDOK : Win::IDCANCEL, {}};
            });
        const int nResult = dialog.DoModal();
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
        return nResult == Win::IDOK ? dialog.GetCommand() : L"(cancelled)";
    }
    static std::wstring Line(Strata::CStrataCommandDlg& dialog) { return dialog.GetCommandLineBox()->GetWindowText(); }
};

TEST_F(StrataTaskDialog, TasksAreGroupedByNamespaceInSortedOrderAndTheStoresFirstIsShown)
{
    Plugin()->GetTaskStore().SetFileTasks(L"/p/lib/task/b.php", {Task(L"model", L"build", {}, {}, L"Builds\nthe model")});
    Plugin()->GetTaskStore().SetFileTasks(L"/p/lib/task/a.php", {Task(L"cache", L"warmup"), Task(L"cache", L"clear")});
    // One name in two files: two items.
    Plugin()->GetTaskStore().SetFileTasks(L"/p/plugins/x/c.php", {Task(L"cache", L"clear", {L"app"})});
    Drive(
        [&](Strata::CStrataCommandDlg& dialog)
        {
            Strata::CStTaskTree& tree = *dialog.GetTaskTree();
            EXPECT_EQ(TreeLines(tree), (VS{L"cache: clear clear warmup", L"model: build"}));
            // a.php's first task, cache:warmup, whatever the sorting did.
            EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), L"warmup");
            EXPECT_EQ(Line(dialog), L"cache:warmup");
            tree.SelectItem(FindTask(tree, L"model", L"build"));
            EXPECT_EQ(Line(dialog), L"model:build");
            EXPECT_EQ(dialog.GetDescriptionBox()->GetWindowText(), L"Builds\r\nthe model");
            tree.SelectItem(FindTask(tree, L"cache", L"clear", 1));
            EXPECT_NE(dialog.FindVariable(L"Arguments", L"app"), nullptr) << "the second file's task";
            // A namespace item shows nothing new.
            tree.SelectItem(tree.GetRootItem());
            EXPECT_EQ(Line(dialog), L"cache:clear");
            return false;
        });
}

TEST_F(StrataTaskDialog, ApplicationAndEnvironmentArgumentsOfferTheFrontControllersNames)
{
    Plugin()->GetApplicationStore().AddApplication(L"frontend", L"prod");
    Plugin()->GetApplicationStore().AddApplication(L"backend", L"dev");
    Plugin()->GetTaskStore().SetFileTasks(
        L"/p/a.php", {Task(L"cache", L"clear", {L"application", L"env"}), Task(L"generate", L"app", {L"application"})});
    const std::wstring sCommand = Drive(
        [&](Strata::CStrataCommandDlg& dialog)
        {
            EXPECT_EQ(Line(dialog), L"cache:clear backend dev");
            QM::SDK::IPreferenceVariable* pApp = dialog.FindVariable(L"Arguments", L"application");
            EXPECT_EQ(pApp->GetPropInfo()->GetItems(), (VS{L"backend", L"frontend"}));
            EXPECT_EQ(dialog.FindVariable(L"Arguments", L"env")->GetPropInfo()->GetItems(), (VS{L"dev", L"prod"}));
            pApp->SetString(L"frontend");
            EXPECT_EQ(Line(dialog), L"cache:clear frontend dev");

            // generate:app names a new application: an empty text field.
            Strata::CStTaskTree& tree = *dialog.GetTaskTree();
            tree.SelectItem(FindTask(tree, L"generate", L"app"));
            QM::SDK::IPreferenceVariable* pNew = dialog.FindVariable(L"Arguments", L"application");
            EXPECT_EQ(pNew->GetString(), L"");
            EXPECT_TRUE(pNew->GetPropInfo()->GetItems().empty());
            EXPECT_EQ(Line(dialog), L"generate:app");

            // A value typed stays with its task.
            tree.SelectItem(FindTask(tree, L"cache", L"clear"));
            EXPECT_EQ(Line(dialog), L"cache:clear frontend dev");
            return true;
        });
    EXPECT_EQ(sCommand, L"cache:clear frontend dev");
}

TEST_F(StrataTaskDialog, ValuesMakeTheCommandLineAndSplitBackIntoThemselves)
{
    Plugin()->GetTaskStore().SetFileTasks(
        L"/p/a.php", {Task(L"ns", L"task", {L"first", L"middle", L"last"},
                           {{L"force", L"NONE"}, {L"name", L"REQUIRED"}, {L"no-confirm", L"NONE"}})});
    std::wstring sShown;
    const std::wstring sCommand = Drive(
        [&](Strata::CStrataCommandDlg& dialog)
        {
            const auto set = [&](const wchar_t* pszGroup, const wchar_t* pszName, const std::wstring& s)
            { dialog.FindVariable(pszGroup, pszName)->SetString(s); };
            set(L"Arguments", L"first", L"1");
            set(L"Arguments", L"last", L"3");
            // The empty middle argument is left out: the last moves up.
            EXPECT_EQ(Line(dialog), L"ns:task 1 3");
            QM::SDK::IPreferenceVariable* pForce = dialog.FindVariable(L"Options", L"force");
            EXPECT_TRUE(pForce->GetPropInfo()->IsCheckBox());
            pForce->SetInt(1);
            EXPECT_EQ(Line(dialog), L"ns:task 1 3 --force");
            set(L"Options", L"name", L"x");
            EXPECT_EQ(Line(dialog), L"ns:task 1 3 --force --name=x");
            set(L"Options", L"name", L"a b");
            set(L"Arguments", L"first", L"it's");
            sShown = Line(dialog);
            EXPECT_EQ(sShown, L"ns:task 'it'\\''s' 3 --force --name='a b'");
            return true;
        });
    // The task declares no-confirm: Execute adds it.
    EXPECT_EQ(sCommand, sShown + L" --no-confirm");
    EXPECT_EQ(QM::PluginKit::SplitCommandLine(sCommand),
              (VS{L"ns:task", L"it's", L"3", L"--force", L"--name=a b", L"--no-confirm"}));
}

TEST_F(StrataTaskDialog, NoConfirmGoesOnlyWithATaskThatDeclaresIt)
{
    Plugin()->GetTaskStore().SetFileTasks(
        L"/p/a.php", {Task(L"a", L"asks", {}, {{L"no-confirm", L"NONE"}}), Task(L"b", L"plain")});
    // Shown last decides, whatever was shown before.
    EXPECT_EQ(Drive(
                  [&](Strata::CStrataCommandDlg& dialog)
                  {
                      Strata::CStTaskTree& tree = *dialog.GetTaskTree();
                      tree.SelectItem(FindTask(tree, L"b", L"plain"));
                      return true;
                  }),
              L"b:plain");
    // Already in the line: not twice.
    EXPECT_EQ(Drive(
                  [&](Strata::CStrataCommandDlg& dialog)
                  {
                      dialog.FindVariable(L"Options", L"no-confirm")->SetInt(1);
                      return true;
                  }),
              L"a:asks --no-confirm");
    EXPECT_EQ(Drive([&](Strata::CStrataCommandDlg&) { return false; }), L"(cancelled)");
}

TEST_F(StrataTaskDialog, AHandEditedLineRunsAsEditedUntilTheNextChangeOfAValue)
{
    Plugin()->GetTaskStore().SetFileTasks(L"/p/a.php", {Task(L"ns", L"task", {L"one"})});
    EXPECT_EQ(Drive(
                  [&](Strata::CStrataCommandDlg& dialog)
                  {
                      dialog.GetCommandLineBox()->SetWindowText(L"ns:task --by-hand");
                      return true;
                  }),
              L"ns:task --by-hand");
    EXPECT_EQ(Drive(
                  [&](Strata::CStrataCommandDlg& dialog)
                  {
                      dialog.GetCommandLineBox()->SetWindowText(L"ns:task --by-hand");
                      dialog.FindVariable(L"Arguments", L"one")->SetString(L"v");
                      return true;
                  }),
              L"ns:task v");
}

TEST_F(StrataTaskDialog, KeysTypedIntoTheTreeAndTheCommandLineReachTheCommand)
{
    Plugin()->GetTaskStore().SetFileTasks(L"/p/a.php", {Task(L"a", L"first", {L"x"}), Task(L"a", L"second")});
    EXPECT_EQ(Drive(
                  [&](Strata::CStrataCommandDlg& dialog)
                  {
                      // The arrow key moves the tree's caret to the next task, which the dialog shows.
                      QWidget* pTree = dialog.GetTaskTree()->GetWidget();
                      pTree->setFocus();
                      QTest::keyClick(pTree, Qt::Key_Down);
                      EXPECT_EQ(Line(dialog), L"a:second");
                      QWidget* pLine = dialog.GetCommandLineBox()->GetWidget();
                      pLine->setFocus();
                      QTest::keyClick(pLine, Qt::Key_End);
                      QTest::keyClicks(pLine, QStringLiteral(" 'typed word'"));
                      return true;
                  }),
              L"a:second 'typed word'");
}

TEST_F(StrataTaskDialog, ARandomRunOfValueChangesAndTaskSwitchesKeepsTheLineTheWordsOfTheValues)
{
    // Two tasks, each keeping its own values while the other is shown; the model holds what the
    // user set, and the line must split back into exactly the words those values make.
    const SStConsoleTask a = Task(L"ns", L"a", {L"p", L"q"}, {{L"s", L"NONE"}, {L"v", L"REQUIRED"}});
    const SStConsoleTask b = Task(L"other", L"b", {L"r"}, {{L"w", L"NONE"}});
    Plugin()->GetTaskStore().SetFileTasks(L"/p/a.php", {a, b});
    std::mt19937 random(4202);
    const VS aPieces = {L"", L"x", L"a b", L"it's", L"\\", L"\"q\"", L"$(id)", L";|&", L"\u00e9t\u00e9", L"\t"};
    Drive(
        [&](Strata::CStrataCommandDlg& dialog) -> bool
        {
            std::map<std::wstring, std::map<std::wstring, std::wstring>> values; // task -> name -> value
            std::map<std::wstring, std::map<std::wstring, int>> ticks;
            const SStConsoleTask* pShown = &a;
            Strata::CStTaskTree& tree = *dialog.GetTaskTree();
            for (int nStep = 0; nStep < 300; ++nStep)
            {
                const int nWhat = int(random() % 6);
                if (nWhat == 0)
                {
                    pShown = random() % 2 ? &a : &b;
                    tree.SelectItem(FindTask(tree, pShown->sNamespace, pShown->sName));
                }
                else if (nWhat <= 3)
                {
                    const auto& aArgs = pShown->aArguments;
                    const bool bArgument = nWhat <= 2 || pShown->aOptions.size() < 2;
                    std::wstring sName, sGroup;
                    if (bArgument)
                    {
                        sName = aArgs[random() % aArgs.size()].sName;
                        sGroup = L"Arguments";
                    }
                    else
                    {
                        sName = L"v";
                        sGroup = L"Options";
                    }
                    std::wstring sValue;
                    for (unsigned n = random() % 3; n; --n)
                        sValue += aPieces[random() % aPieces.size()];
                    dialog.FindVariable(sGroup, sName)->SetString(sValue);
                    values[pShown->sName][sName] = sValue;
                }
                else
                {
                    const std::wstring sSwitch = pShown == &a ? L"s" : L"w";
                    const int nTick = int(random() % 2);
                    dialog.FindVariable(L"Options", sSwitch)->SetInt(nTick);
                    ticks[pShown->sName][sSwitch] = nTick;
                }
                VS aWords{pShown->sNamespace + L":" + pShown->sName};
                for (const SStTaskArgument& arg : pShown->aArguments)
                    if (!values[pShown->sName][arg.sName].empty())
                        aWords.push_back(values[pShown->sName][arg.sName]);
                for (const SStTaskOption& option : pShown->aOptions)
                {
                    if (option.sMode == L"NONE" && ticks[pShown->sName][option.sName])
                        aWords.push_back(L"--" + option.sName);
                    else if (option.sMode != L"NONE" && !values[pShown->sName][option.sName].empty())
                        aWords.push_back(L"--" + option.sName + L"=" + values[pShown->sName][option.sName]);
                }
                const auto split = QM::PluginKit::SplitCommandLine(Line(dialog));
                if (!split || *split != aWords)
                {
                    ADD_FAILURE() << "step " << nStep << ": " << Win::ToUtf8(Line(dialog));
                    return false;
                }
            }
            return false;
        });
}

TEST_F(StrataTaskDialog, AnEmptyStoreGivesAnEmptyDialogAndExecuteRunsTheBareScript)
{
    const CTaskSite site;
    site.Open();
    Plugin()->GetTaskStore().Clear();
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = dynamic_cast<Strata::CStrataCommandDlg*>(request.pDialog);
            EXPECT_NE(pDialog, nullptr);
            if (pDialog)
            {
                EXPECT_EQ(pDialog->GetTaskTree()->GetCount(), 0);
                EXPECT_EQ(pDialog->GetCommandLineBox()->GetWindowText(), L"");
                EXPECT_EQ(pDialog->GetCaption(), L"Execute task");
            }
            request.pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    Runner().ExecuteTask();
    ASSERT_TRUE(WaitForRuns(1));
    EXPECT_EQ(OutputFrom(m_nFirstLine), (VS{L"Usage: strata <task>", L"Process finished with exit code 0"}));
}

TEST_F(StrataTaskDialog, ExecuteRunsTheTaskChosenInTheDialog)
{
    const CTaskSite site;
    site.Open();
    Plugin()->GetTaskStore().SetFileTasks(site.Root() + L"/lib/task/ArgsTask.class.php",
                                          {Task(L"args", L"show", {L"what"}, {{L"name", L"REQUIRED"}})});
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto& dialog = dynamic_cast<Strata::CStrataCommandDlg&>(*request.pDialog);
            dialog.FindVariable(L"Arguments", L"what")->SetString(L"two words");
            dialog.FindVariable(L"Options", L"name")->SetString(L"$HOME;x");
            request.pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    Runner().ExecuteTask();
    ASSERT_TRUE(WaitForRuns(1));
    EXPECT_EQ(OutputFrom(m_nFirstLine),
              (VS{L"[args:show]", L"[two words]", L"[--name=$HOME;x]", L"Process finished with exit code 0"}));
}

// ---- Last: the plug-in's shutdown during a run --------------------------------------------

using StrataTaskShutdown = StrataTasksTest;

TEST_F(StrataTaskShutdown, TheShutdownStopsTheRunsUnderWayAndWaitsForThem)
{
    const CTaskSite site;
    ASSERT_TRUE(Runner().StartTask(site.Script(), L"task:sleep long"));
    ASSERT_TRUE(PumpUntil([&] { return HasLine(m_nFirstLine, L"sleeping long"); }, 30000));
    ASSERT_TRUE(ProgramRuns(site.Script()));
    SStrataTraits::OnShutdown(*Plugin());
    EXPECT_FALSE(Runner().IsRunning());
    EXPECT_FALSE(ProgramRuns(site.Script())) << "the task ended with the shutdown";
    Pump(200);
    // The run's posted end is dropped with the plug-in stopped.
    EXPECT_TRUE(m_aResults.empty());
}

} // namespace
