#include "Synx/Components/SynxDocument/Factories/SingleLanguageSynxDocFactories.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Parser/ParserBase.h"

namespace QM::SyntaxParser
{

// --- LESS and SCSS ----------------------------------------------------------------------------

CStyleDialectSynxDocFactory::CStyleDialectSynxDocFactory(CParserComponent* pComponent,
                                                         std::unique_ptr<CFileType> pFileType,
                                                         const SStyleDialect& dialect)
    : CLanguageSynxDocFactory(pComponent, pComponent->GetApplication(), std::move(pFileType), nullptr,
                              dialect.fnCreateParser),
      m_dialect(dialect)
{
}

CStyleDialectSynxDocFactory::~CStyleDialectSynxDocFactory() = default;

TPart CStyleDialectSynxDocFactory::SemanticParser() const
{
    return Part(m_dialect.szSemanticParser, L"ISemanticParserBase");
}

void CStyleDialectSynxDocFactory::AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                                  const SEditing& editing)
{
    const auto& [pReader, pParser, pColorizer] = editing;
    ISynxDocument& document = *pDocument;
    auto pSemantic = SemanticParser();
    auto pUpdater = Updater(m_dialect.szTree, 500);
    RegisterHandler(document, L"ICommentManager", L"CCSSVectorRegion");
    RegisterScriptBrackets(document, false);
    auto pValidator = Part(L"CScriptCodeValidator", L"CBracketCodeValidator");
    RegisterHandler(document, L"IHighlightManager", L"CScriptHighlightHandler", m_dialect.szLanguage);
    RegisterHandler(document, L"IACManager", m_dialect.szACHandler);
    auto pBracket = Part(L"CCSSBracketSemanticParser", L"CBracketSemanticParser");
    AddAll(document, {pParser, pReader, pColorizer, pSemantic, pValidator, pUpdater, pBracket});
}

bool CStyleDialectSynxDocFactory::SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                    const std::wstring& sPath,
                                                    std::shared_ptr<IReader> pReader, ICodeStructure*)
{
    if (!AcceptsFile(sPath, pReader))
        return false;
    AddCommonComponents(pDocument);
    AddAll(*pDocument, {pReader, TextParser(pReader), SemanticParser(), Feeder(m_dialect.szTree, sPath)});
    return true;
}

bool CStyleDialectSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                        std::shared_ptr<IReader> pReader,
                                                        const std::wstring& sLanguage)
{
    if (sLanguage != m_dialect.szLanguage)
        return false;
    AddAll(*pDocument, {pReader, TextParser(pReader), SemanticParser(),
                        Part(L"CCSSBracketSemanticParser", L"CBracketSemanticParser")});
    return true;
}

bool CStyleDialectSynxDocFactory::SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                      std::shared_ptr<IReader> pReader,
                                                      const std::wstring& sPath, bool bForced)
{
    if (!bForced && !AcceptsFile(sPath, pReader))
        return false;
    AddAll(*pDocument, {pReader, TextParser(pReader), SemanticParser()});
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

CLESSSynxDocFactory::CLESSSynxDocFactory(CParserComponent* pComponent)
    : CStyleDialectSynxDocFactory(pComponent, std::make_unique<CLESSFileType>(pComponent),
                                  {L"LESSSynxDocFactory", L"LESS", L"CLESSSemanticParser",
                                   L"CLESSSemanticACHandler", L"LESS", MakeLanguageParser<CLESSParser>})
{
}

CSCSSSynxDocFactory::CSCSSSynxDocFactory(CParserComponent* pComponent)
    : CStyleDialectSynxDocFactory(pComponent, std::make_unique<CSCSSFileType>(pComponent),
                                  {L"SCSSSynxDocFactory", L"SCSS", L"CSCSSSemanticParser",
                                   L"CSCSSSemanticACHandler", L"SCSS", MakeLanguageParser<CSCSSParser>})
{
}

// --- XML --------------------------------------------------------------------------------------

CXmlSynxDocFactory::CXmlSynxDocFactory(CParserComponent* pComponent, QM::SDK::IApplication* pApplication)
    : CLanguageSynxDocFactory(pComponent, pApplication, std::make_unique<CXmlFileType>(), L"CXMLCodeFormat",
                              MakeLanguageParser<CXmlParser>)
{
}

void CXmlSynxDocFactory::AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                         const SEditing& editing)
{
    const auto& [pReader, pParser, pColorizer] = editing;
    ISynxDocument& document = *pDocument;
    auto pSemantic = Part(L"CXmlSemanticParser", L"ISemanticParserBase");
    RegisterHandler(document, L"IACManager", L"CXmlSemanticACHandler");
    RegisterHandler(document, L"ICommentManager", L"CXmlVectorRegion");
    auto pValidator = Part(L"CXmlCodeValidator", L"CXmlCodeValidator");
    // XML mode: no element is known to be empty.
    RegisterHandler(document, L"ISemanticAFManager", L"CHtmlSemanticAFHandler", L"XML mode");
    RegisterScriptBrackets(document, true);
    RegisterHandler(document, L"IHighlightManager", L"CXmlHighlightHandler");
    auto pBracket = Part(L"CXmlBracketSemanticParser", L"CBracketSemanticParser", L"XML");
    AddAll(document, {pReader, pParser, pSemantic, pColorizer, pValidator, pBracket});
}

bool CXmlSynxDocFactory::SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument,
                                           const std::wstring& sPath, std::shared_ptr<IReader> pReader,
                                           ICodeStructure*)
{
    if (!AcceptsFile(sPath, pReader))
        return false;
    // XML feeds no code structure.
    AppendCodeFormat(pDocument, L"CXMLCodeFormat");
    AddCommonComponents(pDocument);
    auto pParser = TextParser(pReader);
    AddAll(*pDocument, {pReader, pParser, Part(L"CXmlSemanticParser", L"ISemanticParserBase")});
    return true;
}

bool CXmlSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                               std::shared_ptr<IReader> pReader,
                                               const std::wstring& sLanguage)
{
    if (sLanguage != L"XML")
        return false;
    auto pParser = TextParser(pReader);
    AddAll(*pDocument, {pReader, pParser, Part(L"CXmlSemanticParser", L"ISemanticParserBase"),
                        Part(L"CXmlBracketSemanticParser", L"CBracketSemanticParser", L"XML")});
    return true;
}

bool CXmlSynxDocFactory::SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument,
                                             std::shared_ptr<IReader> pReader, const std::wstring& sPath,
                                             bool bForced)
{
    if (!bForced && !AcceptsFile(sPath, pReader))
        return false;
    auto pParser = TextParser(pReader);
    AddAll(*pDocument, {pReader, pParser, Part(L"CXmlSemanticParser", L"ISemanticParserBase")});
    return true;
}

} // namespace QM::SyntaxParser
