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

protected:
    void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument, const SEditing& editing) override;
    void AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                      const SText& text) override;

private:
    CHtmlSynxDocFactory* m_pHtmlFactory;
};

} // namespace QM::SyntaxParser
