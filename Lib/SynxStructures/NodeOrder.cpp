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

namespace
{
// The last step of the order: one fixed order of region objects.
bool RegionSortsAfter(const ISynRegion* pSibling, const ISynRegion* pValue)
{
    if (pSibling == pValue)
        return false;
    return RegionKey(pSibling) > RegionKey(pValue);
}
} // namespace

bool SortsAfter(const ISynRegion* pSiblingRegion, const std::wstring& sSiblingName, const ISynRegion* pValueRegion,
                const std::wstring& sValueName)
{
    const int nSibling = RegionId(pSiblingRegion);
    const int nValue = RegionId(pValueRegion);
    if (nSibling != nValue)
        return nSibling > nValue;
    if (const int nNames = CompareNodeNames(sSiblingName, sValueName))
        return nNames > 0;
    return RegionSortsAfter(pSiblingRegion, pValueRegion);
}

bool SortsAfter(const SSemanticTreeNode& sibling, const SSemanticTreeNode& value)
{
    if (!sibling.m_bSortByPos)
        return SortsAfter(sibling.m_pRegion, sibling.m_sName, value.m_pRegion, value.m_sName);
    const int nSibling = RegionId(sibling.m_pRegion);
    const int nValue = RegionId(value.m_pRegion);
    if (nSibling != nValue)
        return nSibling > nValue;
    if (sibling.m_ptStart != value.m_ptStart)
        return sibling.m_ptStart > value.m_ptStart;
    return RegionSortsAfter(sibling.m_pRegion, value.m_pRegion);
}

} // namespace QM::SyntaxParser
