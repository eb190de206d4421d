#pragma once
// The regions of a parse that keeps no store (a file parsed once for the code model), in the
// order they came. Such a parse adds one for every region the lexer makes (millions over a
// project), so the append is in line whatever the compiler decides for a large translation unit
// (it made std::vector's push_back a call of its own there, at three times the cost of the copy);
// the room grows by doubling, out of line. The region maker appends to it itself during such a
// parse (CRegionMaker::KeepIn).

#include "Interface/SyntaxParser/StateRegion.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace QM::SyntaxParser
{

class COnceRegions
{
public:
    COnceRegions() = default;
    COnceRegions(const COnceRegions&) = delete;
    COnceRegions& operator=(const COnceRegions&) = delete;
    ~COnceRegions();

    [[gnu::always_inline]] void push_back(const SStateRegion& region)
    {
        if (m_nSize == m_nCapacity) [[unlikely]]
            Grow();
        m_pRegions[m_nSize++] = region;
    }
    // A new last region, its fields unset.
    [[gnu::always_inline]] SStateRegion& Append()
    {
        if (m_nSize == m_nCapacity) [[unlikely]]
            Grow();
        return m_pRegions[m_nSize++];
    }
    // A finished region as the store hands it out again: marked valid (as a record made afresh
    // is), the other fields its own, noting one that starts before the last one kept (an
    // enclosing region, handed over after those inside it). Field by field: the region maker has
    // just written the points so, and a copy in wide loads would wait for those stores.
    [[gnu::always_inline]] void Keep(const QM::Base::CTextPoint& ptStart, const QM::Base::CTextPoint& ptEnd,
                                     std::uint32_t nContext, ISynRegion* pKind)
    {
        if (m_nSize == m_nCapacity) [[unlikely]]
            Grow();
        KeepInRoom(ptStart, ptEnd, nContext, pKind);
    }
    // Keep for a list that is not full: no call, for a caller that is to call nothing.
    [[gnu::always_inline]] void KeepInRoom(const QM::Base::CTextPoint& ptStart, const QM::Base::CTextPoint& ptEnd,
                                           std::uint32_t nContext, ISynRegion* pKind)
    {
        if (m_nSize != 0 && ptStart < m_pRegions[m_nSize - 1].m_ptStart)
            m_bUnsorted = true;
        SStateRegion& kept = m_pRegions[m_nSize++];
        kept.m_nValid = 10;
        kept.m_ptStart = ptStart;
        kept.m_ptEnd = ptEnd;
        kept.m_nContext = nContext;
        kept.m_pRegion = pKind;
    }
    // Whether a region kept since the last clear started before the one kept ahead of it; the
    // next answer is false until another does.
    bool TakeUnsorted() { return std::exchange(m_bUnsorted, false); }
    bool IsFull() const { return m_nSize == m_nCapacity; }
    bool empty() const { return m_nSize == 0; }
    std::size_t size() const { return m_nSize; }
    std::size_t capacity() const { return m_nCapacity; }
    SStateRegion* data() { return m_pRegions; }
    const SStateRegion* data() const { return m_pRegions; }
    SStateRegion* begin() { return m_pRegions; }
    SStateRegion* end() { return m_pRegions + m_nSize; }
    SStateRegion& operator[](std::size_t i) { return m_pRegions[i]; }
    const SStateRegion& operator[](std::size_t i) const { return m_pRegions[i]; }
    SStateRegion& back() { return m_pRegions[m_nSize - 1]; }
    const SStateRegion& back() const { return m_pRegions[m_nSize - 1]; }
    // Empties the list and keeps its room for the next text.
    void clear()
    {
        m_nSize = 0;
        m_bUnsorted = false;
    }
    // Empties the list and lets go of its room.
    void Release() noexcept;

private:
    [[gnu::noinline]] void Grow();

    SStateRegion* m_pRegions = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = 0;
    bool m_bUnsorted = false;
};

} // namespace QM::SyntaxParser
