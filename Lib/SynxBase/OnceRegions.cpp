#include "Lib/SynxBase/OnceRegions.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace QM::SyntaxParser
{

COnceRegions::~COnceRegions()
{
    std::free(m_pRegions);
}

void COnceRegions::Release() noexcept
{
    std::free(std::exchange(m_pRegions, nullptr));
    m_nSize = m_nCapacity = 0;
    m_bUnsorted = false;
}

void COnceRegions::Grow()
{
    // A region is a plain record of numbers and a pointer: its bytes move as they are.
    static_assert(std::is_trivially_copyable_v<SStateRegion> && std::is_trivially_destructible_v<SStateRegion>);
    const std::size_t nCapacity = std::max<std::size_t>(2 * m_nCapacity, 1024);
    void* pRegions = std::realloc(m_pRegions, nCapacity * sizeof(SStateRegion));
    if (!pRegions)
        throw std::bad_alloc();
    m_pRegions = static_cast<SStateRegion*>(pRegions);
    m_nCapacity = nCapacity;
}

} // namespace QM::SyntaxParser
