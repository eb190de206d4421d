#pragma once
// The factories of languages no other factory embeds: the style-sheet dialects LESS and SCSS,
// one design with two sets of classes, and XML. Every document they equip holds one language.

#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"

namespace QM::SyntaxParser
{

// What tells the two dialects apart.
struct SStyleDialect
{
    const wchar_t* szFactoryName;
    const wchar_t* szLanguage;
    const wchar_t* szSemanticParser;
    const wchar_t* szACHandler;
    // The language's tree of the code structure.
    const wchar_t* szTree;
    TParserMaker fnCreateParser;
};

class CStyleDialectSynxDocFactory : public CLanguageSynxDocFactory
{
public:
    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure) override;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) override;
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) override;
    std::wstring GetFactoryName() override { return m_dialect.szFactoryName; }

protected:
    CStyleDialectSynxDocFactory(CParserComponent* pComponent, std::unique_ptr<CFileType> pFileType,
                                const SStyleDialect& dialect);
    ~CStyleDialectSynxDocFactory() override;

    void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument, const SEditing& editing) override;

private:
    TPart SemanticParser() const;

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

    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure) override;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) override;
    // Writes no factory name into the document.
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) override;
    std::wstring GetFactoryName() override { return L"XMLSynxDocFactory"; }

protected:
    void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument, const SEditing& editing) override;
};

} // namespace QM::SyntaxParser
