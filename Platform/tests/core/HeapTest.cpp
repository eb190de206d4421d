#include "Win/Heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{

struct SMapping
{
    std::uintptr_t nStart = 0;
    std::uintptr_t nEnd = 0;
    std::string sName;
    std::string sFlags; // VmFlags of /proc/self/smaps
    long nLargePagesKb = 0; // its AnonHugePages
    long nResidentKb = 0;   // its Rss
};

// The mapping of this process that holds the address; an empty one when none does.
SMapping MappingOf(const void* p)
{
    const auto nAddress = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    SMapping found;
    bool bInside = false;
    for (std::string sLine; std::getline(smaps, sLine);)
    {
        std::uintptr_t nStart = 0, nEnd = 0;
        char cDash = 0;
        std::istringstream line(sLine);
        if (sLine.find(':') > sLine.find(' ') && (line >> std::hex >> nStart >> cDash >> nEnd) && cDash == '-')
        {
            if (bInside)
                break;
            bInside = nStart <= nAddress && nAddress < nEnd;
            if (bInside)
            {
                found.nStart = nStart;
                found.nEnd = nEnd;
                const std::size_t nName = sLine.find_last_of(' ');
                found.sName = sLine.substr(nName + 1);
            }
        }
        else if (bInside && sLine.rfind("VmFlags:", 0) == 0)
            found.sFlags = sLine.substr(8) + " ";
        else if (bInside && sLine.rfind("AnonHugePages:", 0) == 0)
            found.nLargePagesKb = std::stol(sLine.substr(14));
        else if (bInside && sLine.rfind("Rss:", 0) == 0)
            found.nResidentKb = std::stol(sLine.substr(4));
    }
    return found;
}

// The process's resident pages (/proc/self/statm).
long ResidentPages()
{
    std::ifstream statm("/proc/self/statm");
    long nSize = 0, nResident = 0;
    statm >> nSize >> nResident;
    return nResident * (::sysconf(_SC_PAGESIZE) / 4096);
}

} // namespace

TEST(HeapTest, LargeBlocksStayInTheHeap)
{
    // In a child of its own: the settings hold for the rest of a process. A fresh
    // process, not a fork of this one: what the tests before it left in the heap
    // would decide where the first blocks lie.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Win::PrepareHeap();
            Win::PrepareHeap(); // a second call changes nothing
            int nFailed = 0;
            void* pFirst = std::malloc(std::size_t(64) << 10);
            // An 8 MiB block comes from the heap (by default it would be a mapping of its own,
            // unmapped again when freed).
            void* p = std::malloc(std::size_t(8) << 20);
            const SMapping mapping = MappingOf(static_cast<char*>(p) + (std::size_t(4) << 20));
            if (mapping.sName != "[heap]")
                nFailed |= 1;
            // Nothing of the heap is marked for huge pages: they would be present whole.
            if (mapping.sFlags.find(" hg ") != std::string::npos)
                nFailed |= 2;
            // Freed, it is not handed back: the same block serves the next request.
            std::free(p);
            void* q = std::malloc(std::size_t(8) << 20);
            if (q != p)
                nFailed |= 4;
            std::free(q);
            std::free(pFirst);
            std::exit(nFailed);
        },
        testing::ExitedWithCode(0), "");
}

// Small blocks freed in their thousands, on the main thread's heap and on a thread's own, lie in
// no fast list afterwards (mallinfo2's fsmblks): none is left to be joined all at once by a later
// large request. Without the call the same frees leave megabytes there; the child shows both.
TEST(HeapTest, FreedSmallBlocksAreJoinedAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Win::PrepareHeap();
            // Sizes across the fast lists' range, freed in an order that leaves holes between them.
            const auto FreedInLists = []
            {
                std::vector<void*> aBlocks;
                for (int i = 0; i < 60000; ++i)
                    aBlocks.push_back(std::malloc(16 + (i % 7) * 16));
                for (std::size_t i = 0; i < aBlocks.size(); i += 2)
                    std::free(aBlocks[i]);
                const std::size_t nInLists = mallinfo2().fsmblks;
                for (std::size_t i = 1; i < aBlocks.size(); i += 2)
                    std::free(aBlocks[i]);
                return nInLists;
            };
            int nFailed = 0;
            // The default first, as the check that the measure sees the lists at all.
            if (FreedInLists() < 100000)
                nFailed |= 1;
            Win::JoinFreedBlocksAtOnce();
            if (FreedInLists() != 0)
                nFailed |= 2;
            std::size_t nOnThread = 1;
            std::thread([&] { nOnThread = FreedInLists(); }).join();
            if (nOnThread != 0)
                nFailed |= 4;
            std::exit(nFailed);
        },
        testing::ExitedWithCode(0), "");
}

