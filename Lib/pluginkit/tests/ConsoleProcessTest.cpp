#include "Lib/pluginkit/ConsoleProcess.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/Error.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

using namespace QM::PluginKit;

namespace
{

// One script for every case: its first argument names what it does.
const char* const kScript = R"php(<?php
$mode = $argv[1] ?? '';
switch ($mode) {
case 'args':
    foreach (array_slice($argv, 2) as $a) { echo $a, "\n"; }
    break;
case 'interleave':
    for ($i = 1; $i <= 5; $i++) { fwrite(STDOUT, "out $i\n"); fwrite(STDERR, "err $i\n"); }
    break;
case 'many':
    for ($i = 0; $i < 10000; $i++) { echo "line $i\n"; }
    break;
case 'trickle':
    for ($i = 0; $i < 60; $i++) { echo "drop $i\n"; usleep(5000); }
    break;
case 'split':
    // A four-byte character and a line, each cut between two writes the reader sees apart.
    fwrite(STDOUT, "smile \xF0\x9F"); fflush(STDOUT); usleep(150000);
    fwrite(STDOUT, "\x98\x80 end\nabc"); fflush(STDOUT); usleep(150000);
    fwrite(STDOUT, "def\n");
    break;
case 'long':
    echo str_repeat('x', 200000), "\n", "after\n";
    break;
case 'crlf':
    echo "a\r\nb";
    break;
case 'prompt':
    echo "Continue? [y/N] ";
    $l = fgets(STDIN);
    echo $l === false ? "\nend of input\n" : "\ngot $l";
    exit(7);
case 'exit':
    echo "leaving\n";
    exit((int)$argv[2]);
case 'selfkill':
    echo "before\n";
    posix_kill(getmypid(), SIGKILL);
    sleep(10);
    break;
case 'sleep':
    // A child in the group, holding the output pipe as well.
    $child = proc_open(['sleep', '60'], [0 => ['file', '/dev/null', 'r']], $pipes);
    echo "ready ", proc_get_status($child)['pid'], "\n";
    sleep(60);
    break;
case 'ignoreterm':
    pcntl_signal(SIGTERM, SIG_IGN);
    $child = proc_open(['php', '-r', 'pcntl_signal(SIGTERM, SIG_IGN); sleep(60);'], [0 => ['file', '/dev/null', 'r']], $pipes);
    usleep(300000);
    echo "ready\n";
    sleep(60);
    break;
case 'background':
    // Leaves a child running that keeps the output pipe open after the script has ended.
    proc_open(['sleep', '60'], [0 => ['file', '/dev/null', 'r']], $pipes);
    echo "bye\n";
    exit(0);
}
)php";

class ConsoleProcessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The members of a killed group are orphans; this machine's init may never collect them,
        // and an uncollected one still answers kill(). Adopting them here lets the checks below
        // collect them and then see the group empty, as they would under a collecting init.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    void SetUp() override { m_sScript = m_folder.Write("console.php", kScript); }

    SConsoleOptions Options(std::initializer_list<std::wstring> aMore) const
    {
        SConsoleOptions o;
        o.aArgs = {L"/usr/bin/php", Win::FromUtf8(m_sScript)};
        o.aArgs.insert(o.aArgs.end(), aMore);
        return o;
    }

    // Every line a run handed over, and the number of hand-overs.
    struct SCollected
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::wstring> aLines;
        std::vector<std::chrono::steady_clock::time_point> aCalls;

        ConsoleLineSink Sink()
        {
            return [this](std::vector<std::wstring>&& a)
            {
                std::lock_guard lock(mutex);
                aCalls.push_back(std::chrono::steady_clock::now());
                for (auto& s : a)
                    aLines.push_back(std::move(s));
                changed.notify_all();
            };
        }
        bool WaitFor(const std::wstring& sPrefix)
        {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(30),
                                    [&]
                                    {
                                        for (const auto& s : aLines)
                                            if (s.rfind(sPrefix, 0) == 0)
                                                return true;
                                        return false;
                                    });
        }
    };

    // After the run: nothing of its group is left, once this process has collected the orphans
    // it adopted.
    static void ExpectGroupGone(int nGroup)
    {
        ASSERT_GT(nGroup, 0);
        while (::waitpid(-nGroup, nullptr, WNOHANG) > 0)
        {
        }
        errno = 0;
        EXPECT_EQ(::kill(-nGroup, 0), -1) << "a process of group " << nGroup << " still runs";
        EXPECT_EQ(errno, ESRCH);
    }

    QM::Testing::CTempFolder m_folder{"qm_console"};
    std::string m_sScript;
};

} // namespace

