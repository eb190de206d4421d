#pragma once
// The HTML factory: equips HTML documents, builds the HTML part (with its CSS and JavaScript
// parts) of PHP documents, and is what template-language plug-ins find by its name and let
// equip their documents before they add their own parts.

#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/SynxDocument/Factories/CommonSynxDocFactory.h"

namespace QM::SyntaxParser
{

class CCSSSynxDocFactory;
class CJSSynxDocFactory;

class CHtmlSynxDocFactory : public CCommonSynxDocFactory
{
public:
    CHtmlSynxDocFactory(CParserComponent* pComponent, CJSSynxDocFactory* pJSFactory,
                        CCSSSynxDocFactory* pCSSFactory);

    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure) override;
    // Forced, it equips any text document and leaves one reader and one parser in it.
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost, bool bForced) override;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) override;
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) override;
    std::wstring GetFactoryName() override { return L"HTMLSynxDocFactory"; }

    // The HTML part with its CSS and JavaScript parts; bFileMode as in the CSS part.
    TPart SetupHtmlPart(const std::shared_ptr<ISynxDocument>& pDocument, const std::shared_ptr<IReader>& pReader,
                        const std::shared_ptr<IParser>& pParser, bool bFileMode, ICodeStructure* pCodeStructure);
    // The HTML semantic parser over the CSS and JavaScript semantic parsers, nothing else.
    TPart SetupHtmlParsers(const std::shared_ptr<ISynxDocument>& pDocument, const std::shared_ptr<IReader>& pReader,
                           const std::shared_ptr<IParser>& pParser);

private:
    // The handlers of an edited page, shared by HTML documents and the HTML part.
    void AddEditingHandlers(ISynxDocument& document);

    CHtmlFileType m_fileType;
    CParserComponent* m_pComponent;
    CJSSynxDocFactory* m_pJSFactory;
    CCSSSynxDocFactory* m_pCSSFactory;
};

} // namespace QM::SyntaxParser
