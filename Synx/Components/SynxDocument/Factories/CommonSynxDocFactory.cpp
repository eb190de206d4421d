#include "Synx/Components/SynxDocument/Factories/CommonSynxDocFactory.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Synx/Components/AutoComplete/ACManager.h"
#include "Synx/Components/AutoComplete/FilePathACHandler.h"
#include "Synx/Components/AutoFill/BracketAFHandlers.h"
#include "Synx/Components/AutoFill/SemanticAFManager.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"
#include "Synx/Components/Semantic/StructureTreeUpdater.h"
#include "Synx/Components/SynxDocument/CodeValidators.h"
#include "Synx/Components/SynxDocument/HighlightHandlers.h"
#include "Synx/Components/SynxDocument/CommentManager.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"
#include "Synx/Components/SynxDocument/FunctionHelpManager.h"
#include "Synx/Components/SynxDocument/HighlightManager.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"
#include "Win/Gui/AfterPaints.h"
#include "Win/Gui/Wnd.h"

namespace QM::SyntaxParser
{

namespace
{

// A file this long takes a processor tens of milliseconds a run (300,000 lines about 50 ms), and
// a quick typist's keys come every 100-200 ms: a pause of a quarter second is the end of a burst.
constexpr int kRerunPauseFromLines = 50000;
constexpr unsigned kRerunQuietMs = 250;

} // namespace

CCommonSynxDocFactory::CCommonSynxDocFactory(QM::SDK::IApplication* pApplication)
    : m_pApplication(pApplication)
{
}

bool CCommonSynxDocFactory::SetupFileDocument(std::shared_ptr<ISynxDocument>, const std::wstring&,
                                              std::shared_ptr<IReader>, ICodeStructureTrees*)
{
    return false;
}

bool CCommonSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument>, QM::SDK::IDocument*, bool)
{
    return false;
}

bool CCommonSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument>, std::shared_ptr<IReader>,
                                                  const std::wstring&)
{
    return false;
}

bool CCommonSynxDocFactory::SetupReaderDocument(std::shared_ptr<ISynxDocument>, std::shared_ptr<IReader>,
                                                const std::wstring&, bool)
{
    return false;
}

void CCommonSynxDocFactory::OnFileDocumentOpened(std::shared_ptr<ISynxDocument>, const std::wstring&,
                                                 std::shared_ptr<IReader>)
{
}

void CCommonSynxDocFactory::OnDocumentOpened(std::shared_ptr<ISynxDocument>, QM::SDK::IDocument*) {}

std::shared_ptr<CPlaceholderComponent>
CCommonSynxDocFactory::Part(const wchar_t* szClass, const wchar_t* szName, std::wstring sDetail)
{
    return std::make_shared<CPlaceholderComponent>(szClass, szName, std::move(sDetail));
}

std::shared_ptr<CPlaceholderComponent> CCommonSynxDocFactory::Part(const SPartName& part)
{
    return Part(part.szClass, part.szName, part.szDetail);
}

namespace
{
// The code model's tree of the language in the five trees; null when there are none.
CCodeStructureTree<CPhpMember>* TreeOf(ICodeStructureTrees* pTrees, const std::wstring& sLanguage)
{
    if (!pTrees)
        return nullptr;
    if (sLanguage == L"PHP")
        return pTrees->GetPhpTree();
    if (sLanguage == L"JS")
        return pTrees->GetJsTree();
    if (sLanguage == L"CSS")
        return pTrees->GetCssTree();
    if (sLanguage == L"SCSS")
        return pTrees->GetScssTree();
    if (sLanguage == L"LESS")
        return pTrees->GetLessTree();
    return nullptr;
}

std::shared_ptr<ISemanticParserBase> SemanticOf(const TPart& pSemantic)
{
    auto pParser = std::dynamic_pointer_cast<ISemanticParserBase>(pSemantic);
    QM_CHECK(pParser);
    return pParser;
}
} // namespace

TPart CCommonSynxDocFactory::Updater(CParserComponent* pComponent, ISynxDocument& document, const TPart& pSemantic,
                                     int nPeriodMs)
{
    auto pParser = SemanticOf(pSemantic);
    auto pUpdater = std::make_shared<CSemanticParser2CodeStructureHandlerOnTimer>(
        &document, TreeOf(pComponent->GetCodeStructure(), pParser->GetLanguage()), pComponent->GetApplication(),
        nPeriodMs, pComponent->GetDefRegions());
    pUpdater->SetSemanticParser(pParser);
    return pUpdater;
}

TPart CCommonSynxDocFactory::Feeder(CParserComponent* pComponent, const std::wstring& sFileName,
                                    const TPart& pSemantic, ICodeStructureTrees* pTarget)
{
    auto pParser = SemanticOf(pSemantic);
    auto pFeeder = std::make_shared<CSemanticParser2CodeStructureHandlerSimpleFile>(
        sFileName, TreeOf(pTarget ? pTarget : pComponent->GetCodeStructure(), pParser->GetLanguage()),
        pComponent->GetDefRegions());
    pFeeder->SetSemanticParser(pParser);
    return pFeeder;
}

