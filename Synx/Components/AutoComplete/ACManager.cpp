#include "Synx/Components/AutoComplete/ACManager.h"

#include "Interface/Editor/IACItem.h"

#include <algorithm>

namespace QM::SyntaxParser
{

CACManager::~CACManager()
{
    m_nValid = 100;
}

void CACManager::AddHandler(std::shared_ptr<IACHandler> pHandler)
{
    m_aHandlers.push_back(std::move(pHandler));
    // Stable: handlers of one priority stay in the order they came, whatever the list's length.
    std::stable_sort(m_aHandlers.begin(), m_aHandlers.end(),
                     [](const std::shared_ptr<IACHandler>& a, const std::shared_ptr<IACHandler>& b)
                     { return a->GetPriority() > b->GetPriority(); });
}

void CACManager::RemoveHandler(std::shared_ptr<IACHandler> pHandler)
{
    std::erase(m_aHandlers, pHandler);
}

template <class TFilter, class TCollect>
TACItems& CACManager::Collect(const QM::Base::CTextPoint& pos, TFilter filter, TCollect collect)
{
    m_aResult.clear();
    // A copy: a handler that changes the list while it is asked does not pull it from under the walk.
    const std::vector<std::shared_ptr<IACHandler>> aHandlers = m_aHandlers;
    int nThreshold = 0;
    for (const std::shared_ptr<IACHandler>& pHandler : aHandlers)
    {
        // The list is ordered: no later handler can reach the threshold either.
        if (pHandler->GetPriority() < nThreshold)
            break;
        if (!filter(*pHandler) || !pHandler->IsInContext(pos.x, pos.y))
            continue;
        collect(*pHandler);
        nThreshold = pHandler->GetPriority();
    }
    SortAndCompact(m_aResult);
    return m_aResult;
}

TACItems& CACManager::GetItems(const QM::Base::CTextPoint& pos)
{
    return Collect(
        pos, [](IACHandler&) { return true; },
        [&](IACHandler& handler) { handler.CollectItems(m_aResult, pos.x, pos.y); });
}

TACItems& CACManager::GetItemsOnChar(wchar_t& ch, const QM::Base::CTextPoint& pos)
{
    const bool bWord = IsWordChar(ch);
    return Collect(
        pos, [&](IACHandler& handler) { return bWord || handler.IsTriggerChar(ch); },
        [&](IACHandler& handler) { handler.CollectItemsOnChar(m_aResult, pos.x, pos.y, ch); });
}

TACItems& CACManager::GetItemsAfterItem(TACItem pItem, const QM::Base::CTextPoint& pos)
{
    return Collect(
        pos, [&](IACHandler& handler) { return handler.AcceptsItem(pItem); },
        [&](IACHandler& handler) { handler.CollectItemsAfterItem(m_aResult, pos.x, pos.y, pItem); });
}

bool CACManager::IsTriggerChar(wchar_t& ch)
{
    for (const std::shared_ptr<IACHandler>& pHandler : m_aHandlers)
        if (pHandler->IsTriggerChar(ch))
            return true;
    return false;
}

bool CACManager::AcceptsItem(TACItem pItem)
{
    for (const std::shared_ptr<IACHandler>& pHandler : m_aHandlers)
        if (pHandler->AcceptsItem(pItem))
            return true;
    return false;
}

std::shared_ptr<IACHandler> CACManager::FindHandler(const std::wstring& sName)
{
    for (const std::shared_ptr<IACHandler>& pHandler : m_aHandlers)
        if (pHandler->GetName() == sName)
            return pHandler;
    return {};
}

void CACManager::SortAndCompact(TACItems& aItems)
{
    // Weight and key are read once per entry, not once per comparison: the entries are asked
    // through their interface, and a list may hold tens of thousands of them.
    struct SKeyed
    {
        int nWeight;
        const std::wstring* pKey;
        std::size_t nIndex;
    };
    std::vector<SKeyed> aKeyed;
    aKeyed.reserve(aItems.size());
    for (std::size_t i = 0; i < aItems.size(); ++i)
        aKeyed.push_back({aItems[i]->GetSortPriority(), &aItems[i]->GetKeyText(), i});
    std::stable_sort(aKeyed.begin(), aKeyed.end(),
                     [](const SKeyed& a, const SKeyed& b)
                     {
                         if (a.nWeight != b.nWeight)
                             return a.nWeight > b.nWeight;
                         return *a.pKey < *b.pKey;
                     });
    TACItems aSorted;
    aSorted.reserve(aItems.size());
    for (const SKeyed& keyed : aKeyed)
        aSorted.push_back(std::move(aItems[keyed.nIndex]));
    aItems.swap(aSorted);
    // Each neighbour pair is compared once, the later entry asked about the earlier one; the
    // earlier one goes when they are equal, so of a run the last stays. One pass, in place.
    std::size_t nKept = 0;
    for (std::size_t i = 0; i < aItems.size(); ++i)
    {
        const bool bDrop = i + 1 < aItems.size() && aItems[i + 1]->IsEqual(aItems[i]);
        if (!bDrop)
        {
            if (nKept != i)
                aItems[nKept] = std::move(aItems[i]);
            ++nKept;
        }
    }
    aItems.resize(nKept);
}

} // namespace QM::SyntaxParser
