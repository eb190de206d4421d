// The engine's stops as the IDE drives them: breakpoints, the step modes, break and stop
// requests, and the commands it takes or drops at each point.

#include "QMStepper/tests/EngineHarness.h"

#include "Lib/dbgchannel/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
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

} // namespace QM::Stepper::Engine::Test
