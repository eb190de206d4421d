#include "Synx/Parser/RecordArena.h"

#include "Win/Heap.h"

#include <algorithm>

namespace QM::SyntaxParser
{

namespace
{

constexpr std::size_t kArenaFirstChunk = std::size_t(16) << 10;

} // namespace

CRecordArena::CChunk::CChunk(std::size_t nSize, bool bMapped)
    : m_pData(nullptr), m_nSize(nSize), m_bMapped(bMapped)
{
    if (bMapped)
        m_pData = static_cast<std::byte*>(Win::AllocatePresent(nSize));
    if (!m_pData)
    {
        // Where the system maps nothing for it, the chunk comes from the heap.
        m_bMapped = false;
        m_pData = static_cast<std::byte*>(::operator new[](nSize, kAlign));
    }
}

CRecordArena::CChunk::~CChunk()
{
    if (!m_pData)
        return;
    if (m_bMapped)
        Win::FreePresent(m_pData, m_nSize);
    else
        ::operator delete[](m_pData, kAlign);
}

void* CRecordArena::Carve(std::size_t nBlock)
{
    if (nBlock > kChunk / 4)
    {
        m_aLarge.emplace_back(nBlock, false);
        return m_aLarge.back().Data();
    }
    // Every block starts a multiple of kBlockAlign after its chunk's start: it
    // is aligned as new aligns. (A block grown in place may have ended
    // anywhere.) No more: the buckets of a full parse, each trimmed to its
    // records, then lie back to back; on cache lines, a document's half a
    // million lines would leave some 15 MB of gaps between them.
    m_nUsed = (m_nUsed + kBlockAlign - 1) & ~(kBlockAlign - 1);
    while (m_nChunk < m_aChunks.size() && m_nUsed + nBlock > m_aChunks[m_nChunk].Size())
    {
        // The rest of a full chunk serves smaller requests later.
        for (std::size_t nRest = m_aChunks[m_nChunk].Size() - m_nUsed, n = kMinBlock; nRest >= kMinBlock;
             n <<= 1)
            if (nRest & n)
            {
                Deallocate(m_aChunks[m_nChunk].Data() + m_nUsed, n);
                m_nUsed += n;
                nRest -= n;
            }
        ++m_nChunk;
        m_nUsed = 0;
    }
    if (m_nChunk == m_aChunks.size())
    {
        const bool bMapped = m_aChunks.size() >= kMappedAfter;
        // The first chunks are small, each twice the last up to kChunk: most documents of a
        // project are a few hundred lines, whose records take a few kilobytes, and a whole
        // chunk each cost every small document open a quarter of a megabyte.
        const std::size_t nRegular = std::max(nBlock, std::min(kChunk, kArenaFirstChunk << m_aChunks.size()));
        m_aChunks.emplace_back(bMapped ? kMappedChunk : nRegular, bMapped);
    }
    void* p = m_aChunks[m_nChunk].Data() + m_nUsed;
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

std::size_t CRecordArena::GetHeldBytes() const noexcept
{
    std::size_t nBytes = 0;
    for (const CChunk& chunk : m_aChunks)
        nBytes += chunk.Size();
    for (const CChunk& chunk : m_aLarge)
        nBytes += chunk.Size();
    return nBytes;
}

CRecordArena::CMemory CRecordArena::TakeMemory() noexcept
{
    CMemory memory;
    memory.m_aChunks = std::move(m_aChunks);
    memory.m_aChunks.insert(memory.m_aChunks.end(), std::make_move_iterator(m_aLarge.begin()),
                            std::make_move_iterator(m_aLarge.end()));
    m_aChunks.clear();
    m_aLarge.clear();
    for (SFree*& pFree : m_aFree)
        pFree = nullptr;
    m_bResetting = false;
    m_nChunk = 0;
    m_nUsed = 0;
    return memory;
}

} // namespace QM::SyntaxParser