TEST(SplitCommandLine, WordsFollowTheDocumentedQuotingAndNothingElseIsSpecial)
{
    using Words = std::vector<std::wstring>;
    const struct
    {
        const wchar_t* pszLine;
        Words words;
    } aCases[] = {
        {L"", {}},
        {L"   \t ", {}},
        {L"cache:clear", {L"cache:clear"}},
        {L"  a \t b\tc  ", {L"a", L"b", L"c"}},
        {L"'a b' \"c d\"", {L"a b", L"c d"}},
        {L"'it''s'", {L"its"}},
        {L"'a \"b\" \\n'", {L"a \"b\" \\n"}},
        {L"\"say \\\"hi\\\" \\\\ \\n $x\"", {L"say \"hi\" \\ \\n $x"}},
        {L"'' \"\" x", {L"", L"", L"x"}},
        {L"--name=''", {L"--name="}},
        {L"a\\ b \\'c \\\\", {L"a b", L"'c", L"\\"}},
        {L"pre'mid dle'post", {L"premid dlepost"}},
        {L"a;b | c && $(rm -rf x) `id` > out *.php ~", {L"a;b", L"|", L"c", L"&&", L"$(rm", L"-rf", L"x)", L"`id`", L">",
                                                         L"out", L"*.php", L"~"}},
        {L"trailing\\", {L"trailing\\"}},
        {L"\u00e9t\u00e9 \U0001F600", {L"\u00e9t\u00e9", L"\U0001F600"}},
    };
    for (const auto& c : aCases)
    {
        const auto words = SplitCommandLine(c.pszLine);
        ASSERT_TRUE(words.has_value()) << Win::ToUtf8(c.pszLine);
        EXPECT_EQ(*words, c.words) << Win::ToUtf8(c.pszLine);
    }
    for (const wchar_t* pszOpen : {L"'abc", L"a \"b c", L"\"ends with escaped quote\\\"", L"ok 'x' '"})
        EXPECT_FALSE(SplitCommandLine(pszOpen).has_value()) << Win::ToUtf8(pszOpen);
}

TEST(SplitCommandLine, QuotedWordsSplitBackIntoThemselves)
{
    std::mt19937 random(20270101);
    const std::wstring sAlphabet = L"ab '\"\\\t$;|&*x\u00e9\U0001F600=-";
    for (int nRound = 0; nRound < 500; ++nRound)
    {
        std::vector<std::wstring> aWords(1 + random() % 4);
        for (auto& w : aWords)
            for (unsigned n = random() % 7; n; --n)
                w += sAlphabet[random() % sAlphabet.size()];
        std::wstring sLine;
        for (const auto& w : aWords)
            sLine += (sLine.empty() ? L"" : L" ") + QuoteArgument(w);
        const auto back = SplitCommandLine(sLine);
        ASSERT_TRUE(back.has_value()) << Win::ToUtf8(sLine);
        EXPECT_EQ(*back, aWords) << Win::ToUtf8(sLine);
    }
    EXPECT_EQ(QuoteArgument(L"plain-word=1"), L"plain-word=1");
    EXPECT_EQ(QuoteArgument(L"a b"), L"'a b'");
}

