// The handshake between the IDE's end (Stepper) and the engine's end (QMStepper) over loopback.

#include "tests/integration/debugger/DebuggerEnds.h"

#include "QMStepper/QmPhpDebugger/DebuggerImpl/Communicator.h"
#include "QMStepper/QmPhpDebugger/DebuggerImpl/XmlParser.h"
#include "Stepper/Components/Communicator/CommunicatorImpl.h"
#include "Stepper/Components/Communicator/EngineMessages.h"
#include "Stepper/Components/Communicator/LayerSockets.h"

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/dbgchannel/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace DC = QM::DbgChannel;
using DC::EHandshake;

namespace
{

const std::string kKey = *DC::ParseKey("5f0e6a3c9d2b8e7f1a4c6b3d2e9f8a7b6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f");
const std::string kOtherKey = *DC::ParseKey("0000000000000000000000000000000000000000000000000000000000000001");


std::future<EHandshake> EngineSide(DebuggerEnds::SSession& s, const std::string& sKey)
{
    return std::async(std::launch::async, [&s, sKey] { return s.engine.Authenticate(sKey); });
}

} // namespace

// The right key both ways: both pass, and only then does the first command with the breakpoints
// go out and reach the engine's command reader.
TEST(DebuggerHandshake, RightKeyBothWays)
{
    DebuggerEnds::SSession s;
    auto engine = EngineSide(s, kKey);
    std::string sVersion;
    EXPECT_EQ(DC::RunIdeHandshake(s.pIde->Channel(), kKey, &QM::Stepper::LayerRandom, DC::kHandshakeTimeoutMs, &sVersion),
              EHandshake::Passed);
    EXPECT_EQ(sVersion, "2.0.0");
    ASSERT_EQ(engine.get(), EHandshake::Passed);
    s.pIde->Send(QM::Stepper::BuildFirstCommand(L"stepinto", L"<bp filename=\"/a&amp;b.php\" line=\"3\"/>\n"));
    CXmlDocument command;
    command.Load(s.engine.Receive(), false);
    EXPECT_EQ(command.GetNodeText("/root/@command"), "stepinto");
    // The connection keeps its standing: a later version message carries no nonce and is answered
    // as the protocol says.
    s.engine.Send(DC::BuildVersion());
    QM::Stepper::SEngineMessage version;
    ASSERT_TRUE(QM::Stepper::ReadEngineMessage(s.pIde->Receive(), version));
    EXPECT_EQ(version.eKind, DC::EMessageKind::Version);
    EXPECT_EQ(version.sNonce, L"");
    s.pIde->Send(QM::Stepper::BuildLaterRequestCommand(L""));
    command.Load(s.engine.Receive(), false);
    EXPECT_EQ(command.GetNodeText("/root/@command"), "continue");
}

TEST(DebuggerHandshake, WrongKeys)
{
    {
        SCOPED_TRACE("the engine has another key: it refuses the IDE's proof, says goodbye and closes");
        DebuggerEnds::SSession s;
        auto engine = EngineSide(s, kOtherKey);
        EXPECT_EQ(s.pIde->Authenticate(kKey), EHandshake::NoAuth);
        EXPECT_EQ(engine.get(), EHandshake::WrongKey);
        EXPECT_EQ(s.engine.CanReceive(), -1);
    }
    {
        SCOPED_TRACE("an engine that cannot prove the key: the IDE closes and sends no command");
        DebuggerEnds::SSession s;
        auto impostor = std::async(std::launch::async, [&s] {
            DC::CChannel& c = s.engine.Channel();
            c.Send(DC::BuildVersion("00112233445566778899aabbccddeeff"));
            DC::SMessage auth;
            std::string sError;
            DC::ReadMessage(c.Receive(), auth, sError);
            // A proof made with a guessed key.
            c.Send(DC::BuildAuth({}, DC::EngineProof(kOtherKey, "00112233445566778899aabbccddeeff", auth.sNonce)));
            DC::EFrame eFrame;
            const std::string sAfter = c.Receive(10000, eFrame);
            return eFrame == DC::EFrame::Message ? "got: " + sAfter : std::string();
        });
        EXPECT_EQ(s.pIde->Authenticate(kKey), EHandshake::WrongKey);
        EXPECT_EQ(impostor.get(), "") << "nothing but the handshake leaves the IDE";
    }
}

