#include "Plugins/MySQL/Components/SQLSemanticParser/SQLDocACHandler.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLACItemFactory.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLDocSemanticParser.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLQueryStringInterface.h"

#include <algorithm>

namespace DbDesk
{

namespace
{

bool IsParentItem(const QM::SyntaxParser::TACItem& pItem)
{
    return pItem && pItem->GetTypeText() == L"CSQLParentACItem";
}

} // namespace

CSQLDocACHandler::CSQLDocACHandler(CSQLDocSemanticParser* pSemanticParser,
                                   std::vector<std::shared_ptr<CSQLQueryStringInterface>> aKeywords,
                                   CSQLACItemFactory* pItemFactory,
                                   std::shared_ptr<QM::SyntaxParser::IReader> pReader)
    : m_pSemanticParser(pSemanticParser), m_aKeywords(std::move(aKeywords)), m_pReader(std::move(pReader)),
      m_pACItemFactory(pItemFactory)
{
}

CSQLDocACHandler::~CSQLDocACHandler()
{
    m_nValid = 100;
}

bool CSQLDocACHandler::AcceptsItem(QM::SyntaxParser::TACItem pItem)
{
    return IsParentItem(pItem);
}

TSQLItems CSQLDocACHandler::CollectCandidates(int x, int y)
{
    const SSQLStatementRange range = m_pSemanticParser->GetStatementAt(x, y);
    const std::wstring sText = m_pReader->GetTextRange(range.m_nStartX, range.m_nStartY, x, y);
    TSQLItems aCandidates;
    for (const auto& pKeyword : m_aKeywords)
        pKeyword->CollectCandidates(sText, &aCandidates);
    if (aCandidates.empty())
        for (const auto& pKeyword : m_aKeywords)
        {
            // A keyword defined for SQL files and for SQL in PHP strings alike is one entry:
            // both write the same word.
            const std::size_t nBefore = aCandidates.size();
            pKeyword->AddKeywordCandidate(&aCandidates);
            const auto added = aCandidates.begin() + static_cast<std::ptrdiff_t>(nBefore);
            if (std::any_of(aCandidates.begin(), added, [&](const SSQLACItemData& c) { return c.m_sText == added->m_sText; }))
                aCandidates.erase(added, aCandidates.end());
        }
    return aCandidates;
}

void CSQLDocACHandler::CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y)
{
    try
    {
        for (const SSQLACItemData& candidate : CollectCandidates(x, y))
            aOut.push_back(m_pACItemFactory->CreateCandidateItem(candidate));
    }
    catch (...)
    {
        // The list keeps what it had: a server gone while the user types costs this list only.
    }
}

void CSQLDocACHandler::CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int x, int y,
                                             QM::SyntaxParser::TACItem pItem)
{
    if (IsParentItem(pItem))
        CollectItems(aOut, x, y);
}

} // namespace DbDesk