TEST_F(ConsoleProcessTest, ArgumentsReachTheProgramAsTheyAreAndItsExitStatusComesBack)
{
    SCollected got;
    CConsoleProcess process;
    const auto r = process.Run(Options({L"args", L"a b", L"$(id)", L";|&", L"'q'", L""}), got.Sink());
    EXPECT_EQ(got.aLines, (std::vector<std::wstring>{L"a b", L"$(id)", L";|&", L"'q'", L""}));
    EXPECT_EQ(r.nExitCode, 0);
    EXPECT_EQ(r.nSignal, 0);
    EXPECT_FALSE(r.bStopped);
    EXPECT_FALSE(r.bTimedOut);
    EXPECT_FALSE(process.IsRunning());
    ExpectGroupGone(r.nProcessGroup);
}

TEST_F(ConsoleProcessTest, OutputComesAsWholeLinesInTheOrderWritten)
{
    const struct
    {
        const wchar_t* pszMode;
        std::vector<std::wstring> lines;
    } aCases[] = {
        {L"interleave",
         {L"out 1", L"err 1", L"out 2", L"err 2", L"out 3", L"err 3", L"out 4", L"err 4", L"out 5", L"err 5"}},
        {L"split", {L"smile \U0001F600 end", L"abcdef"}},
        {L"crlf", {L"a", L"b"}},
        {L"prompt", {L"Continue? [y/N] ", L"end of input"}},
    };
    for (const auto& c : aCases)
    {
        SCollected got;
        CConsoleProcess process;
        const auto r = process.Run(Options({c.pszMode}), got.Sink());
        EXPECT_EQ(got.aLines, c.lines) << Win::ToUtf8(c.pszMode);
        ExpectGroupGone(r.nProcessGroup);
    }
}

TEST_F(ConsoleProcessTest, ALongLineIsOneLineAndManyLinesComeInFewBatches)
{
    {
        SCollected got;
        CConsoleProcess process;
        process.Run(Options({L"long"}), got.Sink());
        ASSERT_EQ(got.aLines.size(), 2u);
        EXPECT_EQ(got.aLines[0], std::wstring(200000, L'x'));
        EXPECT_EQ(got.aLines[1], L"after");
    }
    {
        SCollected got;
        CConsoleProcess process;
        process.Run(Options({L"many"}), got.Sink());
        ASSERT_EQ(got.aLines.size(), 10000u);
        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ(got.aLines[std::size_t(i)], L"line " + std::to_wstring(i));
    }
    // A line every 5 ms or more.
    SCollected got;
    CConsoleProcess process;
    process.Run(Options({L"trickle"}), got.Sink());
    ASSERT_EQ(got.aLines.size(), 60u);
    EXPECT_EQ(got.aLines.back(), L"drop 59");
    // At most one hand-over in 50 ms while the program runs (the clock the sink reads runs a little
    // after the runner's); the last lines come at the end without waiting.
    ASSERT_FALSE(got.aCalls.empty());
    for (std::size_t i = 1; i + 1 < got.aCalls.size(); ++i)
        EXPECT_GE(got.aCalls[i] - got.aCalls[i - 1], std::chrono::milliseconds(49)) << "hand-over " << i;
}

TEST_F(ConsoleProcessTest, ExitStatusAndSignalAreReported)
{
    CConsoleProcess process;
    auto r = process.Run(Options({L"exit", L"3"}), {});
    EXPECT_EQ(r.nExitCode, 3);
    EXPECT_EQ(r.nSignal, 0);
    SCollected got;
    r = process.Run(Options({L"selfkill"}), got.Sink());
    EXPECT_EQ(r.nSignal, SIGKILL);
    EXPECT_EQ(r.nExitCode, 128 + SIGKILL);
    EXPECT_FALSE(r.bStopped);
    EXPECT_EQ(got.aLines, std::vector<std::wstring>{L"before"});
}

