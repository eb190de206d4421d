#pragma once
// Fatal faults of the process, in the terms of the system's crash report: the
// fatal signals reported as the exceptions Windows names, the stack as return
// addresses, the mapped files as modules. Everything a fault handler may call
// before its report is on disk is marked async-signal-safe: no allocation, no
// locks, only system calls on buffers that exist before the fault.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Win
{

constexpr int kMaxModules = 1024;
constexpr int kModuleNameSize = 260;
constexpr int kMaxFrames = 128;

// One mapped file of the process that holds code: the lowest and the highest address of its
// mappings. Files mapped only as data (fonts, caches, locale files, shared memory) are no modules.
struct SModule
{
    std::uintptr_t nStart = 0;
    std::uintptr_t nEnd = 0;
    std::uint64_t nPathHash = 0;
    bool bCode = false; // one of its mappings is executable, or it is an ELF object
    char szName[kModuleNameSize] = {};
};

// Reads the process's mapped files that hold code into aModules (at most nMax); returns the
// count. Async-signal-safe.
int ReadModules(SModule* aModules, int nMax) noexcept;
// Adds one line of /proc/self/maps ("start-end perms offset dev inode   path") to the modules.
// A file's mappings follow one another and make one module; a file none of whose mappings is
// executable counts only when it is an ELF object (with bProbeElf, its first mapping is read
// for the ELF mark: only for lines of this process's own maps). The last module may still be
// data until the caller drops it (EndModules).
void AddMapsLine(const char* pszLine, SModule* aModules, int nMax, int& nCount, bool bProbeElf) noexcept;
// Drops a last module that turned out to hold no code.
void EndModules(SModule* aModules, int& nCount) noexcept;
// The return addresses of the calling thread's stack, innermost first; returns the
// count. Async-signal-safe once WarmUpStackCapture has run.
int CaptureStack(void** aFrames, int nMax) noexcept;
// The first capture loads the unwinder, which allocates: done before any fault.
void WarmUpStackCapture() noexcept;
// The name of the function holding the address, undecorated; "" when unknown.
// Allocates: never in a fault handler.
std::string FunctionName(std::uintptr_t nAddress);

// A fatal fault as the handler sees it.
struct SFault
{
    int nSignal = 0;
    std::uintptr_t nPc = 0; // where the faulting code was, 0 when unknown
    std::uintptr_t nSp = 0;
    // The exception line of the report, "\n\n!!EXCEPTION_ACCESS_VIOLATION!!\n\n" and so on.
    const char* pszKind = "";
};
using FaultHandler = void (*)(const SFault& fault);

// Sends the fatal signals (bad memory access, illegal instruction, division by zero,
// abort...) to pfnHandler on a stack of its own (so a stack overflow is reported too),
// with every fatal signal held while it runs: a fault inside the handler ends the
// process at once. The handler should end the process (EndByFault).
void InstallFaultHandler(FaultHandler pfnHandler);
// Ends the process by the fault itself, so its parent sees how it died. Async-signal-safe.
[[noreturn]] void EndByFault(int nSignal) noexcept;
// The fault of abort(), for reports that come from no signal.
int AbortFault() noexcept;

// Runs fn in a copy of the process and ends the copy when it outlives the limit.
// The copy has only this thread: a lock some other thread held at the fault stays
// held there, which the limit turns into lost work instead of a hung program.
// Async-signal-safe.
void RunLimited(void (*fn)(), int nSeconds) noexcept;
// Starts the program argv[0] detached from this process (its own session, no
// inherited descriptors, standard streams on /dev/null). Async-signal-safe.
void SpawnDetached(char* const* argv) noexcept;
// Async-signal-safe.
void SleepMilliseconds(long nMilliseconds) noexcept;
// Copies the terminated text into a buffer of nSize bytes, cut to fit and always terminated.
// Async-signal-safe.
void CopyText(char* pDest, std::size_t nSize, const char* pSource) noexcept;

} // namespace Win
