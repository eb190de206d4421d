#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"

#include <iterator>
#include <string_view>

namespace Vellum
{

[[gnu::flatten]] SPhpBlockItem::~SPhpBlockItem() {}

SJDocStatement CVellumJDocKeeper::FindStatementAt(const std::wstring& sName, int x, int y) const
{
    const TPoint at(x, y);
    return WithItems(sName,
                     [&](const std::vector<SJDocStatement>& aStatements)
                     {
                         for (const SJDocStatement& statement : aStatements)
                             if (statement.m_start < at && at < statement.m_end)
                                 return statement;
                         return SJDocStatement();
                     });
}

std::vector<SPhpBlock> SPhpBlocksFound::Blocks() const
{
    std::vector<SPhpBlock> aMerged;
    aMerged.reserve(aBlocks.size());
    // The calls' texts are written again into blocks the items share, as the parser's writer
    // would have written them.
    CCallTexts::CWriter texts;
    auto itCall = aCalls.begin();
    for (std::size_t nBlock = 0; nBlock < aBlocks.size(); ++nBlock)
    {
        const SPhpBlock& found = aBlocks[nBlock];
        SPhpBlock& block = aMerged.emplace_back();
        block.m_start = found.m_start;
        block.m_end = found.m_end;
        block.m_bInTag = found.m_bInTag;
        block.m_bSilent = found.m_bSilent;
        auto itEnd = itCall;
        while (itEnd != aCalls.end() && itEnd->nBlock == nBlock)
            ++itEnd;
        block.m_items.reserve(found.m_items.size() + static_cast<std::size_t>(itEnd - itCall));
        for (std::size_t nItem = 0; nItem <= found.m_items.size(); ++nItem)
        {
            for (; itCall != itEnd && itCall->nBefore == nItem; ++itCall)
            {
                SPhpBlockItem& item = block.m_items.emplace_back();
                item.m_kind = SPhpBlockItem::FunctionCall;
                item.m_callStart = itCall->m_callStart;
                item.m_callEnd = itCall->m_callEnd;
                item.m_callArgsStart = itCall->m_callArgsStart;
                texts.Begin();
                const std::wstring_view sTextsOfCall =
                    pTexts ? std::wstring_view(pTexts.get() + itCall->nTexts, itCall->nTextsSize) : std::wstring_view();
                for (std::size_t n = 0; n < sTextsOfCall.size(); n += 1 + static_cast<std::size_t>(sTextsOfCall[n]))
                    texts.push_back(sTextsOfCall.substr(n + 1, static_cast<std::size_t>(sTextsOfCall[n])));
                item.m_call = texts.Take();
            }
            if (nItem < found.m_items.size())
                block.m_items.push_back(found.m_items[nItem]);
        }
        // (Every call stands at a place among its block's items, its end at the latest.)
        itCall = itEnd;
    }
    return aMerged;
}

std::vector<SPhpBlock> CVellumPhpBlocksKeeper::GetBlocks(const std::wstring& sName) const
{
    return WithItems(sName,
                     [](const std::vector<SPhpBlocksFound>& aFound)
                     {
                         std::vector<SPhpBlock> aBlocks;
                         for (const SPhpBlocksFound& found : aFound)
                         {
                             std::vector<SPhpBlock> aMore = found.Blocks();
                             aBlocks.insert(aBlocks.end(), std::make_move_iterator(aMore.begin()),
                                            std::make_move_iterator(aMore.end()));
                         }
                         return aBlocks;
                     });
}

} // namespace Vellum
