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
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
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
    // The size of the block Allocate gives for nBytes.
    static std::size_t BlockSize(std::size_t nBytes)
    {
        std::size_t nBlock = 0;
        ClassOf(nBytes, nBlock);
        return nBlock;
    }
    // Makes the block of nOldBytes at p nNewBytes large (or small) where it lies:
    // true when it is the last block carved from the chunk being filled and the
    // chunk has room. (The next block carved starts right after it, aligned as new aligns.)
    bool ResizeLast(void* p, std::size_t nOldBytes, std::size_t nNewBytes) noexcept
    {
        if (m_nChunk >= m_aChunks.size())
            return false;
        std::byte* const pChunk = m_aChunks[m_nChunk].Data();
        auto* const pBlock = static_cast<std::byte*>(p);
        if (pBlock < pChunk || pBlock + nOldBytes != pChunk + m_nUsed ||
            static_cast<std::size_t>(pBlock - pChunk) + nNewBytes > m_aChunks[m_nChunk].Size())
            return false;
        m_nUsed = static_cast<std::size_t>(pBlock - pChunk) + nNewBytes;
        return true;
    }
    // Takes back a block of nBytes whatever its size (one grown in place too):
    // it serves later requests up to the largest block size it holds.
    void GiveBack(void* p, std::size_t nBytes) noexcept
    {
        if (nBytes >= kMinBlock)
            Deallocate(p, std::bit_floor(nBytes));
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

    class CMemory;
    // Hands every chunk over to the caller, blocks in use included, and starts
    // afresh with none: for memory that copies on other threads still read
    // when the arena would reset it.
    CMemory TakeMemory() noexcept;
    // The bytes of every chunk the arena holds, in use or free.
    std::size_t GetHeldBytes() const noexcept;

private:
    struct SFree
    {
        SFree* m_pNext;
    };
    // Chunks start on a cache line.
    static constexpr std::align_val_t kAlign{64};
    // A chunk of memory: from the heap, or (a large chunk) a mapping of its own
    // whose pages are present from the start.
    class CChunk
    {
    public:
        CChunk(std::size_t nSize, bool bMapped);
        CChunk(CChunk&& other) noexcept
            : m_pData(std::exchange(other.m_pData, nullptr)), m_nSize(other.m_nSize), m_bMapped(other.m_bMapped)
        {
        }
        CChunk& operator=(CChunk&& other) noexcept
        {
            std::swap(m_pData, other.m_pData);
            std::swap(m_nSize, other.m_nSize);
            std::swap(m_bMapped, other.m_bMapped);
            return *this;
        }
        ~CChunk();
        std::byte* Data() const { return m_pData; }
        std::size_t Size() const { return m_nSize; }

    private:
        std::byte* m_pData;
        std::size_t m_nSize;
        bool m_bMapped;
    };
    static constexpr std::size_t kMinBlock = 64;
    static constexpr std::size_t kBlockAlign = alignof(std::max_align_t);
    static constexpr std::size_t kChunk = std::size_t(1) << 18;
    // Past kMappedAfter regular chunks (a document of a few megabytes) the
    // arena takes chunks of kMappedChunk whose pages are made present at once:
    // the store of a document of many megabytes then costs a few calls, not a
    // page fault every 4 KiB as its records are first written.
    static constexpr std::size_t kMappedAfter = 16;
    static constexpr std::size_t kMappedChunk = std::size_t(4) << 20;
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

    // Regular and mapped chunks, filled in order; m_nChunk is the one being filled.
    std::vector<CChunk> m_aChunks;
    std::size_t m_nChunk = 0;
    std::size_t m_nUsed = 0;
    // Blocks larger than a chunk's share, each its own allocation.
    std::vector<CChunk> m_aLarge;
    SFree* m_aFree[kClasses] = {};
    bool m_bResetting = false;
};

// Chunks an arena has handed over (see TakeMemory): freed with this object.
class CRecordArena::CMemory
{
public:
    CMemory() = default;

private:
    friend class CRecordArena;
    std::vector<CChunk> m_aChunks;
    std::vector<CChunk> m_aLarge;
};

