#pragma once
// The style-sheet and script factories. Besides equipping CSS and JavaScript documents they
// build the CSS and JavaScript parts of documents of other languages (HTML, PHP): the part's
// semantic parser with its companions, on the reader and the parser that the document's own
// factory made, so that every semantic parser of a document listens to its one parser.

#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"
#include "Synx/Components/SynxDocument/FileBrowserHandlers.h"

namespace QM::SyntaxParser
{

class CCSSCodeStructureHandler;
class CJSSemanticParser;

class CCSSSynxDocFactory : public CLanguageSynxDocFactory
{
public:
    explicit CCSSSynxDocFactory(CParserComponent* pComponent);
    ~CCSSSynxDocFactory() override;

    // The style sheets open pages link, kept in the code model's CSS tree for the program run;
    // null without a code structure.
    CCSSCodeStructureHandler* GetLinkedStyleSheetRegistry() const { return m_pLinkedStyleSheets.get(); }

    // The CSS part: with bFileMode a code-structure feeder under the document's file name and no
    // editing handlers; without, the handlers and a structure-tree updater.
    TPart SetupCssPart(const std::shared_ptr<ISynxDocument>& pDocument,
                       const std::shared_ptr<IReader>& pReader, const std::shared_ptr<IParser>& pParser,
                       bool bFileMode, ICodeStructureTrees* pCodeStructure);
    // The CSS semantic parser of a page alone.
    TPart SetupCssParsers(const std::shared_ptr<ISynxDocument>& pDocument,
                          const std::shared_ptr<IReader>& pReader, const std::shared_ptr<IParser>& pParser);

protected:
    void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument, const SEditing& editing) override;
    bool AddCheckParts(const std::shared_ptr<ISynxDocument>& pDocument, const SText& text) override;
    void AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                      const SText& text) override;

private:
    // bInArea: a style sheet of its own (CSS from its first character on), else a page's CSS.
    TPart CssParser(bool bInArea) const;

    std::unique_ptr<CCSSCodeStructureHandler> m_pLinkedStyleSheets;
    // Every edited style sheet (and a page's CSS part) shows its outline through a clone of it.
    CCSSFileBrowserHandler m_browser;
};

class CJSSynxDocFactory : public CLanguageSynxDocFactory
{
public:
    explicit CJSSynxDocFactory(CParserComponent* pComponent);

    // The JavaScript part, as the CSS part.
    TPart SetupJsPart(const std::shared_ptr<ISynxDocument>& pDocument,
                      const std::shared_ptr<IReader>& pReader, const std::shared_ptr<IParser>& pParser,
                      bool bFileMode, ICodeStructureTrees* pCodeStructure);
    // The JavaScript semantic parser and its object-items keeper.
    TPart SetupJsParsers(const std::shared_ptr<ISynxDocument>& pDocument,
                         const std::shared_ptr<IReader>& pReader, const std::shared_ptr<IParser>& pParser);

protected:
    void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument, const SEditing& editing) override;
    void AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                      const SText& text) override;
    // The lexer and the bracket parser alone: the passes read the pairs and the lexer's
    // strings, and the semantic parser would cost more than all the passes together.
    void AddFormatParts(const std::shared_ptr<ISynxDocument>& pDocument, const SText& text) override;

private:
    // The semantic parser with its object-items keeper, added to the document; bFileOnly and
    // bInArea as the parser takes them.
    std::shared_ptr<CJSSemanticParser> JsParsers(ISynxDocument& document, bool bFileOnly, bool bInArea) const;

    // Every edited script (and a page's JavaScript part) shows its outline through a clone of it.
    CJSFileBrowserHandler m_browser;
};

} // namespace QM::SyntaxParser
