#include "Synx/Components/SynxDocument/Factories/PhpSynxDocFactory.h"

#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/AutoComplete/php/PhpDocSemanticACHandler.h"
#include "Synx/Components/AutoComplete/php/PhpFunctionDataHandler.h"
#include "Synx/Components/AutoComplete/php/PhpSemanticACHandler.h"
#include "Synx/Components/AutoFill/PhpDocAFHandler.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Synx/Components/Semantic/PhpDocSemanticParser.h"
#include "Synx/Components/Semantic/PhpSemanticParser.h"
#include "Synx/Components/Semantic/PhpUsageParsers.h"
#include "Synx/Components/Semantic/VarTypeParsers.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/CommentHandlers.h"
#include "Synx/Components/SynxDocument/Factories/HtmlSynxDocFactory.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"
#include "Synx/Components/SynxDocument/TodoHandlers.h"
#include "Synx/Parser/ParserBase.h"

namespace QM::SyntaxParser
{

CPhpSynxDocFactory::CPhpSynxDocFactory(CParserComponent* pComponent, CHtmlSynxDocFactory* pHtmlFactory)
    : CLanguageSynxDocFactory(
          pComponent, pComponent->GetApplication(), std::make_unique<CPhpFileType>(pComponent),
          {L"PHPSynxDocFactory", L"PHP", L"CPHPCodeFormat", MakeLanguageParser<CXmlPhpParser>, true, true}),
      m_pHtmlFactory(pHtmlFactory), m_browser(pComponent->GetDefRegions())
{
    m_browser.InitIconsOnFirstClone(pComponent->GetFileBrowserCtrl());
}

std::shared_ptr<CPhpSemanticParser> CPhpSynxDocFactory::PhpParser(const std::shared_ptr<IReader>& pReader,
                                                                  const std::shared_ptr<IParser>& pParser,
                                                                  bool bFileMode) const
{
    auto pSemantic = std::make_shared<CPhpSemanticParser>(m_pComponent->GetDefRegions(), bFileMode);
    pSemantic->SetReader(pReader);
    pSemantic->SetParser(pParser);
    return pSemantic;
}

std::shared_ptr<CPhpDocSemanticParser> CPhpSynxDocFactory::PhpDocParser(const std::shared_ptr<IReader>& pReader) const
{
    auto pPhpDoc = std::make_shared<CPhpDocSemanticParser>(m_pComponent->GetDefRegions());
    pPhpDoc->SetReader(pReader);
    return pPhpDoc;
}

void CPhpSynxDocFactory::AddPhpCompletion(const std::shared_ptr<ISynxDocument>& pDocument,
                                          const std::shared_ptr<IReader>& pReader,
                                          const std::shared_ptr<CPhpSemanticParser>& pSemantic,
                                          const std::shared_ptr<CPhpArrowSemanticParser>& pArrow,
                                          const std::shared_ptr<CPhpDocSemanticParser>& pPhpDoc) const
{
    auto pManager = std::dynamic_pointer_cast<IACManager>(pDocument->GetComponent(L"IACManager"));
    if (!pManager)
        throw QM::Base::CCriticalError(std::wstring(L"No handlers for IACManager"), __LINE__, __FILE__);
    // No item factory: the handler takes the component's at the first list, which makes it then.
    auto pHandler =
        std::make_shared<CPhpSemanticACHandler>(m_pComponent->GetCodeStructure(), nullptr, GetApplication(), pArrow);
    pHandler->Init(m_pComponent->GetDefRegions(), pReader, pSemantic, pDocument.get());
    pManager->AddHandler(pHandler);
    pManager->AddHandler(
        std::make_shared<CPhpDocSemanticACHandler>(GetApplication(), pPhpDoc, m_pComponent->GetCodeStructure()));
}

void CPhpSynxDocFactory::OnDocumentOpened(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost)
{
    // Every factory hears of every document; only this factory's own are PHP documents.
    if (!pDocument || pDocument->GetFactoryName() != GetFactoryName())
        return;
    if (CFileListParserRunner* pRunner = m_pComponent->GetPhpComponents()->GetFileListRunner())
        pRunner->WatchDocument(pHost);
}

namespace
{

// The PHP function help of an edited document, asked by its function-help manager.
void AddPhpFunctionHelp(ISynxDocument& document, CParserComponent* pComponent)
{
    auto pManager = std::dynamic_pointer_cast<IFunctionHelpTTManager>(document.GetComponent(L"IFunctionHelpTTManager"));
    if (!pManager)
        throw QM::Base::CCriticalError(L"No handlers for IFunctionHelpTTManager", __LINE__, __FILE__);
    pManager->AddHandler(std::make_shared<CPhpFunctionDataHandler>(
        pComponent->GetApplication(), pComponent->GetDefRegions(), pComponent->GetCodeStructure(), &document));
}

} // namespace

void CPhpSynxDocFactory::AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                         const SEditing& editing)
{
    const auto& [pReader, pParser, pColorizer] = editing;
    ISynxDocument& document = *pDocument;
    auto pSemantic = PhpParser(pReader, pParser, false);
    m_pHtmlFactory->SetupHtmlPart(pDocument, pReader, pParser, false, nullptr);
    // The arrow parser reads the code model's PHP members, when the component has a code model.
    ICodeStructureTrees* pTrees = m_pComponent->GetCodeStructure();
    auto pArrow = std::make_shared<CPhpArrowSemanticParser>(m_pComponent->GetDefRegions(),
                                                            pTrees ? pTrees->GetPhpTree() : nullptr);
    pArrow->SetReader(pReader);
    auto pArrays = std::make_shared<CPhpArraysSemanticParser>(m_pComponent->GetDefRegions());
    pArrays->SetReader(pReader);
    auto pUpdater = Updater(m_pComponent, document, pSemantic, 500);
    auto pPhpDoc = PhpDocParser(pReader);
    AddPhpCompletion(pDocument, pReader, pSemantic, pArrow, pPhpDoc);
    AddPhpFunctionHelp(document, m_pComponent);
    AddCommentHandler(document, std::make_shared<CPhpVectorRegion>(pParser, m_pComponent->GetDefRegions(), pDocument));
    auto pStrings = std::make_shared<CPhpStringAreasKeeper>(pParser, m_pComponent->GetDefRegions());
    TPart pBrowser = m_browser.Clone(pSemantic);
    auto pVarType = std::make_shared<CPhpVarTypeParser>(m_pComponent->GetDefRegions(), m_pComponent->GetCodeStructure(),
                                                        m_pComponent->GetPhpFuncTypesKeeper());
    pVarType->SetSemanticParser(pSemantic);
    RegisterScriptBrackets(document, false);
    AddAutoFillHandler(document,
                       std::make_shared<CPhpDocAFHandler>(m_pComponent->GetDefRegions(), pPhpDoc, GetApplication()));
    auto pValidator = ScriptValidator(document, L"PHP");
    RegisterScriptHighlight(document, L"PHP");
    auto pTodo = std::make_shared<CPhpTodoHandler>(m_pComponent->GetDefRegions(), GetApplication());
    auto pBracket = BracketParser(m_pComponent, L"PHP");
    AddAll(document, {pReader, pParser, pSemantic, pArrow, pArrays, pColorizer, pUpdater, pStrings, pBrowser,
                      pPhpDoc, pBracket, pVarType, pValidator, pTodo});
}

