#pragma once
// The factories of languages no other factory embeds: the style-sheet dialects LESS and SCSS,
// one design with two sets of classes, and XML. Every document they equip holds one language.

#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"

namespace QM::SyntaxParser
{

class CXmlSemanticParser;

// What tells the two dialects apart.
struct SStyleDialect
{
    SLanguage language;
    const wchar_t* szSemanticParser;
    const wchar_t* szACHandler;
    // The language's tree of the code structure.
    const wchar_t* szTree;
};

class CStyleDialectSynxDocFactory : public CLanguageSynxDocFactory
{
protected:
    CStyleDialectSynxDocFactory(CParserComponent* pComponent, std::unique_ptr<CFileType> pFileType,
                                const SStyleDialect& dialect);
    ~CStyleDialectSynxDocFactory() override;

    void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument, const SEditing& editing) override;
    void AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                      const SText& text) override;

private:
    TPart SemanticParser() const;
    // The language's completion handler over the document.
    std::shared_ptr<IACHandler> CompletionHandler(ISynxDocument& document) const;

    SStyleDialect m_dialect;
};

class CLESSSynxDocFactory : public CStyleDialectSynxDocFactory
{
public:
    explicit CLESSSynxDocFactory(CParserComponent* pComponent);
};

class CSCSSSynxDocFactory : public CStyleDialectSynxDocFactory
{
public:
    explicit CSCSSSynxDocFactory(CParserComponent* pComponent);
};

class CXmlSynxDocFactory : public CLanguageSynxDocFactory
{
public:
    CXmlSynxDocFactory(CParserComponent* pComponent, QM::SDK::IApplication* pApplication);

protected:
    void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument, const SEditing& editing) override;
    void AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                      const SText& text) override;

private:
    // The element tree's parser, reading the document's text and passes.
    std::shared_ptr<CXmlSemanticParser> XmlParser(const std::shared_ptr<IReader>& pReader,
                                                  const std::shared_ptr<IParser>& pParser) const;
};

} // namespace QM::SyntaxParser
