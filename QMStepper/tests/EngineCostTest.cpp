// What keeps the engine cheap must not change what it does: OPcache's shared copies carry no
// statement events, a debugged request under OPcache still stops, steps and shows its frames, and
// statements on a breakpoint's line number in another file run on without reaching the engine
// while a breakpoint in a loop that calls out still stops at every pass.

#include "QMStepper/tests/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM::Stepper::Engine::Test
{

namespace
{

const char kCostLoop[] = R"(<?php
function twice($v) {
    return $v * 2;
}
$sum = 0;
foreach ([1, 2, 3] as $x) $sum += twice($x);
for ($i = 0; $i < 3; $i++) {
    $sum += $i;
}
echo "sum $sum\n";
)";

// OPcache in php-cli, with its optimiser's dump of every script it compiles on the standard error.
std::vector<std::string> OpcacheIni(int nPort)
{
    return {"qmport=" + std::to_string(nPort), std::string("qmkey=") + kKeyHex, "zend_extension=opcache",
            "opcache.enable_cli=1", "opcache.file_update_protection=0", "opcache.opt_debug_level=0x20000"};
}

} // namespace

// Undebugged, the scripts OPcache compiles hold no statement event: they run as without the
// engine. Debugged, the request compiles its own with the events through PHP's optimiser, stops at
// its breakpoints (every pass of a loop, also one whose line calls into code that was skipped),
// steps and reads its frames.
TEST(EngineCost, OpcacheKeepsNoEventsAndDebuggedRequestsStillStop)
{
    QM_REQUIRE_ENGINE();
    CPhpFolder folder;
    {
        folder.WriteIni(OpcacheIni(FreePort()));
        const std::string sScript = folder.Write("loop.php", kCostLoop);
        const SPhpResult result = RunPhp(folder, {sScript});
        EXPECT_EQ(result.sOut, "sum 15\n");
        EXPECT_NE(result.sErr.find("(after optimizer)"), std::string::npos) << "OPcache compiled nothing";
        EXPECT_EQ(result.sErr.find("EXT_STMT"), std::string::npos) << result.sErr;
    }
    CTestIde ide;
    folder.WriteIni(OpcacheIni(ide.Port()));
    const std::string sScript = folder.Write("loop.php", kCostLoop);
    CPhpProcess php(folder, {sScript});
    ASSERT_TRUE(ide.Start("continue", {{sScript, 6}, {sScript, 8}}));
    for (int nPass = 0; nPass < 3; ++nPass)
    {
        const SStop stop = ide.ReceiveStop();
        EXPECT_EQ(stop.nLine, 6) << "pass " << nPass;
        ide.Step("continue", {{sScript, 6}, {sScript, 8}});
    }
    SStop stop = ide.ReceiveStop();
    EXPECT_EQ(stop.nLine, 8);
    ASSERT_FALSE(stop.aFrames.empty());
    const SRecord* pSum = stop.aFrames[0].variables.Find("sum");
    ASSERT_NE(pSum, nullptr);
    EXPECT_EQ(pSum->sValue, "12");
    ide.Step("stepinto");
    stop = ide.ReceiveStop();
    EXPECT_EQ(stop.nLine, 7);
    ide.Step("stepinto");
    EXPECT_EQ(ide.ReceiveStop().nLine, 8);
    ide.Step("continue");
    EXPECT_TRUE(ide.ReceiveEndScript());
    const SPhpResult result = php.Wait();
    EXPECT_EQ(result.sOut, "sum 15\n");
    // The debugged request compiled its own, with the events, and put them through the optimiser
    // as OPcache would have (the dump it asks for comes, the function's own among it).
    EXPECT_NE(result.sErr.find("EXT_STMT"), std::string::npos) << result.sErr;
    EXPECT_NE(result.sErr.find("twice:"), std::string::npos) << result.sErr;
}

// Breakpoints on line numbers the running file has, set in another file, stop nowhere: with and
// without OPcache the script runs to its end with its own result.
TEST(EngineCost, BreakpointsElsewhereStopNowhere)
{
    QM_REQUIRE_ENGINE();
    for (const bool bOpcache : {false, true})
    {
        CPhpFolder folder;
        CTestIde ide;
        std::vector<std::string> aIni = OpcacheIni(ide.Port());
        if (!bOpcache)
            aIni.resize(2);
        folder.WriteIni(aIni);
        const std::string sOther = folder.Write("other.php", "<?php\n$a = 1;\n$b = 2;\n$c = 3;\n$d = 4;\n$e = 5;\n$f = 6;\n$g = 7;\n$h = 8;\n$i = 9;\n$j = 10;\n");
        const std::string sScript = folder.Write("loop.php", kCostLoop);
        std::vector<std::pair<std::string, int>> aBreakpoints;
        for (int nLine = 1; nLine <= 11; ++nLine)
            aBreakpoints.emplace_back(sOther, nLine);
        CPhpProcess php(folder, {sScript});
        ASSERT_TRUE(ide.Start("continue", aBreakpoints)) << "opcache " << bOpcache;
        EXPECT_TRUE(ide.ReceiveEndScript()) << "opcache " << bOpcache;
        EXPECT_EQ(php.Wait().sOut, "sum 15\n") << "opcache " << bOpcache;
    }
}

} // namespace QM::Stepper::Engine::Test
