// A conversation recorded from the two ends talking over loopback (data/session.transcript),
// replayed against each end alone: each must give the recorded answers.
//
// QM_RECORD_TRANSCRIPT=path records a new one with fresh random bytes.

#include "tests/integration/debugger/DebuggerEnds.h"

#include "QMStepper/QmPhpDebugger/DebuggerImpl/Communicator.h"
#include "Stepper/Components/Communicator/CommunicatorImpl.h"
#include "Stepper/Components/Communicator/LayerSockets.h"

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/dbgchannel/Transcript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>

namespace DC = QM::DbgChannel;

namespace
{

DC::STranscript Recorded()
{
    std::ifstream file(std::string(QM_DEBUGGER_DATA) + "/session.transcript", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    DC::STranscript transcript;
    std::string sError;
    EXPECT_TRUE(DC::ReadTranscript(text.str(), transcript, sError)) << sError;
    return transcript;
}


// The two ends against each other, the engine's frames written down as they go.
DC::STranscript Converse(const std::string& sKeyHex, const DC::RandomSource& engineRandom,
                         const DC::RandomSource& ideRandom, std::string& sEngineTaken, std::string& sIdeTaken)
{
    DebuggerEnds::SSession s;
    DC::STranscript transcript;
    transcript.sKeyHex = sKeyHex;
    s.engine.Channel().SetFrameObserver([&transcript](bool bSent, const std::string& sBody) {
        transcript.aFrames.push_back({bSent, sBody});
    });
    const std::string sKey = *DC::ParseKey(sKeyHex);
    auto engine = std::async(std::launch::async, [&] {
        return DebuggerEnds::RunEngine(s.engine.Channel(), sKey, DC::RecordingRandom(engineRandom, sEngineTaken));
    });
    EXPECT_EQ(DebuggerEnds::RunIde(s.pIde->Channel(), sKey, DC::RecordingRandom(ideRandom, sIdeTaken)), "");
    EXPECT_EQ(engine.get(), "");
    transcript.sEngineRandom = sEngineTaken;
    transcript.sIdeRandom = sIdeTaken;
    return transcript;
}

} // namespace

// The two ends, given the recorded key and random bytes, still hold the recorded conversation.
TEST(DebuggerTranscript, TheEndsTogetherGiveTheRecording)
{
    if (const char* pszPath = std::getenv("QM_RECORD_TRANSCRIPT"))
    {
        unsigned char key[DC::kKeyBytes];
        ASSERT_TRUE(QM::Stepper::LayerRandom(key, sizeof key));
        std::string sEngineTaken, sIdeTaken;
        const DC::STranscript fresh =
            Converse(DC::ToHex(std::string_view(reinterpret_cast<char*>(key), sizeof key)),
                     &QM::Stepper::Engine::EngineRandom, &QM::Stepper::LayerRandom, sEngineTaken, sIdeTaken);
        std::ofstream(pszPath, std::ios::binary) << DC::WriteTranscript(fresh);
    }
    const DC::STranscript recorded = Recorded();
    ASSERT_GE(recorded.aFrames.size(), 10u);
    std::string sEngineTaken, sIdeTaken;
    const DC::STranscript again = Converse(recorded.sKeyHex, DC::FixedRandom(recorded.sEngineRandom),
                                           DC::FixedRandom(recorded.sIdeRandom), sEngineTaken, sIdeTaken);
    EXPECT_EQ(again.aFrames, recorded.aFrames);
}

TEST(DebuggerTranscript, ReplayedAgainstTheIde)
{
    const DC::STranscript recorded = Recorded();
    DebuggerEnds::SSession s;
    auto ide = std::async(std::launch::async, [&] {
        return DebuggerEnds::RunIde(s.pIde->Channel(), *DC::ParseKey(recorded.sKeyHex), DC::FixedRandom(recorded.sIdeRandom));
    });
    EXPECT_EQ(DC::Replay(s.engine.Channel(), recorded, true), "");
    EXPECT_EQ(ide.get(), "");
}

TEST(DebuggerTranscript, ReplayedAgainstTheEngine)
{
    const DC::STranscript recorded = Recorded();
    DebuggerEnds::SSession s;
    auto engine = std::async(std::launch::async, [&] {
        return DebuggerEnds::RunEngine(s.engine.Channel(), *DC::ParseKey(recorded.sKeyHex),
                                       DC::FixedRandom(recorded.sEngineRandom));
    });
    EXPECT_EQ(DC::Replay(s.pIde->Channel(), recorded, false), "");
    EXPECT_EQ(engine.get(), "");
}

// A replay notices an end that answers otherwise: the engine given other random bytes sends
// another nonce at once.
TEST(DebuggerTranscript, AReplayFindsADifferentAnswer)
{
    const DC::STranscript recorded = Recorded();
    DebuggerEnds::SSession s;
    auto engine = std::async(std::launch::async, [&] {
        return DebuggerEnds::RunEngine(s.engine.Channel(), *DC::ParseKey(recorded.sKeyHex),
                                       DC::FixedRandom(std::string(recorded.sEngineRandom.size(), 'z')));
    });
    const std::string sDifference = DC::Replay(s.pIde->Channel(), recorded, false, 2000);
    EXPECT_NE(sDifference.find("frame 1: expected"), std::string::npos) << sDifference;
    s.pIde->Close();
    engine.get();
}
