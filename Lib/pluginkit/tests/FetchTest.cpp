// The layer's download against the fixture server on this machine, plain and over TLS: only a
// 2xx answer of the announced length and the expected hash takes the target's name; every
// failure leaves neither the target nor a temporary beside it; a stop from another thread ends a
// long transfer early; progress comes at most 20 times a second and ends at the full size.

#include "Lib/pluginkit/tests/SlowArchiveRouter.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/Net/Fetch.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace FetchFileTests
{

using QM::Testing::CFixtureHttpServer;
using QM::Testing::CTempFolder;
using Win::EFetchError;
using Win::ToUtf8;

std::string Sha256(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

std::string Bytes(std::size_t n, unsigned nSeed = 7)
{
    std::string s(n, '\0');
    unsigned x = nSeed;
    for (char& c : s)
    {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return s;
}

std::vector<std::string> Listing(const std::string& sFolder)
{
    std::vector<std::string> aNames;
    for (const auto& entry : std::filesystem::directory_iterator(sFolder))
        aNames.push_back(entry.path().filename().string());
    return aNames;
}

std::string ReadAll(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The test authority of one server is trusted for the length of a scope (QM_TEST_CA_FILE is read
// at each fetch).
class CTrust
{
public:
    explicit CTrust(const std::string& sCaFile) { setenv("QM_TEST_CA_FILE", sCaFile.c_str(), 1); }
    ~CTrust() { unsetenv("QM_TEST_CA_FILE"); }
};


TEST(FetchFileTest, OnlyARightAnswerTakesTheTargetsNameAndEveryFailureLeavesNothing)
{
    umask(022);
    CFixtureHttpServer tls(CFixtureHttpServer::ETransport::Tls);
    CFixtureHttpServer plain;
    CFixtureHttpServer stranger(CFixtureHttpServer::ETransport::Tls);
    ASSERT_TRUE(tls.IsUp() && plain.IsUp() && stranger.IsUp());
    const std::string archive = Bytes(300000);
    const std::string sHash = Sha256(archive);
    for (CFixtureHttpServer* pServer : {&tls, &plain, &stranger})
        pServer->ServeFile("/drupal-7.41.zip", archive);
    tls.AddStatus("/missing.zip", 404, "<html><body><h1>Not Found</h1></body></html>");
    tls.AddStatus("/broken.zip", 500, "<html><body><h1>Internal Server Error</h1></body></html>");
    tls.AddShortBody("/short.zip", archive.substr(0, 1000), archive.size());
    tls.AddTrickle("/stalling.zip", "abcdefgh", 4, 2500);
    tls.AddRedirect("/to-plain.zip", 302, ToUtf8(plain.Url("/drupal-7.41.zip")));
    tls.AddRedirect("/moved.zip", 302, ToUtf8(tls.Url("/drupal-7.41.zip")));
    const CTrust trust(tls.CaFile());

    struct SCase
    {
        const char* szWhat;
        std::wstring sUrl;
        std::string sHash;
        std::uint64_t nSize;
        EFetchError eError;
        int nStatus;
    };
    const SCase aCases[] = {
        {"200 with the right hash", tls.Url("/drupal-7.41.zip"), sHash, archive.size(), EFetchError::None, 200},
        {"200 without a size given", tls.Url("/drupal-7.41.zip"), sHash, 0, EFetchError::None, 200},
        {"a redirect within https", tls.Url("/moved.zip"), sHash, archive.size(), EFetchError::None, 200},
        {"plain http from this machine", plain.Url("/drupal-7.41.zip"), sHash, 0, EFetchError::None, 200},
        {"404 with an HTML page", tls.Url("/missing.zip"), sHash, 0, EFetchError::Status, 404},
        {"500 with an HTML page", tls.Url("/broken.zip"), sHash, 0, EFetchError::Status, 500},
        {"a wrong hash", tls.Url("/drupal-7.41.zip"), Sha256("other"), archive.size(), EFetchError::Hash, 200},
        {"a size other than expected", tls.Url("/drupal-7.41.zip"), sHash, archive.size() + 1, EFetchError::Size,
         200},
        {"a body shorter than its length", tls.Url("/short.zip"), {}, 0, EFetchError::Size, 200},
        {"a trickle past the stall time", tls.Url("/stalling.zip"), {}, 0, EFetchError::Timeout, 200},
        {"a 302 from https to http", tls.Url("/to-plain.zip"), sHash, 0, EFetchError::Scheme, 302},
        {"a TLS server whose authority is not trusted", stranger.Url("/drupal-7.41.zip"), sHash, 0,
         EFetchError::Network, 0},
        {"a host that is not this machine", L"https://ftp.drupal.org/files/projects/drupal-7.41.zip", sHash, 0,
         EFetchError::RefusedHost, 0},
        {"plain http from another host", L"http://ftp.drupal.org/drupal-7.41.zip", sHash, 0, EFetchError::Scheme, 0},
        {"no address at all", L"drupal-7.41.zip", sHash, 0, EFetchError::Scheme, 0},
    };
    for (const SCase& c : aCases)
    {
        CTempFolder folder("qm_fetch");
        const std::string sTarget = folder.Path() + "/drupal.zip";
        Win::SFetch request;
        request.sUrl = c.sUrl;
        request.sTargetPath = Win::FromUtf8(sTarget);
        request.sExpectedSha256 = c.sHash;
        request.nExpectedSize = c.nSize;
        request.nStallTimeoutMs = 1000;
        const Win::SFetchResult result = Win::Fetch(request);
        EXPECT_EQ(result.eError, c.eError) << c.szWhat << ": " << ToUtf8(result.sMessage);
        EXPECT_EQ(result.nStatus, c.nStatus) << c.szWhat;
        if (c.eError == EFetchError::None)
        {
            EXPECT_TRUE(ReadAll(sTarget) == archive) << c.szWhat;
            EXPECT_EQ(result.sSha256, sHash) << c.szWhat;
            EXPECT_EQ(result.nBytes, archive.size()) << c.szWhat;
            struct stat st{};
            ASSERT_EQ(stat(sTarget.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0644u) << c.szWhat << ": the mode a new file of the user gets";
            EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"drupal.zip"}) << c.szWhat;
        }
        else
        {
            EXPECT_FALSE(result.sMessage.empty()) << c.szWhat;
            EXPECT_TRUE(Listing(folder.Path()).empty()) << c.szWhat << ": neither the target nor a temporary";
        }
    }
    // The agent name the Parts give the transfers.
    const std::vector<QM::Testing::SLoggedRequest> aLog = tls.Requests();
    ASSERT_FALSE(aLog.empty());
    EXPECT_EQ(aLog.front().Header("User-Agent"), "Install");
}

TEST(FetchFileTest, AnExistingTargetIsReplacedOnlyByAWholeRightBody)
{
    CFixtureHttpServer server;
    ASSERT_TRUE(server.IsUp());
    server.ServeFile("/a.zip", "new bytes");
    CTempFolder folder("qm_fetch");
    const std::string sTarget = folder.Path() + "/a.zip";
    std::ofstream(sTarget) << "old bytes";
    Win::SFetch request;
    request.sUrl = server.Url("/a.zip");
    request.sTargetPath = Win::FromUtf8(sTarget);
    request.sExpectedSha256 = Sha256("other bytes");
    EXPECT_EQ(Win::Fetch(request).eError, EFetchError::Hash);
    EXPECT_EQ(ReadAll(sTarget), "old bytes");
    request.sExpectedSha256 = Sha256("new bytes");
    EXPECT_TRUE(Win::Fetch(request).Ok());
    EXPECT_EQ(ReadAll(sTarget), "new bytes");
    EXPECT_EQ(Listing(folder.Path()).size(), 1u);

    // A folder that cannot take the file is a disk failure, not a network one.
    request.sTargetPath = Win::FromUtf8(folder.Path() + "/no/such/folder/a.zip");
    EXPECT_EQ(Win::Fetch(request).eError, EFetchError::Disk);
}

TEST(FetchFileTest, ATextComesWholeWithinItsBoundAndAnErrorPageIsKeptForTheCaller)
{
    CFixtureHttpServer server;
    ASSERT_TRUE(server.IsUp());
    // A character of several bytes, and a zero byte, that a reader of pieces would break.
    const std::string sIndex = std::string("<root><drupal7 link=\"d\u00e9.zip\"/>") + '\0' + "</root>";
    server.ServeFile("/frameworks.xml", sIndex);
    server.AddStatus("/error.php", 500, "<html><title>Fatal error</title></html>");
    Win::SFetch request;
    request.sUrl = server.Url("/frameworks.xml");
    Win::SFetchResult result = Win::Fetch(request);
    ASSERT_TRUE(result.Ok()) << ToUtf8(result.sMessage);
    EXPECT_EQ(result.text, sIndex);
    request.nMaxBytes = 10;
    EXPECT_EQ(Win::Fetch(request).eError, EFetchError::Size);
    request.nMaxBytes = 0;
    request.sUrl = server.Url("/error.php");
    result = Win::Fetch(request);
    EXPECT_EQ(result.eError, EFetchError::Status);
    EXPECT_EQ(result.nStatus, 500);
    EXPECT_EQ(result.text, "<html><title>Fatal error</title></html>");
}

TEST(FetchFileTest, ProgressComesAtMostTwentyTimesASecondAndEndsAtTheFullSize)
{
    CFixtureHttpServer server;
    ASSERT_TRUE(server.IsUp());
    const std::string body = Bytes(200 * 1024);
    // Some two seconds: 50 pieces of 4 KB, 40 ms apart.
    server.AddTrickle("/slow.zip", body, 4096, 40);
    CTempFolder folder("qm_fetch");
    const std::string sTarget = folder.Path() + "/slow.zip";
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> aCalls;
    std::uint64_t nLastTotal = 0;
    unsigned nTemporaryMode = 0;
    Win::SFetch request;
    request.sUrl = server.Url("/slow.zip");
    request.sTargetPath = Win::FromUtf8(sTarget);
    request.sExpectedSha256 = Sha256(body);
    request.fnProgress = [&](std::uint64_t nBytes, std::uint64_t nTotal)
    {
        aCalls.emplace_back(std::chrono::steady_clock::now(), nBytes);
        nLastTotal = nTotal;
        // While it comes, the body is in a temporary beside the target that only the user reads.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        {
            struct stat st{};
            if (stat(entry.path().c_str(), &st) == 0)
                nTemporaryMode = st.st_mode & 07777;
        }
    };
    const Win::SFetchResult result = Win::Fetch(request);
    ASSERT_TRUE(result.Ok()) << ToUtf8(result.sMessage);
    ASSERT_GE(aCalls.size(), 10u);
    EXPECT_EQ(aCalls.back().second, body.size());
    EXPECT_EQ(nLastTotal, body.size());
    EXPECT_EQ(nTemporaryMode, 0600u);
    for (std::size_t i = 0; i < aCalls.size(); ++i)
    {
        std::size_t nInSecond = 0;
        for (std::size_t j = i; j < aCalls.size() && aCalls[j].first - aCalls[i].first < std::chrono::seconds(1); ++j)
            ++nInSecond;
        EXPECT_LE(nInSecond, 20u) << "from call " << i;
        if (i > 0)
        {
            EXPECT_GE(aCalls[i].second, aCalls[i - 1].second);
        }
    }
}

TEST(FetchFileTest, AStopFromAnotherThreadEndsALongTransferBeforeItsBodyIsComplete)
{
    CFixtureHttpServer server(CFixtureHttpServer::ETransport::Plain, PluginKitTests::kSlowArchiveRouter);
    ASSERT_TRUE(server.IsUp());
    CTempFolder folder("qm_fetch");
    Win::CStopFlag stop;
    std::atomic<std::uint64_t> nSeen{0};
    Win::SFetch request;
    request.sUrl = server.Url("/slow.zip");
    request.sTargetPath = Win::FromUtf8(folder.Path() + "/big.zip");
    request.nExpectedSize = 100u << 20;
    request.sExpectedSha256 = std::string(64, '0');
    request.pStop = &stop;
    request.fnProgress = [&](std::uint64_t nBytes, std::uint64_t) { nSeen = nBytes; };
    std::thread canceller(
        [&]
        {
            while (nSeen < (1u << 20))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            stop.Set();
        });
    const Win::SFetchResult result = Win::Fetch(request);
    canceller.join();
    EXPECT_EQ(result.eError, EFetchError::Stopped) << ToUtf8(result.sMessage);
    EXPECT_GE(result.nBytes, 1u << 20);
    EXPECT_LT(result.nBytes, 100u << 20);
    EXPECT_TRUE(Listing(folder.Path()).empty());
}

} // namespace FetchFileTests
