#include "Win/LocalSocket.h"

#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Folders.h"
#include "Win/Sync.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Win
{

namespace
{

// How long one connection may take to deliver its request or take its answer,
// so that a peer that stalls cannot hold the listener up.
constexpr unsigned kExchangeMs = 2000;

class CFd
{
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() { Reset(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A folder that only this user may use: owned by us, a real folder, no access for others.
bool IsPrivateFolder(const std::string& sPath)
{
    struct stat st
    {
    };
    return ::lstat(sPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string FileStem(const std::wstring& sName)
{
    std::string sStem;
    for (const wchar_t c : sName)
    {
        const bool bPlain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                            (c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'_';
        sStem += bPlain ? char(c) : '_';
    }
    if (sStem.empty() || sStem[0] == '.')
        sStem.insert(0, 1, '_');
    return sStem;
}

sockaddr_un SocketAddress(const std::string& sPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (sPath.size() >= sizeof(address.sun_path))
        throw CSystemError("The socket path is too long: " + sPath, ENAMETOOLONG);
    std::memcpy(address.sun_path, sPath.c_str(), sPath.size() + 1);
    return address;
}

bool PeerIsThisUser(int fd)
{
    ucred cred{};
    socklen_t nLength = sizeof(cred);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &nLength) == 0 && nLength == sizeof(cred) &&
           cred.uid == ::geteuid();
}

std::uint64_t Remaining(std::uint64_t nDeadline)
{
    const std::uint64_t nNow = GetTickCount64();
    return nNow < nDeadline ? nDeadline - nNow : 0;
}

// Waits for the events on fd until the deadline; false when the time ran out or the peer went.
bool WaitFor(int fd, short nEvents, std::uint64_t nDeadline)
{
    for (;;)
    {
        pollfd p{fd, nEvents, 0};
        const int n = ::poll(&p, 1, int(Remaining(nDeadline)));
        if (n > 0)
            return (p.revents & nEvents) != 0 || (p.revents & POLLHUP) != 0;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Moves all nSize bytes in (recv) or out (send) before the deadline; false when the time ran
// out or the peer went.
bool TransferAll(int fd, char* pData, std::size_t nSize, bool bSend, std::uint64_t nDeadline)
{
    while (nSize > 0)
    {
        if (!WaitFor(fd, bSend ? POLLOUT : POLLIN, nDeadline))
            return false;
        const ssize_t n = bSend ? ::send(fd, pData, nSize, MSG_DONTWAIT | MSG_NOSIGNAL)
                                : ::recv(fd, pData, nSize, MSG_DONTWAIT);
        if (n == 0 && !bSend)
            return false;
        if (n < 0)
        {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        pData += n;
        nSize -= std::size_t(n);
    }
    return true;
}

bool ReadAll(int fd, char* pData, std::size_t nSize, std::uint64_t nDeadline)
{
    return TransferAll(fd, pData, nSize, false, nDeadline);
}

bool WriteAll(int fd, const char* pData, std::size_t nSize, std::uint64_t nDeadline)
{
    return TransferAll(fd, const_cast<char*>(pData), nSize, true, nDeadline); // send only reads it
}

bool WriteMessage(int fd, const std::string& sMessage, std::uint64_t nDeadline)
{
    if (sMessage.size() > 0xFFFFFFFFu)
        return false;
    const auto nSize = std::uint32_t(sMessage.size());
    const char header[4] = {char(nSize & 0xFF), char((nSize >> 8) & 0xFF), char((nSize >> 16) & 0xFF),
                            char((nSize >> 24) & 0xFF)};
    return WriteAll(fd, header, sizeof header, nDeadline) &&
           WriteAll(fd, sMessage.data(), sMessage.size(), nDeadline);
}

std::optional<std::string> ReadMessage(int fd, std::size_t nMax, std::uint64_t nDeadline)
{
    unsigned char header[4];
    if (!ReadAll(fd, reinterpret_cast<char*>(header), sizeof header, nDeadline))
        return std::nullopt;
    const std::uint32_t nSize = std::uint32_t(header[0]) | (std::uint32_t(header[1]) << 8) |
                                (std::uint32_t(header[2]) << 16) | (std::uint32_t(header[3]) << 24);
    if (nSize > nMax)
        return std::nullopt;
    std::string sMessage(nSize, '\0');
    if (!ReadAll(fd, sMessage.data(), nSize, nDeadline))
        return std::nullopt;
    return sMessage;
}

std::string SocketPathOf(const std::wstring& sName)
{
    return ToUtf8(GetUserRuntimeFolder()) + "/" + FileStem(sName) + ".socket";
}

} // namespace

std::wstring GetUserRuntimeFolder()
{
    const char* pszUserData = std::getenv("QM_USER_DATA");
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    if ((!pszUserData || !*pszUserData) && pszRuntime && pszRuntime[0] == '/' && IsPrivateFolder(pszRuntime))
        return FromUtf8(pszRuntime);
    const std::string sFolder = ToUtf8(EnsureUserDataFolder()) + "/run";
    if (::mkdir(sFolder.c_str(), 0700) != 0 && errno != EEXIST)
        throw CSystemError("Cannot create the folder " + sFolder, errno);
    if (!IsPrivateFolder(sFolder))
        throw CSystemError("The folder " + sFolder + " is not private to this user");
    return FromUtf8(sFolder);
}

namespace
{

// One connection of the message loop's serving: read without blocking as its bytes come, answered
// once whole, dropped when it takes longer than kExchangeMs.
struct SConnection
{
    CFd fd;
    std::string sData;             // the request as far as it came (with its byte count), then the answer
    std::size_t nExpected = 4;     // bytes of the whole request once its byte count is in
    std::size_t nSent = 0;         // bytes of the answer sent so far
    // Whole requests wait for the handler however long it takes; reading and writing have a deadline.
    enum class EState
    {
        Reading,
        WithHandler,
        Writing
    } eState = EState::Reading;
    std::uint64_t nDeadline = 0;
    std::unique_ptr<QSocketNotifier> pNotifier;
};

// A notifier may be the one whose signal runs now: it goes once the loop is back.
void Dispose(std::unique_ptr<QSocketNotifier>& pNotifier)
{
    if (!pNotifier)
        return;
    pNotifier->setEnabled(false);
    QObject::disconnect(pNotifier.get(), nullptr, nullptr, nullptr);
    pNotifier.release()->deleteLater();
}

} // namespace

struct CLocalServer::SImpl
{
    // Connections served at once from the message loop; more wait in the listen queue.
    static constexpr std::size_t kMaxConnections = 64;

    std::wstring sName;
    std::size_t nMaxMessage = 0;
    std::string sSocketPath;
    CFd lock;
    CFd listener;
    Handler handler;
    std::unique_ptr<QSocketNotifier> pNotifier;
    std::unique_ptr<QTimer> pSweep;
    std::list<std::unique_ptr<SConnection>> aConnections;
    std::deque<SConnection*> aWhole; // requests that came whole, in arrival order
    bool bInHandler = false;
    bool bStopAfterHandler = false;

    // --- serving from the message loop: nothing here waits for a peer ---

    void Start()
    {
        pNotifier = std::make_unique<QSocketNotifier>(listener.Get(), QSocketNotifier::Read);
        QObject::connect(pNotifier.get(), &QSocketNotifier::activated, [this] { AcceptWaiting(); });
        pSweep = std::make_unique<QTimer>();
        pSweep->setInterval(100);
        QObject::connect(pSweep.get(), &QTimer::timeout, [this] { DropLate(); });
    }

    void Stop()
    {
        if (bInHandler)
        {
            // The handler's connection is still in use; nothing new is taken meanwhile.
            bStopAfterHandler = true;
            if (pNotifier)
                pNotifier->setEnabled(false);
            return;
        }
        Dispose(pNotifier);
        if (pSweep)
        {
            pSweep->stop();
            QObject::disconnect(pSweep.get(), nullptr, nullptr, nullptr);
            pSweep.release()->deleteLater();
        }
        aWhole.clear();
        while (!aConnections.empty())
            Drop(aConnections.front().get());
    }

    void AcceptWaiting()
    {
        while (listener.Get() >= 0)
        {
            CFd fd(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (fd.Get() < 0)
                return;
            if (!PeerIsThisUser(fd.Get()) || aConnections.size() >= kMaxConnections)
                continue;
            auto pConnection = std::make_unique<SConnection>();
            SConnection* p = pConnection.get();
            p->fd.Reset(fd.Release());
            p->nDeadline = GetTickCount64() + kExchangeMs;
            p->pNotifier = std::make_unique<QSocketNotifier>(p->fd.Get(), QSocketNotifier::Read);
            QObject::connect(p->pNotifier.get(), &QSocketNotifier::activated, [this, p] { Read(p); });
            aConnections.push_back(std::move(pConnection));
            if (!pSweep->isActive())
                pSweep->start();
            Read(p); // what came with the connection
        }
    }

    void Read(SConnection* p)
    {
        for (;;)
        {
            const std::size_t nWant = p->nExpected - p->sData.size();
            char buf[4096];
            const ssize_t n = ::recv(p->fd.Get(), buf, std::min(nWant, sizeof buf), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR))
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return; // the rest comes later
            if (n <= 0)
            {
                Drop(p); // the peer went, or the socket failed
                return;
            }
            p->sData.append(buf, std::size_t(n));
            if (p->sData.size() == 4 && p->nExpected == 4)
            {
                const auto* h = reinterpret_cast<const unsigned char*>(p->sData.data());
                const std::uint32_t nSize = std::uint32_t(h[0]) | (std::uint32_t(h[1]) << 8) |
                                            (std::uint32_t(h[2]) << 16) | (std::uint32_t(h[3]) << 24);
                if (nSize > nMaxMessage)
                {
                    Drop(p); // refused unread
                    return;
                }
                p->nExpected = 4 + std::size_t(nSize);
            }
            if (p->sData.size() == p->nExpected)
            {
                p->pNotifier->setEnabled(false);
                p->eState = SConnection::EState::WithHandler;
                aWhole.push_back(p);
                AnswerWhole();
                return;
            }
        }
    }

    // Hands the whole requests to the handler one at a time: one that runs a nested loop (a
    // dialog) has the requests that come meanwhile answered once it returns.
    void AnswerWhole()
    {
        if (bInHandler)
            return;
        bInHandler = true;
        while (!aWhole.empty())
        {
            SConnection* p = aWhole.front();
            aWhole.pop_front();
            std::optional<std::string> reply;
            if (handler)
            {
                try
                {
                    reply = handler(p->sData.substr(4));
                }
                catch (...)
                {
                    // Dropped unanswered.
                }
            }
            if (!reply || reply->size() > 0xFFFFFFFFu)
            {
                Drop(p);
                continue;
            }
            const auto nSize = std::uint32_t(reply->size());
            p->sData = {char(nSize & 0xFF), char((nSize >> 8) & 0xFF), char((nSize >> 16) & 0xFF),
                        char((nSize >> 24) & 0xFF)};
            p->sData += *reply;
            p->nSent = 0;
            p->nDeadline = GetTickCount64() + kExchangeMs;
            p->eState = SConnection::EState::Writing;
            Write(p);
        }
        bInHandler = false;
        if (bStopAfterHandler)
        {
            bStopAfterHandler = false;
            Stop();
        }
    }

    void Write(SConnection* p)
    {
        while (p->nSent < p->sData.size())
        {
            const ssize_t n = ::send(p->fd.Get(), p->sData.data() + p->nSent, p->sData.size() - p->nSent,
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                // The peer reads slowly: the rest goes when it has room.
                if (!p->pNotifier || p->pNotifier->type() != QSocketNotifier::Write)
                {
                    Dispose(p->pNotifier);
                    p->pNotifier = std::make_unique<QSocketNotifier>(p->fd.Get(), QSocketNotifier::Write);
                    QObject::connect(p->pNotifier.get(), &QSocketNotifier::activated, [this, p] { Write(p); });
                }
                return;
            }
            if (n <= 0)
                break;
            p->nSent += std::size_t(n);
        }
        Drop(p); // answered (or the peer went)
    }

    void DropLate()
    {
        const std::uint64_t nNow = GetTickCount64();
        for (auto it = aConnections.begin(); it != aConnections.end();)
        {
            SConnection* p = (it++)->get();
            if (nNow >= p->nDeadline && p->eState != SConnection::EState::WithHandler)
                Drop(p);
        }
        if (aConnections.empty() && pSweep)
            pSweep->stop();
    }

    void Drop(SConnection* p)
    {
        std::erase(aWhole, p);
        Dispose(p->pNotifier);
        aConnections.remove_if([p](const std::unique_ptr<SConnection>& q) { return q.get() == p; });
    }

    // --- serving on the calling thread, waiting for each peer (ServePending) ---

    enum class EServed
    {
        None,
        Dropped,
        Answered,
    };

    // Accepts one waiting connection and answers it.
    EServed ServeOne()
    {
        CFd connection(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.Get() < 0)
            return EServed::None;
        return Answer(connection.Get()) ? EServed::Answered : EServed::Dropped;
    }

    bool Answer(int fd)
    {
        if (!PeerIsThisUser(fd))
            return false;
        const std::uint64_t nDeadline = GetTickCount64() + kExchangeMs;
        const auto request = ReadMessage(fd, nMaxMessage, nDeadline);
        if (!request || !handler)
            return false;
        std::string sReply;
        try
        {
            sReply = handler(*request);
        }
        catch (...)
        {
            return false;
        }
        return WriteMessage(fd, sReply, GetTickCount64() + kExchangeMs);
    }
};

CLocalServer::CLocalServer(std::wstring sName, std::size_t nMaxMessage) : m_p(std::make_unique<SImpl>())
{
    m_p->sName = std::move(sName);
    m_p->nMaxMessage = nMaxMessage;
}

CLocalServer::~CLocalServer()
{
    Release();
}

bool CLocalServer::Claim()
{
    if (IsClaimed())
        return true;
    const std::string sFolder = ToUtf8(GetUserRuntimeFolder());
    const std::string sStem = sFolder + "/" + FileStem(m_p->sName);
    m_p->sSocketPath = sStem + ".socket";
    const sockaddr_un address = SocketAddress(m_p->sSocketPath);

    // The lock file is never inherited by the programs this process starts, or they would keep
    // the name claimed after it ends.
    CFd lock(::open((sStem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.Get() < 0)
        throw CSystemError("Cannot open the lock file " + sStem + ".lock", errno);
    while (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            throw CSystemError("Cannot lock " + sStem + ".lock", errno);
    }

    // Whatever socket is there was left by a holder that has ended: ours replaces it.
    if (::unlink(m_p->sSocketPath.c_str()) != 0 && errno != ENOENT)
        throw CSystemError("Cannot remove the old socket " + m_p->sSocketPath, errno);
    CFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.Get() < 0)
        throw CSystemError("Cannot create a local socket", errno);
    if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw CSystemError("Cannot bind the socket " + m_p->sSocketPath, errno);
    ::chmod(m_p->sSocketPath.c_str(), 0600);
    if (::listen(listener.Get(), 16) != 0)
    {
        const int nError = errno;
        ::unlink(m_p->sSocketPath.c_str());
        throw CSystemError("Cannot listen on " + m_p->sSocketPath, nError);
    }
    m_p->lock.Reset(lock.Release());
    m_p->listener.Reset(listener.Release());
    return true;
}

bool CLocalServer::IsClaimed() const
{
    return m_p->listener.Get() >= 0;
}

void CLocalServer::Release()
{
    StopServing();
    if (m_p->listener.Get() >= 0)
    {
        // Remove the socket while the claim is still held, so it cannot be a newer holder's.
        ::unlink(m_p->sSocketPath.c_str());
        m_p->listener.Reset();
    }
    m_p->lock.Reset();
}

void CLocalServer::SetHandler(Handler handler)
{
    m_p->handler = std::move(handler);
}

void CLocalServer::StartServing()
{
    if (m_p->pNotifier || !IsClaimed())
        return;
    m_p->Start();
}

void CLocalServer::StopServing()
{
    m_p->Stop();
}

int CLocalServer::ServePending(unsigned nTimeoutMs)
{
    int nAnswered = 0;
    bool bAny = false;
    const std::uint64_t nDeadline = GetTickCount64() + nTimeoutMs;
    while (IsClaimed())
    {
        const SImpl::EServed served = m_p->ServeOne();
        if (served != SImpl::EServed::None)
        {
            bAny = true;
            nAnswered += served == SImpl::EServed::Answered ? 1 : 0;
            continue;
        }
        if (bAny || !WaitFor(m_p->listener.Get(), POLLIN, nDeadline))
            break;
    }
    return nAnswered;
}

std::wstring CLocalServer::GetSocketPath() const
{
    return FromUtf8(m_p->sSocketPath);
}

std::optional<std::string> SendLocalRequest(const std::wstring& sName, const std::string& sRequest,
                                            unsigned nTimeoutMs, std::size_t nMaxReply, bool bWaitForListener)
{
    const std::uint64_t nDeadline = GetTickCount64() + nTimeoutMs;
    std::string sPath;
    try
    {
        sPath = SocketPathOf(sName);
        const sockaddr_un address = SocketAddress(sPath);
        for (;;)
        {
            CFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (fd.Get() < 0)
                return std::nullopt;
            if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            {
                if (!PeerIsThisUser(fd.Get()) || !WriteMessage(fd.Get(), sRequest, nDeadline))
                    return std::nullopt;
                return ReadMessage(fd.Get(), nMaxReply, nDeadline);
            }
            const int nError = errno;
            const bool bNotYet =
                nError == ENOENT || nError == ECONNREFUSED || nError == EAGAIN || nError == EINTR;
            if (!bNotYet || !bWaitForListener || Remaining(nDeadline) == 0)
                return std::nullopt;
            Sleep(50);
        }
    }
    catch (const CSystemError&)
    {
        return std::nullopt;
    }
}

} // namespace Win
