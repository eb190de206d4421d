#include "Synx/Components/SynxDocument/Factories/ScriptSynxDocFactories.h"

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/AutoComplete/css/CssSemanticACHandler.h"
#include "Synx/Components/AutoComplete/js/JSFunctionDataHandler.h"
#include "Synx/Components/AutoComplete/js/JSSemanticACHandler.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/Semantic/CssInlineSemanticParser.h"
#include "Synx/Components/Semantic/CssSemanticParser.h"
#include "Synx/Components/Semantic/JSSemanticParser.h"
#include "Synx/Components/Semantic/VarTypeParsers.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/Factories/CSSCodeStructureHandler.h"
#include "Synx/Components/SynxDocument/CommentHandlers.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"
#include "Synx/Components/SynxDocument/TodoHandlers.h"
#include "Synx/Parser/ParserBase.h"

namespace QM::SyntaxParser
{

namespace
{

using F = CCommonSynxDocFactory;

// The CSS completion of a style sheet or of a page's style elements and attributes.
std::shared_ptr<IACHandler> MakeCssCompletion(CParserComponent* pComponent, ISynxDocument* pDocument,
                                              std::shared_ptr<CCSSInlineSemanticParser> pInline)
{
    auto pHandler = std::make_shared<CCSSSemanticACHandler>(pComponent->GetCodeStructure(), pComponent->GetDefRegions(),
                                                            pComponent->GetApplication());
    pHandler->Init(pDocument, std::move(pInline));
    return pHandler;
}

// --- CSS --------------------------------------------------------------------------------------

// What an edited style sheet has beyond its semantic and bracket parsers, whether it is a
// document of its own or the CSS part of a page: each adds them in its own order.
struct SCssEditing
{
    TPart pInline;
    TPart pBrowser;
    TPart pUpdater;
    TPart pValidator;
};

// Registers the handlers of an edited style sheet and makes its parts; its outline is refreshed
// every nPeriodMs. pBrowser is the sheet's file-browser handler.
SCssEditing CssEditing(const F& factory, CParserComponent* pComponent, const std::shared_ptr<ISynxDocument>& pDocument,
                       const std::shared_ptr<IParser>& pParser, const TPart& pSemantic, int nPeriodMs,
                       TPart pBrowser)
{
    ISynxDocument& document = *pDocument;
    CDefRegions* pRegions = pComponent->GetDefRegions();
    auto pInline = std::make_shared<CCSSInlineSemanticParser>(pRegions);
    F::AddCompletionHandler(document, MakeCssCompletion(pComponent, pDocument.get(), pInline));
    F::AddCommentHandler(document, std::make_shared<CCSSVectorRegion>(pParser, pRegions, L"CSS", pDocument));
    factory.RegisterScriptHighlight(document, L"CSS");
    return {pInline,
            std::move(pBrowser), F::Updater(pComponent, document, pSemantic, nPeriodMs),
            factory.ScriptValidator(document, L"CSS")};
}

// --- JavaScript -------------------------------------------------------------------------------

// What an edited script has beyond its semantic parser, object-items keeper and bracket parser,
// whether it is a document of its own or the JavaScript part of a page.
struct SJsEditing
{
    TPart pUpdater;
    TPart pStrings;
    TPart pBrowser;
    TPart pValidator;
    TPart pTodo;
    TPart pVarType;
};

// The variable types of the script's assignments, written into its semantic parser's tree.
TPart JsVarTypeParser(CParserComponent* pComponent, const TPart& pSemantic)
{
    auto pVarType = std::make_shared<CJSVarTypeParser>(pComponent->GetDefRegions(), pComponent->GetCodeStructure());
    pVarType->SetSemanticParser(std::dynamic_pointer_cast<ISemanticParserBase>(pSemantic));
    return pVarType;
}

// The JavaScript completion of the document's completion manager (a manager of the tests' own
// keeps a stand-in).
void AddJsCompletion(const F& factory, CParserComponent* pComponent, const std::shared_ptr<ISynxDocument>& pDocument,
                     const std::shared_ptr<IParser>& pParser, const TPart& pSemantic)
{
    auto pManager = std::dynamic_pointer_cast<IACManager>(pDocument->GetComponent(L"IACManager"));
    auto pJs = std::dynamic_pointer_cast<CJSSemanticParser>(pSemantic);
    if (!pManager || !pJs)
    {
        F::RegisterHandler(*pDocument, L"IACManager", L"CJSSemanticACHandler");
        return;
    }
    // No item factory: the handler takes the component's at the first list.
    auto pHandler = std::make_shared<CJSSemanticACHandler>(pComponent->GetCodeStructure(), nullptr,
                                                           pComponent->GetDefRegions(), factory.GetApplication());
    pHandler->Attach(pParser->GetReader(), pJs, pJs->GetObjectItems(), pDocument.get());
    pManager->AddHandler(pHandler);
}

void AddJsFunctionHelp(const F& factory, CParserComponent* pComponent, ISynxDocument& document)
{
    auto pManager = std::dynamic_pointer_cast<IFunctionHelpTTManager>(document.GetComponent(L"IFunctionHelpTTManager"));
    if (!pManager)
    {
        F::RegisterHandler(document, L"IFunctionHelpTTManager", L"CJSFunctionDataHandler");
        return;
    }
    pManager->AddHandler(std::make_shared<CJSFunctionDataHandler>(
        factory.GetApplication(), pComponent->GetDefRegions(), pComponent->GetCodeStructure(), &document));
}

// Registers the handlers of an edited script and makes its parts over the document's parser;
// pBrowser is the script's file-browser handler.
SJsEditing JsEditing(const F& factory, CParserComponent* pComponent, const std::shared_ptr<ISynxDocument>& pDocument,
                     const std::shared_ptr<IParser>& pParser, const TPart& pSemantic, TPart pBrowser)
{
    ISynxDocument& document = *pDocument;
    CDefRegions* pRegions = pComponent->GetDefRegions();
    AddJsCompletion(factory, pComponent, pDocument, pParser, pSemantic);
    F::AddCommentHandler(document, std::make_shared<CJSVectorRegion>(pParser, pRegions, pDocument));
    AddJsFunctionHelp(factory, pComponent, document);
    factory.RegisterScriptHighlight(document, L"JS");
    return {F::Updater(pComponent, document, pSemantic, 500),
            std::make_shared<CJSStringAreasKeeper>(pParser, pRegions),
            std::move(pBrowser),
            factory.ScriptValidator(document, L"JS"),
            std::make_shared<CJSTodoHandler>(pRegions, factory.GetApplication()),
            JsVarTypeParser(pComponent, pSemantic)};
}

} // namespace

// --- CSS --------------------------------------------------------------------------------------

CCSSSynxDocFactory::CCSSSynxDocFactory(CParserComponent* pComponent)
    : CLanguageSynxDocFactory(
          pComponent, pComponent->GetApplication(), std::make_unique<CCSSFileType>(pComponent),
          {L"CSSSynxDocFactory", L"CSS", L"CPHPCodeFormat", MakeLanguageParser<CCSSParser>}),
      m_browser(pComponent->GetDefRegions())
{
    if (ICodeStructure* pCodeStructure = pComponent->GetCodeStructure())
        m_pLinkedStyleSheets = std::make_unique<CCSSCodeStructureHandler>(
            pCodeStructure->GetCssTree(), pComponent->GetApplication(), pComponent->GetSynxDocManager());
    m_browser.InitIconsOnFirstClone(pComponent->GetFileBrowserCtrl());
}

CCSSSynxDocFactory::~CCSSSynxDocFactory() = default;

TPart CCSSSynxDocFactory::CssParser(bool bInArea) const
{
    return std::make_shared<CCSSSemanticParser>(m_pComponent->GetDefRegions(), bInArea);
}

TPart CCSSSynxDocFactory::SetupCssPart(const std::shared_ptr<ISynxDocument>& pDocument,
                                       const std::shared_ptr<IReader>&, const std::shared_ptr<IParser>& pParser,
                                       bool bFileMode, ICodeStructureTrees* pCodeStructure)
{
    ISynxDocument& document = *pDocument;
    // In a page CSS counts only inside style elements.
    auto pSemantic = CssParser(false);
    if (bFileMode)
        document.AddComponent(Feeder(m_pComponent, document.GetFileName(), pSemantic, pCodeStructure));
    else
    {
        const SCssEditing parts = CssEditing(*this, m_pComponent, pDocument, pParser, pSemantic, 500,
                                             m_browser.Clone(std::dynamic_pointer_cast<ISemanticParserBase>(pSemantic)));
        AddAll(document, {parts.pInline, parts.pBrowser, parts.pUpdater, parts.pValidator});
    }
    document.AddComponent(pSemantic);
    // A file parsed without a view has no pairs to show.
    if (!bFileMode)
        document.AddComponent(BracketParser(m_pComponent, L"CSS"));
    return pSemantic;
}

TPart CCSSSynxDocFactory::SetupCssParsers(const std::shared_ptr<ISynxDocument>& pDocument,
                                          const std::shared_ptr<IReader>&, const std::shared_ptr<IParser>&)
{
    auto pSemantic = CssParser(false);
    pDocument->AddComponent(pSemantic);
    return pSemantic;
}

void CCSSSynxDocFactory::AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                         const SEditing& editing)
{
    const auto& [pReader, pParser, pColorizer] = editing;
    ISynxDocument& document = *pDocument;
    // A style sheet's outline changes less often than a page's: it is refreshed more slowly.
    auto pSemantic = CssParser(true);
    const SCssEditing parts = CssEditing(*this, m_pComponent, pDocument, pParser, pSemantic, 3000,
                                         m_browser.Clone(std::dynamic_pointer_cast<ISemanticParserBase>(pSemantic)));
    RegisterScriptBrackets(document, false);
    AddAll(document, {pParser, pReader, pColorizer, pSemantic, parts.pInline, parts.pBrowser,
                      parts.pUpdater, parts.pValidator, BracketParser(m_pComponent, L"CSS")});
}

