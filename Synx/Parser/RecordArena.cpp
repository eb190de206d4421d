#include "Synx/Parser/RecordArena.h"

namespace QM::SyntaxParser
{

void* CRecordArena::Carve(std::size_t nBlock)
{
    if (nBlock > kChunk / 4)
    {
        m_aLarge.push_back(NewChunk(nBlock));
        return m_aLarge.back().m_pData.get();
    }
    // Every block starts a multiple of kMinBlock after its chunk's start: it is
    // aligned as new aligns, and to a cache line. (A block grown in place may
    // have ended anywhere.)
    m_nUsed = (m_nUsed + kMinBlock - 1) & ~(kMinBlock - 1);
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
        m_aChunks.push_back(NewChunk(kChunk));
    void* p = m_aChunks[m_nChunk].m_pData.get() + m_nUsed;
    m_nUsed += nBlock;
    return p;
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
