#include "Synx/Components/SynxDocument/Factories/HtmlSynxDocFactory.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Components/SynxDocument/Factories/ScriptSynxDocFactories.h"
#include "Synx/Parser/ParserBase.h"

namespace QM::SyntaxParser
{

namespace
{

TPart HtmlSemanticParser()
{
    return CCommonSynxDocFactory::Part(L"CHtmlSemanticParser", L"ISemanticParserBase");
}

TPart HtmlBracketSemanticParser()
{
    return CCommonSynxDocFactory::Part(L"CXmlBracketSemanticParser", L"CBracketSemanticParser", L"HTML");
}

TPart XmlValidator()
{
    return CCommonSynxDocFactory::Part(L"CXmlCodeValidator", L"CXmlCodeValidator");
}

TPart HtmlBrowser()
{
    return CCommonSynxDocFactory::Part(L"CHtmlFileBrowserHandler", L"IFileBrowserCtrlHandler");
}

} // namespace

CHtmlSynxDocFactory::CHtmlSynxDocFactory(CParserComponent* pComponent, CJSSynxDocFactory* pJSFactory,
                                         CCSSSynxDocFactory* pCSSFactory)
    : CLanguageSynxDocFactory(
          pComponent, pComponent->GetApplication(), std::make_unique<CHtmlFileType>(pComponent),
          {L"HTMLSynxDocFactory", L"HTML", L"CHTMLCodeFormat", MakeLanguageParser<CHtmlParser>}),
      m_pJSFactory(pJSFactory), m_pCSSFactory(pCSSFactory)
{
}

void CHtmlSynxDocFactory::AddEditingHandlers(ISynxDocument& document)
{
    RegisterHandlers(document, {{L"IACManager", L"CHtmlSemanticACHandler"},
                                {L"ICommentManager", L"CHtmlVectorRegion"},
                                {L"ISemanticAFManager", L"CHtmlSemanticAFHandler", L"HTML mode"},
                                {L"IHighlightManager", L"CXmlHighlightHandler"}});
}

TPart CHtmlSynxDocFactory::SetupHtmlPart(const std::shared_ptr<ISynxDocument>& pDocument,
                                         const std::shared_ptr<IReader>& pReader,
                                         const std::shared_ptr<IParser>& pParser, bool bFileMode,
                                         ICodeStructure* pCodeStructure)
{
    ISynxDocument& document = *pDocument;
    m_pCSSFactory->SetupCssPart(pDocument, pReader, pParser, bFileMode, pCodeStructure);
    m_pJSFactory->SetupJsPart(pDocument, pReader, pParser, bFileMode, pCodeStructure);
    auto pSemantic = HtmlSemanticParser();
    document.AddComponent(pSemantic);
    AppendCodeFormat(pDocument, L"CHTMLCodeFormat");
    if (!bFileMode)
    {
        AddEditingHandlers(document);
        AddAll(document, {XmlValidator(), HtmlBrowser()});
    }
    document.AddComponent(HtmlBracketSemanticParser());
    return pSemantic;
}

TPart CHtmlSynxDocFactory::SetupHtmlParsers(const std::shared_ptr<ISynxDocument>& pDocument,
                                            const std::shared_ptr<IReader>& pReader,
                                            const std::shared_ptr<IParser>& pParser)
{
    m_pCSSFactory->SetupCssParsers(pDocument, pReader, pParser);
    m_pJSFactory->SetupJsParsers(pDocument, pReader, pParser);
    auto pSemantic = HtmlSemanticParser();
    pDocument->AddComponent(pSemantic);
    return pSemantic;
}

void CHtmlSynxDocFactory::AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                          const SEditing& editing)
{
    const auto& [pReader, pParser, pColorizer] = editing;
    ISynxDocument& document = *pDocument;
    m_pCSSFactory->SetupCssPart(pDocument, pReader, pParser, false, nullptr);
    m_pJSFactory->SetupJsPart(pDocument, pReader, pParser, false, nullptr);
    AddEditingHandlers(document);
    // A page closes braces with the plain pair handler: its braces are those of its scripts.
    RegisterScriptBrackets(document, true);
    AddAll(document, {pReader, pParser, HtmlSemanticParser(), pColorizer, XmlValidator(), HtmlBrowser(),
                      HtmlBracketSemanticParser()});
}

void CHtmlSynxDocFactory::AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                                       const SText& text)
{
    const auto& [pReader, pParser, sPath, pCodeStructure] = text;
    if (use == ETextUse::Reader)
    {
        m_pCSSFactory->SetupCssParsers(pDocument, pReader, pParser);
        m_pJSFactory->SetupJsParsers(pDocument, pReader, pParser);
    }
    else
    {
        m_pCSSFactory->SetupCssPart(pDocument, pReader, pParser, true, pCodeStructure);
        m_pJSFactory->SetupJsPart(pDocument, pReader, pParser, true, pCodeStructure);
    }
    AddAll(*pDocument, {pReader, pParser, HtmlSemanticParser()});
    if (use == ETextUse::Language)
        pDocument->AddComponent(HtmlBracketSemanticParser());
}

} // namespace QM::SyntaxParser
