#include "Win/ColorPalette.h"

namespace Win
{

long long SColorPair::Distance(const SColorPair& a, const SColorPair& b)
{
    auto distance = [](COLORREF x, COLORREF y)
    {
        long long nSum = 0;
        for (int nShift = 0; nShift < 32; nShift += 8)
        {
            const long long d = int((x >> nShift) & 0xFF) - int((y >> nShift) & 0xFF);
            nSum += d * d;
        }
        return nSum;
    };
    return distance(a.crFirst, b.crFirst) + distance(a.crSecond, b.crSecond);
}

long long SCellLook::Distance(const SCellLook& a, const SCellLook& b)
{
    // Colours differ by at most 8 * 255^2 (about 2^19): a tag or flags apart weigh more than any.
    constexpr long long kFlagsApart = 1LL << 20;
    constexpr long long kTagApart = 1LL << 21;
    return (a.nTag != b.nTag ? kTagApart : 0) + (a.nFlags != b.nFlags ? kFlagsApart : 0) +
           (a.nColors == b.nColors ? 0 : SColorPair::Distance(PaletteColors(a.nColors), PaletteColors(b.nColors)));
}

namespace
{

// A few recent records per thread: painting and colouring ask for the same handful again and
// again, and need not take the lock for them. Numbers never change, so the memory never goes
// stale.
template <class TRecord> std::uint16_t RecentIndexOf(CNumberedRecords<TRecord>& table, const TRecord& record)
{
    struct SRecent
    {
        TRecord record;
        std::uint16_t nIndex = 0;
    };
    thread_local std::array<SRecent, 16> aRecent{};
    const std::uint64_t nKey = record.Key();
    const std::uint64_t nFold = nKey ^ (nKey >> 29) ^ (nKey >> 43);
    SRecent& recent = aRecent[(nFold ^ (nFold >> 8) ^ (nFold >> 16)) & 15];
    if (recent.nIndex != 0 && recent.record == record)
        return recent.nIndex;
    const std::uint16_t nIndex = table.IndexOf(record);
    recent = SRecent{record, nIndex};
    return nIndex;
}

} // namespace

CColorPalette& ProcessPalette()
{
    // Never destroyed: cells may be read while the process ends.
    static auto* pPalette = new CColorPalette(65536);
    return *pPalette;
}

std::uint16_t PaletteIndexOf(const SColorPair& pair)
{
    return RecentIndexOf(ProcessPalette(), pair);
}

const SColorPair& PaletteColors(std::uint16_t nIndex)
{
    return ProcessPalette().RecordAt(nIndex);
}

CNumberedRecords<SCellLook>& ProcessLooks()
{
    static auto* pLooks = new CNumberedRecords<SCellLook>(kCellLooks);
    return *pLooks;
}

std::uint16_t LookIndexOf(const SCellLook& look)
{
    return RecentIndexOf(ProcessLooks(), look);
}

const SCellLook& LookAt(std::uint16_t nIndex)
{
    return ProcessLooks().RecordAt(nIndex);
}

} // namespace Win
