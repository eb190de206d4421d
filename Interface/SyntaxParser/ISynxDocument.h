#pragma once
// Parser documents: the parse state of a host document, and the manager that
// keeps one per open document.
//
// The operations below that have a body are those the parser library's front needs before
// the documents and their manager are built: they raise CNotImplementedYetError until an
// implementation answers them.

#include "Interface/Base/Exception.h"
#include "Interface/Base/LazySignal.h"
#include "Interface/SDK/Component.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IDocument;
class IView;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class ICodeFormater;
class ICodeStructureTrees;
class IReader;
class ISemanticParserBase;
class ISynRegion;
class ISynxDocumentFactory;
class ISynxStructuresKeeper;

class ISynxDocument : public QM::SDK::IComponentsStorage1<ISynxDocument>
{
public:
    // Each made when first connected: a document parsed for the code model (one a file) gets
    // slots on one or two of them.

    // The host document is being destroyed; the document has already detached from it.
    QM::Base::CLazySignal<void(ISynxDocument*)> sigClosing;
    // The host document is being destroyed (before the document detaches), or Close ran.
    QM::Base::CLazySignal<void(QM::SDK::IDocument*)> sigHostClosing;
    QM::Base::CLazySignal<void(QM::SDK::IDocument*)> sigHostSaved;
    // A parse finished: at the end of Parse, and when the background pass of the parser ended.
    QM::Base::CLazySignal<void(ISynxDocument*)> sigParsed;
    // The host's path changed (the argument is the old path); the document has already taken the
    // host's new path as its file name.
    QM::Base::CLazySignal<void(QM::SDK::IDocument*, const std::wstring&)> sigHostPathChanged;
    // The host document reports a new view of itself.
    QM::Base::CLazySignal<void(QM::SDK::IView*)> sigHostViewAttached;
    QM::Base::CLazySignal<void(QM::SDK::IView*)> sigHostViewEvent;

    virtual ~ISynxDocument() = default;

