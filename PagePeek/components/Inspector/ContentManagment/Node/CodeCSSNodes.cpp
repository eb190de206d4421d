#include "PagePeek/components/Inspector/ContentManagment/Node/CodeCSSNodes.h"

#include "PagePeek/components/Checks.h"

namespace QM::PagePeek
{

CDynCSSCodePropertyName::CDynCSSCodePropertyName(CodePosition position, CDynCSSCodeProperty* pOwner)
    : CCodeContentNode(position, 0, L"CDynCSSCodeContent"), CCSSPropertyName(pOwner)
{
}

ContentBindKey CDynCSSCodeRules::GetBindKey()
{
    Check(false, "FALSE", __LINE__, kSource);
    return 0;
}

CStaticCSSCodePropertyName::CStaticCSSCodePropertyName(CodePosition position, CStaticCSSCodeProperty* pOwner)
    : CCodeContentNode(position, 0, L"CStaticCSSCodeContent"), CCSSPropertyName(pOwner)
{
}

} // namespace QM::PagePeek
