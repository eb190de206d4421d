#include "Synx/Components/SynxDocument/Factories/SingleLanguageSynxDocFactories.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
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
    : CCommonSynxDocFactory(pComponent->GetApplication()), m_pFileType(std::move(pFileType)),
      m_pComponent(pComponent), m_dialect(dialect)
{
}

CStyleDialectSynxDocFactory::~CStyleDialectSynxDocFactory() = default;

std::shared_ptr<CParserBase> CStyleDialectSynxDocFactory::Parser(const std::shared_ptr<IReader>& pReader)
{
    return MakeParser(pReader, m_dialect.fnCreateParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
}

TPart CStyleDialectSynxDocFactory::SemanticParser() const
{
    return Part(m_dialect.szSemanticParser, L"ISemanticParserBase");
}

bool CStyleDialectSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                QM::SDK::IDocument* pHost, bool bForced)
{
    if (!Accepts(*m_pFileType, m_pComponent, pHost, bForced))
        return false;
    ISynxDocument& document = *pDocument;
    const auto [pReader, pParser, pColorizer] = BeginEditing(
        pDocument, pHost, nullptr, m_dialect.fnCreateParser(m_pComponent->GetDefRegions(), true), m_pComponent);
    auto pSemantic = SemanticParser();
    auto pUpdater = Updater(m_dialect.szTree, 500);
    RegisterHandler(document, L"ICommentManager", L"CCSSVectorRegion");
    RegisterScriptBrackets(document, false);
    auto pValidator = Part(L"CScriptCodeValidator", L"CBracketCodeValidator");
    RegisterHandler(document, L"IHighlightManager", L"CScriptHighlightHandler", m_dialect.szLanguage);
    RegisterHandler(document, L"IACManager", m_dialect.szACHandler);
    auto pBracket = Part(L"CCSSBracketSemanticParser", L"CBracketSemanticParser");
    AddAll(document, {pParser, pReader, pColorizer, pSemantic, pValidator, pUpdater, pBracket});
    document.SetFactoryName(GetFactoryName());
    return true;
}

bool CStyleDialectSynxDocFactory::SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                    const std::wstring& sPath, std::shared_ptr<IReader> pReader,
                                                    ICodeStructure*)
{
    if (!Accepts(*m_pFileType, m_pComponent, sPath, pReader))
        return false;
    AddCommonComponents(pDocument);
    AddAll(*pDocument, {pReader, Parser(pReader), SemanticParser(), Feeder(m_dialect.szTree, sPath)});
    return true;
}

bool CStyleDialectSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                        std::shared_ptr<IReader> pReader, const std::wstring& sLanguage)
{
    if (sLanguage != m_dialect.szLanguage)
        return false;
    AddAll(*pDocument, {pReader, Parser(pReader), SemanticParser(),
                        Part(L"CCSSBracketSemanticParser", L"CBracketSemanticParser")});
    return true;
}

bool CStyleDialectSynxDocFactory::SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                      std::shared_ptr<IReader> pReader, const std::wstring& sPath,
                                                      bool bForced)
{
    if (!bForced && !Accepts(*m_pFileType, m_pComponent, sPath, pReader))
        return false;
    AddAll(*pDocument, {pReader, Parser(pReader), SemanticParser()});
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

CLESSSynxDocFactory::CLESSSynxDocFactory(CParserComponent* pComponent)
    : CStyleDialectSynxDocFactory(pComponent, std::make_unique<CLESSFileType>(pComponent),
                                  {L"LESSSynxDocFactory", L"LESS", L"CLESSSemanticParser", L"CLESSSemanticACHandler",
                                   L"LESS", [](CDefRegions* pRegions, bool bBackground) -> CParserImpl*
                                   { return new CLESSParser(pRegions, bBackground); }})
{
}

CSCSSSynxDocFactory::CSCSSSynxDocFactory(CParserComponent* pComponent)
    : CStyleDialectSynxDocFactory(pComponent, std::make_unique<CSCSSFileType>(pComponent),
                                  {L"SCSSSynxDocFactory", L"SCSS", L"CSCSSSemanticParser", L"CSCSSSemanticACHandler",
                                   L"SCSS", [](CDefRegions* pRegions, bool bBackground) -> CParserImpl*
                                   { return new CSCSSParser(pRegions, bBackground); }})
{
}

// --- XML --------------------------------------------------------------------------------------

CXmlSynxDocFactory::CXmlSynxDocFactory(CParserComponent* pComponent, QM::SDK::IApplication* pApplication)
    : CCommonSynxDocFactory(pApplication), m_pComponent(pComponent)
{
}

bool CXmlSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                                       bool bForced)
{
    if (!Accepts(m_fileType, m_pComponent, pHost, bForced))
        return false;
    ISynxDocument& document = *pDocument;
    const auto [pReader, pParser, pColorizer] = BeginEditing(
        pDocument, pHost, L"CXMLCodeFormat", new CXmlParser(m_pComponent->GetDefRegions(), true), m_pComponent);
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
    document.SetFactoryName(GetFactoryName());
    return true;
}

bool CXmlSynxDocFactory::SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                                           std::shared_ptr<IReader> pReader, ICodeStructure*)
{
    if (!Accepts(m_fileType, m_pComponent, sPath, pReader))
        return false;
    // XML feeds no code structure.
    AppendCodeFormat(pDocument, L"CXMLCodeFormat");
    AddCommonComponents(pDocument);
    auto pParser = MakeParser(pReader, new CXmlParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    AddAll(*pDocument, {pReader, pParser, Part(L"CXmlSemanticParser", L"ISemanticParserBase")});
    return true;
}

bool CXmlSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                               std::shared_ptr<IReader> pReader, const std::wstring& sLanguage)
{
    if (sLanguage != L"XML")
        return false;
    auto pParser = MakeParser(pReader, new CXmlParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    AddAll(*pDocument, {pReader, pParser, Part(L"CXmlSemanticParser", L"ISemanticParserBase"),
                        Part(L"CXmlBracketSemanticParser", L"CBracketSemanticParser", L"XML")});
    return true;
}

bool CXmlSynxDocFactory::SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument,
                                             std::shared_ptr<IReader> pReader, const std::wstring& sPath, bool bForced)
{
    if (!bForced && !Accepts(m_fileType, m_pComponent, sPath, pReader))
        return false;
    auto pParser = MakeParser(pReader, new CXmlParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    AddAll(*pDocument, {pReader, pParser, Part(L"CXmlSemanticParser", L"ISemanticParserBase")});
    return true;
}

} // namespace QM::SyntaxParser
