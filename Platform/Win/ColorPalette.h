#pragma once
// A table that hands out a 16-bit number for each distinct pair of colours, so that records kept
// by the million (a document's character cells, each with a background and a text colour) hold
// two bytes for both colours instead of eight, with the pairs themselves kept once. Numbers are
// never taken back: a pair keeps its number for the life of the table. Reading a number's pair
// takes no lock and may happen on any thread that got the number.

#include "Win/Types.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Win
{

struct SColorPair
{
    COLORREF crFirst = 0;
    COLORREF crSecond = 0;

    bool operator==(const SColorPair&) const = default;
};

class CColorPalette
{
public:
    // Room for nCapacity - 1 pairs: number 0 stands for no pair (reads as two zeros).
    explicit CColorPalette(std::size_t nCapacity);
    ~CColorPalette();
    CColorPalette(const CColorPalette&) = delete;
    CColorPalette& operator=(const CColorPalette&) = delete;

    // The pair's number, 1 or more; a new pair gets the next free one. When every number is
    // taken, that of the nearest pair already held (byte by byte, both colours), so a pair is
    // never refused, only approximated past 65,535 distinct ones.
    std::uint16_t IndexOf(const SColorPair& pair);
    const SColorPair& PairAt(std::uint16_t nIndex) const;
    // How many pairs it holds.
    std::size_t GetCount() const;

private:
    static constexpr std::size_t kChunkSize = 4096;

    std::uint16_t Nearest(const SColorPair& pair) const;

    const std::size_t m_nCapacity;
    // Each chunk is made when its first number is handed out and written once per number under
    // the lock, before the number is; chunks never move. A table that holds a few pairs holds
    // one chunk, not room for all of them.
    std::array<std::atomic<SColorPair*>, 65536 / kChunkSize> m_aChunks{};
    const SColorPair m_none{};
    mutable std::mutex m_mutex;
    std::unordered_map<std::uint64_t, std::uint16_t> m_indexes;
};

// The process's palette (one for every library of the process: numbers are shared between
// them), 65,535 pairs.
CColorPalette& ProcessPalette();
// ProcessPalette().IndexOf, answered from a small per-thread memory of recent pairs first.
std::uint16_t PaletteIndexOf(const SColorPair& pair);
const SColorPair& PaletteColors(std::uint16_t nIndex);

} // namespace Win
