#include "Lib/SynxBase/RegionRelay.h"

#include "Win/Sync.h"
#include "Win/Thread.h"

#include <utility>

namespace QM::SyntaxParser
{

struct CRegionRelay::SShared
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<SStateRegion>> waiting;
    // Emptied batches, for the lexer's thread to fill again.
    std::vector<std::vector<SStateRegion>> spare;
    bool bLast = false;
    bool bDrop = false;
    // The relay's thread has ended (after the last batch, an error, or a drop).
    bool bEnded = false;
    std::exception_ptr pError;
};

CRegionRelay::CRegionRelay() = default;

CRegionRelay::~CRegionRelay()
{
    Drop();
}

bool CRegionRelay::Start(FConsume fnConsume, const char* szThreadName)
{
    Drop();
    auto pShared = std::make_unique<SShared>();
    SShared& shared = *pShared;
    m_filling.clear();
    m_filling.reserve(kBatch);
    m_pThread = Win::TryStartThread(
        [&shared, fnConsume = std::move(fnConsume)](const Win::CStopFlag&)
        {
            Run(shared, fnConsume);
            return 0u;
        },
        Win::EThreadPriority::Normal, szThreadName);
    if (!m_pThread)
        return false;
    m_pShared = std::move(pShared);
    return true;
}

void CRegionRelay::Run(SShared& shared, const FConsume& fnConsume)
{
    std::vector<SStateRegion> batch;
    for (;;)
    {
        {
            std::unique_lock lock(shared.lock);
            if (!batch.empty())
            {
                batch.clear();
                shared.spare.push_back(std::move(batch));
                batch = {};
            }
            shared.changed.wait(lock, [&] { return !shared.waiting.empty() || shared.bLast || shared.bDrop; });
            if (shared.bDrop || shared.waiting.empty())
            {
                shared.bEnded = true;
                shared.changed.notify_all();
                return;
            }
            batch = std::move(shared.waiting.front());
            shared.waiting.pop_front();
            shared.changed.notify_all();
        }
        try
        {
            fnConsume(batch);
        }
        catch (...)
        {
            // The pass ends with it on the lexer's thread, at its next hand-over or its end.
            std::lock_guard lock(shared.lock);
            shared.pError = std::current_exception();
            shared.bEnded = true;
            shared.changed.notify_all();
            return;
        }
    }
}

void CRegionRelay::HandOver(bool bLast)
{
    SShared& shared = *m_pShared;
    std::unique_lock lock(shared.lock);
    shared.changed.wait(lock, [&] { return shared.waiting.size() < kMaxWaiting || shared.bEnded; });
    if (shared.pError)
        std::rethrow_exception(shared.pError);
    if (!m_filling.empty())
        shared.waiting.push_back(std::move(m_filling));
    shared.bLast = bLast;
    m_filling = {};
    if (!shared.spare.empty())
    {
        m_filling = std::move(shared.spare.back());
        shared.spare.pop_back();
    }
    else if (!bLast)
        m_filling.reserve(kBatch);
    shared.changed.notify_all();
}

void CRegionRelay::Finish()
{
    HandOver(true);
    m_pThread->Join(Win::INFINITE);
    const std::exception_ptr pError = m_pShared->pError;
    m_pThread.reset();
    m_pShared.reset();
    m_filling = {};
    if (pError)
        std::rethrow_exception(pError);
}

void CRegionRelay::Drop() noexcept
{
    if (!m_pThread)
        return;
    {
        std::lock_guard lock(m_pShared->lock);
        m_pShared->bDrop = true;
        m_pShared->changed.notify_all();
    }
    m_pThread->Join(Win::INFINITE);
    m_pThread.reset();
    m_pShared.reset();
    m_filling = {};
}

} // namespace QM::SyntaxParser
