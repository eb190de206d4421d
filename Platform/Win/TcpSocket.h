#pragma once
// TCP on the loopback address: a listener that hands out connections, and the connections
// themselves (the debugger's channel to the PHP engine uses them).
//
// Either object may be shut from another thread: Shutdown wakes a call blocked in Accept, Read
// or Wait at once, while the descriptor stays the object's until it is destroyed, so that no
// thread ever meets a descriptor number the system has handed out again. Writing never raises
// SIGPIPE: a closed peer is a failed write. Calls interrupted by a signal are retried.

#include <cstddef>
#include <memory>

namespace Win
{

class CTcpConnection
{
public:
    ~CTcpConnection();
    CTcpConnection(const CTcpConnection&) = delete;
    CTcpConnection& operator=(const CTcpConnection&) = delete;

    // Connects to 127.0.0.1 at the port: the connection, or nullptr with the errno value in nError.
    static std::unique_ptr<CTcpConnection> Connect(int nPort, int& nError);

    // The count read, 0 when the peer has closed, -1 on a failure (errno kept in LastError).
    long Read(void* pData, std::size_t nSize);
    // The count written (> 0), or -1 on a failure (a closed peer: EPIPE or ECONNRESET).
    long Write(const void* pData, std::size_t nSize);
    // Waits at most nTimeoutMs (-1: no limit) until a read (bWrite false) or a write would not
    // block: 1 when it would (a closed peer counts as readable), 0 on the time-out, -1 on a failure
    // or after Shutdown.
    int Wait(bool bWrite, int nTimeoutMs);
    // Ends the connection both ways; blocked calls of other threads return. Safe more than once.
    void Shutdown();
    int LastError() const;

private:
    explicit CTcpConnection(int fd);
    friend class CTcpListener;
    struct SImpl;
    std::unique_ptr<SImpl> m_p;
};

class CTcpListener
{
public:
    CTcpListener();
    ~CTcpListener();
    CTcpListener(const CTcpListener&) = delete;
    CTcpListener& operator=(const CTcpListener&) = delete;

    // Binds to 127.0.0.1 at the port (0: a free port the system picks) with SO_REUSEADDR, so
    // that a port the last session left in TIME_WAIT is free again, and listens. 0, or the errno
    // value of the call that failed.
    int Listen(int nPort, int nBacklog);
    // The bound port (0 before Listen).
    int GetPort() const;
    // Blocks until a peer connects: the connection, or nullptr with the errno value in nError
    // (after Shutdown: EINVAL or ECONNABORTED, whatever the system says).
    std::unique_ptr<CTcpConnection> Accept(int& nError);
    // Stops listening; an Accept blocked in another thread returns. Safe more than once.
    void Shutdown();

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_p;
};

// Whether a listener could take the port now: binds a socket to it (with SO_REUSEADDR, as
// Listen does) on 127.0.0.1, or on every local address, and closes it again. 0, or the errno
// value of the call that failed (EADDRINUSE when another socket holds the port).
int TestBind(int nPort, bool bAllAddresses);

// What a descriptor another library owns (a client library's socket) is waited for and found
// ready for.
constexpr int kSocketReadable = 1;
constexpr int kSocketWritable = 2;
constexpr int kSocketException = 4;
// Waits at most nTimeoutMs for the descriptor to be ready for what nWanted names (the flags
// above): the flags it is ready for, 0 on the time-out, -1 on a failure.
int WaitForSocket(int fd, int nWanted, int nTimeoutMs);

} // namespace Win
