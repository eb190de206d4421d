#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"

#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSUtil.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "PagePeek/components/Inspector/Utils/StyleSheetPath.h"
#include "Win/Path.h"

namespace QM::PagePeek
{

namespace
{

constexpr const char* kSource = "BufferCSSFillers";
constexpr int kInlineSpecificity = 1000000;

void FillFromText(const std::wstring& sText, const std::shared_ptr<CBufferCSSRule>& pRule, CBufferCSSContent* pContent)
{
    CBufferCSSTextSplitHandler handler(pRule, pContent);
    CCSSUtil::SplitDeclarations(sText, handler);
}

} // namespace

CHTMLDOMToBufferCSSContentFiller::CHTMLDOMToBufferCSSContentFiller(CNodeBindStorage* pBindStorage,
                                                                   CHTMLDOMContent* pDomContent,
                                                                   CBufferCSSContent* pBufferContent,
                                                                   std::wstring sPageName,
                                                                   const std::wstring& sFillerName)
    : CContentToContentBinderImpl(pBindStorage, pDomContent, pDomContent, pBufferContent, pBufferContent, sFillerName),
      m_pDom(pDomContent), m_pBuffer(pBufferContent), m_sPageName(std::move(sPageName))
{
    m_selected = pBindStorage->ConnectSelected([this](const std::shared_ptr<CNodeBind>& pBind, const std::wstring& sReason)
                                               { OnBindSelected(pBind, sReason); });
}

CHTMLDOMToBufferCSSContentFiller::~CHTMLDOMToBufferCSSContentFiller() = default;

void CHTMLDOMToBufferCSSContentFiller::FillRuleFromSource(CHtmlStyleSheetRuleWrap& sourceRule,
                                                          const std::shared_ptr<CBufferCSSRule>& pRule)
{
    if (CCSSStyleRuleWrap* pStyle = sourceRule.GetStyle())
        FillRuleFromText(pStyle->GetStyleText(), pRule);
}

void CHTMLDOMToBufferCSSContentFiller::FillRuleFromText(const std::wstring& sText,
                                                        const std::shared_ptr<CBufferCSSRule>& pRule)
{
    FillFromText(sText, pRule, m_pBuffer);
}

CHTMLDOMToBufferCSSDOMContentFiller::CHTMLDOMToBufferCSSDOMContentFiller(CNodeBindStorage* pBindStorage,
                                                                         CHTMLDOMContent* pDomContent,
                                                                         CBufferCSSContent* pBufferContent,
                                                                         std::wstring sPageName)
    : CHTMLDOMToBufferCSSContentFiller(pBindStorage, pDomContent, pBufferContent, std::move(sPageName),
                                       L"HTMLDOMToBufferCSSDOMContentFiller")
{
}

void CHTMLDOMToBufferCSSContentFiller::AddNodeBind(const SrcNodePtr& pSource, const DestNodePtr& pDestination)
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

const std::vector<CHTMLDOMToBufferCSSContentFiller::SSheet>& CHTMLDOMToBufferCSSDOMContentFiller::Sheets()
{
    const std::shared_ptr<CHtmlDomDocumentWrap> pDocument = m_pDom->GetDocument();
    const auto* pPage = dynamic_cast<const CHtmlDomDocumentWrapIE*>(pDocument.get());
    const Web::CPageBridge* pBridge = pPage ? pPage->GetLink().Live() : nullptr;
    if (m_bSheetsRead && pBridge == m_pSheetsBridge && pBridge && pBridge->GetGeneration() == m_nSheetsGeneration)
        return m_aSheets;
    // Kept only once read whole: a read refused inside another wait, or answered too late, is
    // made again at the next ask instead of leaving the page's sheets empty.
    m_aSheets.clear();
    m_bSheetsRead = false;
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
    m_bSheetsRead = true;
    m_pSheetsBridge = pBridge;
    m_nSheetsGeneration = pBridge ? pBridge->GetGeneration() : 0;
    return m_aSheets;
}

void CHTMLDOMToBufferCSSContentFiller::AddElementRules(CBufferCSSSectionNode& section,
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
        FillRuleFromText(pElement->GetStyleText(), pRule);
        pRule->SetSourceLine(pElement->GetStyleStart().y);
        pRule->SetSourceColumn(pElement->GetStyleColumn());
        section.AddRule(pRule);
    }
    const std::vector<SSheet>& aSheets = Sheets();
    // The indexes were built from the sheets as they stood earlier; once a sheet has been read
    // again its rules are others, and the indexes must be built anew.
    bool bStale = m_aRuleIndexes.size() != aSheets.size();
    for (std::size_t i = 0; !bStale && i < aSheets.size(); ++i)
        bStale = m_aRuleIndexes[i].Size() != aSheets[i].aRules.size();
    if (bStale)
        UpdateRuleIndexes();
    for (std::size_t i = aSheets.size(); i-- > 0;)
    {
        const SSheet& sheet = aSheets[i];
        const CCSSSelectorMatcher::CRuleIndex& index = m_aRuleIndexes[i];
        index.Candidates(element, m_aCandidates);
        for (const std::size_t k : m_aCandidates)
        {
            const std::shared_ptr<CHtmlStyleSheetRuleWrap>& pSheetRule = sheet.aRules[k];
            // The match first: most rules do not apply, and a rule's style is made anew at each
            // ask (a page rule without its snapshot asks the page for it).
            const std::wstring& sSelector = index.Text(k);
            int nSpecificity = 0;
            if (!index.Match(m_matcher, element, k, nSpecificity))
                continue;
            if (!pSheetRule->GetStyle())
                continue;
            auto pRule = std::make_shared<CBufferCSSRule>(pSheetRule, 0);
            pRule->SetSelector(sSelector);
            pRule->SetSpecificity(nSpecificity);
            pRule->SetIndexInSheet(int(k));
            pRule->SetOrderKey(int(k) + int(i) * CBufferCSSRule::kSheetStep);
            pRule->SetSourceHRef(sheet.sHref.empty() ? m_sPageName : sheet.sHref);
            pRule->SetResolvedFilePath(sheet.sResolvedPath);
            pRule->SetOriginText(sInheritFrom);
            FillRuleFromSource(*pSheetRule, pRule);
            section.AddRule(pRule);
        }
    }
    section.SortRules(nFirst);
}

