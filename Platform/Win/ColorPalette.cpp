#include "Win/ColorPalette.h"

#include <array>
#include <climits>

namespace Win
{

CColorPalette::CColorPalette(std::size_t nCapacity)
    : m_nCapacity(nCapacity < 2 ? 2 : (nCapacity > 65536 ? 65536 : nCapacity)),
      m_pColors(new COLORREF[m_nCapacity]())
{
}

CColorPalette::~CColorPalette() = default;

std::uint16_t CColorPalette::IndexOf(COLORREF cr)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_indexes.find(cr);
    if (it != m_indexes.end())
        return it->second;
    const std::size_t nNext = m_indexes.size() + 1;
    if (nNext >= m_nCapacity)
        return Nearest(cr);
    const auto nIndex = static_cast<std::uint16_t>(nNext);
    m_pColors[nIndex] = cr;
    m_indexes.emplace(cr, nIndex);
    return nIndex;
}

std::size_t CColorPalette::GetCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_indexes.size();
}

std::uint16_t CColorPalette::Nearest(COLORREF cr) const
{
    // By each of the four bytes: red, green, blue and the high byte (-1 is "the default").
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
    int nBestDistance = INT_MAX;
    for (std::size_t n = 1; n < m_nCapacity; ++n)
    {
        const int d = distance(cr, m_pColors[n]);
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

std::uint16_t PaletteIndexOf(COLORREF cr)
{
    // A few recent colours per thread: painting and colouring ask for the same handful again and
    // again, and need not take the lock for them. Numbers never change, so the memory never goes
    // stale.
    struct SRecent
    {
        COLORREF cr = 0;
        std::uint16_t nIndex = 0;
    };
    thread_local std::array<SRecent, 16> aRecent{};
    SRecent& recent = aRecent[(cr ^ (cr >> 8) ^ (cr >> 16) ^ (cr >> 24)) & 15];
    if (recent.nIndex != 0 && recent.cr == cr)
        return recent.nIndex;
    const std::uint16_t nIndex = ProcessPalette().IndexOf(cr);
    recent = SRecent{cr, nIndex};
    return nIndex;
}

COLORREF PaletteColor(std::uint16_t nIndex)
{
    return ProcessPalette().ColorAt(nIndex);
}

} // namespace Win
