#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"

namespace QM::PagePeek
{

void CBufferCSSContent::CreateRootNode()
{
    InsertRootNode(std::make_shared<CBufferCSSSectionNode>(SPageElementId{}, 0, 1));
}

} // namespace QM::PagePeek
