#include "Quillmere/Crash/CrashReport.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/ICrashBackup.h"
#include "Logger/Logger.h"
#include "Quillmere/Crash/CrashWriter.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

extern char** environ;

namespace QM::Crash
{

namespace Detail
{
// Defined beside the pure-virtual handler; referenced here so the linker always takes it.
void LinkPureCallHandler();
} // namespace Detail

using namespace Detail;

namespace
{

constexpr const char* kBuildVersion = "5.10.1";
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT, SIGSYS};
constexpr std::size_t kPathSize = 4096;
constexpr int kMaxNoticeArgs = 8;
constexpr int kMaxSources = 16;
constexpr std::size_t kMessageSize = 2048;
// The handler's own stack: a stack overflow leaves none on the thread's stack,
// and the names and backups run on it too.
constexpr std::size_t kAltStackSize = 1u << 20;

// Everything a handler needs, made before any crash.
struct SState
{
    std::atomic<bool> bInstalled{false};
    std::atomic<bool> bInCrash{false};
    char aszLogPath[2][kPathSize] = {};
    std::atomic<int> nLogIndex{0};
    char aszNotice[kMaxNoticeArgs][kPathSize] = {};
    int nNoticeArgs = 0;
    char* apNoticeArgv[kMaxNoticeArgs + 3] = {};
    char szMessage[kMessageSize] = {};
    int nBackupSeconds = 5;
    SModule aModules[kMaxModules];
    int nModules = 0;
    void* aFrames[kMaxFrames] = {};
    int nFrames = 0;
    std::atomic<QM::SDK::ICrashBackupSource*> apSources[kMaxSources] = {};
};

SState g_state;
std::mutex g_settingsMutex;
alignas(16) char g_aAltStack[kAltStackSize];

// --- safe pieces -------------------------------------------------------------------------------

void CopyText(char* pDest, std::size_t nSize, const char* pSource)
{
    std::size_t n = 0;
    for (; pSource[n] && n + 1 < nSize; ++n)
        pDest[n] = pSource[n];
    pDest[n] = '\0';
}

int OpenLog()
{
    const char* pszPath = g_state.aszLogPath[g_state.nLogIndex.load()];
    if (!*pszPath)
        return -1;
    int nFd;
    do
        nFd = ::open(pszPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    while (nFd < 0 && errno == EINTR);
    return nFd;
}

timespec Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

void Sleep(long nMilliseconds)
{
    timespec t{nMilliseconds / 1000, (nMilliseconds % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR)
    {
    }
}

void SetDefaultHandlers()
{
    struct sigaction sa
    {
    };
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int nSignal : kFatalSignals)
        sigaction(nSignal, &sa, nullptr);
}

// Ends the process by the signal itself, so its parent sees how it died.
[[noreturn]] void Die(int nSignal)
{
    SetDefaultHandlers();
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, nSignal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(nSignal);
    _exit(128 + nSignal);
}

// Runs fn in a copy of the process and ends the copy when it outlives the
// limit. The copy has only this thread: a lock some other thread held at the
// crash stays held there, which the limit turns into a lost backup instead of
// a hung program. _Fork runs no fork handlers, so it is safe in a signal handler.
void RunLimited(void (*fn)(), int nSeconds)
{
    const pid_t pid = _Fork();
    if (pid < 0)
        return;
    if (pid == 0)
    {
        SetDefaultHandlers();
        alarm(unsigned(nSeconds) + 1); // a backstop should the parent be gone
        fn();
        _exit(0);
    }
    timespec deadline = Now();
    deadline.tv_sec += nSeconds;
    for (;;)
    {
        int nStatus = 0;
        const pid_t r = waitpid(pid, &nStatus, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return;
        const timespec now = Now();
        if (now.tv_sec > deadline.tv_sec ||
            (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec))
        {
            kill(pid, SIGKILL);
            while (waitpid(pid, &nStatus, 0) < 0 && errno == EINTR)
            {
            }
            return;
        }
        Sleep(10);
    }
}

void WriteNamedStackAndBackups()
{
    BackupModifiedDocuments();
    const int nFd = OpenLog();
    if (nFd < 0)
        return;
    {
        CSafeWriter w(nFd);
        w.Put("\nStack with names ::");
        PutStack(w, g_state.aFrames, g_state.nFrames, g_state.aModules, g_state.nModules, true);
    }
    ::close(nFd);
}

// The notice comes from a program of its own, started detached: a window
// shown from a crashed process could hang on the very thing that crashed.
void SpawnNotice()
{
    if (g_state.nNoticeArgs == 0)
        return;
    int n = 0;
    for (; n < g_state.nNoticeArgs; ++n)
        g_state.apNoticeArgv[n] = g_state.aszNotice[n];
    g_state.apNoticeArgv[n++] = g_state.aszLogPath[g_state.nLogIndex.load()];
    if (g_state.szMessage[0])
        g_state.apNoticeArgv[n++] = g_state.szMessage;
    g_state.apNoticeArgv[n] = nullptr;

    const pid_t pid = _Fork();
    if (pid != 0)
        return;
    setsid();
    const int nNull = ::open("/dev/null", O_RDWR);
    if (nNull >= 0)
    {
        dup2(nNull, 0);
        dup2(nNull, 1);
        dup2(nNull, 2);
    }
    close_range(3, ~0u, 0);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    execve(g_state.apNoticeArgv[0], g_state.apNoticeArgv, environ);
    _exit(127);
}

// What follows the report in every handler.
void AfterReport()
{
    RunLimited(&WriteNamedStackAndBackups, g_state.nBackupSeconds);
    SpawnNotice();
}

// The first frame of the faulting code: backtrace starts in the handler.
int FirstFrameAt(std::uintptr_t nPc)
{
    for (int i = 0; i < g_state.nFrames; ++i)
        if (reinterpret_cast<std::uintptr_t>(g_state.aFrames[i]) == nPc)
            return i;
    return 0;
}

void TakeStack(int nSkipTo)
{
    const int nFirst = nSkipTo;
    if (nFirst > 0)
    {
        for (int i = nFirst; i < g_state.nFrames; ++i)
            g_state.aFrames[i - nFirst] = g_state.aFrames[i];
        g_state.nFrames -= nFirst;
    }
}

const char* KindLine(int nSignal, const siginfo_t* pInfo, std::uintptr_t nSp)
{
    const int nCode = pInfo ? pInfo->si_code : 0;
    switch (nSignal)
    {
    case SIGSEGV:
    {
        // A fault right below the stack pointer is the stack running out. Only
        // a fault the kernel reports (code above 0) carries an address; a
        // signal sent by a process carries its sender instead.
        const auto nFault = pInfo && nCode > 0 ? reinterpret_cast<std::uintptr_t>(pInfo->si_addr) : 0;
        if (nSp && nFault && nFault + 65536 >= nSp && nFault <= nSp + 4096)
            return "\n\n!!EXCEPTION_STACK_OVERFLOW!!\n\n";
        return "\n\n!!EXCEPTION_ACCESS_VIOLATION!!\n\n";
    }
    case SIGBUS:
        return nCode == BUS_ADRALN ? "\n\n!!EXCEPTION_DATATYPE_MISALIGNMENT!!\n\n"
                                   : "\n\n!!EXCEPTION_IN_PAGE_ERROR!!\n\n";
    case SIGILL:
        return nCode == ILL_PRVOPC || nCode == ILL_PRVREG ? "\n\n!!EXCEPTION_PRIV_INSTRUCTION!!\n\n"
                                                          : "\n\n!!EXCEPTION_ILLEGAL_INSTRUCTION!!\n\n";
    case SIGTRAP:
        return nCode == TRAP_TRACE ? "\n\n!!EXCEPTION_SINGLE_STEP!!\n\n" : "\n\n!!EXCEPTION_BREAKPOINT!!\n\n";
    case SIGFPE:
        switch (nCode)
        {
        case FPE_INTDIV:
            return "\n\n!!EXCEPTION_INT_DIVIDE_BY_ZERO!!\n\n";
        case FPE_INTOVF:
            return "\n\n!!EXCEPTION_INT_OVERFLOW!!\n\n";
        case FPE_FLTDIV:
            return "\n\n!!EXCEPTION_FLT_DIVIDE_BY_ZERO!!\n\n";
        case FPE_FLTOVF:
            return "\n\n!!EXCEPTION_FLT_OVERFLOW!!\n\n";
        case FPE_FLTUND:
            return "\n\n!!EXCEPTION_FLT_UNDERFLOW!!\n\n";
        case FPE_FLTRES:
            return "\n\n!!EXCEPTION_FLT_INEXACT_RESULT!!\n\n";
        case FPE_FLTINV:
            return "\n\n!!EXCEPTION_FLT_INVALID_OPERATION!!\n\n";
        case FPE_FLTSUB:
            return "\n\n!!EXCEPTION_ARRAY_BOUNDS_EXCEEDED!!\n\n";
        default:
            break;
        }
        break;
    default:
        break;
    }
    return "\n\n!!USER EXEPTION!!\n\n";
}

void ProgramCounter(const void* pContext, std::uintptr_t& nPc, std::uintptr_t& nSp)
{
    nPc = nSp = 0;
    if (!pContext)
        return;
    const auto* pUc = static_cast<const ucontext_t*>(pContext);
#if defined(__x86_64__)
    nPc = std::uintptr_t(pUc->uc_mcontext.gregs[REG_RIP]);
    nSp = std::uintptr_t(pUc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    nPc = std::uintptr_t(pUc->uc_mcontext.pc);
    nSp = std::uintptr_t(pUc->uc_mcontext.sp);
#else
    (void)pUc;
#endif
}

// A second fatal signal while a report is being written: from another thread
// (the handler blocks the fatal signals on its own thread, so its own fault
// ends the process at once). That thread waits for the report to end the process.
[[noreturn]] void WaitForTheReport(int nSignal)
{
    for (int i = 0; i < (g_state.nBackupSeconds + 10) * 100; ++i)
        Sleep(10);
    Die(nSignal);
}

void OnFatalSignal(int nSignal, siginfo_t* pInfo, void* pContext)
{
    if (g_state.bInCrash.exchange(true))
        WaitForTheReport(nSignal);
    std::uintptr_t nPc = 0, nSp = 0;
    ProgramCounter(pContext, nPc, nSp);
    g_state.nFrames = backtrace(g_state.aFrames, kMaxFrames);
    TakeStack(FirstFrameAt(nPc));
    g_state.nModules = ReadModules(g_state.aModules, kMaxModules);

    const int nFd = OpenLog();
    if (nFd >= 0)
    {
        QM::Log::CSpecialFuncStackUnwind::DumpForCrash(nFd);
        {
            CSafeWriter w(nFd);
            w.Put("\n\ncrash on address :: ").Hex(nPc).Put("\n");
            w.Put("Crash in ");
            PutCrashModule(w, g_state.aModules, g_state.nModules, nPc);
            w.Put("\n");
            PutModules(w, g_state.aModules, g_state.nModules);
            w.Put(KindLine(nSignal, pInfo, nSp));
        }
        {
            CSafeWriter w(nFd);
            PutStack(w, g_state.aFrames, g_state.nFrames, g_state.aModules, g_state.nModules, false);
        }
        ::close(nFd);
    }
    AfterReport();
    Die(nSignal);
}

// The report of std::terminate and of a pure-virtual call: no fault address,
// the stack from where it was called.
void ReportWithoutFault(const char* pszFirstLine, const char* pszKind)
{
    g_state.nFrames = backtrace(g_state.aFrames, kMaxFrames);
    TakeStack(g_state.nFrames > 2 ? 2 : 0); // the handler's own frames
    g_state.nModules = ReadModules(g_state.aModules, kMaxModules);
    const int nFd = OpenLog();
    if (nFd < 0)
        return;
    QM::Log::CSpecialFuncStackUnwind::DumpForCrash(nFd);
    {
        CSafeWriter w(nFd);
        if (pszFirstLine)
            w.Put(pszFirstLine);
        PutModules(w, g_state.aModules, g_state.nModules);
        if (pszKind)
            w.Put(pszKind);
    }
    {
        CSafeWriter w(nFd);
        PutStack(w, g_state.aFrames, g_state.nFrames, g_state.aModules, g_state.nModules, false);
        if (g_state.szMessage[0])
            w.Put("\nException: ").Put(g_state.szMessage).Put("\n");
    }
    ::close(nFd);
}

// The message of the exception being handled. Not a signal handler: the
// exception object is still alive and may be asked.
void TakeExceptionMessage()
{
    try
    {
        if (std::exception_ptr p = std::current_exception())
            std::rethrow_exception(p);
    }
    catch (const QM::Base::CException& e)
    {
        CopyText(g_state.szMessage, kMessageSize, Win::ToUtf8(e.GetMessage()).c_str());
    }
    catch (const std::exception& e)
    {
        CopyText(g_state.szMessage, kMessageSize, e.what());
    }
    catch (...)
    {
    }
}

[[noreturn]] void OnTerminate()
{
    if (g_state.bInCrash.exchange(true))
        WaitForTheReport(SIGABRT);
    TakeExceptionMessage();
    ReportWithoutFault(nullptr, "\n\n!!USER EXEPTION!!\n\n");
    AfterReport();
    Die(SIGABRT);
}

std::string ToOs(const std::wstring& s)
{
    try
    {
        return Win::ToOsPath(s);
    }
    catch (const std::exception&)
    {
        return Win::ToUtf8(s);
    }
}

// The name of the function holding the address, undecorated; "" when unknown.
std::string FunctionName(std::uintptr_t nAddress)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(nAddress), &info) || !info.dli_sname)
        return std::string();
    int nStatus = 0;
    char* pszName = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &nStatus);
    std::string sName = nStatus == 0 && pszName ? pszName : info.dli_sname;
    std::free(pszName);
    return sName;
}

} // namespace

