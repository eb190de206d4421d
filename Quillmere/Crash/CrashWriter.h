#pragma once
// Inside the crash report: the pieces its handlers share. Everything here
// that a handler calls before the report is on disk is async-signal-safe:
// no allocation, no locks, only writes of buffers that exist before the crash.

#include "Win/Fault.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace QM::Crash::Detail
{

using Win::kMaxFrames;
using Win::kMaxModules;
using Win::SModule;
using Win::AddMapsLine;
using Win::EndModules;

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
