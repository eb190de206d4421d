#pragma once
// The SQL in the strings of a PHP document: every PHP parser document holds one of these, which
// hands a stretch of its text (a string's start to the caret) to the keyword objects of
// sql_keys.xml and answers their candidates. It joins the PHP parser's live consumers, as a
// consumer of the document should, but keeps nothing of a parse; it leaves them when destroyed,
// so a parse after the document let it go never reaches it. User-interface thread only.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLParams.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{
class CDefRegions;
class IParser;
class IReader;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace DbDesk
{

class CDbDeskViewCtrl;
class CSQLQueryStringInterface;

class CSQLQuerySemanticParser : public QM::SyntaxParser::IStateRegionHandler,
                                public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    CSQLQuerySemanticParser(QM::SyntaxParser::CDefRegions* pDefRegions, QM::SDK::IApplication* pApplication);
    ~CSQLQuerySemanticParser() override;
    CSQLQuerySemanticParser(const CSQLQuerySemanticParser&) = delete;
    CSQLQuerySemanticParser& operator=(const CSQLQuerySemanticParser&) = delete;

    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        return false;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion&) override { return false; }
    std::wstring GetHandlerName() override { return L"CSQLQuerySemanticParser"; }

    void InitComponent(QM::SyntaxParser::ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"CSQLQuerySemanticParser"; }

    // Joins the parser's live consumers (and leaves the parser it joined before).
    void AttachToParser(std::shared_ptr<QM::SyntaxParser::IParser> pParser);
    void Init(std::shared_ptr<QM::SyntaxParser::IReader> pReader,
              std::vector<std::shared_ptr<CSQLQueryStringInterface>> aKeywords, CDbDeskViewCtrl* pTree);

    // The candidates for the end of the text from (x1, y1) to (x2, y2); none for an empty range.
    // Errors of the reader, the keyword objects and the tables getter pass on.
    TSQLItems GetQueryCandidates(int x1, int y1, int x2, int y2);

private:
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    QM::SDK::IApplication* m_pApplication;
    QM::SyntaxParser::CDefRegions* m_pDefRegions;
    CDbDeskViewCtrl* m_pConnectionMng = nullptr;
    std::vector<std::shared_ptr<CSQLQueryStringInterface>> m_aKeywords;
    // Not owned: the parser document holds it; the registration ends with this object.
    std::weak_ptr<QM::SyntaxParser::IParser> m_pParser;
};

} // namespace DbDesk
