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
// The largest block a room in large pages is taken in: as few blocks as may be (each writes its
// header into its first page, where a large page then cannot be given), each below PrepareHeap's
// threshold (a block past it would be a mapping of its own) and well within a thread heap's 64 MiB.
constexpr std::size_t kLargestRoomBlock = std::size_t(31) << 20;

// The room ReserveThreadHeap makes, in blocks of nBlock: [first, last) of the blocks taken,
// empty when none was. fnHeld sees each block while all are held (the room is the heap's own
// from its first block on, none of it used by anything else yet).
template <class FHeld>
std::pair<std::uintptr_t, std::uintptr_t> ReserveRoom(std::size_t nBytes, std::size_t nBlock, FHeld&& fnHeld) noexcept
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
        const auto nAt = reinterpret_cast<std::uintptr_t>(aBlocks[n]);
        nFirst = std::min(nFirst, nAt);
        nLast = std::max(nLast, nAt + nBlock);
    }
    for (std::size_t i = 0; i < n; ++i)
        fnHeld(aBlocks[i], nBlock);
    // The last first: each joins the free top of the heap, which the heap may give back to the
    // system (pages it never touched) while it keeps the room to grow into again.
    while (n > 0)
        std::free(aBlocks[--n]);
    return nLast > nFirst ? std::pair(nFirst, nLast) : std::pair<std::uintptr_t, std::uintptr_t>();
}

std::pair<std::uintptr_t, std::uintptr_t> ReserveRoom(std::size_t nBytes, std::size_t nBlock) noexcept
{
    return ReserveRoom(nBytes, nBlock, [](void*, std::size_t) {});
}

// A large page's size, where the system gives them to memory that asks (MADV_HUGEPAGE).
constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

// Marks the whole large pages of [nFrom, nTo) for large pages (MADV_HUGEPAGE) or, with that advice
// MADV_NOHUGEPAGE, against them.
void AskLargePagesBetween(std::uintptr_t nFrom, std::uintptr_t nTo, int nAdvice = MADV_HUGEPAGE) noexcept
{
    const std::uintptr_t nStart = (nFrom + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t nEnd = nTo & ~(kLargePage - 1);
    if (nEnd > nStart)
        ::madvise(reinterpret_cast<void*>(nStart), nEnd - nStart, nAdvice);
}

// The number of blocks of at most nLargest that hold nBytes, and their size.
std::pair<std::size_t, std::size_t> BlocksFor(std::size_t nBytes, std::size_t nLargest) noexcept
{
    const std::size_t nBlocks = (nBytes + nLargest - 1) / nLargest;
    return {nBlocks, nBlocks == 0 ? 0 : (nBytes + nBlocks - 1) / nBlocks};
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
    const auto [nBlocks, nBlock] = BlocksFor(nBytes, kRoomBlock);
    if (nBlocks > 0)
        ReserveRoom(nBytes, nBlock, [](void* p, std::size_t n) { MakePresent(p, n); });
}

void ReserveThreadHeapInLargePages(std::size_t nBytes) noexcept
{
    // A large page is given at a fault only where no page of its 2 MiB is present yet.
    constexpr std::size_t kLeast = std::size_t(8) << 20;
    if (nBytes < kLeast)
        return;
    const auto [nBlocks, nBlock] = BlocksFor(nBytes, kLargestRoomBlock);
    const auto [nFirst, nLast] = ReserveRoom(nBytes, nBlock);
    AskLargePagesBetween(nFirst, nLast);
}

void ReserveThreadHeapPresentInLargePages(std::size_t nBytes) noexcept
{
    if (nBytes < kLargePage)
    {
        ReserveThreadHeapPresent(nBytes);
        return;
    }
    // The room runs on to the next large page's start (at most one more large page, which the
    // heap's next blocks fill), so that its last large page is one whole; its start, up to
    // where a large page can begin, is made of small pages.
    const auto [nBlocks, nBlock] = BlocksFor(nBytes + kLargePage, kLargestRoomBlock);
    std::uintptr_t nEnd = 0;
    ReserveRoom(nBytes + kLargePage, nBlock,
                [nBytes, &nEnd](void* p, std::size_t n)
                {
                    const auto nAt = reinterpret_cast<std::uintptr_t>(p);
                    if (nEnd == 0)
                    {
                        // The first block is the room's start: the heap hands the rest out after it.
                        nEnd = (nAt + nBytes + kLargePage - 1) & ~(kLargePage - 1);
                        AskLargePagesBetween(nAt, nEnd);
                    }
                    if (nAt < nEnd)
                        MakePresent(p, std::min<std::uintptr_t>(n, nEnd - nAt));
                });
}

void AskLargePages(void* p, std::size_t nBytes) noexcept
{
    const auto nAt = reinterpret_cast<std::uintptr_t>(p);
    AskLargePagesBetween(nAt, nAt + nBytes);
}

void LeaveLargePages(void* p, std::size_t nBytes) noexcept
{
    const auto nAt = reinterpret_cast<std::uintptr_t>(p);
    AskLargePagesBetween(nAt, nAt + nBytes, MADV_NOHUGEPAGE);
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
