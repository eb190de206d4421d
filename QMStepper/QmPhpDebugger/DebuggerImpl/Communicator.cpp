#include "QMStepper/QmPhpDebugger/DebuggerImpl/Communicator.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace QM::Stepper::Engine
{

namespace
{

using QM::DbgChannel::IByteListener;
using QM::DbgChannel::IByteStream;

// The engine's connection: the descriptor is closed with the object, never while another thread
// may still be inside a call on it; Close only shuts it, which wakes such a call. A process forked
// from the one that opened it shares the connection with its parent: there Close leaves the
// connection alone and only the child's descriptor goes.
class CEngineSocket : public IByteStream
{
public:
    explicit CEngineSocket(int fd) : m_fd(fd), m_nOwner(::getpid()) {}
    ~CEngineSocket() override { ::close(m_fd); }

    long Read(char* pData, std::size_t nSize) override
    {
        ssize_t n;
        do
            n = m_bShut ? -1 : ::recv(m_fd, pData, nSize, 0);
        while (n < 0 && errno == EINTR && !m_bShut);
        return long(n);
    }

    long Write(const char* pData, std::size_t nSize) override
    {
        // A peer that went away fails the write (EPIPE) instead of ending PHP with SIGPIPE.
        ssize_t n;
        do
            n = m_bShut ? -1 : ::send(m_fd, pData, nSize, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR && !m_bShut);
        return n > 0 ? long(n) : -1;
    }

    int Wait(bool bWrite, int nTimeoutMs) override
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs > 0 ? nTimeoutMs : 0);
        for (;;)
        {
            if (m_bShut)
                return -1;
            int nWait = nTimeoutMs;
            if (nTimeoutMs > 0)
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                nWait = left > 0 ? int(left) : 0;
            }
            pollfd p{m_fd, short(bWrite ? POLLOUT : POLLIN), 0};
            const int n = ::poll(&p, 1, nWait);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || m_bShut || (p.revents & POLLNVAL))
                return -1;
            return n > 0 ? 1 : 0;
        }
    }

    void Close() override
    {
        if (!m_bShut.exchange(true) && ::getpid() == m_nOwner)
            ::shutdown(m_fd, SHUT_RDWR);
    }

    int Descriptor() const { return m_fd; }

private:
    int m_fd;
    pid_t m_nOwner;
    std::atomic<bool> m_bShut{false};
};

} // namespace

class CEngineSockets : public QM::DbgChannel::ISocketFactory
{
public:
    int Connect(int nPort, std::shared_ptr<IByteStream>& pConnection) override
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return errno;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(nPort & 0xFFFF));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A listener whose queue a silent program has let fill up takes no new connection: the
        // connect is given up as the handshake's first answer would be.
        const int nFlags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, nFlags | O_NONBLOCK);
        int nError = 0;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        {
            nError = errno;
            if (nError == EINPROGRESS || nError == EINTR)
            {
                pollfd p{fd, POLLOUT, 0};
                int nReady;
                do
                    nReady = ::poll(&p, 1, kFirstAnswerTimeoutMs);
                while (nReady < 0 && errno == EINTR);
                socklen_t nLength = sizeof nError;
                if (nReady <= 0)
                    nError = nReady == 0 ? ETIMEDOUT : errno;
                else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &nError, &nLength) != 0)
                    nError = errno;
            }
        }
        if (nError != 0)
        {
            ::close(fd);
            return nError;
        }
        ::fcntl(fd, F_SETFL, nFlags);
        // The channel's messages are requests and answers of a few hundred bytes: a message
        // held back until the peer acknowledges the one before (which it delays) would cost
        // every request tens of milliseconds.
        const int nOn = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
        auto pSocket = std::make_shared<CEngineSocket>(fd);
        m_pLast = pSocket;
        pConnection = std::move(pSocket);
        return 0;
    }

    int Listen(int, int, std::shared_ptr<IByteListener>&) override { return EOPNOTSUPP; }

    // The descriptor of the last connection made, while the channel holds it.
    int LastDescriptor() const
    {
        const auto pSocket = m_pLast.lock();
        return pSocket ? pSocket->Descriptor() : -1;
    }

private:
    std::weak_ptr<CEngineSocket> m_pLast;
};


std::shared_ptr<IByteStream> WrapSocket(int fd)
{
    return std::make_shared<CEngineSocket>(fd);
}

bool EngineRandom(unsigned char* pData, std::size_t nSize)
{
    while (nSize > 0)
    {
        const ssize_t n = ::getrandom(pData, nSize, 0);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        pData += n;
        nSize -= std::size_t(n);
    }
    return true;
}

CCommunicatorImpl::CCommunicatorImpl() : CCommunicatorImpl(std::make_shared<CEngineSockets>()) {}

CCommunicatorImpl::CCommunicatorImpl(std::shared_ptr<CEngineSockets> pSockets)
    : CCommunicatorT(pSockets), m_pSockets(std::move(pSockets))
{
}

CCommunicatorImpl::~CCommunicatorImpl() = default;

QM::DbgChannel::EHandshake CCommunicatorImpl::Authenticate(const std::string& sKey, int nTimeoutMs)
{
    return QM::DbgChannel::RunEngineHandshake(Channel(), sKey, &EngineRandom, nTimeoutMs);
}

int CCommunicatorImpl::Descriptor()
{
    return m_pSockets->LastDescriptor();
}

} // namespace QM::Stepper::Engine
