#include "Win/Process.h"

#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Sync.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <dirent.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

extern char** environ;

namespace Win
{

namespace
{

// Closes a descriptor on every path out of a scope unless released.
struct SFd
{
    int fd = -1;
    SFd() = default;
    SFd(const SFd&) = delete;
    SFd& operator=(const SFd&) = delete;
    ~SFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int Release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

void MakePipe(SFd& readEnd, SFd& writeEnd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw CSystemError("Cannot create a pipe", errno);
    readEnd.fd = fds[0];
    writeEnd.fd = fds[1];
}

void SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

bool IsExecutableFile(const std::string& sPath)
{
    struct stat st
    {
    };
    return ::stat(sPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(sPath.c_str(), X_OK) == 0;
}

std::string CurrentFolder()
{
    std::string s(4096, '\0');
    while (!::getcwd(s.data(), s.size()))
    {
        if (errno != ERANGE)
            throw CSystemError("Cannot read the current folder", errno);
        s.resize(s.size() * 2);
    }
    s.resize(std::strlen(s.c_str()));
    return s;
}

int RemainingMs(std::uint64_t nDeadline)
{
    if (nDeadline == UINT64_MAX)
        return -1;
    const std::uint64_t now = GetTickCount64();
    return now >= nDeadline ? 0 : int(std::min<std::uint64_t>(nDeadline - now, 1u << 30));
}

std::uint64_t DeadlineOf(unsigned nTimeoutMs)
{
    return nTimeoutMs == INFINITE ? UINT64_MAX : GetTickCount64() + nTimeoutMs;
}

// Reads what is there from a non-blocking descriptor; closes it at end of stream.
void Drain(int& fd, std::string* pSink)
{
    char buf[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
        {
            if (pSink)
                pSink->append(buf, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        ::close(fd); // end of stream or a read error: this stream is over
        fd = -1;
        return;
    }
}

} // namespace

std::optional<std::wstring> FindProgram(const std::wstring& sName, const std::wstring* pPath)
{
    if (sName.empty())
        return std::nullopt;
    if (sName.find(L'/') != std::wstring::npos)
        return IsExecutableFile(ToUtf8(sName)) ? std::optional(sName) : std::nullopt;
    std::string sPath;
    if (pPath)
        sPath = ToUtf8(*pPath);
    else if (const char* p = std::getenv("PATH"))
        sPath = p;
    else
        sPath = "/usr/local/bin:/usr/bin:/bin";
    const std::string sFile = ToUtf8(sName);
    std::size_t nStart = 0;
    while (nStart <= sPath.size())
    {
        std::size_t nEnd = sPath.find(':', nStart);
        if (nEnd == std::string::npos)
            nEnd = sPath.size();
        std::string sDir = sPath.substr(nStart, nEnd - nStart);
        if (sDir.empty())
            sDir = ".";
        const std::string sCandidate = sDir + "/" + sFile;
        if (IsExecutableFile(sCandidate))
            return FromUtf8(sCandidate);
        nStart = nEnd + 1;
    }
    return std::nullopt;
}

CProcess::~CProcess()
{
    if (m_nPid > 0 && !m_bReaped)
    {
        Kill();
        Reap(true);
    }
    CloseFd(m_fdIn);
    CloseFd(m_fdOut);
    CloseFd(m_fdErr);
    CloseFd(m_fdWake);
    CloseFd(m_fdPid);
}

void CProcess::CloseFd(int& fd)
{
    if (fd >= 0)
    {
        ::close(fd);
        fd = -1;
    }
}

void CProcess::Start(const SProcessOptions& options)
{
    if (m_nPid > 0)
        throw CSystemError("The process object is already in use");
    if (options.aArgs.empty() || options.aArgs[0].empty())
        throw CSystemError("No program to start", EINVAL);

    // The environment: the caller's, with the additions replacing equal names.
    std::map<std::string, std::string> env;
    for (char** p = environ; p && *p; ++p)
    {
        const std::string s(*p);
        const auto eq = s.find('=');
        if (eq != std::string::npos)
            env[s.substr(0, eq)] = s.substr(eq + 1);
    }
    for (const auto& [name, value] : options.aEnvironment)
    {
        if (name.empty() || name.find(L'=') != std::wstring::npos)
            throw CSystemError("Invalid environment variable name '" + ToUtf8(name) + "'", EINVAL);
        env[ToUtf8(name)] = ToUtf8(value);
    }

    // Resolve the program here, with the child's PATH: the child must do nothing but exec.
    std::wstring sProgram = options.aArgs[0];
    if (sProgram.find(L'/') != std::wstring::npos)
    {
        if (sProgram[0] != L'/')
            sProgram = FromUtf8(CurrentFolder()) + L"/" + sProgram;
        if (!IsExecutableFile(ToUtf8(sProgram)))
            throw CSystemError("Cannot start '" + ToUtf8(options.aArgs[0]) + "'", ENOENT);
    }
    else
    {
        const auto it = env.find("PATH");
        const std::wstring sPath =
            it != env.end() ? FromUtf8(it->second) : std::wstring(L"/usr/local/bin:/usr/bin:/bin");
        const auto found = FindProgram(sProgram, &sPath);
        if (!found)
            throw CSystemError("Cannot start '" + ToUtf8(sProgram) + "': program not found on PATH", ENOENT);
        sProgram = *found;
    }

    std::vector<std::string> aArgStrings;
    for (const auto& a : options.aArgs)
        aArgStrings.push_back(ToUtf8(a));
    std::vector<char*> argv;
    for (auto& a : aArgStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> aEnvStrings;
    for (const auto& [name, value] : env)
        aEnvStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : aEnvStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    SFd inRead, inWrite, outRead, outWrite, errRead, errWrite, devNull;
    if (options.bPipeStdin)
        MakePipe(inRead, inWrite);
    else
    {
        devNull.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (devNull.fd < 0)
            throw CSystemError("Cannot open /dev/null", errno);
    }
    if (options.bPipeStdout)
        MakePipe(outRead, outWrite);
    // Merged standard error goes where the output goes, so it has no pipe of its own.
    const bool bErrPipe = options.bPipeStderr && !options.bMergeStderr;
    if (bErrPipe)
        MakePipe(errRead, errWrite);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    struct SCleanup
    {
        posix_spawn_file_actions_t* a;
        posix_spawnattr_t* t;
        ~SCleanup()
        {
            posix_spawn_file_actions_destroy(a);
            posix_spawnattr_destroy(t);
        }
    } cleanup{&actions, &attr};

    // dup2 clears close-on-exec on the target, so only these three are inherited.
    posix_spawn_file_actions_adddup2(&actions, options.bPipeStdin ? inRead.fd : devNull.fd, 0);
    if (options.bPipeStdout)
        posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
    if (options.bMergeStderr)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else if (bErrPipe)
        posix_spawn_file_actions_adddup2(&actions, errWrite.fd, 2);
    // Descriptors other libraries opened without close-on-exec must not leak into the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string sFolder;
    if (!options.sWorkingFolder.empty())
    {
        sFolder = ToUtf8(options.sWorkingFolder);
        posix_spawn_file_actions_addchdir_np(&actions, sFolder.c_str());
    }

    // Its own process group, so that Kill() reaches whatever the child starts; default
    // signal handling and an empty signal mask whatever the caller's threads use.
    sigset_t empty, all;
    sigemptyset(&empty);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A session leader is the leader of its process group too.
    short nFlags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.bNewSession)
        nFlags |= POSIX_SPAWN_SETSID;
    else
    {
        posix_spawnattr_setpgroup(&attr, 0);
        nFlags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, nFlags);

    const std::string sProgramBytes = ToUtf8(sProgram);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, sProgramBytes.c_str(), &actions, &attr, argv.data(), envp.data());
    if (rc != 0)
    {
        std::string sWhat = "Cannot start '" + ToUtf8(options.aArgs[0]) + "'";
        if (!sFolder.empty())
            sWhat += " in '" + sFolder + "'";
        throw CSystemError(sWhat, rc);
    }

    m_nPid = pid;
    m_bReaped = false;
    m_nExitCode = -1;
    m_nSignal = 0;
    m_fdIn = inWrite.Release();
    m_fdOut = outRead.Release();
    m_fdErr = errRead.Release();
    CloseFd(m_fdWake);
    CloseFd(m_fdPid);
    m_fdWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    for (const int fd : {m_fdIn, m_fdOut, m_fdErr})
        if (fd >= 0)
            SetNonBlocking(fd);
}

long CProcess::WriteStdinAvailable(std::string_view data)
{
    if (m_fdIn < 0)
        return -1;
    if (data.empty())
        return 0;
    // A write to a pipe whose reader is gone raises SIGPIPE, which would end the caller:
    // block it for this thread and swallow the one the write raised.
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    ssize_t n;
    do
        n = ::write(m_fdIn, data.data(), data.size());
    while (n < 0 && errno == EINTR);
    const int err = errno;
    if (n < 0 && err == EPIPE)
    {
        timespec zero{0, 0};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (n >= 0)
        return long(n);
    if (err == EAGAIN || err == EWOULDBLOCK)
        return 0;
    CloseFd(m_fdIn); // the child does not read any more
    return -1;
}

bool CProcess::WriteStdin(std::string_view data)
{
    while (!data.empty())
    {
        const long n = WriteStdinAvailable(data);
        if (n < 0)
            return false;
        if (n == 0)
        {
            pollfd p{m_fdIn, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

void CProcess::CloseStdin()
{
    CloseFd(m_fdIn);
}

bool CProcess::ReadOutput(std::string* pOut, std::string* pErr, unsigned nTimeoutMs)
{
    const std::uint64_t nDeadline = DeadlineOf(nTimeoutMs);
    bool bGotSome = false;
    while (m_fdOut >= 0 || m_fdErr >= 0)
    {
        pollfd fds[2];
        nfds_t n = 0;
        if (m_fdOut >= 0)
            fds[n++] = {m_fdOut, POLLIN, 0};
        if (m_fdErr >= 0)
            fds[n++] = {m_fdErr, POLLIN, 0};
        const int nWait = bGotSome ? 0 : RemainingMs(nDeadline);
        const int rc = ::poll(fds, n, nWait);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            break;
        for (nfds_t i = 0; i < n; ++i)
        {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == m_fdOut)
                Drain(m_fdOut, pOut);
            else
                Drain(m_fdErr, pErr);
        }
        bGotSome = true;
    }
    return m_fdOut >= 0 || m_fdErr >= 0;
}

CProcess::SOutputEvents CProcess::ReadOutputUntil(std::string& sOut, unsigned nTimeoutMs, std::size_t nMaxBytes)
{
    SOutputEvents events;
    if (m_nPid <= 0)
    {
        events.bEnded = events.bExited = true;
        return events;
    }
    if (m_fdPid < 0 && !m_bReaped)
    {
        m_fdPid = int(::syscall(SYS_pidfd_open, m_nPid, 0));
        // A long run's output waits in a larger pipe while the reader takes it in large reads: a
        // fast writer then blocks and wakes the reader far less often (the system may refuse the
        // size; the default stays then).
        if (m_fdOut >= 0)
            ::fcntl(m_fdOut, F_SETPIPE_SZ, 1 << 20);
    }
    const std::uint64_t nDeadline = DeadlineOf(nTimeoutMs);
    for (;;)
    {
        pollfd fds[3];
        nfds_t n = 0;
        int iOut = -1, iPid = -1, iWake = -1;
        if (m_fdOut >= 0)
        {
            iOut = int(n);
            fds[n++] = {m_fdOut, POLLIN, 0};
        }
        if (m_fdPid >= 0)
        {
            iPid = int(n);
            fds[n++] = {m_fdPid, POLLIN, 0};
        }
        if (m_fdWake >= 0)
        {
            iWake = int(n);
            fds[n++] = {m_fdWake, POLLIN, 0};
        }
        int nWait = RemainingMs(nDeadline);
        // Without a pidfd (an old kernel) the child's end is looked for now and then.
        if (m_fdPid < 0 && !m_bReaped)
            nWait = nWait < 0 ? 50 : std::min(nWait, 50);
        const int rc = ::poll(fds, n, nWait);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            throw CSystemError("Cannot wait for the output of a program", errno);
        if (iWake >= 0 && fds[iWake].revents)
        {
            std::uint64_t nCount;
            while (::read(m_fdWake, &nCount, sizeof nCount) > 0)
            {
            }
            events.bWoken = true;
        }
        if (iPid >= 0 && fds[iPid].revents)
            events.bExited = true;
        else if (m_fdPid < 0)
            events.bExited = m_bReaped || !IsRunning();
        if (iOut >= 0 && fds[iOut].revents)
        {
            std::size_t nRead = 0;
            while (m_fdOut >= 0 && nRead < nMaxBytes)
            {
                const std::size_t nOld = sOut.size();
                const std::size_t nBlock = std::min<std::size_t>(nMaxBytes - nRead, 65536);
                sOut.resize(nOld + nBlock);
                const ssize_t r = ::read(m_fdOut, sOut.data() + nOld, nBlock);
                sOut.resize(nOld + std::size_t(std::max<ssize_t>(r, 0)));
                if (r > 0)
                {
                    nRead += std::size_t(r);
                    continue;
                }
                if (r < 0 && errno == EINTR)
                    continue;
                if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                CloseFd(m_fdOut); // end of stream or a read error: the output is over
            }
        }
        events.bEnded = m_fdOut < 0;
        if (rc > 0 || events.bExited || RemainingMs(nDeadline) == 0)
            return events;
    }
}

void CProcess::Wake()
{
    if (m_fdWake >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_fdWake, &one, sizeof one);
    }
}

void CProcess::SignalGroup(int nSignal)
{
    if (m_nPid <= 0)
        return;
    // Once the child is collected its number stays the group's only while a member is left.
    if (m_bReaped && !GroupRuns())
        return;
    ::kill(-m_nPid, nSignal);
    if (!m_bReaped)
        ::kill(m_nPid, nSignal);
}

bool CProcess::GroupRuns() const
{
    if (m_nPid <= 0)
        return false;
    if (::kill(-m_nPid, 0) < 0 && errno == ESRCH)
        return false;
    DIR* pDir = ::opendir("/proc");
    if (!pDir)
        return true;
    bool bLive = false;
    while (dirent* pEntry = ::readdir(pDir))
    {
        const char* pszName = pEntry->d_name;
        if (*pszName < '0' || *pszName > '9')
            continue;
        const std::string sPath = std::string("/proc/") + pszName + "/stat";
        const int fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char szStat[512];
        const ssize_t n = ::read(fd, szStat, sizeof szStat - 1);
        ::close(fd);
        if (n <= 0)
            continue;
        szStat[n] = 0;
        // "pid (name) state ppid pgrp ...": the name may hold blanks and brackets.
        const char* pAfter = std::strrchr(szStat, ')');
        char cState = 0;
        int nParent = 0, nGroup = 0;
        if (pAfter && std::sscanf(pAfter + 1, " %c %d %d", &cState, &nParent, &nGroup) == 3 && nGroup == m_nPid &&
            cState != 'Z' && cState != 'X')
        {
            bLive = true;
            break;
        }
    }
    ::closedir(pDir);
    return bLive;
}

bool CProcess::Reap(bool bBlock)
{
    if (m_nPid <= 0)
        return false;
    if (m_bReaped)
        return true;
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(m_nPid, &status, bBlock ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    if (r < 0)
    {
        // Someone else reaped it (a SIGCHLD handler of another library): the status is lost.
        m_bReaped = true;
        m_nExitCode = -1;
        return true;
    }
    m_bReaped = true;
    if (WIFEXITED(status))
        m_nExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
    {
        m_nSignal = WTERMSIG(status);
        m_nExitCode = 128 + m_nSignal;
    }
    return true;
}

bool CProcess::Wait(unsigned nTimeoutMs)
{
    if (m_nPid <= 0)
        return false;
    if (Reap(false))
        return true;
    if (nTimeoutMs == INFINITE)
        return Reap(true);
    // A pidfd becomes readable when the child ends, so the wait needs no polling.
    const int pidfd = int(::syscall(SYS_pidfd_open, m_nPid, 0));
    const std::uint64_t nDeadline = DeadlineOf(nTimeoutMs);
    if (pidfd >= 0)
    {
        SFd guard;
        guard.fd = pidfd;
        for (;;)
        {
            pollfd p{pidfd, POLLIN, 0};
            const int rc = ::poll(&p, 1, RemainingMs(nDeadline));
            if (rc < 0 && errno == EINTR)
                continue;
            break;
        }
        return Reap(false);
    }
    while (!Reap(false))
    {
        const int nLeft = RemainingMs(nDeadline);
        if (nLeft == 0)
            return false;
        Sleep(unsigned(std::min(nLeft, 10)));
    }
    return true;
}

bool CProcess::IsRunning()
{
    return m_nPid > 0 && !Reap(false);
}

void CProcess::Kill()
{
    if (m_nPid <= 0 || m_bReaped)
        return;
    // The group first (children of the child), then the child itself in case it left the group.
    ::kill(-m_nPid, SIGKILL);
    ::kill(m_nPid, SIGKILL);
}

void CProcess::Detach()
{
    if (m_nPid > 0 && !m_bReaped)
    {
        const pid_t pid = m_nPid;
        std::thread(
            [pid]
            {
                int status;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
                {
                }
            })
            .detach();
    }
    m_bReaped = true;
    CloseFd(m_fdIn);
    CloseFd(m_fdOut);
    CloseFd(m_fdErr);
    CloseFd(m_fdPid);
}

bool StartDetachedProgram(const std::vector<std::wstring>& aArgs)
{
    if (aArgs.empty() || aArgs.front().empty())
        return false;
    CProcess process;
    SProcessOptions options;
    options.aArgs = aArgs;
    try
    {
        process.Start(options);
    }
    catch (const CSystemError&)
    {
        return false;
    }
    process.Detach();
    return true;
}

namespace
{

CCriticalSection g_runnerLock;
ProcessRunner g_runner;

} // namespace

bool RunsAsSuperUser()
{
    return ::geteuid() == 0;
}

unsigned RealUserId()
{
    return unsigned(::getuid());
}

unsigned long long PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string sLine;
    while (std::getline(status, sLine))
        if (sLine.rfind("VmHWM:", 0) == 0)
            return std::strtoull(sLine.c_str() + 6, nullptr, 10) * 1024;
    return 0;
}

unsigned UsableProcessorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        if (const int n = CPU_COUNT(&allowed); n > 0)
            return unsigned(n);
    // More processors than the set holds, or no answer: the machine's count is the best left.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

ProcessRunner SetProcessRunner(ProcessRunner runner)
{
    CSingleLock lock(g_runnerLock);
    std::swap(g_runner, runner);
    return runner;
}

SProcessResult RunProcess(SProcessOptions options, std::string_view sInput, unsigned nTimeoutMs)
{
    ProcessRunner runner;
    {
        CSingleLock lock(g_runnerLock);
        runner = g_runner;
    }
    if (runner)
        return runner(options, sInput, nTimeoutMs);
    options.bPipeStdin = !sInput.empty();
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    CProcess process;
    process.Start(options);
    SProcessResult result;
    const std::uint64_t nDeadline = DeadlineOf(nTimeoutMs);
    std::string_view pending = sInput;
    if (pending.empty())
        process.CloseStdin();
    bool bOutputOpen = true;
    while (bOutputOpen || !pending.empty())
    {
        if (!pending.empty())
        {
            // Only what the pipe takes now: a child that writes a lot before it reads
            // must find us reading, not blocked in a write.
            const long n = process.WriteStdinAvailable(pending);
            if (n < 0)
                pending = {};
            else
                pending.remove_prefix(std::size_t(n));
            if (pending.empty())
                process.CloseStdin();
        }
        const int nLeft = RemainingMs(nDeadline);
        if (nLeft == 0)
        {
            result.bTimedOut = true;
            break;
        }
        const unsigned nSlice = pending.empty() ? (nLeft < 0 ? 200u : unsigned(std::min(nLeft, 200))) : 10u;
        if (bOutputOpen)
            bOutputOpen = process.ReadOutput(&result.sOut, &result.sErr, nSlice);
        else if (!pending.empty())
            Sleep(nSlice);
    }
    if (result.bTimedOut)
    {
        process.Kill();
        process.Wait(INFINITE);
    }
    else if (!process.Wait(nDeadline == UINT64_MAX ? INFINITE
                                                   : unsigned(std::max(RemainingMs(nDeadline), 0))))
    {
        result.bTimedOut = true;
        process.Kill();
        process.Wait(INFINITE);
    }
    result.nExitCode = process.GetExitCode();
    result.nSignal = process.GetTermSignal();
    return result;
}

int CurrentProcessId()
{
    return static_cast<int>(::getpid());
}

bool ProcessExists(int nPid)
{
    return nPid > 0 && (::kill(nPid, 0) == 0 || errno == EPERM);
}

} // namespace Win
