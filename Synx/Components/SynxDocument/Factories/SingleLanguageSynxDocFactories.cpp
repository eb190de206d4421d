#include "Synx/Components/SynxDocument/Factories/SingleLanguageSynxDocFactories.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/AutoComplete/css/StyleDialectACHandlers.h"
#include "Synx/Components/AutoComplete/XmlHtml/MarkupSemanticACHandlers.h"
#include "Synx/Components/AutoFill/HtmlSemanticAFHandler.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/Semantic/StyleDialectSemanticParsers.h"
#include "Synx/Components/Semantic/XmlSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/CodeValidators.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/CommentHandlers.h"
#include "Synx/Components/SynxDocument/HighlightHandlers.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Parser/ParserBase.h"

namespace QM::SyntaxParser
{

// --- LESS and SCSS ----------------------------------------------------------------------------

CStyleDialectSynxDocFactory::CStyleDialectSynxDocFactory(CParserComponent* pComponent,
                                                         std::unique_ptr<CFileType> pFileType,
                                                         const SStyleDialect& dialect)
    : CLanguageSynxDocFactory(pComponent, pComponent->GetApplication(), std::move(pFileType),
                              dialect.language),
      m_dialect(dialect)
{
}

CStyleDialectSynxDocFactory::~CStyleDialectSynxDocFactory() = default;

TPart CStyleDialectSynxDocFactory::SemanticParser() const
{
    CDefRegions* pRegions = m_pComponent->GetDefRegions();
    if (std::wstring_view(m_dialect.szTree) == L"LESS")
        return std::make_shared<CLESSSemanticParser>(pRegions);
    return std::make_shared<CSCSSSemanticParser>(pRegions);
}

std::shared_ptr<IACHandler> CStyleDialectSynxDocFactory::CompletionHandler(ISynxDocument& document) const
{
    CParserComponent* p = m_pComponent;
    if (std::wstring_view(m_dialect.szTree) == L"LESS")
    {
        auto pLess = std::make_shared<CLESSSemanticACHandler>(p->GetCodeStructure(), p->GetDefRegions(), p->GetApplication());
        pLess->Init(&document);
        return pLess;
    }
    auto pScss = std::make_shared<CSCSSSemanticACHandler>(p->GetCodeStructure(), p->GetDefRegions(), p->GetApplication());
    pScss->Init(&document);
    return pScss;
}

void CStyleDialectSynxDocFactory::AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                                  const SEditing& editing)
{
    const auto& [pReader, pParser, pColorizer] = editing;
    ISynxDocument& document = *pDocument;
    auto pSemantic = SemanticParser();
    auto pUpdater = Updater(m_pComponent, document, pSemantic, 500);
    AddCommentHandler(document, std::make_shared<CCSSVectorRegion>(pParser, m_pComponent->GetDefRegions(),
                                                                m_dialect.language.szWord, pDocument));
    RegisterScriptBrackets(document, false);
    auto pValidator = ScriptValidator(document, m_dialect.language.szWord);
    RegisterScriptHighlight(document, m_dialect.language.szWord);
    AddCompletionHandler(document, CompletionHandler(document));
    auto pBracket = BracketParser(m_pComponent, m_dialect.language.szWord);
    AddAll(document, {pParser, pReader, pColorizer, pSemantic, pValidator, pUpdater, pBracket});
}

void CStyleDialectSynxDocFactory::AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                                               const SText& text)
{
    auto pSemantic = SemanticParser();
    AddAll(*pDocument, {text.pReader, text.pParser, pSemantic});
    if (use == ETextUse::File)
        pDocument->AddComponent(Feeder(m_pComponent, text.sPath, pSemantic, text.pCodeStructure));
    else if (use == ETextUse::Language)
        pDocument->AddComponent(BracketParser(m_pComponent, m_dialect.language.szWord));
}

CLESSSynxDocFactory::CLESSSynxDocFactory(CParserComponent* pComponent)
    : CStyleDialectSynxDocFactory(pComponent, std::make_unique<CLESSFileType>(pComponent),
                                  {{L"LESSSynxDocFactory", L"LESS", nullptr, MakeLanguageParser<CLESSParser>},
                                   L"CLESSSemanticParser",
                                   L"CLESSSemanticACHandler",
                                   L"LESS"})
{
}

CSCSSSynxDocFactory::CSCSSSynxDocFactory(CParserComponent* pComponent)
    : CStyleDialectSynxDocFactory(pComponent, std::make_unique<CSCSSFileType>(pComponent),
                                  {{L"SCSSSynxDocFactory", L"SCSS", nullptr, MakeLanguageParser<CSCSSParser>},
                                   L"CSCSSSemanticParser",
                                   L"CSCSSSemanticACHandler",
                                   L"SCSS"})
{
}

// --- XML --------------------------------------------------------------------------------------

CXmlSynxDocFactory::CXmlSynxDocFactory(CParserComponent* pComponent, QM::SDK::IApplication* pApplication)
    : CLanguageSynxDocFactory(
          pComponent, pApplication, std::make_unique<CXmlFileType>(),
          // A document made from a reader is not given the factory's name.
          {L"XMLSynxDocFactory", L"XML", L"CXMLCodeFormat", MakeLanguageParser<CXmlParser>, false})
{
}

std::shared_ptr<CXmlSemanticParser> CXmlSynxDocFactory::XmlParser(const std::shared_ptr<IReader>& pReader,
                                                                  const std::shared_ptr<IParser>& pParser) const
{
    auto pSemantic = std::make_shared<CXmlSemanticParser>(m_pComponent->GetDefRegions(), false);
    pSemantic->SetReader(pReader);
    pSemantic->SetParser(pParser);
    return pSemantic;
}

void CXmlSynxDocFactory::AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                         const SEditing& editing)
{
    const auto& [pReader, pParser, pColorizer] = editing;
    ISynxDocument& document = *pDocument;
    auto pSemantic = XmlParser(pReader, pParser);
    if (auto pManager = std::dynamic_pointer_cast<IACManager>(document.GetComponent(L"IACManager")))
    {
        auto pHandler = std::make_shared<CXmlSemanticACHandler>(m_pApplication);
        pHandler->Init(nullptr, m_pComponent->GetDefRegions(), pSemantic, &document);
        pManager->AddHandler(pHandler);
    }
    else
        RegisterHandler(document, L"IACManager", L"CXmlSemanticACHandler");
    AddCommentHandler(document, std::make_shared<CXmlVectorRegion>(pParser, m_pComponent->GetDefRegions()));
    auto pValidator = std::make_shared<CXmlCodeValidator>(m_pApplication, pSemantic, pReader);
    // XML mode: no element is known to be empty.
    AddAutoFillHandler(document, std::make_shared<CHtmlSemanticAFHandler>(&document, false));
    RegisterScriptBrackets(document, true);
    AddHighlightHandler(document,
                        std::make_shared<CXmlHighlightHandler>(&document, m_pComponent->GetDefRegions(), pSemantic));
    auto pBracket = BracketParser(m_pComponent, L"XML");
    AddAll(document, {pReader, pParser, pSemantic, pColorizer, pValidator, pBracket});
}

void CXmlSynxDocFactory::AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                                      const SText& text)
{
    // XML feeds no code structure.
    AddAll(*pDocument, {text.pReader, text.pParser, XmlParser(text.pReader, text.pParser)});
    if (use == ETextUse::Language)
        pDocument->AddComponent(BracketParser(m_pComponent, L"XML"));
}

} // namespace QM::SyntaxParser