// --- the writer ------------------------------------------------------------------------------------

namespace Detail
{

CSafeWriter& CSafeWriter::Put(const char* psz)
{
    return Put(psz, std::strlen(psz));
}

CSafeWriter& CSafeWriter::Put(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        if (m_nUsed == sizeof m_aBuffer)
            Flush();
        m_aBuffer[m_nUsed++] = p[i];
    }
    return *this;
}

CSafeWriter& CSafeWriter::Hex(std::uintptr_t n)
{
    char sz[18] = {'0', 'x'};
    for (int i = 0; i < 16; ++i)
        sz[2 + i] = "0123456789abcdef"[(n >> ((15 - i) * 4)) & 15];
    return Put(sz, sizeof sz);
}

void CSafeWriter::Flush()
{
    if (m_pString)
        m_pString->append(m_aBuffer, m_nUsed);
    else
    {
        std::size_t nDone = 0;
        while (nDone < m_nUsed)
        {
            const ssize_t n = ::write(m_nFd, m_aBuffer + nDone, m_nUsed - nDone);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // best effort: a full disk loses the rest of this section
            nDone += std::size_t(n);
        }
    }
    m_nUsed = 0;
}

namespace
{

std::uintptr_t ParseHex(const char*& p)
{
    std::uintptr_t n = 0;
    for (;; ++p)
    {
        const char c = *p;
        if (c >= '0' && c <= '9')
            n = n * 16 + std::uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            n = n * 16 + std::uintptr_t(c - 'a' + 10);
        else
            return n;
    }
}

const char* SkipField(const char* p)
{
    while (*p == ' ')
        ++p;
    while (*p && *p != ' ')
        ++p;
    return p;
}

// Whether the mapping starts with the ELF mark. Only a readable mapping at the start of its file
// is looked at; reading it cannot fault.
bool StartsWithElfMark(std::uintptr_t nStart, const char* pszPerms, std::uintptr_t nOffset)
{
    if (nOffset != 0 || pszPerms[0] != 'r')
        return false;
    const auto* p = reinterpret_cast<const volatile unsigned char*>(nStart);
    return p[0] == 0x7F && p[1] == 'E' && p[2] == 'L' && p[3] == 'F';
}

} // namespace

