#include "Plugins/Emberline/Components/SemanticParser/EMTablePool.h"

#include <algorithm>
#include <new>

namespace EMTables
{

namespace
{

// The first chunk is small (a table made at start holds a few defaults), the later ones grow to
// a size that keeps a project's thousands of entries in a few dozen chunks.
constexpr std::size_t kFirstChunk = std::size_t(4) << 10;
constexpr std::size_t kLargestChunk = std::size_t(64) << 10;

} // namespace

CTablePool::~CTablePool()
{
    while (m_pChunks)
    {
        SChunk* pPrevious = m_pChunks->pPrevious;
        ::operator delete(static_cast<void*>(m_pChunks));
        m_pChunks = pPrevious;
    }
}

void* CTablePool::do_allocate(std::size_t nBytes, std::size_t nAlign)
{
    const std::size_t nSize = SizeOf(nBytes, nAlign);
    if (nSize == kSizes)
        return std::pmr::new_delete_resource()->allocate(nBytes, nAlign);
    if (SFree* pFree = m_aFree[nSize])
    {
        m_aFree[nSize] = pFree->pNext;
        return pFree;
    }
    const std::size_t nBlock = (nSize + 1) * kGrain;
    if (m_nLeft < nBlock)
        return FromNewChunk(nBlock);
    void* p = m_pNext;
    m_pNext += nBlock;
    m_nLeft -= nBlock;
    return p;
}

void* CTablePool::FromNewChunk(std::size_t nBlock)
{
    // What is left of the chunk being filled goes to the lists, largest blocks first, so that
    // nothing of it is lost.
    for (std::size_t nSize = kSizes; m_nLeft >= kGrain && nSize > 0; --nSize)
        while (m_nLeft >= nSize * kGrain)
        {
            auto* pFree = reinterpret_cast<SFree*>(m_pNext);
            pFree->pNext = m_aFree[nSize - 1];
            m_aFree[nSize - 1] = pFree;
            m_pNext += nSize * kGrain;
            m_nLeft -= nSize * kGrain;
        }
    const std::size_t nChunk = std::clamp(m_nChunkBytes, kFirstChunk, kLargestChunk);
    // (Aligned to a grain, as operator new aligns every block.)
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kGrain && sizeof(SChunk) <= kGrain);
    auto* pChunk = static_cast<std::byte*>(::operator new(nChunk));
    reinterpret_cast<SChunk*>(pChunk)->pPrevious = m_pChunks;
    m_pChunks = reinterpret_cast<SChunk*>(pChunk);
    m_nChunkBytes += nChunk;
    m_pNext = pChunk + kGrain + nBlock;
    m_nLeft = nChunk - kGrain - nBlock;
    return pChunk + kGrain;
}

void CTablePool::do_deallocate(void* p, std::size_t nBytes, std::size_t nAlign)
{
    const std::size_t nSize = SizeOf(nBytes, nAlign);
    if (nSize == kSizes)
    {
        std::pmr::new_delete_resource()->deallocate(p, nBytes, nAlign);
        return;
    }
    auto* pFree = static_cast<SFree*>(p);
    pFree->pNext = m_aFree[nSize];
    m_aFree[nSize] = pFree;
}

} // namespace EMTables
