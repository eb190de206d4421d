#pragma once
// The handshake that opens every connection between the engine and the IDE: each end proves it
// holds the key the engine was set up with before anything of the script or the breakpoints
// crosses.
//
//   engine: <version v="2.0.0" nonce="N1"/>           N1: 16 random bytes in hex
//   IDE:    <auth nonce="N2" mac="M1"/>               M1 = HMAC-SHA256(key, "ide" N1 N2)
//   engine: <auth mac="M2"/>                          M2 = HMAC-SHA256(key, "engine" N1 N2)
//           (or the goodbye and a closed connection when M1 does not hold)
//
// The IDE closes when M2 does not hold. Either end closes a connection that has not proven the
// key within kHandshakeTimeoutMs.

#include "Lib/dbgchannel/Channel.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace QM::DbgChannel
{

constexpr int kHandshakeTimeoutMs = 5000;
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 16;

// Fills the buffer with random bytes; false when the system's random source fails.
using RandomSource = std::function<bool(unsigned char* pData, std::size_t nSize)>;

// The key's bytes from its 64 hex digits; nullopt for any other text.
std::optional<std::string> ParseKey(std::string_view hex);

// The two proofs, as hex texts.
std::string IdeProof(std::string_view key, std::string_view engineNonce, std::string_view ideNonce);
std::string EngineProof(std::string_view key, std::string_view engineNonce, std::string_view ideNonce);

enum class EHandshake
{
    Passed,
    WrongKey,  // the peer's proof did not hold
    NoAuth,    // the peer answered with something else (the goodbye included)
    Silent,    // nothing whole within the time
    Failed     // the connection failed, or no random bytes
};

const char* HandshakeText(EHandshake e);

// The engine's side, on a connection it has just opened. On any outcome but Passed the engine
// has sent the goodbye (where the connection still stands) and closed.
EHandshake RunEngineHandshake(CChannel& channel, std::string_view key, const RandomSource& random,
                              int nTimeoutMs = kHandshakeTimeoutMs);

// The IDE's side, on a connection it has just accepted. On any outcome but Passed the IDE has
// closed the connection. pVersion receives the engine's version text.
EHandshake RunIdeHandshake(CChannel& channel, std::string_view key, const RandomSource& random,
                           int nTimeoutMs = kHandshakeTimeoutMs, std::string* pVersion = nullptr);

} // namespace QM::DbgChannel
