#pragma once
// The parser-library factory of SQL documents ("SQL"): an editor document whose name ends with
// ".sql" (in any letter case) gets the library's per-document managers, a reader over its text,
// a parser around a new SQL lexer, the library's colorizer, the statement tracker and the SQL
// completion handler over the keyword definitions. A text of the language "SQL" parsed without a
// view gets the reader and the parser only.

#include "Lib/pluginkit/LanguageDocFactory.h"

namespace DbDesk
{

class CSQLACItemFactory;
class CSQLKeysHolder;
class CSQLRegionKeeper;

class CSQLSynxDocFactory : public QM::PluginKit::CLanguageDocFactory
{
public:
    CSQLSynxDocFactory(QM::SDK::IApplication* pApplication, CSQLRegionKeeper* pRegions, CSQLKeysHolder* pKeys,
                       CSQLACItemFactory* pItemFactory, QM::SyntaxParser::IBaseParserConstructor* pConstructor);

    // Whether a document of that name is an SQL document.
    static bool IsSqlName(const std::wstring& sName);

    bool SetupDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                       bool bForced) override;
    bool SetupLanguageDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument,
                               std::shared_ptr<QM::SyntaxParser::IReader> pReader,
                               const std::wstring& sLanguage) override;
    std::wstring GetFactoryName() override { return L"SQL"; }

private:
    CSQLRegionKeeper* m_pRegions;
    CSQLKeysHolder* m_pKeys;
    CSQLACItemFactory* m_pItemFactory;
};

} // namespace DbDesk
