#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"

#include "Interface/Editor/IDocBuffer.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"

namespace QM::PagePeek
{

void CDynCSSCodeContent::CreateRootNode()
{
    InsertRootNode(std::make_shared<CDynCSSCodeContentNode>(1));
}

std::shared_ptr<CContentNodeImpl> CDynCSSCodeContent::CreateNode(CodePosition)
{
    return std::make_shared<CDynCSSCodeContentNode>(0);
}

void CDynCSSCodeContent::KeepWrittenText()
{
    QM::Editor::IDocBuffer* pBuffer = GetDocBuffer();
    m_sWritten = pBuffer ? pBuffer->GetText(L"\n") : std::wstring();
}

bool CDynCSSCodeContent::HoldsWrittenText() const
{
    QM::Editor::IDocBuffer* pBuffer = GetDocBuffer();
    return pBuffer && !m_sWritten.empty() && pBuffer->GetText(L"\n") == m_sWritten;
}

void CStaticCSSCodeContent::CreateRootNode()
{
    InsertRootNode(std::make_shared<CStaticCSSCodeNode>(1));
}

std::shared_ptr<CContentNodeImpl> CStaticCSSCodeContent::CreateNode(CodePosition)
{
    return std::make_shared<CStaticCSSCodeNode>(0);
}

void CStaticCSSCodeContent::SetCodeTree(SemanticTree* pCodeTree)
{
    CCodeContentOver::SetCodeTree(pCodeTree);
    m_ownTree = *pCodeTree;
    m_pOwnTree = &m_ownTree;
    m_aReferences.clear();
    for (SemanticTree::iterator n = m_ownTree.begin(); n; n = SemanticTree::next(n))
        if (n->data.m_Data == QM::SyntaxParser::CSS_IMPORT)
            m_aReferences.push_back(n->data.m_sName);
}

namespace
{

// The first reference of the node's subtree in document order; empty for none.
std::wstring FirstReference(SemanticTree::iterator node)
{
    if (node->data.m_Data == QM::SyntaxParser::CSS_IMPORT)
        return node->data.m_sName;
    for (SemanticTree::iterator child = node->first_child; child; child = child->next_sibling)
        if (std::wstring s = FirstReference(child); !s.empty())
            return s;
    return {};
}

} // namespace

void CCodeStyleSheetWrap::AddRule(const std::shared_ptr<CCodeStyleSheetRuleWrap>& pRule)
{
    m_aCodeRules.push_back(pRule);
    m_aRules.push_back(pRule);
}

std::wstring CStaticCSSCodeContent::GetImportHRef(int n) const
{
    const SemanticTree::iterator top = m_pOwnTree ? m_pOwnTree->begin() : nullptr;
    for (SemanticTree::iterator child = top ? top->first_child : nullptr; child && n >= 0;
         child = child->next_sibling)
        if (std::wstring s = FirstReference(child); !s.empty() && n-- == 0)
            return s;
    return {};
}

void CStaticCSSCodeContent::SetHRef(const std::wstring& sHRef)
{
    m_sHRef = sHRef;
    m_pStyleSheet->SetHref(sHRef);
}

std::wstring CStaticCSSCodeContent::GetReferenceName(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetReferenceCount() ? m_aReferences[static_cast<std::size_t>(nIndex)]
                                                       : std::wstring();
}

} // namespace QM::PagePeek