// A thread's heap given room grows into it without asking the system again: the writable part
// of its heap covers the room at once, its pages still untouched, and blocks of a few KiB adding
// up to less than the room leave that part as it was.
TEST(HeapTest, AThreadsReservedRoomIsTakenWithoutTouchingItsPages)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Win::PrepareHeap();
            int nFailed = 0;
            std::thread([&]
                        {
                            constexpr std::size_t kRoom = std::size_t(16) << 20;
                            void* pFirst = std::malloc(64);
                            const SMapping before = MappingOf(pFirst);
                            const long nResidentBefore = ResidentPages();
                            Win::ReserveThreadHeap(kRoom);
                            const SMapping reserved = MappingOf(pFirst);
                            if (reserved.nEnd - reserved.nStart < kRoom || before.nEnd - before.nStart >= kRoom)
                                nFailed |= 1;
                            if ((ResidentPages() - nResidentBefore) * 4096 > (2L << 20))
                                nFailed |= 2;
                            std::vector<void*> aBlocks;
                            for (std::size_t nTaken = 0; nTaken < kRoom * 3 / 4; nTaken += 3000)
                                aBlocks.push_back(std::malloc(3000));
                            const SMapping after = MappingOf(pFirst);
                            if (after.nStart != reserved.nStart || after.nEnd != reserved.nEnd)
                                nFailed |= 4;
                            for (void* p : aBlocks)
                                std::free(p);
                            std::free(pFirst);
                        })
                .join();
            std::exit(nFailed);
        },
        testing::ExitedWithCode(0), "");
}

namespace
{

// The bits of what failed in AThreadsFreedHeapGoesBackWhenItsWorkIsDone, run in its child.
int ThreadHeapPagesLeft()
{
    Win::PrepareHeap();
    Win::JoinFreedBlocksAtOnce();
    constexpr long kBuilt = 8L << 20;
    // Rows: give the pages back, free in a seeded order (else as allocated), keep the first block.
    struct SRow
    {
        bool bReturn;
        bool bShuffled;
        bool bKeepFirst;
    };
    const SRow aRows[] = {{false, false, false}, {true, false, false}, {true, true, false}, {true, true, true},
                          {false, true, true}};
    int nFailed = 0;
    int nRow = 0;
    std::vector<void*> aKept;
    for (const SRow& row : aRows)
    {
        // Where the thread's heap lies: its blocks' mapping, read once the thread has ended.
        const void* pInHeap = nullptr;
        std::thread(
            [&]
            {
                std::mt19937 random(2027u + unsigned(nRow));
                std::vector<void*> aBlocks;
                for (long nTaken = 0; nTaken < kBuilt;)
                {
                    const std::size_t n = 256 + random() % 3000;
                    aBlocks.push_back(std::memset(std::malloc(n), 1, n));
                    nTaken += long(n);
                }
                pInHeap = aBlocks[aBlocks.size() / 2];
                if (row.bKeepFirst)
                {
                    aKept.push_back(aBlocks.front());
                    aBlocks.erase(aBlocks.begin());
                }
                if (row.bShuffled)
                    std::shuffle(aBlocks.begin(), aBlocks.end(), random);
                for (void* p : aBlocks)
                    std::free(p);
                if (row.bReturn)
                    Win::ReturnFreedMemory();
            })
            .join();
        const long nLeft = MappingOf(pInHeap).nResidentKb * 1024;
        // The blocks the thread's cache of freed blocks holds until it ends keep their pages.
        if (row.bReturn ? nLeft > kBuilt * 3 / 8 : nLeft < kBuilt / 2)
            nFailed |= 1 << nRow;
        ++nRow;
    }
    // The main heap's freed memory stays its own.
    const long nBefore = ResidentPages();
    std::vector<void*> aBlocks;
    for (long nTaken = 0; nTaken < kBuilt; nTaken += 2000)
        aBlocks.push_back(std::memset(std::malloc(2000), 1, 2000));
    for (void* p : aBlocks)
        std::free(p);
    if ((ResidentPages() - nBefore) * 4096 < kBuilt / 2)
        nFailed |= 1 << nRow;
    for (void* p : aKept)
        std::free(p);
    return nFailed;
}

} // namespace

