#include "Synx/Components/AutoComplete/css/CssSemanticACHandler.h"

#include "Interface/Base/Check.h"
#include "Interface/Base/Exception.h"
#include "Interface/Editor/IACItem.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/ICommentManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/AutoComplete/ACBackParser.h"
#include "Synx/Components/MembersGetter/PhpMembersGetter.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/Semantic/CssInlineSemanticParser.h"

#include <algorithm>

namespace QM::SyntaxParser
{

namespace
{

// How far back the value handler looks for the property before the caret.
constexpr int kValueLinesUp = 10;

bool IsCssBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

} // namespace

// ---- what the context handlers share ---------------------------------------------------------

CStyleSheetACHandlerBase::CStyleSheetACHandlerBase(QM::SDK::IApplication* pApplication,
                                                   CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                                   std::shared_ptr<IReader> pReader, IACItemFactory* pFactory)
    : CPhpACHandlerImpl(pApplication), m_pCodeStructure(pCodeStructure), m_pRegions(pRegions),
      m_pReader(std::move(pReader)), m_pFactory(pFactory)
{
}

std::wstring CStyleSheetACHandlerBase::TextBefore(int x, int y, int nLinesUp) const
{
    if (x < 0 || y < 0 || !m_pReader)
        return {};
    try
    {
        return m_pReader->GetTextRange(0, std::max(0, y - nLinesUp), x, y);
    }
    catch (const QM::Base::CException&)
    {
        // A caret the text does not have (the text changed under the request): nothing before it.
        return {};
    }
}

CPhpMembersGetter& CStyleSheetACHandlerBase::Getter()
{
    QM::Base::CheckAlive(m_pCodeStructure != nullptr, __LINE__, __FILE__);
    return *m_pCodeStructure->GetCheckedMembersGetter();
}

void CStyleSheetACHandlerBase::AddColorPicker(CACItemList& aItems, const std::wstring& sProperty)
{
    if (m_pFactory &&
        (sProperty.find(L"color") != std::wstring::npos || sProperty == L"background" || sProperty == L"border"))
        aItems.push_back(m_pFactory->CreateColorPickItem(L"Pick color...", L""));
}

bool CStyleSheetACHandlerBase::HasNode(const CScopePath& aPath, const ISynRegion* pRegion)
{
    return std::any_of(aPath.begin(), aPath.end(),
                       [pRegion](const SSemanticTreeNode& node) { return node.m_pRegion == pRegion; });
}

// ---- the owner ---------------------------------------------------------------------------------

CStyleSheetSemanticACHandler::CStyleSheetSemanticACHandler(ICodeStructure* pCodeStructure, CDefRegions* pRegions,
                                                           QM::SDK::IApplication* pApplication,
                                                           std::wstring sLanguage)
    : CSemanticACHandler(pApplication), m_pCodeStructure(pCodeStructure), m_sLanguage(std::move(sLanguage))
{
    m_pRegions = pRegions;
}

CStyleSheetSemanticACHandler::~CStyleSheetSemanticACHandler() = default;

std::shared_ptr<IReader> CStyleSheetSemanticACHandler::Reader()
{
    if (!m_pDocument)
        return nullptr;
    return std::dynamic_pointer_cast<IReader>(m_pDocument->GetComponent(L"IReader"));
}

bool CStyleSheetSemanticACHandler::HasHandlers()
{
    if (!m_aHandlers.empty())
        return true;
    if (!m_pDocument || !m_pApplication)
        return false;
    // The program makes its item factory at the first list anyone asks for.
    auto* pComponent = dynamic_cast<IParserComponent*>(m_pApplication->GetComponent(L"IParserComponent").get());
    IACItemFactory* pFactory = pComponent ? pComponent->GetACItemFactory() : nullptr;
    std::shared_ptr<IReader> pReader = Reader();
    if (!pFactory || !pReader)
        return false;
    InitContext(m_pDocument, m_pRegions, pFactory);
    CreateHandlers(dynamic_cast<CPhpCodeStructure*>(m_pCodeStructure), std::move(pReader), pFactory);
    return !m_aHandlers.empty();
}

bool CStyleSheetSemanticACHandler::IsInComment(int x, int y)
{
    if (!m_pDocument)
        return false;
    auto pComments = std::dynamic_pointer_cast<ICommentManager>(m_pDocument->GetComponent(L"ICommentManager"));
    return pComments && IsCaretInComment(*pComments, Reader().get(), x, y);
}

bool CStyleSheetSemanticACHandler::IsInContext(int x, int y)
{
    return m_pDocument && !IsInComment(x, y);
}

CScopePath CStyleSheetSemanticACHandler::ScopePath(int x, int y)
{
    ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper)
        return {};
    CScopePath aPath = pKeeper->GetSemanticPath(m_sLanguage, QM::Base::CTextPoint(x, y));
    // The language's root ("--CSS--") holds the whole text: a caret outside every rule is in
    // none of its nodes.
    if (!aPath.empty() && !aPath.front().m_pRegion && aPath.front().m_sName == L"--" + m_sLanguage + L"--")
        aPath.erase(aPath.begin());
    return aPath;
}

