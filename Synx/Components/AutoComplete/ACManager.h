#pragma once
// The completion manager of a parser document: keeps the document's completion handlers ordered
// by priority and merges what they offer (see IACManager.h).

#include "Interface/SyntaxParser/IACManager.h"

namespace QM::SyntaxParser
{

class CACManager : public IACManager
{
public:
    CACManager() = default;
    ~CACManager() override;

    void InitComponent(ISynxDocument*) override {}

    void AddHandler(std::shared_ptr<IACHandler> pHandler) override;
    void RemoveHandler(std::shared_ptr<IACHandler> pHandler) override;
    std::vector<std::shared_ptr<IACHandler>> GetHandlers() override { return m_aHandlers; }

    TACItems& GetItems(const QM::Base::CTextPoint& pos) override;
    TACItems& GetItemsOnChar(wchar_t& ch, const QM::Base::CTextPoint& pos) override;
    TACItems& GetItemsAfterItem(TACItem pItem, const QM::Base::CTextPoint& pos) override;

    bool IsTriggerChar(wchar_t& ch) override;
    bool AcceptsItem(TACItem pItem) override;
    std::shared_ptr<IACHandler> FindHandler(const std::wstring& sName) override;
    int Reserved(void*) override { return 0; }

    // Orders entries by descending weight, then by key text (ordinal), equal ones kept in their
    // order, and of every run of neighbours that are equal entries keeps the last.
    static void SortAndCompact(TACItems& aItems);

    int m_nValid = 10;

private:
    // The walk the three queries share: handlers by priority down to the priority of the first
    // one in context, each passing the filter asked to collect into the query's own list, which
    // becomes the kept one at the end (or at a handler's failure, with what it holds then).
    template <class TFilter, class TCollect>
    TACItems& Collect(const QM::Base::CTextPoint& pos, TFilter filter, TCollect collect);

    std::vector<std::shared_ptr<IACHandler>> m_aHandlers;
    TACItems m_aResult;
};

} // namespace QM::SyntaxParser
