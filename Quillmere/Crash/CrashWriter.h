#pragma once
// Inside the crash report: the pieces its handlers share. Everything here
// that a handler calls before the report is on disk is async-signal-safe:
// no allocation, no locks, only open/read/write/close on buffers that exist
// before the crash.

#include <cstddef>
#include <cstdint>
#include <string>

namespace QM::Crash::Detail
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

// Text collected in a fixed buffer and written to a descriptor, or appended
// to a string outside a crash (pString given).
class CSafeWriter
{
public:
    explicit CSafeWriter(int nFd, std::string* pString = nullptr) : m_nFd(nFd), m_pString(pString) {}
    ~CSafeWriter() { Flush(); }
    CSafeWriter(const CSafeWriter&) = delete;
    CSafeWriter& operator=(const CSafeWriter&) = delete;

    CSafeWriter& Put(const char* psz);
    CSafeWriter& Put(const char* p, std::size_t n);
    // "0x" and 16 lower-case hexadecimal digits.
    CSafeWriter& Hex(std::uintptr_t n);
    void Flush();

private:
    int m_nFd;
    std::string* m_pString;
    char m_aBuffer[1024];
    std::size_t m_nUsed = 0;
};

// Reads /proc/self/maps into aModules (at most nMax): the mapped files that hold code. Returns
// the count.
int ReadModules(SModule* aModules, int nMax);
// Adds one line of /proc/self/maps ("start-end perms offset dev inode   path") to the modules.
// A file's mappings follow one another and make one module; a file none of whose mappings is
// executable counts only when it is an ELF object (with bProbeElf, its first mapping is read
// for the ELF mark: only for lines of this process's own maps). The last module may still be
// data until the caller drops it (EndModules).
void AddMapsLine(const char* pszLine, SModule* aModules, int nMax, int& nCount, bool bProbeElf);
// Drops a last module that turned out to hold no code.
void EndModules(SModule* aModules, int& nCount);
// The module holding the address (the last one when several do), or -1.
int FindModule(const SModule* aModules, int nCount, std::uintptr_t nAddress);
// "Module name:: <name> ;  Offset 0x...;" for the module holding the address; nothing when none does.
void PutCrashModule(CSafeWriter& w, const SModule* aModules, int nCount, std::uintptr_t nAddress);
void PutModuleLine(CSafeWriter& w, const SModule& module);
// The build-version line, the module list head and every module line.
void PutModules(CSafeWriter& w, const SModule* aModules, int nCount);
// The stack section. With bNames the function names are looked up and
// undecorated, which allocates: only outside the signal handler.
void PutStack(CSafeWriter& w, void* const* aFrames, int nFrames, const SModule* aModules, int nModules,
              bool bNames);

// Used by the pure-virtual call: the report, the backups, the notice, then the end of the process.
[[noreturn]] void ReportPureCall();
// Whether the handlers are installed (the pure-virtual call behaves as usual otherwise).
bool IsInstalled();

} // namespace QM::Crash::Detail
