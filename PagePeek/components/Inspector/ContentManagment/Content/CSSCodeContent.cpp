#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"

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