void EndModules(SModule* aModules, int& nCount)
{
    if (nCount > 0 && !aModules[nCount - 1].bCode)
        --nCount;
}

void AddMapsLine(const char* pszLine, SModule* aModules, int nMax, int& nCount, bool bProbeElf)
{
    const char* p = pszLine;
    const std::uintptr_t nStart = ParseHex(p);
    if (*p++ != '-')
        return;
    const std::uintptr_t nEnd = ParseHex(p);
    while (*p == ' ')
        ++p;
    char szPerms[5] = {};
    for (int i = 0; i < 4 && *p && *p != ' '; ++i)
        szPerms[i] = *p++;
    while (*p == ' ')
        ++p;
    const std::uintptr_t nOffset = ParseHex(p);
    for (int i = 0; i < 2; ++i)
        p = SkipField(p); // dev, inode
    while (*p == ' ')
        ++p;
    if (*p != '/' && std::strcmp(p, "[vdso]") != 0)
        return; // anonymous memory, the heap, stacks
    const bool bExecutable = szPerms[2] == 'x';
    std::uint64_t nHash = 14695981039346656037ull;
    const char* pszBase = p;
    for (const char* q = p; *q; ++q)
    {
        nHash = (nHash ^ std::uint8_t(*q)) * 1099511628211ull;
        if (*q == '/')
            pszBase = q + 1;
    }
    // A file is mapped in several pieces, one after another.
    if (nCount > 0 && aModules[nCount - 1].nPathHash == nHash)
    {
        SModule& last = aModules[nCount - 1];
        last.nStart = nStart < last.nStart ? nStart : last.nStart;
        last.nEnd = nEnd > last.nEnd ? nEnd : last.nEnd;
        last.bCode = last.bCode || bExecutable;
        return;
    }
    // The file before held only data: this one takes its place.
    EndModules(aModules, nCount);
    if (nCount >= nMax)
        return;
    SModule& module = aModules[nCount++];
    module.nStart = nStart;
    module.nEnd = nEnd;
    module.nPathHash = nHash;
    module.bCode = bExecutable || (bProbeElf && StartsWithElfMark(nStart, szPerms, nOffset));
    CopyText(module.szName, sizeof module.szName, pszBase);
}