// A thread that built and freed megabytes gives most of its heap's pages back when it asks as its
// work ends, however its blocks were freed and with a block kept; without the call the same work
// leaves them resident for the next thread that takes the heap (the check that the measure sees
// it). Later frees on the main heap keep their memory, as PrepareHeap set it to.
TEST(HeapTest, AThreadsFreedHeapGoesBackWhenItsWorkIsDone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ThreadHeapPagesLeft()), testing::ExitedWithCode(0), "");
}

namespace
{

// Runs the build in a child process of its own, once on the main thread's heap and once on a
// thread's, the child's heap set up as the program's; the build answers the bits of what failed.
void ExpectBuildsOnBothHeaps(const std::function<int()>& build)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool bOnThread : {false, true})
    {
        SCOPED_TRACE(bOnThread ? "a thread's heap" : "the main heap");
        EXPECT_EXIT(
            {
                Win::PrepareHeap();
                int nFailed = 0;
                if (bOnThread)
                    std::thread([&] { nFailed = build(); }).join();
                else
                    nFailed = build();
                std::exit(nFailed);
            },
            testing::ExitedWithCode(0), "");
    }
}

// Small blocks written through, filling three quarters of room just made, and freed at the end:
// the resident bytes they added and the mapping that holds one of them, two thirds in.
struct SFilledRoom
{
    explicit SFilledRoom(std::size_t nRoom)
    {
        const long nBefore = ResidentPages();
        for (std::size_t nTaken = 0; nTaken < nRoom * 3 / 4; nTaken += 3000)
            aBlocks.push_back(std::memset(std::malloc(3000), 1, 3000));
        nMadeBytes = (ResidentPages() - nBefore) * 4096;
        mapping = MappingOf(aBlocks[aBlocks.size() * 2 / 3]);
    }
    ~SFilledRoom()
    {
        for (void* p : aBlocks)
            std::free(p);
    }
    std::vector<void*> aBlocks;
    long nMadeBytes = 0;
    SMapping mapping;
};

// Whether the system gives large pages to memory that asks for them.
bool SystemGivesLargePages()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string sSetting;
    std::getline(setting, sSetting);
    return sSetting.find("[never]") == std::string::npos && !sSetting.empty();
}

// The system's count of page faults in memory that asked for large pages and got small ones
// (it had no free large page and compaction found none): on a loaded machine with fragmented
// memory some come, and memory that asked rightly holds fewer large pages then. 0 when unknown.
long LargePagesRefused()
{
    std::ifstream vmstat("/proc/vmstat");
    for (std::string sName; vmstat >> sName;)
    {
        long nCount = 0;
        vmstat >> nCount;
        if (sName == "thp_fault_fallback")
            return nCount;
    }
    return 0;
}

// Whether the system gave the large pages asked for while fnTouch made memory present: given
// large pages in general (SystemGivesLargePages) and none refused meanwhile (anywhere: a refusal
// in another process only excuses this check once more).
bool GivesLargePagesWhile(const std::function<void()>& fnTouch)
{
    const long nRefused = LargePagesRefused();
    fnTouch();
    return SystemGivesLargePages() && LargePagesRefused() == nRefused;
}

} // namespace

// Room made present for a build of a known size, on the main heap and on a thread's own (a help
// index is read on either): its pages are resident at once, about as many as were asked for, and
// small blocks filling most of it add no more.
TEST(HeapTest, PresentRoomIsResidentAndHoldsWhatIsBuiltInIt)
{
    ExpectBuildsOnBothHeaps(
        []
        {
            int nFailed = 0;
            constexpr long kRoom = 6L << 20;
            void* pFirst = std::malloc(64);
            const long nBefore = ResidentPages();
            Win::ReserveThreadHeapPresent(kRoom);
            const long nMade = (ResidentPages() - nBefore) * 4096;
            if (nMade < kRoom * 9 / 10 || nMade > kRoom + (1L << 20))
                nFailed |= 1;
            if (SFilledRoom(kRoom).nMadeBytes > (256L << 10))
                nFailed |= 2;
            std::free(pFirst);
            return nFailed;
        });
}

