// The engine with IDEs that are absent, leave, fail the handshake, or share a connection with a
// forked child: the script always runs on as it would without the engine.

#include "QMStepper/tests/EngineHarness.h"

#include "Lib/dbgchannel/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace QM::Stepper::Engine::Test
{

namespace
{

const char kScript[] = R"(<?php
$a = 1;
$b = $a + 1;
fwrite(STDERR, "to stderr\n");
echo "a=$a b=$b\n";
exit(3);
)";

// The script's run without the engine.
SPhpResult Plain(const std::string& sScript)
{
    CPhpFolder folder;
    folder.WriteIni({}, false);
    return RunPhp(folder, {sScript});
}

} // namespace

TEST(EnginePeers, NoIdeListening)
{
    QM_REQUIRE_ENGINE();
    CPhpFolder folder;
    folder.WriteIniFor(FreePort());
    const std::string sScript = folder.Write("a.php", kScript);
    const SPhpResult result = RunPhp(folder, {sScript});
    const SPhpResult plain = Plain(sScript);
    EXPECT_EQ(result.sOut, plain.sOut);
    EXPECT_EQ(result.sErr, plain.sErr);
    EXPECT_EQ(result.nExit, 3);
    EXPECT_EQ(plain.nExit, 3);
}

TEST(EnginePeers, IdeGoesAwayDuringAStop)
{
    QM_REQUIRE_ENGINE();
    CPhpFolder folder;
    CTestIde ide;
    folder.WriteIniFor(ide.Port());
    const std::string sScript = folder.Write("a.php", kScript);
    CPhpProcess php(folder, {sScript});
    ASSERT_TRUE(ide.Start("continue", {{sScript, 3}}));
    EXPECT_EQ(ide.ReceiveStop().nLine, 3);
    ide.Disconnect();
    const SPhpResult result = php.Wait();
    EXPECT_EQ(result.sOut, "a=1 b=2\n");
    EXPECT_EQ(result.nExit, 3);
}

// The IDE goes away while the script runs on: the engine hears the end of the connection beside
// the script, closes its end, and the script runs to its end with its own output.
TEST(EnginePeers, IdeGoesAwayWhileRunning)
{
    QM_REQUIRE_ENGINE();
    SDebugScript run("loop.php", R"(<?php
$n = 0;
while (!file_exists(__DIR__ . '/flag')) {
    $n++;
}
echo "end\n";
)");
    ASSERT_TRUE(run.ide.Start("continue"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.ide.Disconnect();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.folder.Write("flag", "");
    const SPhpResult result = run.php.Wait();
    EXPECT_EQ(result.sOut, "end\n");
    EXPECT_EQ(result.nExit, 0);
}

// A wrong key, or no proof at all: the engine sends the goodbye, closes, and runs the request;
// nothing but its part of the handshake crossed.
TEST(EnginePeers, FailedHandshakeRunsTheRequestUndebugged)
{
    QM_REQUIRE_ENGINE();
    for (const bool bWrongKey : {true, false})
    {
        CPhpFolder folder;
        CTestIde ide;
        folder.WriteIniFor(ide.Port());
        const std::string sScript = folder.Write("a.php", kScript);
        CPhpProcess php(folder, {sScript});
        ASSERT_TRUE(ide.Accept());
        bool bOk;
        QM::DbgChannel::SMessage version;
        std::string sError;
        ASSERT_TRUE(QM::DbgChannel::ReadMessage(ide.Receive(bOk), version, sError));
        EXPECT_EQ(version.eKind, QM::DbgChannel::EMessageKind::Version);
        EXPECT_EQ(version.sNonce.size(), 32u);
        if (bWrongKey)
            ide.Send(QM::DbgChannel::BuildAuth(std::string(32, 'a'), std::string(64, 'b')));
        else
            ide.Send(QM::DbgChannel::BuildFirstCommand("stepinto", {}));
        EXPECT_EQ(ide.Receive(bOk), "");
        EXPECT_TRUE(bOk) << "the goodbye";
        EXPECT_TRUE(ide.PeerClosed());
        const SPhpResult result = php.Wait();
        EXPECT_EQ(result.sOut, "a=1 b=2\n");
        EXPECT_EQ(result.nExit, 3);
    }
}

// A child forked while connected drops its copy of the connection without a word; the parent
// goes on debugging.
TEST(EnginePeers, ForkedChildLeavesTheConnectionAlone)
{
    QM_REQUIRE_ENGINE();
    SDebugScript run("fork.php", R"(<?php
$pid = pcntl_fork();
if ($pid === 0) {
    $child = 1;
    echo "child\n";
    exit(0);
}
pcntl_waitpid($pid, $status);
$parent = 2;
echo "parent\n";
)");
    const std::vector<std::pair<std::string, int>> aBreakpoints{{run.sScript, 4}, {run.sScript, 9}};
    ASSERT_TRUE(run.ide.Start("continue", aBreakpoints));
    const SStop stop = run.ide.ReceiveStop();
    EXPECT_EQ(stop.nLine, 9);
    run.ide.Step("continue", aBreakpoints);
    EXPECT_TRUE(run.ide.ReceiveEndScript());
    const SPhpResult result = run.php.Wait();
    EXPECT_EQ(result.sOut, "child\nparent\n");
    EXPECT_EQ(result.nExit, 0);
    EXPECT_TRUE(run.ide.PeerClosed());
}

} // namespace QM::Stepper::Engine::Test

namespace QM::Stepper::Engine::Test
{

// A program that holds the port and never answers: each request gives it up after the first
// answer's short wait (not the whole handshake's), runs undebugged, and the silence is logged
// once for the server's process.
TEST(EnginePeers, ASilentPortIsGivenUpSoonAndLoggedOnce)
{
    QM_REQUIRE_ENGINE();
    CTestIde silent; // listens, and never accepts
    CPhpFolder folder;
    folder.WriteIni({"qmport=" + std::to_string(silent.Port()), std::string("qmkey=") + kKeyHex,
                     "error_log=" + folder.Path() + "/php-errors.log"});
    folder.Write("www/page.php", "<?php echo 'page';\n");
    const int nHttpPort = FreePort();
    CPhpProcess server(folder, {"-S", "127.0.0.1:" + std::to_string(nHttpPort), "-t", folder.Path() + "/www"});
    ASSERT_TRUE(WaitForListener(nHttpPort));
    const auto start = std::chrono::steady_clock::now();
    // More requests than the listener's queue holds: the later ones find no room at all.
    for (int i = 0; i < 8; ++i)
    {
        const std::string sPage = HttpGet(nHttpPort, "/page.php");
        EXPECT_NE(sPage.find("200 OK"), std::string::npos) << sPage;
        EXPECT_TRUE(sPage.size() >= 4 && sPage.compare(sPage.size() - 4, 4, "page") == 0) << sPage;
    }
    // Eight handshakes' whole time would be 40 s, and a full queue holds a connect for minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    std::ifstream log(folder.Path() + "/php-errors.log");
    const std::string sLog((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    std::size_t nLines = 0;
    for (std::size_t n = sLog.find("answered within 200 ms"); n != std::string::npos; n = sLog.find("answered within 200 ms", n + 1))
        ++nLines;
    EXPECT_EQ(nLines, 1u) << sLog;
}

} // namespace QM::Stepper::Engine::Test
