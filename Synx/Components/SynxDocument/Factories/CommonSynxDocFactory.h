#pragma once
// The base of the library's document factories: it answers no set-up, gives every document it
// is asked to the five per-document managers and the file-path completion handler, and holds
// what the language factories share: the rule by which a factory takes a document, and the
// making of a language's parser and of the parts that stand in for components still to come.

#include "Interface/SyntaxParser/ISynxDocumentFactory.h"

#include "Interface/SDK/Component.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IFileType;
class IStandartDocument;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CCharBufferReader;
class CColorizer;
class CDefRegions;
class IACHandler;
class CParserBase;
class CParserComponent;
class CParserImpl;
class CPlaceholderComponent;
class ICommentHandler;
class IHighlightHandler;
class IParser;
class ISemanticAFHandler;
class ISemanticParserBase;

// A component of a parser document.
using TPart = std::shared_ptr<QM::SDK::IComponent1<ISynxDocument>>;

// Makes a language parser over the regions; bBackground for the parser of an editor document.
using TParserMaker = CParserImpl* (*)(CDefRegions* pRegions, bool bBackground);

template <class TImpl> CParserImpl* MakeLanguageParser(CDefRegions* pRegions, bool bBackground)
{
    return new TImpl(pRegions, bBackground);
}

// A handler registered with a per-document manager: the manager's name, the handler's class and
// what it was made with (none for an empty text).
struct SHandler
{
    const wchar_t* szManager;
    const wchar_t* szClass;
    const wchar_t* szDetail = L"";
};

// A stand-in part as a factory names it: its class, the name it is found under and what it is
// made with (none for an empty text).
struct SPartName
{
    const wchar_t* szClass;
    const wchar_t* szName;
    const wchar_t* szDetail = L"";
};

// What every document of an editor view stands on.
struct SEditing
{
    std::shared_ptr<CCharBufferReader> pReader;
    std::shared_ptr<CParserBase> pParser;
    std::shared_ptr<CColorizer> pColorizer;
};

class CCommonSynxDocFactory : public ISynxDocumentFactory
{
public:
    explicit CCommonSynxDocFactory(QM::SDK::IApplication* pApplication);

    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructureTrees* pCodeStructure) override;
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                       bool bForced) override;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) override;
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) override;
    void OnFileDocumentOpened(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                              std::shared_ptr<IReader> pReader) override;
    void OnDocumentOpened(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost) override;
    std::wstring GetFactoryName() override { return {}; }
    // Whether sName is GetFactoryName(), answered without making the name where a factory can.
    virtual bool IsFactoryName(const std::wstring& sName) { return sName == GetFactoryName(); }

    // The completion, comment, function-help, auto-fill and highlight managers, then the
    // file-path completion handler. bShown false for a file's document made for the code model,
    // which is never attached to a host: its pair highlight then waits for no view.
    void AddCommonComponents(const std::shared_ptr<ISynxDocument>& pDocument, bool bShown = true);

    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }

    // The parser over the reader with a language parser; with a document the parser of an
    // editor document: its cache serves background consumers on a worker thread and reports
    // each finished pass to the document manager on the user-interface thread.
    static std::shared_ptr<CParserBase> MakeParser(const std::shared_ptr<IReader>& pReader,
                                                   CParserImpl* pImpl,
                                                   const std::shared_ptr<ISynxDocument>& pDocument,
                                                   CParserComponent* pComponent);
    // A stand-in part (see Placeholders.h).
    static std::shared_ptr<CPlaceholderComponent> Part(const wchar_t* szClass, const wchar_t* szName,
                                                       std::wstring sDetail = {});
    static std::shared_ptr<CPlaceholderComponent> Part(const SPartName& part);
    // The structure-tree updater of an edited document: nPeriodMs after the last of its parses
    // the semantic parser's tree goes into the code model's tree of the parser's language.
    static TPart Updater(CParserComponent* pComponent, ISynxDocument& document, const TPart& pSemantic,
                         int nPeriodMs);
    // The feeder of a file parsed without a view: each parse puts the semantic parser's tree
    // into that language's tree of pTarget (of the component's code model when null).
    static TPart Feeder(CParserComponent* pComponent, const std::wstring& sFileName, const TPart& pSemantic,
                        ICodeStructureTrees* pTarget);
    // Adds the components to the document in the order given.
    static void AddAll(ISynxDocument& document, std::initializer_list<TPart> aParts);
    // Registers a stand-in handler with the document's manager of that name: CCriticalError
    // when the document has no such manager.
    static void RegisterHandler(ISynxDocument& document, const wchar_t* szManager, const wchar_t* szClass,
                                std::wstring sDetail = {});
    // Adds a completion handler to the document's completion manager: CCriticalError when the
    // document has none.
    static void AddCompletionHandler(ISynxDocument& document, std::shared_ptr<IACHandler> pHandler);
    // Registers the handlers in the order given, each as RegisterHandler does.
    static void RegisterHandlers(ISynxDocument& document, std::initializer_list<SHandler> aHandlers);
    // The document's semantic parser of the language when it has one, else one that stands for
    // it to the parts that need only its language.
    static std::shared_ptr<ISemanticParserBase> SemanticParserOf(ISynxDocument& document,
                                                                 const std::wstring& sLanguage);
    // Registers a handler with the document's semantic auto-fill manager.
    static void AddAutoFillHandler(ISynxDocument& document, std::shared_ptr<ISemanticAFHandler> pHandler);
    // Registers a handler with the document's pair-highlight manager.
    static void AddHighlightHandler(ISynxDocument& document, std::shared_ptr<IHighlightHandler> pHandler);
    // Registers a comment handler with the document's comment manager.
    static void AddCommentHandler(ISynxDocument& document, std::shared_ptr<ICommentHandler> pHandler);
    // The pair highlight of a script or style language's brackets, registered with the manager.
    void RegisterScriptHighlight(ISynxDocument& document, const std::wstring& sLanguage) const;
    // The validator that marks the language's unpaired brackets.
    TPart ScriptValidator(ISynxDocument& document, const std::wstring& sLanguage) const;
    // The bracket parser of a language's brackets (PHP, JS, CSS, LESS, SCSS) or of its tags
    // (XML, HTML).
    static TPart BracketParser(CParserComponent* pComponent, const std::wstring& sLanguage);

protected:
    // Whether a factory of that name and file type takes the host document: by the extension of
    // its path, by its first line, or by the parser mode learnt for its extension. A host that
    // is no text document is never taken, not even when forced.
    bool Accepts(QM::SDK::IFileType& type, CParserComponent* pComponent, QM::SDK::IDocument* pHost,
                 bool bForced);
    // The same for a path and the reader holding its text.
    bool Accepts(QM::SDK::IFileType& type, CParserComponent* pComponent, const std::wstring& sPath,
                 const std::shared_ptr<IReader>& pReader);

    // The text document behind a host the factory accepted.
    static QM::SDK::IStandartDocument* TextOf(QM::SDK::IDocument* pHost);

    // The bracket and quote auto-fill handlers: the "{" pair among them (markup documents) or
    // the code block after the quotes (script, style and PHP documents).
    static void RegisterScriptBrackets(ISynxDocument& document, bool bPlainBraces);

    QM::SDK::IApplication* m_pApplication;
};

} // namespace QM::SyntaxParser
