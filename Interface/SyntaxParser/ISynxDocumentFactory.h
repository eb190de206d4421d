#pragma once
// A document factory: decides whether a parser document is its language's and, when it is,
// equips the document with everything that language needs. The parser-document manager keeps
// the factories in lookup order and offers each new document to them; the name of the factory
// that equipped a document is that document's parser mode.

#include <memory>
#include <string>

namespace QM::SDK
{
class IDocument;
}

namespace QM::SyntaxParser
{

class ICodeStructureTrees;
class IReader;
class ISynxDocument;

class ISynxDocumentFactory
{
public:
    virtual ~ISynxDocumentFactory() = default;

    // Each Setup... answers whether the factory took the document; one that answers false has
    // added nothing. A forced set-up takes the document without asking its tests.
    // A file parsed to feed a code structure (null: the parser component's own).
    virtual bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                                   std::shared_ptr<IReader> pReader, ICodeStructureTrees* pCodeStructure) = 0;
    // The companion of an open editor document.
    virtual bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                               bool bForced) = 0;
    // A text of the named language.
    virtual bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                       std::shared_ptr<IReader> pReader, const std::wstring& sLanguage) = 0;
    // A text of the named language that is only formatted: what the format passes read (the
    // lexer, the bracket parsers, the semantic parsers that mark a page's islands). A factory
    // that has nothing lighter gives the language document.
    virtual bool SetupFormatDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                                     const std::wstring& sLanguage)
    {
        return SetupLanguageDocument(pDocument, pReader, sLanguage);
    }
    // A file that only a statement check reads: the reader and the lexer alone. A factory whose
    // files no such check reads takes none.
    virtual bool SetupCheckDocument(std::shared_ptr<ISynxDocument> /*pDocument*/, const std::wstring& /*sPath*/,
                                    std::shared_ptr<IReader> /*pReader*/)
    {
        return false;
    }
    // A text given as a reader and a path that only the code analyzer's check of an open document
    // reads: the lexer and the semantic parsers of the markup and style sheets in it, which its
    // markup and style checks walk. A factory whose texts no such check reads takes none.
    virtual bool SetupReaderCheckDocument(std::shared_ptr<ISynxDocument> /*pDocument*/,
                                          std::shared_ptr<IReader> /*pReader*/, const std::wstring& /*sPath*/)
    {
        return false;
    }
    // A text given as a reader and a path.
    virtual bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument,
                                     std::shared_ptr<IReader> pReader, const std::wstring& sPath,
                                     bool bForced) = 0;
    // False for a factory that never takes a file document (one that only hears of documents
    // others took): a file that no factory may take is not decoded whole, and a project's run
    // meets many (images, fonts, archives).
    virtual bool TakesFileDocuments() const { return true; }
    // Told to every factory after some factory took a file document, or a host document.
    virtual void OnFileDocumentOpened(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                                      std::shared_ptr<IReader> pReader) = 0;
    virtual void OnDocumentOpened(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost) = 0;
    // "PHPSynxDocFactory", "HTMLSynxDocFactory"...; written into every document the factory equips.
    virtual std::wstring GetFactoryName() = 0;
};

} // namespace QM::SyntaxParser
