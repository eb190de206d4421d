// The engine's stops as the IDE drives them: breakpoints, the step modes, break and stop
// requests, and the commands it takes or drops at each point.

#include "QMStepper/tests/EngineHarness.h"

#include "Lib/dbgchannel/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace QM::Stepper::Engine::Test
{

namespace
{

using QM::DbgChannel::BuildBreakRequest;
using QM::DbgChannel::BuildStopRequest;

const char kMain[] = R"(<?php
function fib($n) {
    if ($n < 2) return $n;
    return fib($n - 1) + fib($n - 2);
}
function last() {
    $x = 1;
    return $x + 1;
}
include __DIR__ . '/inc.php';
$a = 1; $b = 2; $c = 3;
for ($i = 0; $i < 3; $i++) { $a++; }
$f = fib(5);
$l = last();
echo "done $a $f $l $inc\n";
)";

const char kInc[] = R"(<?php
$inc = 'x';
$inc .= 'y';
)";

const char kMainOutput[] = "done 4 5 2 xy\n";

// One stop: where it is expected (file name in the folder, line, innermost function).
struct SWhere
{
    const char* pszFile;
    long nLine;
    const char* pszFunction;
};

struct SSteppingFixture
{
    CPhpFolder folder;
    CTestIde ide;
    std::string sMain, sInc;
    SSteppingFixture()
    {
        folder.WriteIniFor(ide.Port());
        sMain = folder.Write("main.php", kMain);
        sInc = folder.Write("inc.php", kInc);
    }
    std::string File(const char* pszName) const { return folder.Path() + "/" + pszName; }
};

void ExpectStop(const SStop& stop, const SSteppingFixture& fixture, const SWhere& where, const std::string& sCase)
{
    EXPECT_EQ(stop.sFile, fixture.File(where.pszFile)) << sCase;
    EXPECT_EQ(stop.nLine, where.nLine) << sCase;
    ASSERT_FALSE(stop.aFrames.empty()) << sCase;
    EXPECT_EQ(stop.aFrames[0].sName, where.pszFunction) << sCase;
    EXPECT_EQ(stop.aFrames[0].nLine, where.nLine) << sCase;
    EXPECT_EQ(stop.aFrames[0].sFile, fixture.File(where.pszFile)) << sCase;
}

} // namespace

// Each row: the first command and breakpoints, then for each stop where it is and the command
// that answers it; the run ends with the script's own output.
TEST(EngineStepping, StopsWhereTheModesSay)
{
    QM_REQUIRE_ENGINE();
    const struct
    {
        const char* pszCase;
        const char* pszFirst;
        std::vector<std::pair<const char*, int>> aBreakpoints;
        std::vector<std::pair<SWhere, const char*>> aStops;
    } table[] = {
        {"breakpoints in the main script and an included file",
         "continue",
         {{"inc.php", 3}, {"main.php", 13}},
         {{{"inc.php", 3, "MAIN"}, "continue"}, {{"main.php", 13, "MAIN"}, "continue"}}},
        {"step into from the first line, into an included file",
         "stepinto",
         {},
         {{{"main.php", 10, "MAIN"}, "stepinto"}, {{"inc.php", 2, "MAIN"}, "continue"}}},
        {"several statements on a line and a loop on a line stop once",
         "continue",
         {{"main.php", 11}},
         {{{"main.php", 11, "MAIN"}, "stepinto"},
          {{"main.php", 12, "MAIN"}, "stepinto"},
          {{"main.php", 13, "MAIN"}, "continue"}}},
        {"step over across a recursive call",
         "continue",
         {{"main.php", 13}},
         {{{"main.php", 13, "MAIN"}, "stepover"}, {{"main.php", 14, "MAIN"}, "continue"}}},
        {"step into a call, then over the function's last line back to the caller",
         "continue",
         {{"main.php", 14}},
         {{{"main.php", 14, "MAIN"}, "stepinto"},
          {{"main.php", 7, "last"}, "stepover"},
          {{"main.php", 8, "last"}, "stepover"},
          {{"main.php", 15, "MAIN"}, "continue"}}},
        {"a breakpoint inside a recursive function, then step over within its frame",
         "continue",
         {{"main.php", 3}},
         {{{"main.php", 3, "fib"}, "stepover"}, {{"main.php", 4, "fib"}, "stepover"}, {{"main.php", 3, "fib"}, "continue"}}},
        {"a breakpoint on a line without a statement never stops", "continue", {{"main.php", 5}, {"main.php", 1}}, {}},
        {"a breakpoint for a name that does not resolve never stops", "continue", {{"nowhere.php", 11}}, {}},
    };
    for (const auto& row : table)
    {
        SSteppingFixture fixture;
        CPhpProcess php(fixture.folder, {fixture.sMain});
        std::vector<std::pair<std::string, int>> aBreakpoints;
        for (const auto& [pszFile, nLine] : row.aBreakpoints)
            aBreakpoints.emplace_back(fixture.File(pszFile), nLine);
        ASSERT_TRUE(fixture.ide.Start(row.pszFirst, aBreakpoints)) << row.pszCase;
        for (const auto& [where, pszCommand] : row.aStops)
        {
            const SStop stop = fixture.ide.ReceiveStop();
            ExpectStop(stop, fixture, where, row.pszCase);
            if (::testing::Test::HasFailure())
                break;
            // The last stop of a row ends with no breakpoints left.
            const bool bLast = &where == &row.aStops.back().first;
            fixture.ide.Step(pszCommand, bLast ? std::vector<std::pair<std::string, int>>{} : aBreakpoints);
        }
        EXPECT_TRUE(fixture.ide.ReceiveEndScript()) << row.pszCase;
        const SPhpResult result = php.Wait();
        EXPECT_EQ(result.sOut, kMainOutput) << row.pszCase;
        EXPECT_EQ(result.nExit, 0) << row.pszCase;
        if (::testing::Test::HasFailure())
            break;
    }
}

