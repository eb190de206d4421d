#include "Lib/dbgchannel/Handshake.h"

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/dbgchannel/Messages.h"

#include <chrono>

namespace QM::DbgChannel
{

namespace
{

using Clock = std::chrono::steady_clock;

int Left(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

std::optional<std::string> MakeNonce(const RandomSource& random)
{
    unsigned char bytes[kNonceBytes];
    if (!random || !random(bytes, sizeof bytes))
        return std::nullopt;
    return ToHex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

bool IsNonce(std::string_view text)
{
    const auto bytes = FromHex(text);
    return bytes && bytes->size() == kNonceBytes;
}

// Whether the hex proof the peer sent equals the expected one, compared as bytes in constant time.
bool ProofHolds(std::string_view sent, const std::string& sExpectedHex)
{
    const auto sentBytes = FromHex(sent);
    const auto expectedBytes = FromHex(sExpectedHex);
    return sentBytes && expectedBytes && ConstantTimeEqual(*sentBytes, *expectedBytes);
}

std::string Proof(std::string_view role, std::string_view key, std::string_view engineNonce, std::string_view ideNonce)
{
    std::string sMessage(role);
    sMessage += engineNonce;
    sMessage += ideNonce;
    return ToHex(HmacSha256(key, sMessage));
}

// Reads the next message within the deadline; the outcome when it cannot.
std::optional<EHandshake> ReadWithin(CChannel& channel, Clock::time_point deadline, SMessage& message)
{
    EFrame eFrame;
    const std::string sText = channel.Receive(Left(deadline), eFrame);
    if (eFrame == EFrame::TimedOut)
        return EHandshake::Silent;
    if (eFrame != EFrame::Message)
        return EHandshake::Failed;
    std::string sError;
    if (!ReadMessage(sText, message, sError))
        return EHandshake::NoAuth;
    return std::nullopt;
}

} // namespace

std::optional<std::string> ParseKey(std::string_view hex)
{
    if (hex.size() != 2 * kKeyBytes)
        return std::nullopt;
    return FromHex(hex);
}

std::string IdeProof(std::string_view key, std::string_view engineNonce, std::string_view ideNonce)
{
    return Proof("ide", key, engineNonce, ideNonce);
}

std::string EngineProof(std::string_view key, std::string_view engineNonce, std::string_view ideNonce)
{
    return Proof("engine", key, engineNonce, ideNonce);
}

const char* HandshakeText(EHandshake e)
{
    switch (e)
    {
    case EHandshake::Passed: return "passed";
    case EHandshake::WrongKey: return "wrong key";
    case EHandshake::NoAuth: return "no auth";
    case EHandshake::Silent: return "silent";
    case EHandshake::Failed: return "failed";
    }
    return "?";
}

EHandshake RunEngineHandshake(CChannel& channel, std::string_view key, const RandomSource& random, int nTimeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    const auto refuse = [&channel](EHandshake e) {
        channel.Send(BuildGoodbye());
        channel.Close();
        return e;
    };
    const std::optional<std::string> engineNonce = MakeNonce(random);
    if (!engineNonce)
        return refuse(EHandshake::Failed);
    if (channel.Send(BuildVersion(*engineNonce)) <= 0)
        return refuse(EHandshake::Failed);
    SMessage answer;
    if (const auto e = ReadWithin(channel, deadline, answer))
        return refuse(*e);
    if (answer.eKind != EMessageKind::Auth || !IsNonce(answer.sNonce) || answer.sMac.empty())
        return refuse(EHandshake::NoAuth);
    if (!ProofHolds(answer.sMac, IdeProof(key, *engineNonce, answer.sNonce)))
        return refuse(EHandshake::WrongKey);
    if (channel.Send(BuildAuth({}, EngineProof(key, *engineNonce, answer.sNonce))) <= 0)
        return refuse(EHandshake::Failed);
    return EHandshake::Passed;
}

EHandshake RunIdeHandshake(CChannel& channel, std::string_view key, const RandomSource& random, int nTimeoutMs,
                           std::string* pVersion)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    const auto refuse = [&channel](EHandshake e) {
        channel.Close();
        return e;
    };
    SMessage version;
    if (const auto e = ReadWithin(channel, deadline, version))
        return refuse(*e);
    if (version.eKind != EMessageKind::Version || !IsNonce(version.sNonce))
        return refuse(EHandshake::NoAuth);
    if (pVersion)
        *pVersion = version.sVersion;
    const std::optional<std::string> ideNonce = MakeNonce(random);
    if (!ideNonce)
        return refuse(EHandshake::Failed);
    if (channel.Send(BuildAuth(*ideNonce, IdeProof(key, version.sNonce, *ideNonce))) <= 0)
        return refuse(EHandshake::Failed);
    SMessage answer;
    if (const auto e = ReadWithin(channel, deadline, answer))
        return refuse(*e);
    if (answer.eKind != EMessageKind::Auth || answer.sMac.empty())
        return refuse(EHandshake::NoAuth);
    if (!ProofHolds(answer.sMac, EngineProof(key, version.sNonce, *ideNonce)))
        return refuse(EHandshake::WrongKey);
    return EHandshake::Passed;
}

} // namespace QM::DbgChannel
