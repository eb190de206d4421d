#pragma once
// Hooks for the library's own tests: they expose state that has no output of
// its own and let a test hold the stack lock. Not for use by the program.

#include "Logger/Logger.h"

#include <cstddef>

namespace QM::Log::Testing
{

QM_LOG_API int GetLogSwitch();
QM_LOG_API int GetWriteLevel();
QM_LOG_API int GetProfileCounter();

// Takes or releases the stack lock on the calling thread (it is recursive, so
// only another thread is kept out).
QM_LOG_API void LockStacks();
QM_LOG_API void UnlockStacks();

// The per-thread stack records: all of them, or only those a live thread owns.
// A record is handed back when its thread ends and reused by the next thread.
QM_LOG_API std::size_t CountThreadRecords(bool bInUseOnly);

} // namespace QM::Log::Testing
