#pragma once
// Numbers kept for nodes and found by the node's address, in one array: open addressing with
// linear probing, and a deletion that moves the entries after it back into the gap (so no slot
// is ever marked as deleted and a look ends at the first empty slot). A wide node's thousands
// of children are numbered again at every store of a tree: a node-based map allocated an entry
// for each, and that was most of what indexing a large file's bracket pairs cost.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QM::SyntaxParser
{

template <class Node> class CNodeNumbers
{
public:
    // The node's number; null when it has none.
    const std::uint64_t* Find(const Node* pNode) const
    {
        if (m_aSlots.empty())
            return nullptr;
        for (std::size_t i = Home(pNode);; i = (i + 1) & m_nMask)
        {
            const SSlot& slot = m_aSlots[i];
            if (slot.pNode == pNode)
                return &slot.nNumber;
            if (!slot.pNode)
                return nullptr;
        }
    }
    void Set(const Node* pNode, std::uint64_t nNumber)
    {
        if ((m_nCount + 1) * 2 > m_aSlots.size())
            Rehash(m_nCount + 1);
        for (std::size_t i = Home(pNode);; i = (i + 1) & m_nMask)
        {
            SSlot& slot = m_aSlots[i];
            if (slot.pNode == pNode)
            {
                slot.nNumber = nNumber;
                return;
            }
            if (!slot.pNode)
            {
                slot = SSlot{pNode, nNumber};
                ++m_nCount;
                return;
            }
        }
    }
    void Erase(const Node* pNode)
    {
        if (m_aSlots.empty())
            return;
        std::size_t nHole = Home(pNode);
        while (m_aSlots[nHole].pNode != pNode)
        {
            if (!m_aSlots[nHole].pNode)
                return;
            nHole = (nHole + 1) & m_nMask;
        }
        // An entry after the gap moves into it unless its own slot lies after the gap (in the
        // wrap-around order), where a look for it starts past the gap anyway.
        for (std::size_t i = (nHole + 1) & m_nMask; m_aSlots[i].pNode; i = (i + 1) & m_nMask)
            if (((i - Home(m_aSlots[i].pNode)) & m_nMask) >= ((i - nHole) & m_nMask))
            {
                m_aSlots[nHole] = m_aSlots[i];
                nHole = i;
            }
        m_aSlots[nHole] = SSlot{};
        --m_nCount;
    }
    // Forgets every number, keeping the room.
    void Clear()
    {
        if (m_nCount == 0)
            return;
        for (SSlot& slot : m_aSlots)
            slot = SSlot{};
        m_nCount = 0;
    }
    // Room for nCount numbers without a rehash.
    void Reserve(std::size_t nCount)
    {
        if (nCount * 2 > m_aSlots.size())
            Rehash(nCount);
    }
    std::size_t Size() const { return m_nCount; }

private:
    struct SSlot
    {
        const Node* pNode = nullptr;
        std::uint64_t nNumber = 0;
    };

    std::size_t Home(const Node* pNode) const
    {
        // Nodes are allocated blocks: the low bits say nothing, the multiplication spreads the rest.
        const std::uint64_t h = (reinterpret_cast<std::uintptr_t>(pNode) >> 4) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & m_nMask;
    }
    // At least twice nCount slots, a power of two.
    void Rehash(std::size_t nCount)
    {
        std::size_t nSlots = 16;
        while (nSlots < nCount * 2)
            nSlots *= 2;
        std::vector<SSlot> aOld;
        aOld.swap(m_aSlots);
        m_aSlots.assign(nSlots, SSlot{});
        m_nMask = nSlots - 1;
        m_nCount = 0;
        for (const SSlot& slot : aOld)
            if (slot.pNode)
                Set(slot.pNode, slot.nNumber);
    }

    std::vector<SSlot> m_aSlots;
    std::size_t m_nMask = 0;
    std::size_t m_nCount = 0;
};

} // namespace QM::SyntaxParser