// The answer to the version message takes a command word in any case; after a stop only the
// exact words count, and a break request, a malformed or an unknown message are dropped.
TEST(EngineStepping, CommandsTakenOrDroppedAfterAStop)
{
    QM_REQUIRE_ENGINE();
    SSteppingFixture fixture;
    CPhpProcess php(fixture.folder, {fixture.sMain});
    ASSERT_TRUE(fixture.ide.Start("StepInto"));
    EXPECT_EQ(fixture.ide.ReceiveStop().nLine, 10);
    fixture.ide.Send("<root command =\"StepInto\"></root>");
    fixture.ide.Send(BuildBreakRequest());
    fixture.ide.Send("<root command =\"dance\"/>");
    fixture.ide.Send("not <xml");
    fixture.ide.Send("<root/>");
    fixture.ide.Step("continue");
    EXPECT_TRUE(fixture.ide.ReceiveEndScript());
    const SPhpResult result = php.Wait();
    EXPECT_EQ(result.sOut, kMainOutput);
    EXPECT_EQ(result.nExit, 0);
}

namespace
{

// Runs until the flag file exists, over several lines.
const char kLoop[] = R"(<?php
$n = 0;
while (!file_exists(__DIR__ . '/flag')) {
    $n++;
    usleep(100);
}
echo "end\n";
)";

// Busy for ever.
const char kBusy[] = R"(<?php
$n = 0;
while (true) {
    $n++;
    $m = $n;
}
)";

} // namespace

