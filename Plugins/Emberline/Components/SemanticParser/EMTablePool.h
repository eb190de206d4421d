#pragma once
// Where Emberline's tables keep their entries: blocks of a few sizes taken one after another
// from chunks of the pool's own, each size's freed blocks kept on a list of their own for the
// next entry of that size. A project's run adds a few small blocks for each of thousands of files
// and classes, one file's parse apart, under the table's lock: the standard pool found each
// block through its chunk's record and bitmap, two misses of the cache each (by then the parse
// had moved them out), where here the lists and the chunk being filled are in the pool itself.
// Larger blocks (a file's entry of a great many loads) come from the heap. Not thread-safe: a
// table uses it under its lock. Every block goes back with the pool.

#include <array>
#include <cstddef>
#include <memory_resource>

namespace EMTables
{

class CTablePool final : public std::pmr::memory_resource
{
public:
    // Blocks are of whole grains, up to kLargest bytes.
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLargest = 512;

    CTablePool() = default;
    ~CTablePool() override;
    CTablePool(const CTablePool&) = delete;
    CTablePool& operator=(const CTablePool&) = delete;

    // The bytes of the chunks it holds (what it took from the heap for small blocks).
    std::size_t GetChunkBytes() const { return m_nChunkBytes; }

private:
    void* do_allocate(std::size_t nBytes, std::size_t nAlign) override;
    void do_deallocate(void* p, std::size_t nBytes, std::size_t nAlign) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    // Its place among the sizes, or kSizes for a block the heap gives.
    static std::size_t SizeOf(std::size_t nBytes, std::size_t nAlign)
    {
        return nBytes > kLargest || nAlign > kGrain ? kSizes : (nBytes == 0 ? 0 : (nBytes - 1) / kGrain);
    }
    void* FromNewChunk(std::size_t nBytes);

    static constexpr std::size_t kSizes = kLargest / kGrain;
    // A freed block, while it is on its size's list.
    struct SFree
    {
        SFree* pNext;
    };
    // A chunk's first grain holds the chunk before it.
    struct SChunk
    {
        SChunk* pPrevious;
    };
    std::array<SFree*, kSizes> m_aFree{};
    std::byte* m_pNext = nullptr;
    std::size_t m_nLeft = 0;
    SChunk* m_pChunks = nullptr;
    std::size_t m_nChunkBytes = 0;
};

} // namespace EMTables