void CHTMLDOMToBufferCSSContentFiller::UpdateRuleIndexes()
{
    const std::vector<SSheet>& aSheets = Sheets();
    m_aRuleIndexes.resize(aSheets.size());
    for (std::size_t i = 0; i < aSheets.size(); ++i)
    {
        std::vector<std::wstring> aTexts;
        aTexts.reserve(aSheets[i].aRules.size());
        for (const std::shared_ptr<CHtmlStyleSheetRuleWrap>& pRule : aSheets[i].aRules)
            aTexts.push_back(pRule->GetSelectorText());
        m_aRuleIndexes[i].Update(m_matcher, std::move(aTexts));
    }
}

std::shared_ptr<CBufferCSSSectionNode> CHTMLDOMToBufferCSSContentFiller::CreateSection(
    const std::shared_ptr<CNodeBind>& pBind)
{
    auto pNode = std::dynamic_pointer_cast<CHTMLDOMContentNode>(pBind->GetNode(m_pSrcContent));
    if (!pNode)
        throw QM::Base::CCriticalError(std::string("pSrcHTMLDOMContentNode"), __LINE__, kSource);
    const std::shared_ptr<CHtmlElementWraped> pElement = pNode->GetElement();
    if (!pElement)
        return nullptr;
    // The builder's wrappers know what the source says of the ancestors: those of the element's
    // ancestors and of the siblings before each, where a match walks (any other it asks the page).
    CCSSSelectorMatcher::CElementFacts::KnownElements known;
    auto n = m_pDom->GetContentNodeTree()->begin();
    while (n && n->data != pNode)
        n = CHTMLDOMContent::NodeTree::next(n);
    for (auto pAncestor = n; pAncestor; pAncestor = pAncestor->parent)
        for (auto pSibling = pAncestor; pSibling; pSibling = pSibling->prev_sibling)
            if (pSibling->data && !pSibling->data->IsRoot())
                if (std::shared_ptr<CHtmlElementWraped> p = pSibling->data->GetElement())
                    known.emplace(p->GetNative(), std::move(p));
    CCSSSelectorMatcher::CElementFacts element(pElement, &known);
    UpdateRuleIndexes();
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

void CHTMLDOMToBufferCSSContentFiller::OnBindSelected(const std::shared_ptr<CNodeBind>& pBind, const std::wstring&)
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

CHTMLDOMToBufferCSSCodeContentFiller::CHTMLDOMToBufferCSSCodeContentFiller(CNodeBindStorage* pBindStorage,
                                                                           CHTMLDOMContent* pDomContent,
                                                                           CBufferCSSContent* pBufferContent,
                                                                           int nContext, std::wstring sPageFolder,
                                                                           std::wstring sPagePath)
    : CHTMLDOMToBufferCSSContentFiller(pBindStorage, pDomContent, pBufferContent, sPagePath,
                                       L"HTMLDOMToBufferCSSCodeContentFiller"),
      m_sPageFolder(std::move(sPageFolder)), m_sPagePath(std::move(sPagePath)), m_nContext(nContext)
{
}

void CHTMLDOMToBufferCSSCodeContentFiller::AddStaticContent(CStaticCSSCodeContent* pContent)
{
    m_aContents.push_back(pContent);
    m_aStaticContents.push_back(pContent);
    m_bRemap = true;
}

void CHTMLDOMToBufferCSSCodeContentFiller::ClearStaticContents()
{
    m_aContents.clear();
    m_aStaticContents.clear();
    m_aSheetContents.clear();
    // The map's sheets belong to the documents just let go of.
    m_aSources.clear();
    m_bRemap = true;
}

const std::vector<CHTMLDOMToBufferCSSContentFiller::SSheet>& CHTMLDOMToBufferCSSCodeContentFiller::Sheets()
{
    if (m_bRemap)
        MapSheets();
    return m_aSources;
}

std::shared_ptr<IContentNode> CHTMLDOMToBufferCSSCodeContentFiller::Bind(SrcPosition, DestPosition destRoot)
{
    MapSheets();
    if (destRoot)
        return destRoot->data;
    return std::make_shared<CBufferCSSSectionNode>(SPageElementId{}, -1, 0);
}

std::wstring CHTMLDOMToBufferCSSCodeContentFiller::GetEmbeddedSheetName(int nIndex) const
{
    for (const CStaticCSSCodeContent* pContent : m_aStaticContents)
        if (pContent && pContent->HasEmbeddedSheets())
        {
            std::wstring sName = pContent->GetEmbeddedSheetName(nIndex);
            if (!sName.empty())
                return sName;
        }
    return Win::Path::FileName(m_sPagePath);
}

void CHTMLDOMToBufferCSSCodeContentFiller::MapSheets()
{
    // Made whole or not at all: the page's reads fail when the map is asked for inside another
    // wait (the sheet's refresh after its parse, run while a page read or a statement waits) or
    // answered too late, and an empty map kept then would leave every element's rules out of the
    // CSS pane until the next refresh. A map that failed is made again when it is next asked for.
    m_bRemap = true;
    std::vector<CStaticCSSCodeContent*> aSheetContents;
    std::vector<SSheet> aSources;
    const std::shared_ptr<CHtmlDomDocumentWrap> pDocument = m_pDom->GetDocument();
    int i = 0;
    for (const std::shared_ptr<CHtmlStyleSheetWrap>& pSheet :
         pDocument ? pDocument->GetStyleSheets() : std::vector<std::shared_ptr<CHtmlStyleSheetWrap>>())
    {
        const auto* pSheetIE = dynamic_cast<const CHtmlStyleSheetIE*>(pSheet.get());
        const std::wstring sHref = pSheetIE ? pSheetIE->GetKnownHref() : pSheet->GetHref();
        const std::wstring sPath = StyleSheetFilePath(m_sPageFolder, sHref.empty() ? GetEmbeddedSheetName(i) : sHref);
        ++i;
        try
        {
            CStaticCSSCodeContent* pFound = nullptr;
            for (CStaticCSSCodeContent* pContent : m_aStaticContents)
                if (pContent && SameStyleSheetFile(sPath, pContent->GetHRef()))
                {
                    pFound = pContent;
                    break;
                }
            if (!pFound)
                throw CContentFillerException(L"Not found CStaticCSSCodeContent by HRef" + sPath, __LINE__, kSource);
            aSheetContents.push_back(pFound);
            SSheet sheet;
            sheet.pSheet = pFound->GetCodeStyleSheet();
            sheet.sHref = sHref;
            sheet.sResolvedPath = sPath;
            sheet.aRules = sheet.pSheet->GetRules();
            aSources.push_back(std::move(sheet));
        }
        catch (const CContentFillerException&)
        {
            // A sheet no opened document holds brings no rules.
        }
    }
    m_aSheetContents = std::move(aSheetContents);
    m_aSources = std::move(aSources);
    m_bRemap = false;
}

void CHTMLDOMToBufferCSSCodeContentFiller::FillRuleFromSource(CHtmlStyleSheetRuleWrap& sourceRule,
                                                              const std::shared_ptr<CBufferCSSRule>& pRule)
{
    // The CSS pane labels the rule with its file and line, and its label's link goes there.
    if (const auto* pCodeRule = dynamic_cast<const CCodeStyleSheetRuleWrap*>(&sourceRule))
    {
        pRule->SetSourceLine(pCodeRule->GetSourceLine());
        pRule->SetSourceColumn(pCodeRule->GetSourceColumn());
    }
    CCSSStyleRuleWrap* pStyle = sourceRule.GetStyle();
    if (!pStyle)
        return;
    std::wstring sText;
    for (const wchar_t c : pStyle->GetStyleText())
    {
        if (c == L'{' || c == L'}')
            continue;
        sText += (c == L'\t' || c == L'\n' || c == L'\r') ? L' ' : c;
    }
    FillRuleFromText(sText, pRule);
}

CBufferCSSProperty* CHTMLDOMToBufferCSSCodeContentFiller::CreateProperty(CodePosition, CCSSNode*)
{
    return new CBufferCSSProperty(0, 0, 0);
}

CBufferPropertyName* CHTMLDOMToBufferCSSCodeContentFiller::CreatePropertyName(CodePosition nameCode,
                                                                             CBufferCSSProperty* pProperty)
{
    return new CBufferPropertyName(pProperty, ContentBindKey(reinterpret_cast<std::intptr_t>(nameCode)), 0);
}

CBufferPropertyValue* CHTMLDOMToBufferCSSCodeContentFiller::CreatePropertyValue(CodePosition valueCode,
                                                                               CBufferCSSProperty* pProperty)
{
    return new CBufferPropertyValue(pProperty, ContentBindKey(reinterpret_cast<std::intptr_t>(valueCode)), 0);
}

} // namespace QM::PagePeek
