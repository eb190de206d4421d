// The engine's end of the channel over real loopback sockets. The IDE here is a raw socket, so
// that the test chooses every byte on the wire and how it is cut into segments.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/Communicator.h"

#include "Lib/dbgchannel/Frame.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using QM::DbgChannel::FrameHeader;
using QM::DbgChannel::kMaxFrameBytes;
using QM::Stepper::Engine::CCommunicatorImpl;

namespace
{

class CRawIde
{
public:
    CRawIde()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 5), 0);
        socklen_t n = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &n);
        m_nPort = ntohs(address.sin_port);
    }
    ~CRawIde()
    {
        CloseConnection();
        ::close(m_listener);
    }
    int Port() const { return m_nPort; }
    void Accept() { m_fd = ::accept(m_listener, nullptr, nullptr); }
    void Write(const std::string& s) { ASSERT_EQ(::send(m_fd, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size())); }
    std::string Read(std::size_t nSize)
    {
        std::string s(nSize, '\0');
        std::size_t nDone = 0;
        while (nDone < nSize)
        {
            const ssize_t n = ::recv(m_fd, s.data() + nDone, nSize - nDone, 0);
            if (n <= 0)
                break;
            nDone += std::size_t(n);
        }
        s.resize(nDone);
        return s;
    }
    // True when the engine has closed its end (a read finds the end of the stream).
    bool PeerClosed()
    {
        char c;
        return ::recv(m_fd, &c, 1, 0) <= 0;
    }
    void CloseConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_listener = -1;
    int m_fd = -1;
    int m_nPort = 0;
};

struct SConnected
{
    CRawIde ide;
    CCommunicatorImpl engine;
    SConnected()
    {
        engine.SetPort(ide.Port());
        EXPECT_EQ(engine.Open(false), 0);
        ide.Accept();
    }
};

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

// What the engine reads from bytes the IDE writes in the pieces given (with a pause between
// them, so that they arrive as separate segments), with the IDE closing afterwards or not.
TEST(EngineChannel, FramesAsTheyArrive)
{
    const std::string sBig(100000, 'b');
    const struct
    {
        const char* pszCase;
        std::vector<std::string> aPieces;
        bool bCloseAfter;
        std::vector<std::string> aExpected; // what successive Receive calls give
    } table[] = {
        {"header delivered one byte at a time",
         {std::string(1, '\x05'), std::string(1, '\0'), std::string(1, '\0'), std::string(1, '\0'), "hello"},
         false,
         {"hello"}},
        {"a negative length consumes only its 4 header bytes",
         {FrameHeader(-7) + FrameHeader(2) + "ok"},
         false,
         {"", "ok"}},
        {"a body in many segments",
         {FrameHeader(int(sBig.size())) + sBig.substr(0, 10), sBig.substr(10, 40000), sBig.substr(40010, 3),
          sBig.substr(40013)},
         false,
         {sBig}},
        {"the empty message as 4 zero bytes, then a message", {std::string(4, '\0') + FrameHeader(1) + "x"}, false, {"", "x"}},
        {"a body cut short by the peer closing", {FrameHeader(100) + "abc"}, true, {""}},
        {"a header cut short by the peer closing", {std::string("\x05\0", 2)}, true, {""}},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.pszCase);
        SConnected c;
        auto writer = std::async(std::launch::async, [&] {
            for (const std::string& sPiece : row.aPieces)
            {
                c.ide.Write(sPiece);
                Pause();
            }
            if (row.bCloseAfter)
                c.ide.CloseConnection();
        });
        for (const std::string& sExpected : row.aExpected)
            EXPECT_EQ(c.engine.Receive(), sExpected);
        writer.get();
    }
}

TEST(EngineChannel, ALengthOverTheCapClosesTheConnection)
{
    SConnected c;
    c.ide.Write(FrameHeader(kMaxFrameBytes + 1) + "abc");
    EXPECT_EQ(c.engine.Receive(), "");
    EXPECT_EQ(c.engine.CanReceive(), -1);
    EXPECT_TRUE(c.ide.PeerClosed());
    // At the cap itself a frame still passes.
    SConnected d;
    auto writer = std::async(std::launch::async, [&] { d.ide.Write(FrameHeader(kMaxFrameBytes) + std::string(kMaxFrameBytes, 'm')); });
    EXPECT_EQ(d.engine.Receive().size(), std::size_t(kMaxFrameBytes));
    writer.get();
}

TEST(EngineChannel, SendsFramesAndTheEmptyMessage)
{
    SConnected c;
    EXPECT_GT(c.engine.Send("<version v=\"2.0.0\"/>"), 0);
    EXPECT_EQ(c.ide.Read(4 + 20), FrameHeader(20) + "<version v=\"2.0.0\"/>");
    EXPECT_GT(c.engine.Send(""), 0);
    EXPECT_EQ(c.ide.Read(4), std::string(4, '\0'));
    EXPECT_EQ(c.engine.CanSend(), 1);
    EXPECT_EQ(c.engine.CanReceive(), 0);
    c.ide.Write(FrameHeader(2) + "go");
    for (int i = 0; i < 100 && c.engine.CanReceive() == 0; ++i)
        Pause();
    EXPECT_EQ(c.engine.CanReceive(), 1);
    EXPECT_EQ(c.engine.Transact(""), "go");
}

TEST(EngineChannel, NeverConnectedAndClosedTwice)
{
    CCommunicatorImpl engine;
    EXPECT_EQ(engine.Receive(), "");
    EXPECT_EQ(engine.Send("x"), -1);
    EXPECT_EQ(engine.CanReceive(), -1);
    EXPECT_EQ(engine.CanSend(), -1);
    engine.Close();
    engine.Close();
    EXPECT_EQ(engine.Open(true), EOPNOTSUPP);
    // Nobody listens on a port just freed: the connect error comes back.
    int nPort;
    {
        CRawIde gone;
        nPort = gone.Port();
    }
    engine.SetPort(nPort);
    EXPECT_EQ(engine.Open(false), ECONNREFUSED);
    // The log paths are kept and nothing is written to them.
    engine.SetSendLogFile("/nonexistent/send.log");
    engine.SetReceiveLogFile("/nonexistent/receive.log");
    EXPECT_EQ(engine.GetSendLogFile(), "/nonexistent/send.log");
    EXPECT_EQ(engine.GetReceiveLogFile(), "/nonexistent/receive.log");

    SConnected c;
    c.engine.Close();
    c.engine.Close();
    EXPECT_TRUE(c.ide.PeerClosed());
    EXPECT_EQ(c.engine.Receive(), "");
}

TEST(EngineChannel, CloseFromAnotherThreadWakesABlockedReceive)
{
    SConnected c;
    auto received = std::async(std::launch::async, [&] { return c.engine.Receive(); });
    EXPECT_EQ(received.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    c.engine.Close();
    ASSERT_EQ(received.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(received.get(), "");
}

// With SIGPIPE at its default action a send to a closed peer would end the test program (as it
// would end PHP): reaching the end of the test is the proof.
TEST(EngineChannel, SendToAClosedPeerFailsAndTheProcessLivesOn)
{
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    SConnected c;
    c.ide.CloseConnection();
    int nResult = 1;
    const std::string sBig(64 * 1024, 'x');
    for (int i = 0; i < 100 && nResult > 0; ++i)
        nResult = c.engine.Send(sBig);
    EXPECT_EQ(nResult, -1);
    std::signal(SIGPIPE, previous);
}
