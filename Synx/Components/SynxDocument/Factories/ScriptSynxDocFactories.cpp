#include "Synx/Components/SynxDocument/Factories/ScriptSynxDocFactories.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"
#include "Synx/Parser/ParserBase.h"

namespace QM::SyntaxParser
{

// --- CSS --------------------------------------------------------------------------------------

CCSSSynxDocFactory::CCSSSynxDocFactory(CParserComponent* pComponent)
    : CCommonSynxDocFactory(pComponent->GetApplication()), m_fileType(pComponent), m_pComponent(pComponent)
{
}

TPart
CCSSSynxDocFactory::SetupCssPart(const std::shared_ptr<ISynxDocument>& pDocument,
                                 const std::shared_ptr<IReader>& pReader, const std::shared_ptr<IParser>& pParser,
                                 bool bFileMode, ICodeStructure*)
{
    ISynxDocument& document = *pDocument;
    auto pSemantic = Part(L"CCSSSemanticParser", L"ISemanticParserBase");
    if (bFileMode)
        document.AddComponent(Feeder(L"CSS", document.GetFileName()));
    else
    {
        auto pUpdater = Updater(L"CSS", 500);
        auto pInline = Part(L"CCSSInlineSemanticParser", L"CCSSInlineSemanticParser");
        RegisterHandler(document, L"IACManager", L"CCSSSemanticACHandler");
        RegisterHandler(document, L"ICommentManager", L"CCSSVectorRegion");
        auto pBrowser = Part(L"CCSSFileBrowserHandler", L"IFileBrowserCtrlHandler");
        auto pValidator = Part(L"CScriptCodeValidator", L"CBracketCodeValidator");
        RegisterHandler(document, L"IHighlightManager", L"CScriptHighlightHandler", L"CSS");
        document.AddComponent(pInline);
        document.AddComponent(pBrowser);
        document.AddComponent(pUpdater);
        document.AddComponent(pValidator);
    }
    document.AddComponent(pSemantic);
    document.AddComponent(Part(L"CCSSBracketSemanticParser", L"CBracketSemanticParser"));
    (void)pReader;
    (void)pParser;
    return pSemantic;
}

TPart
CCSSSynxDocFactory::SetupCssParsers(const std::shared_ptr<ISynxDocument>& pDocument,
                                    const std::shared_ptr<IReader>&, const std::shared_ptr<IParser>&)
{
    auto pSemantic = Part(L"CCSSSemanticParser", L"ISemanticParserBase");
    pDocument->AddComponent(pSemantic);
    return pSemantic;
}

bool CCSSSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                                       bool bForced)
{
    if (!Accepts(m_fileType, m_pComponent, pHost, bForced))
        return false;
    ISynxDocument& document = *pDocument;
    const auto [pReader, pParser, pColorizer] = BeginEditing(
        pDocument, pHost, L"CPHPCodeFormat", new CCSSParser(m_pComponent->GetDefRegions(), true), m_pComponent);
    auto pSemantic = Part(L"CCSSSemanticParser", L"ISemanticParserBase");
    auto pInline = Part(L"CCSSInlineSemanticParser", L"CCSSInlineSemanticParser");
    // A style sheet's outline changes less often than a page's: it is refreshed more slowly.
    auto pUpdater = Updater(L"CSS", 3000);
    RegisterHandler(document, L"IACManager", L"CCSSSemanticACHandler");
    RegisterHandler(document, L"ICommentManager", L"CCSSVectorRegion");
    auto pBrowser = Part(L"CCSSFileBrowserHandler", L"IFileBrowserCtrlHandler");
    RegisterScriptBrackets(document, false);
    auto pValidator = Part(L"CScriptCodeValidator", L"CBracketCodeValidator");
    RegisterHandler(document, L"IHighlightManager", L"CScriptHighlightHandler", L"CSS");
    auto pBracket = Part(L"CCSSBracketSemanticParser", L"CBracketSemanticParser");
    AddAll(document, {pParser, pReader, pColorizer, pSemantic, pInline, pBrowser, pUpdater, pValidator, pBracket});
    document.SetFactoryName(GetFactoryName());
    return true;
}

