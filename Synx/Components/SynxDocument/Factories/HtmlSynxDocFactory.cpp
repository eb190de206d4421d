#include "Synx/Components/SynxDocument/Factories/HtmlSynxDocFactory.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/AutoComplete/XmlHtml/MarkupSemanticACHandlers.h"
#include "Synx/Components/AutoFill/HtmlSemanticAFHandler.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/Semantic/CssSemanticParser.h"
#include "Synx/Components/Semantic/HtmlSemanticParser.h"
#include "Synx/Components/Semantic/JSSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/CodeValidators.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/CommentHandlers.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Components/SynxDocument/Factories/ScriptSynxDocFactories.h"
#include "Synx/Components/SynxDocument/HighlightHandlers.h"
#include "Synx/Parser/ParserBase.h"

namespace QM::SyntaxParser
{

namespace
{

} // namespace

TPart CHtmlSynxDocFactory::HtmlParser(const TPart& pCss, const TPart& pJs) const
{
    return std::make_shared<CHtmlSemanticParser>(m_pComponent->GetDefRegions(),
                                                 std::dynamic_pointer_cast<CJSSemanticParser>(pJs),
                                                 std::dynamic_pointer_cast<CCSSSemanticParser>(pCss));
}

CHtmlSynxDocFactory::CHtmlSynxDocFactory(CParserComponent* pComponent, CJSSynxDocFactory* pJSFactory,
                                         CCSSSynxDocFactory* pCSSFactory)
    : CLanguageSynxDocFactory(
          pComponent, pComponent->GetApplication(), std::make_unique<CHtmlFileType>(pComponent),
          {L"HTMLSynxDocFactory", L"HTML", L"CHTMLCodeFormat", MakeLanguageParser<CHtmlParser>}),
      m_pJSFactory(pJSFactory), m_pCSSFactory(pCSSFactory),
      m_browser(pComponent->GetDefRegions(), pCSSFactory ? pCSSFactory->GetLinkedStyleSheetRegistry() : nullptr)
{
    m_browser.InitIconsOnFirstClone(pComponent->GetFileBrowserCtrl());
}

void CHtmlSynxDocFactory::AddEditingHandlers(const std::shared_ptr<ISynxDocument>& pDocument,
                                             const std::shared_ptr<IParser>& pParser)
{
    ISynxDocument& document = *pDocument;
    if (auto pManager = std::dynamic_pointer_cast<IACManager>(document.GetComponent(L"IACManager")))
    {
        // The item factory and the code structure's HTML tables are taken at the first list.
        auto pHandler = std::make_shared<CHtmlSemanticACHandler>(GetApplication());
        pHandler->Init(nullptr, m_pComponent->GetDefRegions(), SemanticParserOf(document, L"HTML"), nullptr, &document);
        pManager->AddHandler(pHandler);
    }
    else
        RegisterHandler(document, L"IACManager", L"CHtmlSemanticACHandler");
    AddCommentHandler(document, std::make_shared<CHtmlVectorRegion>(pParser, m_pComponent->GetDefRegions(), pDocument));
    AddAutoFillHandler(document, std::make_shared<CHtmlSemanticAFHandler>(&document, true));
    AddHighlightHandler(document, std::make_shared<CXmlHighlightHandler>(&document, m_pComponent->GetDefRegions(),
                                                                         SemanticParserOf(document, L"HTML")));
}

TPart CHtmlSynxDocFactory::Validator(ISynxDocument& document, const std::shared_ptr<IReader>& pReader) const
{
    return std::make_shared<CXmlCodeValidator>(m_pApplication, SemanticParserOf(document, L"HTML"), pReader);
}

TPart CHtmlSynxDocFactory::SetupHtmlPart(const std::shared_ptr<ISynxDocument>& pDocument,
                                         const std::shared_ptr<IReader>& pReader,
                                         const std::shared_ptr<IParser>& pParser, bool bFileMode,
                                         ICodeStructureTrees* pCodeStructure)
{
    ISynxDocument& document = *pDocument;
    auto pCss = m_pCSSFactory->SetupCssPart(pDocument, pReader, pParser, bFileMode, pCodeStructure);
    auto pJs = m_pJSFactory->SetupJsPart(pDocument, pReader, pParser, bFileMode, pCodeStructure);
    auto pSemantic = HtmlParser(pCss, pJs);
    document.AddComponent(pSemantic);
    AppendCodeFormat(pDocument, L"CHTMLCodeFormat");
    if (!bFileMode)
    {
        AddEditingHandlers(pDocument, pParser);
        AddAll(document, {Validator(document, pReader),
                          m_browser.Clone(std::dynamic_pointer_cast<ISemanticParserBase>(pSemantic)),
                          BracketParser(m_pComponent, L"HTML")});
    }
    return pSemantic;
}

void CHtmlSynxDocFactory::AddBracketParsers(ISynxDocument& document) const
{
    AddAll(document, {BracketParser(m_pComponent, L"CSS"), BracketParser(m_pComponent, L"JS"),
                      BracketParser(m_pComponent, L"HTML")});
}

TPart CHtmlSynxDocFactory::SetupHtmlParsers(const std::shared_ptr<ISynxDocument>& pDocument,
                                            const std::shared_ptr<IReader>& pReader,
                                            const std::shared_ptr<IParser>& pParser, bool bScripts)
{
    auto pCss = m_pCSSFactory->SetupCssParsers(pDocument, pReader, pParser);
    TPart pJs = bScripts ? m_pJSFactory->SetupJsParsers(pDocument, pReader, pParser) : nullptr;
    auto pSemantic = HtmlParser(pCss, pJs);
    pDocument->AddComponent(pSemantic);
    return pSemantic;
}

void CHtmlSynxDocFactory::AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                          const SEditing& editing)
{
    const auto& [pReader, pParser, pColorizer] = editing;
    ISynxDocument& document = *pDocument;
    auto pCss = m_pCSSFactory->SetupCssPart(pDocument, pReader, pParser, false, nullptr);
    auto pJs = m_pJSFactory->SetupJsPart(pDocument, pReader, pParser, false, nullptr);
    AddAll(document, {pReader, pParser, HtmlParser(pCss, pJs)});
    // After the HTML parser: the pair highlight and the validator read it.
    AddEditingHandlers(pDocument, pParser);
    // A page closes braces with the plain pair handler: its braces are those of its scripts.
    RegisterScriptBrackets(document, true);
    AddAll(document, {pColorizer, Validator(document, pReader), m_browser.Clone(SemanticParserOf(document, L"HTML")),
                      BracketParser(m_pComponent, L"HTML")});
}

