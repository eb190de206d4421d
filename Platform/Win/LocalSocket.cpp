#include "Win/LocalSocket.h"

#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Folders.h"
#include "Win/Sync.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

struct CLocalServer::SImpl
{
    std::wstring sName;
    std::size_t nMaxMessage = 0;
    std::string sSocketPath;
    CFd lock;
    CFd listener;
    Handler handler;
    std::unique_ptr<QSocketNotifier> pNotifier;
    bool bServing = false;
    bool bStopAfterServing = false;

    void ServeReady()
    {
        // One connection at a time; a handler that runs a nested loop does not serve another
        // meanwhile. A handler that stops the serving has the notifier go once it returns.
        pNotifier->setEnabled(false);
        bServing = true;
        while (listener.Get() >= 0 && !bStopAfterServing && ServeOne() != EServed::None)
        {
        }
        bServing = false;
        if (bStopAfterServing || listener.Get() < 0)
        {
            // We are inside the notifier's own signal: it goes once the loop is back.
            bStopAfterServing = false;
            pNotifier.release()->deleteLater();
        }
        else
            pNotifier->setEnabled(true);
    }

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
    m_p->pNotifier = std::make_unique<QSocketNotifier>(m_p->listener.Get(), QSocketNotifier::Read);
    SImpl* pImpl = m_p.get();
    QObject::connect(m_p->pNotifier.get(), &QSocketNotifier::activated, [pImpl] { pImpl->ServeReady(); });
}

void CLocalServer::StopServing()
{
    if (m_p->bServing)
        m_p->bStopAfterServing = true; // the notifier is the one calling us
    else
        m_p->pNotifier.reset();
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
                                            unsigned nTimeoutMs, std::size_t nMaxReply)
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
            if (!bNotYet || Remaining(nDeadline) == 0)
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
