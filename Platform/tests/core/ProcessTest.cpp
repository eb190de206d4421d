#include "Win/Process.h"
#include "../ChildSignal.h"
#include "Win/Error.h"
#include "Win/Shell.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace Win;

namespace
{

SProcessOptions Sh(const std::wstring& sScript)
{
    SProcessOptions o;
    o.aArgs = {L"/bin/sh", L"-c", sScript, L"sh"};
    return o;
}

int CountOpenDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

} // namespace

TEST(ProcessTest, ArgumentsGoAsTheyAreWithoutAShell)
{
    // Characters a shell would interpret reach the program untouched.
    SProcessOptions o;
    o.aArgs = {L"printf", L"%s|", L"a b", L"$HOME", L"*;rm -rf x", L"\u00e9\u65e5"};
    const auto r = RunProcess(o);
    EXPECT_EQ(r.nExitCode, 0);
    EXPECT_EQ(r.sOut, "a b|$HOME|*;rm -rf x|\xc3\xa9\xe6\x97\xa5|");
}

TEST(ProcessTest, ExitCodeOutputErrorAndInput)
{
    auto o = Sh(L"read line; echo \"got:$line\"; echo oops >&2; exit 3");
    const auto r = RunProcess(o, "hello\n");
    EXPECT_EQ(r.nExitCode, 3);
    EXPECT_EQ(r.sOut, "got:hello\n");
    EXPECT_EQ(r.sErr, "oops\n");
    EXPECT_FALSE(r.bTimedOut);
}

TEST(ProcessTest, LargeInputAndOutputDoNotDeadlock)
{
    // cat echoes as it reads: both pipes fill up unless input and output are interleaved.
    const std::string sInput(4 * 1024 * 1024, 'x');
    SProcessOptions o;
    o.aArgs = {L"cat"};
    const auto r = RunProcess(o, sInput, 60000);
    EXPECT_EQ(r.nExitCode, 0);
    EXPECT_EQ(r.sOut.size(), sInput.size());
}

TEST(ProcessTest, WorkingFolderAndEnvironment)
{
    auto o = Sh(L"pwd; echo \"$QM_TEST_VALUE\"");
    o.sWorkingFolder = L"/tmp";
    o.aEnvironment = {{L"QM_TEST_VALUE", L"v=1 2"}};
    const auto r = RunProcess(o);
    EXPECT_EQ(r.sOut, "/tmp\nv=1 2\n");
}

// A test's signal to its child program goes only to the child: once it has ended and been
// collected its number is no longer its own, and nothing is sent.
TEST(ProcessTest, ASignalWhileRunningReachesTheRunningChildAndNothingOnceItIsCollected)
{
    CProcess running;
    running.Start(Sh(L"sleep 30"));
    EXPECT_TRUE(Win::Testing::SignalWhileRunning(running, SIGTERM));
    ASSERT_TRUE(running.Wait(20000));
    EXPECT_EQ(running.GetTermSignal(), SIGTERM);
    EXPECT_FALSE(Win::Testing::SignalWhileRunning(running, SIGTERM)) << "a collected child's number was signalled";

    CProcess ended;
    ended.Start(Sh(L"exit 0"));
    ASSERT_TRUE(ended.Wait(20000));
    EXPECT_FALSE(Win::Testing::SignalWhileRunning(ended, SIGKILL));
}

TEST(ProcessTest, TimeoutKillsTheChildAndWhatItStarted)
{
    // The grandchild keeps the output pipe open; killing the group must end it too.
    const auto t0 = GetTickCount64();
    const auto r = RunProcess(Sh(L"sleep 30 & sleep 30"), {}, 300);
    EXPECT_TRUE(r.bTimedOut);
    EXPECT_EQ(r.nSignal, 9);
    EXPECT_EQ(r.nExitCode, 128 + 9);
    EXPECT_LT(GetTickCount64() - t0, 20000u);
}

