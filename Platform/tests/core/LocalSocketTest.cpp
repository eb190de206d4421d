#include "Win/LocalSocket.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Win;

namespace
{

// A throw-away runtime folder (and data folder) for each test, so that no test meets a
// meeting point of a running program.
class LocalSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char szTemplate[] = "/tmp/qm_socket_XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_sFolder = szTemplate;
        for (const char* szName : kVariables)
            if (const char* pszValue = std::getenv(szName))
                m_saved.emplace_back(szName, pszValue);
        setenv("XDG_RUNTIME_DIR", m_sFolder.c_str(), 1);
        setenv("QM_USER_DATA", (m_sFolder + "/data").c_str(), 1);
    }
    void TearDown() override
    {
        ::chmod(m_sFolder.c_str(), 0700);
        RemoveFolder(FromUtf8(m_sFolder), true);
        for (const char* szName : kVariables)
            unsetenv(szName);
        for (const auto& [sName, sValue] : m_saved)
            setenv(sName.c_str(), sValue.c_str(), 1);
    }

    static constexpr const char* kVariables[] = {"XDG_RUNTIME_DIR", "QM_USER_DATA", "HOME", "XDG_DATA_HOME"};
    std::string m_sFolder;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

std::future<std::optional<std::string>> SendLater(const std::string& sRequest)
{
    return std::async(std::launch::async,
                      [sRequest] { return SendLocalRequest(L"Test Point", sRequest, 10000); });
}

} // namespace

TEST_F(LocalSocketTest, OneHolderAnswersRequestsUntilItLetsGo)
{
    CLocalServer server(L"Test Point");
    ASSERT_TRUE(server.Claim());
    EXPECT_EQ(server.GetSocketPath(), FromUtf8(m_sFolder) + L"/data/run/Test_Point.socket");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(ToUtf8(server.GetSocketPath()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // A second claim of the name fails while the first holds it, even in the same process.
    CLocalServer other(L"Test Point");
    EXPECT_FALSE(other.Claim());

    server.SetHandler([](const std::string& s) { return "got " + s; });
    auto reply = SendLater(std::string("a\0b", 3));
    EXPECT_EQ(server.ServePending(10000), 1);
    EXPECT_EQ(reply.get(), std::optional<std::string>(std::string("got a\0b", 7)));

    // Released, the socket is gone and the name can be claimed again.
    server.Release();
    EXPECT_FALSE(FileExists(server.GetSocketPath()));
    EXPECT_EQ(SendLocalRequest(L"Test Point", "x", 200), std::nullopt);
    EXPECT_TRUE(other.Claim());
}

TEST_F(LocalSocketTest, OversizedAndBrokenRequestsAreDroppedAndTheNextIsAnswered)
{
    CLocalServer server(L"Test Point", 16);
    ASSERT_TRUE(server.Claim());
    int nCalls = 0;
    server.SetHandler(
        [&](const std::string& s)
        {
            ++nCalls;
            return s;
        });

    auto big = SendLater(std::string(17, 'x'));
    server.ServePending(10000);
    EXPECT_EQ(big.get(), std::nullopt);

    // A length prefix that promises more than comes, then the peer hangs up.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string sPath = ToUtf8(server.GetSocketPath());
        std::copy(sPath.begin(), sPath.end(), address.sun_path);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const char partial[] = {8, 0, 0, 0, 'a'};
        ASSERT_EQ(::write(fd, partial, sizeof partial), ssize_t(sizeof partial));
        ::close(fd);
        EXPECT_EQ(server.ServePending(10000), 0);
    }
    EXPECT_EQ(nCalls, 0);

    auto fine = SendLater(std::string(16, 'y'));
    EXPECT_EQ(server.ServePending(10000), 1);
    EXPECT_EQ(fine.get(), std::optional<std::string>(std::string(16, 'y')));
}

TEST_F(LocalSocketTest, ASocketLeftByAnEndedHolderIsReplaced)
{
    // What a crashed holder leaves: a bound socket file with nobody listening and no lock held.
    const std::string sPath = ToUtf8(GetUserRuntimeFolder()) + "/Test_Point.socket";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(sPath.begin(), sPath.end(), address.sun_path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(FileExists(FromUtf8(sPath)));
    // Nobody answers there.
    EXPECT_EQ(SendLocalRequest(L"Test Point", "x", 200), std::nullopt);

    // The next holder takes the name and answers at the same place.
    CLocalServer server(L"Test Point");
    ASSERT_TRUE(server.Claim());
    server.SetHandler([](const std::string&) { return std::string("here"); });
    auto reply = SendLater("x");
    EXPECT_EQ(server.ServePending(10000), 1);
    EXPECT_EQ(reply.get(), std::optional<std::string>("here"));
}

TEST_F(LocalSocketTest, TheRuntimeFolderIsPrivateAndFollowsTheDataFolder)
{
    // A data folder of its own (a test's, another profile's) has its own meeting points.
    const std::wstring sOwn = FromUtf8(m_sFolder) + L"/data/run";
    EXPECT_EQ(GetUserRuntimeFolder(), sOwn);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(ToUtf8(sOwn).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Otherwise the user's runtime folder, unless others may enter it or it is relative.
    setenv("HOME", (m_sFolder + "/home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("QM_USER_DATA");
    EXPECT_EQ(GetUserRuntimeFolder(), FromUtf8(m_sFolder));
    const std::wstring sFallback = FromUtf8(m_sFolder) + L"/home/.local/share/Quillmere/run";
    ASSERT_EQ(::chmod(m_sFolder.c_str(), 0755), 0);
    EXPECT_EQ(GetUserRuntimeFolder(), sFallback);
    setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(GetUserRuntimeFolder(), sFallback);

    // A "run" folder opened to others is refused rather than used.
    ASSERT_EQ(::chmod(ToUtf8(sFallback).c_str(), 0755), 0);
    EXPECT_THROW(GetUserRuntimeFolder(), CSystemError);
    CLocalServer server(L"Test Point");
    EXPECT_THROW(server.Claim(), CSystemError);
}
