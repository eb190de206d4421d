#pragma once
// The factories of languages no other factory embeds: the style-sheet dialects LESS and SCSS,
// one design with two sets of classes, and XML. Every document they equip holds one language.

#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/SynxDocument/Factories/CommonSynxDocFactory.h"

namespace QM::SyntaxParser
{

class CDefRegions;

// What tells the two dialects apart.
struct SStyleDialect
{
    const wchar_t* szFactoryName;
    const wchar_t* szLanguage;
    const wchar_t* szSemanticParser;
    const wchar_t* szACHandler;
    // The language's tree of the code structure.
    const wchar_t* szTree;
    CParserImpl* (*fnCreateParser)(CDefRegions* pRegions, bool bBackground);
};

class CStyleDialectSynxDocFactory : public CCommonSynxDocFactory
{
public:
    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure) override;
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost, bool bForced) override;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) override;
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) override;
    std::wstring GetFactoryName() override { return m_dialect.szFactoryName; }

protected:
    CStyleDialectSynxDocFactory(CParserComponent* pComponent, std::unique_ptr<CFileType> pFileType,
                                const SStyleDialect& dialect);
    ~CStyleDialectSynxDocFactory() override;

private:
    // The parser of a text no view shows.
    std::shared_ptr<CParserBase> Parser(const std::shared_ptr<IReader>& pReader);
    TPart SemanticParser() const;

    std::unique_ptr<CFileType> m_pFileType;
    CParserComponent* m_pComponent;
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

class CXmlSynxDocFactory : public CCommonSynxDocFactory
{
public:
    CXmlSynxDocFactory(CParserComponent* pComponent, QM::SDK::IApplication* pApplication);

    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure) override;
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost, bool bForced) override;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) override;
    // Writes no factory name into the document.
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) override;
    std::wstring GetFactoryName() override { return L"XMLSynxDocFactory"; }

private:
    CXmlFileType m_fileType;
    CParserComponent* m_pComponent;
};

} // namespace QM::SyntaxParser
