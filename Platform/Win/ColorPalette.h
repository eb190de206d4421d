#pragma once
// A table of colours that hands out a 16-bit number for each distinct colour, so that records
// kept by the million (a document's character cells) hold two bytes for a colour instead of
// four, with the colours themselves kept once. Numbers are never taken back: a colour keeps its
// number for the life of the table. Reading a number's colour takes no lock and may happen on
// any thread that got the number.

#include "Win/Types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Win
{

class CColorPalette
{
public:
    // Room for nCapacity - 1 colours: number 0 stands for no colour (reads as 0).
    explicit CColorPalette(std::size_t nCapacity);
    ~CColorPalette();
    CColorPalette(const CColorPalette&) = delete;
    CColorPalette& operator=(const CColorPalette&) = delete;

    // The colour's number, 1 or more; a new colour gets the next free one. When every number is
    // taken, that of the nearest colour already held (byte by byte), so a colour is
    // never refused, only approximated past 65,535 distinct ones.
    std::uint16_t IndexOf(COLORREF cr);
    COLORREF ColorAt(std::uint16_t nIndex) const { return m_pColors[nIndex]; }
    // How many colours it holds.
    std::size_t GetCount() const;

private:
    std::uint16_t Nearest(COLORREF cr) const;

    const std::size_t m_nCapacity;
    // Written once per number under the lock, before the number is handed out; never moves.
    std::unique_ptr<COLORREF[]> m_pColors;
    mutable std::mutex m_mutex;
    std::unordered_map<COLORREF, std::uint16_t> m_indexes;
};

// The process's palette (one for every library of the process: numbers are shared between
// them), 65,535 colours.
CColorPalette& ProcessPalette();
// ProcessPalette().IndexOf, answered from a small per-thread memory of recent colours first.
std::uint16_t PaletteIndexOf(COLORREF cr);
COLORREF PaletteColor(std::uint16_t nIndex);

} // namespace Win
