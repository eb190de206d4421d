#include "Synx/Components/AutoComplete/js/JSSemanticACHandler.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICommentManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Synx/Components/AutoComplete/SemanticACHandler.h"
#include "Synx/Components/AutoComplete/js/JSACContextHandlers.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/Semantic/JSSemanticParser.h"

#include <cwchar>

namespace QM::SyntaxParser
{

CJSSemanticACHandler::CJSSemanticACHandler(ICodeStructure* pCodeStructure, IACItemFactory* pFactory,
                                           CDefRegions* pRegions, QM::SDK::IApplication* pApplication)
    : m_pCodeStructure(pCodeStructure), m_pItemFactory(pFactory), m_pRegions(pRegions), m_pApplication(pApplication)
{
}

CJSSemanticACHandler::~CJSSemanticACHandler()
{
    m_nValid = 100;
}

void CJSSemanticACHandler::Attach(std::shared_ptr<IReader> pReader, std::shared_ptr<CJSSemanticParser> pSemantic,
                                  std::shared_ptr<CJSObjectItemsKeeper> pObjectItems, ISynxDocument* pDocument)
{
    m_pReader = std::move(pReader);
    m_pSemantic = std::move(pSemantic);
    m_pObjectItems = std::move(pObjectItems);
    m_pDocument = pDocument;
    m_aHandlers.clear();
}

IParserComponent* CJSSemanticACHandler::ParserComponent() const
{
    if (!m_pApplication)
        return nullptr;
    return dynamic_cast<IParserComponent*>(m_pApplication->GetComponent(L"IParserComponent").get());
}

bool CJSSemanticACHandler::HasHandlers()
{
    if (!m_aHandlers.empty())
        return true;
    if (!m_pDocument || !m_pReader)
        return false;
    if (!m_pItemFactory)
        if (IParserComponent* pComponent = ParserComponent())
            m_pItemFactory = pComponent->GetACItemFactory();
    if (!m_pItemFactory)
        return false;
    auto* pCode = dynamic_cast<CPhpCodeStructure*>(m_pCodeStructure);
    m_aHandlers.emplace_back(new CJSACAfterThisVarHandler(m_pApplication, m_pReader, pCode, m_pRegions, m_pItemFactory));
    m_aHandlers.emplace_back(
        new CJSACSimpleObjectHandler(m_pApplication, m_pReader, pCode, m_pItemFactory, m_pObjectItems, m_pRegions));
    m_aHandlers.emplace_back(new CJSACObjectHandler(m_pApplication, m_pReader, pCode, m_pItemFactory, m_pRegions));
    m_aHandlers.emplace_back(new CJSACCodePartBaseHandler(m_pApplication, m_pReader, pCode, m_pRegions));
    return true;
}

bool CJSSemanticACHandler::IsTriggerChar(wchar_t& ch)
{
    if (ch == L'.')
        return true;
    static const wchar_t* const kSeparators = L"+-*/~`!@#$%^&()=|\\[]{}:;\"'<,>.? \t\n\r";
    return ch != 1 && ch != 0 && !std::wcschr(kSeparators, ch);
}

bool CJSSemanticACHandler::IsInContext(int x, int y)
{
    if (!m_pDocument || !m_pSemantic)
        return false;
    auto pComments = std::dynamic_pointer_cast<ICommentManager>(m_pDocument->GetComponent(L"ICommentManager"));
    if (pComments && IsCaretInComment(*pComments, m_pReader.get(), x, y))
        return false;
    return m_pDocument->GetStructuresKeeper()->GetLanguageAt(x, y) == m_pSemantic->GetLanguage();
}

void CJSSemanticACHandler::CollectItems(TACItems& aOut, int x, int y)
{
    if (!HasHandlers())
        return;
    const CScopePath aPath = m_pDocument->GetStructuresKeeper()->GetSemanticPath(L"JS", QM::Base::CTextPoint(x, y));
    for (const TSemanticACHandlerPtr& pHandler : m_aHandlers)
    {
        if (!pHandler->IsInContext(aPath, x, y))
            continue;
        pHandler->CollectItems(aOut, aPath);
        if (pHandler->IsExclusive())
            break;
    }
}

} // namespace QM::SyntaxParser
