#pragma once
// Freeing what a closed document held, away from the user-interface thread. A large file's lines,
// cells and parse trees are millions of blocks; handing each back to the heap on the window's
// thread held the window for seconds when the document closed. The owner hands the reaper what
// nothing else refers to any more (its lines, its trees), and the reaper's one thread destroys
// them in the order they came. What is handed must be plain memory: destroying it may touch no
// other object, list, signal or window, since that happens on another thread at any time later.

#include <memory>
#include <utility>
#include <type_traits>

namespace Win
{

// Something for the reaper to destroy.
class CReaped
{
public:
    virtual ~CReaped() = default;
};

// Destroys *pWhat on the reaper's thread, after everything handed before it; here and now when no
// thread can be started (or the program is ending), or when a CReapHere lives on this thread.
void Reap(std::unique_ptr<CReaped> pWhat) noexcept;

// While one lives on a thread, what the thread hands the reaper is destroyed there and then. A thread that parses file after file for the
// code model frees each file's memory in its own heap, where its next file takes it up again;
// handed to the reaper, every block went back across heaps under their locks, and the reaper's
// thread was woken for each file.
class CReapHere
{
public:
    CReapHere() noexcept;
    ~CReapHere();
    CReapHere(const CReapHere&) = delete;
    CReapHere& operator=(const CReapHere&) = delete;
};

// Whether a CReapHere lives on this thread.
bool ReapsHere() noexcept;

// Moves the value (a container of lines, a map of trees) to the reaper, which destroys it; the
// value is left empty here.
template <class T> void ReapValue(T&& value) noexcept
{
    struct SHeld final : CReaped
    {
        explicit SHeld(T&& v) : held(std::move(v)) {}
        std::remove_reference_t<T> held;
    };
    bool bHere = ReapsHere();
    // An empty container holds at most one block: not worth the lock and the queue.
    if constexpr (requires(const std::remove_reference_t<T>& v) { bool(v.empty()); })
        bHere = bHere || value.empty();
    if (bHere)
    {
        // Gone here, and the value left empty all the same.
        [[maybe_unused]] const std::remove_reference_t<T> gone(std::move(value));
        return;
    }
    std::unique_ptr<CReaped> pHeld;
    try
    {
        pHeld = std::make_unique<SHeld>(std::move(value));
    }
    catch (...)
    {
        // No memory to hold it: the value is destroyed by its owner, as it was.
        return;
    }
    Reap(std::move(pHeld));
}

// Once what is handed so far has been destroyed and nothing more came for a moment, the reaper's
// thread gives the heap's free pages back to the system (a closed large document's memory leaves
// the process's resident memory, not only its heap; so do the copies and trees a pass over a
// large text frees when it ends). Asked for often, it trims at most every two seconds.
void TrimAfterReaped() noexcept;

// Waits until everything handed so far has been destroyed (the program's end, and tests that
// count what a closed document left).
void WaitForReaped() noexcept;

} // namespace Win
