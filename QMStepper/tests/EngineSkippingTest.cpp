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

// The ini for a run against the IDE at nPort, with OPcache in php-cli or without.
std::vector<std::string> IniFor(int nPort, bool bOpcache)
{
    std::vector<std::string> aIni{"qmport=" + std::to_string(nPort), std::string("qmkey=") + kKeyHex};
    if (bOpcache)
        aIni.insert(aIni.end(), {"zend_extension=opcache", "opcache.enable_cli=1", "opcache.file_update_protection=0"});
    return aIni;
}

// Answers every stop with sWord (and the breakpoints) until the script ends: the stops, in order.
std::vector<SStop> StepToTheEnd(CTestIde& ide, const std::string& sWord,
                                const std::vector<std::pair<std::string, int>>& aBreakpoints = {})
{
    std::vector<SStop> aStops;
    for (;;)
    {
        bool bOk = false;
        const std::string sText = ide.Receive(bOk);
        if (!bOk)
        {
            ADD_FAILURE() << "the engine sent nothing more after " << aStops.size() << " stops";
            break;
        }
        if (sText.find("EndScript") != std::string::npos)
            break;
        SStop stop;
        std::string sError;
        if (!ParseStopReport(sText, stop, sError))
        {
            ADD_FAILURE() << sError;
            break;
        }
        aStops.push_back(stop);
        if (aStops.size() >= 100)
        {
            ADD_FAILURE() << "the script did not end";
            break;
        }
        ide.Step(sWord, aBreakpoints);
    }
    return aStops;
}

std::vector<SStop> StepIntoToTheEnd(CTestIde& ide)
{
    return StepToTheEnd(ide, "stepinto");
}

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

// A breakpoint on a loop's body stops at every pass of it in each mode, stepping too, where no
// statement event of the loop's own comes between two passes (a foreach, a while), with OPcache
// and without: a step from the breakpoint is no step over the rest of the loop.
TEST(EngineSkipping, BreakpointsInALoopsBodyStopAtEveryPassWhileStepping)
{
    QM_REQUIRE_ENGINE();
    const char kLoops[] = R"(<?php
$sum = 0;
foreach ([1, 2, 3] as $v) {
    $sum += $v;
}
$n = 0;
while ($n < 3) {
    $n++;
}
echo "$sum $n\n";
)";
    const struct
    {
        const char* pszWord;
        std::vector<long> aLines;
    } rows[] = {
        {"continue", {4, 4, 4, 8, 8, 8}},
        {"stepover", {4, 4, 4, 6, 7, 8, 8, 8, 10}},
        {"stepinto", {4, 4, 4, 6, 7, 8, 8, 8, 10}},
    };
    for (const auto& row : rows)
    {
        for (const bool bOpcache : {false, true})
        {
            CPhpFolder folder;
            CTestIde ide;
            folder.WriteIni(IniFor(ide.Port(), bOpcache));
            const std::string sScript = folder.Write("loops.php", kLoops);
            const std::vector<std::pair<std::string, int>> aBreakpoints{{sScript, 4}, {sScript, 8}};
            CPhpProcess php(folder, {sScript});
            ASSERT_TRUE(ide.Start("continue", aBreakpoints));
            std::vector<long> aLines;
            for (const SStop& stop : StepToTheEnd(ide, row.pszWord, aBreakpoints))
                aLines.push_back(stop.nLine);
            EXPECT_EQ(aLines, row.aLines) << row.pszWord << " opcache " << bOpcache;
            EXPECT_EQ(php.Wait().sOut, "6 3\n") << row.pszWord;
        }
    }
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
    for (const SStop& stop : StepIntoToTheEnd(ide))
        aLines.push_back(stop.nLine);
    // A for loop's condition has an event of its own, a while or do-while condition has none: the
    // second pass of their one-line bodies is no new line.
    const std::vector<long> aExpected{2, 3, 4, 3, 4, 3, 6, 7, 10, 12, 13, 14, 12, 13, 12, 13, 14, 12, 16};
    EXPECT_EQ(aLines, aExpected);
    EXPECT_EQ(php.Wait().sOut, "n=3\n");
}

