#include "Synx/Components/SynxDocument/Factories/HtmlSynxDocFactory.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Components/SynxDocument/Factories/ScriptSynxDocFactories.h"
#include "Synx/Parser/ParserBase.h"

namespace QM::SyntaxParser
{

CHtmlSynxDocFactory::CHtmlSynxDocFactory(CParserComponent* pComponent, CJSSynxDocFactory* pJSFactory,
                                         CCSSSynxDocFactory* pCSSFactory)
    : CCommonSynxDocFactory(pComponent->GetApplication()), m_fileType(pComponent), m_pComponent(pComponent),
      m_pJSFactory(pJSFactory), m_pCSSFactory(pCSSFactory)
{
}

void CHtmlSynxDocFactory::AddEditingHandlers(ISynxDocument& document)
{
    RegisterHandler(document, L"IACManager", L"CHtmlSemanticACHandler");
    RegisterHandler(document, L"ICommentManager", L"CHtmlVectorRegion");
}

TPart CHtmlSynxDocFactory::SetupHtmlPart(const std::shared_ptr<ISynxDocument>& pDocument,
                                         const std::shared_ptr<IReader>& pReader,
                                         const std::shared_ptr<IParser>& pParser, bool bFileMode,
                                         ICodeStructure* pCodeStructure)
{
    ISynxDocument& document = *pDocument;
    m_pCSSFactory->SetupCssPart(pDocument, pReader, pParser, bFileMode, pCodeStructure);
    m_pJSFactory->SetupJsPart(pDocument, pReader, pParser, bFileMode, pCodeStructure);
    auto pSemantic = Part(L"CHtmlSemanticParser", L"ISemanticParserBase");
    document.AddComponent(pSemantic);
    AppendCodeFormat(pDocument, L"CHTMLCodeFormat");
    if (!bFileMode)
    {
        AddEditingHandlers(document);
        auto pValidator = Part(L"CXmlCodeValidator", L"CXmlCodeValidator");
        auto pBrowser = Part(L"CHtmlFileBrowserHandler", L"IFileBrowserCtrlHandler");
        RegisterHandler(document, L"ISemanticAFManager", L"CHtmlSemanticAFHandler", L"HTML mode");
        RegisterHandler(document, L"IHighlightManager", L"CXmlHighlightHandler");
        AddAll(document, {pValidator, pBrowser});
    }
    document.AddComponent(Part(L"CXmlBracketSemanticParser", L"CBracketSemanticParser", L"HTML"));
    return pSemantic;
}

TPart CHtmlSynxDocFactory::SetupHtmlParsers(const std::shared_ptr<ISynxDocument>& pDocument,
                                            const std::shared_ptr<IReader>& pReader,
                                            const std::shared_ptr<IParser>& pParser)
{
    m_pCSSFactory->SetupCssParsers(pDocument, pReader, pParser);
    m_pJSFactory->SetupJsParsers(pDocument, pReader, pParser);
    auto pSemantic = Part(L"CHtmlSemanticParser", L"ISemanticParserBase");
    pDocument->AddComponent(pSemantic);
    return pSemantic;
}

bool CHtmlSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                                        bool bForced)
{
    if (!Accepts(m_fileType, m_pComponent, pHost, bForced))
        return false;
    ISynxDocument& document = *pDocument;
    const auto [pReader, pParser, pColorizer] = BeginEditing(
        pDocument, pHost, L"CHTMLCodeFormat", new CHtmlParser(m_pComponent->GetDefRegions(), true), m_pComponent);
    m_pCSSFactory->SetupCssPart(pDocument, pReader, pParser, false, nullptr);
    m_pJSFactory->SetupJsPart(pDocument, pReader, pParser, false, nullptr);
    auto pSemantic = Part(L"CHtmlSemanticParser", L"ISemanticParserBase");
    AddEditingHandlers(document);
    auto pValidator = Part(L"CXmlCodeValidator", L"CXmlCodeValidator");
    RegisterHandler(document, L"ISemanticAFManager", L"CHtmlSemanticAFHandler", L"HTML mode");
    // A page closes braces with the plain pair handler: its braces are those of its scripts.
    RegisterScriptBrackets(document, true);
    auto pBrowser = Part(L"CHtmlFileBrowserHandler", L"IFileBrowserCtrlHandler");
    RegisterHandler(document, L"IHighlightManager", L"CXmlHighlightHandler");
    auto pBracket = Part(L"CXmlBracketSemanticParser", L"CBracketSemanticParser", L"HTML");
    AddAll(document, {pReader, pParser, pSemantic, pColorizer, pValidator, pBrowser, pBracket});
    document.SetFactoryName(GetFactoryName());
    return true;
}

bool CHtmlSynxDocFactory::SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                                            std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure)
{
    if (!Accepts(m_fileType, m_pComponent, sPath, pReader))
        return false;
    AppendCodeFormat(pDocument, L"CHTMLCodeFormat");
    AddCommonComponents(pDocument);
    auto pParser = MakeParser(pReader, new CHtmlParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    m_pCSSFactory->SetupCssPart(pDocument, pReader, pParser, true, pCodeStructure);
    m_pJSFactory->SetupJsPart(pDocument, pReader, pParser, true, pCodeStructure);
    AddAll(*pDocument, {pReader, pParser, Part(L"CHtmlSemanticParser", L"ISemanticParserBase")});
    return true;
}

bool CHtmlSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                std::shared_ptr<IReader> pReader, const std::wstring& sLanguage)
{
    if (sLanguage != L"HTML")
        return false;
    auto pParser = MakeParser(pReader, new CHtmlParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    m_pCSSFactory->SetupCssPart(pDocument, pReader, pParser, true, nullptr);
    m_pJSFactory->SetupJsPart(pDocument, pReader, pParser, true, nullptr);
    AddAll(*pDocument, {pReader, pParser, Part(L"CHtmlSemanticParser", L"ISemanticParserBase"),
                        Part(L"CXmlBracketSemanticParser", L"CBracketSemanticParser", L"HTML")});
    return true;
}

bool CHtmlSynxDocFactory::SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument,
                                              std::shared_ptr<IReader> pReader, const std::wstring& sPath,
                                              bool bForced)
{
    if (!bForced && !Accepts(m_fileType, m_pComponent, sPath, pReader))
        return false;
    auto pParser = MakeParser(pReader, new CHtmlParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    m_pCSSFactory->SetupCssParsers(pDocument, pReader, pParser);
    m_pJSFactory->SetupJsParsers(pDocument, pReader, pParser);
    AddAll(*pDocument, {pReader, pParser, Part(L"CHtmlSemanticParser", L"ISemanticParserBase")});
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

} // namespace QM::SyntaxParser
