#pragma once
// Regions of a pass on their way from the lexer's thread to a thread of their own, where a
// consumer reads them while the lexer goes on: in batches, in the order pushed. The lexer's
// thread fills a batch and hands it over when it is full; at the pass's end it waits until the
// relay's thread has consumed every batch and ended. What the consumer raises ends the relay's
// thread and is raised again on the lexer's thread, at its next hand-over or at the end.

#include "Interface/SyntaxParser/StateRegion.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Win
{
class CThread;
} // namespace Win

namespace QM::SyntaxParser
{

class CRegionRelay
{
public:
    // Regions a batch: a hand-over each costs a lock and perhaps a wake-up.
    static constexpr std::size_t kBatch = 2048;
    // Batches waiting at most: the lexer waits beyond them, so the waiting regions stay a few
    // megabytes whatever the length of the text.
    static constexpr std::size_t kMaxWaiting = 32;

    // Called on the relay's thread with each batch in turn.
    using FConsume = std::function<void(const std::vector<SStateRegion>&)>;

    CRegionRelay();
    // Drops a relay still running.
    ~CRegionRelay();
    CRegionRelay(const CRegionRelay&) = delete;
    CRegionRelay& operator=(const CRegionRelay&) = delete;

    // Starts the relay's thread (a running one is dropped first). False where no thread is to be
    // had: nothing runs then, and the caller consumes the regions itself.
    bool Start(FConsume fnConsume, const char* szThreadName);
    bool IsRunning() const { return m_pThread != nullptr; }

    // On the lexer's thread, while running.
    void Push(const SStateRegion& region)
    {
        m_filling.push_back(region);
        if (m_filling.size() >= kBatch)
            HandOver(false);
    }
    // Hands the last batch over and waits until the relay's thread has consumed every region and
    // ended; what it did is seen here afterwards. Raises what the consumer raised.
    void Finish();
    // Ends the relay's thread without the regions still waiting (a pass stopped, or raising).
    void Drop() noexcept;

private:
    struct SShared;

    void HandOver(bool bLast);
    static void Run(SShared& shared, const FConsume& fnConsume);

    std::unique_ptr<SShared> m_pShared;
    // The batch the lexer's thread fills; its own.
    std::vector<SStateRegion> m_filling;
    std::unique_ptr<Win::CThread> m_pThread;
};

} // namespace QM::SyntaxParser
