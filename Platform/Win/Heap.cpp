#include "Win/Heap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Win
{

void PrepareHeap() noexcept
{
    static std::atomic<bool> s_bDone{false};
    if (s_bDone.exchange(true))
        return;
    constexpr std::size_t kLargestInHeap = std::size_t(32) << 20;
    constexpr std::size_t kKeptAtTop = std::size_t(64) << 20;
    // Fixed thresholds also end the C library's own adjustment, which would
    // raise the first one only after a large block had been unmapped.
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestInHeap));
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptAtTop));
    // No huge pages are asked for: a huge page is present whole from its first
    // touch, which cost every start 1.7 MB of memory.
}

void ReserveThreadHeap(std::size_t nBytes) noexcept
{
    // Below the large-block threshold of PrepareHeap and of the indexer (1 MiB), so that each
    // block comes from the thread's own heap rather than a mapping of its own.
    constexpr std::size_t kBlock = (std::size_t(1) << 20) - (std::size_t(64) << 10);
    constexpr std::size_t kMostBlocks = 64;
    void* aBlocks[kMostBlocks];
    std::size_t n = 0;
    if (nBytes < kBlock)
        return;
    for (; n < kMostBlocks && n * kBlock < nBytes; ++n)
        if (!(aBlocks[n] = std::malloc(kBlock)))
            break;
    // The last first: each joins the free top of the heap, which the heap may give back to the
    // system (pages it never touched) while it keeps the room to grow into again.
    while (n > 0)
        std::free(aBlocks[--n]);
}

void ReturnFreedMemory() noexcept
{
    ::malloc_trim(0);
}

void* AllocatePresent(std::size_t nBytes) noexcept
{
    if (nBytes == 0)
        return nullptr;
    void* p = ::mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void FreePresent(void* p, std::size_t nBytes) noexcept
{
    if (p)
        ::munmap(p, nBytes);
}

void MakePresent(void* p, std::size_t nBytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t nPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t nBegin = (reinterpret_cast<std::uintptr_t>(p) + nPage - 1) & ~(nPage - 1);
    const std::uintptr_t nEnd = (reinterpret_cast<std::uintptr_t>(p) + nBytes) & ~(nPage - 1);
    if (nBegin < nEnd)
        ::madvise(reinterpret_cast<void*>(nBegin), nEnd - nBegin, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)nBytes;
#endif
}

} // namespace Win
