#pragma once
// The HTML factory: equips HTML documents, builds the HTML part (with its CSS and JavaScript
// parts) of PHP documents, and is what template-language plug-ins find by its name and let
// equip their documents before they add their own parts.

#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"
#include "Synx/Components/SynxDocument/FileBrowserHandlers.h"

namespace QM::SyntaxParser
{

class CCSSSynxDocFactory;
class CJSSynxDocFactory;

class CHtmlSynxDocFactory : public CLanguageSynxDocFactory
{
public:
    CHtmlSynxDocFactory(CParserComponent* pComponent, CJSSynxDocFactory* pJSFactory,
                        CCSSSynxDocFactory* pCSSFactory);

    // The HTML part with its CSS and JavaScript parts; bFileMode as in the CSS part.
    TPart SetupHtmlPart(const std::shared_ptr<ISynxDocument>& pDocument,
                        const std::shared_ptr<IReader>& pReader, const std::shared_ptr<IParser>& pParser,
                        bool bFileMode, ICodeStructureTrees* pCodeStructure);
    // The HTML semantic parser over the CSS and JavaScript semantic parsers (bScripts false: no
    // JavaScript parser), nothing else.
    TPart SetupHtmlParsers(const std::shared_ptr<ISynxDocument>& pDocument,
                           const std::shared_ptr<IReader>& pReader, const std::shared_ptr<IParser>& pParser,
                           bool bScripts = true);
    // The pairs of a page's style sheets, scripts and tags, for a text no view shows that is
    // parsed for them (a language document).
    void AddBracketParsers(ISynxDocument& document) const;

protected:
    // Forced, it equips any text document and leaves one reader and one parser in it.
    void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument, const SEditing& editing) override;
    void AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                      const SText& text) override;
    bool AddCheckParts(const std::shared_ptr<ISynxDocument>& pDocument, const SText& text) override;

private:
    // The handlers of an edited page, shared by HTML documents and the HTML part.
    void AddEditingHandlers(const std::shared_ptr<ISynxDocument>& pDocument, const std::shared_ptr<IParser>& pParser);
    // The page's HTML semantic parser, which asks its CSS and JavaScript parsers.
    TPart HtmlParser(const TPart& pCss, const TPart& pJs) const;
    // The validator that marks the page's unpaired tags.
    TPart Validator(ISynxDocument& document, const std::shared_ptr<IReader>& pReader) const;

    CJSSynxDocFactory* m_pJSFactory;
    CCSSSynxDocFactory* m_pCSSFactory;
    // Every edited page (and the HTML part of a PHP document) shows its links through a clone
    // of it; the clones tell the code model's style-sheet registry which sheets the page links.
    CHtmlFileBrowserHandler m_browser;
};

} // namespace QM::SyntaxParser