void CHtmlSynxDocFactory::AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                                       const SText& text)
{
    const auto& [pReader, pParser, sPath, pCodeStructure] = text;
    TPart pCss, pJs;
    if (use == ETextUse::Reader)
    {
        pCss = m_pCSSFactory->SetupCssParsers(pDocument, pReader, pParser);
        pJs = m_pJSFactory->SetupJsParsers(pDocument, pReader, pParser);
    }
    else
    {
        pCss = m_pCSSFactory->SetupCssPart(pDocument, pReader, pParser, true, pCodeStructure);
        pJs = m_pJSFactory->SetupJsPart(pDocument, pReader, pParser, true, pCodeStructure);
    }
    AddAll(*pDocument, {pReader, pParser, HtmlParser(pCss, pJs)});
    if (use == ETextUse::Language)
        AddBracketParsers(*pDocument);
}

bool CHtmlSynxDocFactory::AddCheckParts(const std::shared_ptr<ISynxDocument>& pDocument, const SText& text)
{
    // The markup and style checks walk these two trees; nothing reads a script's.
    TPart pCss = m_pCSSFactory->SetupCssParsers(pDocument, text.pReader, text.pParser);
    AddAll(*pDocument, {text.pReader, text.pParser, HtmlParser(pCss, nullptr)});
    return true;
}

} // namespace QM::SyntaxParser
