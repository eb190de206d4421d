#pragma once
// Transcripts of conversations between the IDE and the engine: every frame in order with the
// end that sent it, the key, and the random bytes each end drew. A transcript recorded from a
// real exchange is replayed against one end: the replayer plays the other end's frames and
// expects the end under test to answer with the recorded ones.
//
// The file is UTF-8 text, one item a line:
//   # a comment
//   key <64 hex digits>
//   engine-random <hex>      ide-random <hex>
//   engine> <frame>          ide> <frame>
// A frame is written with \\, \n, \r, \t and \xHH (other control bytes) escaped; an empty frame
// is the goodbye.

#include "Lib/dbgchannel/Channel.h"
#include "Lib/dbgchannel/Handshake.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::DbgChannel
{

struct STranscriptFrame
{
    bool bFromEngine = false;
    std::string sBody;
    bool operator==(const STranscriptFrame&) const = default;
};

struct STranscript
{
    std::string sKeyHex;
    std::string sEngineRandom; // the bytes the engine's random source gave, in order
    std::string sIdeRandom;
    std::vector<STranscriptFrame> aFrames;
};

std::string WriteTranscript(const STranscript& transcript);
bool ReadTranscript(std::string_view text, STranscript& transcript, std::string& sError);

// A random source that hands out the bytes in order (false once they run out).
RandomSource FixedRandom(std::string bytes);
// Passes the bytes of another source through, appending each to sTaken (which must outlive it).
RandomSource RecordingRandom(RandomSource source, std::string& sTaken);

// Plays the frames of one end (bPlayEngine: the engine's) over the channel and checks that the
// peer sends the others, each within nTimeoutMs. The empty string when every frame matched,
// else what differed first.
std::string Replay(CChannel& channel, const STranscript& transcript, bool bPlayEngine, int nTimeoutMs = 10000);

} // namespace QM::DbgChannel
