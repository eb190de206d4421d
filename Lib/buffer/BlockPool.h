#pragma once
// Blocks of one size for the objects a large file makes by the hundred thousand (its document
// lines, its view lines). malloc serves a 40-byte object from a 48-byte block and a 48-byte one
// from a 64-byte block; these blocks are the object's own size.
//
// The blocks lie in chunks of 64 KiB aligned to their size, each naming at its start the pool it
// belongs to, its free blocks and how many it has handed out. A block is given back to the chunk
// it lies in, found from its address, whichever library's code frees it and on whichever thread
// (the reaper's, for a large file's lines): each library that holds this code may have a pool of
// its own, and a block goes back to the pool it came from. A chunk whose last block goes is freed,
// unless it is the pool's only chunk with room.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace QM::Base
{

template <std::size_t kSlot, std::size_t kAlign> class CBlockPool
{
    static_assert(kSlot >= sizeof(void*), "a free block holds the next one's address");
    static_assert(kSlot % kAlign == 0, "every block of a chunk is aligned as the first");

public:
    static CBlockPool& Get()
    {
        // Never destroyed: blocks may outlive any static object (a reaper still at work at exit).
        static CBlockPool* pPool = new CBlockPool;
        return *pPool;
    }

    void* Take()
    {
        std::lock_guard lock(m_mutex);
        if (!m_pRoom)
            List(NewChunk());
        SChunk* pChunk = m_pRoom;
        void* p = pChunk->pFree;
        if (p)
            std::memcpy(&pChunk->pFree, p, sizeof(void*));
        else
            p = reinterpret_cast<char*>(pChunk) + kHead + kSlot * pChunk->nFresh++;
        if (++pChunk->nLive == kSlots)
            Unlist(pChunk);
        return p;
    }
    static void Give(void* p)
    {
        SChunk* pChunk = reinterpret_cast<SChunk*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(kChunk - 1));
        CBlockPool& pool = *pChunk->pOwner;
        std::lock_guard lock(pool.m_mutex);
        std::memcpy(p, &pChunk->pFree, sizeof(void*));
        pChunk->pFree = p;
        if (pChunk->nLive-- == kSlots)
            pool.List(pChunk);
        if (pChunk->nLive == 0 && (pChunk->pPrev || pChunk->pNext))
        {
            pool.Unlist(pChunk);
            ::operator delete(pChunk, std::align_val_t(kChunk));
        }
    }

    static constexpr std::size_t kChunk = 64 * 1024;

private:
    struct SChunk
    {
        CBlockPool* pOwner;
        // The pool's list of chunks with room.
        SChunk* pPrev;
        SChunk* pNext;
        void* pFree;
        std::uint32_t nLive;
        std::uint32_t nFresh;
    };
    static constexpr std::size_t kHead = (sizeof(SChunk) + kAlign - 1) / kAlign * kAlign;
    static constexpr std::uint32_t kSlots = std::uint32_t((kChunk - kHead) / kSlot);

    SChunk* NewChunk()
    {
        void* p = ::operator new(kChunk, std::align_val_t(kChunk));
        return new (p) SChunk{this, nullptr, nullptr, nullptr, 0, 0};
    }
    void List(SChunk* pChunk)
    {
        pChunk->pPrev = nullptr;
        pChunk->pNext = m_pRoom;
        if (m_pRoom)
            m_pRoom->pPrev = pChunk;
        m_pRoom = pChunk;
    }
    void Unlist(SChunk* pChunk)
    {
        if (pChunk->pPrev)
            pChunk->pPrev->pNext = pChunk->pNext;
        else
            m_pRoom = pChunk->pNext;
        if (pChunk->pNext)
            pChunk->pNext->pPrev = pChunk->pPrev;
        pChunk->pPrev = pChunk->pNext = nullptr;
    }

    std::mutex m_mutex;
    SChunk* m_pRoom = nullptr;
};

// What a class's own operator new and delete call for its objects to come from a pool of blocks
// of its size; an object of another size (a class derived from it) comes from malloc.
template <class T> void* TakePooled(std::size_t nSize)
{
    if (nSize != sizeof(T))
        return ::operator new(nSize);
    return CBlockPool<sizeof(T), alignof(T)>::Get().Take();
}
template <class T> void GivePooled(void* p, std::size_t nSize) noexcept
{
    if (!p)
        return;
    if (nSize != sizeof(T))
        ::operator delete(p);
    else
        CBlockPool<sizeof(T), alignof(T)>::Give(p);
}

} // namespace QM::Base
