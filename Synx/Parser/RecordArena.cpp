#include "Synx/Parser/RecordArena.h"

#include <algorithm>
#include <bit>
#include <new>

namespace QM::SyntaxParser
{

int CRecordArena::ClassOf(std::size_t nBytes, std::size_t& nBlock)
{
    nBlock = std::bit_ceil(std::max(nBytes, kMinBlock));
    return std::countr_zero(nBlock) - std::countr_zero(kMinBlock);
}

void* CRecordArena::Allocate(std::size_t nBytes)
{
    std::size_t nBlock = 0;
    const int nClass = ClassOf(nBytes, nBlock);
    if (nClass >= kClasses)
        throw std::bad_alloc();
    if (SFree* pFree = m_aFree[nClass])
    {
        m_aFree[nClass] = pFree->m_pNext;
        return pFree;
    }
    if (nBlock > kChunk / 4)
    {
        SChunk large{std::make_unique_for_overwrite<std::byte[]>(nBlock), nBlock};
        m_aLarge.push_back(std::move(large));
        return m_aLarge.back().m_pData.get();
    }
    // Every block starts a multiple of kMinBlock after its chunk's start: it has
    // the alignment of new.
    while (m_nChunk < m_aChunks.size() && m_nUsed + nBlock > kChunk)
    {
        // The rest of a full chunk serves smaller requests later.
        for (std::size_t nRest = kChunk - m_nUsed, n = kMinBlock; nRest >= kMinBlock; n <<= 1)
            if (nRest & n)
            {
                Deallocate(m_aChunks[m_nChunk].m_pData.get() + m_nUsed, n);
                m_nUsed += n;
                nRest -= n;
            }
        ++m_nChunk;
        m_nUsed = 0;
    }
    if (m_nChunk == m_aChunks.size())
        m_aChunks.push_back(SChunk{std::make_unique_for_overwrite<std::byte[]>(kChunk), kChunk});
    void* p = m_aChunks[m_nChunk].m_pData.get() + m_nUsed;
    m_nUsed += nBlock;
    return p;
}

void CRecordArena::Deallocate(void* p, std::size_t nBytes) noexcept
{
    if (!p || m_bResetting)
        return;
    std::size_t nBlock = 0;
    const int nClass = ClassOf(nBytes, nBlock);
    auto* pFree = static_cast<SFree*>(p);
    pFree->m_pNext = m_aFree[nClass];
    m_aFree[nClass] = pFree;
}

void CRecordArena::Reset() noexcept
{
    for (SFree*& pFree : m_aFree)
        pFree = nullptr;
    m_aLarge.clear();
    m_bResetting = false;
    m_nChunk = 0;
    m_nUsed = 0;
}

} // namespace QM::SyntaxParser
