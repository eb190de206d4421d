#include "Win/Fault.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace Win
{

namespace
{

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT, SIGSYS};
constexpr std::size_t kLineSize = 4096 + 256;
// The handler's own stack: a stack overflow leaves none on the thread's stack,
// and what the handler runs afterwards runs on it too.
constexpr std::size_t kAltStackSize = 1u << 20;
alignas(16) char g_aAltStack[kAltStackSize];
FaultHandler g_pfnHandler = nullptr;

timespec Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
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

void OnFatalSignal(int nSignal, siginfo_t* pInfo, void* pContext)
{
    SFault fault;
    fault.nSignal = nSignal;
    ProgramCounter(pContext, fault.nPc, fault.nSp);
    fault.pszKind = KindLine(nSignal, pInfo, fault.nSp);
    if (g_pfnHandler)
        g_pfnHandler(fault);
    EndByFault(nSignal);
}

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

void CopyText(char* pDest, std::size_t nSize, const char* pSource) noexcept
{
    std::size_t n = 0;
    for (; pSource[n] && n + 1 < nSize; ++n)
        pDest[n] = pSource[n];
    pDest[n] = '\0';
}

void EndModules(SModule* aModules, int& nCount) noexcept
{
    if (nCount > 0 && !aModules[nCount - 1].bCode)
        --nCount;
}

void AddMapsLine(const char* pszLine, SModule* aModules, int nMax, int& nCount, bool bProbeElf) noexcept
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

int ReadModules(SModule* aModules, int nMax) noexcept
{
    int nFd;
    do
        nFd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    while (nFd < 0 && errno == EINTR);
    if (nFd < 0)
        return 0;
    int nCount = 0;
    char aChunk[4096];
    char szLine[kLineSize];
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

int CaptureStack(void** aFrames, int nMax) noexcept
{
    return backtrace(aFrames, nMax);
}

void WarmUpStackCapture() noexcept
{
    void* aWarm[2];
    backtrace(aWarm, 2);
}

namespace
{

// The name in the file's own symbol table (".symtab", there unless the file was stripped) of the
// function holding nOffset. dladdr reads only the names a file exports, and the component modules
// export almost none: without this a crash report would name no function inside them.
std::string FileSymbolName(const char* pszFile, std::uintptr_t nOffset)
{
    const int fd = open(pszFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    struct stat st
    {
    };
    void* pMap = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof(Elf64_Ehdr)))
        pMap = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (pMap == MAP_FAILED)
        return std::string();
    const auto nSize = static_cast<std::size_t>(st.st_size);
    const auto* pBytes = static_cast<const unsigned char*>(pMap);
    // Every table is checked against the file's size: the file may have been replaced since it
    // was loaded, and a crash report must not crash.
    const auto fits = [nSize](std::uint64_t nOff, std::uint64_t nLen) {
        return nOff <= nSize && nLen <= nSize - nOff;
    };
    std::string sFound;
    Elf64_Ehdr header;
    std::memcpy(&header, pBytes, sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
        header.e_shentsize == sizeof(Elf64_Shdr) &&
        fits(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)))
    {
        const auto section = [&](std::size_t n) {
            Elf64_Shdr s;
            std::memcpy(&s, pBytes + header.e_shoff + n * sizeof(Elf64_Shdr), sizeof s);
            return s;
        };
        for (std::size_t n = 0; n < header.e_shnum && sFound.empty(); ++n)
        {
            const Elf64_Shdr symtab = section(n);
            if (symtab.sh_type != SHT_SYMTAB || symtab.sh_entsize != sizeof(Elf64_Sym) ||
                symtab.sh_link >= header.e_shnum || !fits(symtab.sh_offset, symtab.sh_size))
                continue;
            const Elf64_Shdr strtab = section(symtab.sh_link);
            if (!fits(strtab.sh_offset, strtab.sh_size))
                continue;
            const char* pszStrings = reinterpret_cast<const char*>(pBytes + strtab.sh_offset);
            for (std::size_t i = 0; i < symtab.sh_size / sizeof(Elf64_Sym); ++i)
            {
                Elf64_Sym sym;
                std::memcpy(&sym, pBytes + symtab.sh_offset + i * sizeof(Elf64_Sym), sizeof sym);
                if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF ||
                    nOffset < sym.st_value || nOffset - sym.st_value >= sym.st_size ||
                    sym.st_name >= strtab.sh_size)
                    continue;
                const char* pszName = pszStrings + sym.st_name;
                const void* pEnd = std::memchr(pszName, '\0', strtab.sh_size - sym.st_name);
                if (pEnd)
                    sFound.assign(pszName, static_cast<const char*>(pEnd));
                break;
            }
        }
    }
    munmap(pMap, nSize);
    return sFound;
}

} // namespace

std::string FunctionName(std::uintptr_t nAddress)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(nAddress), &info))
        return std::string();
    std::string sMangled;
    if (info.dli_sname)
        sMangled = info.dli_sname;
    else if (info.dli_fname && info.dli_fname[0])
    {
        // A shared object's symbols count from where it was loaded; a fixed-address program's
        // are absolute.
        const auto nBase = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        const auto* pHeader = static_cast<const Elf64_Ehdr*>(info.dli_fbase);
        const bool bRelative = !pHeader || pHeader->e_type == ET_DYN;
        // The program itself is named as it was started (perhaps relative to a folder left since).
        Dl_info program{};
        const bool bProgram = dladdr(reinterpret_cast<void*>(getauxval(AT_ENTRY)), &program) &&
                              program.dli_fbase == info.dli_fbase;
        sMangled = FileSymbolName(bProgram ? "/proc/self/exe" : info.dli_fname,
                                  bRelative ? nAddress - nBase : nAddress);
    }
    if (sMangled.empty())
        return std::string();
    int nStatus = 0;
    char* pszName = abi::__cxa_demangle(sMangled.c_str(), nullptr, nullptr, &nStatus);
    std::string sName = nStatus == 0 && pszName ? pszName : sMangled;
    std::free(pszName);
    return sName;
}

void InstallFaultHandler(FaultHandler pfnHandler)
{
    g_pfnHandler = pfnHandler;
    WarmUpStackCapture();

    stack_t altStack{};
    altStack.ss_sp = g_aAltStack;
    altStack.ss_size = sizeof g_aAltStack;
    sigaltstack(&altStack, nullptr);

    struct sigaction sa
    {
    };
    sa.sa_sigaction = &OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int nSignal : kFatalSignals)
        sigaddset(&sa.sa_mask, nSignal);
    for (int nSignal : kFatalSignals)
        sigaction(nSignal, &sa, nullptr);
}

void EndByFault(int nSignal) noexcept
{
    SetDefaultHandlers();
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, nSignal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(nSignal);
    _exit(128 + nSignal);
}

int AbortFault() noexcept
{
    return SIGABRT;
}

void RunLimited(void (*fn)(), int nSeconds) noexcept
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
        SleepMilliseconds(10);
    }
}

void SpawnDetached(char* const* argv) noexcept
{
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
    execve(argv[0], argv, environ);
    _exit(127);
}

void SleepMilliseconds(long nMilliseconds) noexcept
{
    timespec t{nMilliseconds / 1000, (nMilliseconds % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR)
    {
    }
}

} // namespace Win
