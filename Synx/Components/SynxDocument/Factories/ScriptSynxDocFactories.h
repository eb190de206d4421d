#pragma once
// The style-sheet and script factories. Besides equipping CSS and JavaScript documents they
// build the CSS and JavaScript parts of documents of other languages (HTML, PHP): the part's
// semantic parser with its companions, on the reader and the parser that the document's own
// factory made, so that every semantic parser of a document listens to its one parser.

#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/SynxDocument/Factories/CommonSynxDocFactory.h"

namespace QM::SyntaxParser
{

class CCSSSynxDocFactory : public CCommonSynxDocFactory
{
public:
    explicit CCSSSynxDocFactory(CParserComponent* pComponent);

    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure) override;
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost, bool bForced) override;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) override;
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) override;
    std::wstring GetFactoryName() override { return L"CSSSynxDocFactory"; }

    // The CSS part: with bFileMode a code-structure feeder under the document's file name and no
    // editing handlers; without, the handlers and a structure-tree updater.
    TPart SetupCssPart(const std::shared_ptr<ISynxDocument>& pDocument,
                                                                      const std::shared_ptr<IReader>& pReader,
                                                                      const std::shared_ptr<IParser>& pParser,
                                                                      bool bFileMode, ICodeStructure* pCodeStructure);
    // The CSS semantic parser alone.
    TPart
    SetupCssParsers(const std::shared_ptr<ISynxDocument>& pDocument, const std::shared_ptr<IReader>& pReader,
                    const std::shared_ptr<IParser>& pParser);

private:
    CCSSFileType m_fileType;
    CParserComponent* m_pComponent;
};

class CJSSynxDocFactory : public CCommonSynxDocFactory
{
public:
    explicit CJSSynxDocFactory(CParserComponent* pComponent);

    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure) override;
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost, bool bForced) override;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) override;
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) override;
    std::wstring GetFactoryName() override { return L"JSSynxDocFactory"; }

    // The JavaScript part, as the CSS part.
    TPart SetupJsPart(const std::shared_ptr<ISynxDocument>& pDocument,
                                                                     const std::shared_ptr<IReader>& pReader,
                                                                     const std::shared_ptr<IParser>& pParser,
                                                                     bool bFileMode, ICodeStructure* pCodeStructure);
    // The JavaScript semantic parser and its object-items keeper.
    TPart
    SetupJsParsers(const std::shared_ptr<ISynxDocument>& pDocument, const std::shared_ptr<IReader>& pReader,
                   const std::shared_ptr<IParser>& pParser);

private:
    CJSFileType m_fileType;
    CParserComponent* m_pComponent;
};

} // namespace QM::SyntaxParser
