#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"

#include "Interface/Base/Exception.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"

namespace QM::PagePeek
{

namespace
{

SCodeRange RangeOf(CodePosition node)
{
    return node ? SCodeRange{node->data.m_ptStart.x, node->data.m_ptStart.y, node->data.m_ptEnd.x, node->data.m_ptEnd.y}
                : SCodeRange{};
}

// The parser's body runs from "{" to "}": the rule's text is what lies between them.
std::wstring BetweenBraces(std::wstring sBody)
{
    if (!sBody.empty() && sBody.front() == L'{')
        sBody.erase(0, 1);
    if (!sBody.empty() && sBody.back() == L'}')
        sBody.pop_back();
    return sBody;
}

} // namespace

CCSSCodeStyleRuleWrap::CCSSCodeStyleRuleWrap(CodePosition body, QM::Editor::IViewEdit* pViewEdit)
    : m_pViewEdit(pViewEdit), m_body(body), m_range(RangeOf(body))
{
}

CHtmlStyleSheetWrap* CCSSCodeStyleRuleWrap::GetParentStyleSheet()
{
    throw QM::Base::CNotImplementedYetError(53, kSource);
}

CCodeStyleSheetRuleWrap::CCodeStyleSheetRuleWrap(CodePosition body, QM::Editor::IViewEdit* pViewEdit)
    : m_body(body), m_style(body, pViewEdit), m_range(RangeOf(body))
{
}

CPageLink::Handle CCodeStyleSheetRuleWrap::GetNative()
{
    throw QM::Base::CNotImplementedYetError(132, kSource);
}

CStaticCSSCodeFiller::CStaticCSSCodeFiller(CNodeBindStorage* pBindStorage, CStaticCSSCodeContent* pContent,
                                           QM::Editor::IViewEdit* pViewEdit)
    : CContentCreatorImpl(pBindStorage, pContent, pContent, L"StaticCSSCodeFiller"), m_pContent(pContent),
      m_pViewEdit(pViewEdit)
{
    m_aContents.push_back(pContent);
}

std::shared_ptr<IContentNode> CStaticCSSCodeFiller::Fill(DestPosition)
{
    const std::shared_ptr<CCodeStyleSheetWrap> pSheet = m_pContent->GetCodeStyleSheet();
    pSheet->ClearRules();
    SemanticTree* pTree = m_pContent->GetCodeTree();
    const std::wstring sHRef = m_pContent->GetHRef();
    // The text is read afresh: the file may have changed since the last fill.
    if (CCSSCodeContent* pOwn = FindContentByHRef(sHRef))
        pOwn->InvalidateText();
    auto pRoot = std::make_shared<CStaticCSSCodeNode>(1);
    const CodePosition top = pTree ? pTree->begin() : nullptr;
    for (CodePosition child = top ? top->first_child : nullptr; child; child = child->next_sibling)
    {
        bool bHasBody = false;
        for (CodePosition c = child->first_child; c && !bHasBody; c = c->next_sibling)
            bHasBody = IsCSSBodyNode(c);
        if (!bHasBody)
            continue;
        std::shared_ptr<CStaticCSSCodeRule> pRule;
        try
        {
            pRule = std::make_shared<CStaticCSSCodeRule>(child);
        }
        catch (const CContentFillerException&)
        {
            continue;
        }
        const std::wstring sSelector = SelectorTextOf(child);
        pRule->SetSelector(sSelector);
        const CodePosition body = ConvertProperties(pRule, child, sHRef);
        pRoot->GetRules()->AddRule(pRule);
        auto pWrap = std::make_shared<CCodeStyleSheetRuleWrap>(body, m_pViewEdit);
        pWrap->SetSelectorText(sSelector);
        // The body's text was read once, in document order, for the rule node.
        pWrap->SetStyleText(BetweenBraces(pRule->GetRuleText()));
        pSheet->AddRule(pWrap);
    }
    return pRoot;
}

void CStaticCSSCodeFiller::OnRefreshDone()
{
    if (!m_bFirstRefresh)
        return;
    m_bFirstRefresh = false;
    sigFirstRefreshDone();
}

CStaticCSSCodeProperty* CStaticCSSCodeFiller::CreateProperty(CodePosition nameCode, CCSSNode*)
{
    return new CStaticCSSCodeProperty(nameCode);
}

CStaticCSSCodePropertyName* CStaticCSSCodeFiller::CreatePropertyName(CodePosition nameCode,
                                                                     CStaticCSSCodeProperty* pProperty)
{
    return new CStaticCSSCodePropertyName(nameCode, pProperty);
}

CStaticCSSCodePropertyValue* CStaticCSSCodeFiller::CreatePropertyValue(CodePosition valueCode,
                                                                       CStaticCSSCodeProperty*)
{
    return new CStaticCSSCodePropertyValue(valueCode);
}

} // namespace QM::PagePeek
