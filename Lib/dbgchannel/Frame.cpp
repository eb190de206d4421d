#include "Lib/dbgchannel/Frame.h"

#include <algorithm>
#include <chrono>

namespace QM::DbgChannel
{

namespace
{

using Clock = std::chrono::steady_clock;

// The time left before the deadline in milliseconds, -1 for none, 0 once it has passed.
int Remaining(bool bDeadline, Clock::time_point deadline)
{
    if (!bDeadline)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Reads exactly nSize bytes, however the peer's segments split them.
EFrame ReadExactly(IByteStream& stream, char* pData, std::size_t nSize, bool bDeadline, Clock::time_point deadline)
{
    while (nSize > 0)
    {
        if (bDeadline)
        {
            const int nWait = stream.Wait(false, Remaining(true, deadline));
            if (nWait == 0)
                return EFrame::TimedOut;
            if (nWait < 0)
                return EFrame::Failed;
        }
        const long n = stream.Read(pData, nSize);
        if (n <= 0)
            return EFrame::Failed;
        pData += n;
        nSize -= std::size_t(n);
    }
    return EFrame::Message;
}

} // namespace

std::string FrameHeader(std::int32_t nLength)
{
    const auto n = std::uint32_t(nLength);
    return {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
}

EFrame ReceiveFrame(IByteStream& stream, std::string& sBody, int nTimeoutMs)
{
    sBody.clear();
    const bool bDeadline = nTimeoutMs >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bDeadline ? nTimeoutMs : 0);
    unsigned char header[4];
    const EFrame eHeader = ReadExactly(stream, reinterpret_cast<char*>(header), sizeof header, bDeadline, deadline);
    if (eHeader != EFrame::Message)
        return eHeader;
    const auto nLength = std::int32_t(std::uint32_t(header[0]) | (std::uint32_t(header[1]) << 8) |
                                      (std::uint32_t(header[2]) << 16) | (std::uint32_t(header[3]) << 24));
    if (nLength < 0)
        return EFrame::Negative;
    if (nLength > kMaxFrameBytes)
        return EFrame::TooLong;
    // Grown as the bytes come rather than allocated at once, so a peer that announces much and
    // sends little costs little.
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t nDone = 0;
    while (nDone < std::size_t(nLength))
    {
        const std::size_t nPart = std::min(kChunk, std::size_t(nLength) - nDone);
        sBody.resize(nDone + nPart);
        const EFrame e = ReadExactly(stream, sBody.data() + nDone, nPart, bDeadline, deadline);
        if (e != EFrame::Message)
        {
            sBody.clear();
            return e;
        }
        nDone += nPart;
    }
    return EFrame::Message;
}

long SendFrame(IByteStream& stream, std::string_view body)
{
    if (body.size() > std::size_t(kMaxFrameBytes))
        return -1;
    const auto writeAll = [&stream](const char* p, std::size_t nLeft) {
        long nLast = -1;
        while (nLeft > 0)
        {
            nLast = stream.Write(p, nLeft);
            if (nLast <= 0)
                return -1L;
            p += nLast;
            nLeft -= std::size_t(nLast);
        }
        return nLast;
    };
    const std::string sHeader = FrameHeader(std::int32_t(body.size()));
    // A large body (a stop report) leaves as it is, after its header: copying it would cost more
    // than the second write.
    if (body.size() > 64 * 1024)
        return writeAll(sHeader.data(), sHeader.size()) > 0 ? writeAll(body.data(), body.size()) : -1;
    // Header and body leave in one buffer: one write for a small message.
    std::string sFrame = sHeader;
    sFrame.append(body);
    return writeAll(sFrame.data(), sFrame.size());
}

} // namespace QM::DbgChannel