int ReadModules(SModule* aModules, int nMax)
{
    int nFd;
    do
        nFd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    while (nFd < 0 && errno == EINTR);
    if (nFd < 0)
        return 0;
    int nCount = 0;
    char aChunk[4096];
    char szLine[kPathSize + 256];
    std::size_t nLine = 0;
    for (;;)
    {
        const ssize_t n = ::read(nFd, aChunk, sizeof aChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
        {
            if (aChunk[i] == '\n')
            {
                szLine[nLine] = '\0';
                AddMapsLine(szLine, aModules, nMax, nCount, true);
                nLine = 0;
            }
            else if (nLine + 1 < sizeof szLine)
                szLine[nLine++] = aChunk[i];
        }
    }
    if (nLine > 0)
    {
        szLine[nLine] = '\0';
        AddMapsLine(szLine, aModules, nMax, nCount, true);
    }
    ::close(nFd);
    EndModules(aModules, nCount);
    return nCount;
}

int FindModule(const SModule* aModules, int nCount, std::uintptr_t nAddress)
{
    int nFound = -1;
    for (int i = 0; i < nCount; ++i)
        if (nAddress >= aModules[i].nStart && nAddress <= aModules[i].nEnd)
            nFound = i;
    return nFound;
}

void PutCrashModule(CSafeWriter& w, const SModule* aModules, int nCount, std::uintptr_t nAddress)
{
    if (nAddress == 0)
        return;
    const int i = FindModule(aModules, nCount, nAddress);
    if (i < 0)
        return;
    w.Put("Module name:: ").Put(aModules[i].szName).Put(" ; ");
    w.Put(" Offset ").Hex(nAddress - aModules[i].nStart).Put(";");
}

void PutModuleLine(CSafeWriter& w, const SModule& module)
{
    w.Put("Module name:: ").Put(module.szName).Put(" ; ");
    w.Put("Start Addr :: ").Hex(module.nStart).Put(" ; End Addr ").Hex(module.nEnd).Put(";\n");
}

void PutModules(CSafeWriter& w, const SModule* aModules, int nCount)
{
    w.Put("Program build version in ").Put(kBuildVersion).Put("\n");
    w.Put("Modules ::\n");
    for (int i = 0; i < nCount; ++i)
        PutModuleLine(w, aModules[i]);
}

void PutStack(CSafeWriter& w, void* const* aFrames, int nFrames, const SModule* aModules, int nModules,
              bool bNames)
{
    w.Put("\nBEGIN UNWINDE STACK\n");
    for (int i = 0; i < nFrames; ++i)
    {
        const auto nPc = reinterpret_cast<std::uintptr_t>(aFrames[i]);
        if (nPc == 0)
            continue;
        w.Put("stack record:: ");
        // Below the first frame the addresses are return addresses: the call lies just before.
        if (bNames)
        {
            const std::string sName = FunctionName(i == 0 ? nPc : nPc - 1);
            w.Put(sName.c_str(), sName.size());
        }
        w.Put(" ;; module -- ");
        const int nModule = FindModule(aModules, nModules, nPc);
        if (nModule >= 0)
            w.Put(aModules[nModule].szName);
        w.Put("  ; ").Hex(nPc).Put("\n");
    }
    w.Put("\nEND UNWINDE STACK\n");
}

bool IsInstalled()
{
    return g_state.bInstalled;
}

void ReportPureCall()
{
    if (g_state.bInCrash.exchange(true))
        WaitForTheReport(SIGABRT);
    ReportWithoutFault("PureVirtualFuncCallExeption!!!\n", nullptr);
    AfterReport();
    Die(SIGABRT);
}

} // namespace Detail