// A growing array of trivially copyable records in an arena (a line's bucket of
// the region store): its block's address, its room and its count in 12 bytes, so
// that a store's thousands of them lie close together (a document of 300,000 lines
// has as many). The arena is handed to every call that allocates or frees. While
// its block is the last one the arena gave out (a parse filling the store line
// after line), it grows in place, and Trim gives the room it did not use back: the
// records of neighbouring lines then lie back to back, and are never copied.
template <class T> class TArenaBucket
{
public:
    int size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    // One bit the bucket's owner keeps with it (the region store: the form its records take);
    // copies carry it, an emptied bucket clears it.
    bool Tag() const { return (Word() & kTagBit) != 0; }
    void SetTag(bool bTag) { SetWord((Word() & ~kTagBit) | (bTag ? kTagBit : 0)); }
    T& operator[](int n) { return Data()[n]; }
    const T& operator[](int n) const { return Data()[n]; }
    T* begin() { return Data(); }
    T* end() { return Data() + m_nSize; }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + m_nSize; }

    // Room for at least n items.
    void Reserve(CRecordArena& arena, int n)
    {
        if (static_cast<std::size_t>(n) * sizeof(T) > Bytes())
            Grow(arena, static_cast<std::size_t>(n) * sizeof(T));
    }
    // (The item may be one of the bucket's own: it is copied before the block moves.)
    void PushBack(CRecordArena& arena, const T& item)
    {
        if (IsFull())
        {
            const T copy = item;
            Grow(arena, (static_cast<std::size_t>(m_nSize) + 1) * sizeof(T));
            Data()[m_nSize++] = copy;
            return;
        }
        Data()[m_nSize++] = item;
    }
    void Insert(CRecordArena& arena, int nAt, const T& item)
    {
        const T copy = item;
        if (IsFull())
            Grow(arena, (static_cast<std::size_t>(m_nSize) + 1) * sizeof(T));
        T* const pData = Data();
        std::copy_backward(pData + nAt, pData + m_nSize, pData + m_nSize + 1);
        pData[nAt] = copy;
        ++m_nSize;
    }
    // Deletes the items [nFirst, nLast); the block stays. (Never in a shared block, whose
    // items others read: Unshare first.)
    void Erase(int nFirst, int nLast)
    {
        if (IsShared())
            throw std::logic_error("a shared bucket erased in place");
        T* const pData = Data();
        std::copy(pData + nLast, pData + m_nSize, pData + nFirst);
        m_nSize -= nLast - nFirst;
    }
    // While the block is the arena's last, gives back the room after the items.
    void Trim(CRecordArena& arena) noexcept
    {
        const std::size_t nUsed = static_cast<std::size_t>(m_nSize) * sizeof(T);
        if (m_nSize > 0 && !IsShared() && KeepsExactly(nUsed) && arena.ResizeLast(Data(), Bytes(), nUsed))
            SetRoom(nUsed);
    }

    // A shared bucket's items are read by copies of the bucket (on other threads) while this
    // one goes on: they never change where they lie. The bucket keeps no room then (a
    // block of no bytes), so that whatever adds to it first moves its items to a block of
    // its own, and gives the shared block nothing back.
    bool IsShared() const { return RoomField() == 0 && (Word() & kAddressMask) != 0; }
    void Share() noexcept
    {
        if (m_nSize > 0)
            SetRoom(0);
    }
    // A shared block's items in a block of their own; the shared block is the caller's, to
    // give back once no copy reads it (see GiveBackShared).
    struct SSharedBlock
    {
        void* m_p;
        std::size_t m_nBytes;
    };
    SSharedBlock Unshare(CRecordArena& arena)
    {
        const SSharedBlock shared{Data(), static_cast<std::size_t>(m_nSize) * sizeof(T)};
        const std::size_t nBytes = CRecordArena::BlockSize(shared.m_nBytes);
        T* pData = static_cast<T*>(arena.Allocate(nBytes));
        std::copy(Data(), Data() + m_nSize, pData);
        SetBlock(pData, nBytes);
        return shared;
    }
    // Empties a shared bucket, whose block is then the caller's (see Unshare).
    SSharedBlock LetGo() noexcept
    {
        const SSharedBlock shared{Data(), static_cast<std::size_t>(m_nSize) * sizeof(T)};
        *this = TArenaBucket();
        return shared;
    }
    // The block is the bucket's own again, when no copy reads it any more: it holds (at
    // least) its items.
    void Reclaim() noexcept
    {
        if (IsShared())
            SetRoom(static_cast<std::size_t>(m_nSize) * sizeof(T));
    }
    // A shared block no copy reads any more goes back to the arena.
    static void GiveBackShared(CRecordArena& arena, const SSharedBlock& block) noexcept
    {
        arena.GiveBack(block.m_p, block.m_nBytes);
    }
    // Gives the block back to the arena (a shared one is its owner's to give); the bucket is
    // then empty.
    void Release(CRecordArena& arena) noexcept
    {
        if (!IsShared())
            arena.GiveBack(Data(), Bytes());
        *this = TArenaBucket();
    }