void CCSSSynxDocFactory::AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                                      const SText& text)
{
    auto pSemantic = CssParser(true);
    AddAll(*pDocument, {text.pReader, text.pParser, pSemantic});
    if (use == ETextUse::File)
        pDocument->AddComponent(Feeder(m_pComponent, text.sPath, pSemantic, text.pCodeStructure));
    else if (use == ETextUse::Language)
        pDocument->AddComponent(BracketParser(m_pComponent, L"CSS"));
}

bool CCSSSynxDocFactory::AddCheckParts(const std::shared_ptr<ISynxDocument>& pDocument, const SText& text)
{
    AddAll(*pDocument, {text.pReader, text.pParser, CssParser(true)});
    return true;
}

// --- JavaScript -------------------------------------------------------------------------------

CJSSynxDocFactory::CJSSynxDocFactory(CParserComponent* pComponent)
    : CLanguageSynxDocFactory(pComponent, pComponent->GetApplication(),
                              std::make_unique<CJSFileType>(pComponent),
                              {L"JSSynxDocFactory", L"JS", L"CPHPCodeFormat", MakeLanguageParser<CJSParser>}),
      m_browser(pComponent->GetDefRegions())
{
    m_browser.InitIconsOnFirstClone(pComponent->GetFileBrowserCtrl());
}

