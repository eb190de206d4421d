#pragma once
// The parser-library factory of SQL documents ("SQL"): an editor document whose name ends with
// ".sql" (in any letter case) gets the library's per-document managers, a reader over its text,
// a parser around a new SQL lexer, the library's colorizer, the statement tracker and the SQL
// completion handler over the keyword definitions. A text of the language "SQL" parsed without a
// view gets the reader and the parser only.

#include "Interface/SyntaxParser/ISynxDocumentFactory.h"

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{
class IBaseParserConstructor;
}

namespace DbDesk
{

class CSQLACItemFactory;
class CSQLKeysHolder;
class CSQLRegionKeeper;

class CSQLSynxDocFactory : public QM::SyntaxParser::ISynxDocumentFactory
{
public:
    CSQLSynxDocFactory(QM::SDK::IApplication* pApplication, CSQLRegionKeeper* pRegions, CSQLKeysHolder* pKeys,
                       CSQLACItemFactory* pItemFactory, QM::SyntaxParser::IBaseParserConstructor* pConstructor);

    // Whether a document of that name is an SQL document.
    static bool IsSqlName(const std::wstring& sName);

    bool SetupFileDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring&,
                           std::shared_ptr<QM::SyntaxParser::IReader>, QM::SyntaxParser::ICodeStructureTrees*) override
    {
        return false;
    }
    bool SetupDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                       bool bForced) override;
    bool SetupLanguageDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument,
                               std::shared_ptr<QM::SyntaxParser::IReader> pReader,
                               const std::wstring& sLanguage) override;
    bool SetupFormatDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>,
                             std::shared_ptr<QM::SyntaxParser::IReader>, const std::wstring&) override
    {
        return false;
    }
    bool SetupReaderDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>,
                             std::shared_ptr<QM::SyntaxParser::IReader>, const std::wstring&, bool) override
    {
        return false;
    }
    void OnFileDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring&,
                              std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
    }
    void OnDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, QM::SDK::IDocument*) override {}
    std::wstring GetFactoryName() override { return L"SQL"; }

private:
    QM::SDK::IApplication* m_pApplication;
    CSQLRegionKeeper* m_pRegions;
    CSQLKeysHolder* m_pKeys;
    CSQLACItemFactory* m_pItemFactory;
    QM::SyntaxParser::IBaseParserConstructor* m_pConstructor;
};

} // namespace DbDesk