TEST(ProcessTest, StartFailuresAreReportedWithTheirCause)
{
    struct SCase
    {
        SProcessOptions options;
        const char* szExpected;
    };
    SProcessOptions missingProgram;
    missingProgram.aArgs = {L"quillmere-no-such-program"};
    SProcessOptions missingPath;
    missingPath.aArgs = {L"/no/such/program"};
    SProcessOptions badFolder;
    badFolder.aArgs = {L"true"};
    badFolder.sWorkingFolder = L"/no/such/folder";
    SProcessOptions empty;
    for (const auto& c :
         {SCase{missingProgram, "quillmere-no-such-program"}, SCase{missingPath, "/no/such/program"},
          SCase{badFolder, "/no/such/folder"}, SCase{empty, "No program"}})
    {
        const int nBefore = CountOpenDescriptors();
        try
        {
            CProcess p;
            p.Start(c.options);
            FAIL() << "started: " << c.szExpected;
        }
        catch (const CSystemError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.szExpected), std::string::npos) << e.what();
        }
        EXPECT_EQ(CountOpenDescriptors(), nBefore) << c.szExpected;
    }
}

TEST(ProcessTest, IncrementalReadingAndWaiting)
{
    CProcess p;
    auto o = Sh(L"echo first; read x; echo \"second:$x\"");
    o.bPipeStdin = true;
    o.bPipeStdout = true;
    p.Start(o);
    std::string sOut;
    while (sOut.find('\n') == std::string::npos && p.ReadOutput(&sOut, nullptr, 5000))
    {
    }
    EXPECT_EQ(sOut, "first\n");
    EXPECT_TRUE(p.IsRunning());
    EXPECT_FALSE(p.Wait(50));
    EXPECT_TRUE(p.WriteStdin("z\n"));
    while (p.ReadOutput(&sOut, nullptr, 5000))
    {
    }
    EXPECT_EQ(sOut, "first\nsecond:z\n");
    ASSERT_TRUE(p.Wait(5000));
    EXPECT_EQ(p.GetExitCode(), 0);
    EXPECT_FALSE(p.IsRunning());
}

// Standard error merged into the output keeps the order of writing; a child in a session of its
// own leads it (no controlling terminal), and Kill still ends what it started.
TEST(ProcessTest, MergedErrorAndNewSession)
{
    auto o = Sh(L"echo a; echo b >&2; echo c; read -r p1 p2 p3 p4 p5 sid rest < /proc/$$/stat; "
                L"[ \"$sid\" = \"$$\" ] && echo leader");
    o.bPipeStdout = true;
    o.bMergeStderr = true;
    o.bNewSession = true;
    const SProcessResult r = RunProcess(o);
    EXPECT_EQ(r.sOut, "a\nb\nc\nleader\n");
    EXPECT_EQ(r.nExitCode, 0);

    CProcess p;
    auto hang = Sh(L"sleep 30 & echo started; wait");
    hang.bPipeStdout = true;
    hang.bNewSession = true;
    p.Start(hang);
    std::string sOut;
    while (sOut.find('\n') == std::string::npos && p.ReadOutput(&sOut, nullptr, 5000))
    {
    }
    p.Kill();
    // The pipe ends only once the background sleep, which holds it too, is gone.
    while (p.ReadOutput(&sOut, nullptr, 5000))
    {
    }
    EXPECT_TRUE(p.Wait(5000));
}

TEST(ProcessTest, WritingToAChildThatClosedItsInputFailsWithoutSignal)
{
    CProcess p;
    auto o = Sh(L"exec 0<&-; sleep 5");
    o.bPipeStdin = true;
    p.Start(o);
    Sleep(200);
    const std::string sBig(1 << 20, 'y');
    EXPECT_FALSE(p.WriteStdin(sBig));
    p.Kill();
    EXPECT_TRUE(p.Wait(5000));
}

TEST(ProcessTest, FindProgramOnPath)
{
    const auto sh = FindProgram(L"sh");
    ASSERT_TRUE(sh.has_value());
    EXPECT_EQ(sh->front(), L'/');
    EXPECT_FALSE(FindProgram(L"quillmere-no-such-program").has_value());
    const std::wstring sPath = L"/nowhere";
    EXPECT_FALSE(FindProgram(L"sh", &sPath).has_value());
}

