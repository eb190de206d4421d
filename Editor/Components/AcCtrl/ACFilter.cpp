#include "Editor/Components/AcCtrl/ACFilter.h"

#include "Interface/Editor/IACItem.h"
#include "Win/CharType.h"

namespace QM::Editor
{

namespace
{

bool StartsWith(const std::wstring& sText, const std::wstring& sPrefix)
{
    return sText.size() >= sPrefix.size() && sText.compare(0, sPrefix.size(), sPrefix) == 0;
}

} // namespace

void CACFilter::SetItems(const TItems& aItems)
{
    m_aAll = aItems;
    m_aVisible = aItems;
}

void CACFilter::Clear()
{
    m_aAll.clear();
    m_aVisible.clear();
}

void CACFilter::Filter(const std::wstring& sPrefix)
{
    m_aVisible.clear();
    const std::wstring sLower = Win::ToLowerCase(sPrefix);
    for (const auto& pItem : m_aAll)
        if (pItem && (pItem->IsAlwaysShown() || StartsWith(pItem->GetKeyText(), sLower)))
            m_aVisible.push_back(pItem);
}

int CACFilter::FindFirstMatch(const std::wstring& sPrefix) const
{
    if (m_aVisible.empty())
        return -1;
    const std::wstring sLower = Win::ToLowerCase(sPrefix);
    for (size_t i = 0; i < m_aVisible.size(); ++i)
        if (StartsWith(Win::ToLowerCase(m_aVisible[i]->GetKeyText()), sLower))
            return static_cast<int>(i);
    return 0;
}

} // namespace QM::Editor
