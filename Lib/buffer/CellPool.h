#pragma once
// The cells of a line, up to a few hundred bytes of them, from blocks of their own size rounded
// to 8 bytes. malloc gives each a block with an 8-byte header rounded up to 16 bytes, 32 at
// least: some 15 bytes a line beyond its cells, 4 MB for a 10 MB file's 265,000 lines with text.
//
// Blocks of one size lie in pages of 4 KiB that name their size, the pool they belong to, their
// free blocks and how many they have handed out; pages lie in groups of sixteen, 64 KiB aligned
// to their size, the first page's head also keeping the group's free pages. A small document's
// lines touch a few sizes and cost a page each, not a chunk of 64 KiB for every size. A block is
// given back to the page it lies in, found from its address, whichever library's code frees it
// and on whichever thread (the reaper's, for a large file's lines): a block goes back to the pool
// it came from. A page whose last block goes returns to its group, a group whose last page goes
// is freed unless it is the pool's only one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace QM::Base
{

class CCellPool
{
public:
    // Blocks up to this size come from the pool; larger ones from malloc.
    static constexpr std::size_t kLargest = 256;
    static constexpr std::size_t kGrain = 8;
    static constexpr std::size_t kPage = 4096;
    static constexpr std::size_t kPagesInGroup = 16;
    static constexpr std::size_t kGroup = kPage * kPagesInGroup;

    static CCellPool& Get()
    {
        // Never destroyed: blocks may outlive any static object (a reaper still at work at exit).
        static CCellPool* pPool = new CCellPool;
        return *pPool;
    }

    // A block of at least nBytes (1 to kLargest).
    void* Take(std::size_t nBytes)
    {
        const std::size_t nSize = SizeIndex(nBytes);
        std::lock_guard lock(m_mutex);
        SPage*& pRoom = m_aRoom[nSize];
        if (!pRoom)
            ListPage(pRoom, NewPage(nSize));
        SPage* pPage = pRoom;
        void* p = pPage->pFree;
        if (p)
            std::memcpy(&pPage->pFree, p, sizeof(void*));
        else
            p = reinterpret_cast<char*>(pPage) + pPage->nFirst + SlotOf(nSize) * pPage->nFresh++;
        if (++pPage->nLive == pPage->nSlots)
            UnlistPage(pRoom, pPage);
        return p;
    }
    // Gives back a block that Take gave for nBytes.
    static void Give(void* p, std::size_t nBytes)
    {
        (void)nBytes;
        SPage* pPage = reinterpret_cast<SPage*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(kPage - 1));
        CCellPool& pool = *pPage->pOwner;
        std::lock_guard lock(pool.m_mutex);
        SPage*& pRoom = pool.m_aRoom[pPage->nSize];
        std::memcpy(p, &pPage->pFree, sizeof(void*));
        pPage->pFree = p;
        if (pPage->nLive-- == pPage->nSlots)
            ListPage(pRoom, pPage);
        if (pPage->nLive == 0)
        {
            UnlistPage(pRoom, pPage);
            pool.FreePage(pPage);
        }
    }

    // The groups of pages held now.
    std::size_t GroupsHeld()
    {
        std::lock_guard lock(m_mutex);
        return m_nGroups;
    }

    // Where a block of nBytes is kept: its size's index.
    static constexpr std::size_t SizeIndex(std::size_t nBytes) { return (nBytes + kGrain - 1) / kGrain - 1; }
    static constexpr std::size_t SlotOf(std::size_t nSize) { return (nSize + 1) * kGrain; }

private:
    struct SPage
    {
        CCellPool* pOwner;
        // The pool's list of pages of this size with room.
        SPage* pPrev;
        SPage* pNext;
        void* pFree;
        std::uint16_t nSize;
        std::uint16_t nLive;
        std::uint16_t nFresh;
        std::uint16_t nSlots;
        // Where the first block lies from the page's start.
        std::uint16_t nFirst;
    };
    // In the first page of a group, after its page's head.
    struct SGroup
    {
        // The pool's list of groups with free pages.
        SGroup* pPrev;
        SGroup* pNext;
        // Bit k: page k is free.
        std::uint32_t nFreePages;
    };
    static constexpr std::size_t kPageHead = (sizeof(SPage) + kGrain - 1) / kGrain * kGrain;
    static constexpr std::size_t kGroupHead = (sizeof(SGroup) + kGrain - 1) / kGrain * kGrain;
    static constexpr std::size_t kSizes = kLargest / kGrain;
    static constexpr std::uint32_t kAllFree = (1u << kPagesInGroup) - 1;
    static_assert(kPagesInGroup <= 32 && kLargest % kGrain == 0 && kGrain >= sizeof(void*));

    static SGroup* GroupOf(SPage* pPage)
    {
        return reinterpret_cast<SGroup*>((reinterpret_cast<std::uintptr_t>(pPage) & ~std::uintptr_t(kGroup - 1)) +
                                         kPageHead);
    }

    SPage* NewPage(std::size_t nSize)
    {
        if (!m_pGroups)
        {
            void* p = ::operator new(kGroup, std::align_val_t(kGroup));
            auto* pGroup = new (static_cast<char*>(p) + kPageHead) SGroup{nullptr, nullptr, kAllFree};
            ListGroup(pGroup);
            ++m_nGroups;
        }
        SGroup* pGroup = m_pGroups;
        const int nPage = __builtin_ctz(pGroup->nFreePages);
        pGroup->nFreePages &= ~(1u << nPage);
        if (pGroup->nFreePages == 0)
            UnlistGroup(pGroup);
        char* pBase = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(pGroup) & ~std::uintptr_t(kGroup - 1)) +
                      static_cast<std::size_t>(nPage) * kPage;
        const std::size_t nFirst = nPage == 0 ? kPageHead + kGroupHead : kPageHead;
        const auto nSlots = static_cast<std::uint16_t>((kPage - nFirst) / SlotOf(nSize));
        return new (pBase) SPage{this,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 static_cast<std::uint16_t>(nSize),
                                 0,
                                 0,
                                 nSlots,
                                 static_cast<std::uint16_t>(nFirst)};
    }
    void FreePage(SPage* pPage)
    {
        SGroup* pGroup = GroupOf(pPage);
        const auto nPage =
            (reinterpret_cast<std::uintptr_t>(pPage) & (kGroup - 1)) / kPage;
        if (pGroup->nFreePages == 0)
            ListGroup(pGroup);
        pGroup->nFreePages |= 1u << nPage;
        // The last group is kept: a size whose one block comes and goes makes no group each time.
        if (pGroup->nFreePages == kAllFree && m_nGroups > 1)
        {
            UnlistGroup(pGroup);
            --m_nGroups;
            ::operator delete(reinterpret_cast<char*>(pGroup) - kPageHead, std::align_val_t(kGroup));
        }
    }

    static void ListPage(SPage*& pRoom, SPage* pPage)
    {
        pPage->pPrev = nullptr;
        pPage->pNext = pRoom;
        if (pRoom)
            pRoom->pPrev = pPage;
        pRoom = pPage;
    }
    static void UnlistPage(SPage*& pRoom, SPage* pPage)
    {
        if (pPage->pPrev)
            pPage->pPrev->pNext = pPage->pNext;
        else
            pRoom = pPage->pNext;
        if (pPage->pNext)
            pPage->pNext->pPrev = pPage->pPrev;
        pPage->pPrev = pPage->pNext = nullptr;
    }
    void ListGroup(SGroup* pGroup)
    {
        pGroup->pPrev = nullptr;
        pGroup->pNext = m_pGroups;
        if (m_pGroups)
            m_pGroups->pPrev = pGroup;
        m_pGroups = pGroup;
    }
    void UnlistGroup(SGroup* pGroup)
    {
        if (pGroup->pPrev)
            pGroup->pPrev->pNext = pGroup->pNext;
        else
            m_pGroups = pGroup->pNext;
        if (pGroup->pNext)
            pGroup->pNext->pPrev = pGroup->pPrev;
        pGroup->pPrev = pGroup->pNext = nullptr;
    }

    std::mutex m_mutex;
    std::array<SPage*, kSizes> m_aRoom{};
    SGroup* m_pGroups = nullptr;
    std::size_t m_nGroups = 0;
};

// An allocator of a line's cells: blocks of up to CCellPool::kLargest bytes from the pool, larger
// ones from malloc. Every one is equal to every other, so lines swap and move their cells freely.
template <class T> struct CCellAllocator
{
    using value_type = T;

    CCellAllocator() = default;
    template <class U> CCellAllocator(const CCellAllocator<U>&) noexcept {}

    static constexpr bool Pooled(std::size_t nBytes)
    {
        return nBytes > 0 && nBytes <= CCellPool::kLargest && alignof(T) <= CCellPool::kGrain;
    }
    T* allocate(std::size_t n)
    {
        const std::size_t nBytes = n * sizeof(T);
        if (Pooled(nBytes))
            return static_cast<T*>(CCellPool::Get().Take(nBytes));
        return static_cast<T*>(::operator new(nBytes));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t nBytes = n * sizeof(T);
        if (Pooled(nBytes))
            CCellPool::Give(p, nBytes);
        else
            ::operator delete(p);
    }

    friend bool operator==(const CCellAllocator&, const CCellAllocator&) { return true; }
};

} // namespace QM::Base