private:
    // The word: the block's address in the low 48 bits (user space lies below 2^48), the owner's
    // bit in its lowest (every block starts on 16 bytes), and the room in the top 16: below
    // kPowerForm the items it holds, exactly as given (a block trimmed to its items), else a
    // power of two of bytes, its exponent in the low bits (a block of hundreds of kilobytes).
    static constexpr std::uint64_t kTagBit = 1;
    static constexpr std::uint64_t kAddressMask = ((std::uint64_t(1) << 48) - 1) & ~std::uint64_t(15);
    static constexpr int kRoomShift = 48;
    static constexpr std::uint32_t kPowerForm = std::uint32_t(1) << 15;

    std::uint64_t Word() const { return m_nWord; }
    void SetWord(std::uint64_t n) { m_nWord = n; }
    T* Data() const { return reinterpret_cast<T*>(static_cast<std::uintptr_t>(Word() & kAddressMask)); }
    std::uint32_t RoomField() const { return static_cast<std::uint32_t>(Word() >> kRoomShift); }
    // The size of the block, which holds Bytes() / sizeof(T) items.
    std::size_t Bytes() const
    {
        const std::uint32_t nRoom = RoomField();
        return nRoom < kPowerForm ? std::size_t(nRoom) * sizeof(T) : std::size_t(1) << (nRoom & 63);
    }
    // Whether a room of nBytes is kept as it is.
    static bool KeepsExactly(std::size_t nBytes)
    {
        return std::has_single_bit(nBytes) || (nBytes % sizeof(T) == 0 && nBytes / sizeof(T) < kPowerForm);
    }
    // The room becomes nBytes (a power of two, or whole items), or where that is not kept as it is
    // (a shared block of hundreds of thousands of items made the bucket's own again) the power of
    // two below: a bucket that counts less room than its block has only moves its items sooner,
    // and gives back less than the block.
    void SetRoom(std::size_t nBytes)
    {
        std::uint64_t nRoom = 0;
        if (nBytes % sizeof(T) == 0 && nBytes / sizeof(T) < kPowerForm)
            nRoom = nBytes / sizeof(T);
        else
            nRoom = kPowerForm | static_cast<std::uint32_t>(std::bit_width(nBytes) - 1);
        SetWord((Word() & ~(~std::uint64_t(0) << kRoomShift)) | nRoom << kRoomShift);
    }
    // A block of the arena's, with its room; the owner's bit stays.
    void SetBlock(T* pData, std::size_t nBytes)
    {
        const auto nAt = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pData));
        if ((nAt & ~kAddressMask) != 0)
            throw std::bad_alloc();
        SetWord((Word() & ~kAddressMask) | nAt);
        SetRoom(nBytes);
    }
    bool IsFull() const
    {
        const std::uint32_t nRoom = RoomField();
        return nRoom < kPowerForm ? static_cast<std::uint32_t>(m_nSize) >= nRoom
                                  : (static_cast<std::size_t>(m_nSize) + 1) * sizeof(T) > (std::size_t(1) << (nRoom & 63));
    }
    // Room for nNeed bytes at least, twice the room there was: in place when the
    // block is the arena's last, otherwise in a new block the items move to.
    [[gnu::noinline]] void Grow(CRecordArena& arena, std::size_t nNeed)
    {
        const std::size_t nOld = Bytes();
        const std::size_t nBytes = CRecordArena::BlockSize(std::max<std::size_t>(nNeed, 2 * nOld));
        if (nBytes > kMostBytes)
            throw std::bad_alloc();
        T* const pOld = Data();
        if (pOld && !IsShared() && arena.ResizeLast(pOld, nOld, nBytes))
        {
            SetRoom(nBytes);
            return;
        }
        T* pData = static_cast<T*>(arena.Allocate(nBytes));
        std::copy(pOld, pOld + m_nSize, pData);
        // (A shared block is not the bucket's to give: its owner gives it back.)
        if (!IsShared())
            arena.GiveBack(pOld, nOld);
        SetBlock(pData, nBytes);
    }

    static_assert(std::is_trivially_copyable_v<T>, "a bucket moves its items as bytes");
    static_assert(sizeof(T) >= 2 && sizeof(T) <= 16, "a bucket's room counts its items");
    // No line holds gigabytes of regions.
    static constexpr std::size_t kMostBytes = (std::size_t(1) << 31) - 1;
    // (Aligned to four bytes: the bucket is twelve long.)
    [[gnu::packed, gnu::aligned(4)]] std::uint64_t m_nWord = 0;
    int m_nSize = 0;
};

} // namespace QM::SyntaxParser