TEST_F(ConsoleProcessTest, AProgramThatCannotStartIsAnErrorAndNothingRuns)
{
    CConsoleProcess process;
    SConsoleOptions o;
    o.aArgs = {m_folder.W() + L"/no-such-php"};
    EXPECT_THROW(process.Run(o, {}), Win::CSystemError);
    bool bFinished = false;
    EXPECT_THROW(process.Start(o, {}, [&](const SConsoleResult&) { bFinished = true; }), Win::CSystemError);
    EXPECT_FALSE(process.IsRunning());
    EXPECT_FALSE(bFinished);
    o = Options({L"args"});
    o.sWorkingFolder = m_folder.W() + L"/missing folder";
    EXPECT_THROW(process.Run(o, {}), Win::CSystemError);
}

TEST_F(ConsoleProcessTest, StopEndsTheProgramAndWhatItStarted)
{
    for (const wchar_t* pszMode : {L"sleep", L"ignoreterm"})
    {
        SCollected got;
        CConsoleProcess process;
        std::optional<SConsoleResult> finished;
        std::mutex m;
        process.Start(Options({pszMode}), got.Sink(),
                      [&](const SConsoleResult& r)
                      {
                          std::lock_guard lock(m);
                          finished = r;
                      });
        ASSERT_TRUE(got.WaitFor(L"ready")) << "the script did not start its child";
        const auto t0 = std::chrono::steady_clock::now();
        process.Stop();
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_FALSE(process.IsRunning());
        const auto r = process.Wait();
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->bStopped);
        {
            std::lock_guard lock(m);
            ASSERT_TRUE(finished.has_value()) << "fnFinished ran before Stop returned";
            EXPECT_TRUE(finished->bStopped);
        }
        if (std::wstring(pszMode) == L"sleep")
            EXPECT_EQ(r->nSignal, SIGTERM);
        else
        {
            // Only the SIGKILL two seconds later ends it.
            EXPECT_EQ(r->nSignal, SIGKILL);
            EXPECT_GE(took, std::chrono::milliseconds(1900));
        }
        ExpectGroupGone(r->nProcessGroup);
    }
}

TEST_F(ConsoleProcessTest, AStopFromAnotherThreadEndsARunOnTheCallingThread)
{
    SCollected got;
    CConsoleProcess process;
    std::thread stopper(
        [&]
        {
            if (got.WaitFor(L"ready"))
                process.Stop();
        });
    const auto r = process.Run(Options({L"sleep"}), got.Sink());
    stopper.join();
    EXPECT_TRUE(r.bStopped);
    EXPECT_EQ(r.nSignal, SIGTERM);
    ExpectGroupGone(r.nProcessGroup);
}

TEST_F(ConsoleProcessTest, ATimeOutEndsTheRun)
{
    SCollected got;
    CConsoleProcess process;
    auto o = Options({L"sleep"});
    o.nTimeoutMs = 500;
    const auto r = process.Run(o, got.Sink());
    EXPECT_TRUE(r.bTimedOut);
    EXPECT_FALSE(r.bStopped);
    EXPECT_EQ(r.nSignal, SIGTERM);
    ExpectGroupGone(r.nProcessGroup);
}

TEST_F(ConsoleProcessTest, TheRunEndsWithTheProgramEvenWhenItLeavesAChildHoldingTheOutput)
{
    SCollected got;
    CConsoleProcess process;
    const auto r = process.Run(Options({L"background"}), got.Sink());
    EXPECT_EQ(got.aLines, std::vector<std::wstring>{L"bye"});
    EXPECT_EQ(r.nExitCode, 0);
    // The child is the task's business, not the runner's; the test ends it.
    ::kill(-r.nProcessGroup, SIGKILL);
    for (int i = 0; i < 3000 && ::kill(-r.nProcessGroup, 0) == 0; ++i)
    {
        while (::waitpid(-r.nProcessGroup, nullptr, WNOHANG) > 0)
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ExpectGroupGone(r.nProcessGroup);
}
