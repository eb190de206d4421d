#pragma once
// The PHP factory: equips PHP documents with their PHP parts and an HTML part (with CSS and
// JavaScript parts inside it), which the HTML factory builds for it, all on one parser of
// markup with PHP.

#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/SynxDocument/Factories/CommonSynxDocFactory.h"

namespace QM::SyntaxParser
{

class CHtmlSynxDocFactory;

class CPhpSynxDocFactory : public CCommonSynxDocFactory
{
public:
    CPhpSynxDocFactory(CParserComponent* pComponent, CHtmlSynxDocFactory* pHtmlFactory);

    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure) override;
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost, bool bForced) override;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) override;
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) override;
    std::wstring GetFactoryName() override { return L"PHPSynxDocFactory"; }

private:
    CHtmlSynxDocFactory* m_pHtmlFactory;
    CPhpFileType m_fileType;
    CParserComponent* m_pComponent;
};

} // namespace QM::SyntaxParser
