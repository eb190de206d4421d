#pragma once
// What the debugger's channel needs of a connection and of a listener: a small
// byte-stream face. The IDE backs it with the platform layer's TCP sockets, the
// engine (which runs inside PHP and may link neither) with its own few socket
// calls; tests back it with memory.

#include <cstddef>
#include <memory>

namespace QM::DbgChannel
{

class IByteStream
{
public:
    virtual ~IByteStream() = default;
    // Reads at most nSize bytes: the count read, 0 when the peer has closed, -1 on a failure.
    // Blocks until something arrives. A call interrupted by a signal is retried.
    virtual long Read(char* pData, std::size_t nSize) = 0;
    // Writes at most nSize bytes: the count written (> 0), or -1 on a failure, a closed peer
    // included (which never raises a signal).
    virtual long Write(const char* pData, std::size_t nSize) = 0;
    // Waits at most nTimeoutMs (0: only looks, -1: no limit) until a read (bWrite false) or a write
    // would not block: 1 when it would (data waiting, or the peer has closed), 0 when the time ran
    // out, -1 on a failure or after Close.
    virtual int Wait(bool bWrite, int nTimeoutMs) = 0;
    // Ends the connection; a Read or Wait blocked in another thread returns at once. The
    // descriptor itself is released with the object, so no other thread can meet a reused one.
    // May be called any number of times.
    virtual void Close() = 0;
};

class IByteListener
{
public:
    virtual ~IByteListener() = default;
    // Blocks until a peer connects: 0 and the connection, or an error code (errno values).
    virtual int Accept(std::shared_ptr<IByteStream>& pConnection) = 0;
    // The port it is bound to (the one chosen by the system when 0 was asked for).
    virtual int GetPort() const = 0;
    // Stops listening; an Accept blocked in another thread returns at once with an error.
    virtual void Close() = 0;
};

// How a channel opens its sockets, always on 127.0.0.1.
class ISocketFactory
{
public:
    virtual ~ISocketFactory() = default;
    // 0 and the connection, or an error code.
    virtual int Connect(int nPort, std::shared_ptr<IByteStream>& pConnection) = 0;
    // 0 and a listener bound to the port (0: any free port) with the backlog, or an error code.
    virtual int Listen(int nPort, int nBacklog, std::shared_ptr<IByteListener>& pListener) = 0;
};

} // namespace QM::DbgChannel
