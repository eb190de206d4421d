#pragma once
// The PHP factory: equips PHP documents with their PHP parts and an HTML part (with CSS and
// JavaScript parts inside it), which the HTML factory builds for it, all on one parser of
// markup with PHP.

#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"
#include "Synx/Components/SynxDocument/FileBrowserHandlers.h"

namespace QM::SyntaxParser
{

class CHtmlSynxDocFactory;
class CPhpArrowSemanticParser;
class CPhpDocSemanticParser;
class CPhpSemanticParser;

class CPhpSynxDocFactory : public CLanguageSynxDocFactory
{
public:
    CPhpSynxDocFactory(CParserComponent* pComponent, CHtmlSynxDocFactory* pHtmlFactory);

    // A PHP document of the editor: the code model's file-list runner hears when its host ends.
    void OnDocumentOpened(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost) override;

protected:
    void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument, const SEditing& editing) override;
    bool AddCheckParts(const std::shared_ptr<ISynxDocument>& pDocument, const SText& text) override;
    void AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                      const SText& text) override;

private:
    // The PHP semantic parser, already a consumer of the parser's passes (before the parts that
    // read its tree); bFileMode for a file that only feeds the code model.
    std::shared_ptr<CPhpSemanticParser> PhpParser(const std::shared_ptr<IReader>& pReader,
                                                  const std::shared_ptr<IParser>& pParser, bool bFileMode) const;

    // The doc-comment reader; it joins the parser at InitComponent, after the PHP parser.
    std::shared_ptr<CPhpDocSemanticParser> PhpDocParser(const std::shared_ptr<IReader>& pReader) const;

    // The PHP completion handler and the doc-comment one, registered with the document's
    // completion manager.
    void AddPhpCompletion(const std::shared_ptr<ISynxDocument>& pDocument, const std::shared_ptr<IReader>& pReader,
                          const std::shared_ptr<CPhpSemanticParser>& pSemantic,
                          const std::shared_ptr<CPhpArrowSemanticParser>& pArrow,
                          const std::shared_ptr<CPhpDocSemanticParser>& pPhpDoc) const;

    CHtmlSynxDocFactory* m_pHtmlFactory;
    // Every edited PHP document shows its outline through a clone of it.
    CPhpFileBrowserHandler m_browser;
};

} // namespace QM::SyntaxParser
