#include "Win/TcpSocket.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Win
{

namespace
{

sockaddr_in Loopback(int nPort)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(nPort & 0xFFFF));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// poll() that resumes after a signal with the time that is left.
int PollFor(int fd, short nEvents, int nTimeoutMs, short& nReturned)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs < 0 ? 0 : nTimeoutMs);
    for (;;)
    {
        int nWait = -1;
        if (nTimeoutMs >= 0)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            nWait = left > 0 ? int(left) : 0;
        }
        pollfd p{fd, nEvents, 0};
        const int n = ::poll(&p, 1, nWait);
        if (n >= 0)
        {
            nReturned = p.revents;
            return n;
        }
        if (errno != EINTR)
            return -1;
    }
}

} // namespace

struct CTcpConnection::SImpl
{
    int fd = -1;
    std::atomic<bool> bShut{false};
    std::atomic<int> nLastError{0};
};

CTcpConnection::CTcpConnection(int fd) : m_p(std::make_unique<SImpl>())
{
    m_p->fd = fd;
}

CTcpConnection::~CTcpConnection()
{
    if (m_p->fd >= 0)
        ::close(m_p->fd);
}

std::unique_ptr<CTcpConnection> CTcpConnection::Connect(int nPort, int& nError)
{
    nError = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        nError = errno;
        return nullptr;
    }
    const sockaddr_in address = Loopback(nPort);
    int nResult;
    do
        nResult = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (nResult != 0 && errno == EINTR);
    if (nResult != 0)
    {
        nError = errno;
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<CTcpConnection>(new CTcpConnection(fd));
}

long CTcpConnection::Read(void* pData, std::size_t nSize)
{
    if (m_p->bShut)
    {
        m_p->nLastError = EBADF;
        return -1;
    }
    for (;;)
    {
        const ssize_t n = ::recv(m_p->fd, pData, nSize, 0);
        if (n >= 0)
            return long(n);
        if (errno != EINTR)
        {
            m_p->nLastError = errno;
            return -1;
        }
    }
}

long CTcpConnection::Write(const void* pData, std::size_t nSize)
{
    if (m_p->bShut)
    {
        m_p->nLastError = EBADF;
        return -1;
    }
    for (;;)
    {
        const ssize_t n = ::send(m_p->fd, pData, nSize, MSG_NOSIGNAL);
        if (n > 0)
            return long(n);
        if (n < 0 && errno == EINTR)
            continue;
        m_p->nLastError = n < 0 ? errno : EPIPE;
        return -1;
    }
}

int CTcpConnection::Wait(bool bWrite, int nTimeoutMs)
{
    if (m_p->bShut)
        return -1;
    short nReturned = 0;
    const int n = PollFor(m_p->fd, bWrite ? POLLOUT : POLLIN, nTimeoutMs, nReturned);
    if (n < 0)
    {
        m_p->nLastError = errno;
        return -1;
    }
    if (m_p->bShut || (nReturned & POLLNVAL))
        return -1;
    return n > 0 ? 1 : 0;
}

void CTcpConnection::Shutdown()
{
    if (!m_p->bShut.exchange(true))
        ::shutdown(m_p->fd, SHUT_RDWR);
}

int CTcpConnection::LastError() const
{
    return m_p->nLastError;
}

struct CTcpListener::SImpl
{
    int fd = -1;
    int nPort = 0;
    std::atomic<bool> bShut{false};
};

CTcpListener::CTcpListener() : m_p(std::make_unique<SImpl>()) {}

CTcpListener::~CTcpListener()
{
    if (m_p->fd >= 0)
        ::close(m_p->fd);
}

namespace
{

// A socket bound to the port with SO_REUSEADDR, so that a port the last session left in
// TIME_WAIT counts as free: 0 and the descriptor, or the errno value (nothing left open).
int BindReusable(const sockaddr_in& address, int& fdOut)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    const int nOn = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        const int nError = errno;
        ::close(fd);
        return nError;
    }
    fdOut = fd;
    return 0;
}

} // namespace

int TestBind(int nPort, bool bAllAddresses)
{
    sockaddr_in address = Loopback(nPort);
    if (bAllAddresses)
        address.sin_addr.s_addr = htonl(INADDR_ANY);
    int fd = -1;
    const int nError = BindReusable(address, fd);
    if (nError == 0)
        ::close(fd);
    return nError;
}

int CTcpListener::Listen(int nPort, int nBacklog)
{
    if (m_p->fd >= 0)
        return EISCONN;
    sockaddr_in address = Loopback(nPort);
    int fd = -1;
    if (const int nError = BindReusable(address, fd); nError != 0)
        return nError;
    if (::listen(fd, nBacklog) != 0)
    {
        const int nError = errno;
        ::close(fd);
        return nError;
    }
    socklen_t nLength = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &nLength);
    m_p->fd = fd;
    m_p->nPort = ntohs(address.sin_port);
    return 0;
}

int CTcpListener::GetPort() const
{
    return m_p->nPort;
}

std::unique_ptr<CTcpConnection> CTcpListener::Accept(int& nError)
{
    nError = 0;
    for (;;)
    {
        if (m_p->bShut || m_p->fd < 0)
        {
            nError = EINVAL;
            return nullptr;
        }
        const int fd = ::accept4(m_p->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
        {
            if (m_p->bShut)
            {
                ::close(fd);
                continue;
            }
            return std::unique_ptr<CTcpConnection>(new CTcpConnection(fd));
        }
        // A peer that gave up before it was accepted is not a failure of the listener.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        nError = errno;
        return nullptr;
    }
}

void CTcpListener::Shutdown()
{
    if (!m_p->bShut.exchange(true) && m_p->fd >= 0)
        ::shutdown(m_p->fd, SHUT_RDWR);
}

int WaitForSocket(int fd, int nWanted, int nTimeoutMs)
{
    short nEvents = 0;
    if (nWanted & kSocketReadable)
        nEvents |= POLLIN;
    if (nWanted & kSocketWritable)
        nEvents |= POLLOUT;
    if (nWanted & kSocketException)
        nEvents |= POLLPRI;
    short nReturned = 0;
    const int n = PollFor(fd, nEvents, nTimeoutMs, nReturned);
    if (n <= 0)
        return n;
    int nReady = 0;
    // A closed or failed peer wakes the reader, as a read then says what happened.
    if (nReturned & (POLLIN | POLLHUP | POLLERR))
        nReady |= kSocketReadable;
    if (nReturned & POLLOUT)
        nReady |= kSocketWritable;
    if (nReturned & POLLPRI)
        nReady |= kSocketException;
    return nReady != 0 ? nReady : -1; // POLLNVAL: no such descriptor
}

} // namespace Win
