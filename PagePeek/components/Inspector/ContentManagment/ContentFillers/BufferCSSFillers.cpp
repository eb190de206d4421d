#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"

#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSUtil.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"

namespace QM::PagePeek
{

namespace
{

constexpr const char* kSource = "BufferCSSFillers";
constexpr int kInlineSpecificity = 1000000;
constexpr int kSheetOrderStep = 10000;

void FillFromText(const std::wstring& sText, const std::shared_ptr<CBufferCSSRule>& pRule, CBufferCSSContent* pContent)
{
    CBufferCSSTextSplitHandler handler(pRule, pContent);
    CCSSUtil::SplitDeclarations(sText, handler);
}

} // namespace

struct CHTMLDOMToBufferCSSDOMContentFiller::SSheet
{
    std::shared_ptr<CHtmlStyleSheetWrap> pSheet;
    std::wstring sHref;
    std::vector<std::shared_ptr<CHtmlStyleSheetRuleWrap>> aRules;
};

CHTMLDOMToBufferCSSDOMContentFiller::CHTMLDOMToBufferCSSDOMContentFiller(CNodeBindStorage* pBindStorage,
                                                                         CHTMLDOMContent* pDomContent,
                                                                         CBufferCSSContent* pBufferContent,
                                                                         std::wstring sPageName)
    : CContentToContentBinderImpl(pBindStorage, pDomContent, pDomContent, pBufferContent, pBufferContent,
                                  L"HTMLDOMToBufferCSSDOMContentFiller"),
      m_pDom(pDomContent), m_pBuffer(pBufferContent), m_sPageName(std::move(sPageName))
{
    m_selected = pBindStorage->ConnectSelected([this](const std::shared_ptr<CNodeBind>& pBind, const std::wstring& sReason)
                                               { OnBindSelected(pBind, sReason); });
}

CHTMLDOMToBufferCSSDOMContentFiller::~CHTMLDOMToBufferCSSDOMContentFiller() = default;

void CHTMLDOMToBufferCSSDOMContentFiller::AddNodeBind(const SrcNodePtr& pSource, const DestNodePtr& pDestination)
{
    try
    {
        m_pBindStorage->Bind(pSource, m_pSrcContent, pDestination, m_pDestContent);
    }
    catch (const CNoSuchNodeBindException&)
    {
    }
}

std::shared_ptr<IContentNode> CHTMLDOMToBufferCSSDOMContentFiller::Bind(SrcPosition, DestPosition destRoot)
{
    // A new page: its sheets are read again at the next selection.
    m_bSheetsRead = false;
    m_aSheets.clear();
    if (destRoot)
        return destRoot->data;
    return std::make_shared<CBufferCSSSectionNode>(SPageElementId{}, -1, 0);
}

const std::vector<CHTMLDOMToBufferCSSDOMContentFiller::SSheet>& CHTMLDOMToBufferCSSDOMContentFiller::Sheets()
{
    const std::shared_ptr<CHtmlDomDocumentWrap> pDocument = m_pDom->GetDocument();
    const auto* pPage = dynamic_cast<const CHtmlDomDocumentWrapIE*>(pDocument.get());
    const Web::CPageBridge* pBridge = pPage ? pPage->GetLink().Live() : nullptr;
    if (m_bSheetsRead && pBridge == m_pSheetsBridge && pBridge && pBridge->GetGeneration() == m_nSheetsGeneration)
        return m_aSheets;
    m_aSheets.clear();
    m_bSheetsRead = true;
    m_pSheetsBridge = pBridge;
    m_nSheetsGeneration = pBridge ? pBridge->GetGeneration() : 0;
    if (!pDocument)
        return m_aSheets;
    for (std::shared_ptr<CHtmlStyleSheetWrap>& pSheet : pDocument->GetStyleSheets())
    {
        SSheet sheet;
        const auto* pSheetIE = dynamic_cast<const CHtmlStyleSheetIE*>(pSheet.get());
        sheet.sHref = pSheetIE ? pSheetIE->GetKnownHref() : pSheet->GetHref();
        sheet.aRules = pSheet->GetRules();
        sheet.pSheet = std::move(pSheet);
        m_aSheets.push_back(std::move(sheet));
    }
    return m_aSheets;
}

void CHTMLDOMToBufferCSSDOMContentFiller::AddElementRules(CBufferCSSSectionNode& section,
                                                          CCSSSelectorMatcher::CElementFacts& element,
                                                          const std::wstring& sInheritFrom)
{
    const int nFirst = int(section.GetRules().size());
    const std::shared_ptr<CHtmlElementWraped>& pElement = element.GetElement();
    if (pElement->HasStyle())
    {
        auto pRule = std::make_shared<CBufferCSSRule>(pElement, 0);
        pRule->SetSelector(L"ELEMENT.STYLE");
        pRule->SetSpecificity(kInlineSpecificity);
        pRule->SetOrderKey(-1);
        pRule->SetOriginText(sInheritFrom);
        FillFromText(pElement->GetStyleText(), pRule, m_pBuffer);
        const CHTMLElementStyleCode::CodePosition position = pElement->GetStylePosition();
        pRule->SetSourceLine(position ? position->data.m_ptStart.y : -1);
        pRule->SetSourceColumn(pElement->GetStyleColumn());
        section.AddRule(pRule);
    }
    const std::vector<SSheet>& aSheets = Sheets();
    for (std::size_t i = aSheets.size(); i-- > 0;)
    {
        const SSheet& sheet = aSheets[i];
        for (std::size_t k = 0; k < sheet.aRules.size(); ++k)
        {
            const std::shared_ptr<CHtmlStyleSheetRuleWrap>& pSheetRule = sheet.aRules[k];
            CCSSStyleRuleWrap* pStyle = pSheetRule->GetStyle();
            if (!pStyle)
                continue;
            const std::wstring sSelector = pStyle->GetSelectorText();
            int nSpecificity = 0;
            if (!m_matcher.MatchElement(element, sSelector.empty() ? std::wstring(L"*") : sSelector, nSpecificity))
                continue;
            auto pRule = std::make_shared<CBufferCSSRule>(pSheetRule, 0);
            pRule->SetSelector(sSelector);
            pRule->SetSpecificity(nSpecificity);
            pRule->SetIndexInSheet(int(k));
            pRule->SetOrderKey(int(k) + int(i) * kSheetOrderStep);
            pRule->SetSourceHRef(sheet.sHref.empty() ? m_sPageName : sheet.sHref);
            pRule->SetOriginText(sInheritFrom);
            FillFromText(pStyle->GetStyleText(), pRule, m_pBuffer);
            section.AddRule(pRule);
        }
    }
    section.SortRules(nFirst);
}

std::shared_ptr<CBufferCSSSectionNode> CHTMLDOMToBufferCSSDOMContentFiller::CreateSection(
    const std::shared_ptr<CNodeBind>& pBind)
{
    auto pNode = std::dynamic_pointer_cast<CHTMLDOMContentNode>(pBind->GetNode(m_pSrcContent));
    if (!pNode)
        throw QM::Base::CCriticalError(std::string("pSrcHTMLDOMContentNode"), __LINE__, kSource);
    const std::shared_ptr<CHtmlElementWraped> pElement = pNode->GetElement();
    if (!pElement)
        return nullptr;
    // The builder's wrappers know what the source says of the ancestors.
    CCSSSelectorMatcher::CElementFacts::KnownElements known;
    for (auto n = m_pDom->GetContentNodeTree()->begin(); n; n = CHTMLDOMContent::NodeTree::next(n))
        if (!n->data->IsRoot())
            if (std::shared_ptr<CHtmlElementWraped> p = n->data->GetElement())
                known.emplace(p->GetNative(), std::move(p));
    CCSSSelectorMatcher::CElementFacts element(pElement, &known);
    auto pSection = std::make_shared<CBufferCSSSectionNode>(PageElementIdOf(pElement.get()), pElement->GetSourceIndex(), 0);
    AddElementRules(*pSection, element, L"");
    // One batch per ancestor, nearest first; the root element brings none.
    for (CCSSSelectorMatcher::CElementFacts* pAncestor = element.Parent(); pAncestor; pAncestor = pAncestor->Parent())
    {
        if (pAncestor->Tag() == L"HTML")
            break;
        AddElementRules(*pSection, *pAncestor, pAncestor->Tag());
    }
    pSection->SetCaption(element.Tag());
    return pSection;
}

void CHTMLDOMToBufferCSSDOMContentFiller::OnBindSelected(const std::shared_ptr<CNodeBind>& pBind, const std::wstring&)
{
    try
    {
        if (std::shared_ptr<CBufferCSSSectionNode> pSection = CreateSection(pBind))
            m_pBindStorage->Bind(pBind->GetNode(m_pSrcContent), m_pSrcContent, pSection, m_pDestContent);
    }
    catch (const CNoSuchNodeInBindException&)
    {
    }
}

} // namespace QM::PagePeek
