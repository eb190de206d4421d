#pragma once
// The statements of an SQL document: from the regions the SQL lexer makes of the whole text it
// keeps the range of each statement, which the document's completion asks for the statement under
// the caret. A statement begins at its first keyword and ends before the ";" that ends it, or at
// the end of the text; comments and quoted text inside it end nothing (a "#" or "/* */" comment
// between its words belongs to its range).

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class IParser;
class IReader;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace DbDesk
{

class CSQLRegionKeeper;

// Columns and lines as the parser's reader counts them.
struct SSQLStatementRange
{
    std::int32_t m_nStartX = 0;
    std::int32_t m_nStartY = 0;
    std::int32_t m_nEndX = 0;
    std::int32_t m_nEndY = 0;
    bool operator==(const SSQLStatementRange&) const = default;
};

class CSQLDocSemanticParser : public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>,
                              public QM::SyntaxParser::IStateRegionHandler
{
public:
    explicit CSQLDocSemanticParser(CSQLRegionKeeper* pRegions);
    ~CSQLDocSemanticParser() override;
    CSQLDocSemanticParser(const CSQLDocSemanticParser&) = delete;
    CSQLDocSemanticParser& operator=(const CSQLDocSemanticParser&) = delete;

    // Takes the document's reader and joins its parser's end consumers: after every lexed change
    // it is handed every stored region of the text, so its list describes the whole text.
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CSQLDocSemanticParser"; }

    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override { m_pReader = std::move(pReader); }
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range,
                      std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CSQLDocSemanticParser"; }

    // The first statement whose start lies before the position and whose end at or after it;
    // (0, 0, 0, 0) when there is none.
    SSQLStatementRange GetStatementAt(int nColumn, int nLine) const;
    const std::vector<SSQLStatementRange>& GetStatements() const { return m_aStatements; }

private:
    void CloseStatement();

    std::vector<SSQLStatementRange> m_aStatements;
    QM::Base::CTextPoint m_startPos{-1, -1};
    QM::Base::CTextPoint m_endPos{-1, -1};
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    CSQLRegionKeeper* m_pRegions;
    std::shared_ptr<QM::SyntaxParser::IParser> m_pParser;
};

} // namespace DbDesk
