#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeToBufferCSSChanger.h"

#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSRuleChanger.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"

#include <vector>

namespace QM::PagePeek
{

CDynCSSCodeToBufferCSSContentChanger::CDynCSSCodeToBufferCSSContentChanger(CNodeBindStorage* pBindStorage,
                                                                           CDynCSSCodeContent* pDynContent,
                                                                           CBufferCSSContent* pBufferContent,
                                                                           std::shared_ptr<CCSSRuleChanger> pChanger,
                                                                           CChangedRuleObserver* pObserver)
    : CContentToContentBinderImpl(pBindStorage, pDynContent, pDynContent, pBufferContent, pBufferContent,
                                  L"DynCSSCodeToBufferCSSContentChanger"),
      m_pDynContent(pDynContent), m_pBufferContent(pBufferContent), m_pChanger(std::move(pChanger)),
      m_pObserver(pObserver)
{
}

bool CDynCSSCodeToBufferCSSContentChanger::PassesGate()
{
    if (m_pChanger && m_pChanger->GetApplyAlways() != 0)
        return true;
    if (m_pDynContent->GetState() != 1 || m_pDynContent->GetEditFlag() == 0 || m_pDynContent->GetLockFlag() != 0)
        return false;
    if (m_pDynContent->GetSkipOnceFlag() != 0)
    {
        m_pDynContent->SetSkipOnceFlag(0);
        return false;
    }
    return true;
}

std::shared_ptr<IContentNode> CDynCSSCodeToBufferCSSContentChanger::Bind(SrcPosition srcRoot, DestPosition destRoot)
{
    const std::shared_ptr<IContentNode> pDestRoot = destRoot ? destRoot->data : nullptr;
    if (!PassesGate() || !srcRoot || !srcRoot->first_child)
        return pDestRoot;
    const CNodeBindStorage::BindPtr pBind = m_pBindStorage->FindBind(srcRoot->first_child->data.get(), m_pDynContent);
    const auto pSection = std::dynamic_pointer_cast<CBufferCSSSectionNode>(pBind->GetNode(m_pBufferContent));
    // An edit written into the page's own source (a rule of its style block, an inline style)
    // has the page's contents, the CSS pane's among them, made anew before it returns: the walk
    // goes over its own hold of the pane's nodes, not over a tree that may be gone.
    std::vector<std::shared_ptr<CDynCSSCodeContentNode>> aRoots;
    for (SrcPosition child = srcRoot->first_child; child; child = child->next_sibling)
        aRoots.push_back(child->data);
    for (const std::shared_ptr<CDynCSSCodeContentNode>& pRoot : aRoots)
        ApplyRuleEdits(pRoot, pSection);
    return pDestRoot;
}

std::shared_ptr<CBufferCSSSectionNode>
CDynCSSCodeToBufferCSSContentChanger::ApplyRuleEdits(const std::shared_ptr<CDynCSSCodeContentNode>& pDynRoot,
                                                     const std::shared_ptr<CBufferCSSSectionNode>& pSection)
{
    if (!pDynRoot || !pDynRoot->GetRules() || !pSection)
        return pSection;
    const std::vector<std::shared_ptr<CDynCSSCodeRule>> aDyn = pDynRoot->GetRules()->GetRules();
    const std::vector<std::shared_ptr<CBufferCSSRule>> aBuffer = pSection->GetRules();
    if (aDyn.size() != aBuffer.size())
        return pSection;
    for (std::size_t i = 0; i < aDyn.size(); ++i)
        if (aDyn[i] && aBuffer[i] && m_pObserver && m_pObserver->GetTrackedRule() == aBuffer[i])
            ApplyEdit(*aDyn[i], *aBuffer[i]);
    return pSection;
}

void CDynCSSCodeToBufferCSSContentChanger::ApplyEdit(const CDynCSSCodeRule& dynRule, CBufferCSSRule& bufferRule)
{
    const std::wstring sBody = dynRule.GetRuleText();
    // Before the write: a page's own source takes it at once and its refill may show the
    // element's section in the pane before the write returns.
    m_pDynContent->KeepWrittenText();
    if (const std::shared_ptr<CHtmlElementWraped> pElement = bufferRule.GetInlineStyle())
        m_pChanger->ChangeElementStyle(pElement.get(), sBody);
    else
    {
        const std::shared_ptr<CHtmlStyleSheetRuleWrap> pSheetRule = bufferRule.GetSheetRule();
        m_pChanger->ChangeRule(pSheetRule ? pSheetRule->GetStyle() : nullptr, sBody);
        bufferRule.SetRuleText(sBody);
    }
    bufferRule.SetCurrentStyleText(sBody);
    m_pDynContent->SetEditFlag(1);
}

} // namespace QM::PagePeek