void CStyleSheetSemanticACHandler::CollectItems(TACItems& aOut, int x, int y)
{
    if (!HasHandlers())
        return;
    const CScopePath aPath = ScopePath(x, y);
    for (const TSemanticACHandlerPtr& pHandler : m_aHandlers)
    {
        if (!pHandler->IsInContext(aPath, x, y))
            continue;
        pHandler->CollectItems(aOut, aPath);
        if (pHandler->IsExclusive())
            break;
    }
}

// ---- CSS -----------------------------------------------------------------------------------------

CCSSSemanticACHandler::CCSSSemanticACHandler(ICodeStructure* pCodeStructure, CDefRegions* pRegions,
                                             QM::SDK::IApplication* pApplication)
    : CStyleSheetSemanticACHandler(pCodeStructure, pRegions, pApplication, L"CSS")
{
}

void CCSSSemanticACHandler::Init(ISynxDocument* pDocument, std::shared_ptr<CCSSInlineSemanticParser> pInline)
{
    InitContext(pDocument, m_pRegions, nullptr);
    m_pInline = std::move(pInline);
    m_aHandlers.clear();
}

bool CCSSSemanticACHandler::IsTriggerChar(wchar_t& ch)
{
    return ch == L':' || ch == L'-' || ch == L' ' || IsWordChar(ch);
}

void CCSSSemanticACHandler::CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t ch)
{
    if (ch == L' ')
    {
        // "color: " as "color:" : the list the ":" opened closed with the blank, and the
        // values are what is typed next. A blank anywhere else opens nothing.
        const std::shared_ptr<IReader> pReader = Reader();
        if (!pReader || x <= 0)
            return;
        std::wstring sLine;
        try
        {
            sLine = pReader->GetTextRange(0, y, x, y);
        }
        catch (const QM::Base::CException&)
        {
            return;
        }
        const std::size_t nLast = sLine.find_last_not_of(L" \t");
        if (nLast == std::wstring::npos || sLine[nLast] != L':')
            return;
    }
    CollectItems(aOut, x, y);
}

bool CCSSSemanticACHandler::AcceptsItem(TACItem pItem)
{
    return pItem && pItem->GetTypeText() == L"CSS" && pItem->GetTypeText2() == L"Attribute";
}

bool CCSSSemanticACHandler::IsInContext(int x, int y)
{
    if (!CStyleSheetSemanticACHandler::IsInContext(x, y))
        return false;
    ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
    if (pKeeper && pKeeper->GetLanguageAt(x, y) == L"CSS")
        return true;
    return m_pInline && m_pInline->IsInCssArea(x, y);
}

void CCSSSemanticACHandler::CreateHandlers(CPhpCodeStructure* pCode, std::shared_ptr<IReader> pReader,
                                           IACItemFactory* pFactory)
{
    CDefRegions* pRegions = m_pRegions;
    m_aHandlers.emplace_back(new CCSSValueACHandler(m_pApplication, pCode, pRegions, pReader, pFactory, m_pInline));
    m_aHandlers.emplace_back(
        new CCSSAttributeACHandler(m_pApplication, pCode, pRegions, pReader, pFactory, m_pInline));
    m_aHandlers.emplace_back(new CCSSPseudoClassACHandler(m_pApplication, pCode, pRegions, pReader, pFactory));
    m_aHandlers.emplace_back(new CCSSSelectorACHandler(m_pApplication, pCode, pRegions, pReader, pFactory));
}

// ---- the values of a property --------------------------------------------------------------------

