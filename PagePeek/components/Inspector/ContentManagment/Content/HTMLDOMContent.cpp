#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"

#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"

namespace QM::PagePeek
{

CHTMLDOMContent::CHTMLDOMContent(CHTMLDOMContentNavigator* pNavigator, void* pOwner)
    : m_pNavigator(pNavigator), m_pOwner(pOwner)
{
    m_sName = L"HTMLDOMContent";
}

void CHTMLDOMContent::CreateRootNode()
{
    InsertRootNode(std::make_shared<CHTMLDOMContentNode>(nullptr, 1));
}

} // namespace QM::PagePeek
