// The layer's HTTP client against a loopback server: the answer's status and bytes, the agent
// name, redirects followed or handed back, the time-outs, the size cap, a stop and the schemes
// it refuses; and that a request leaves the caller without the network library.
#include "Lib/controls/tests/PhpTestServer.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Net/Http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace Win;

TEST(HttpGetTest, AnswersComeWithTheirStatusAndBytesWithinTheLimitsAsked)
{
    ControlsTest::CPhpTestServer server;
    ASSERT_TRUE(server.IsUp());
    server.Serve("a.txt", "hello there");

    struct SCase
    {
        const char* szWhat;
        std::string sPath;
        bool bFollow;
        std::uint64_t nMax;
        EHttpError eError;
        int nStatus;
        std::string body;
    };
    const SCase aCases[] = {
        {"a file", "/a.txt", true, 1000, EHttpError::None, 200, "hello there"},
        {"a 404 is an answer", "/none.txt", true, 1000, EHttpError::None, 404, "not here"},
        {"a body without a length ends with the connection", "/close-ended.txt", true, 1000, EHttpError::None,
         200, "ends where the connection does"},
        {"a redirect not followed is the answer", "/redirect.png", false, 1000, EHttpError::None, 302, ""},
        {"a body past the cap", "/a.txt", true, 5, EHttpError::TooLarge, 200, ""},
        {"a length said to be past the cap", "/huge.png", true, 1u << 20, EHttpError::TooLarge, 200, ""},
        {"a body cut short of its length", "/cut.png", true, 1u << 20, EHttpError::Network, 200, ""},
    };
    for (const SCase& c : aCases)
    {
        SHttpGet request;
        request.sUrl = server.Url(c.sPath);
        request.sAgent = L"TestAgent/1";
        request.bFollowRedirects = c.bFollow;
        request.nMaxBytes = c.nMax;
        const SHttpResult result = HttpGet(request);
        EXPECT_EQ(result.eError, c.eError) << c.szWhat << ": " << ToUtf8(result.sError);
        EXPECT_EQ(result.nStatus, c.nStatus) << c.szWhat;
        if (result.Answered())
        {
            EXPECT_EQ(result.body, c.body) << c.szWhat;
        }
        else
        {
            EXPECT_FALSE(result.sError.empty()) << c.szWhat;
        }
    }
    EXPECT_NE(server.Log().find("TestAgent/1 /a.txt"), std::string::npos);

    // A slow answer ends at the time-out, not when the server is done.
    SHttpGet slow;
    slow.sUrl = server.Url("/slow.png");
    slow.nConnectTimeoutMs = 500;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpGet(slow).eError, EHttpError::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));

    // Headers and a first part in time, the rest not: the whole exchange has its own limit.
    SHttpGet trickle;
    trickle.sUrl = server.Url("/trickle.png");
    trickle.nTotalTimeoutMs = 1000;
    const auto trickleStart = std::chrono::steady_clock::now();
    const SHttpResult late = HttpGet(trickle);
    EXPECT_EQ(late.eError, EHttpError::Timeout) << ToUtf8(late.sError);
    EXPECT_TRUE(late.body.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - trickleStart, std::chrono::milliseconds(2500));
}

TEST(HttpGetTest, OnlyHttpAndHttpsAddressesAreFetched)
{
    for (const wchar_t* szUrl : {L"ftp://127.0.0.1/a.txt", L"file:///etc/passwd", L"data:text/plain,hi",
                                 L"/etc/passwd", L"http://", L"javascript:alert(1)"})
    {
        SHttpGet request;
        request.sUrl = szUrl;
        const SHttpResult result = HttpGet(request);
        EXPECT_EQ(result.eError, EHttpError::Scheme) << ToUtf8(szUrl);
        EXPECT_TRUE(result.body.empty());
    }
    // Nothing listens: no connection, said at once.
    SHttpGet request;
    request.sUrl = L"http://127.0.0.1:1/x";
    EXPECT_EQ(HttpGet(request).eError, EHttpError::Network);
}

TEST(HttpGetTest, AStopBreaksOffTheRequestAndTheCallerNeverLoadsTheNetworkLibrary)
{
    ControlsTest::CPhpTestServer server;
    ASSERT_TRUE(server.IsUp());
    server.Serve("a.txt", "hello there");
    SHttpGet request;
    request.sUrl = server.Url("/a.txt");
    ASSERT_EQ(HttpGet(request).body, "hello there");

    // The server answers in 3 s; the stop comes long before, and the request ends with it.
    // Meanwhile the client program's command line, which every user of the machine can read,
    // holds no address (one may carry a password).
    SHttpGet slow;
    slow.sUrl = server.Url("/slow.png");
    CStopFlag stop;
    std::string sClientCommand;
    std::thread stopper(
        [&stop, &sClientCommand]
        {
            const std::string sSelf = ReadWholeFile(L"/proc/self/stat");
            const std::string sPid = sSelf.substr(0, sSelf.find(' '));
            const auto start = std::chrono::steady_clock::now();
            while (sClientCommand.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
            {
                for (const SDirEntry& entry : ListDirectory(L"/proc"))
                {
                    if (!entry.bIsFolder || entry.sName.find_first_not_of(L"0123456789") != std::wstring::npos)
                        continue;
                    try
                    {
                        // "pid (comm) state ppid ...": the parent follows the name's closing bracket.
                        const std::string sStat = ReadWholeFile(L"/proc/" + entry.sName + L"/stat");
                        const std::size_t nClose = sStat.rfind(')');
                        if (sStat.find("(qmpl-http)") == std::string::npos || nClose == std::string::npos ||
                            sStat.compare(nClose + 4, sPid.size() + 1, sPid + " ") != 0)
                            continue;
                        sClientCommand = ReadWholeFile(L"/proc/" + entry.sName + L"/cmdline");
                    }
                    catch (const std::exception&)
                    {
                        // A process that ended while it was read.
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            stop.Set();
        });
    const auto start = std::chrono::steady_clock::now();
    const SHttpResult stopped = HttpGet(slow, &stop);
    stopper.join();
    EXPECT_EQ(stopped.eError, EHttpError::Stopped) << ToUtf8(stopped.sError);
    ASSERT_FALSE(sClientCommand.empty()) << "no client program seen";
    EXPECT_EQ(sClientCommand.find("slow.png"), std::string::npos) << sClientCommand;
    EXPECT_EQ(sClientCommand.find("127.0.0.1"), std::string::npos) << sClientCommand;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));

    // A secure request to a server that speaks plain HTTP: the secure channel's set-up begins
    // and fails.
    SHttpGet secure;
    secure.sUrl = L"https" + server.Url("/a.txt").substr(4);
    EXPECT_EQ(HttpGet(secure).eError, EHttpError::Network);

    // The requests ran in the client program: OpenSSL and Qt's back end for it, which stay
    // resident to the end of a process that loads them, are not in this one (which links Qt's
    // network library for its test server).
    const std::string sMaps = ReadWholeFile(L"/proc/self/maps");
    ASSERT_FALSE(sMaps.empty());
    for (const char* pszLibrary : {"libssl.so", "libcrypto.so", "/tls/libq"})
        EXPECT_EQ(sMaps.find(pszLibrary), std::string::npos) << pszLibrary << " is loaded";
}