TEST(DebuggerHandshake, MissingOrReplayedAuth)
{
    // The IDE's auth message of one connection, recorded as an eavesdropper would.
    std::string sRecordedAuth;
    {
        DebuggerEnds::SSession s;
        s.pIde->Channel().SetFrameObserver([&](bool bSent, const std::string& sBody) {
            if (bSent && sBody.rfind("<auth", 0) == 0)
                sRecordedAuth = sBody;
        });
        auto engine = EngineSide(s, kKey);
        EXPECT_EQ(s.pIde->Authenticate(kKey), EHandshake::Passed);
        EXPECT_EQ(engine.get(), EHandshake::Passed);
    }
    ASSERT_FALSE(sRecordedAuth.empty());
    const struct
    {
        const char* pszCase;
        std::string sAnswer;
        EHandshake eExpected;
    } table[] = {
        {"a command instead of the auth", DC::BuildFirstCommand("continue", DC::BuildBreakpoint("/a.php", 1)), EHandshake::NoAuth},
        {"the goodbye", DC::BuildGoodbye(), EHandshake::NoAuth},
        {"malformed", "<auth nonce=", EHandshake::NoAuth},
        {"an auth without a nonce", DC::BuildAuth({}, std::string(64, 'a')), EHandshake::NoAuth},
        {"the auth of an earlier connection: its nonce is not this one's", sRecordedAuth, EHandshake::WrongKey},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.pszCase);
        DebuggerEnds::SSession s;
        auto engine = EngineSide(s, kKey);
        DC::CChannel& ide = s.pIde->Channel();
        const std::string sVersion = ide.Receive();
        EXPECT_EQ(sVersion.rfind("<version v=\"2.0.0\" nonce=\"", 0), 0u) << sVersion;
        ide.Send(row.sAnswer);
        EXPECT_EQ(engine.get(), row.eExpected);
        // The engine said goodbye and closed: nothing of the script followed.
        DC::EFrame eFrame;
        EXPECT_EQ(ide.Receive(10000, eFrame), "");
        EXPECT_EQ(eFrame, DC::EFrame::Message) << "the goodbye";
        ide.Receive(10000, eFrame);
        EXPECT_EQ(eFrame, DC::EFrame::Failed) << "then the end of the connection";
    }
}

// Each end gives the other 5 seconds; both cases run at once, so the test waits them once.
TEST(DebuggerHandshake, SilencePastFiveSecondsClosesTheConnection)
{
    DebuggerEnds::SSession quietIde;
    DebuggerEnds::SSession quietEngine;
    const auto start = std::chrono::steady_clock::now();
    auto engine = EngineSide(quietIde, kKey);
    auto ide = std::async(std::launch::async, [&] { return quietEngine.pIde->Authenticate(kKey); });
    EXPECT_EQ(engine.get(), EHandshake::Silent);
    EXPECT_EQ(ide.get(), EHandshake::Silent);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(DC::kHandshakeTimeoutMs - 50));
    EXPECT_EQ(quietIde.engine.CanReceive(), -1);
    EXPECT_EQ(quietEngine.pIde->CanReceive(), -1);
    // The silent IDE sees the version, then the engine's goodbye, then the end.
    DC::CChannel& c = quietIde.pIde->Channel();
    EXPECT_EQ(c.Receive().rfind("<version", 0), 0u);
    DC::EFrame eFrame;
    EXPECT_EQ(c.Receive(10000, eFrame), "");
    EXPECT_EQ(eFrame, DC::EFrame::Message);
    c.Receive(10000, eFrame);
    EXPECT_EQ(eFrame, DC::EFrame::Failed);
    EXPECT_EQ(quietEngine.engine.Receive(), "") << "the IDE closed";
}