// --- installation ----------------------------------------------------------------------------------

void InstallCrashHandlers(const SCrashSettings& settings)
{
    std::lock_guard lock(g_settingsMutex);
    LinkPureCallHandler();
    SetCrashLogPath(settings.sLogPath);
    g_state.nNoticeArgs = 0;
    for (const std::wstring& sArg : settings.aNoticeCommand)
        if (g_state.nNoticeArgs < kMaxNoticeArgs)
            CopyText(g_state.aszNotice[g_state.nNoticeArgs++], kPathSize, ToOs(sArg).c_str());
    g_state.nBackupSeconds = settings.nBackupSeconds > 0 ? settings.nBackupSeconds : 1;
    if (g_state.bInstalled.exchange(true))
        return;

    // backtrace loads the unwinder on its first call, which allocates: never
    // let that first call be the one in a crash.
    void* aWarm[2];
    backtrace(aWarm, 2);

    stack_t altStack{};
    altStack.ss_sp = g_aAltStack;
    altStack.ss_size = sizeof g_aAltStack;
    sigaltstack(&altStack, nullptr);

    struct sigaction sa
    {
    };
    sa.sa_sigaction = &OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Every fatal signal is held while the report is written, so a fault inside it ends the process at once.
    sigemptyset(&sa.sa_mask);
    for (int nSignal : kFatalSignals)
        sigaddset(&sa.sa_mask, nSignal);
    for (int nSignal : kFatalSignals)
        sigaction(nSignal, &sa, nullptr);
    std::set_terminate(&OnTerminate);
}

