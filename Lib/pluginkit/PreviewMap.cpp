#include "Lib/pluginkit/PreviewMap.h"

#include <algorithm>
#include <numeric>

namespace QM::PluginKit
{

TPreviewPoint MeasureText(const wchar_t* pText, std::size_t nLength)
{
    int nLines = 0;
    std::size_t nAfter = 0;
    for (std::size_t n = 0; n < nLength; ++n)
        if (pText[n] == L'\n')
        {
            ++nLines;
            nAfter = n + 1;
        }
    return TPreviewPoint(static_cast<int>(nLength - nAfter), nLines);
}

TPreviewPoint AdvancedBy(const TPreviewPoint& pt, const TPreviewPoint& shape)
{
    if (shape.y > 0)
        return TPreviewPoint(shape.x, pt.y + shape.y);
    return TPreviewPoint(pt.x + shape.x, pt.y);
}

void AppendMapped(std::wstring& sPage, TPreviewPoint* pPosition, std::vector<SPreviewMapEntry>& aMap,
                  const std::wstring& sText, int nKind, const TPreviewPoint& sourceStart,
                  const TPreviewPoint& sourceEnd, const TPreviewPoint& anchor)
{
    if (sText.empty())
        return;
    sPage += sText;
    if (!pPosition)
        return;
    const TPreviewPoint end = AdvancedBy(*pPosition, MeasureText(sText.data(), sText.size()));
    aMap.push_back(SPreviewMapEntry{sourceStart, sourceEnd, anchor, nKind, *pPosition, end});
    *pPosition = end;
}

void CPreviewMap::Assign(std::vector<SPreviewMapEntry> aEntries)
{
    m_aEntries = std::move(aEntries);
    m_aBySource.resize(m_aEntries.size());
    std::iota(m_aBySource.begin(), m_aBySource.end(), 0);
    std::stable_sort(m_aBySource.begin(), m_aBySource.end(),
                     [this](int a, int b) { return m_aEntries[a].m_sourceStart < m_aEntries[b].m_sourceStart; });
}

int CPreviewMap::FindByPage(const TPreviewPoint& pt) const
{
    // The last entry starting at or before pt; an empty entry is never made, so it is the only
    // one that can hold pt.
    const auto it = std::upper_bound(m_aEntries.begin(), m_aEntries.end(), pt,
                                     [](const TPreviewPoint& p, const SPreviewMapEntry& e) { return p < e.m_pageStart; });
    if (it == m_aEntries.begin())
        return -1;
    const auto itFound = std::prev(it);
    return pt < itFound->m_pageEnd ? static_cast<int>(itFound - m_aEntries.begin()) : -1;
}

int CPreviewMap::FindBySource(const TPreviewPoint& pt) const
{
    const auto it = std::upper_bound(m_aBySource.begin(), m_aBySource.end(), pt,
                                     [this](const TPreviewPoint& p, int n) { return p < m_aEntries[n].m_sourceStart; });
    if (it == m_aBySource.begin())
        return -1;
    // Entries that start at the same place share the construct's range: the first of the group
    // in page order answers.
    auto itGroup = std::prev(it);
    const TPreviewPoint start = m_aEntries[*itGroup].m_sourceStart;
    while (itGroup != m_aBySource.begin() && m_aEntries[*std::prev(itGroup)].m_sourceStart == start)
        --itGroup;
    const SPreviewMapEntry& entry = m_aEntries[*itGroup];
    return pt < entry.m_sourceEnd ? *itGroup : -1;
}

} // namespace QM::PluginKit
