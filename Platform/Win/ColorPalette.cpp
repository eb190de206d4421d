#include "Win/ColorPalette.h"

#include <climits>

namespace Win
{

namespace
{

std::uint64_t KeyOf(const SColorPair& pair)
{
    return (static_cast<std::uint64_t>(pair.crFirst) << 32) | pair.crSecond;
}

} // namespace

CColorPalette::CColorPalette(std::size_t nCapacity)
    : m_nCapacity(nCapacity < 2 ? 2 : (nCapacity > 65536 ? 65536 : nCapacity))
{
}

CColorPalette::~CColorPalette()
{
    for (std::atomic<SColorPair*>& chunk : m_aChunks)
        delete[] chunk.load();
}

std::uint16_t CColorPalette::IndexOf(const SColorPair& pair)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_indexes.find(KeyOf(pair));
    if (it != m_indexes.end())
        return it->second;
    const std::size_t nNext = m_indexes.size() + 1;
    if (nNext >= m_nCapacity)
        return Nearest(pair);
    std::atomic<SColorPair*>& chunk = m_aChunks[nNext / kChunkSize];
    SColorPair* pChunk = chunk.load(std::memory_order_relaxed);
    if (!pChunk)
    {
        pChunk = new SColorPair[kChunkSize];
        chunk.store(pChunk, std::memory_order_release);
    }
    pChunk[nNext % kChunkSize] = pair;
    const auto nIndex = static_cast<std::uint16_t>(nNext);
    m_indexes.emplace(KeyOf(pair), nIndex);
    return nIndex;
}

const SColorPair& CColorPalette::PairAt(std::uint16_t nIndex) const
{
    const SColorPair* pChunk = m_aChunks[nIndex / kChunkSize].load(std::memory_order_acquire);
    return nIndex == 0 || !pChunk ? m_none : pChunk[nIndex % kChunkSize];
}

std::size_t CColorPalette::GetCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_indexes.size();
}

std::uint16_t CColorPalette::Nearest(const SColorPair& pair) const
{
    // By each of the four bytes of both colours: red, green, blue and the high byte (-1 is "the
    // default").
    auto distance = [](COLORREF a, COLORREF b)
    {
        int nSum = 0;
        for (int nShift = 0; nShift < 32; nShift += 8)
        {
            const int d = int((a >> nShift) & 0xFF) - int((b >> nShift) & 0xFF);
            nSum += d * d;
        }
        return nSum;
    };
    std::uint16_t nBest = 1;
    long long nBestDistance = LLONG_MAX;
    for (std::size_t n = 1; n < m_nCapacity; ++n)
    {
        const SColorPair& held = PairAt(static_cast<std::uint16_t>(n));
        const long long d =
            static_cast<long long>(distance(pair.crFirst, held.crFirst)) + distance(pair.crSecond, held.crSecond);
        if (d < nBestDistance)
        {
            nBestDistance = d;
            nBest = static_cast<std::uint16_t>(n);
        }
    }
    return nBest;
}

CColorPalette& ProcessPalette()
{
    // Never destroyed: cells may be read while the process ends.
    static auto* pPalette = new CColorPalette(65536);
    return *pPalette;
}

std::uint16_t PaletteIndexOf(const SColorPair& pair)
{
    // A few recent pairs per thread: painting and colouring ask for the same handful again and
    // again, and need not take the lock for them. Numbers never change, so the memory never goes
    // stale.
    struct SRecent
    {
        SColorPair pair;
        std::uint16_t nIndex = 0;
    };
    thread_local std::array<SRecent, 16> aRecent{};
    const std::uint64_t nKey = KeyOf(pair);
    const std::uint64_t nFold = nKey ^ (nKey >> 29) ^ (nKey >> 43);
    SRecent& recent = aRecent[(nFold ^ (nFold >> 8) ^ (nFold >> 16)) & 15];
    if (recent.nIndex != 0 && recent.pair == pair)
        return recent.nIndex;
    const std::uint16_t nIndex = ProcessPalette().IndexOf(pair);
    recent = SRecent{pair, nIndex};
    return nIndex;
}

const SColorPair& PaletteColors(std::uint16_t nIndex)
{
    return ProcessPalette().PairAt(nIndex);
}

} // namespace Win
