#pragma once
// SQL completion inside the strings of a PHP document. The query handler finds the PHP string
// at the caret and keeps what the document's query parser offers for its text up to the caret;
// the completion handler, one per PHP document beside PHP's own, answers in a string whose
// statement a keyword object claims, is opened by a typed "." (a table's fields) and again after
// a parent entry. A failure while it collects (a lost server among them) costs its own entries
// only: it is dropped with a log line, and the other handlers' entries stand.

#include "Interface/SyntaxParser/IACManager.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLParams.h"

#include <memory>
#include <string>

namespace QM::SyntaxParser
{
class IReader;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace DbDesk
{

class CSQLACItemFactory;
class CSQLQuerySemanticParser;

class CSQLQueryHandler
{
public:
    CSQLQueryHandler(CSQLACItemFactory* pItemFactory, std::shared_ptr<CSQLQuerySemanticParser> pParser,
                     QM::SyntaxParser::ISynxDocument* pDocument);
    virtual ~CSQLQueryHandler() = default;

    // Whether the caret lies in a PHP string for whose text candidates were found; they are kept
    // then. Outside strings the kept candidates stay as they were; in a string without any they
    // are emptied. CCriticalError for a document without "CPhpStringAreasKeeper".
    virtual bool CollectCandidates(void* pUnused, int x, int y);
    // The kept candidates as entries, in their order; their number.
    std::size_t CreateItems(QM::SyntaxParser::TACItems& aOut);

    const TSQLItems& GetCandidates() const { return m_aCandidates; }

private:
    CSQLACItemFactory* m_pItemFactory;
    std::shared_ptr<CSQLQuerySemanticParser> m_pParser;
    TSQLItems m_aCandidates;
    QM::SyntaxParser::ISynxDocument* m_pDocument;
};

class CSQLSemanticACHandler : public QM::SyntaxParser::IACHandler
{
public:
    // CCriticalError for a document without a reader.
    CSQLSemanticACHandler(QM::SyntaxParser::ISynxDocument* pDocument, std::shared_ptr<CSQLQuerySemanticParser> pParser,
                          CSQLACItemFactory* pItemFactory);
    ~CSQLSemanticACHandler() override { m_nValid = 100; }
    CSQLSemanticACHandler(const CSQLSemanticACHandler&) = delete;
    CSQLSemanticACHandler& operator=(const CSQLSemanticACHandler&) = delete;

    // "." after a table's name offers its fields.
    bool IsTriggerChar(wchar_t& ch) override { return ch == L'.'; }
    bool AcceptsItem(QM::SyntaxParser::TACItem pItem) override;
    int GetPriority() override { return 0; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override
    {
        CollectItems(aOut, x, y);
    }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int x, int y,
                               QM::SyntaxParser::TACItem pItem) override;
    std::wstring GetName() override { return L"CSQLSemanticACHandler"; }

    CSQLQueryHandler& GetQueryHandler() { return *m_pQueryHandler; }

    int m_nValid = 10;

private:
    // The query handler's collection; a failure is logged and answers false.
    bool Collect(int x, int y);

    CSQLACItemFactory* m_pACItemFactory;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    std::shared_ptr<CSQLQueryHandler> m_pQueryHandler;
};

} // namespace DbDesk