bool CCSSSynxDocFactory::SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                                           std::shared_ptr<IReader> pReader, ICodeStructure*)
{
    if (!Accepts(m_fileType, m_pComponent, sPath, pReader))
        return false;
    AppendCodeFormat(pDocument, L"CPHPCodeFormat");
    AddCommonComponents(pDocument);
    auto pParser = MakeParser(pReader, new CCSSParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    pDocument->AddComponent(pReader);
    pDocument->AddComponent(pParser);
    pDocument->AddComponent(Part(L"CCSSSemanticParser", L"ISemanticParserBase"));
    pDocument->AddComponent(Feeder(L"CSS", sPath));
    return true;
}

bool CCSSSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                               std::shared_ptr<IReader> pReader, const std::wstring& sLanguage)
{
    if (sLanguage != L"CSS")
        return false;
    auto pParser = MakeParser(pReader, new CCSSParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    pDocument->AddComponent(pReader);
    pDocument->AddComponent(pParser);
    pDocument->AddComponent(Part(L"CCSSSemanticParser", L"ISemanticParserBase"));
    pDocument->AddComponent(Part(L"CCSSBracketSemanticParser", L"CBracketSemanticParser"));
    return true;
}

bool CCSSSynxDocFactory::SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument,
                                             std::shared_ptr<IReader> pReader, const std::wstring& sPath,
                                             bool bForced)
{
    if (!bForced && !Accepts(m_fileType, m_pComponent, sPath, pReader))
        return false;
    auto pParser = MakeParser(pReader, new CCSSParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    pDocument->AddComponent(pReader);
    pDocument->AddComponent(pParser);
    pDocument->AddComponent(Part(L"CCSSSemanticParser", L"ISemanticParserBase"));
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

// --- JavaScript -------------------------------------------------------------------------------

CJSSynxDocFactory::CJSSynxDocFactory(CParserComponent* pComponent)
    : CCommonSynxDocFactory(pComponent->GetApplication()), m_fileType(pComponent), m_pComponent(pComponent)
{
}

TPart
CJSSynxDocFactory::SetupJsPart(const std::shared_ptr<ISynxDocument>& pDocument, const std::shared_ptr<IReader>&,
                               const std::shared_ptr<IParser>& pParser, bool bFileMode, ICodeStructure*)
{
    ISynxDocument& document = *pDocument;
    auto pKeeper = Part(L"CJSObjectItemsKeeper", L"CJSObjectItemsKeeper");
    auto pSemantic = Part(L"CJSSemanticParser", L"ISemanticParserBase");
    document.AddComponent(pSemantic);
    document.AddComponent(pKeeper);
    document.AddComponent(Part(L"CJSBracketSemanticParser", L"CBracketSemanticParser"));
    if (bFileMode)
    {
        document.AddComponent(Feeder(L"JS", document.GetFileName()));
        return pSemantic;
    }
    auto pUpdater = Updater(L"JS", 500);
    auto pStrings = std::make_shared<CJSStringAreasKeeper>(pParser, m_pComponent->GetDefRegions());
    RegisterHandler(document, L"IACManager", L"CJSSemanticACHandler");
    RegisterHandler(document, L"ICommentManager", L"CJSVectorRegion");
    auto pBrowser = Part(L"CJSFileBrowserHandler", L"IFileBrowserCtrlHandler");
    auto pValidator = Part(L"CScriptCodeValidator", L"CBracketCodeValidator");
    RegisterHandler(document, L"IHighlightManager", L"CScriptHighlightHandler", L"JS");
    auto pTodo = Part(L"CJSTodoHandler", L"ITodoHandler");
    auto pVarType = Part(L"CJSVarTypeParser", L"CJSVarTypeParser");
    RegisterHandler(document, L"IFunctionHelpTTManager", L"CJSFunctionDataHandler");
    AddAll(document, {pStrings, pUpdater, pBrowser, pValidator, pTodo, pVarType});
    return pSemantic;
}

TPart
CJSSynxDocFactory::SetupJsParsers(const std::shared_ptr<ISynxDocument>& pDocument, const std::shared_ptr<IReader>&,
                                  const std::shared_ptr<IParser>&)
{
    auto pSemantic = Part(L"CJSSemanticParser", L"ISemanticParserBase");
    pDocument->AddComponent(pSemantic);
    pDocument->AddComponent(Part(L"CJSObjectItemsKeeper", L"CJSObjectItemsKeeper"));
    return pSemantic;
}

bool CJSSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                                      bool bForced)
{
    if (!Accepts(m_fileType, m_pComponent, pHost, bForced))
        return false;
    ISynxDocument& document = *pDocument;
    const auto [pReader, pParser, pColorizer] = BeginEditing(
        pDocument, pHost, L"CPHPCodeFormat", new CJSParser(m_pComponent->GetDefRegions(), true), m_pComponent);
    auto pKeeper = Part(L"CJSObjectItemsKeeper", L"CJSObjectItemsKeeper");
    auto pSemantic = Part(L"CJSSemanticParser", L"ISemanticParserBase");
    auto pUpdater = Updater(L"JS", 500);
    auto pStrings = std::make_shared<CJSStringAreasKeeper>(pParser, m_pComponent->GetDefRegions());
    RegisterHandler(document, L"IACManager", L"CJSSemanticACHandler");
    RegisterHandler(document, L"ICommentManager", L"CJSVectorRegion");
    auto pBrowser = Part(L"CJSFileBrowserHandler", L"IFileBrowserCtrlHandler");
    RegisterScriptBrackets(document, false);
    RegisterHandler(document, L"IFunctionHelpTTManager", L"CJSFunctionDataHandler");
    auto pValidator = Part(L"CScriptCodeValidator", L"CBracketCodeValidator");
    RegisterHandler(document, L"IHighlightManager", L"CScriptHighlightHandler", L"JS");
    auto pTodo = Part(L"CJSTodoHandler", L"ITodoHandler");
    auto pVarType = Part(L"CJSVarTypeParser", L"CJSVarTypeParser");
    auto pBracket = Part(L"CJSBracketSemanticParser", L"CBracketSemanticParser");
    AddAll(document, {pParser, pSemantic, pKeeper, pReader, pColorizer, pUpdater, pStrings, pBrowser, pValidator, pTodo,
             pVarType, pBracket});
    document.SetFactoryName(GetFactoryName());
    return true;
}

bool CJSSynxDocFactory::SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                                          std::shared_ptr<IReader> pReader, ICodeStructure*)
{
    if (!Accepts(m_fileType, m_pComponent, sPath, pReader))
        return false;
    AppendCodeFormat(pDocument, L"CPHPCodeFormat");
    AddCommonComponents(pDocument);
    auto pParser = MakeParser(pReader, new CJSParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    pDocument->AddComponent(pReader);
    pDocument->AddComponent(pParser);
    pDocument->AddComponent(Part(L"CJSSemanticParser", L"ISemanticParserBase"));
    pDocument->AddComponent(Part(L"CJSObjectItemsKeeper", L"CJSObjectItemsKeeper"));
    pDocument->AddComponent(Feeder(L"JS", sPath));
    pDocument->AddComponent(Part(L"CJSTodoHandler", L"ITodoHandler"));
    return true;
}

bool CJSSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                              std::shared_ptr<IReader> pReader, const std::wstring& sLanguage)
{
    if (sLanguage != L"JS")
        return false;
    auto pParser = MakeParser(pReader, new CJSParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    pDocument->AddComponent(pReader);
    pDocument->AddComponent(pParser);
    pDocument->AddComponent(Part(L"CJSSemanticParser", L"ISemanticParserBase"));
    pDocument->AddComponent(Part(L"CJSObjectItemsKeeper", L"CJSObjectItemsKeeper"));
    pDocument->AddComponent(Part(L"CJSBracketSemanticParser", L"CBracketSemanticParser"));
    return true;
}

bool CJSSynxDocFactory::SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument,
                                            std::shared_ptr<IReader> pReader, const std::wstring& sPath, bool bForced)
{
    if (!bForced && !Accepts(m_fileType, m_pComponent, sPath, pReader))
        return false;
    auto pParser = MakeParser(pReader, new CJSParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    pDocument->AddComponent(pReader);
    pDocument->AddComponent(pParser);
    pDocument->AddComponent(Part(L"CJSSemanticParser", L"ISemanticParserBase"));
    pDocument->AddComponent(Part(L"CJSObjectItemsKeeper", L"CJSObjectItemsKeeper"));
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

} // namespace QM::SyntaxParser