TEST(ProcessTest, RunnerAnswersInsteadOfStartingProgramsUntilRemoved)
{
    std::vector<std::wstring> aSeen;
    auto previous = SetProcessRunner(
        [&](const SProcessOptions& options, std::string_view sInput, unsigned nTimeoutMs)
        {
            aSeen.push_back(options.aArgs.at(0) + L" " + std::to_wstring(nTimeoutMs) + L" " +
                            std::wstring(sInput.begin(), sInput.end()));
            return SProcessResult{7, 0, false, "answered", {}};
        });
    const auto r = RunProcess(Sh(L"exit 0"), "in", 60000);
    EXPECT_EQ(r.nExitCode, 7);
    EXPECT_EQ(r.sOut, "answered");
    EXPECT_EQ(aSeen, std::vector<std::wstring>{L"/bin/sh 60000 in"});
    EXPECT_FALSE(SetProcessRunner(std::move(previous)) == nullptr);
    // Removed, the program runs again.
    EXPECT_EQ(RunProcess(Sh(L"exit 4")).nExitCode, 4);
    EXPECT_EQ(aSeen.size(), 1u);
}

TEST(ShellTest, LauncherRecordsRequestsInsteadOfStartingPrograms)
{
    std::vector<std::pair<std::wstring, std::wstring>> aRequests;
    auto previous = SetShellLauncher(
        [&](const std::wstring& sVerb, const std::wstring& sTarget)
        {
            aRequests.emplace_back(sVerb, sTarget);
            return true;
        });
    EXPECT_TRUE(ShellOpen(L"http://localhost/index.php?a=1&b=2"));
    EXPECT_TRUE(ShellExecute(L"edit", L"/tmp/x.php"));
    SetShellLauncher(std::move(previous));
    ASSERT_EQ(aRequests.size(), 2u);
    EXPECT_EQ(aRequests[0].first, L"open");
    EXPECT_EQ(aRequests[0].second, L"http://localhost/index.php?a=1&b=2");
    EXPECT_EQ(aRequests[1].first, L"edit");
}

TEST(ShellTest, DefaultLauncherRefusesVerbsWithoutADesktopCounterpart)
{
    SetShellLauncher({});
    EXPECT_FALSE(ShellExecute(L"print", L"/tmp/x.txt"));
    EXPECT_FALSE(ShellOpen(L""));
}

TEST(ShellTest, TheDesktopOpenersFailureIsARequestNotHandedOver)
{
    // A stand-in opener first on PATH: it records its argument and ends as told.
    SetShellLauncher({});
    char szDir[] = "/tmp/qm_opener_XXXXXX";
    ASSERT_NE(mkdtemp(szDir), nullptr);
    const std::string sDir = szDir;
    const std::string sOpener = sDir + "/xdg-open";
    const char* szOldPath = std::getenv("PATH");
    const std::string sOldPath = szOldPath ? szOldPath : "";
    setenv("PATH", (sDir + ":" + sOldPath).c_str(), 1);
    struct SCase
    {
        const char* szWhat;
        const char* szBody;
        bool bHandedOver;
    };
    const SCase aCases[] = {
        {"a browser took it", "exit 0", true},
        {"no browser (xdg-open's 'no method available')", "exit 3", false},
        {"no program for the type", "exit 4", false},
        {"the opener runs on with the program it started", "sleep 3; exit 3", true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        {
            FILE* f = std::fopen(sOpener.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fprintf(f, "#!/bin/sh\nprintf '%%s' \"$1\" > '%s/seen'\n%s\n", sDir.c_str(), c.szBody);
            std::fclose(f);
            chmod(sOpener.c_str(), 0755);
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ShellOpen(L"http://127.0.0.1:8080/a b.php?x=1&y=$HOME"), c.bHandedOver);
        // Never held for the run of the program the opener started.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        std::ifstream seen(sDir + "/seen");
        std::string sSeen;
        std::getline(seen, sSeen);
        EXPECT_EQ(sSeen, "http://127.0.0.1:8080/a b.php?x=1&y=$HOME");
        std::filesystem::remove(sDir + "/seen");
    }
    setenv("PATH", sOldPath.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(sDir, ec);
}
