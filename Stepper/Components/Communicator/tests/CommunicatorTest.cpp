// The IDE's end of the channel over real loopback sockets; the peer is the layer's raw TCP
// connection, so the bytes on the wire are the test's to choose.

#include "Stepper/Components/Communicator/CommunicatorImpl.h"

#include "Lib/dbgchannel/Frame.h"
#include "Lib/testing/ReservedPort.h"
#include "Stepper/Components/Communicator/LayerSockets.h"
#include "Win/TcpSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <set>
#include <thread>

using namespace QM::Stepper;

namespace
{

// A port nobody listens on right now, and no other process is given (see ReservedPort).
int FreePort()
{
    return QM::Testing::ReservedPort();
}

struct SPair
{
    Win::CTcpListener listener;
    CCommunicatorImpl channel;
    std::unique_ptr<Win::CTcpConnection> pPeer;
};

// The channel connected (as the engine connects) to a raw peer.
std::unique_ptr<SPair> Connected()
{
    auto p = std::make_unique<SPair>();
    EXPECT_EQ(p->listener.Listen(0, 5), 0);
    p->channel.SetPort(p->listener.GetPort());
    EXPECT_EQ(p->channel.Open(false), 0);
    int nError = 0;
    p->pPeer = p->listener.Accept(nError);
    EXPECT_TRUE(p->pPeer) << nError;
    return p;
}

void WriteRaw(Win::CTcpConnection& peer, const std::string& sBytes)
{
    ASSERT_EQ(peer.Write(sBytes.data(), sBytes.size()), long(sBytes.size()));
}

std::string ReadRaw(Win::CTcpConnection& peer, std::size_t nSize)
{
    std::string s(nSize, '\0');
    std::size_t nDone = 0;
    while (nDone < nSize)
    {
        const long n = peer.Read(s.data() + nDone, nSize - nDone);
        if (n <= 0)
            break;
        nDone += std::size_t(n);
    }
    s.resize(nDone);
    return s;
}

} // namespace

TEST(IdeChannel, NeverConnected)
{
    CCommunicatorImpl channel;
    EXPECT_EQ(channel.Receive(), L"");
    EXPECT_EQ(channel.Send(L"x"), -1);
    EXPECT_EQ(channel.CanReceive(), -1);
    EXPECT_EQ(channel.CanSend(), -1);
    EXPECT_EQ(channel.Transact(L"x"), L"");
    channel.Close();
    channel.Close();
    channel.SetSendLogFile("/nonexistent/send.log");
    channel.SetReceiveLogFile("/nonexistent/receive.log");
    EXPECT_EQ(channel.GetSendLogFile(), "/nonexistent/send.log");
    EXPECT_EQ(channel.GetReceiveLogFile(), "/nonexistent/receive.log");
}

// Text crosses as UTF-8, whatever the ANSI page; the empty message is 4 zero bytes.
TEST(IdeChannel, MessagesAndTheEmptyMessageOnTheWire)
{
    auto p = Connected();
    const std::wstring sText = L"<bp filename=\"/srv/caf\u00e9/\u65e5\u672c.php\" linenum=\"1\">\n</bp>\n";
    ASSERT_GT(p->channel.Send(sText), 0);
    const std::string sUtf8 = "<bp filename=\"/srv/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.php\" linenum=\"1\">\n</bp>\n";
    EXPECT_EQ(ReadRaw(*p->pPeer, 4 + sUtf8.size()), QM::DbgChannel::FrameHeader(int(sUtf8.size())) + sUtf8);
    ASSERT_GT(p->channel.Send(L""), 0);
    EXPECT_EQ(ReadRaw(*p->pPeer, 4), std::string(4, '\0'));
    WriteRaw(*p->pPeer, QM::DbgChannel::FrameHeader(int(sUtf8.size())) + sUtf8);
    EXPECT_EQ(p->channel.CanSend(), 1);
    EXPECT_EQ(p->channel.Receive(), sText);
    EXPECT_EQ(p->channel.CanReceive(), 0);
    p->channel.Close();
    p->channel.Close();
    EXPECT_EQ(p->channel.CanReceive(), -1);
}

