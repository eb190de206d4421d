#include "Win/Heap.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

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

void JoinFreedBlocksAtOnce() noexcept
{
    // No block size is small enough for the fast lists (the C library's own floor applies).
    ::mallopt(M_MXFAST, 0);
}

namespace
{

// Below a megabyte, well within PrepareHeap's large-block threshold, so that each block comes
// from the thread's own heap rather than a mapping of its own.
constexpr std::size_t kRoomBlock = (std::size_t(1) << 20) - (std::size_t(64) << 10);

// The room ReserveThreadHeap makes, in blocks of nBlock: [first, last) of the blocks taken,
// empty when none was.
std::pair<std::uintptr_t, std::uintptr_t> ReserveRoom(std::size_t nBytes, std::size_t nBlock, bool bPresent = false) noexcept
{
    constexpr std::size_t kMostBlocks = 64;
    void* aBlocks[kMostBlocks];
    std::size_t n = 0;
    if (nBytes < nBlock)
        return {};
    std::uintptr_t nFirst = UINTPTR_MAX;
    std::uintptr_t nLast = 0;
    for (; n < kMostBlocks && n * nBlock < nBytes; ++n)
    {
        if (!(aBlocks[n] = std::malloc(nBlock)))
            break;
        if (bPresent)
            MakePresent(aBlocks[n], nBlock);
        const auto nAt = reinterpret_cast<std::uintptr_t>(aBlocks[n]);
        nFirst = std::min(nFirst, nAt);
        nLast = std::max(nLast, nAt + nBlock);
    }
    // The last first: each joins the free top of the heap, which the heap may give back to the
    // system (pages it never touched) while it keeps the room to grow into again.
    while (n > 0)
        std::free(aBlocks[--n]);
    return nLast > nFirst ? std::pair(nFirst, nLast) : std::pair<std::uintptr_t, std::uintptr_t>();
}

} // namespace

void ReserveThreadHeap(std::size_t nBytes) noexcept
{
    ReserveRoom(nBytes, kRoomBlock);
}

void ReserveThreadHeapPresent(std::size_t nBytes) noexcept
{
    // As many blocks as the room needs, all of one size, so that no more is made present than
    // was asked for.
    const std::size_t nBlocks = (nBytes + kRoomBlock - 1) / kRoomBlock;
    if (nBlocks > 0)
        ReserveRoom(nBytes, (nBytes + nBlocks - 1) / nBlocks, true);
}

void ReserveThreadHeapInLargePages(std::size_t nBytes) noexcept
{
    // A large page is given at a fault only where no page of its 2 MiB is present yet, and each
    // block taken writes its header into its first page: the room is taken in as few blocks as
    // may be, each below PrepareHeap's threshold (a block past it would be a mapping of its own)
    // and well within a thread heap's 64 MiB.
    constexpr std::size_t kLargestBlock = std::size_t(31) << 20;
    constexpr std::size_t kLeast = std::size_t(8) << 20;
    if (nBytes < kLeast)
        return;
    const std::size_t nBlocks = (nBytes + kLargestBlock - 1) / kLargestBlock;
    const auto [nFirst, nLast] = ReserveRoom(nBytes, (nBytes + nBlocks - 1) / nBlocks);
    const auto nPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t nStart = (nFirst + nPage - 1) / nPage * nPage;
    const std::uintptr_t nEnd = nLast / nPage * nPage;
    if (nEnd > nStart)
        ::madvise(reinterpret_cast<void*>(nStart), nEnd - nStart, MADV_HUGEPAGE);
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
