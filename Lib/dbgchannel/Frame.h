#pragma once
// The frames of the debugger's channel: a 4-byte signed little-endian length and that many
// bytes of body (UTF-8 text, no terminator). Length 0 is the empty message.

#include "Lib/dbgchannel/ByteStream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace QM::DbgChannel
{

// The longest body either end accepts. A stop report is bounded well below it by the engine; a
// longer frame would only make the reader allocate what a peer demands.
constexpr std::int32_t kMaxFrameBytes = 64 * 1024 * 1024;

enum class EFrame
{
    Message,  // a frame arrived (its body may be empty: the empty message)
    Negative, // the length was negative: only the 4 header bytes were consumed
    TooLong,  // the length was over kMaxFrameBytes: nothing of the body was read
    TimedOut, // nothing whole arrived within the time given
    Failed    // the peer closed, or the connection failed
};

// The 4 header bytes of a body of nLength bytes.
std::string FrameHeader(std::int32_t nLength);

// Reads one frame into sBody (emptied first). nTimeoutMs bounds the whole frame (-1: no limit).
EFrame ReceiveFrame(IByteStream& stream, std::string& sBody, int nTimeoutMs = -1);

// Writes one frame: the result of the last write made, > 0 on success, -1 on a failure or when
// the body is over kMaxFrameBytes (nothing is written then).
long SendFrame(IByteStream& stream, std::string_view body);

} // namespace QM::DbgChannel
