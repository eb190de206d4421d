#pragma once
// The document factory of a template language: its documents are HTML pages with the language
// inside. The parser library's HTML factory ("HTMLSynxDocFactory") builds the whole HTML
// document; this factory then embeds the language's states system into the document's HTML
// lexer, adds the language's own parts and names the document's mode after itself. A page the
// HTML factory took is given the language afterwards when the subclass's path test says so; a
// document made with this factory explicitly is built in full.
//
// A failure while the language is embedded is logged, and the document stays the HTML document
// the HTML factory made: a page that cannot get its template language still opens.

#include "Interface/SyntaxParser/ISynxDocumentFactory.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace QM::PluginKit
{

class CGuestStatesSystem;

class CGuestDocFactory : public QM::SyntaxParser::ISynxDocumentFactory
{
public:
    // sName: the factory's name and the mode name of its documents ("Volt"); sLanguage: the
    // language a language document is made for ("Volt").
    CGuestDocFactory(QM::SDK::IApplication* pApp, std::wstring sName, std::wstring sLanguage);

    // No file document of the factory's own: files parsed for the code model are HTML's (and a
    // file no other factory may take is not decoded for it).
    bool SetupFileDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring&,
                           std::shared_ptr<QM::SyntaxParser::IReader>,
                           QM::SyntaxParser::ICodeStructureTrees*) final
    {
        return false;
    }
    bool TakesFileDocuments() const final { return false; }
    // Unforced: false at once, nothing added (the file's type belongs to HTML). Forced: the HTML
    // factory's document with the language embedded; true.
    bool SetupDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                       bool bForced) override;
    // For exactly the factory's language: the HTML factory's language document over the reader
    // with the language embedded and its language parts. (The language's states live inside
    // the markup: alone they would have no markup to give the text back to.)
    bool SetupLanguageDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument,
                               std::shared_ptr<QM::SyntaxParser::IReader> pReader,
                               const std::wstring& sLanguage) override;
    bool SetupReaderDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>,
                             std::shared_ptr<QM::SyntaxParser::IReader>, const std::wstring&, bool) override
    {
        return false;
    }
    void OnFileDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring&,
                              std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
    }
    // A page whose host passes the path test gets the language.
    void OnDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument,
                          QM::SDK::IDocument* pHost) override;
    std::wstring GetFactoryName() override { return m_sName; }

    // Embeds the language into an HTML document and adds its parts; false (logged) when that
    // failed, the document then being as the HTML factory left it.
    bool EmbedGuest(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument);

protected:
    // A new states system of the language, for one document.
    virtual std::unique_ptr<CGuestStatesSystem> CreateStatesSystem() = 0;
    // Whether a page the HTML factory took is one of the language's.
    virtual bool IsGuestHost(QM::SDK::IDocument* pHost) = 0;
    // The language's parts of an HTML document whose lexer has the language now.
    virtual void AddGuestComponents(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument) = 0;
    // Those of a language document (a text no view shows): by default none.
    virtual void AddLanguageComponents(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>&) {}

    QM::SDK::IApplication* GetApplication() const { return m_pApp; }

private:
    std::shared_ptr<QM::SyntaxParser::ISynxDocumentFactory> HtmlFactory() const;
    // Hands the document's parser a new states system of the language.
    void EmbedStates(QM::SyntaxParser::ISynxDocument& document);

    QM::SDK::IApplication* m_pApp;
    std::wstring m_sName;
    std::wstring m_sLanguage;
};

} // namespace QM::PluginKit
