// A script running on leaves the statements that cannot stop out of its compiled code: what ran
// that way must stop again once a command asks for it, breakpoints must still stop at every new
// line, and nothing the script computes may change.

#include "QMStepper/tests/EngineHarness.h"

#include "Lib/dbgchannel/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace QM::Stepper::Engine::Test
{

namespace
{

// The lines (and files) a run stops at when the IDE answers every stop with the words given.
struct SStopAt
{
    const char* pszFile; // nullptr: any file (eval'd code)
    long nLine;
};

} // namespace

// Each script runs a piece of code three times in a loop while nothing can stop (its statements
// are then skipped), stops at a breakpoint on line 7 and steps into the same code on line 8.
TEST(EngineSkipping, SkippedCodeStopsAgainWhenStepping)
{
    QM_REQUIRE_ENGINE();
    const struct
    {
        const char* pszCase;
        const char* pszScript;
        std::vector<SStopAt> aStops;
    } rows[] = {
        {"function", R"(<?php
function f($x) {
    $y = $x + 1;
    return $y;
}
for ($i = 0; $i < 3; $i++) { f($i); }
$done = 1;
f(7);
echo "end\n";
)",
         {{"main.php", 7}, {"main.php", 8}, {"main.php", 3}, {"main.php", 4}}},
        {"closure", R"(<?php
$f = function ($x) {
    $y = $x + 1;
    return $y;
};
for ($i = 0; $i < 3; $i++) { $f($i); }
$done = 1;
$f(7);
echo "end\n";
)",
         {{"main.php", 7}, {"main.php", 8}, {"main.php", 3}, {"main.php", 4}}},
        {"method", R"(<?php
class C { public function m($x) {
    $y = $x + 1;
    return $y;
} }
for ($i = 0; $i < 3; $i++) { (new C)->m($i); }
$done = 1;
(new C)->m(7);
echo "end\n";
)",
         {{"main.php", 7}, {"main.php", 8}, {"main.php", 3}, {"main.php", 4}}},
        {"included function", R"(<?php
include __DIR__ . '/inc.php';



for ($i = 0; $i < 3; $i++) { g($i); }
$done = 1;
g(7);
echo "end\n";
)",
         {{"main.php", 7}, {"main.php", 8}, {"inc.php", 3}, {"inc.php", 4}}},
        {"eval'd function", R"(<?php
eval("\nfunction h(\$x) {\n    \$y = \$x + 1;\n    return \$y;\n}\n");



for ($i = 0; $i < 3; $i++) { h($i); }
$done = 1;
h(7);
echo "end\n";
)",
         {{"main.php", 7}, {"main.php", 8}, {nullptr, 3}, {nullptr, 4}}},
        {"generator", R"(<?php
function gen($x) {
    $y = $x + 1;
    yield $y;
}
for ($i = 0; $i < 3; $i++) { foreach (gen($i) as $v) {} }
$done = 1;
foreach (gen(7) as $v) {}
echo "end\n";
)",
         {{"main.php", 7}, {"main.php", 8}, {"main.php", 3}, {"main.php", 4}}},
    };
    for (const auto& row : rows)
    {
        CPhpFolder folder;
        CTestIde ide;
        folder.WriteIniFor(ide.Port());
        folder.Write("inc.php", "<?php\nfunction g($x) {\n    $y = $x + 1;\n    return $y;\n}\n");
        const std::string sMain = folder.Write("main.php", row.pszScript);
        CPhpProcess php(folder, {sMain});
        ASSERT_TRUE(ide.Start("continue", {{sMain, 7}})) << row.pszCase;
        for (const SStopAt& where : row.aStops)
        {
            const SStop stop = ide.ReceiveStop();
            EXPECT_EQ(stop.nLine, where.nLine) << row.pszCase;
            if (where.pszFile)
            {
                EXPECT_EQ(stop.sFile, folder.Path() + "/" + where.pszFile) << row.pszCase;
            }
            ide.Step(&where == &row.aStops.back() ? "continue" : "stepinto");
        }
        EXPECT_TRUE(ide.ReceiveEndScript()) << row.pszCase;
        EXPECT_EQ(php.Wait().sOut, "end\n") << row.pszCase;
    }
}

