// The installer run against php's own web server over a site folder: the values arrive exactly
// as sent, the script is gone after every outcome, a client that is not this machine (the
// address forged by the test's router) and a wrong key get nothing, and only the exact success
// text with the request's nonce is success.

#include "Lib/pluginkit/InstallerRunner.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/Net/Fetch.h"
#include "Win/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{

namespace fs = std::filesystem;
using QM::PluginKit::CInstallerRunner;
using QM::PluginKit::SInstallerAnswer;
using QM::PluginKit::SInstallerRun;
using EOutcome = SInstallerAnswer::EOutcome;

std::string Read(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The scripts left in the site: none after any run.
std::vector<std::string> Scripts(const std::string& sSite)
{
    std::vector<std::string> a;
    for (const auto& entry : fs::directory_iterator(sSite))
        if (entry.path().filename().string().rfind("qmtempinst", 0) == 0)
            a.push_back(entry.path().filename().string());
    return a;
}

struct SSite
{
    QM::Testing::CTempFolder folder{"qm_installer"};
    std::string sRoot = folder.Path() + "/site";
    std::unique_ptr<QM::Testing::CPhpSiteServer> pServer;

    explicit SSite(const std::string& sRouter = {})
    {
        fs::create_directories(sRoot);
        std::string sRouterPath;
        if (!sRouter.empty())
        {
            sRouterPath = folder.Path() + "/router.php";
            std::ofstream(sRouterPath, std::ios::binary) << sRouter;
        }
        pServer = std::make_unique<QM::Testing::CPhpSiteServer>(sRoot, sRouterPath);
    }
    SInstallerRun Run(const std::string& sCode, const std::string& sJson = "{}") const
    {
        SInstallerRun run;
        run.sSiteFolder = Win::FromUtf8(sRoot + "/");
        run.sSiteAddress = pServer->Url("");
        run.sCode = sCode;
        run.sValuesJson = sJson;
        return run;
    }
};

TEST(InstallerRunner, TheValuesArriveExactlyAndOnlyTheExactTextWithTheNonceIsSuccess)
{
    SSite site;
    ASSERT_TRUE(site.pServer->IsUp());
    const std::wstring sHostile = L"o'ne \"two\" \\three $four <?php echo 1; ?>\nline\U0001F511";
    const std::string sJson = "{\"name\":" + CInstallerRunner::JsonString(sHostile) +
                              ",\"list\":[" + CInstallerRunner::JsonString(L"a b") + "]}";
    const std::string sLog = site.folder.Path() + "/received.json";
    const std::string sEcho = "file_put_contents(" + CInstallerRunner::JsonString(Win::FromUtf8(sLog)) +
                              ", json_encode([$qm['name'], $qm['list']], JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES));\n";
    const SInstallerAnswer ok = CInstallerRunner().Run(site.Run(sEcho + "qm_done();", sJson));
    EXPECT_EQ(ok.eOutcome, EOutcome::Success) << ok.nStatus << " " << ok.sBody;
    EXPECT_EQ(Read(sLog), "[" + CInstallerRunner::JsonString(sHostile) + ",[\"a b\"]]");
    EXPECT_TRUE(Scripts(site.sRoot).empty());
    // The script's text held none of the values: it is gone, but the run's own answer names no
    // value either.
    EXPECT_EQ(ok.sBody.find("three"), std::string::npos);

    struct SCase
    {
        const char* pszName;
        std::string sCode;
        EOutcome eOutcome;
        int nStatus;
    };
    const SCase cases[] = {
        {"a stray notice before", "echo \"Notice: x\\n\"; qm_done();", EOutcome::Answered, 200},
        {"no nonce", "echo 'all ok';", EOutcome::Answered, 200},
        {"a line break after", "qm_done(); echo \"\\n\";", EOutcome::Answered, 200},
        {"an empty answer", "", EOutcome::NoAnswer, 200},
        {"a server error", "http_response_code(500); qm_done();", EOutcome::Answered, 500},
        {"the memory message", "echo 'need memory :128M';", EOutcome::Answered, 200},
        {"a fatal error", "undefined_function_here();", EOutcome::Answered, 500},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const SInstallerAnswer answer = CInstallerRunner().Run(site.Run(c.sCode));
        EXPECT_EQ(answer.eOutcome, c.eOutcome) << answer.sBody;
        EXPECT_EQ(answer.nStatus, c.nStatus);
        EXPECT_TRUE(Scripts(site.sRoot).empty());
    }
    EXPECT_EQ(CInstallerRunner().Run(site.Run("echo 'need memory :128M';")).sBody, "need memory :128M");
}

TEST(InstallerRunner, AClientThatIsNotThisMachineOrHasAnotherKeyGetsNothing)
{
    // The router forges the client's address for every request, then lets the server run the
    // script as it would.
    SSite site("<?php\n$_SERVER['REMOTE_ADDR'] = '192.0.2.7';\nreturn false;\n");
    ASSERT_TRUE(site.pServer->IsUp());
    const std::string sMark = site.folder.Path() + "/ran";
    const std::string sCode =
        "file_put_contents(" + CInstallerRunner::JsonString(Win::FromUtf8(sMark)) + ", 'x'); qm_done();";
    const SInstallerAnswer answer = CInstallerRunner().Run(site.Run(sCode));
    EXPECT_EQ(answer.eOutcome, EOutcome::Answered);
    EXPECT_EQ(answer.nStatus, 404);
    EXPECT_FALSE(fs::exists(sMark));
    EXPECT_TRUE(Scripts(site.sRoot).empty());

    // Another key: php -S answers one request at a time, so a slow page keeps the run's request
    // waiting while the test copies the script; the copy, asked with another key or none, runs
    // nothing (the script records each key it ran for).
    SSite plain;
    ASSERT_TRUE(plain.pServer->IsUp());
    const std::string sServing = plain.folder.Path() + "/serving";
    std::ofstream(plain.sRoot + "/slow.php") << "<?php touch(" << CInstallerRunner::JsonString(Win::FromUtf8(sServing))
                                             << "); sleep(2);";
    const std::string sKeys = plain.folder.Path() + "/keys";
    const std::string sCodeKeys = "file_put_contents(" + CInstallerRunner::JsonString(Win::FromUtf8(sKeys)) +
                                  ", $_SERVER['HTTP_X_QM_KEY'] . \"\\n\", FILE_APPEND); qm_done();";
    std::thread slow([&] {
        Win::SFetch request;
        request.sUrl = plain.pServer->Url("/slow.php");
        Win::Fetch(request);
    });
    for (int i = 0; i < 3000 && !fs::exists(sServing); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(sServing)) << "the slow page was never served";
    SInstallerAnswer own;
    std::thread runner([&] { own = CInstallerRunner().Run(plain.Run(sCodeKeys)); });
    std::string sScript;
    for (int i = 0; i < 1000 && sScript.empty(); ++i)
    {
        const auto aScripts = Scripts(plain.sRoot);
        if (!aScripts.empty())
            sScript = aScripts.front();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!sScript.empty())
        fs::copy_file(plain.sRoot + "/" + sScript, plain.sRoot + "/copy.php");
    runner.join();
    slow.join();
    EXPECT_EQ(own.eOutcome, EOutcome::Success) << own.sBody;
    ASSERT_FALSE(sScript.empty()) << "the script was never seen in the site";
    EXPECT_EQ(sScript.size(), std::string("qmtempinst-").size() + 24 + 4);
    for (const char* pszHeader : {"X-Qm-Key: wrong", "X-Other: 1"})
    {
        Win::SFetch request;
        request.sUrl = plain.pServer->Url("/copy.php");
        request.bPost = true;
        request.sPostBody = "{\"nonce\":\"n\"}";
        request.aHeaders = {pszHeader};
        const Win::SFetchResult wrong = Win::Fetch(request);
        EXPECT_EQ(wrong.nStatus, 404) << pszHeader;
        EXPECT_EQ(wrong.text, "") << pszHeader;
    }
    EXPECT_TRUE(fs::exists(plain.sRoot + "/copy.php")) << "a refused request does not spend the script";
    const std::string sRan = Read(sKeys);
    EXPECT_EQ(sRan.size(), 44u) << sRan;
    EXPECT_EQ(sRan.find("wrong"), std::string::npos);
    EXPECT_EQ(Scripts(plain.sRoot), std::vector<std::string>{});
}

TEST(InstallerRunner, AStopOrATimeOutEndsTheRunAndTheScriptIsGone)
{
    SSite site;
    ASSERT_TRUE(site.pServer->IsUp());
    SInstallerRun run = site.Run("sleep(30); qm_done();");
    run.nStallTimeoutMs = 1000;
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_EQ(CInstallerRunner().Run(run).eOutcome, EOutcome::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(25));
    EXPECT_TRUE(Scripts(site.sRoot).empty());

    SSite other;
    Win::CStopFlag stop;
    SInstallerRun stopped = other.Run("sleep(30); qm_done();");
    stopped.pStop = &stop;
    SInstallerAnswer answer;
    std::thread runner([&] { answer = CInstallerRunner().Run(stopped); });
    for (int i = 0; i < 500 && Scripts(other.sRoot).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop.Set();
    runner.join();
    EXPECT_EQ(answer.eOutcome, EOutcome::Stopped);
    EXPECT_TRUE(Scripts(other.sRoot).empty());

    // No server at all, and an address that is not http.
    SInstallerRun none = other.Run("qm_done();");
    none.sSiteAddress = L"http://127.0.0.1:1/";
    none.nConnectTimeoutMs = 2000;
    EXPECT_EQ(CInstallerRunner().Run(none).eOutcome, EOutcome::NoAnswer);
    none.sSiteAddress = L"ftp://127.0.0.1/";
    EXPECT_EQ(CInstallerRunner().Run(none).eOutcome, EOutcome::Refused);
    EXPECT_TRUE(Scripts(other.sRoot).empty());
}

TEST(InstallerRunner, TheScriptsAddressKeepsTheSitesHostPortAndPath)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"http://127.0.0.1:8080/site", L"http://127.0.0.1:8080/site/x.php"},
        {L"http://127.0.0.1:8080/site/", L"http://127.0.0.1:8080/site/x.php"},
        {L"https://localhost", L"https://localhost/x.php"},
        {L"http://[::1]:81/a/b?q=1", L"http://[::1]:81/a/b/x.php"},
        {L"localhost/site", L""},
        {L"file:///var/www", L""},
    };
    for (const auto& [pszSite, pszScript] : cases)
        EXPECT_EQ(CInstallerRunner::ScriptAddress(pszSite, L"x.php"), pszScript) << Win::ToUtf8(pszSite);
}

} // namespace
