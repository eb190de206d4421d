#pragma once
// Memory for the region store's line buckets. A full parse fills thousands of
// small buckets that grow record by record; from the general heap each one is
// a separate block somewhere in memory, allocated, regrown and refaulted. The
// arena hands out blocks from a few large chunks instead, one after the other
// (the buckets of neighbouring lines lie side by side), takes freed blocks
// back for the next request of their size, and on Reset makes all of its
// memory free again without giving it back: the next full parse writes into
// memory it has already touched.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace QM::SyntaxParser
{

class CRecordArena
{
public:
    CRecordArena() = default;
    CRecordArena(const CRecordArena&) = delete;
    CRecordArena& operator=(const CRecordArena&) = delete;

    // A block of at least nBytes (rounded up to a power of two), aligned for any record.
    void* Allocate(std::size_t nBytes)
    {
        std::size_t nBlock = 0;
        const int nClass = ClassOf(nBytes, nBlock);
        if (SFree* pFree = m_aFree[nClass])
        {
            m_aFree[nClass] = pFree->m_pNext;
            return pFree;
        }
        return Carve(nBlock);
    }
    // Takes back a block Allocate gave with the same nBytes.
    void Deallocate(void* p, std::size_t nBytes) noexcept
    {
        if (!p || m_bResetting)
            return;
        std::size_t nBlock = 0;
        auto* pFree = static_cast<SFree*>(p);
        SFree*& pList = m_aFree[ClassOf(nBytes, nBlock)];
        pFree->m_pNext = pList;
        pList = pFree;
    }
    // From now until Reset, blocks given back are dropped, not kept for reuse:
    // emptying every container before a reset then touches none of their memory.
    void BeginReset() noexcept { m_bResetting = true; }
    // Every block is free again (none may be in use); the regular chunks are
    // kept, oversized ones are released.
    void Reset() noexcept;

private:
    struct SFree
    {
        SFree* m_pNext;
    };
    // Chunks start on a cache line: a block then never straddles one more line
    // than its size needs (a 64-byte record fills exactly one).
    static constexpr std::align_val_t kAlign{64};
    struct SFreeAligned
    {
        void operator()(std::byte* p) const noexcept { ::operator delete[](p, kAlign); }
    };
    struct SChunk
    {
        std::unique_ptr<std::byte[], SFreeAligned> m_pData;
        std::size_t m_nSize = 0;
    };
    static SChunk NewChunk(std::size_t nSize)
    {
        return SChunk{std::unique_ptr<std::byte[], SFreeAligned>(
                          static_cast<std::byte*>(::operator new[](nSize, kAlign))),
                      nSize};
    }
    static constexpr std::size_t kMinBlock = 64;
    static constexpr std::size_t kChunk = std::size_t(1) << 18;
    static constexpr int kClasses = 48;

    // The size class of a request and its block size. Past the largest class
    // (far beyond any memory) std::bad_alloc.
    static int ClassOf(std::size_t nBytes, std::size_t& nBlock)
    {
        if (nBytes > (kMinBlock << (kClasses - 1)))
            throw std::bad_alloc();
        nBlock = std::bit_ceil(std::max(nBytes, kMinBlock));
        return std::countr_zero(nBlock) - std::countr_zero(kMinBlock);
    }
    // A new block from the chunks (or its own allocation when large).
    void* Carve(std::size_t nBlock);

    // Regular chunks, filled in order; m_nChunk is the one being filled.
    std::vector<SChunk> m_aChunks;
    std::size_t m_nChunk = 0;
    std::size_t m_nUsed = 0;
    // Blocks larger than a chunk's share, each its own allocation.
    std::vector<SChunk> m_aLarge;
    SFree* m_aFree[kClasses] = {};
    bool m_bResetting = false;
};

// The standard allocator interface over an arena, for the store's containers.
template <class T> class TArenaAllocator
{
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    explicit TArenaAllocator(CRecordArena* pArena) noexcept : m_pArena(pArena) {}
    template <class U> TArenaAllocator(const TArenaAllocator<U>& other) noexcept : m_pArena(other.GetArena())
    {
    }

    T* allocate(std::size_t n) { return static_cast<T*>(m_pArena->Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { m_pArena->Deallocate(p, n * sizeof(T)); }
    CRecordArena* GetArena() const noexcept { return m_pArena; }

    template <class U> bool operator==(const TArenaAllocator<U>& other) const noexcept
    {
        return m_pArena == other.GetArena();
    }

private:
    CRecordArena* m_pArena;
};

} // namespace QM::SyntaxParser
