#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/Semantic/SemanticParserBase.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"
#include "Synx/Parser/ParserImplPool.h"

namespace QM::SyntaxParser
{

namespace
{

// A language parser without a worker over the component's regions, as the pools make them.
std::function<CParserImpl*()> LanguageParserMaker(CParserComponent* pComponent, TParserMaker fnMake)
{
    return [pComponent, fnMake] { return fnMake(pComponent->GetDefRegions(), false); };
}

} // namespace

CLanguageSynxDocFactory::CLanguageSynxDocFactory(CParserComponent* pComponent,
                                                 QM::SDK::IApplication* pApplication,
                                                 std::unique_ptr<CFileType> pFileType,
                                                 const SLanguage& language)
    : CCommonSynxDocFactory(pApplication), m_pComponent(pComponent), m_pFileType(std::move(pFileType)),
      m_language(language),
      m_pTextParsers(std::make_shared<CParserImplPool>(LanguageParserMaker(pComponent, language.fnMake))),
      m_pEditorLexers(std::make_shared<CSharedLexers>(LanguageParserMaker(pComponent, language.fnMake))),
      m_pCheckLexers(std::make_shared<CSharedLexers>(LanguageParserMaker(pComponent, language.fnMake)))
{
}

std::size_t CLanguageSynxDocFactory::GetEditorLexerCount() const
{
    return m_pEditorLexers->GetCount();
}

std::size_t CLanguageSynxDocFactory::GetCheckLexerCount() const
{
    return m_pCheckLexers->GetCount();
}

CLanguageSynxDocFactory::~CLanguageSynxDocFactory() = default;

bool CLanguageSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument,
                                            QM::SDK::IDocument* pHost, bool bForced)
{
    if (!Accepts(*m_pFileType, m_pComponent, pHost, bForced))
        return false;
    auto pImpl = std::make_unique<CParserImpl>(m_pEditorLexers, true);
    if (m_language.szFormat)
        AppendCodeFormat(pDocument, m_language.szFormat);
    AddCommonComponents(pDocument);
    SEditing editing;
    editing.pReader = std::make_shared<CCharBufferReader>(TextOf(pHost));
    editing.pParser = MakeParser(editing.pReader, pImpl.release(), pDocument, m_pComponent);
    editing.pColorizer = std::make_shared<CColorizer>(editing.pParser, TextOf(pHost));
    AddEditingParts(pDocument, editing);
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

bool CLanguageSynxDocFactory::SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                const std::wstring& sPath, std::shared_ptr<IReader> pReader,
                                                ICodeStructureTrees* pCodeStructure)
{
    if (!Accepts(*m_pFileType, m_pComponent, sPath, pReader))
        return false;
    if (m_language.szFormat)
        AppendCodeFormat(pDocument, m_language.szFormat);
    // The manager never registers a file's document, so no host is ever attached to it.
    AddCommonComponents(pDocument, false);
    AddTextParts(pDocument, ETextUse::File, {pReader, TextParser(pReader), sPath, pCodeStructure});
    return true;
}

bool CLanguageSynxDocFactory::MayTakeFile(const std::wstring& sPath, const std::shared_ptr<IReader>& pFirstLine)
{
    return Accepts(*m_pFileType, m_pComponent, sPath, pFirstLine);
}

bool CLanguageSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                    std::shared_ptr<IReader> pReader,
                                                    const std::wstring& sLanguage)
{
    if (sLanguage != m_language.szWord)
        return false;
    AddTextParts(pDocument, ETextUse::Language, {pReader, TextParser(pReader), {}, nullptr});
    return true;
}

bool CLanguageSynxDocFactory::SetupFormatDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                  std::shared_ptr<IReader> pReader, const std::wstring& sLanguage)
{
    if (sLanguage != m_language.szWord)
        return false;
    AddFormatParts(pDocument, {pReader, TextParser(pReader), {}, nullptr});
    return true;
}

bool CLanguageSynxDocFactory::SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                  std::shared_ptr<IReader> pReader, const std::wstring& sPath,
                                                  bool bForced)
{
    if (!bForced && !Accepts(*m_pFileType, m_pComponent, sPath, pReader))
        return false;
    AddTextParts(pDocument, ETextUse::Reader, {pReader, TextParser(pReader), sPath, nullptr});
    if (m_language.bNamesReaderDocuments)
        pDocument->SetFactoryName(GetFactoryName());
    return true;
}

bool CLanguageSynxDocFactory::SetupCheckDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                                                 std::shared_ptr<IReader> pReader)
{
    if (!m_language.bStatementCheck || !Accepts(*m_pFileType, m_pComponent, sPath, pReader))
        return false;
    // The check is a consumer of the lexer's regions: the semantic parsers, the code model's
    // feed and the managers of an edited text would only be made and let go again.
    std::shared_ptr<CParserBase> pParser = TextParser(pReader);
    pParser->ParseOnce();
    AddAll(*pDocument, {pReader, pParser});
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

bool CLanguageSynxDocFactory::SetupReaderCheckDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                       std::shared_ptr<IReader> pReader, const std::wstring& sPath)
{
    // The markup and style parsers of the check hear the regions on a thread of their own while
    // the lexer goes on: a large page's check then takes about as long as its lexing. Each open
    // document keeps its check's document, but only a few checks run at a time: their lexers are
    // lent per run, from lexers of their own so that a check never holds the one the editor
    // documents' keystrokes resume in.
    auto pParser = std::make_shared<CParserBase>(pReader, new CParserImpl(m_pCheckLexers, false));
    pParser->SetBackgroundBesideLexer(true);
    if (!AddCheckParts(pDocument, {pReader, pParser, sPath, nullptr}))
        return false;
    // The checks walk each parser's own trees at the parse's end, on its thread: copies stored in
    // the keeper would only be made to be copied out again, and a large page's take as long as a
    // good part of its parse.
    for (const std::shared_ptr<ISemanticParserBase>& pSemantic : pDocument->GetSemanticParsers())
        if (auto* pBase = dynamic_cast<CSemanticParserBase*>(pSemantic.get()))
            pBase->SetStoresResults(false);
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

std::shared_ptr<CParserBase>
CLanguageSynxDocFactory::TextParser(const std::shared_ptr<IReader>& pReader) const
{
    return std::make_shared<CParserBase>(pReader, m_pTextParsers);
}

} // namespace QM::SyntaxParser