TEST(IdeChannel, HeaderOneByteAtATimeAndAnOverlongFrame)
{
    auto p = Connected();
    const std::string sFrame = QM::DbgChannel::FrameHeader(5) + "hello";
    std::thread trickle([&] {
        for (const char c : sFrame)
        {
            WriteRaw(*p->pPeer, std::string(1, c));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_EQ(p->channel.Receive(), L"hello");
    trickle.join();
    // Over the cap: nothing is allocated for it, and the connection is closed.
    WriteRaw(*p->pPeer, QM::DbgChannel::FrameHeader(QM::DbgChannel::kMaxFrameBytes + 1) + "xyz");
    EXPECT_EQ(p->channel.Receive(), L"");
    EXPECT_EQ(p->channel.CanReceive(), -1);
    char c;
    EXPECT_LE(p->pPeer->Read(&c, 1), 0);
}

TEST(IdeChannel, CloseWakesABlockedAcceptAndABlockedReceive)
{
    CCommunicatorImpl listening;
    listening.SetPort(FreePort());
    auto accepted = std::async(std::launch::async, [&] { return listening.Open(true); });
    EXPECT_EQ(accepted.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    listening.Close();
    ASSERT_EQ(accepted.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(accepted.get(), 0);

    auto p = Connected();
    auto received = std::async(std::launch::async, [&] { return p->channel.Receive(); });
    EXPECT_EQ(received.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    p->channel.Close();
    ASSERT_EQ(received.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(received.get(), L"");

    CDebugListener listener;
    ASSERT_EQ(listener.Listen(0), 0);
    auto handed = std::async(std::launch::async, [&] {
        int nError = 0;
        return listener.Accept(nError) != nullptr;
    });
    EXPECT_EQ(handed.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    listener.Close();
    listener.Close();
    ASSERT_EQ(handed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(handed.get());
}

// Open with listen serves one engine: the port is free again once it has accepted.
TEST(IdeChannel, OpenListensForOnePeer)
{
    const int nPort = FreePort();
    CCommunicatorImpl ide;
    ide.SetPort(nPort);
    auto accepted = std::async(std::launch::async, [&] { return ide.Open(true); });
    CCommunicatorImpl engine;
    engine.SetPort(nPort);
    int nConnect = -1;
    for (int i = 0; i < 200 && (nConnect = engine.Open(false)) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(nConnect, 0);
    ASSERT_EQ(accepted.get(), 0);
    engine.Send(L"hi");
    EXPECT_EQ(ide.Receive(), L"hi");
    CCommunicatorImpl second;
    second.SetPort(nPort);
    EXPECT_NE(second.Open(false), 0) << "nobody listens until the next Open";
}

TEST(IdeChannel, TransactSendsThenReceives)
{
    auto p = Connected();
    auto answered = std::async(std::launch::async, [&] { return p->channel.Transact(L"ping"); });
    EXPECT_EQ(ReadRaw(*p->pPeer, 8), QM::DbgChannel::FrameHeader(4) + "ping");
    WriteRaw(*p->pPeer, QM::DbgChannel::FrameHeader(4) + "pong");
    EXPECT_EQ(answered.get(), L"pong");
}

TEST(IdeChannel, SendToAClosedPeerFailsAndTheProcessLivesOn)
{
    auto p = Connected();
    p->pPeer.reset();
    int nResult = 1;
    const std::wstring sBig(64 * 1024, L'x');
    for (int i = 0; i < 100 && nResult > 0; ++i)
        nResult = p->channel.Send(sBig);
    EXPECT_EQ(nResult, -1);
}

// Two threads sending at once: every frame arrives whole.
TEST(IdeChannel, SendersDoNotInterleave)
{
    auto p = Connected();
    const std::wstring a(100000, L'a'), b(100000, L'b');
    std::thread first([&] {
        for (int i = 0; i < 20; ++i)
            p->channel.Send(a);
    });
    std::thread second([&] {
        for (int i = 0; i < 20; ++i)
            p->channel.Send(b);
    });
    QM::DbgChannel::CChannel reader(nullptr, QM::Stepper::WrapConnection(std::move(p->pPeer)));
    for (int i = 0; i < 40; ++i)
    {
        const std::string s = reader.Receive();
        ASSERT_EQ(s.size(), 100000u);
        EXPECT_EQ(s.find_first_not_of(s[0]), std::string::npos);
    }
    first.join();
    second.join();
}

TEST(IdeChannel, ListenerHandsOutThreeConnectionsMadeAtOnce)
{
    CDebugListener listener;
    ASSERT_EQ(listener.Listen(0), 0);
    const int nPort = listener.GetPort();
    std::vector<std::unique_ptr<CCommunicatorImpl>> engines;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        engines.push_back(std::make_unique<CCommunicatorImpl>());
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&, i] {
            engines[std::size_t(i)]->SetPort(nPort);
            ASSERT_EQ(engines[std::size_t(i)]->Open(false), 0);
            engines[std::size_t(i)]->Send(L"engine " + std::to_wstring(i));
        });
    for (auto& t : threads)
        t.join();
    std::set<std::wstring> seen;
    std::vector<std::unique_ptr<CCommunicatorImpl>> accepted;
    for (int i = 0; i < 3; ++i)
    {
        int nError = 0;
        accepted.push_back(listener.Accept(nError));
        ASSERT_TRUE(accepted.back()) << nError;
        const std::wstring sHello = accepted.back()->Receive();
        seen.insert(sHello);
        accepted.back()->Send(L"answer to " + sHello);
    }
    EXPECT_EQ(seen, (std::set<std::wstring>{L"engine 0", L"engine 1", L"engine 2"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(engines[std::size_t(i)]->Receive(), L"answer to engine " + std::to_wstring(i));
    EXPECT_EQ(listener.GetPort(), nPort) << "still bound";
}

namespace
{

// What the tests' held ports rest on: the session's listener binds a held port, its busy-port
// check finds it free, and the system picks it for no other socket while it is held.
TEST(IdeChannel, AHeldPortServesTheSessionsListenerAndNoOtherSocket)
{
    const int nPort = FreePort();
    EXPECT_EQ(Win::TestBind(nPort, true), 0);
    EXPECT_EQ(Win::TestBind(nPort, false), 0);
    for (int i = 0; i < 2000; ++i)
    {
        Win::CTcpListener other;
        ASSERT_EQ(other.Listen(0, 1), 0);
        ASSERT_NE(other.GetPort(), nPort) << "handed out again after " << i << " binds";
    }
    for (int nSession = 0; nSession < 2; ++nSession)
    {
        CDebugListener listener;
        ASSERT_EQ(listener.Listen(nPort), 0) << "session " << nSession;
        CCommunicatorImpl engine;
        engine.SetPort(nPort);
        ASSERT_EQ(engine.Open(false), 0);
        int nError = 0;
        EXPECT_NE(listener.Accept(nError), nullptr) << nError;
    }
}

} // namespace
