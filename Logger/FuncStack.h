#pragma once
// The per-thread function and special stacks behind the scope objects. Internal to the library.

#include <string>

namespace QM::Log::Detail
{

enum class EStack
{
    Func,
    Special,
};

// Push and pop touch only the calling thread's list; both swallow every failure.
void PushName(EStack eStack, const std::string& sName) noexcept;
void PopName(EStack eStack) noexcept;

// Writes the dump of every thread's list into quillmere.log, read under the stack lock.
void DumpStacks(EStack eStack) noexcept;

// The crash form: never waits for the stack lock and allocates nothing.
void DumpStacksForCrash(EStack eStack, int nFd) noexcept;

} // namespace QM::Log::Detail
