#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"

namespace QM::PagePeek
{

void CHTMLCodeContent::CreateRootNode()
{
    InsertRootNode(std::make_shared<CHTMLCodeContentNode>(nullptr, 1));
}

std::shared_ptr<CContentNodeImpl> CHTMLCodeContent::CreateNode(CodePosition position)
{
    return std::make_shared<CHTMLCodeContentNode>(position, 0);
}

} // namespace QM::PagePeek
