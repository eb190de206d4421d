#pragma once
// Outside programs, started from an argument vector (never through a shell),
// with optional pipes to their standard streams.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Win
{

struct SProcessOptions
{
    // aArgs[0] is the program: a path with '/' is used as it stands (relative to the
    // caller's current folder), a bare name is looked up on PATH.
    std::vector<std::wstring> aArgs;
    std::wstring sWorkingFolder; // empty: the caller's current folder
    // Added to (or replacing in) the caller's environment.
    std::vector<std::pair<std::wstring, std::wstring>> aEnvironment;
    bool bPipeStdin = false;  // otherwise the child reads /dev/null
    bool bPipeStdout = false; // otherwise the child writes where the caller does
    bool bPipeStderr = false;
    // The child's standard error goes where its standard output goes (the output pipe when
    // there is one), so the two arrive in the order the child wrote them; bPipeStderr is then
    // ignored.
    bool bMergeStderr = false;
    // The child leads a session of its own: it has no controlling terminal, so a program that
    // would ask the terminal for a password fails instead of waiting. Kill() still reaches
    // everything it started (the session's process group).
    bool bNewSession = false;
};

struct SProcessResult
{
    int nExitCode = -1;     // the exit status; 128 + signal when a signal ended the child
    int nSignal = 0;        // the signal that ended the child, 0 when it exited
    bool bTimedOut = false; // the child was killed because the time ran out
    std::string sOut;
    std::string sErr;
};

class CProcess
{
public:
    CProcess() = default;
    // A child still running is killed and reaped, so no zombie and no descriptor is left.
    ~CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Throws Win::CSystemError when the program cannot be found or started.
    void Start(const SProcessOptions& options);

    bool IsStarted() const { return m_nPid > 0; }
    int GetPid() const { return m_nPid; }

    // Writes all bytes to the child's standard input (waiting while its pipe is full).
    // False when the child closed its input.
    bool WriteStdin(std::string_view data);
    // Writes what the pipe takes now without waiting: the count written, -1 once the input is closed.
    long WriteStdinAvailable(std::string_view data);
    void CloseStdin();

    // Appends what the child wrote within the time to *pOut and *pErr (either may be null
    // to leave that stream unread). False once every piped output stream has ended.
    bool ReadOutput(std::string* pOut, std::string* pErr, unsigned nTimeoutMs);

    // What ReadOutputUntil saw.
    struct SOutputEvents
    {
        bool bEnded = false;  // the output pipe has reached its end (or there is none)
        bool bExited = false; // the child has ended (Wait() then collects it at once)
        bool bWoken = false;  // Wake() was called
    };
    // For a reader of a long run that must also hear from other threads: waits up to the time
    // (INFINITE: no limit) until the standard output pipe has bytes or ends, the child ends or
    // Wake() is called, then appends what the pipe holds to sOut, at most nMaxBytes. Standard
    // error is not read here (merge it into the output).
    SOutputEvents ReadOutputUntil(std::string& sOut, unsigned nTimeoutMs, std::size_t nMaxBytes);
    // Any thread, once started: the ReadOutputUntil under way, or the next one, returns at once.
    void Wake();
    // Sends the signal to the child's process group, the child itself included while it is not
    // collected; nothing once no process of the group is left. On the thread that collects the
    // child (Wait), as GroupRuns.
    void SignalGroup(int nSignal);
    // Whether a process of the child's group still runs. A member that has ended and waits to be
    // collected by its parent (an orphan of an init that does not collect) runs nothing and does
    // not count.
    bool GroupRuns() const;

    // True when the child has ended within the time (it is then reaped).
    bool Wait(unsigned nTimeoutMs);
    bool IsRunning();
    // Kills the child and everything it started (its process group).
    void Kill();
    // Valid after Wait() returned true.
    int GetExitCode() const { return m_nExitCode; }
    int GetTermSignal() const { return m_nSignal; }

    // Lets the child run on after this object is gone; it is reaped in the background.
    void Detach();

private:
    void CloseFd(int& fd);
    bool Reap(bool bBlock);

    int m_nPid = -1;
    int m_fdIn = -1;
    int m_fdOut = -1;
    int m_fdErr = -1;
    int m_fdWake = -1; // an eventfd for Wake(), made by Start
    int m_fdPid = -1;  // a pidfd of the child, made by the first ReadOutputUntil
    int m_nExitCode = -1;
    int m_nSignal = 0;
    bool m_bReaped = false;
};

// Starts the program aArgs[0] (as SProcessOptions takes it) with the other arguments, never through
// a shell, and lets it run on by itself: a browser or another desktop program the user works in.
// False when there is no program or it cannot be started.
bool StartDetachedProgram(const std::vector<std::wstring>& aArgs);

// Runs a program to its end: writes sInput to its standard input, collects its output
// and kills it when nTimeoutMs (INFINITE for none) runs out.
// Throws Win::CSystemError when the program cannot be started.
SProcessResult RunProcess(SProcessOptions options, std::string_view sInput = {},
                          unsigned nTimeoutMs = 0xFFFFFFFFu);

// What RunProcess does: replaceable so that tests record the programs a component runs and
// answer for them instead of starting them.
using ProcessRunner = std::function<SProcessResult(const SProcessOptions& options, std::string_view sInput,
                                                   unsigned nTimeoutMs)>;
// Installs a runner for RunProcess and returns the one it replaces. An empty function restores
// the real run.
ProcessRunner SetProcessRunner(ProcessRunner runner);

// Whether this process runs with the super-user's rights (effective user id 0).
bool RunsAsSuperUser();
// The real user id of this process (the user who started it).
unsigned RealUserId();

// The most memory this process has held resident so far, in bytes, as the kernel counts it
// (VmHWM of /proc/self/status); 0 when the kernel does not say.
unsigned long long PeakResidentBytes();

// The processors the calling thread may run on (its affinity, which a thread inherits from the
// one that made it and a process from the program that started it, as taskset sets it), at
// least 1. A count of the machine's cores would be wrong on a machine restricted to a few.
unsigned UsableProcessorCount();

// The full path of a program found on PATH (or in sPath when given), or nothing.
std::optional<std::wstring> FindProgram(const std::wstring& sName, const std::wstring* pPath = nullptr);

// This process's identifier.
int CurrentProcessId();
// Whether a process of that identifier runs (another user's counts).
bool ProcessExists(int nPid);

} // namespace Win
