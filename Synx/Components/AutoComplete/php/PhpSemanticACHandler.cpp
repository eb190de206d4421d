#include "Synx/Components/AutoComplete/php/PhpSemanticACHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICommentManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticACHandler.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Synx/Components/AutoComplete/php/PhpACContextHandlers.h"
#include "Synx/Components/AutoComplete/php/PhpACHandlerImpl.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/Semantic/PhpSemanticParser.h"
#include "Synx/Components/Semantic/PhpUsageParsers.h"

namespace QM::SyntaxParser
{

CPhpSemanticACHandler::CPhpSemanticACHandler(ICodeStructure* pCodeStructure, IACItemFactory* pFactory,
                                             QM::SDK::IApplication* pApp,
                                             std::shared_ptr<CPhpArrowSemanticParser> pArrow)
    : CSemanticACHandler(pApp), m_pCodeStructure(pCodeStructure), m_pItemFactory(pFactory),
      m_pArrow(std::move(pArrow))
{
}

CPhpSemanticACHandler::~CPhpSemanticACHandler() = default;

void CPhpSemanticACHandler::Init(CDefRegions* pRegions, std::shared_ptr<IReader> pReader,
                                 std::shared_ptr<CPhpSemanticParser> pSemantic, ISynxDocument* pDocument)
{
    InitContext(pDocument, pRegions, m_pItemFactory);
    m_pReader = std::move(pReader);
    m_pSemantic = std::move(pSemantic);
    m_aHandlers.clear();
    if (m_pItemFactory)
        CreateHandlers();
}

bool CPhpSemanticACHandler::HasHandlers()
{
    if (!m_aHandlers.empty())
        return true;
    if (!m_pDocument)
        return false;
    // The program makes its item factory at the first list anyone asks for.
    if (!m_pItemFactory)
        if (IParserComponent* pComponent = ParserComponent())
            m_pItemFactory = pComponent->GetACItemFactory();
    if (!m_pItemFactory)
        return false;
    InitContext(m_pDocument, m_pRegions, m_pItemFactory);
    CreateHandlers();
    return true;
}

void CPhpSemanticACHandler::CreateHandlers()
{
    CDefRegions* pRegions = m_pRegions;
    ISynxDocument* pDocument = m_pDocument;
    CSemanticACHandler* pContext = this;
    // The context handlers reach the members getter and the PHP tree through the program's own
    // code structure.
    auto* pCode = dynamic_cast<CPhpCodeStructure*>(m_pCodeStructure);
    IParserComponent* pComponent = ParserComponent();
    auto add = [this, pDocument](auto* pHandler) {
        m_aHandlers.emplace_back(pHandler);
        if (auto* pReading = dynamic_cast<CPhpACActualStringHandlerImplBase*>(pHandler))
            pReading->SetDocument(pDocument);
        return pHandler;
    };
    add(new CPhpACClassNamesHandler(m_pApplication, pCode, pRegions, m_pReader));
    m_pAfterThisVar = add(new CPhpACAfterThisVarHandler(pCode, pRegions, m_pReader));
    m_pObject = add(new CPhpObjectHandler(pCode, pRegions, m_pReader, pComponent));
    m_pArrowHandler = add(new CPhpArrowHandler(pCode, pRegions, m_pReader, pComponent, m_pArrow, m_pItemFactory));
    m_pArray = add(new CPhpArrayHandler(pCode, pRegions, m_pReader, pDocument, m_pItemFactory));
    m_pAfterClass = add(new CPhpACAfterClassHandler(pCode, pRegions, m_pReader));
    add(new CPhpFuncParamsHandler(pCode, pRegions, m_pReader, pDocument, m_pItemFactory));
    add(new CPhpACEmptyCodePartInGlobalFunc(pCode, pRegions, m_pReader, m_pApplication, pContext));
    add(new CPhpACEmptyCodePartInClassFunc(pCode, pRegions, m_pReader, m_pItemFactory, m_pApplication, pContext));
    add(new CPhpACEmptyCodePartBase(pCode, pRegions, m_pReader, m_pApplication, pContext));
}

IParserComponent* CPhpSemanticACHandler::ParserComponent() const
{
    // A parser component started without the program (a factory of its own) has no application.
    if (!m_pApplication)
        return nullptr;
    return dynamic_cast<IParserComponent*>(m_pApplication->GetComponent(L"IParserComponent").get());
}

std::wstring CPhpSemanticACHandler::ObjectTypeAt(int x, int y)
{
    if (!HasHandlers())
        return {};
    const CScopePath aPath = NodePath(x, y);
    std::wstring sType;
    if (m_pObject->IsInContext(aPath, x, y))
        sType = m_pObject->ChainType(aPath);
    if (sType.empty() && m_pArrowHandler->IsInContext(aPath, x, y))
        sType = m_pArrowHandler->KnownType();
    return sType;
}

bool CPhpSemanticACHandler::IsTriggerChar(wchar_t& ch)
{
    return ch == L'$' || ch == L':' || ch == L'>' || ch == L'[';
}

bool CPhpSemanticACHandler::IsInContext(int x, int y)
{
    // A plug-in claims the positions of its template language first, comments or not.
    IParserComponent* pParser = ParserComponent();
    if (pParser && pParser->sigIsInContext(L"PHP", CIterator(x, y)) == 1)
        return true;
    if (!m_pDocument)
        return false;
    auto pComments = std::dynamic_pointer_cast<ICommentManager>(m_pDocument->GetComponent(L"ICommentManager"));
    if (pComments && IsInComment(*pComments, x, y))
        return false;
    return m_pSemantic && m_pDocument->GetStructuresKeeper()->GetLanguageAt(x, y) == m_pSemantic->GetLanguage();
}

bool CPhpSemanticACHandler::IsInComment(ICommentManager& comments, int x, int y)
{
    return IsCaretInComment(comments, m_pReader.get(), x, y);
}

CScopePath CPhpSemanticACHandler::NodePath(int x, int y)
{
    if (!m_pDocument)
        return {};
    return m_pDocument->GetStructuresKeeper()->GetSemanticPath(L"PHP", QM::Base::CTextPoint(x, y));
}

bool CPhpSemanticACHandler::FillIfInContext(ISemanticACHandler* pHandler, TACItems& aOut,
                                            const CScopePath& aPath, int x, int y)
{
    if (!pHandler || !pHandler->IsInContext(aPath, x, y))
        return false;
    pHandler->CollectItems(aOut, aPath);
    return true;
}

void CPhpSemanticACHandler::CollectInOrder(TACItems& aOut, int x, int y, const wchar_t* pTyped)
{
    if (!HasHandlers())
        return;
    const CScopePath aPath = NodePath(x, y);
    PrepareContext(L"PHP", x, y);
    for (const TSemanticACHandlerPtr& pHandler : m_aHandlers)
    {
        if (!pHandler->IsInContext(aPath, x, y))
            continue;
        if (pTyped)
            pHandler->CollectItemsOnChar(aOut, aPath, *pTyped);
        else
            pHandler->CollectItems(aOut, aPath);
        if (pHandler->IsExclusive())
            break;
    }
}

void CPhpSemanticACHandler::CollectItems(TACItems& aOut, int x, int y)
{
    CollectInOrder(aOut, x, y, nullptr);
}

void CPhpSemanticACHandler::CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t ch)
{
    if (!HasHandlers())
        return;
    switch (ch)
    {
    case L'>':
    {
        // "$this->" in a method is answered alone; any other chain may be known both to the
        // arrow parser's tables and through the types of the code model.
        const auto aPath = NodePath(x, y);
        if (FillIfInContext(m_pAfterThisVar, aOut, aPath, x, y))
            return;
        FillIfInContext(m_pArrowHandler, aOut, aPath, x, y);
        FillIfInContext(m_pObject, aOut, aPath, x, y);
        return;
    }
    case L'[':
        FillIfInContext(m_pArray, aOut, NodePath(x, y), x, y);
        return;
    case L':':
        FillIfInContext(m_pAfterClass, aOut, NodePath(x, y), x, y);
        return;
    default:
        CollectInOrder(aOut, x, y, &ch);
    }
}

} // namespace QM::SyntaxParser
