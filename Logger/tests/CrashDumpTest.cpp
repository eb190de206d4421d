// The crash dump of the stacks as a fatal signal meets it: possibly inside the
// allocator, and possibly before any thread ever pushed a name. The dump must
// then take no memory at all, or the crashing process waits on the allocator's
// lock for ever instead of writing its report and ending.

#include "Logger/Logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>

namespace
{

// Set while the dump runs in the test's own process: an allocation then ends the
// process with a code of its own, as a deadlock on the allocator's lock would
// have ended the report.
std::atomic<bool> g_bForbidden{false};
constexpr int kAllocatedInTheDump = 3;

void* Allocate(std::size_t n)
{
    if (g_bForbidden.load(std::memory_order_relaxed))
        _exit(kAllocatedInTheDump);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t n)
{
    return Allocate(n);
}

void* operator new[](std::size_t n)
{
    return Allocate(n);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

// Runs in a fresh process (the death test's own), where no name was ever pushed.
[[noreturn]] void DumpWithoutMemory()
{
    const std::string sPath = ::testing::TempDir() + "/crash-dump-" + std::to_string(getpid()) + ".txt";
    const int nFd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (nFd < 0)
        _exit(2);
    g_bForbidden.store(true);
    QM::Log::CSpecialFuncStackUnwind::DumpForCrash(nFd);
    g_bForbidden.store(false);
    close(nFd);
    char aText[256] = {};
    const int nIn = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = nIn >= 0 ? read(nIn, aText, sizeof aText - 1) : -1;
    if (nIn >= 0)
        close(nIn);
    unlink(sPath.c_str());
    // The empty dump still has its two markers, as every dump has.
    const bool bMarkers = n > 0 && std::string(aText) == "SPECIAL Last functions\nSPECIAL End Last functions\n";
    _exit(bMarkers ? 0 : 1);
}

} // namespace

TEST(CrashDump, BeforeAnyNameWasPushedTakesNoMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DumpWithoutMemory(), ::testing::ExitedWithCode(0), "");
}
