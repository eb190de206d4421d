#pragma once
// Shares of the objects a project's run makes and frees once for each of its thousands of files
// (a document's plug-in parsers and their dispatcher): each thread keeps the blocks of the last few
// such objects of a type it freed and makes the next ones of that type in them. The heap otherwise
// takes each block back and hands one out again for the next file, and a block of a kilobyte or
// more makes it first join the small blocks freed since; a block kept is also still in the
// processor's cache when the next file's object is made in it.

#include <cstddef>
#include <memory>
#include <utility>

namespace QM::PluginKit
{

namespace Detail
{

// The blocks a thread keeps for objects of type T (each a share's whole block: its count and the
// object), freed when the thread ends; a block freed after that goes back to the heap. A few:
// a run's thread may make the next file's objects before it frees the last one's.
template <class T> struct SRecycledBlocks
{
    static constexpr std::size_t kMost = 8;
    struct SOwner
    {
        ~SOwner()
        {
            for (; t_nBlocks > 0; --t_nBlocks)
                std::allocator<T>().deallocate(t_aBlocks[t_nBlocks - 1], 1);
            t_bEnded = true;
        }
    };
    static inline thread_local T* t_aBlocks[kMost] = {};
    static inline thread_local std::size_t t_nBlocks = 0;
    static inline thread_local bool t_bEnded = false;
    static inline thread_local SOwner t_owner;
};

} // namespace Detail

template <class T> class CRecycledAllocator
{
public:
    using value_type = T;

    CRecycledAllocator() = default;
    template <class U> CRecycledAllocator(const CRecycledAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        using TBlocks = Detail::SRecycledBlocks<T>;
        // (The last one kept first: the one most likely still in the cache.)
        if (n == 1 && TBlocks::t_nBlocks > 0)
            return TBlocks::t_aBlocks[--TBlocks::t_nBlocks];
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n)
    {
        using TBlocks = Detail::SRecycledBlocks<T>;
        if (n == 1 && TBlocks::t_nBlocks < TBlocks::kMost && !TBlocks::t_bEnded)
        {
            // (Made on the thread's first block, so that its end frees those kept.)
            static_cast<void>(&TBlocks::t_owner);
            TBlocks::t_aBlocks[TBlocks::t_nBlocks++] = p;
            return;
        }
        std::allocator<T>().deallocate(p, n);
    }

    friend bool operator==(const CRecycledAllocator&, const CRecycledAllocator&) { return true; }
};

// std::make_shared<T>(args...) in the block the thread kept for T, when it kept one.
template <class T, class... TArgs> std::shared_ptr<T> MakeRecycled(TArgs&&... args)
{
    return std::allocate_shared<T>(CRecycledAllocator<T>(), std::forward<TArgs>(args)...);
}

} // namespace QM::PluginKit