    // The component storage; stand-ins that hold no components keep these bodies.
    void AddComponent(ComponentPtr) override { throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__); }
    void RemoveComponent(const std::wstring&) override {}
    ComponentPtr GetComponent(const std::wstring& sName) override
    {
        throw QM::Base::CCriticalError(L"Can't find component " + sName, __LINE__, __FILE__);
    }
    std::vector<ComponentPtr> GetComponents(const std::wstring&) override { return {}; }

    virtual ISynxStructuresKeeper* GetStructuresKeeper() = 0;

    // The name of the factory that set the document up: its parser mode ("" until then).
    virtual std::wstring GetFactoryName() { throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__); }
    // The path of the text (the host document's path while attached).
    virtual std::wstring GetFileName() { throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__); }
    // Parses the text now; with bFull the whole text.
    virtual void Parse(bool /*bFull*/) { throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__); }
    virtual void SetFactoryName(const std::wstring& /*sName*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    virtual std::wstring GetPathName() { return GetFileName(); }
    // Binds the document to its host document; CCriticalError while it is bound already.
    virtual void Attach(QM::SDK::IDocument* /*pHost*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // The host document; null while detached.
    virtual QM::SDK::IDocument* GetDocument() { return nullptr; }
    virtual void Detach() { throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__); }
    // Ends the document's work before its owner lets go of it.
    virtual void Close() { throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__); }
    virtual void InitComponents() { throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__); }
    // The pause after undo or redo steps before the text is parsed again, in ms.
    virtual void SetParseDelay(int /*nMs*/) { throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__); }
    // One object an owner may hang on the document; the document only keeps it.
    virtual void SetUserData(std::shared_ptr<void> /*pData*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    virtual std::shared_ptr<void> GetUserData() { return {}; }

    // Every component named "ISemanticParserBase", in the order they were added.
    virtual std::vector<std::shared_ptr<ISemanticParserBase>> GetSemanticParsers() { return {}; }
    // The first semantic parser of exactly that language; CCriticalError "Can't find Synx" when
    // there is none.
    virtual std::shared_ptr<ISemanticParserBase> GetSemanticParser(const std::wstring& /*sLanguage*/)
    {
        throw QM::Base::CCriticalError(L"Can't find Synx", __LINE__, __FILE__);
    }
    // The semantic parser of the language the text has at pt.
    virtual std::shared_ptr<ISemanticParserBase> GetSemanticParserAt(const QM::Base::CTextPoint& /*pt*/)
    {
        throw QM::Base::CCriticalError(L"Can't find Synx", __LINE__, __FILE__);
    }
    virtual ICodeFormater* GetCodeFormater() { throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__); }
    // Adds a bracket semantic parser that pairs regions of the opening kinds with regions of the
    // closing kinds, keeping its pairs in the structures keeper under sLanguage; a template
    // language's tag delimiters, say (language "Twig", name "TwigBracketParser").
    virtual void AddBracketParser(const std::vector<ISynRegion*>& /*aOpenKinds*/,
                                  const std::vector<ISynRegion*>& /*aCloseKinds*/,
                                  const std::wstring& /*sLanguage*/, const std::wstring& /*sName*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
};

class ISynxDocumentManager
{
public:
    // A factory set a parser document up (and attached it), before its components are initialised.
    boost::signals2::signal<void(std::shared_ptr<ISynxDocument>)> sigDocumentCreated;
    // Right after the document's components were initialised.
    boost::signals2::signal<void(std::shared_ptr<ISynxDocument>)> sigDocumentInitialized;

    // The open parser document of the host; CCriticalError "There is no opened document" for a
    // null host, "There is no opened document <path>" when the host has none.
    virtual std::shared_ptr<ISynxDocument> GetDocument(QM::SDK::IDocument* pDocument) = 0;
    // The open parser document of that file name (letter case counts); CCriticalError "There is
    // no opened document <name>" when none has it (an empty name never matches).
    virtual std::shared_ptr<ISynxDocument> GetDocumentByName(const std::wstring& /*sName*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // Builds, registers and attaches the parser document of a host; empty when no factory takes it.
    virtual std::shared_ptr<ISynxDocument> OpenDocument(QM::SDK::IDocument* /*pHost*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // The open document of that path, else a new one parsed once from the file (not kept):
    // pCodeStructure holds the trees the file feeds (null: the parser component's code model).
    virtual std::shared_ptr<ISynxDocument> GetFileDocument(const std::wstring& /*sPath*/,
                                                           ICodeStructureTrees* /*pCodeStructure*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // The same for a file whose bytes the caller read already (a run that takes their checksum
    // too reads each file once); a manager that cannot take them reads the file itself.
    virtual std::shared_ptr<ISynxDocument> GetFileDocumentFromBytes(const std::wstring& sPath, std::string /*bytes*/,
                                                                    ICodeStructureTrees* pCodeStructure)
    {
        return GetFileDocument(sPath, pCodeStructure);
    }
    // A new document for a file read from disk, or for a text in a reader; not parsed, not kept.
    virtual std::shared_ptr<ISynxDocument> CreateFileDocument(const std::wstring& /*sPath*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    virtual std::shared_ptr<ISynxDocument> CreateReaderDocument(std::shared_ptr<IReader> /*pReader*/,
                                                                const std::wstring& /*sName*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // The same through the factory of that name, its set-up forced.
    virtual std::shared_ptr<ISynxDocument> CreateReaderDocumentWith(std::shared_ptr<IReader> /*pReader*/,
                                                                    const std::wstring& /*sName*/,
                                                                    const std::wstring& /*sFactoryName*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // A document for the code analyzer's check of an open document's text, given in a reader,
    // through the factory of that name: the lexer and the semantic parsers of the markup and
    // style sheets in it (which the markup and style checks walk), no PHP or script semantic
    // parser, nothing fed to the code model; not parsed, not kept. Null when that factory makes
    // none: the caller may take CreateReaderDocumentWith.
    virtual std::shared_ptr<ISynxDocument> CreateReaderCheckDocument(std::shared_ptr<IReader> /*pReader*/,
                                                                     const std::wstring& /*sName*/,
                                                                     const std::wstring& /*sFactoryName*/)
    {
        return nullptr;
    }
    // A document for a text of the language ("PHP", "HTML", "CSS", "JS", "LESS", "SCSS", "XML").
    virtual std::shared_ptr<ISynxDocument> CreateLanguageDocument(std::shared_ptr<IReader> /*pReader*/,
                                                                  const std::wstring& /*sLanguage*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // The same for a text that is only formatted: without the semantic parsers the format passes
    // do not read.
    virtual std::shared_ptr<ISynxDocument> CreateFormatDocument(std::shared_ptr<IReader> /*pReader*/,
                                                                const std::wstring& /*sLanguage*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // A new document for a file read from disk that only a statement check reads: the reader
    // and the lexer of the file's language, no semantic parser, nothing fed to the code model;
    // not parsed, not kept. Its lexer hands its regions to its consumers once, for one parse.
    // Null when no factory checks files of that kind; the reader's errors (a file that cannot
    // be read) go to the caller.
    virtual std::shared_ptr<ISynxDocument> CreateCheckDocument(const std::wstring& /*sPath*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }

    // Builds the host's parser document through the factory, its set-up forced; the caller finds
    // the new document with GetDocument.
    virtual void OpenDocumentWith(QM::SDK::IDocument* /*pHost*/,
                                  std::shared_ptr<ISynxDocumentFactory> /*pFactory*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // The first factory of that exact name; empty when none.
    virtual std::shared_ptr<ISynxDocumentFactory> FindFactory(const std::wstring& /*sName*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // The factories in lookup order: the library's own, then those of the plug-ins.
    virtual const std::vector<std::shared_ptr<ISynxDocumentFactory>>& GetFactories()
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // Closes and drops the host's parser document; nothing when it has none.
    virtual void CloseDocument(QM::SDK::IDocument* /*pHost*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // Appends a factory (a plug-in's) to the lookup order.
    virtual void AddFactory(std::shared_ptr<ISynxDocumentFactory> /*pFactory*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }
    // The per-document managers and the file-path completion that every equipped document has;
    // for plug-in factories.
    virtual void AddCommonComponents(std::shared_ptr<ISynxDocument> /*pDocument*/)
    {
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    }

protected:
    virtual ~ISynxDocumentManager() = default;
};

} // namespace QM::SyntaxParser
