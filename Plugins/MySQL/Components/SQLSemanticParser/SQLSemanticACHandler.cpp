#include "Plugins/MySQL/Components/SQLSemanticParser/SQLSemanticACHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/IStringAreasKeeper.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Logger/Logger.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLACItemFactory.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLQuerySemanticParser.h"

namespace DbDesk
{

CSQLQueryHandler::CSQLQueryHandler(CSQLACItemFactory* pItemFactory, std::shared_ptr<CSQLQuerySemanticParser> pParser,
                                   QM::SyntaxParser::ISynxDocument* pDocument)
    : m_pItemFactory(pItemFactory), m_pParser(std::move(pParser)), m_pDocument(pDocument)
{
}

bool CSQLQueryHandler::CollectCandidates(void*, int x, int y)
{
    auto pStrings = std::dynamic_pointer_cast<QM::SyntaxParser::IStringAreasKeeper>(
        m_pDocument->GetComponent(L"CPhpStringAreasKeeper"));
    if (!pStrings)
        throw QM::Base::CCriticalError(L"Can't find component CPhpStringAreasKeeper", __LINE__, __FILE__);
    const QM::SyntaxParser::SAreaRange area = pStrings->GetStringArea(QM::Base::CTextPoint(x, y));
    if (area.start == area.end)
        return false;
    m_aCandidates = m_pParser->GetQueryCandidates(area.start.x, area.start.y, x, y);
    return !m_aCandidates.empty();
}

std::size_t CSQLQueryHandler::CreateItems(QM::SyntaxParser::TACItems& aOut)
{
    for (const SSQLACItemData& candidate : m_aCandidates)
        aOut.push_back(m_pItemFactory->CreateCandidateItem(candidate));
    return m_aCandidates.size();
}

CSQLSemanticACHandler::CSQLSemanticACHandler(QM::SyntaxParser::ISynxDocument* pDocument,
                                             std::shared_ptr<CSQLQuerySemanticParser> pParser,
                                             CSQLACItemFactory* pItemFactory)
    : m_pACItemFactory(pItemFactory),
      m_pReader(std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"))),
      m_pQueryHandler(std::make_shared<CSQLQueryHandler>(pItemFactory, std::move(pParser), pDocument))
{
}

bool CSQLSemanticACHandler::AcceptsItem(QM::SyntaxParser::TACItem pItem)
{
    return pItem && pItem->GetTypeText() == L"CSQLParentACItem";
}

bool CSQLSemanticACHandler::Collect(int x, int y)
{
    try
    {
        return m_pQueryHandler->CollectCandidates(nullptr, x, y);
    }
    catch (const QM::Base::CException& e)
    {
        // PHP's own entries still come: a server gone while the user types costs these only.
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"SQL completion in a PHP string: " + e.GetMessage());
    }
    catch (...)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"SQL completion in a PHP string failed");
    }
    return false;
}

bool CSQLSemanticACHandler::IsInContext(int x, int y)
{
    return Collect(x, y);
}

void CSQLSemanticACHandler::CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y)
{
    if (!Collect(x, y))
        return;
    try
    {
        m_pQueryHandler->CreateItems(aOut);
    }
    catch (...)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"SQL completion in a PHP string: its entries failed");
    }
}

void CSQLSemanticACHandler::CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int x, int y,
                                                  QM::SyntaxParser::TACItem pItem)
{
    if (AcceptsItem(pItem))
        CollectItems(aOut, x, y);
}

} // namespace DbDesk
