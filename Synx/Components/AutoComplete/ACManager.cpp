#include "Synx/Components/AutoComplete/ACManager.h"

#include "Interface/Editor/IACItem.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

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
    // Gathered apart from the kept list: a handler that waits for a server runs the window's
    // messages meanwhile, and the list a typed character opens may be asked for inside that
    // wait; sharing one list, each query would clear the other's entries and add its own to them.
    TACItems aResult;
    // A copy: a handler that changes the list while it is asked does not pull it from under the walk.
    const std::vector<std::shared_ptr<IACHandler>> aHandlers = m_aHandlers;
    int nThreshold = 0;
    try
    {
        for (const std::shared_ptr<IACHandler>& pHandler : aHandlers)
        {
            // The list is ordered: no later handler can reach the threshold either.
            if (pHandler->GetPriority() < nThreshold)
                break;
            if (!filter(*pHandler) || !pHandler->IsInContext(pos.x, pos.y))
                continue;
            collect(*pHandler, aResult);
            nThreshold = pHandler->GetPriority();
        }
    }
    catch (...)
    {
        // What was collected before the failure is kept.
        m_aResult = std::move(aResult);
        throw;
    }
    SortAndCompact(aResult);
    m_aResult = std::move(aResult);
    return m_aResult;
}

TACItems& CACManager::GetItems(const QM::Base::CTextPoint& pos)
{
    return Collect(
        pos, [](IACHandler&) { return true; },
        [&](IACHandler& handler, TACItems& aOut) { handler.CollectItems(aOut, pos.x, pos.y); });
}

TACItems& CACManager::GetItemsOnChar(wchar_t& ch, const QM::Base::CTextPoint& pos)
{
    const bool bWord = IsWordChar(ch);
    return Collect(
        pos, [&](IACHandler& handler) { return bWord || handler.IsTriggerChar(ch); },
        [&](IACHandler& handler, TACItems& aOut) { handler.CollectItemsOnChar(aOut, pos.x, pos.y, ch); });
}

TACItems& CACManager::GetItemsAfterItem(TACItem pItem, const QM::Base::CTextPoint& pos)
{
    return Collect(
        pos, [&](IACHandler& handler) { return handler.AcceptsItem(pItem); },
        [&](IACHandler& handler, TACItems& aOut) { handler.CollectItemsAfterItem(aOut, pos.x, pos.y, pItem); });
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

namespace
{

// An entry as the sort sees it. Eight characters of the key ride along packed into two words,
// those after the part that every key of the list shares (a list narrowed by what was typed
// shares a lot), so most comparisons are settled without reading the key in its entry, which
// lies somewhere on the heap.
struct SKeyed
{
    std::uint64_t nHead0;
    std::uint64_t nHead1;
    const wchar_t* pKey;
    std::uint32_t nLength;
    // The packed words hold the whole rest of the key: equal words leave only the lengths.
    bool bWhole;
    int nWeight;
    std::uint32_t nIndex;
};

constexpr std::size_t kHeadChars = 8;
// How far ahead the passes over the entries ask for memory.
constexpr std::size_t kAhead = 8;

// Sixteen bits a character, in the order of the whole keys. From the first character above
// U+FFFE on every place holds the top value: two keys that reach such a character at the same
// place pack equal from there, and the keys themselves decide.
void PackHead(std::size_t nFrom, SKeyed& keyed)
{
    const std::wstring_view sKey(keyed.pKey, keyed.nLength);
    std::uint64_t aWords[2] = {0, 0};
    bool bSaturated = false;
    for (std::size_t i = 0; i < kHeadChars; ++i)
    {
        std::uint64_t ch = 0;
        if (bSaturated)
            ch = 0xFFFF;
        else if (nFrom + i < sKey.size())
        {
            ch = std::uint32_t(sKey[nFrom + i]);
            if (ch >= 0xFFFF)
            {
                ch = 0xFFFF;
                bSaturated = true;
            }
        }
        aWords[i / 4] = (aWords[i / 4] << 16) | ch;
    }
    keyed.nHead0 = aWords[0];
    keyed.nHead1 = aWords[1];
    keyed.bWhole = !bSaturated && sKey.size() <= nFrom + kHeadChars;
}

bool KeyedBefore(const SKeyed& a, const SKeyed& b)
{
    if (a.nWeight != b.nWeight)
        return a.nWeight > b.nWeight;
    if (a.nHead0 != b.nHead0)
        return a.nHead0 < b.nHead0;
    if (a.nHead1 != b.nHead1)
        return a.nHead1 < b.nHead1;
    if (a.bWhole && b.bWhole)
    {
        // The longer one goes on with characters 0 only: the shorter one is its beginning.
        if (a.nLength != b.nLength)
            return a.nLength < b.nLength;
    }
    else
    {
        const int nOrder = std::wstring_view(a.pKey, a.nLength).compare(std::wstring_view(b.pKey, b.nLength));
        if (nOrder != 0)
            return nOrder < 0;
    }
    // Equal entries keep the order they were collected in.
    return a.nIndex < b.nIndex;
}

} // namespace

void CACManager::SortAndCompact(TACItems& aItems)
{
    if (aItems.empty())
        return;
    // Weight and key are read once per entry, not once per comparison: the entries are asked
    // through their interface, and a list may hold tens of thousands of them. Entries lie
    // anywhere on the heap, so each pass asks for the memory of the entry a few places ahead
    // while it works on this one.
    std::vector<SKeyed> aKeyed(aItems.size());
    const std::wstring& sFirst = aItems.front()->GetKeyText();
    std::size_t nShared = sFirst.size();
    for (std::size_t i = 0; i < aItems.size(); ++i)
    {
        if (i + kAhead < aItems.size())
            __builtin_prefetch(aItems[i + kAhead].get());
        SKeyed& keyed = aKeyed[i];
        const std::wstring& sKey = aItems[i]->GetKeyText();
        keyed.pKey = sKey.data();
        keyed.nLength = std::uint32_t(sKey.size());
        keyed.nWeight = aItems[i]->GetSortPriority();
        keyed.nIndex = std::uint32_t(i);
        nShared = std::size_t(
            std::mismatch(sFirst.begin(), sFirst.begin() + std::ptrdiff_t(nShared), sKey.begin(), sKey.end()).first -
            sFirst.begin());
    }
    for (std::size_t i = 0; i < aKeyed.size(); ++i)
    {
        if (i + kAhead < aKeyed.size())
            __builtin_prefetch(aKeyed[i + kAhead].pKey + nShared);
        PackHead(nShared, aKeyed[i]);
    }
    // The index settles every tie, so the plain sort gives the stable order.
    std::sort(aKeyed.begin(), aKeyed.end(), KeyedBefore);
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
        if (i + kAhead < aItems.size())
            __builtin_prefetch(aItems[i + kAhead].get());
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