bool AreCrashHandlersInstalled()
{
    return g_state.bInstalled;
}

void SetCrashLogPath(const std::wstring& sPath)
{
    // The handler reads the slot the index names; the other one is written and then named.
    static std::mutex s_mutex;
    std::lock_guard lock(s_mutex);
    const int nNext = 1 - g_state.nLogIndex.load();
    CopyText(g_state.aszLogPath[nNext], kPathSize, ToOs(sPath).c_str());
    g_state.nLogIndex = nNext;
}

bool AddBackupSource(QM::SDK::ICrashBackupSource* pSource)
{
    for (auto& slot : g_state.apSources)
    {
        QM::SDK::ICrashBackupSource* pEmpty = nullptr;
        if (slot.compare_exchange_strong(pEmpty, pSource))
            return true;
    }
    return false;
}

void RemoveBackupSource(QM::SDK::ICrashBackupSource* pSource)
{
    for (auto& slot : g_state.apSources)
    {
        QM::SDK::ICrashBackupSource* pExpected = pSource;
        slot.compare_exchange_strong(pExpected, nullptr);
    }
}

int BackupModifiedDocuments()
{
    int nWritten = 0;
    for (auto& slot : g_state.apSources)
    {
        QM::SDK::ICrashBackupSource* pSource = slot.load();
        if (!pSource)
            continue;
        try
        {
            pSource->ForEachTextDocument(
                [&nWritten](QM::SDK::ICrashBackupDocument& document)
                {
                    try
                    {
                        if (!document.IsModified())
                            return;
                        const std::wstring sPath = document.GetPathName();
                        if (sPath.empty())
                            return;
                        document.SaveToFile(sPath + L".qmback");
                        ++nWritten;
                    }
                    catch (...)
                    {
                        // One document that cannot be saved does not stop the others.
                    }
                });
        }
        catch (...)
        {
        }
    }
    return nWritten;
}

