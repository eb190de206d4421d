#pragma once
// Tables that hand out a 16-bit number for each distinct record, so that records kept by the
// million (a document's character cells, each with a background and a text colour, its draw
// flags and its style tag) hold a few bits for all of them, with the records themselves kept
// once. Numbers are never taken back: a record keeps its number for the life of the table.
// Reading a number's record takes no lock and may happen on any thread that got the number.

#include "Win/Types.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace Win
{

struct SColorPair
{
    COLORREF crFirst = 0;
    COLORREF crSecond = 0;

    bool operator==(const SColorPair&) const = default;
    std::uint64_t Key() const { return (static_cast<std::uint64_t>(crFirst) << 32) | crSecond; }
    // By each of the four bytes of both colours: red, green, blue and the high byte (-1 is "the
    // default").
    static long long Distance(const SColorPair& a, const SColorPair& b);
};

// What a character cell looks like beside its character: the number of its colour pair in the
// process's palette, the two draw flags the painter reads and its style tag.
struct SCellLook
{
    std::uint16_t nColors = 0;
    std::uint8_t nFlags = 0;
    std::int8_t nTag = 0;

    bool operator==(const SCellLook&) const = default;
    std::uint64_t Key() const
    {
        return nColors | (static_cast<std::uint64_t>(nFlags) << 16) |
               (static_cast<std::uint64_t>(static_cast<std::uint8_t>(nTag)) << 24);
    }
    // The same style tag first (it chooses the font, and so the text's widths), then the same
    // flags, then the nearest colours.
    static long long Distance(const SCellLook& a, const SCellLook& b);
};

template <class TRecord> class CNumberedRecords
{
public:
    // Room for nCapacity - 1 records: number 0 stands for no record (reads as a default one).
    explicit CNumberedRecords(std::size_t nCapacity)
        : m_nCapacity(nCapacity < 2 ? 2 : (nCapacity > 65536 ? 65536 : nCapacity))
    {
    }
    ~CNumberedRecords()
    {
        for (std::atomic<TRecord*>& chunk : m_aChunks)
            delete[] chunk.load();
    }
    CNumberedRecords(const CNumberedRecords&) = delete;
    CNumberedRecords& operator=(const CNumberedRecords&) = delete;

    // The record's number, 1 or more; a new record gets the next free one. When every number is
    // taken, that of the nearest record already held (TRecord::Distance), so a record is never
    // refused, only approximated past the capacity's distinct ones.
    std::uint16_t IndexOf(const TRecord& record)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_indexes.find(record.Key());
        if (it != m_indexes.end())
            return it->second;
        const std::size_t nNext = m_indexes.size() + 1;
        if (nNext >= m_nCapacity)
            return Nearest(record);
        std::atomic<TRecord*>& chunk = m_aChunks[nNext / kChunkSize];
        TRecord* pChunk = chunk.load(std::memory_order_relaxed);
        if (!pChunk)
        {
            pChunk = new TRecord[kChunkSize];
            chunk.store(pChunk, std::memory_order_release);
        }
        pChunk[nNext % kChunkSize] = record;
        const auto nIndex = static_cast<std::uint16_t>(nNext);
        m_indexes.emplace(record.Key(), nIndex);
        return nIndex;
    }
    const TRecord& RecordAt(std::uint16_t nIndex) const
    {
        const TRecord* pChunk = m_aChunks[nIndex / kChunkSize].load(std::memory_order_acquire);
        return nIndex == 0 || !pChunk ? m_none : pChunk[nIndex % kChunkSize];
    }
    // How many records it holds.
    std::size_t GetCount() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_indexes.size();
    }

private:
    static constexpr std::size_t kChunkSize = 4096;

    std::uint16_t Nearest(const TRecord& record) const
    {
        std::uint16_t nBest = 1;
        long long nBestDistance = LLONG_MAX;
        for (std::size_t n = 1; n < m_nCapacity; ++n)
        {
            const long long d = TRecord::Distance(record, RecordAt(static_cast<std::uint16_t>(n)));
            if (d < nBestDistance)
            {
                nBestDistance = d;
                nBest = static_cast<std::uint16_t>(n);
            }
        }
        return nBest;
    }

    const std::size_t m_nCapacity;
    // Each chunk is made when its first number is handed out and written once per number under
    // the lock, before the number is; chunks never move. A table that holds a few records holds
    // one chunk, not room for all of them.
    std::array<std::atomic<TRecord*>, 65536 / kChunkSize> m_aChunks{};
    const TRecord m_none{};
    mutable std::mutex m_mutex;
    std::unordered_map<std::uint64_t, std::uint16_t> m_indexes;
};

using CColorPalette = CNumberedRecords<SColorPair>;

// The process's palette (one for every library of the process: numbers are shared between
// them), 65,535 pairs.
CColorPalette& ProcessPalette();
// ProcessPalette().IndexOf, answered from a small per-thread memory of recent pairs first.
std::uint16_t PaletteIndexOf(const SColorPair& pair);
const SColorPair& PaletteColors(std::uint16_t nIndex);

// The process's looks, shared by every library as the palette is: 2,047 of them, as a cell keeps
// its look's number in 11 bits. Number 0 is no look (a new cell's, which readers take as the
// defaults without asking the table).
inline constexpr std::size_t kCellLooks = 2048;
CNumberedRecords<SCellLook>& ProcessLooks();
// ProcessLooks().IndexOf, answered from a small per-thread memory of recent looks first.
std::uint16_t LookIndexOf(const SCellLook& look);
const SCellLook& LookAt(std::uint16_t nIndex);

} // namespace Win