// Loop conditions of every shape (fused comparisons, short-circuits, isset, instanceof, with
// break, continue, goto, switch, match, try and finally around them): the script computes the
// same while the engine runs it on, with no breakpoint and with one, with OPcache and without.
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
    for (const bool bOpcache : {false, true})
    {
        for (const bool bBreakpoint : {false, true})
        {
            CPhpFolder folder;
            CTestIde ide;
            folder.WriteIni(IniFor(ide.Port(), bOpcache));
            const std::string sScript = folder.Write("forms.php", kForms);
            CPhpProcess php(folder, {sScript});
            ASSERT_TRUE(ide.Start("continue", bBreakpoint ? std::vector<std::pair<std::string, int>>{{sScript, 99}}
                                                          : std::vector<std::pair<std::string, int>>{}));
            EXPECT_TRUE(ide.ReceiveEndScript());
            const SPhpResult result = php.Wait();
            EXPECT_EQ(result.sOut, plain.sOut) << "opcache " << bOpcache << " breakpoint " << bBreakpoint << result.sErr;
            EXPECT_EQ(result.nExit, 0);
        }
    }
}

// A debugged request's own compiles lose their statement opcodes where the opcode after each can
// hear the statement in its place: stepping through them stops at the lines, and in the frames,
// that PHP's statement events give, with OPcache and without, also where a statement's first
// opcode stands on a later line than the statement, where jumps, exceptions, finally, a generator
// and a jump table run, and PHP computes the same.
TEST(EngineSkipping, TakenOutStatementsStepAsTheirEventsGo)
{
    QM_REQUIRE_ENGINE();
    const struct
    {
        const char* pszCase;
        const char* pszScript;
        std::vector<long> aLines;
        const char* pszOut;
    } rows[] = {
        {"statements over several lines", R"(<?php
function add($a, $b) {
    return $a
        + $b;
}
$total =
    add(1, 2);
$list = [
    add(3, 4),
    5,
];
$s = "a" .
    add(5, 6) .
    "b";
add(
    7,
    8);
$o = new ArrayObject(
    [1]);
echo $total + $list[0], $s,
    "\n";
)",
         {7, 4, 9, 4, 13, 4, 15, 4, 18, 20, 21}, "10a11b\n"},
        {"exceptions, finally and a generator", R"(<?php
function gen() {
    yield 1;
    yield 2;
}
$n = 0;
try {
    foreach (gen() as $v) {
        $n += $v;
        if ($v == 2) throw new Exception("x");
    }
} catch (Exception $e) {
    $n++;
} finally {
    $n *= 10;
}
echo "n=$n\n";
)",
         {6, 8, 3, 9, 10, 4, 9, 10, 13, 15, 17}, "n=40\n"},
        {"a jump table and a closure", R"(<?php
$f = function ($x) {
    $y = $x;
    switch ($y) {
        case 1: return "one";
        default: return "other";
    }
};
$r = match (true) { default => $f(1) };
echo $r, "\n";
)",
         {2, 9, 3, 5, 10}, "one\n"},
        {"PHP 8 constructs", R"(<?php
trait T { public function t(int $a, $b = 2, ...$rest) { $s = $a + $b; return $s + count($rest); } }
enum Suit: string { case H = 'h'; public function label(): string { return ucfirst($this->value); } }
final class P { use T; public function __construct(public readonly int $x = 1) {} public static function make(): static { return new static(3); } }
function deep($n) { try { if ($n > 1) { return deep($n - 1) + 1; } throw new RuntimeException("r"); } catch (RuntimeException $e) { return 10; } finally { $n = 0; } }
function counter() { static $c = 0; $c++; return $c; }
function inner() { yield 1; yield 2; return 3; }
function outer() { $r = yield from inner(); yield $r; }
$p = P::make();
$out = [];
$out[] = $p->t(1, 2, 3, 4);
$out[] = Suit::H->label();
$out[] = deep(3);
counter(); $out[] = counter();
foreach (outer() as $k => $v) { $out[] = "$k:$v"; }
$add = fn($a) => $a + $p->x;
$out[] = $add(1);
$strlen = strlen(...);
$out[] = $strlen("four");
$total = 0;
$acc = function ($v) use (&$total) { $total += $v; };
array_map($acc, [1, 2, 3]);
$out[] = $total;
[$a, [$b, $c]] = [1, [2, 3]];
$out[] = $a + $b + $c;
$n = null;
$out[] = $n?->x ?? "none";
$n ??= 5;
$fiber = new Fiber(function ($x) { $y = Fiber::suspend($x * 2); return $y + 1; });
$got = $fiber->start(4);
$fiber->resume($got);
$out[] = $fiber->getReturn();
$anon = new class { public function m() { return "anon"; } };
$out[] = $anon->m();
$text = <<<TXT
  v{$a}
  TXT;
$out[] = $text;
echo implode(",", $out), "\n";
)",
         {3, 9, 4, 10, 11, 2, 12, 3, 13, 5, 14, 6, 14, 6, 15, 8, 7, 15, 7, 15, 7, 8, 15, 8, 16, 17, 16, 18, 19, 20, 21,
          22, 21, 23, 24, 25, 26, 27, 28, 29, 30, 29, 31, 29, 32, 33, 34, 33, 36, 38, 39},
         "5,H,12,2,0:1,1:2,0:3,4,4,6,6,none,9,anon,v1\n"},
    };
    for (const auto& row : rows)
    {
        for (const bool bOpcache : {false, true})
        {
            CPhpFolder folder;
            CTestIde ide;
            folder.WriteIni(IniFor(ide.Port(), bOpcache));
            const std::string sMain = folder.Write("main.php", row.pszScript);
            CPhpProcess php(folder, {sMain});
            ASSERT_TRUE(ide.Start("stepinto")) << row.pszCase;
            std::vector<long> aLines;
            for (const SStop& stop : StepIntoToTheEnd(ide))
            {
                ASSERT_FALSE(stop.aFrames.empty()) << row.pszCase;
                EXPECT_EQ(stop.aFrames[0].nLine, stop.nLine) << row.pszCase;
                aLines.push_back(stop.nLine);
            }
            std::string sLines;
            for (const long n : aLines)
                sLines += std::to_string(n) + ",";
            EXPECT_EQ(aLines, row.aLines) << row.pszCase << " opcache " << bOpcache << ": " << sLines;
            EXPECT_EQ(php.Wait().sOut, row.pszOut) << row.pszCase << " opcache " << bOpcache;
        }
    }
}