bool CPhpSynxDocFactory::AddCheckParts(const std::shared_ptr<ISynxDocument>& pDocument, const SText& text)
{
    // The statement check reads the lexer's regions; the markup and style checks the trees of the
    // page around the code. Nothing reads a PHP or script tree.
    m_pHtmlFactory->SetupHtmlParsers(pDocument, text.pReader, text.pParser, false);
    AddAll(*pDocument, {text.pReader, text.pParser});
    return true;
}

void CPhpSynxDocFactory::AddTextParts(const std::shared_ptr<ISynxDocument>& pDocument, ETextUse use,
                                      const SText& text)
{
    const auto& [pReader, pParser, sPath, pCodeStructure] = text;
    if (use == ETextUse::Reader)
    {
        auto pSemantic = PhpParser(pReader, pParser, false);
        m_pHtmlFactory->SetupHtmlParsers(pDocument, pReader, pParser);
        AddAll(*pDocument, {pReader, pParser, pSemantic});
    }
    else if (use == ETextUse::Language)
    {
        auto pSemantic = PhpParser(pReader, pParser, false);
        m_pHtmlFactory->SetupHtmlPart(pDocument, pReader, pParser, true, nullptr);
        AddAll(*pDocument, {pReader, pParser, pSemantic, PhpDocParser(pReader)});
        m_pHtmlFactory->AddBracketParsers(*pDocument);
        pDocument->AddComponent(BracketParser(m_pComponent, L"PHP"));
    }
    else
    {
        // With a code structure of its own the file feeds only its PHP members.
        auto pSemantic = PhpParser(pReader, pParser, pCodeStructure != nullptr);
        if (!pCodeStructure)
            m_pHtmlFactory->SetupHtmlPart(pDocument, pReader, pParser, true, nullptr);
        AddAll(*pDocument, {pReader, pParser, pSemantic, Feeder(m_pComponent, sPath, pSemantic, pCodeStructure)});
        if (m_pComponent->KeepsFileTasks())
            pDocument->AddComponent(std::make_shared<CPhpTodoHandler>(m_pComponent->GetDefRegions(), nullptr));
        pDocument->AddComponent(PhpDocParser(pReader));
    }
}

} // namespace QM::SyntaxParser