// --- outside a crash -------------------------------------------------------------------------------

std::string BuildModuleList(std::uintptr_t nAddress, std::vector<std::string>& aLines)
{
    std::vector<SModule> aModules(kMaxModules);
    const int nCount = ReadModules(aModules.data(), kMaxModules);
    for (int i = 0; i < nCount; ++i)
    {
        std::string sLine;
        {
            CSafeWriter w(-1, &sLine);
            PutModuleLine(w, aModules[std::size_t(i)]);
        }
        aLines.push_back(std::move(sLine));
    }
    std::string sCrashModule;
    {
        CSafeWriter w(-1, &sCrashModule);
        PutCrashModule(w, aModules.data(), nCount, nAddress);
    }
    return sCrashModule;
}

void WriteCrashDump(const std::wstring& sPath, QM::Editor::IDocBuffer* pBuffer)
{
    std::string sReport = "Stack state\n";
    {
        std::vector<SModule> aModules(kMaxModules);
        const int nModules = ReadModules(aModules.data(), kMaxModules);
        void* aFrames[kMaxFrames];
        const int nFrames = backtrace(aFrames, kMaxFrames);
        CSafeWriter w(-1, &sReport);
        PutModules(w, aModules.data(), nModules);
        // From the caller on: this function's own frame says nothing.
        PutStack(w, aFrames + (nFrames > 1 ? 1 : 0), nFrames > 1 ? nFrames - 1 : nFrames, aModules.data(),
                 nModules, true);
    }
    if (pBuffer)
    {
        sReport += "DOCCONTENT\n";
        sReport += Win::ToUtf8(pBuffer->GetText(L"\n") + L"\n");
        sReport += "\nENDDOCCONTENT\n";
    }
    try
    {
        Win::CFile file(sPath, Win::CFile::EMode::Append);
        file.Write(sReport);
        file.Close();
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, "Cannot write the crash dump: " + std::string(e.what()));
    }
}

} // namespace QM::Crash
