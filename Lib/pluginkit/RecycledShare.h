#pragma once
// Shares of the objects a project's run makes and frees once for each of its thousands of files
// (a document's plug-in parsers and their dispatcher): each thread keeps the block of the last
// such object of a type it freed and makes the next one of that type in it. The heap otherwise
// takes each block back and hands one out again for the next file, and a block of a kilobyte or
// more makes it first join the small blocks freed since; the block kept is also still in the
// processor's cache when the next file's object is made in it.

#include <cstddef>
#include <memory>
#include <utility>

namespace QM::PluginKit
{

namespace Detail
{

// The block a thread keeps for objects of type T (the share's whole block: its count and the
// object), freed when the thread ends; a block freed after that goes back to the heap.
template <class T> struct SRecycledBlock
{
    struct SOwner
    {
        ~SOwner()
        {
            if (t_pBlock)
                std::allocator<T>().deallocate(t_pBlock, 1);
            t_pBlock = nullptr;
            t_bEnded = true;
        }
    };
    static inline thread_local T* t_pBlock = nullptr;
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
        using TBlock = Detail::SRecycledBlock<T>;
        if (n == 1 && TBlock::t_pBlock)
            return std::exchange(TBlock::t_pBlock, nullptr);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n)
    {
        using TBlock = Detail::SRecycledBlock<T>;
        if (n == 1 && !TBlock::t_pBlock && !TBlock::t_bEnded)
        {
            // (Made on the thread's first block, so that its end frees the one kept.)
            static_cast<void>(&TBlock::t_owner);
            TBlock::t_pBlock = p;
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
