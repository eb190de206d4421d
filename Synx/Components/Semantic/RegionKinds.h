#pragma once
// A few kinds of region a semantic parser looks out for among every region of a text, each in a
// slot of its own picked by its address: a region is of them when its kind stands in its slot,
// one look for every region and no other kind taken for one. The kinds are objects of some dozens
// of bytes made one after another, so the bits above the lowest few tell them apart; with no shift
// found that sets them apart (ByList), they are looked for in the list.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace QM::SyntaxParser
{

class ISynRegion;

template <std::size_t N> class TRegionKinds
{
public:
    TRegionKinds() = default;
    explicit TRegionKinds(const std::array<const ISynRegion*, N>& aKinds) : m_aKinds(aKinds)
    {
        // The first shift that gives every kind a slot of its own.
        m_bByList = true;
        for (unsigned nShift = 3; nShift < 24 && m_bByList; ++nShift)
        {
            m_aSlots.fill(nullptr);
            bool bApart = true;
            for (const ISynRegion* pKind : m_aKinds)
            {
                const ISynRegion*& pSlot = m_aSlots[Slot(pKind, nShift)];
                bApart = bApart && pKind && (!pSlot || pSlot == pKind);
                pSlot = pKind;
            }
            if (bApart)
            {
                m_nShift = nShift;
                m_bByList = false;
            }
        }
    }

    bool Holds(const ISynRegion* pKind) const
    {
        if (m_bByList) [[unlikely]]
            return std::find(m_aKinds.begin(), m_aKinds.end(), pKind) != m_aKinds.end();
        return InSlot(pKind);
    }
    bool ByList() const { return m_bByList; }
    // Holds, for kinds that have their slots (not ByList).
    bool InSlot(const ISynRegion* pKind) const { return m_aSlots[Slot(pKind, m_nShift)] == pKind; }

private:
    static constexpr std::size_t kSlots = 32;
    static_assert(N <= kSlots);
    static std::size_t Slot(const ISynRegion* pKind, unsigned nShift)
    {
        const auto n = reinterpret_cast<std::uintptr_t>(pKind);
        return static_cast<std::size_t>(n >> nShift) & (kSlots - 1);
    }

    std::array<const ISynRegion*, N> m_aKinds{};
    std::array<const ISynRegion*, kSlots> m_aSlots{};
    unsigned m_nShift = 4;
    bool m_bByList = false;
};

} // namespace QM::SyntaxParser