// A breakpoint inside a loop stops at every pass, though the loop's other lines are skipped; two
// statements on the breakpoint's line stop once a pass; a line of the same number in another
// file counts as a new line.
TEST(EngineSkipping, BreakpointsInALoopStopAtEveryPass)
{
    QM_REQUIRE_ENGINE();
    CPhpFolder folder;
    CTestIde ide;
    folder.WriteIniFor(ide.Port());
    folder.Write("inc.php", "<?php\n$q = 0;\n\n\n$q++;\n");
    const std::string sMain = folder.Write("main.php", R"(<?php
$n = 0;
for ($i = 0; $i < 3; $i++) {
    $n += $i;
    $a = $n; $b = $a;
    include __DIR__ . '/inc.php';
}
echo "n=$n\n";
)");
    CPhpProcess php(folder, {sMain});
    ASSERT_TRUE(ide.Start("continue", {{sMain, 5}}));
    for (int nPass = 0; nPass < 3; ++nPass)
    {
        const SStop stop = ide.ReceiveStop();
        EXPECT_EQ(stop.nLine, 5) << "pass " << nPass;
        EXPECT_EQ(stop.sFile, sMain) << "pass " << nPass;
        ide.Step("continue", {{sMain, 5}});
    }
    EXPECT_TRUE(ide.ReceiveEndScript());
    EXPECT_EQ(php.Wait().sOut, "n=3\n");
}

// Breakpoints sent after a break request stop the running loop, whose lines were all skipped.
TEST(EngineSkipping, BreakpointsSetAfterABreakRequestStop)
{
    QM_REQUIRE_ENGINE();
    SDebugScript run("main.php", R"(<?php
$n = 0;
while (!file_exists(__DIR__ . '/flag')) {
    $n++;
    $m = $n * 2;
}
echo "end\n";
)");
    CTestIde& ide = run.ide;
    ASSERT_TRUE(ide.Start("continue"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ide.Send(QM::DbgChannel::BuildBreakRequest());
    const SStop first = ide.ReceiveStop();
    EXPECT_GE(first.nLine, 3);
    EXPECT_LE(first.nLine, 5);
    ide.Step("continue", {{run.sScript, 5}});
    EXPECT_EQ(ide.ReceiveStop().nLine, 5);
    ide.Step("continue", {{run.sScript, 4}});
    EXPECT_EQ(ide.ReceiveStop().nLine, 4);
    run.folder.Write("flag", "");
    ide.Step("continue");
    EXPECT_TRUE(ide.ReceiveEndScript());
    EXPECT_EQ(run.php.Wait().sOut, "end\n");
}

// Stepping through loops stops at the lines PHP's statement events give, also where the condition
// is a comparison fused with its jump or short-circuits.
TEST(EngineSkipping, LoopConditionsStopAtEveryTest)
{
    QM_REQUIRE_ENGINE();
    const char kLoops[] = R"(<?php
$n = 0;
for ($i = 0; $i < 2; $i++) {
    $n += $i;
}
while ($n < 3 && $n >= 0) {
    $n++;
}
do {
    $n--;
} while ($n > 1);
for ($j = 0; $j < 3; $j++) {
    if ($j == 1) { continue; }
    $n += $j;
}
echo "n=$n\n";
)";
    CPhpFolder folder;
    CTestIde ide;
    folder.WriteIniFor(ide.Port());
    const std::string sMain = folder.Write("main.php", kLoops);
    CPhpProcess php(folder, {sMain});
    ASSERT_TRUE(ide.Start("stepinto"));
    std::vector<long> aLines;
    for (;;)
    {
        bool bOk = false;
        const std::string sText = ide.Receive(bOk);
        ASSERT_TRUE(bOk);
        if (sText.find("EndScript") != std::string::npos)
            break;
        SStop stop;
        std::string sError;
        ASSERT_TRUE(ParseStopReport(sText, stop, sError)) << sError;
        aLines.push_back(stop.nLine);
        ASSERT_LT(aLines.size(), 100u);
        ide.Step("stepinto");
    }
    // A for loop's condition has an event of its own, a while or do-while condition has none: the
    // second pass of their one-line bodies is no new line.
    const std::vector<long> aExpected{2, 3, 4, 3, 4, 3, 6, 7, 10, 12, 13, 14, 12, 13, 12, 13, 14, 12, 16};
    EXPECT_EQ(aLines, aExpected);
    EXPECT_EQ(php.Wait().sOut, "n=3\n");
}

// Loop conditions of every shape (fused comparisons, short-circuits, isset, instanceof, with
// break, continue, goto, switch, match, try and finally around them): the script computes the
// same while the engine runs it on, with no breakpoint and with one.
TEST(EngineSkipping, LoopsComputeTheSame)
{
    QM_REQUIRE_ENGINE();
    const char kForms[] = R"(<?php
function f($x) { return $x * 2; }
$n = 0; $a = [1, 2, 3, 4]; $o = new ArrayObject([]);
for ($i = 0; $i < count($a); $i++) { $n += $a[$i]; }
for ($i = 0; $i < 5 && $n > 0; $i++) { $n++; }
for ($i = 0; $i < 10; $i++) { if ($i == 3) continue; if ($i == 7) break; $n += f($i); }
while ($n < 100 || $n == 1000) { $n += 7; }
do { $n -= 3; } while ($n > 50 and $n != 60);
$k = 0; while (isset($a[$k])) { $k++; }
$j = 0; while ($o instanceof ArrayObject && $j < 3) { $j++; }
for ($i = 10; $i >= 0; $i -= 2) { $n ^= $i; }
$g = 0;
again:
$g++;
if ($g < 4) goto again;
for ($i = 0; $i < 6; $i++) {
    switch ($i % 3) { case 0: $n += 1; break; case 1: $n += 2; continue 2; default: $n += 3; }
    $n += match (true) { $i < 2 => 10, default => 20 };
}
try { for ($i = 0; $i < 3; $i++) { if ($i === 2) throw new Exception("x$i"); } }
catch (Exception $e) { $n += strlen($e->getMessage()); }
finally { for ($i = 0; $i !== 3; $i++) { $n++; } }
function gen() { for ($i = 0; $i < 3; $i++) { yield $i; } }
foreach (gen() as $v) { $n += $v; }
echo "$n $k $j $g\n";
)";
    CPhpFolder plainFolder;
    plainFolder.WriteIni({}, false);
    const SPhpResult plain = RunPhp(plainFolder, {plainFolder.Write("forms.php", kForms)});
    ASSERT_EQ(plain.nExit, 0) << plain.sErr;
    for (const bool bBreakpoint : {false, true})
    {
        SDebugScript run("forms.php", kForms);
        ASSERT_TRUE(run.ide.Start("continue", bBreakpoint ? std::vector<std::pair<std::string, int>>{{run.sScript, 99}}
                                                          : std::vector<std::pair<std::string, int>>{}));
        EXPECT_TRUE(run.ide.ReceiveEndScript());
        const SPhpResult result = run.php.Wait();
        EXPECT_EQ(result.sOut, plain.sOut) << "breakpoint " << bBreakpoint << result.sErr;
        EXPECT_EQ(result.nExit, 0);
    }
}