TEST(EngineStepping, BreakRequestDuringALongLoop)
{
    QM_REQUIRE_ENGINE();
    SSteppingFixture fixture;
    const std::string sScript = fixture.folder.Write("loop.php", kLoop);
    CPhpProcess php(fixture.folder, {sScript});
    ASSERT_TRUE(fixture.ide.Start("continue"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fixture.ide.Send(BuildBreakRequest());
    const SStop stop = fixture.ide.ReceiveStop();
    EXPECT_GE(stop.nLine, 3);
    EXPECT_LE(stop.nLine, 5);
    fixture.folder.Write("flag", "");
    fixture.ide.Step("continue");
    EXPECT_TRUE(fixture.ide.ReceiveEndScript());
    const SPhpResult result = php.Wait();
    EXPECT_EQ(result.sOut, "end\n");
    EXPECT_EQ(result.nExit, 0);
}

// Of two requests that arrive between two lines, the last one counts.
TEST(EngineStepping, StopRequestEndsABusyScriptAtOnceAndTheLastRequestWins)
{
    QM_REQUIRE_ENGINE();
    for (const bool bStopLast : {true, false})
    {
        SSteppingFixture fixture;
        const std::string sScript = fixture.folder.Write("busy.php", kBusy);
        CPhpProcess php(fixture.folder, {sScript});
        ASSERT_TRUE(fixture.ide.Start("continue"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fixture.ide.SendTogether({bStopLast ? BuildBreakRequest() : BuildStopRequest(),
                                  bStopLast ? BuildStopRequest() : BuildBreakRequest()});
        if (!bStopLast)
        {
            const SStop stop = fixture.ide.ReceiveStop();
            EXPECT_GE(stop.nLine, 3);
            // A stop request after the stop ends it.
            fixture.ide.Send(BuildStopRequest());
        }
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(fixture.ide.ReceiveEndScript());
        const SPhpResult result = php.Wait(5000);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        EXPECT_NE((result.sOut + result.sErr).find("Maximum execution time of 1 second exceeded"), std::string::npos)
            << result.sOut << result.sErr;
        EXPECT_EQ(result.nExit, 255);
    }
}

TEST(EngineStepping, StepOverAcrossFiberSuspendAndResume)
{
    QM_REQUIRE_ENGINE();
    SSteppingFixture fixture;
    const std::string sScript = fixture.folder.Write("fiber.php", R"(<?php
$fiber = new Fiber(function () {
    $x = 1;
    Fiber::suspend($x);
    $x = 2;
    return $x;
});
$v = $fiber->start();
$w = 10;
$fiber->resume();
$r = $fiber->getReturn();
echo "$v $w $r\n";
)");
    CPhpProcess php(fixture.folder, {sScript});
    const std::vector<std::pair<std::string, int>> aBreakpoints{{sScript, 4}};
    ASSERT_TRUE(fixture.ide.Start("continue", aBreakpoints));
    const struct
    {
        long nLine;
        const char* pszFunction;
    } stops[] = {{4, "{closure}"}, {9, "MAIN"}, {10, "MAIN"}, {11, "MAIN"}};
    for (const auto& where : stops)
    {
        const SStop stop = fixture.ide.ReceiveStop();
        EXPECT_EQ(stop.nLine, where.nLine);
        ASSERT_FALSE(stop.aFrames.empty());
        EXPECT_EQ(stop.aFrames[0].sName, where.pszFunction);
        fixture.ide.Step("stepover");
    }
    EXPECT_EQ(fixture.ide.ReceiveStop().nLine, 12);
    fixture.ide.Step("continue");
    EXPECT_TRUE(fixture.ide.ReceiveEndScript());
    EXPECT_EQ(php.Wait().sOut, "1 10 2\n");
}

// With OPcache's JIT set up the engine hears statements the way PHP calls every extension (the
// JIT does not run beside opcode handlers of others), and the JIT stays on.
TEST(EngineStepping, BesideOpcacheJit)
{
    QM_REQUIRE_ENGINE();
    SSteppingFixture fixture;
    fixture.folder.WriteIni({"qmport=" + std::to_string(fixture.ide.Port()), std::string("qmkey=") + kKeyHex,
                             "zend_extension=opcache", "opcache.enable_cli=1", "opcache.jit_buffer_size=16M",
                             "opcache.file_update_protection=0"});
    const std::string sScript = fixture.folder.Write(
        "jit.php", "<?php\n$a = 1;\n$b = $a + 1;\necho opcache_get_status()['jit']['on'] ? \"jit $b\" : \"no jit $b\";\n");
    CPhpProcess php(fixture.folder, {sScript});
    ASSERT_TRUE(fixture.ide.Start("continue", {{sScript, 3}}));
    EXPECT_EQ(fixture.ide.ReceiveStop().nLine, 3);
    fixture.ide.Step("continue");
    EXPECT_TRUE(fixture.ide.ReceiveEndScript());
    const SPhpResult result = php.Wait();
    EXPECT_EQ(result.sOut, "jit 2");
    EXPECT_EQ(result.sErr, "");
    EXPECT_EQ(result.nExit, 0);
}

namespace
{

// Calls, recursion, a method and an include inside a loop: enough for the step modes to differ.
const char kWalk[] = R"(<?php
function leaf($v) {
    $w = $v * 2;
    return $w + 1;
}
function walk($n) {
    if ($n <= 0) {
        return leaf($n);
    }
    $s = walk($n - 1);
    $s += leaf($n);
    return $s;
}
class Box {
    public $v = 0;
    public function put($x) {
        $this->v += $x;
        return $this;
    }
}
$box = new Box;
for ($i = 0; $i < 3; $i++) {
    $box->put(walk($i));
    include __DIR__ . '/part.php';
}
$total = $box->v + $part;
echo "total $total\n";
)";

const char kPart[] = R"(<?php
$part = $i;
$part += leaf($i);
)";

// kWalk run against a test IDE, in a folder of its own.
struct SWalkRun
{
    CPhpFolder folder;
    CTestIde ide;
    std::string sMain = Prepare(folder, ide);
    CPhpProcess php{folder, {sMain}};

    static std::string Prepare(const CPhpFolder& folder, const CTestIde& ide)
    {
        folder.WriteIniFor(ide.Port());
        folder.Write("part.php", kPart);
        return folder.Write("walk.php", kWalk);
    }
};

// One new line the script reaches: where, and under how many frames.
struct SEvent
{
    std::string sFile;
    long nLine = 0;
    std::size_t nDepth = 0;
    bool operator==(const SEvent&) const = default;
};

SEvent EventOf(const SStop& stop)
{
    return {stop.sFile, stop.nLine, stop.aFrames.size()};
}

} // namespace

// Random commands and breakpoints against a model of the step modes over the script's own trace
// of new lines (taken by stepping into every one): step into stops at the next new line, step
// over at the next one no deeper than where it was given, continue at none, and a breakpoint of
// the set the command carried stops any of them.
TEST(EngineStepping, RandomCommandsFollowTheModel)
{
    QM_REQUIRE_ENGINE();
    std::vector<SEvent> aTrace;
    std::vector<std::pair<std::string, int>> aLines; // every (file, line) the trace holds, and some it never reaches
    {
        SWalkRun run;
        CTestIde& ide = run.ide;
        ASSERT_TRUE(ide.Start("stepinto"));
        for (;;)
        {
            bool bOk;
            const std::string sText = ide.Receive(bOk);
            ASSERT_TRUE(bOk);
            if (sText == QM::DbgChannel::BuildEndScript())
                break;
            SStop stop;
            std::string sError;
            ASSERT_TRUE(ParseStopReport(sText, stop, sError)) << sError;
            aTrace.push_back(EventOf(stop));
            ASSERT_LT(aTrace.size(), 2000u);
            ide.Step("stepinto");
        }
        EXPECT_EQ(run.php.Wait().sOut, "total 21\n");
        ASSERT_GT(aTrace.size(), 40u);
        // The files by their names only: each run below has a folder of its own.
        for (SEvent& event : aTrace)
            event.sFile = event.sFile.substr(event.sFile.rfind('/') + 1);
        for (const SEvent& event : aTrace)
            if (std::find(aLines.begin(), aLines.end(), std::make_pair(event.sFile, int(event.nLine))) == aLines.end())
                aLines.emplace_back(event.sFile, int(event.nLine));
        aLines.emplace_back("walk.php", 5);
        aLines.emplace_back("walk.php", 14);
        aLines.emplace_back("part.php", 1);
    }

    const char* const apszWords[] = {"stepinto", "stepover", "continue"};
    for (unsigned nSeed = 1; nSeed <= 12; ++nSeed)
    {
        std::mt19937 random(nSeed);
        SWalkRun run;
        CTestIde& ide = run.ide;

        // A command with 0 to 3 breakpoints; the model's next stop after the event at nAt
        // (npos before the first), or the trace's end.
        std::vector<std::pair<std::string, int>> aNames, aPaths;
        std::string sWord;
        const auto choose = [&] {
            sWord = apszWords[random() % 3];
            aNames.clear();
            aPaths.clear();
            for (unsigned n = random() % 4; n > 0; --n)
            {
                aNames.push_back(aLines[random() % aLines.size()]);
                aPaths.emplace_back(run.folder.Path() + "/" + aNames.back().first, aNames.back().second);
            }
        };
        const auto next = [&](std::size_t nAt) {
            for (std::size_t j = nAt == std::string::npos ? 0 : nAt + 1; j < aTrace.size(); ++j)
            {
                const SEvent& event = aTrace[j];
                // Over: the rest of the line it was given at (back from a call made on it) is the
                // step's own, its breakpoints too.
                if (sWord == "stepover" && nAt != std::string::npos && event.nDepth == aTrace[nAt].nDepth &&
                    event.nLine == aTrace[nAt].nLine)
                    continue;
                if (std::find(aNames.begin(), aNames.end(), std::make_pair(event.sFile, int(event.nLine))) != aNames.end())
                    return j;
                if (sWord == "stepinto" || (sWord == "stepover" && (nAt == std::string::npos || event.nDepth <= aTrace[nAt].nDepth)))
                    return j;
            }
            return aTrace.size();
        };

        choose();
        ASSERT_TRUE(ide.Start(sWord, aPaths)) << "seed " << nSeed;
        std::string sLog = sWord;
        std::size_t nAt = next(std::string::npos);
        for (int nStep = 0; nAt < aTrace.size() && nStep < 40; ++nStep)
        {
            SEvent event = EventOf(ide.ReceiveStop());
            event.sFile = event.sFile.substr(event.sFile.rfind('/') + 1);
            ASSERT_EQ(event, aTrace[nAt]) << "seed " << nSeed << " after " << sLog << ": expected " << aTrace[nAt].sFile
                                          << ":" << aTrace[nAt].nLine << " under " << aTrace[nAt].nDepth << ", stopped at "
                                          << event.sFile << ":" << event.nLine << " under " << event.nDepth;
            choose();
            // Long runs end with a continue, so that every seed reaches the end.
            if (nStep == 39)
            {
                sWord = "continue";
                aNames.clear();
                aPaths.clear();
            }
            ide.Step(sWord, aPaths);
            sLog += " " + sWord;
            nAt = next(nAt);
        }
        EXPECT_TRUE(ide.ReceiveEndScript()) << "seed " << nSeed << " after " << sLog;
        const SPhpResult result = run.php.Wait();
        EXPECT_EQ(result.sOut, "total 21\n") << "seed " << nSeed;
        EXPECT_EQ(result.nExit, 0);
        if (::testing::Test::HasFailure())
            break;
    }
}

} // namespace QM::Stepper::Engine::Test
