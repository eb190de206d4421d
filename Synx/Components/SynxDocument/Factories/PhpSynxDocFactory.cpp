#include "Synx/Components/SynxDocument/Factories/PhpSynxDocFactory.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/Factories/HtmlSynxDocFactory.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"
#include "Synx/Parser/ParserBase.h"

namespace QM::SyntaxParser
{

namespace
{

TPart PhpSemanticParser()
{
    return CCommonSynxDocFactory::Part(L"CPhpSemanticParser", L"ISemanticParserBase");
}

TPart PhpDocSemanticParser()
{
    return CCommonSynxDocFactory::Part(L"CPhpDocSemanticParser", L"CPhpDocSemanticParser");
}

TPart PhpBracketSemanticParser()
{
    return CCommonSynxDocFactory::Part(L"CPhpBracketSemanticParser", L"CBracketSemanticParser");
}

} // namespace

CPhpSynxDocFactory::CPhpSynxDocFactory(CParserComponent* pComponent, CHtmlSynxDocFactory* pHtmlFactory)
    : CCommonSynxDocFactory(pComponent->GetApplication()), m_pHtmlFactory(pHtmlFactory), m_fileType(pComponent),
      m_pComponent(pComponent)
{
}

bool CPhpSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                                       bool bForced)
{
    if (!Accepts(m_fileType, m_pComponent, pHost, bForced))
        return false;
    ISynxDocument& document = *pDocument;
    CDefRegions* pRegions = m_pComponent->GetDefRegions();
    const auto [pReader, pParser, pColorizer] =
        BeginEditing(pDocument, pHost, L"CPHPCodeFormat", new CXmlPhpParser(pRegions, true), m_pComponent);
    auto pSemantic = PhpSemanticParser();
    m_pHtmlFactory->SetupHtmlPart(pDocument, pReader, pParser, false, nullptr);
    auto pArrow = Part(L"CPhpArrowSemanticParser", L"CPhpArrowSemanticParser");
    auto pArrays = Part(L"CPhpArraysSemanticParser", L"CPhpArraysSemanticParser");
    auto pUpdater = Updater(L"PHP", 500);
    RegisterHandler(document, L"IACManager", L"CPhpSemanticACHandler");
    RegisterHandler(document, L"IFunctionHelpTTManager", L"CPhpFunctionDataHandler");
    // The code structure's file-list runner is told of the host's end once the code model exists.
    RegisterHandler(document, L"ICommentManager", L"CPhpVectorRegion");
    auto pStrings = std::make_shared<CPhpStringAreasKeeper>(pParser, pRegions);
    auto pBrowser = Part(L"CPhpFileBrowserHandler", L"IFileBrowserCtrlHandler");
    auto pPhpDoc = PhpDocSemanticParser();
    RegisterHandler(document, L"IACManager", L"CPhpDocSemanticACHandler");
    auto pVarType = Part(L"CPhpVarTypeParser", L"CPhpVarTypeParser");
    RegisterScriptBrackets(document, false);
    RegisterHandler(document, L"ISemanticAFManager", L"CPhpDocAFHandler");
    auto pValidator = Part(L"CScriptCodeValidator", L"CBracketCodeValidator");
    RegisterHandler(document, L"IHighlightManager", L"CScriptHighlightHandler", L"PHP");
    auto pTodo = Part(L"CPhpTodoHandler", L"ITodoHandler");
    auto pBracket = PhpBracketSemanticParser();
    AddAll(document, {pReader, pParser, pSemantic, pArrow, pArrays, pColorizer, pUpdater, pStrings, pBrowser, pPhpDoc,
                      pBracket, pVarType, pValidator, pTodo});
    document.SetFactoryName(GetFactoryName());
    return true;
}

bool CPhpSynxDocFactory::SetupFileDocument(std::shared_ptr<ISynxDocument> pDocument, const std::wstring& sPath,
                                           std::shared_ptr<IReader> pReader, ICodeStructure* pCodeStructure)
{
    if (!Accepts(m_fileType, m_pComponent, sPath, pReader))
        return false;
    AppendCodeFormat(pDocument, L"CPHPCodeFormat");
    AddCommonComponents(pDocument);
    auto pParser = MakeParser(pReader, new CXmlPhpParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    auto pFeeder = Feeder(L"PHP", sPath);
    // With a code structure of its own the file feeds only its PHP members.
    auto pSemantic = Part(L"CPhpSemanticParser", L"ISemanticParserBase", pCodeStructure ? L"structure" : L"");
    if (!pCodeStructure)
        m_pHtmlFactory->SetupHtmlPart(pDocument, pReader, pParser, true, nullptr);
    AddAll(*pDocument, {pReader, pParser, pSemantic, pFeeder, Part(L"CPhpTodoHandler", L"ITodoHandler"),
                        PhpDocSemanticParser()});
    return true;
}

bool CPhpSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                               std::shared_ptr<IReader> pReader, const std::wstring& sLanguage)
{
    if (sLanguage != L"PHP")
        return false;
    auto pParser = MakeParser(pReader, new CXmlPhpParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    auto pSemantic = PhpSemanticParser();
    m_pHtmlFactory->SetupHtmlPart(pDocument, pReader, pParser, true, nullptr);
    AddAll(*pDocument, {pReader, pParser, pSemantic, PhpDocSemanticParser(), PhpBracketSemanticParser()});
    return true;
}

bool CPhpSynxDocFactory::SetupReaderDocument(std::shared_ptr<ISynxDocument> pDocument,
                                             std::shared_ptr<IReader> pReader, const std::wstring& sPath, bool bForced)
{
    if (!bForced && !Accepts(m_fileType, m_pComponent, sPath, pReader))
        return false;
    auto pParser = MakeParser(pReader, new CXmlPhpParser(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
    auto pSemantic = PhpSemanticParser();
    m_pHtmlFactory->SetupHtmlParsers(pDocument, pReader, pParser);
    AddAll(*pDocument, {pReader, pParser, pSemantic});
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

} // namespace QM::SyntaxParser
