#include "Win/PointerTriples.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace Win
{

namespace
{

struct STripleHash
{
    std::size_t operator()(const SPointerTriple& triple) const
    {
        const std::hash<const void*> hash;
        std::size_t nHash = hash(triple.p0);
        nHash = nHash * 1000003u ^ hash(triple.p1);
        return nHash * 1000003u ^ hash(triple.p2);
    }
};

class CPointerTriples
{
public:
    static CPointerTriples& Get()
    {
        // Never destroyed: records may be read while the process ends.
        static auto* pTable = new CPointerTriples;
        return *pTable;
    }

    std::uint32_t IndexOf(const SPointerTriple& triple)
    {
        if (triple == SPointerTriple())
            return 0;
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_indexes.find(triple);
        if (it != m_indexes.end())
            return it->second;
        const std::size_t nIndex = m_indexes.size() + 1;
        if (nIndex >= kChunks * kChunkSize)
            throw std::length_error("too many distinct pointer triples");
        std::atomic<SPointerTriple*>& chunk = m_aChunks[nIndex / kChunkSize];
        SPointerTriple* pChunk = chunk.load(std::memory_order_relaxed);
        if (!pChunk)
        {
            pChunk = new SPointerTriple[kChunkSize];
            chunk.store(pChunk, std::memory_order_release);
        }
        pChunk[nIndex % kChunkSize] = triple;
        m_indexes.emplace(triple, static_cast<std::uint32_t>(nIndex));
        return static_cast<std::uint32_t>(nIndex);
    }

    const SPointerTriple& At(std::uint32_t nIndex) const
    {
        if (nIndex == 0)
            return m_none;
        // The chunk and the entry were written before the number was handed out.
        return m_aChunks[nIndex / kChunkSize].load(std::memory_order_acquire)[nIndex % kChunkSize];
    }

private:
    static constexpr std::size_t kChunkSize = 4096;
    static constexpr std::size_t kChunks = 4096;

    const SPointerTriple m_none{};
    std::mutex m_mutex;
    std::unordered_map<SPointerTriple, std::uint32_t, STripleHash> m_indexes;
    std::array<std::atomic<SPointerTriple*>, kChunks> m_aChunks{};
};

} // namespace

std::uint32_t PointerTripleIndexOf(const SPointerTriple& triple)
{
    // The last few triples asked for on this thread: a view builds its lines with the same one,
    // line after line, and need not take the lock for them. Numbers never change.
    struct SRecent
    {
        SPointerTriple triple;
        std::uint32_t nIndex = 0;
    };
    thread_local std::array<SRecent, 4> aRecent{};
    thread_local std::size_t nNext = 0;
    for (const SRecent& recent : aRecent)
        if (recent.nIndex != 0 && recent.triple == triple)
            return recent.nIndex;
    const std::uint32_t nIndex = CPointerTriples::Get().IndexOf(triple);
    aRecent[nNext] = SRecent{triple, nIndex};
    nNext = (nNext + 1) % aRecent.size();
    return nIndex;
}

const SPointerTriple& PointerTripleAt(std::uint32_t nIndex)
{
    return CPointerTriples::Get().At(nIndex);
}

} // namespace Win
