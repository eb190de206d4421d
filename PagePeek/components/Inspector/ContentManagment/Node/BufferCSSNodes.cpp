#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"

#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"

#include <algorithm>
#include <cstddef>

namespace QM::PagePeek
{

SPageElementId PageElementIdOf(CHtmlElementWraped* pElement)
{
    if (auto* pPageElement = dynamic_cast<CHtmlElementIE*>(pElement))
        return SPageElementId{pPageElement->GetLink().GetHandle(), pPageElement->GetLink().GetGeneration()};
    return pElement ? SPageElementId{pElement->GetNative(), 0} : SPageElementId{};
}

CBufferPropertyName::CBufferPropertyName(CBufferCSSProperty* pOwner, ContentBindKey nBindKey, int nRoot)
    : CContentNodeImpl(nRoot, L"CBufferCSSCodeContent"), CCSSPropertyName(pOwner), m_nBindKey(nBindKey)
{
}

CBufferCSSProperty* CBufferCSSProperty::Make(const std::wstring& sName, const std::wstring& sValue, int nImportant,
                                             ContentBindKey nKey)
{
    auto* pProperty = new CBufferCSSProperty(nImportant, 0, 0);
    auto* pName = new CBufferPropertyName(pProperty, nKey, 0);
    pName->SetText(sName);
    pProperty->SetName(pName);
    auto* pValue = new CBufferPropertyValue(pProperty, nKey, 0);
    pValue->SetText(sValue);
    pProperty->SetValue(pValue);
    return pProperty;
}

CBufferCSSRule::CBufferCSSRule(std::shared_ptr<CHtmlStyleSheetRuleWrap> pSheetRule, int nRoot)
    : CContentNodeImpl(nRoot, L"CBufferCSSCodeContent"), m_pSheetRule(std::move(pSheetRule)), m_nSourceLine(-1)
{
}

CBufferCSSRule::CBufferCSSRule(std::shared_ptr<CHtmlElementWraped> pElement, int nRoot)
    : CContentNodeImpl(nRoot, L"CBufferCSSCodeContent"), m_pInlineElement(std::move(pElement))
{
}

ContentBindKey CBufferCSSRule::GetBindKey()
{
    if (m_pSheetRule)
        return reinterpret_cast<ContentBindKey>(m_pSheetRule.get());
    return reinterpret_cast<ContentBindKey>(m_pInlineElement.get());
}

std::wstring CBufferCSSRules::Dump(std::wstring sIndent)
{
    std::wstring s = L"Rules:\r\n" + sIndent;
    for (const RulePtr& pRule : m_vRules)
        s += pRule->Dump(sIndent) + L"\r\n" + sIndent;
    return s;
}

void CBufferCSSRules::AddRule(RulePtr pRule)
{
    if (!pRule)
        return;
    // A rule that applies to the element and to an ancestor is listed in both batches.
    const int nKey = pRule->GetOrderKey();
    if (nKey != -1 && std::any_of(m_vRules.begin() + std::ptrdiff_t(std::min(m_nBatchStart, m_vRules.size())),
                                  m_vRules.end(), [nKey](const RulePtr& p) { return p->GetOrderKey() == nKey; }))
        return;
    m_vRules.push_back(std::move(pRule));
}

void CBufferCSSRules::SortRules(int nFrom)
{
    if (nFrom < 0)
        nFrom = 0;
    m_nBatchStart = m_vRules.size();
    if (std::size_t(nFrom) >= m_vRules.size())
        return;
    std::stable_sort(m_vRules.begin() + nFrom, m_vRules.end(),
                     [](const RulePtr& a, const RulePtr& b)
                     {
                         if (a->GetSpecificity() != b->GetSpecificity())
                             return a->GetSpecificity() > b->GetSpecificity();
                         // Of equal weight the later one wins: a later sheet's rule over an
                         // earlier sheet's whatever their places in their sheets.
                         if (a->GetSheetPlace() != b->GetSheetPlace())
                             return a->GetSheetPlace() > b->GetSheetPlace();
                         return a->GetIndexInSheet() > b->GetIndexInSheet();
                     });
}

std::wstring CBufferCSSSectionNode::Dump(std::wstring sIndent)
{
    return L"\r\n" + sIndent + m_sCaption + L" " + CBufferCSSRules::Dump(sIndent) + sIndent + L"-----------";
}

} // namespace QM::PagePeek