void CCommonSynxDocFactory::AddAll(ISynxDocument& document, std::initializer_list<TPart> aParts)
{
    for (const TPart& pPart : aParts)
        document.AddComponent(pPart);
}

void CCommonSynxDocFactory::RegisterHandler(ISynxDocument& document, const wchar_t* szManager,
                                            const wchar_t* szClass, std::wstring sDetail)
{
    auto pManager = document.GetComponent(szManager);
    if (auto pPlaceholder = std::dynamic_pointer_cast<CPlaceholderManager>(pManager))
        pPlaceholder->AddHandler(
            std::make_shared<CPlaceholderComponent>(szClass, szClass, std::move(sDetail)));
    else if (auto pCompletion = std::dynamic_pointer_cast<IACManager>(pManager))
        pCompletion->AddHandler(std::make_shared<CPlaceholderACHandler>(szClass, std::move(sDetail)));
    else if (auto pHelp = std::dynamic_pointer_cast<IFunctionHelpTTManager>(pManager))
        pHelp->AddHandler(std::make_shared<CPlaceholderFunctionHandler>(szClass, std::move(sDetail)));
    else if (auto pPairs = std::dynamic_pointer_cast<IHighlightManager>(pManager))
        pPairs->AddHandler(std::make_shared<CPlaceholderHighlightHandler>(szClass, std::move(sDetail)));
    else
        throw QM::Base::CCriticalError(std::wstring(L"No handlers for ") + szManager, __LINE__, __FILE__);
}

void CCommonSynxDocFactory::AddCompletionHandler(ISynxDocument& document, std::shared_ptr<IACHandler> pHandler)
{
    auto pManager = std::dynamic_pointer_cast<IACManager>(document.GetComponent(L"IACManager"));
    if (!pManager)
        throw QM::Base::CCriticalError(std::wstring(L"No handlers for IACManager"), __LINE__, __FILE__);
    pManager->AddHandler(std::move(pHandler));
}

void CCommonSynxDocFactory::RegisterHandlers(ISynxDocument& document,
                                             std::initializer_list<SHandler> aHandlers)
{
    for (const SHandler& handler : aHandlers)
        RegisterHandler(document, handler.szManager, handler.szClass, handler.szDetail);
}

std::shared_ptr<ISemanticParserBase> CCommonSynxDocFactory::SemanticParserOf(ISynxDocument& document,
                                                                            const std::wstring& sLanguage)
{
    for (const auto& pParser : document.GetSemanticParsers())
        if (pParser->GetLanguage() == sLanguage)
            return pParser;
    return std::make_shared<CPlaceholderSemanticParser>(sLanguage);
}

void CCommonSynxDocFactory::AddHighlightHandler(ISynxDocument& document, std::shared_ptr<IHighlightHandler> pHandler)
{
    auto pManager = std::dynamic_pointer_cast<IHighlightManager>(document.GetComponent(L"IHighlightManager"));
    if (!pManager)
        throw QM::Base::CCriticalError(L"No handlers for IHighlightManager", __LINE__, __FILE__);
    pManager->AddHandler(std::move(pHandler));
}

void CCommonSynxDocFactory::AddCommentHandler(ISynxDocument& document, std::shared_ptr<ICommentHandler> pHandler)
{
    auto pManager = std::dynamic_pointer_cast<ICommentManager>(document.GetComponent(L"ICommentManager"));
    if (!pManager)
        throw QM::Base::CCriticalError(L"No handlers for ICommentManager", __LINE__, __FILE__);
    pManager->AddHandler(std::move(pHandler));
}

void CCommonSynxDocFactory::RegisterScriptHighlight(ISynxDocument& document, const std::wstring& sLanguage) const
{
    AddHighlightHandler(document, std::make_shared<CScriptHighlightHandler>(SemanticParserOf(document, sLanguage),
                                                                            &document, m_pApplication));
}

TPart CCommonSynxDocFactory::ScriptValidator(ISynxDocument& document, const std::wstring& sLanguage) const
{
    return std::make_shared<CScriptCodeValidator>(m_pApplication, SemanticParserOf(document, sLanguage));
}

TPart CCommonSynxDocFactory::BracketParser(CParserComponent* pComponent, const std::wstring& sLanguage)
{
    CDefRegions* pRegions = pComponent->GetDefRegions();
    if (sLanguage == L"PHP")
        return std::make_shared<CPhpBracketSemanticParser>(pRegions, sLanguage);
    if (sLanguage == L"JS")
        return std::make_shared<CJSBracketSemanticParser>(pRegions, sLanguage);
    if (sLanguage == L"XML" || sLanguage == L"HTML")
        return std::make_shared<CXmlBracketSemanticParser>(pRegions, sLanguage, sLanguage == L"HTML");
    return std::make_shared<CCSSBracketSemanticParser>(pRegions, sLanguage);
}

