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
    constexpr std::size_t kHugeStart = std::size_t(16) << 20;
    // Fixed thresholds also end the C library's own adjustment, which would
    // raise the first one only after a large block had been unmapped.
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestInHeap));
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptAtTop));

    // One block grows the heap by kHugeStart; marked for huge pages and freed,
    // it stays at the top (below the trim threshold) and later blocks are
    // carved from it. Huge pages come only where the kernel backs a marked range
    // with them (transparent huge pages "always" or "madvise"); elsewhere the
    // mark is ignored. A huge page covers an aligned 2 MiB only: the heap's top
    // is first moved to such a boundary by a block that stays allocated and
    // untouched (address space, no memory), or the first blocks carved, those
    // of the program's start, would still be faulted in page by page.
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    void* pFirst = std::malloc(kHugeStart);
    if (!pFirst)
        return;
    const auto nFirst = reinterpret_cast<std::uintptr_t>(pFirst);
    const std::uintptr_t nGap = ((nFirst + kHugePage - 1) & ~(kHugePage - 1)) - nFirst;
    void* p = pFirst;
    if (nGap > 256)
    {
        std::free(pFirst);
        // The filler's chunk takes the gap less the two chunk headers.
        static void* s_pFiller = nullptr;
        s_pFiller = std::malloc(nGap - 2 * sizeof(std::size_t) - 16);
        p = s_pFiller ? std::malloc(kHugeStart) : nullptr;
        if (!p)
            return;
    }
    const long nPage = ::sysconf(_SC_PAGESIZE);
    const std::uintptr_t nMask = ~(static_cast<std::uintptr_t>(nPage > 0 ? nPage : 4096) - 1);
    const std::uintptr_t nFrom = (reinterpret_cast<std::uintptr_t>(p) + ~nMask) & nMask;
    const std::uintptr_t nTo = (reinterpret_cast<std::uintptr_t>(p) + kHugeStart) & nMask;
    if (nTo > nFrom)
        ::madvise(reinterpret_cast<void*>(nFrom), nTo - nFrom, MADV_HUGEPAGE);
    std::free(p);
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

} // namespace Win