// A file included while stepping is compiled (its statement opcodes taken out) while the heads of
// the code that includes it may stop: stepping goes on into it and back, file by file.
TEST(EngineSkipping, FilesIncludedWhileSteppingStep)
{
    QM_REQUIRE_ENGINE();
    for (const bool bOpcache : {false, true})
    {
        CPhpFolder folder;
        CTestIde ide;
        folder.WriteIni(IniFor(ide.Port(), bOpcache));
        folder.Write("inc.php", "<?php\nfunction g($x) {\n    $y = $x * 2;\n    return $y;\n}\n$c = 3;\n");
        const std::string sMain = folder.Write("main.php", "<?php\n$a = 1;\ninclude __DIR__ . '/inc.php';\n$b = g($a) + $c;\necho \"b=$b\\n\";\n");
        CPhpProcess php(folder, {sMain});
        ASSERT_TRUE(ide.Start("stepinto"));
        std::string sStops;
        for (const SStop& stop : StepIntoToTheEnd(ide))
            sStops += stop.sFile.substr(stop.sFile.rfind('/') + 1) + ":" + std::to_string(stop.nLine) + " ";
        EXPECT_EQ(sStops, "main.php:2 main.php:3 inc.php:6 main.php:4 inc.php:3 inc.php:4 main.php:5 ") << "opcache " << bOpcache;
        EXPECT_EQ(php.Wait().sOut, "b=5\n") << "opcache " << bOpcache;
    }
}

// PHP calls a user error handler inside a compile (for a deprecation the compiler finds): its
// statements, whose heads stand in for them, still stop there, and the script runs on.
TEST(EngineSkipping, CodeRunInsideACompileStillStops)
{
    QM_REQUIRE_ENGINE();
    for (const bool bBreakpoint : {false, true})
    {
        CPhpFolder folder;
        CTestIde ide;
        folder.WriteIniFor(ide.Port());
        folder.Write("dep.php", "<?php\nfunction f($a = 1, $b) { return $b; }\n");
        const std::string sMain = folder.Write("main.php", R"(<?php
set_error_handler(function ($no, $str) {
    $GLOBALS['seen'] = $str;
    return true;
});
include __DIR__ . '/dep.php';
echo isset($seen) ? "seen\n" : "none\n";
)");
        CPhpProcess php(folder, {sMain});
        ASSERT_TRUE(ide.Start("continue", bBreakpoint ? std::vector<std::pair<std::string, int>>{{sMain, 3}}
                                                      : std::vector<std::pair<std::string, int>>{}));
        if (bBreakpoint)
        {
            const SStop stop = ide.ReceiveStop();
            EXPECT_EQ(stop.nLine, 3);
            ASSERT_GE(stop.aFrames.size(), 2u);
            EXPECT_EQ(stop.aFrames[1].nLine, 6); // the include, compiling
            ide.Step("stepinto");
            EXPECT_EQ(ide.ReceiveStop().nLine, 4);
            ide.Step("continue");
        }
        EXPECT_TRUE(ide.ReceiveEndScript()) << "breakpoint " << bBreakpoint;
        const SPhpResult result = php.Wait();
        EXPECT_EQ(result.sOut, "seen\n") << "breakpoint " << bBreakpoint << result.sErr;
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
