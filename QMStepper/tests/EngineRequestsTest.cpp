// Several requests of one PHP process (the built-in web server): the kept connection, an IDE
// that stops between requests, and scripts an opcode cache compiled before debugging began.

#include "QMStepper/tests/EngineHarness.h"

#include "Lib/dbgchannel/Messages.h"

#include <gtest/gtest.h>

#include <future>

namespace QM::Stepper::Engine::Test
{

namespace
{

struct SServer
{
    CPhpFolder folder;
    int nHttpPort = FreePort();
    std::string sScript;
    std::unique_ptr<CPhpProcess> pPhp;

    void Start(int nIdePort, const std::vector<std::string>& aIni = {})
    {
        std::vector<std::string> aLines{"qmport=" + std::to_string(nIdePort), std::string("qmkey=") + kKeyHex};
        aLines.insert(aLines.end(), aIni.begin(), aIni.end());
        folder.WriteIni(aLines);
        sScript = folder.Write("www/page.php", "<?php\n$a = 'page';\necho $a;\n");
        pPhp = std::make_unique<CPhpProcess>(
            folder, std::vector<std::string>{"-S", "127.0.0.1:" + std::to_string(nHttpPort), "-t", folder.Path() + "/www"});
        ASSERT_TRUE(WaitForListener(nHttpPort));
    }
    std::future<std::string> Get() { return std::async(std::launch::async, [this] { return HttpGet(nHttpPort, "/page.php"); }); }
};

bool Body(std::future<std::string>& response)
{
    const std::string s = response.get();
    EXPECT_NE(s.find("200 OK"), std::string::npos) << s;
    return s.size() >= 4 && s.compare(s.size() - 4, 4, "page") == 0;
}

} // namespace

TEST(EngineRequests, KeptConnectionAndAnIdeThatStopsBetweenRequests)
{
    QM_REQUIRE_ENGINE();
    CTestIde ide;
    SServer server;
    server.Start(ide.Port());

    auto first = server.Get();
    ASSERT_TRUE(ide.Start("continue"));
    EXPECT_TRUE(ide.ReceiveEndScript());
    EXPECT_TRUE(Body(first));

    // The second request's version message comes on the kept connection.
    auto second = server.Get();
    bool bOk;
    EXPECT_EQ(ide.Receive(bOk), QM::DbgChannel::BuildVersion());
    ide.Send(QM::DbgChannel::BuildLaterRequestCommand(CTestIde::Breakpoints({{server.sScript, 3}})));
    EXPECT_EQ(ide.ReceiveStop().nLine, 3);
    ide.Step("continue");
    EXPECT_TRUE(ide.ReceiveEndScript());
    EXPECT_TRUE(Body(second));

    // The IDE stops debugging: the next request reads the goodbye and runs undebugged...
    ide.Send(QM::DbgChannel::BuildGoodbye());
    ide.Disconnect();
    auto third = server.Get();
    EXPECT_TRUE(Body(third));
    EXPECT_FALSE(ide.Accept(200));

    // ... and the one after it connects again.
    auto fourth = server.Get();
    ASSERT_TRUE(ide.Start("continue"));
    EXPECT_TRUE(ide.ReceiveEndScript());
    EXPECT_TRUE(Body(fourth));
}

// A script the opcode cache compiled before the IDE listened still stops at its breakpoint.
TEST(EngineRequests, ScriptCachedBeforeDebuggingStops)
{
    QM_REQUIRE_ENGINE();
    const int nIdePort = FreePort();
    SServer server;
    server.Start(nIdePort, {"zend_extension=opcache", "opcache.enable=1", "opcache.validate_timestamps=0"});
    auto first = server.Get();
    EXPECT_TRUE(Body(first));

    CTestIde ide(nIdePort);
    ASSERT_NE(ide.Port(), 0);
    auto second = server.Get();
    ASSERT_TRUE(ide.Start("continue", {{server.sScript, 3}}));
    EXPECT_EQ(ide.ReceiveStop().nLine, 3);
    ide.Step("continue");
    EXPECT_TRUE(ide.ReceiveEndScript());
    EXPECT_TRUE(Body(second));
}

} // namespace QM::Stepper::Engine::Test