CCSSValueACHandler::CCSSValueACHandler(QM::SDK::IApplication* pApplication, CPhpCodeStructure* pCodeStructure,
                                       CDefRegions* pRegions, std::shared_ptr<IReader> pReader,
                                       IACItemFactory* pFactory, std::shared_ptr<CCSSInlineSemanticParser> pInline)
    : CStyleSheetACHandlerBase(pApplication, pCodeStructure, pRegions, std::move(pReader), pFactory),
      m_pInline(std::move(pInline)), m_pBackReader(std::make_shared<CBackSimpleReader>()),
      m_pBackParser(std::make_unique<CCSSACBackParser>())
{
}

CCSSValueACHandler::~CCSSValueACHandler() = default;

bool CCSSValueACHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    m_sProperty.clear();
    if (IsInString(x, y))
        return false;
    if (IsInnermost(aPath, m_pRegions->m_pCss->m_pBody->m_pParamValue))
    {
        m_pBackReader->SetText(TextBefore(x, y, kValueLinesUp));
        CChainNames aNames;
        m_pBackParser->ReadNameChain(aNames, *m_pBackReader, L":", L"-", L"-");
        if (aNames.size() == 1)
        {
            m_sProperty = aNames.front();
            return true;
        }
    }
    if (m_pInline)
        m_sProperty = m_pInline->GetPropertyNameAtValue(x, y);
    return !m_sProperty.empty();
}

void CCSSValueACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectCSSValues(aItems, m_sProperty);
    AddColorPicker(aItems, m_sProperty);
    static const wchar_t* const kFileProperties[] = {L"background-image", L"background", L"border-image", L"src",
                                                     L"filter"};
    if (m_pFactory && std::find(std::begin(kFileProperties), std::end(kFileProperties), m_sProperty) !=
                          std::end(kFileProperties))
        aItems.push_back(m_pFactory->CreateCSSFileBrowseItem(L"Browse...", L""));
}

// ---- property names ------------------------------------------------------------------------------

CCSSAttributeACHandler::CCSSAttributeACHandler(QM::SDK::IApplication* pApplication,
                                               CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                               std::shared_ptr<IReader> pReader, IACItemFactory* pFactory,
                                               std::shared_ptr<CCSSInlineSemanticParser> pInline)
    : CStyleSheetACHandlerBase(pApplication, pCodeStructure, pRegions, std::move(pReader), pFactory),
      m_pInline(std::move(pInline))
{
}

bool CCSSAttributeACHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    if (aPath.empty() && x > 0)
    {
        // A property being written just before a closing brace: the block ends at the brace, so
        // the caret on it stands in no node.
        const std::wstring sAround = TextBefore(x + 1, y, 0);
        if (sAround.size() >= 2 && sAround.back() == L'}' && IsWordChar(sAround[sAround.size() - 2]))
            return true;
    }
    const SCssBodySet& body = *m_pRegions->m_pCss->m_pBody;
    if (IsInnermost(aPath, body.m_pParamName) || IsInnermost(aPath, body.m_pBase))
        return true;
    return m_pInline && m_pInline->IsPropertyNamePlace(x, y);
}

void CCSSAttributeACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectCSSAttributes(aItems);
}

// ---- pseudo-classes ------------------------------------------------------------------------------

bool CCSSPseudoClassACHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    const SCssSelectorSet& selector = *m_pRegions->m_pCss->m_pSelector;
    if (IsInnermost(aPath, selector.m_a[6]))
        return true;
    if (!aPath.empty() && !IsInnermost(aPath, selector.m_a[2]) &&
        !IsInnermost(aPath, m_pRegions->m_pCss->m_pBase->m_a[14]))
        return false;
    // Offered right after the colon, before a letter of the name is typed.
    const std::wstring sLine = TextBefore(x, y, 0);
    for (auto it = sLine.rbegin(); it != sLine.rend(); ++it)
        if (!IsCssBlank(*it))
            return *it == L':';
    return false;
}

void CCSSPseudoClassACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectCSSPseudoClasses(aItems);
}

// ---- element names -------------------------------------------------------------------------------

bool CCSSSelectorACHandler::IsInContext(const CScopePath& aPath, int, int)
{
    return aPath.empty() || IsInnermost(aPath, m_pRegions->m_pCss->m_pSelector->m_a[2]) ||
           IsInnermost(aPath, m_pRegions->m_pCss->m_pBase->m_a[14]) ||
           aPath.back().m_Data == CSS_SELECTOR_DESCRIPTION;
}

void CCSSSelectorACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectCSSTags(aItems);
}

} // namespace QM::SyntaxParser
