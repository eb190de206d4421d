#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"

#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"

namespace QM::PagePeek
{

namespace
{

bool IsElementKind(int nKind)
{
    return nKind == QM::SyntaxParser::XML_ELEMENT || nKind == QM::SyntaxParser::XML_EMPTY_ELEMENT ||
           nKind == QM::SyntaxParser::XML_CLOSED_ELEMENT || nKind == QM::SyntaxParser::XML_VOID_ELEMENT;
}

} // namespace

CHTMLCodeContentNode::CHTMLCodeContentNode(CodePosition position, int nRoot, bool bSkipChildren)
    : CCodeContentNode(position, nRoot, L"CHTMLCodeContent", bSkipChildren)
{
    if (!nRoot && (!position || !IsElementKind(position->data.m_Data)))
        throw CNotValidWrapedElementException({}, __LINE__, kSource);
}

std::wstring CHTMLCodeContentNode::Dump(std::wstring sIndent)
{
    return (m_position ? m_position->data.m_sName : std::wstring()) + sIndent;
}

CHTMLDOMContentNode::CHTMLDOMContentNode(std::shared_ptr<CHtmlElementWraped> pElement, int nRoot)
    : CContentNodeImpl(nRoot, L"CHTMLDOMContent"), m_pElement(std::move(pElement))
{
    if (!nRoot && !m_pElement)
        throw CNotValidWrapedElementException({}, __LINE__, kSource);
    m_sNodeName = L"HTMLDOMContentNode";
}

ContentBindKey CHTMLDOMContentNode::GetBindKey()
{
    // Sign-extended: a negative index stays one key of its own.
    return m_pElement ? ContentBindKey(std::intptr_t(m_pElement->GetSourceIndex())) : 0;
}

std::wstring CHTMLDOMContentNode::Dump(std::wstring)
{
    return m_pElement ? m_pElement->GetTagName() : std::wstring();
}

std::shared_ptr<CHtmlElementWraped> CHTMLDOMContentNode::GetElement() const
{
    if (!m_pElement)
        throw CNotValidWrapedElementException({}, __LINE__, kSource);
    return m_pElement;
}

} // namespace QM::PagePeek
