#pragma once
// The parser library's factory of YAML documents ("YAML"): an editor document whose name ends
// with ".yml" (in any letter case, as the file type takes it) gets the library's per-document
// managers, a reader over its text, a parser around a new YAML lexer and the library's colorizer,
// which paints the YAML regions. A text of the language "YAML" parsed without a view gets the
// reader and the parser only. YAML documents have no completion and no semantic parser of their
// own.

#include "Lib/pluginkit/LanguageDocFactory.h"

namespace Strata
{

class CYamlRegionSet;

class CYamlSynxDocFactory : public QM::PluginKit::CLanguageDocFactory
{
public:
    CYamlSynxDocFactory(QM::SDK::IApplication* pApplication, CYamlRegionSet* pRegions,
                        QM::SyntaxParser::IBaseParserConstructor* pConstructor)
        : CLanguageDocFactory(pApplication, pConstructor), m_pRegions(pRegions)
    {
    }

    // Unless forced, only a document named "*.yml"; a missing parser component is a
    // CCriticalError and the document gets no YAML parts.
    bool SetupDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                       bool bForced) override;
    // The language "YAML" exactly.
    bool SetupLanguageDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument,
                               std::shared_ptr<QM::SyntaxParser::IReader> pReader,
                               const std::wstring& sLanguage) override;
    std::wstring GetFactoryName() override { return L"YAML"; }

private:
    CYamlRegionSet* m_pRegions;
};

} // namespace Strata
