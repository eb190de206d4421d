#pragma once
// Completion in an SQL document: the text of the statement at the caret, from its start to the
// caret (the text from the document's start when the caret lies in no statement), goes to every
// keyword object of sql_keys.xml; what they offer becomes the list's entries, and when none of
// them claims the statement every keyword is offered. An entry of a parent word opens the list
// again once applied. A failure while collecting (a lost server among them) ends the list with
// what it had, silently.

#include "Interface/SyntaxParser/IACManager.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLParams.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class IReader;
}

namespace DbDesk
{

class CSQLACItemFactory;
class CSQLDocSemanticParser;
class CSQLQueryStringInterface;

class CSQLDocACHandler : public QM::SyntaxParser::IACHandler
{
public:
    CSQLDocACHandler(CSQLDocSemanticParser* pSemanticParser,
                     std::vector<std::shared_ptr<CSQLQueryStringInterface>> aKeywords,
                     CSQLACItemFactory* pItemFactory, std::shared_ptr<QM::SyntaxParser::IReader> pReader);
    ~CSQLDocACHandler() override;
    CSQLDocACHandler(const CSQLDocACHandler&) = delete;
    CSQLDocACHandler& operator=(const CSQLDocACHandler&) = delete;

    // A typed delimiter never opens this list.
    bool IsTriggerChar(wchar_t&) override { return false; }
    bool AcceptsItem(QM::SyntaxParser::TACItem pItem) override;
    int GetPriority() override { return 0; }
    bool IsInContext(int, int) override { return true; }
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override
    {
        CollectItems(aOut, x, y);
    }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int x, int y,
                               QM::SyntaxParser::TACItem pItem) override;
    std::wstring GetName() override { return L"CSQLDocACHandler"; }

    // The candidates for the position, before they become entries.
    TSQLItems CollectCandidates(int x, int y);

    int m_nValid = 10;

private:
    CSQLDocSemanticParser* m_pSemanticParser;
    std::vector<std::shared_ptr<CSQLQueryStringInterface>> m_aKeywords;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    CSQLACItemFactory* m_pACItemFactory;
};

} // namespace DbDesk
