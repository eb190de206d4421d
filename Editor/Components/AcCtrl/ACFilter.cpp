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

namespace
{

// Deep enough for any word typed; a deeper step simply narrows from all the
// items again once the ones below it are dropped.
constexpr std::size_t kMostSteps = 48;

} // namespace

void CACFilter::SetItems(const TItems& aItems)
{
    m_aAll = aItems;
    m_aVisible = aItems;
    m_aSteps.clear();
    m_bFiltered = false;
}

void CACFilter::Clear()
{
    m_aAll.clear();
    m_aVisible.clear();
    m_aSteps.clear();
    m_bFiltered = false;
}

void CACFilter::Filter(const std::wstring& sPrefix)
{
    std::wstring sLower = Win::ToLowerCase(sPrefix);
    if (sLower.empty())
    {
        m_aSteps.clear();
        m_aVisible.clear();
        for (const auto& pItem : m_aAll)
            if (pItem)
                m_aVisible.push_back(pItem);
        m_bFiltered = false;
        return;
    }
    // Erased characters: back to the step whose prefix this one still extends.
    while (!m_aSteps.empty() && !StartsWith(sLower, m_aSteps.back().sLower))
        m_aSteps.pop_back();
    if (!m_aSteps.empty() && m_aSteps.back().sLower == sLower)
    {
        ShowStep(m_aSteps.back());
        return;
    }
    // What matches the longer prefix is among what matched the shorter one,
    // always-shown items included, and keeps its order.
    SStep step;
    step.sLower = std::move(sLower);
    step.nFirst = -1;
    auto consider = [&](std::uint32_t i)
    {
        IACItem* pItem = m_aAll[i].get();
        if (!pItem)
            return;
        const bool bAlways = pItem->IsAlwaysShown();
        if (!bAlways && !StartsWith(pItem->GetKeyText(), step.sLower))
            return;
        // An always-shown item counts as a match by its key in any case; any
        // other visible item matched already.
        if (step.nFirst < 0 &&
            (!bAlways || StartsWith(Win::ToLowerCase(pItem->GetKeyText()), step.sLower)))
            step.nFirst = static_cast<int>(step.aIndices.size());
        step.aIndices.push_back(i);
    };
    if (m_aSteps.empty())
        for (std::uint32_t i = 0; i < m_aAll.size(); ++i)
            consider(i);
    else
        for (const std::uint32_t i : m_aSteps.back().aIndices)
            consider(i);
    if (step.nFirst < 0)
        step.nFirst = step.aIndices.empty() ? -1 : 0;
    if (m_aSteps.size() >= kMostSteps)
        m_aSteps.erase(m_aSteps.begin());
    m_aSteps.push_back(std::move(step));
    ShowStep(m_aSteps.back());
}

void CACFilter::ShowStep(const SStep& step)
{
    m_aVisible.clear();
    m_aVisible.reserve(step.aIndices.size());
    for (const std::uint32_t i : step.aIndices)
        m_aVisible.push_back(m_aAll[i]);
    m_bFiltered = true;
}

int CACFilter::FindFirstMatch(const std::wstring& sPrefix) const
{
    if (m_aVisible.empty())
        return -1;
    const std::wstring sLower = Win::ToLowerCase(sPrefix);
    if (m_bFiltered && !m_aSteps.empty() && m_aSteps.back().sLower == sLower)
        return m_aSteps.back().nFirst;
    for (size_t i = 0; i < m_aVisible.size(); ++i)
        if (StartsWith(Win::ToLowerCase(m_aVisible[i]->GetKeyText()), sLower))
            return static_cast<int>(i);
    return 0;
}

} // namespace QM::Editor
