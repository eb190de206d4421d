#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"

#include <algorithm>
#include <cwctype>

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

// The earliest start among a node's descendants.
void EarliestBelow(CodePosition node, QM::Base::CTextPoint& at)
{
    for (CodePosition n = node->first_child; n; n = n->next_sibling)
    {
        if (n->data.m_ptStart < at)
            at = n->data.m_ptStart;
        EarliestBelow(n, at);
    }
}

// Where a rule's selector begins: its first token. The parser's selector node starts where the
// rule before it ended (a comment and blank lines between are its), its tokens where they are.
QM::Base::CTextPoint SelectorStartOf(CodePosition rule, CodePosition body)
{
    QM::Base::CTextPoint at = body->data.m_ptStart;
    for (CodePosition n = rule->first_child; n; n = n->next_sibling)
    {
        if (n == body)
            continue;
        if (!n->first_child && n->data.m_ptStart < at)
            at = n->data.m_ptStart;
        EarliestBelow(n, at);
    }
    return at;
}

// Where a node's subtree ends in the text.
QM::Base::CTextPoint EndOfSubtree(CodePosition node)
{
    QM::Base::CTextPoint end = node->data.m_ptEnd;
    for (CodePosition n = node->first_child; n; n = n->next_sibling)
    {
        const QM::Base::CTextPoint nEnd = EndOfSubtree(n);
        if (end < nEnd)
            end = nEnd;
    }
    return end;
}

// The selector as the file writes it: the text between the end of what comes before the rule and
// its body, without comments, blanks folded. The parser's own selector record keeps only part of
// a selector written over lines or with ":not(...)" before a pseudo-element, and an at-rule's
// block has none, which the matcher reads as "*"; the page lists each rule under its whole
// selector, and the page's and the file's lists of an element's rules must agree for an edit to
// be paired. Empty where the text cannot be read.
std::wstring SourceSelectorOf(CodePosition rule, CodePosition body, QM::Editor::IViewEdit* pViewEdit)
{
    if (!pViewEdit || !pViewEdit->GetDocBuffer() || !body)
        return {};
    QM::Editor::IDocBuffer* pBuffer = pViewEdit->GetDocBuffer();
    QM::Base::CTextPoint from(0, 0);
    // The parser may leave part of a selector as a node of its own before the rule; the last rule
    // with a body before this one ends what came before.
    for (CodePosition n = rule->prev_sibling; n; n = n->prev_sibling)
    {
        bool bHasBody = false;
        for (CodePosition c = n->first_child; c && !bHasBody; c = c->next_sibling)
            bHasBody = IsCSSBodyNode(c);
        if (!bHasBody)
            continue;
        from = EndOfSubtree(n);
        break;
    }
    const QM::Base::CTextPoint to = body->data.m_ptStart;
    if (!(from < to) || to.y >= pBuffer->GetLinesCount())
        return {};
    QM::Editor::CTextIterator start = pBuffer->Begin();
    start.SetPos(from.x, from.y);
    QM::Editor::CTextIterator end = pBuffer->Begin();
    end.SetPos(to.x, to.y);
    std::wstring sRaw = pBuffer->GetText(start, end, L"\n");
    for (std::size_t n; (n = sRaw.find(L"/*")) != std::wstring::npos;)
    {
        const std::size_t nClose = sRaw.find(L"*/", n + 2);
        sRaw.replace(n, nClose == std::wstring::npos ? std::wstring::npos : nClose + 2 - n, L" ");
    }
    // In a page's style block the first rule follows the block's own tag, and the page's markup
    // before it: the selector starts after that tag.
    std::wstring sLower = sRaw;
    std::transform(sLower.begin(), sLower.end(), sLower.begin(),
                   [](wchar_t c) { return wchar_t(std::towlower(static_cast<std::wint_t>(c))); });
    if (const std::size_t nTag = sLower.rfind(L"<style"); nTag != std::wstring::npos)
    {
        const std::size_t nTagEnd = sRaw.find(L'>', nTag);
        sRaw.erase(0, nTagEnd == std::wstring::npos ? sRaw.size() : nTagEnd + 1);
    }
    // What ends before the selector: a statement ("@charset ...;"), a block's closing brace or the
    // opening brace of an at-rule the rule is inside.
    const std::size_t nLast = sRaw.find_last_of(L";{}");
    if (nLast != std::wstring::npos)
        sRaw.erase(0, nLast + 1);
    std::wstring sText;
    bool bBlank = false;
    for (const wchar_t c : sRaw)
    {
        if (std::iswspace(static_cast<std::wint_t>(c)))
        {
            bBlank = !sText.empty();
            continue;
        }
        if (bBlank)
            sText += L' ';
        bBlank = false;
        sText += c;
    }
    return sText;
}

} // namespace

CCSSCodeStyleRuleWrap::CCSSCodeStyleRuleWrap(CodePosition body, QM::Editor::IViewEdit* pViewEdit,
                                             std::weak_ptr<const void> treeLife)
    : m_pViewEdit(pViewEdit), m_body(body), m_treeLife(std::move(treeLife)), m_range(RangeOf(body))
{
}

CHtmlStyleSheetWrap* CCSSCodeStyleRuleWrap::GetParentStyleSheet()
{
    throw QM::Base::CNotImplementedYetError(53, kSource);
}

CCodeStyleSheetRuleWrap::CCodeStyleSheetRuleWrap(CodePosition body, QM::Editor::IViewEdit* pViewEdit,
                                                 std::weak_ptr<const void> treeLife)
    : m_style(body, pViewEdit, std::move(treeLife)), m_range(RangeOf(body))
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
        CodePosition bodyNode = nullptr;
        for (CodePosition c = child->first_child; c && !bodyNode; c = c->next_sibling)
            if (IsCSSBodyNode(c))
                bodyNode = c;
        std::wstring sSelector = SourceSelectorOf(child, bodyNode, m_pViewEdit);
        if (sSelector.empty())
            sSelector = SelectorTextOf(child);
        // An at-rule's block ("@media", "@supports", "@keyframes") styles no element by itself.
        if (sSelector.empty() || sSelector.front() == L'@')
            continue;
        pRule->SetSelector(sSelector);
        const CodePosition body = ConvertProperties(pRule, child, sHRef);
        pRoot->GetRules()->AddRule(pRule);
        auto pWrap = std::make_shared<CCodeStyleSheetRuleWrap>(body, m_pViewEdit, m_pContent->GetTreeLife());
        pWrap->SetSelectorText(sSelector);
        const QM::Base::CTextPoint at = SelectorStartOf(child, bodyNode);
        pWrap->SetSourcePoint(at.y, at.x);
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
