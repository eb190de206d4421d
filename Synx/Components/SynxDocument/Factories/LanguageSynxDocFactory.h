#pragma once
// The base of the built-in language factories: it holds the language's file type, the parser
// component, and what tells the language apart (its factory name, its language word, the code
// format and the language parser of its documents). It equips every kind of document in one
// step each: the test whether it takes the document, the common start, the factory's own parts,
// the factory's name; the factories add only their own parts.

#include "Synx/Components/SynxDocument/Factories/CommonSynxDocFactory.h"

namespace QM::SyntaxParser
{

class CFileType;
class CParserImplPool;
class CSharedLexers;

// What tells one language's factory from another.
struct SLanguage
{
    const wchar_t* szFactoryName;
    // The word a language document is asked for with (exact letters).
    const wchar_t* szWord;
    // The code format of its editor and file documents (none for a null name).
    const wchar_t* szFormat;
    TParserMaker fnMake;
    // Whether a document made from a reader and a path is given the factory's name.
    bool bNamesReaderDocuments = true;
    // Whether the code analyzer's statement check reads files of the language (a check document).
    bool bStatementCheck = false;
};

// The kinds of text no view shows.
enum class ETextUse
{
    // A file parsed once for the code structure: the managers, then the parts that feed it.
    File,
    // A text in a language named by its word: the lexer and the semantic parsers.
    Language,
    // A text with a path: the lexer and the semantic parsers, lighter still.
    Reader,
};

// What a text no view shows stands on.
struct SText
{
    std::shared_ptr<IReader> pReader;
    std::shared_ptr<CParserBase> pParser;
    // For a file: its path and the code structure it feeds (null for the program's own).
    std::wstring sPath;
    ICodeStructureTrees* pCodeStructure = nullptr;
};

class CLanguageSynxDocFactory : public CCommonSynxDocFactory
{
public:
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                       bool bForced) final;
    // Whether SetupFileDocument may take the file, told its path and a reader of the first line
    // of its text alone: by the file's name, that line or its parser mode, as it takes it.
    bool MayTakeFile(const std::wstring& sPath, const std::shared_ptr<IReader>& pFirstLine);
    bool SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                           std::shared_ptr<IReader> pReader, ICodeStructureTrees* pCodeStructure) final;
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                               const std::wstring& sLanguage) final;
    bool SetupFormatDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sLanguage) final;
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                             const std::wstring& sPath, bool bForced) final;
    bool SetupCheckDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                            std::shared_ptr<IReader> pReader) final;
    bool SetupReaderCheckDocument(std::shared_ptr<ISynxDocument> pDocument, std::shared_ptr<IReader> pReader,
                                  const std::wstring& sPath) final;
    std::wstring GetFactoryName() final { return m_language.szFactoryName; }
    // Asked of every factory for each file of a project's run that its type does not claim.
    bool IsFactoryName(const std::wstring& sName) final { return sName == m_language.szFactoryName; }
    // The lexers made for the editor documents so far (one while no two of their runs overlap).
    std::size_t GetEditorLexerCount() const;
    // The same for the checks of open documents (at most as many as checks ran at once).
    std::size_t GetCheckLexerCount() const;

protected:
    CLanguageSynxDocFactory(CParserComponent* pComponent, QM::SDK::IApplication* pApplication,
                            std::unique_ptr<CFileType> pFileType, const SLanguage& language);
    ~CLanguageSynxDocFactory() override;

    // The factory's own parts of an editor document after the common start: its handlers
    // registered and its components added in their order.
    virtual void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                 const SEditing& editing) = 0;
    // The factory's own parts of a text no view shows, the reader and the parser among them.
    virtual void AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                              const SText& text) = 0;
    // The parts of a text an open document's check parses (SetupReaderCheckDocument), the reader
    // and the parser among them; false, adding nothing, for a language that check does not read.
    // Their semantic parsers then keep their trees to themselves: none is stored in the keeper.
    virtual bool AddCheckParts(const std::shared_ptr<ISynxDocument>& /*pDocument*/, const SText& /*text*/)
    {
        return false;
    }
    // The parts of a text that is only formatted; by default those of a language's text.
    virtual void AddFormatParts(const std::shared_ptr<ISynxDocument>& pDocument, const SText& text)
    {
        AddTextParts(pDocument, ETextUse::Language, text);
    }

    CParserComponent* const m_pComponent;

private:
    // The parser of a text no view shows, with a language parser from the factory's pool.
    std::shared_ptr<CParserBase> TextParser(const std::shared_ptr<IReader>& pReader) const;

    std::unique_ptr<CFileType> m_pFileType;
    SLanguage m_language;
    // The language parsers of texts no view shows: the parses of a project's files each make a
    // document, which need not build the language's lexer anew (shared with the documents,
    // which may outlive the factory).
    std::shared_ptr<CParserImplPool> m_pTextParsers;
    // The lexers the parsers of the language's editor documents run on, a run at a time: the
    // open documents need not keep one each.
    std::shared_ptr<CSharedLexers> m_pEditorLexers;
    // The lexers the open documents' checks run on.
    std::shared_ptr<CSharedLexers> m_pCheckLexers;
};

} // namespace QM::SyntaxParser
