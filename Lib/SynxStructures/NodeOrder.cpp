#include "Lib/SynxStructures/NodeOrder.h"

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/SynxStructures.h"

namespace QM::SyntaxParser
{

namespace
{
wchar_t Fold(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

int RegionId(const ISynRegion* pRegion)
{
    // Regions answer their identifier through a non-const call; asking changes nothing.
    return pRegion ? const_cast<ISynRegion*>(pRegion)->GetId() : 0;
}

std::wstring RegionKey(const ISynRegion* pRegion)
{
    return pRegion ? const_cast<ISynRegion*>(pRegion)->GetKey() : std::wstring();
}
} // namespace

int CompareNodeNames(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return Fold(a[i]) < Fold(b[i]) ? -1 : 1;
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

bool SortsAfter(const SSemanticTreeNode& sibling, const SSemanticTreeNode& value)
{
    const int nSibling = RegionId(sibling.m_pRegion);
    const int nValue = RegionId(value.m_pRegion);
    if (nSibling != nValue)
        return nSibling > nValue;
    if (sibling.m_bSortByPos)
    {
        if (sibling.m_ptStart != value.m_ptStart)
            return sibling.m_ptStart > value.m_ptStart;
    }
    else if (const int nNames = CompareNodeNames(sibling.m_sName, value.m_sName))
        return nNames > 0;
    if (sibling.m_pRegion == value.m_pRegion)
        return false;
    return RegionKey(sibling.m_pRegion) > RegionKey(value.m_pRegion);
}

} // namespace QM::SyntaxParser
