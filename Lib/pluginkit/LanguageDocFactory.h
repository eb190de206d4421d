#pragma once
// What the document factory of a plug-in language with a lexer of its own shares with every
// other such factory: the set-ups it never takes (file, format, reader documents) answered
// false, the equipment of an editor document (the parser library's common parts, a reader over
// the host's text, the document's parser around the language's states system and the library's
// colorizer) and of a text of the language parsed without a view (the reader and the parser).

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/ISynxDocumentFactory.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IStandartDocument;
} // namespace QM::SDK

namespace QM::PluginKit
{

// The document's path, or its title while it has none: the name a file type and a factory test.
std::wstring DocumentName(QM::SDK::IDocument* pHost);

class CLanguageDocFactory : public QM::SyntaxParser::ISynxDocumentFactory
{
public:
    // No file of a project's run is the language's: beside such a factory the run decodes no
    // file that no other factory may take (images, fonts).
    bool SetupFileDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring&,
                           std::shared_ptr<QM::SyntaxParser::IReader>, QM::SyntaxParser::ICodeStructureTrees*) final
    {
        return false;
    }
    bool TakesFileDocuments() const final { return false; }
    bool SetupFormatDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>,
                             std::shared_ptr<QM::SyntaxParser::IReader>, const std::wstring&) override
    {
        return false;
    }
    bool SetupReaderDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>,
                             std::shared_ptr<QM::SyntaxParser::IReader>, const std::wstring&, bool) override
    {
        return false;
    }
    void OnFileDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring&,
                              std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
    }
    void OnDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, QM::SDK::IDocument*) override {}

protected:
    CLanguageDocFactory(QM::SDK::IApplication* pApplication, QM::SyntaxParser::IBaseParserConstructor* pConstructor)
        : m_pApplication(pApplication), m_pConstructor(pConstructor)
    {
    }

    // The parts an editor document gets, made but not yet added.
    struct SDocumentParts
    {
        std::shared_ptr<QM::SyntaxParser::IReader> pReader;
        QM::SyntaxParser::SCreatedParser parser;
        std::shared_ptr<QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>> pColorizer;
    };

    // Adds the parser library's common parts to the document, then makes a reader over the
    // host's text, the document's parser around pSystem (which it owns from then on) and the
    // colorizer. A missing parser component is a CCriticalError, before anything is added.
    SDocumentParts MakeDocumentParts(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument,
                                     QM::SDK::IStandartDocument* pHost, QM::SyntaxParser::CStatesSystemBase* pSystem);
    // Adds the reader, the parser and the colorizer, in that order.
    static void AddDocumentParts(QM::SyntaxParser::ISynxDocument& document, const SDocumentParts& parts);
    // A parser around pSystem (which it owns from then on) over the reader; adds the reader and
    // the parser.
    void EquipLanguageDocument(QM::SyntaxParser::ISynxDocument& document,
                               std::shared_ptr<QM::SyntaxParser::IReader> pReader,
                               QM::SyntaxParser::CStatesSystemBase* pSystem);

    QM::SDK::IApplication* m_pApplication;
    QM::SyntaxParser::IBaseParserConstructor* m_pConstructor;
};

} // namespace QM::PluginKit