// While connected the time limit is re-armed beside the running script, once a second: a script
// that sets a short limit of its own and runs past it still ends normally.
TEST(EngineSkipping, TimeLimitIsReArmedWhileRunning)
{
    QM_REQUIRE_ENGINE();
    SDebugScript run("busy.php", R"(<?php
set_time_limit(2);
function cpu() { $r = getrusage(); return $r['ru_utime.tv_sec'] + $r['ru_utime.tv_usec'] / 1e6; }
$start = cpu();
$n = 0;
while (cpu() - $start < 2.6) {
    for ($i = 0; $i < 1000; $i++) { $n++; }
}
echo "end\n";
)");
    ASSERT_TRUE(run.ide.Start("continue"));
    // 2.6 s of the processor can take far longer on a loaded machine.
    EXPECT_TRUE(run.ide.ReceiveEndScript(90000));
    const SPhpResult result = run.php.Wait(90000);
    EXPECT_EQ(result.sOut, "end\n") << result.sErr;
    EXPECT_EQ(result.nExit, 0);
}

// PHP's tick counter, which skipped statements would move, stays the script's own: a script that
// counts its ticks prints the same with the engine running it on, with or without breakpoints.
TEST(EngineSkipping, ScriptsThatCountTicksRunAsWithout)
{
    QM_REQUIRE_ENGINE();
    const char kTicks[] = R"(<?php
declare(ticks=3);
$ticks = 0;
register_tick_function(function () use (&$ticks) { $ticks++; });
function work($n) {
    $s = 0;
    for ($i = 0; $i < $n; $i++) {
        $s += $i;
    }
    return $s;
}
$total = work(50) + work(70);
echo "total $total ticks $ticks\n";
)";
    CPhpFolder plainFolder;
    plainFolder.WriteIni({}, false);
    const std::string sPlainScript = plainFolder.Write("ticks.php", kTicks);
    const SPhpResult plain = RunPhp(plainFolder, {sPlainScript});
    ASSERT_EQ(plain.nExit, 0) << plain.sErr;
    for (const bool bBreakpoint : {false, true})
    {
        CPhpFolder folder;
        CTestIde ide;
        folder.WriteIniFor(ide.Port());
        const std::string sScript = folder.Write("ticks.php", kTicks);
        CPhpProcess php(folder, {sScript});
        // A breakpoint on a line that never runs.
        ASSERT_TRUE(ide.Start("continue", bBreakpoint ? std::vector<std::pair<std::string, int>>{{sScript, 40}}
                                                      : std::vector<std::pair<std::string, int>>{}));
        EXPECT_TRUE(ide.ReceiveEndScript());
        const SPhpResult result = php.Wait();
        EXPECT_EQ(result.sOut, plain.sOut) << "breakpoint " << bBreakpoint;
        EXPECT_EQ(result.nExit, 0);
    }
}

} // namespace QM::Stepper::Engine::Test
