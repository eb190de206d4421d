// The engine's key is out of reach of what PHP shows scripts of its configuration: ini_get,
// ini_get_all, get_cfg_var, phpinfo() and `php -i` show a mask, nothing changes that mask, and
// the engine still proves itself with the key it read at start-up.

#include "QMStepper/tests/EngineHarness.h"

#include <gtest/gtest.h>

#include <future>

namespace QM::Stepper::Engine::Test
{

namespace
{

// Every way a script reads its configuration, each on a line of its own; the key may never be
// in what it prints.
const char kReader[] = "<?php\n"
                       "echo 'get=', ini_get('qmkey'), \"\\n\";\n"
                       "echo 'all=', var_export(ini_get_all()['qmkey'] ?? null, true), \"\\n\";\n"
                       "echo 'plain=', var_export(ini_get_all(null, false)['qmkey'] ?? null, true), \"\\n\";\n"
                       "echo 'cfg=', var_export(get_cfg_var('qmkey'), true), \"\\n\";\n"
                       "echo 'set=', var_export(ini_set('qmkey', 'x'), true), \"\\n\";\n"
                       "echo 'restore=', var_export(ini_restore('qmkey'), true), ini_get('qmkey'), \"\\n\";\n"
                       "phpinfo();\n";

void ExpectMasked(const std::string& sOut)
{
    EXPECT_EQ(sOut.find(kKeyHex), std::string::npos) << "the key is readable";
    EXPECT_NE(sOut.find("get=********\n"), std::string::npos) << sOut.substr(0, 600);
    EXPECT_NE(sOut.find("'global_value' => '********'"), std::string::npos) << sOut.substr(0, 600);
    EXPECT_NE(sOut.find("plain='********'\n"), std::string::npos) << sOut.substr(0, 600);
    EXPECT_NE(sOut.find("cfg='********'\n"), std::string::npos) << sOut.substr(0, 600);
    EXPECT_NE(sOut.find("set=false\n"), std::string::npos) << sOut.substr(0, 600);
    EXPECT_NE(sOut.find("qmkey => ******** => ********"), std::string::npos) << "phpinfo() shows the entry masked";
}

} // namespace

// The key in the ini file and on the command line: a script sees the mask in every reader, and
// the session it runs in still passes the handshake with the real key.
TEST(EngineKeyHidden, ScriptsSeeAMaskAndTheSessionStillConnects)
{
    QM_REQUIRE_ENGINE();
    for (const bool bCommandLine : {false, true})
    {
        SCOPED_TRACE(bCommandLine ? "-d qmkey=" : "qmkey= in php.ini");
        CTestIde ide;
        CPhpFolder folder;
        std::vector<std::string> aArguments;
        if (bCommandLine)
        {
            folder.WriteIni({"qmport=" + std::to_string(ide.Port())});
            aArguments = {"-d", std::string("qmkey=") + kKeyHex};
        }
        else
            folder.WriteIniFor(ide.Port());
        aArguments.push_back(folder.Write("reader.php", kReader));
        CPhpProcess php(folder, aArguments);
        ASSERT_TRUE(ide.Start("continue"));
        EXPECT_TRUE(ide.ReceiveEndScript(20000));
        const SPhpResult result = php.Wait();
        EXPECT_EQ(result.nExit, 0) << result.sErr;
        ExpectMasked(result.sOut);
    }
}

TEST(EngineKeyHidden, PhpDashIAndTheBuiltInServersPagesShowTheMask)
{
    QM_REQUIRE_ENGINE();
    {
        // php -i runs a request too: at a port nobody listens at, so that it connects nowhere.
        CPhpFolder folder;
        folder.WriteIniFor(FreePort());
        const SPhpResult info = RunPhp(folder, {"-i"});
        EXPECT_EQ(info.nExit, 0) << info.sErr;
        EXPECT_EQ(info.sOut.find(kKeyHex), std::string::npos) << "php -i prints the key";
        EXPECT_NE(info.sOut.find("qmkey => ******** => ********"), std::string::npos);
    }
    CTestIde ide;
    CPhpFolder folder;
    folder.WriteIniFor(ide.Port());

    // A page of PHP's built-in web server, whose requests each connect with the key.
    folder.Write("www/reader.php", kReader);
    const int nHttpPort = FreePort();
    CPhpProcess server(folder, {"-S", "127.0.0.1:" + std::to_string(nHttpPort), "-t", folder.Path() + "/www"});
    ASSERT_TRUE(WaitForListener(nHttpPort));
    auto page = std::async(std::launch::async, [nHttpPort] { return HttpGet(nHttpPort, "/reader.php"); });
    ASSERT_TRUE(ide.Start("continue"));
    EXPECT_TRUE(ide.ReceiveEndScript(20000));
    const std::string sPage = page.get();
    EXPECT_NE(sPage.find("200 OK"), std::string::npos) << sPage.substr(0, 300);
    EXPECT_EQ(sPage.find(kKeyHex), std::string::npos) << "the page shows the key";
    EXPECT_NE(sPage.find("get=********"), std::string::npos) << sPage.substr(0, 600);
}

// Without a key nothing is masked: the entry stays empty, as PHP's own default.
TEST(EngineKeyHidden, WithoutAKeyTheEntryStaysEmpty)
{
    QM_REQUIRE_ENGINE();
    CPhpFolder folder;
    folder.WriteIni({"qmport=1", "error_log=" + folder.Path() + "/php-errors.log"});
    const std::string sScript = folder.Write("a.php", "<?php var_export([ini_get('qmkey'), get_cfg_var('qmkey')]);");
    const SPhpResult result = RunPhp(folder, {sScript});
    EXPECT_EQ(result.sOut, "array (\n  0 => '',\n  1 => false,\n)");
}

} // namespace QM::Stepper::Engine::Test
