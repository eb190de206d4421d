#pragma once
// Completion entries and handlers for the manager's tests: entries that are only what the
// manager reads of them (key, weight, identity), handlers that offer fixed entries and note
// every question they are asked.

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ACTest
{

using namespace QM::SyntaxParser;

// Equal to another entry of the same identity; the key is kept as given (not lower-cased), so
// ordinal order shows.
class CKeyItem : public QM::Editor::IACItem
{
public:
    CKeyItem(std::wstring sKey, int nWeight = 0, int nIdentity = 0, std::wstring sTag = {})
        : m_sKey(std::move(sKey)), m_nWeight(nWeight), m_nIdentity(nIdentity), m_sTag(std::move(sTag))
    {
    }
    Win::HICON GetImage() override { return nullptr; }
    std::wstring GetText() override { return m_sTag.empty() ? m_sKey : m_sKey + L"#" + m_sTag; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return {}; }
    std::wstring GetTypeText2() override { return {}; }
    void Apply() override {}
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem> p) override
    {
        auto* pOther = dynamic_cast<CKeyItem*>(p.get());
        ++m_nAsked;
        return pOther && pOther->m_sKey == m_sKey && pOther->m_nIdentity == m_nIdentity;
    }
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return m_nWeight; }

    std::wstring m_sKey;
    int m_nWeight;
    int m_nIdentity;
    std::wstring m_sTag;
    int m_nAsked = 0;
};

inline TACItem Item(std::wstring sKey, int nWeight = 0, int nIdentity = 0, std::wstring sTag = {})
{
    return std::make_shared<CKeyItem>(std::move(sKey), nWeight, nIdentity, std::move(sTag));
}

inline std::vector<std::wstring> Texts(const TACItems& aItems)
{
    std::vector<std::wstring> a;
    for (const TACItem& p : aItems)
        a.push_back(p->GetText());
    return a;
}

// The manager's order and duplicate rule done the plain way: a stable sort, then, neighbour by
// neighbour, the earlier of two equal entries erased and the same place compared again.
inline void SortAndEraseOneByOne(TACItems& aItems)
{
    std::stable_sort(aItems.begin(), aItems.end(),
                     [](const TACItem& a, const TACItem& b)
                     {
                         if (a->GetSortPriority() != b->GetSortPriority())
                             return a->GetSortPriority() > b->GetSortPriority();
                         return a->GetKeyText() < b->GetKeyText();
                     });
    for (std::size_t i = 1; i < aItems.size();)
    {
        if (aItems[i]->IsEqual(aItems[i - 1]))
            aItems.erase(aItems.begin() + std::ptrdiff_t(i - 1));
        else
            ++i;
    }
}

// Offers one entry named after itself for every kind of query; notes each question in the log.
class CRecordingHandler : public IACHandler
{
public:
    CRecordingHandler(std::wstring sName, int nPriority, bool bInContext, std::vector<std::wstring>* pLog,
                      std::wstring sTriggers = {})
        : m_sName(std::move(sName)), m_nPriority(nPriority), m_bInContext(bInContext), m_pLog(pLog),
          m_sTriggers(std::move(sTriggers))
    {
    }
    bool IsTriggerChar(wchar_t& ch) override
    {
        Note(L"trigger");
        return m_sTriggers.find(ch) != std::wstring::npos;
    }
    bool AcceptsItem(TACItem) override
    {
        Note(L"accepts");
        return m_bAccepts;
    }
    int GetPriority() override { return m_nPriority; }
    bool IsInContext(int, int) override
    {
        Note(L"context");
        return m_bInContext;
    }
    void CollectItemsOnChar(TACItems& aOut, int, int, wchar_t) override { Offer(aOut, L"char"); }
    void CollectItems(TACItems& aOut, int, int) override { Offer(aOut, L"items"); }
    void CollectItemsAfterItem(TACItems& aOut, int, int, TACItem) override { Offer(aOut, L"after"); }
    std::wstring GetName() override { return m_sName; }

    void Offer(TACItems& aOut, const wchar_t* szWhat)
    {
        Note(szWhat);
        if (m_bOffers)
            aOut.push_back(Item(m_sName));
    }
    void Note(const wchar_t* szWhat)
    {
        if (m_pLog)
            m_pLog->push_back(m_sName + L" " + szWhat);
    }

    std::wstring m_sName;
    int m_nPriority;
    bool m_bInContext;
    std::vector<std::wstring>* m_pLog;
    std::wstring m_sTriggers;
    bool m_bOffers = true;
    bool m_bAccepts = false;
};

} // namespace ACTest
