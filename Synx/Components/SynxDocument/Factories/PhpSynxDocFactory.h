#pragma once
// The PHP factory: equips PHP documents with their PHP parts and an HTML part (with CSS and
// JavaScript parts inside it), which the HTML factory builds for it, all on one parser of
// markup with PHP.

#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"

namespace QM::SyntaxParser
{

class CHtmlSynxDocFactory;

class CPhpSynxDocFactory : public CLanguageSynxDocFactory
{
public:
    CPhpSynxDocFactory(CParserComponent* pComponent, CHtmlSynxDocFactory* pHtmlFactory);

    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure) override;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) override;
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) override;
    std::wstring GetFactoryName() override { return L"PHPSynxDocFactory"; }

protected:
    void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument, const SEditing& editing) override;

private:
    CHtmlSynxDocFactory* m_pHtmlFactory;
};

} // namespace QM::SyntaxParser