std::shared_ptr<CJSSemanticParser> CJSSynxDocFactory::JsParsers(ISynxDocument& document, bool bFileOnly,
                                                                 bool bInArea) const
{
    auto pItems = std::make_shared<CJSObjectItemsKeeper>();
    auto pSemantic =
        std::make_shared<CJSSemanticParser>(m_pComponent->GetDefRegions(), pItems, bFileOnly, bInArea);
    AddAll(document, {pSemantic, pItems});
    return pSemantic;
}

TPart CJSSynxDocFactory::SetupJsPart(const std::shared_ptr<ISynxDocument>& pDocument,
                                     const std::shared_ptr<IReader>&, const std::shared_ptr<IParser>& pParser,
                                     bool bFileMode, ICodeStructureTrees* pCodeStructure)
{
    ISynxDocument& document = *pDocument;
    // In a page JavaScript counts only inside its script islands.
    auto pSemantic = JsParsers(document, false, false);
    if (bFileMode)
    {
        document.AddComponent(Feeder(m_pComponent, document.GetFileName(), pSemantic, pCodeStructure));
        return pSemantic;
    }
    document.AddComponent(BracketParser(m_pComponent, L"JS"));
    const SJsEditing parts = JsEditing(*this, m_pComponent, pDocument, pParser, pSemantic, m_browser.Clone(pSemantic));
    AddAll(document,
           {parts.pStrings, parts.pUpdater, parts.pBrowser, parts.pValidator, parts.pTodo, parts.pVarType});
    return pSemantic;
}

TPart CJSSynxDocFactory::SetupJsParsers(const std::shared_ptr<ISynxDocument>& pDocument,
                                        const std::shared_ptr<IReader>&, const std::shared_ptr<IParser>&)
{
    return JsParsers(*pDocument, false, false);
}

void CJSSynxDocFactory::AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                        const SEditing& editing)
{
    const auto& [pReader, pParser, pColorizer] = editing;
    ISynxDocument& document = *pDocument;
    document.AddComponent(pParser);
    // Before the editing parts: the highlight handler and the validator read this parser.
    auto pSemantic = JsParsers(document, false, true);
    const SJsEditing parts = JsEditing(*this, m_pComponent, pDocument, pParser, pSemantic, m_browser.Clone(pSemantic));
    RegisterScriptBrackets(document, false);
    AddAll(document, {pReader, pColorizer, parts.pUpdater, parts.pStrings, parts.pBrowser, parts.pValidator, parts.pTodo,
                      parts.pVarType, BracketParser(m_pComponent, L"JS")});
}

void CJSSynxDocFactory::AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                                     const SText& text)
{
    AddAll(*pDocument, {text.pReader, text.pParser});
    // A project file parsed for the code model keeps no calls or areas.
    auto pSemantic = JsParsers(*pDocument, use == ETextUse::File, true);
    if (use == ETextUse::File)
    {
        pDocument->AddComponent(Feeder(m_pComponent, text.sPath, pSemantic, text.pCodeStructure));
        if (m_pComponent->KeepsFileTasks())
            pDocument->AddComponent(std::make_shared<CJSTodoHandler>(m_pComponent->GetDefRegions(), nullptr));
    }
    else if (use == ETextUse::Language)
        pDocument->AddComponent(BracketParser(m_pComponent, L"JS"));
}

void CJSSynxDocFactory::AddFormatParts(const std::shared_ptr<ISynxDocument>& pDocument, const SText& text)
{
    AddAll(*pDocument, {text.pReader, text.pParser, BracketParser(m_pComponent, L"JS")});
}

} // namespace QM::SyntaxParser