// Room asked in large pages for a large build, on the main thread's heap and on a thread's own
// (the menu-path index is read on either): it is marked for them, and where the system gives them
// to memory that asks, small blocks filling most of it lie in them. Room that is small asks for
// nothing.
TEST(HeapTest, RoomInLargePagesHoldsWhatIsBuiltInIt)
{
    ExpectBuildsOnBothHeaps(
        []
        {
            int nFailed = 0;
            void* pFirst = std::malloc(64);
            Win::ReserveThreadHeapInLargePages(std::size_t(4) << 20);
            void* pSmall = std::malloc(3000);
            if (MappingOf(pSmall).sFlags.find(" hg ") != std::string::npos)
                nFailed |= 1;
            constexpr std::size_t kRoom = std::size_t(24) << 20;
            Win::ReserveThreadHeapInLargePages(kRoom);
            std::optional<SFilledRoom> filled;
            const bool bGiven = GivesLargePagesWhile([&] { filled.emplace(kRoom); });
            if (filled->mapping.sFlags.find(" hg ") == std::string::npos)
                nFailed |= 2;
            if (bGiven && filled->mapping.nLargePagesKb < 8 * 1024)
                nFailed |= 4;
            std::free(pSmall);
            std::free(pFirst);
            return nFailed;
        });
}

// Room made present in large pages for a build of many megabytes, on the main heap and on a
// thread's own (a help index is read on either): resident at once, no more than a large page
// beyond what was asked for, small blocks filling most of it add nothing, and where the system
// gives large pages they hold those blocks. Room under a large page is made present in small pages.
TEST(HeapTest, RoomPresentInLargePagesIsResidentAndHoldsWhatIsBuiltInIt)
{
    ExpectBuildsOnBothHeaps(
        []
        {
            int nFailed = 0;
            void* pFirst = std::malloc(64);
            long nBefore = ResidentPages();
            constexpr long kSmallRoom = 1L << 20;
            Win::ReserveThreadHeapPresentInLargePages(kSmallRoom);
            const long nSmallMade = (ResidentPages() - nBefore) * 4096;
            if (nSmallMade < kSmallRoom * 9 / 10 || nSmallMade > kSmallRoom + (256L << 10))
                nFailed |= 1;
            void* pSmall = std::malloc(3000);
            if (MappingOf(pSmall).sFlags.find(" hg ") != std::string::npos)
                nFailed |= 2;
            constexpr long kRoom = 7L << 20;
            nBefore = ResidentPages();
            const bool bGiven = GivesLargePagesWhile([&] { Win::ReserveThreadHeapPresentInLargePages(kRoom); });
            const long nMade = (ResidentPages() - nBefore) * 4096;
            // The heap's free top may hold pages made present before.
            if (nMade < kRoom * 3 / 4 || nMade > kRoom + (2L << 20) + (256L << 10))
                nFailed |= 4;
            const SFilledRoom filled(kRoom);
            if (filled.nMadeBytes > (256L << 10))
                nFailed |= 8;
            if (filled.mapping.sFlags.find(" hg ") == std::string::npos)
                nFailed |= 16;
            if (bGiven && filled.mapping.nLargePagesKb < 2 * 1024)
                nFailed |= 32;
            std::free(pSmall);
            std::free(pFirst);
            return nFailed;
        });
}

// A block asked to be in large pages is marked for them, and where the system gives them, what is
// written from its start lies in them; a block smaller than a large page is left as it is; taken
// back, the block is marked no longer.
TEST(HeapTest, ABlockAskedForLargePagesHasThemWhereWritten)
{
    ExpectBuildsOnBothHeaps(
        []
        {
            int nFailed = 0;
            constexpr std::size_t kBlock = std::size_t(12) << 20;
            auto* p = static_cast<char*>(std::malloc(kBlock));
            Win::AskLargePages(p, kBlock);
            const bool bGiven = GivesLargePagesWhile([&] { std::memset(p, 1, kBlock / 2); });
            const SMapping mapping = MappingOf(p + kBlock / 4);
            if (mapping.sFlags.find(" hg ") == std::string::npos)
                nFailed |= 1;
            if (bGiven && mapping.nLargePagesKb < 2 * 1024)
                nFailed |= 2;
            constexpr std::size_t kSmall = std::size_t(1) << 20;
            void* pSmall = std::malloc(kSmall);
            Win::AskLargePages(pSmall, kSmall);
            if (MappingOf(pSmall).sFlags.find(" hg ") != std::string::npos)
                nFailed |= 4;
            std::free(pSmall);
            // Taken back before the block is freed: its untouched half is no longer marked.
            Win::LeaveLargePages(p, kBlock);
            if (MappingOf(p + kBlock * 3 / 4).sFlags.find(" hg ") != std::string::npos)
                nFailed |= 8;
            std::free(p);
            return nFailed;
        });
}