void CCommonSynxDocFactory::AddCommonComponents(const std::shared_ptr<ISynxDocument>& pDocument, bool bShown)
{
    QM_CHECK(pDocument);
    pDocument->AddComponent(std::make_shared<CACManager>());
    pDocument->AddComponent(std::make_shared<CCommentHandlerManager>());
    pDocument->AddComponent(std::make_shared<CFunctionDataHandlersManager>(m_pApplication));
    pDocument->AddComponent(std::make_shared<CSemanticAFManager>(m_pApplication));
    pDocument->AddComponent(std::make_shared<CHighlightManager>(m_pApplication, bShown));
    // The handler takes the parser component's item factory at its first list: the program
    // makes the factory (its font and icons) only then.
    auto pCompletion = std::dynamic_pointer_cast<IACManager>(pDocument->GetComponent(L"IACManager"));
    QM_CHECK(pCompletion);
    pCompletion->AddHandler(std::make_shared<CFilePathACHandler>(m_pApplication, nullptr, pDocument.get()));
}

bool CCommonSynxDocFactory::Accepts(QM::SDK::IFileType& type, CParserComponent* pComponent,
                                    QM::SDK::IDocument* pHost, bool bForced)
{
    QM_CHECK_ALIVE(pHost);
    if (!dynamic_cast<QM::SDK::IStandartDocument*>(pHost))
        return false;
    if (bForced || type.IsMyDocument(pHost) || type.IsMyDocumentContent(pHost))
        return true;
    std::wstring sPath = pHost->GetPathName();
    if (sPath.empty())
        sPath = pHost->GetTitle();
    return pComponent && IsFactoryName(pComponent->GetParserModeResolver()->GetParserMode(sPath));
}

bool CCommonSynxDocFactory::Accepts(QM::SDK::IFileType& type, CParserComponent* pComponent,
                                    const std::wstring& sPath, const std::shared_ptr<IReader>& pReader)
{
    if (type.IsMyFile(sPath) || type.IsMyContent(pReader))
        return true;
    return pComponent && IsFactoryName(pComponent->GetParserModeResolver()->GetParserMode(sPath));
}

std::shared_ptr<CParserBase>
CCommonSynxDocFactory::MakeParser(const std::shared_ptr<IReader>& pReader, CParserImpl* pImpl,
                                  const std::shared_ptr<ISynxDocument>& pDocument,
                                  CParserComponent* pComponent)
{
    auto pParser = std::make_shared<CParserBase>(pReader, pImpl);
    if (!pDocument)
        return pParser;
    pParser->SetDocument(pDocument);
    // The run a keystroke asks for starts, and a finished run hands its results over, once the
    // pictures asked for are on the screen: neither its copy of the text nor the work after it
    // must come between a key and its picture. With no loop to take it (shutting down), the
    // completion goes the plain way, which drops it as the loop is gone.
    pParser->SetPoster(
        [](std::function<void()> fn)
        {
            if (!Win::PostToUIThreadAfterPaints(fn))
                Win::RunOnUIThread(std::move(fn));
        });
    pParser->SetStartScheduler([](std::function<void()> fn)
                               { return Win::PostToUIThreadAfterPaints(std::move(fn)); });
    // In a large file the run after a burst of keys waits for the typing to pause: each run there
    // costs tens of milliseconds of a processor, which the keys' pictures would wait for.
    pParser->SetRerunPause(kRerunPauseFromLines, kRerunQuietMs, [](unsigned nMs, std::function<void()> fn)
                           { return Win::PostToUIThreadAfterPaintsIn(nMs, std::move(fn)); });
    if (auto* pManager =
            dynamic_cast<CSynxDocumentManager*>(pComponent ? pComponent->GetSynxDocManager() : nullptr))
        pParser->SetOnParsed(pManager->GetCacheDoneHandler());
    return pParser;
}

QM::SDK::IStandartDocument* CCommonSynxDocFactory::TextOf(QM::SDK::IDocument* pHost)
{
    auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pHost);
    if (!pText)
        throw QM::Base::CCriticalError(L"The document holds no text", __LINE__, __FILE__);
    return pText;
}

void CCommonSynxDocFactory::AddAutoFillHandler(ISynxDocument& document, std::shared_ptr<ISemanticAFHandler> pHandler)
{
    auto pManager = std::dynamic_pointer_cast<ISemanticAFManager>(document.GetComponent(L"ISemanticAFManager"));
    if (!pManager)
        throw QM::Base::CCriticalError(L"No handlers for ISemanticAFManager", __LINE__, __FILE__);
    pManager->AddHandler(std::move(pHandler));
}

void CCommonSynxDocFactory::RegisterScriptBrackets(ISynxDocument& document, bool bPlainBraces)
{
    AddAutoFillHandler(document, std::make_shared<CRoundBracketAFHandler>(&document, L'(', L')'));
    AddAutoFillHandler(document, std::make_shared<CRoundBracketAFHandler>(&document, L'[', L']'));
    if (bPlainBraces)
        AddAutoFillHandler(document, std::make_shared<CRoundBracketAFHandler>(&document, L'{', L'}'));
    AddAutoFillHandler(document, std::make_shared<CQuoteBracketAFHandler>(&document));
    if (!bPlainBraces)
        AddAutoFillHandler(document, std::make_shared<CPhpStyleFigureBracketAFHandler>(&document));
}

} // namespace QM::SyntaxParser
